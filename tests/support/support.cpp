// Test helpers: fixture files, the runner as a subprocess, PNG reading, golden images.
#include "tests/support/support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

static void PutSlot(Bytes* out, const std::string& text) {
  size_t n = text.size() > 255 ? 255 : text.size();
  out->push_back(static_cast<uint8_t>(n));
  for (size_t i = 0; i < 255; ++i) out->push_back(i < n ? static_cast<uint8_t>(text[i]) : 0);
}

static void PutWord(Bytes* out, uint16_t value) {
  out->push_back(static_cast<uint8_t>(value & 0xFF));
  out->push_back(static_cast<uint8_t>(value >> 8));
}

Bytes RecordBytes(const std::string& firstName, const std::string& lastName,
                  const std::string& nickname, uint16_t day, uint16_t month, uint16_t year) {
  Bytes out;
  PutSlot(&out, firstName);
  PutSlot(&out, lastName);
  PutSlot(&out, nickname);
  PutWord(&out, day);
  PutWord(&out, month);
  PutWord(&out, year);
  return out;
}

Bytes Concat(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) { return fs::exists(path); }

// Folders made for tests, removed when the test program ends (kept with SOL_KEEP_TEMP=1).
static std::vector<std::string>& MadeDirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

static void RemoveMadeDirs() {
  const char* keep = std::getenv("SOL_KEEP_TEMP");
  if (keep != nullptr && std::string(keep) == "1") return;
  for (const std::string& dir : MadeDirs()) {
    std::error_code error;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(dir, error);
  }
}

std::string MakeTempDir() {
  if (MadeDirs().empty()) std::atexit(RemoveMadeDirs);
  std::string pattern = (fs::temp_directory_path() / "sol-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const char* made = mkdtemp(buffer.data());
  if (made == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return "/tmp";
  }
  MadeDirs().push_back(made);
  return made;
}

std::string SourcePath(const std::string& relative) {
  return std::string(SOL_SOURCE_DIR) + "/" + relative;
}

std::string RunResult::ShotPath(int n) const {
  char name[32];
  std::snprintf(name, sizeof name, "/shots/%04d.png", n);
  return dir + name;
}

std::string RunResult::ExitShotPath() const { return dir + "/shots/exit.png"; }

Bytes RunResult::DataFile() const { return ReadBytes(dir + "/urodziny.dat"); }

int RunCommand(const std::vector<std::string>& argv, const std::string& dir, std::string* output,
               std::string* errors) {
  std::string outPath = dir + "/.stdout";
  std::string errPath = dir + "/.stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      close(fd);
    }
    if (errors != nullptr) {
      fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, 2);
        close(fd);
      }
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (output != nullptr) {
    Bytes bytes = ReadBytes(outPath);
    output->assign(bytes.begin(), bytes.end());
  }
  if (errors != nullptr) {
    Bytes bytes = ReadBytes(errPath);
    errors->assign(bytes.begin(), bytes.end());
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

RunResult RunProgram(const RunOptions& options) {
  RunResult result;
  result.dir = options.dir.empty() ? MakeTempDir() : options.dir;
  if (options.copyBgi && !fs::exists(result.dir + "/bgi")) {
    fs::copy(SourcePath("bgi"), result.dir + "/bgi", fs::copy_options::recursive);
  }
  if (options.dataFile) WriteBytes(result.dir + "/urodziny.dat", *options.dataFile);
  std::vector<std::string> argv = {SOL_RUNNER, "--keys", options.keys, "--trace",
                                   result.dir + "/trace.txt"};
  if (!options.today.empty()) argv.insert(argv.end(), {"--today", options.today});
  if (!options.canvas.empty()) argv.insert(argv.end(), {"--canvas", options.canvas});
  if (options.shots) {
    fs::create_directories(result.dir + "/shots");
    argv.insert(argv.end(), {"--shots", result.dir + "/shots"});
  }
  argv.insert(argv.end(), options.extraArgs.begin(), options.extraArgs.end());
  result.status = RunCommand(argv, result.dir, &result.output);
  std::ifstream trace(result.dir + "/trace.txt");
  for (std::string line; std::getline(trace, line);) result.trace.push_back(line);
  return result;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string KeysFile(const std::string& relative) {
  Bytes bytes = ReadBytes(SourcePath(relative));
  std::string keys(bytes.begin(), bytes.end());
  for (char& c : keys)
    if (c == '\n' || c == '\r') c = ' ';
  return keys;
}

std::string LastShot(const RunResult& run) {
  std::string last;
  for (int n = 1; FileExists(run.ShotPath(n)); ++n) last = run.ShotPath(n);
  return last;
}

RunResult RunKeys(const std::string& keys, bool shots) {
  RunOptions options;
  options.keys = keys;
  options.shots = shots;
  options.dataFile = Bytes{};
  return RunProgram(options);
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& trace,
                                           const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : trace)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

int FindLine(const std::vector<std::string>& trace, const std::string& line, int from) {
  for (size_t i = static_cast<size_t>(from < 0 ? 0 : from); i < trace.size(); ++i)
    if (trace[i] == line) return static_cast<int>(i);
  return -1;
}

bool ReadPng(const std::string& path, Image* image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgb.assign(PNG_IMAGE_SIZE(png), 0);
  bool ok = png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

static constexpr uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

int ColourAt(const Image& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return -1;
  size_t at =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
  uint32_t rgb =
      (uint32_t{image.rgb[at]} << 16) | (uint32_t{image.rgb[at + 1]} << 8) | image.rgb[at + 2];
  for (int i = 0; i < 16; ++i)
    if (kPalette[i] == rgb) return i;
  return -1;
}

int CountColour(const Image& image, int colour, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (ColourAt(image, x, y) == colour) ++n;
  return n;
}

bool SameImage(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

void ExpectMatchesGoldenFile(const std::string& pngPath, const std::string& golden) {
  Image actual, expected;
  ASSERT_TRUE(ReadPng(pngPath, &actual)) << pngPath;
  bool have = ReadPng(golden, &expected);
  const char* update = std::getenv("SOL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    // Update mode never passes: each rewrite is announced, so none goes by unseen.
    if (have && SameImage(actual, expected)) {
      ADD_FAILURE() << "update mode: " << golden << " unchanged";
      return;
    }
    fs::create_directories(fs::path(golden).parent_path());
    fs::copy_file(pngPath, golden, fs::copy_options::overwrite_existing);
    std::fprintf(stderr, "golden rewritten: %s\n", golden.c_str());
    ADD_FAILURE() << "update mode: rewrote " << golden;
    return;
  }
  ASSERT_TRUE(have) << "missing golden " << golden << " (run with SOL_UPDATE_GOLDEN=1 to make it)";
  EXPECT_TRUE(SameImage(actual, expected)) << pngPath << " differs from " << golden;
}

void ExpectMatchesGolden(const std::string& pngPath, const std::string& goldenPath) {
  ExpectMatchesGoldenFile(pngPath, SourcePath(goldenPath));
}
