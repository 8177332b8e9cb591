// Test helpers: fixture files made byte by byte, the headless runner as a subprocess,
// PNG shots read back, and golden comparison.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// One 774-byte record, laid out here field by field and independently of the store:
// three 256-byte slots (length, characters, zeros), then day, month, year little-endian.
Bytes RecordBytes(const std::string& firstName, const std::string& lastName,
                  const std::string& nickname, uint16_t day, uint16_t month, uint16_t year);
Bytes Concat(const std::vector<Bytes>& parts);

void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);
bool FileExists(const std::string& path);

// A new empty folder under the system's temporary folder.
std::string MakeTempDir();

struct RunOptions {
  // Every member has an initializer, so designated initializers may leave any of them out.
  std::string keys{};                    // the --keys script
  std::string today = "2024-09-15";      // --today; empty: leave it out
  std::string canvas{};                  // --canvas WxH; empty: the default
  bool shots = false;                    // --shots DIR/shots
  bool copyBgi = true;                   // copy the repository's bgi/ into DIR/bgi
  std::optional<Bytes> dataFile{};       // urodziny.dat in DIR; nullopt: no file
  std::vector<std::string> extraArgs{};  // more runner options
  std::string dir{};                     // run in this folder; empty: a new temporary one
};

struct RunResult {
  int status = -1;                    // exit status, or 128 + signal
  std::string output;                 // what the program wrote on standard output
  std::vector<std::string> trace;     // the trace lines
  std::string dir;                    // the folder it ran in
  std::string ShotPath(int n) const;  // DIR/shots/000n.png
  std::string ExitShotPath() const;   // DIR/shots/exit.png
  Bytes DataFile() const;             // DIR/urodziny.dat as it was left
};

RunResult RunProgram(const RunOptions& options);
// A key script kept beside its golden image (path relative to the repository), as one
// script: blanks and line breaks alike separate keys.
std::string KeysFile(const std::string& relative);
// The highest-numbered shot: the canvas at the last key wait.
std::string LastShot(const RunResult& run);
// The program with these keys, an empty data file and (when asked) the shots.
RunResult RunKeys(const std::string& keys, bool shots = false);
// Runs any command line in dir, with standard output (and, when errors is given, standard
// error) captured; returns the exit status.
int RunCommand(const std::vector<std::string>& argv, const std::string& dir, std::string* output,
               std::string* errors = nullptr);

// A text as the trace writes it: in double quotes, every byte outside 0x20 to 0x7E and
// the characters " and \ as \xNN.
std::string Quoted(const std::string& text);

// Trace lines that start with prefix, in order.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& trace,
                                           const std::string& prefix);
// The index of the first line equal to line at or after from; -1 when absent.
int FindLine(const std::vector<std::string>& trace, const std::string& line, int from = 0);

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, row by row
};
bool ReadPng(const std::string& path, Image* image);
// The palette number 0 to 15 of the pixel, or -1 when its colour is not in the palette.
int ColourAt(const Image& image, int x, int y);
// Counts pixels of colour inside the rectangle (inclusive corners).
int CountColour(const Image& image, int colour, int x1, int y1, int x2, int y2);
bool SameImage(const Image& a, const Image& b);

// Compares a PNG with the golden file (path relative to the repository). With
// SOL_UPDATE_GOLDEN=1 in the environment a golden file that differs is written instead and
// named on standard error, and the test fails either way, so that an update never passes.
void ExpectMatchesGolden(const std::string& pngPath, const std::string& goldenPath);
void ExpectMatchesGoldenFile(const std::string& pngPath,
                             const std::string& goldenFile);  // any path

std::string SourcePath(const std::string& relative);  // the repository's file
