// Soak: long seeded random key sequences through the runner, on data files of every shape,
// checked for the statuses the program may give and for nothing lost or torn in the file.
//
// Design note. Each seed makes one script of at least kKeysPerSeed key presses, weighted
// toward the keys the screens use. The runner plays it; when the program ends before the
// script does (Wyjscie, Ctrl+Break, a file error), it is started again on the file as it
// was left, with the rest of the script. The WaitKey lines of the trace say how far the
// script got. The store lines of the trace (AppendRecord, OverwriteRecordAt N,
// DeleteRecordAt N, ReadRecordAt N) are replayed on a model of the file: a record the keys
// did not write keeps its bytes, one moved down by a delete keeps its significant bytes
// (what lies after a text's length may read back as zeros), one written by the keys may
// hold anything. After every run the file must match the model, and it then becomes the
// model for the next run.
#include <gtest/gtest.h>
#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

constexpr int kSeeds = 20;
constexpr int kKeysPerSeed = 20000;
constexpr int kMaxStartsPerSeed = 2000;  // a file that fails at once ends a run every few keys
constexpr size_t kRecord = 774;

// --- the keys

constexpr int16_t kBreakStep = -1;  // a step that presses Ctrl+Break instead of giving a byte

struct NamedKey {
  const char* token;
  int16_t code;
  int16_t scan;  // -1: a single character
};

static constexpr NamedKey kNamedKeys[] = {
    // token   code  scan
    {"enter", 13, -1}, {"esc", 27, -1}, {"bs", 8, -1},    {"tab", 9, -1},  {"up", 0, 72},
    {"down", 0, 80},   {"left", 0, 75}, {"right", 0, 77}, {"home", 0, 71}, {"end", 0, 79},
    {"pgup", 0, 73},   {"pgdn", 0, 81}, {"ins", 0, 82},   {"del", 0, 83},  {"f1", 0, 59},
    {"f5", 0, 63},     {"f10", 0, 68},  {"f11", 0, 133},  {"f12", 0, 134},
};
constexpr int kFirstOtherExtended = 8;  // rows from "home" on: the extended keys no screen uses

enum class Pick : uint8_t {
  kNamed,        // the named key of the row
  kDigit,        // "0" to "9"
  kLetter,       // a to z, A to Z, and the Polish letters' ISO-8859-2 bytes
  kArrowLetter,  // P H K M: the arrows' scan codes typed as capitals
  kAnyByte,      // byte:N, every value 0 to 255 in turn (a shuffled round)
  kExtended,     // one of the other extended keys
  kAnyScan,      // byte:0 and then any byte: an extended key with any scan code
  kCtrl,         // ctrl-a to ctrl-z
  kArrowRun,    // 2 to 10 of ↓ (or, one time in three, of ↑) in a row, as a held key gives them
  kEnterBurst,  // 2 to 30 Enters in a row
  kEscapeBurst,  // 2 to 30 Escapes in a row
  kPhrase,       // the keys of an errand from the main menu: add, edit or delete an entry
  kBreak,        // Ctrl+Break
};

struct KeyWeight {
  Pick pick;
  const char* token;
  int weight;
};

static constexpr KeyWeight kKeyWeights[] = {
    // pick                 token    weight (of about 900)
    {Pick::kNamed, "up", 80},     {Pick::kNamed, "down", 110},  {Pick::kNamed, "left", 50},
    {Pick::kNamed, "right", 50},  {Pick::kNamed, "enter", 120}, {Pick::kNamed, "esc", 50},
    {Pick::kNamed, "bs", 40},     {Pick::kDigit, "", 80},       {Pick::kLetter, "", 70},
    {Pick::kArrowLetter, "", 40}, {Pick::kAnyByte, "", 40},     {Pick::kExtended, "", 30},
    {Pick::kAnyScan, "", 10},     {Pick::kCtrl, "", 10},        {Pick::kArrowRun, "", 90},
    {Pick::kEnterBurst, "", 8},   {Pick::kEscapeBurst, "", 8},  {Pick::kPhrase, "", 25},
    {Pick::kBreak, "", 1},
};

struct Token {
  std::string text;  // as the script file has it
  size_t firstStep;  // its steps in Script::steps
};

struct Script {
  std::vector<Token> tokens;
  std::vector<int16_t> steps;  // bytes as the keyboard gives them, or kBreakStep
  int presses = 0;
};

void AddToken(Script* script, const std::string& text, std::initializer_list<int16_t> steps) {
  script->tokens.push_back({text, script->steps.size()});
  script->steps.insert(script->steps.end(), steps);
}

void AddNamed(Script* script, const NamedKey& key) {
  if (key.scan < 0)
    AddToken(script, key.token, {key.code});
  else
    AddToken(script, key.token, {key.code, key.scan});
}

void AddByte(Script* script, int value) {
  AddToken(script, "byte:" + std::to_string(value), {static_cast<int16_t>(value)});
}

const NamedKey& Named(const char* token) {
  for (const NamedKey& key : kNamedKeys)
    if (std::string(key.token) == token) return key;
  return kNamedKeys[0];
}

// What a user types for an errand, from the main menu: 0 adds an entry and saves it, 1 edits
// entry `row` and saves it, 2 deletes entry `row`. From anywhere else they are keys like any
// others. Returns the key presses added.
int AddPhrase(Script* script, int errand, int row) {
  std::vector<const char*> keys = {"down", "enter"};  // "Edytuj spis urodzin"
  for (int i = 0; i < errand; ++i) keys.push_back("down");
  keys.push_back("enter");
  if (errand > 0) {  // the list browser: down to the row, Enter chooses it
    for (int i = 0; i < row; ++i) keys.push_back("down");
    keys.push_back("enter");
  }
  if (errand < 2) {  // the editor: down to "OK", Enter saves
    for (int i = 0; i < 6; ++i) keys.push_back("down");
    keys.push_back("enter");
  }
  for (const char* key : keys) AddNamed(script, Named(key));
  return static_cast<int>(keys.size());
}

Script MakeScript(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<int> weights;
  for (const KeyWeight& row : kKeyWeights) weights.push_back(row.weight);
  std::discrete_distribution<int> pickRow(weights.begin(), weights.end());
  std::vector<int> byteRound(256);
  std::iota(byteRound.begin(), byteRound.end(), 0);
  size_t nextInRound = byteRound.size();
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };

  Script script;
  while (script.presses < kKeysPerSeed) {
    const KeyWeight& row = kKeyWeights[pickRow(random)];
    int presses = 1;
    switch (row.pick) {
      case Pick::kNamed: AddNamed(&script, Named(row.token)); break;
      case Pick::kDigit: AddByte(&script, '0' + below(10)); break;
      case Pick::kLetter: {
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        static constexpr uint8_t kPolish[] = {0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF};
        int n = below(static_cast<int>(sizeof kLetters - 1 + sizeof kPolish));
        AddByte(&script, n < static_cast<int>(sizeof kLetters - 1)
                             ? static_cast<uint8_t>(kLetters[n])
                             : kPolish[n - static_cast<int>(sizeof kLetters - 1)]);
        break;
      }
      case Pick::kArrowLetter: AddByte(&script, "PHKM"[below(4)]); break;
      case Pick::kAnyByte:
        if (nextInRound == byteRound.size()) {
          std::shuffle(byteRound.begin(), byteRound.end(), random);
          nextInRound = 0;
        }
        AddByte(&script, byteRound[nextInRound++]);
        break;
      case Pick::kExtended:
        AddNamed(&script,
                 kNamedKeys[kFirstOtherExtended +
                            below(static_cast<int>(std::size(kNamedKeys)) - kFirstOtherExtended)]);
        break;
      case Pick::kAnyScan: {
        int scan = below(256);
        AddToken(&script, "byte:0 byte:" + std::to_string(scan), {0, static_cast<int16_t>(scan)});
        break;
      }
      case Pick::kCtrl: {
        int letter = below(26);
        AddToken(&script, std::string("ctrl-") + static_cast<char>('a' + letter),
                 {static_cast<int16_t>(1 + letter)});
        break;
      }
      case Pick::kArrowRun: {
        presses = 2 + below(9);
        const NamedKey& arrow = Named(below(3) == 0 ? "up" : "down");
        for (int i = 0; i < presses; ++i) AddNamed(&script, arrow);
        break;
      }
      case Pick::kEnterBurst:
      case Pick::kEscapeBurst:
        presses = 2 + below(29);
        for (int i = 0; i < presses; ++i)
          AddNamed(&script, Named(row.pick == Pick::kEnterBurst ? "enter" : "esc"));
        break;
      case Pick::kPhrase: presses = AddPhrase(&script, below(3), below(25)); break;
      case Pick::kBreak: AddToken(&script, "ctrl-break", {kBreakStep}); break;
    }
    script.presses += presses;
  }
  return script;
}

// The script from step `from` on: the rest of the token holding that step as bytes, then
// the later tokens whole.
std::string ScriptFrom(const Script& script, size_t from) {
  auto later =
      std::upper_bound(script.tokens.begin(), script.tokens.end(), from,
                       [](size_t step, const Token& token) { return step < token.firstStep; });
  size_t next = static_cast<size_t>(later - script.tokens.begin());  // the first token after `from`
  std::string out;
  if (next > 0 && script.tokens[next - 1].firstStep == from) {
    --next;  // `from` starts a token: take it whole
  } else {
    size_t end = next < script.tokens.size() ? script.tokens[next].firstStep : script.steps.size();
    for (size_t s = from; s < end; ++s)
      out += script.steps[s] == kBreakStep ? "ctrl-break\n"
                                           : "byte:" + std::to_string(script.steps[s]) + "\n";
  }
  for (; next < script.tokens.size(); ++next) out += script.tokens[next].text + "\n";
  return out;
}

// --- the data files

enum class Shape : uint8_t {
  kEmpty,
  kOne,
  kTwentyOne,
  kThreeHundred,
  kThousandBytes,
  kRandomFields
};

struct ShapeRow {
  Shape shape;
  const char* name;
};

static constexpr ShapeRow kShapes[] = {
    // shape                  name
    {Shape::kEmpty, "0 records"},          {Shape::kOne, "1 record"},
    {Shape::kTwentyOne, "21 records"},     {Shape::kThreeHundred, "300 records"},
    {Shape::kThousandBytes, "1000 bytes"}, {Shape::kRandomFields, "21 records of random bytes"},
};

static constexpr const char* kCanvases[] = {"640x480", "640x350", "640x200", "203x117"};

Bytes PlausibleRecord(std::mt19937* random) {
  static constexpr const char* kFirst[] = {"Anna", "Piotr", "Maria", "Tomasz", "Zofia", "Jan", ""};
  static constexpr const char* kLast[] = {"Kowalska", "Nowak", "Wisniewska", "Wojcik", "Mazur", ""};
  static constexpr const char* kNick[] = {"", "", "Kasia", "Tomek", "Zosia", "Piotrek"};
  auto below = [random](size_t n) { return static_cast<size_t>((*random)() % n); };
  return RecordBytes(kFirst[below(std::size(kFirst))], kLast[below(std::size(kLast))],
                     kNick[below(std::size(kNick))], static_cast<uint16_t>(1 + below(31)),
                     static_cast<uint16_t>(1 + below(12)),
                     static_cast<uint16_t>(1900 + below(130)));
}

// Every byte random: any text length, characters and leftovers after them, any day, month, year.
Bytes RandomRecord(std::mt19937* random) {
  Bytes record(kRecord);
  for (uint8_t& b : record) b = static_cast<uint8_t>((*random)());
  return record;
}

Bytes MakeDataFile(Shape shape, std::mt19937* random) {
  Bytes file;
  auto add = [&file](const Bytes& record) {
    file.insert(file.end(), record.begin(), record.end());
  };
  switch (shape) {
    case Shape::kEmpty: break;
    case Shape::kOne: add(PlausibleRecord(random)); break;
    case Shape::kTwentyOne:
    case Shape::kThreeHundred:
      // every fifth record of random bytes among plausible ones
      for (int i = 0; i < (shape == Shape::kTwentyOne ? 21 : 300); ++i)
        add(i % 5 == 4 ? RandomRecord(random) : PlausibleRecord(random));
      break;
    case Shape::kThousandBytes:
      add(PlausibleRecord(random));
      while (file.size() < 1000) file.push_back(static_cast<uint8_t>((*random)()));
      break;
    case Shape::kRandomFields:
      for (int i = 0; i < 21; ++i) add(RandomRecord(random));
      break;
  }
  return file;
}

// --- the model of the file

struct Place {
  Bytes bytes;         // what the place must hold
  bool known = true;   // false: written by the keys, any content
  bool moved = false;  // moved down by a delete: only its significant bytes must match
};

struct FileModel {
  std::vector<Place> places;  // whole records
  Bytes tail;                 // an incomplete last record
};

FileModel ModelOf(const Bytes& file) {
  FileModel model;
  size_t whole = file.size() / kRecord;
  for (size_t i = 0; i < whole; ++i)
    model.places.push_back({Bytes(file.begin() + static_cast<long>(i * kRecord),
                                  file.begin() + static_cast<long>((i + 1) * kRecord))});
  model.tail.assign(file.begin() + static_cast<long>(whole * kRecord), file.end());
  return model;
}

// A record with the bytes after each text's length zeroed: what a reader can see.
Bytes Significant(Bytes record) {
  for (size_t slot = 0; slot < 768; slot += 256)
    std::fill(record.begin() + static_cast<long>(slot + 1 + record[slot]),
              record.begin() + static_cast<long>(slot + 256), 0);
  return record;
}

enum class Replayed : uint8_t { kDone, kFailsShortRead };

// One store line of the trace, done on the model as the store does it on the file.
Replayed Replay(FileModel* model, const std::string& line, std::string* problem) {
  std::vector<Place>& places = model->places;
  long n = -1;
  auto index = [&line, &n](const char* name) {
    size_t length = std::char_traits<char>::length(name);
    if (line.compare(0, length, name) != 0) return false;
    n = line.size() > length ? std::stol(line.substr(length)) : -1;
    return true;
  };
  if (line == "AppendRecord") {
    if (!model->tail.empty()) {  // the new record goes past it; the gap reads as zeros
      Bytes padded = model->tail;
      padded.resize(kRecord, 0);
      places.push_back({padded});
      model->tail.clear();
    }
    places.push_back({Bytes(kRecord), false});
  } else if (index("OverwriteRecordAt ")) {
    if (n < 0 || static_cast<size_t>(n) >= places.size())
      *problem = "overwrite past the records: " + line;
    else
      places[static_cast<size_t>(n)] = {Bytes(kRecord), false};
  } else if (index("DeleteRecordAt ")) {
    if (n < 0 || static_cast<size_t>(n) >= places.size()) {
      *problem = "delete past the records: " + line;
      return Replayed::kDone;
    }
    for (size_t j = static_cast<size_t>(n) + 1; j < places.size(); ++j) {
      places[j - 1] = places[j];
      places[j - 1].moved = true;
    }
    if (!model->tail.empty())
      return Replayed::kFailsShortRead;  // the incomplete record is read next
    places.pop_back();
  } else if (index("ReadRecordAt ")) {
    if (n < 0 || static_cast<size_t>(n) >= places.size()) return Replayed::kFailsShortRead;
  } else {
    *problem = "not a store line: " + line;
  }
  return Replayed::kDone;
}

// Empty when the file is what the model allows, otherwise what differs.
std::string Compare(const FileModel& model, const Bytes& file) {
  size_t expected = model.places.size() * kRecord + model.tail.size();
  if (file.size() != expected)
    return "the file has " + std::to_string(file.size()) + " bytes, the model " +
           std::to_string(expected);
  for (size_t i = 0; i < model.places.size(); ++i) {
    const Place& place = model.places[i];
    Bytes actual(file.begin() + static_cast<long>(i * kRecord),
                 file.begin() + static_cast<long>((i + 1) * kRecord));
    if (!place.known) continue;
    bool same =
        place.moved ? Significant(actual) == Significant(place.bytes) : actual == place.bytes;
    if (!same)
      return "record " + std::to_string(i) + (place.moved ? " (moved down)" : "") + " differs";
  }
  if (!std::equal(model.tail.begin(), model.tail.end(),
                  file.end() - static_cast<long>(model.tail.size())))
    return "the incomplete last record differs";
  return "";
}

// --- one run of the runner

struct RunFacts {
  int status = -1;
  std::string output;
  std::string errors;
  long keyReads = 0;                    // WaitKey lines
  std::vector<std::string> storeLines;  // in order
  std::string lastLine;
};

RunFacts RunOnce(const std::string& dir, const std::string& script, const std::string& today,
                 const std::string& canvas) {
  {
    std::ofstream keys(dir + "/keys.txt", std::ios::binary);
    keys << script;
  }
  RunFacts facts;
  facts.status = RunCommand({SOL_RUNNER, "--keys-file", dir + "/keys.txt", "--trace",
                             dir + "/trace.txt", "--today", today, "--canvas", canvas},
                            dir, &facts.output, &facts.errors);
  std::ifstream trace(dir + "/trace.txt");
  for (std::string line; std::getline(trace, line);) {
    if (line.compare(0, 8, "WaitKey ") == 0)
      ++facts.keyReads;
    else if (line == "AppendRecord" || line.compare(0, 18, "OverwriteRecordAt ") == 0 ||
             line.compare(0, 15, "DeleteRecordAt ") == 0 ||
             line.compare(0, 13, "ReadRecordAt ") == 0)
      facts.storeLines.push_back(line);
    facts.lastLine = line;
  }
  return facts;
}

// The step the next run starts at, from where this one started and what it read; "" or a problem.
std::string Advance(const Script& script, const RunFacts& facts, size_t* step) {
  size_t at = *step;
  bool scanPending = false;
  for (long k = 0; k < facts.keyReads; ++k) {
    if (scanPending) {  // the second half of an extended key
      scanPending = false;
      continue;
    }
    if (at >= script.steps.size() || script.steps[at] == kBreakStep)
      return "the program read more keys than the script gave";
    int16_t code = script.steps[at++];
    // the runner gives a 0 together with the character after it, as its scan code
    if (code == 0 && at < script.steps.size() && script.steps[at] != kBreakStep) {
      ++at;
      scanPending = true;
    }
  }
  if (facts.status == 255) {
    if (at >= script.steps.size() || script.steps[at] != kBreakStep)
      return "status 255 with no Ctrl+Break next in the script";
    ++at;
  }
  if (facts.status == 250 && at != script.steps.size())
    return "status 250 before the script was used up";
  *step = at;
  return "";
}

// "Runtime error NNN at XXXX:XXXX." and CR LF, X an uppercase hex digit.
bool IsRuntimeError(const std::string& output, int number) {
  char expected[40];
  std::snprintf(expected, sizeof expected, "Runtime error %03d at XXXX:XXXX.\r\n", number);
  if (output.size() != std::char_traits<char>::length(expected)) return false;
  for (size_t i = 0; i < output.size(); ++i) {
    bool hex = (output[i] >= '0' && output[i] <= '9') || (output[i] >= 'A' && output[i] <= 'F');
    if (expected[i] == 'X' ? !hex : output[i] != expected[i]) return false;
  }
  return true;
}

// A folder of the seed's own, kept when the test fails so the run can be looked at again.
std::string SoakDir(int seed) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("sol-soak-" + std::to_string(seed) + "-XXXXXX"))
          .string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
  return name.data();
}

// What each seed's keys must get done, at least: the new entries saved (AppendRecord), the
// edited ones saved (OverwriteRecordAt) and the deletes, so that a soak whose keys stopped
// reaching the editor cannot pass on an untouched file. A seed's run is the same every time
// (its script, its file and the date are fixed), so these are the counts it reaches today.
struct Reach {
  int appends, overwrites, deletes;
};

static constexpr Reach kMustReach[kSeeds] = {
    // appends overwrites deletes
    {54, 23, 30},  // seed 0
    {59, 32, 35},  // seed 1
    {48, 25, 33},  // seed 2
    {54, 27, 32},  // seed 3
    {66, 28, 18},  // seed 4
    {49, 53, 37},  // seed 5
    {47, 29, 21},  // seed 6
    {48, 31, 38},  // seed 7
    {48, 32, 27},  // seed 8
    {74, 25, 42},  // seed 9
    {36, 30, 29},  // seed 10
    {47, 30, 36},  // seed 11
    {54, 25, 23},  // seed 12
    {68, 42, 27},  // seed 13
    {67, 41, 30},  // seed 14
    {57, 24, 43},  // seed 15
    {55, 29, 32},  // seed 16
    {67, 33, 35},  // seed 17
    {61, 28, 42},  // seed 18
    {60, 43, 41},  // seed 19
};

class RandomKeys : public ::testing::TestWithParam<int> {};

TEST_P(RandomKeys, NothingLostNothingTorn) {
  const int seed = GetParam();
  const ShapeRow& shape = kShapes[seed % std::size(kShapes)];
  const std::string canvas = kCanvases[(seed / std::size(kShapes)) % std::size(kCanvases)];
  char today[16];
  std::snprintf(today, sizeof today, "%04d-%02d-15", 2020 + seed % 7, 1 + seed % 12);

  std::mt19937 random(static_cast<uint32_t>(seed) * 7919u + 1u);
  const Script script = MakeScript(static_cast<uint32_t>(seed));
  const std::string dir = SoakDir(seed);
  std::filesystem::copy(SourcePath("bgi"), dir + "/bgi", std::filesystem::copy_options::recursive);
  const Bytes start = MakeDataFile(shape.shape, &random);
  WriteBytes(dir + "/urodziny.dat", start);
  WriteBytes(dir + "/start.dat",
             start);  // the whole script and the first file, to run again by hand
  {
    std::ofstream whole(dir + "/script.txt", std::ios::binary);
    whole << ScriptFrom(script, 0);
  }
  FileModel model = ModelOf(start);
  const bool startedWhole = model.tail.empty();

  std::map<int, int> statuses;
  std::map<std::string, int> operations;
  long keyReads = 0;
  int starts = 0;
  size_t step = 0;
  std::string where;
  while (step < script.steps.size() && starts < kMaxStartsPerSeed) {
    ++starts;
    const size_t from = step;
    RunFacts facts = RunOnce(dir, ScriptFrom(script, step), today, canvas);
    where = "seed " + std::to_string(seed) + " (" + shape.name + ", " + canvas + "), start " +
            std::to_string(starts) + " at step " + std::to_string(from) + ", folder " + dir;
    ++statuses[facts.status];
    keyReads += facts.keyReads;
    ASSERT_EQ(facts.errors, "") << where;  // no sanitizer report, no runner complaint

    std::string problem;
    bool failsShortRead = false;
    for (size_t i = 0; i < facts.storeLines.size() && problem.empty(); ++i) {
      ++operations[facts.storeLines[i].substr(0, facts.storeLines[i].find(' '))];
      failsShortRead = Replay(&model, facts.storeLines[i], &problem) == Replayed::kFailsShortRead;
      if (failsShortRead && i + 1 < facts.storeLines.size())
        problem = "the program went on after a read that must fail: " + facts.storeLines[i];
    }
    ASSERT_EQ(problem, "") << where;

    switch (facts.status) {
      case 0:
        EXPECT_EQ(facts.output, "") << where;
        EXPECT_EQ(facts.lastLine, "Exit 0") << where;
        break;
      case 250:
        EXPECT_EQ(facts.output, "") << where;
        EXPECT_EQ(facts.lastLine, "EndOfScript") << where;
        break;
      case 255:
        EXPECT_EQ(facts.output, "^C\n") << where;
        EXPECT_EQ(facts.lastLine, "Exit 255") << where;
        break;
      case 100:
        // a short read only where the file holds an incomplete record
        EXPECT_TRUE(!model.tail.empty()) << "error 100 on a file of whole records, " << where;
        EXPECT_TRUE(IsRuntimeError(facts.output, 100)) << facts.output << where;
        break;
      default: FAIL() << "status " << facts.status << " (" << facts.output << "), " << where;
    }
    if (failsShortRead) {
      EXPECT_EQ(facts.status, 100) << where;
    }

    const Bytes file = ReadBytes(dir + "/urodziny.dat");
    ASSERT_EQ(Compare(model, file), "") << where;
    if (startedWhole) {
      ASSERT_EQ(file.size() % kRecord, 0u) << where;
    }
    model = ModelOf(file);
    ASSERT_EQ(Advance(script, facts, &step), "") << where;
    ASSERT_GT(step, from) << "a run that took no key, " << where;
    if (HasFailure()) return;
  }

  ASSERT_EQ(step, script.steps.size())
      << "the script was not used up in " << starts << " starts, " << where;

  std::string statusText, operationText;
  for (const auto& [status, count] : statuses)
    statusText += " " + std::to_string(status) + ":" + std::to_string(count);
  for (const auto& [name, count] : operations)
    operationText += " " + name + ":" + std::to_string(count);
  long pressed = 0;  // key presses of the script the runs took
  for (size_t t = 0; t < script.tokens.size() && script.tokens[t].firstStep < step; ++t) ++pressed;
  std::printf(
      "soak seed %d: %s on %s, %ld key presses (%ld characters read) in %d starts;"
      " statuses%s; store%s; %zu records left\n",
      seed, shape.name, canvas.c_str(), pressed, keyReads, starts, statusText.c_str(),
      operationText.c_str(), model.places.size());
  const Reach& must = kMustReach[seed];
  EXPECT_GE(operations["AppendRecord"], must.appends) << "new entries saved, " << where;
  EXPECT_GE(operations["OverwriteRecordAt"], must.overwrites) << "edited entries saved, " << where;
  EXPECT_GE(operations["DeleteRecordAt"], must.deletes) << "deletes, " << where;
  RecordProperty("keys", static_cast<int>(pressed));
  RecordProperty("starts", starts);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Soak, RandomKeys, ::testing::Range(0, kSeeds),
                         [](const ::testing::TestParamInfo<int>& seed) {
                           return "Seed" + std::to_string(seed.param);
                         });

}  // namespace
