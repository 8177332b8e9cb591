// The runner's key script: every kind of token, the errors, and the characters reaching
// the program's key reads in order.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/key_script.h"
#include "tests/support/support.h"

namespace {

// The script as the characters it types; a break shows as -1, a wait as -1000 - ms.
std::vector<long> Typed(const std::string& script) {
  std::vector<ScriptItem> items;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(script, &items, &error)) << script << ": " << error;
  std::vector<long> out;
  for (const ScriptItem& item : items) {
    if (item.step == ScriptStep::kByte) out.push_back(item.value);
    if (item.step == ScriptStep::kBreak) out.push_back(-1);
    if (item.step == ScriptStep::kWait) out.push_back(-1000 - static_cast<long>(item.value));
  }
  return out;
}

struct TokenCase {
  const char* script;
  std::vector<long> typed;
};

const TokenCase kTokenCases[] = {
    {"enter esc bs tab", {13, 27, 8, 9}},
    {"up down left right", {0, 72, 0, 80, 0, 75, 0, 77}},
    {"home end pgup pgdn ins del", {0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83}},
    {"f1 f2 f9 f10 f11 f12", {0, 59, 0, 60, 0, 67, 0, 68, 0, 133, 0, 134}},
    {"ctrl-a ctrl-c ctrl-m ctrl-z", {1, 3, 13, 26}},
    {"ctrl-break", {-1}},
    {"byte:0 byte:7 byte:255", {0, 7, 255}},
    {"\"Ab 1\"", {'A', 'b', ' ', '1'}},
    {"\"a\\\"b\\\\c\"", {'a', '"', 'b', '\\', 'c'}},
    {"\"\\xF1\\x00\\xff\"", {0xF1, 0, 0xFF}},
    {"\"\"", {}},
    {"wait:0 wait:250", {-1000, -1250}},
    {"  enter\t\n esc\r\n", {13, 27}},
    {"enter # a comment \"x\" up\nesc", {13, 27}},
    {"", {}},
};

TEST(KeyScript, EveryKindOfTokenTypesItsCharacters) {
  for (const TokenCase& c : kTokenCases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Typed(c.script), c.typed);
  }
}

TEST(KeyScript, BadTokensAreRefusedWithAMessage) {
  for (const char* script :
       {"Enter", "f13", "ctrl-", "ctrl-1", "ctrl-ab", "byte:256", "byte:-1", "byte:", "byte:x",
        "wait:", "wait:-5", "\"open", "\"a\\nb\"", "\"a\\x4\"", "\"a\"b", "up,down", "up\"x\""}) {
    SCOPED_TRACE(script);
    std::vector<ScriptItem> items;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(script, &items, &error));
    EXPECT_FALSE(error.empty());
  }
}

// The characters the program's WaitKey calls returned, in order.
std::vector<long> KeysRead(const RunResult& run) {
  std::vector<long> out;
  for (const std::string& line : LinesStartingWith(run.trace, "WaitKey "))
    out.push_back(std::stol(line.substr(8)));
  return out;
}

// At the main menu every one of these characters only sounds (72 at the top item too),
// so all of them reach WaitKey one by one, and then the script is used up.
TEST(KeyScript, EveryCharacterReachesTheProgramInOrder) {
  RunResult run =
      RunProgram({.keys = "esc bs tab up left home end pgup pgdn ins del f1 f12 ctrl-a ctrl-z "
                          "byte:255 \"a\\\"b\\\\ c\" byte:0 byte:72",
                  .dataFile = Bytes{}});
  EXPECT_EQ(run.status, 250);
  EXPECT_EQ(KeysRead(run), (std::vector<long>{27, 8,   9,   0,   72,  0,    75,  0,   71, 0, 79,  0,
                                              73, 0,   81,  0,   82,  0,    83,  0,   59, 0, 134, 1,
                                              26, 255, 'a', '"', 'b', '\\', ' ', 'c', 0,  72}));
}

// A 0 that ends the script is one key: then the script is used up, with no second 0 read
// from nowhere. Anything after the 0 that is not a character gives it scan code 0.
TEST(KeyScript, AZeroAtTheEndIsOneKeyThenTheEnd) {
  struct Case {
    const char* keys;
    std::vector<long> read;
  };
  const Case kCases[] = {
      {"byte:0", {0}},           {"esc byte:0", {27, 0}},
      {"byte:0 byte:0", {0, 0}}, {"byte:0 byte:0 byte:0", {0, 0, 0}},
      {"byte:0 wait:5", {0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    RunResult run = RunProgram({.keys = c.keys, .dataFile = Bytes{}});
    EXPECT_EQ(run.status, 250);
    EXPECT_EQ(KeysRead(run), c.read);
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back(), "EndOfScript");
  }
}

// A 0 typed alone carries the next character as its scan code, the way the keyboard
// delivers an extended key: byte:0 byte:80 is ↓, and both move the highlight alike.
TEST(KeyScript, AZeroAndACharacterActAsAnExtendedKey) {
  RunResult arrow = RunProgram({.keys = "down", .shots = true, .dataFile = Bytes{}});
  RunResult bytes = RunProgram({.keys = "byte:0 byte:80", .shots = true, .dataFile = Bytes{}});
  EXPECT_EQ(KeysRead(arrow), KeysRead(bytes));
  Image a, b;
  ASSERT_TRUE(ReadPng(arrow.ExitShotPath(), &a));
  ASSERT_TRUE(ReadPng(bytes.ExitShotPath(), &b));
  EXPECT_TRUE(SameImage(a, b));
  EXPECT_FALSE(FileExists(bytes.ShotPath(3)));  // the scan code is no key wait of its own
}

TEST(KeyScript, CtrlBreakInTheScriptEndsTheProgramAtThatKeyWait) {
  RunResult run = RunProgram({.keys = "esc ctrl-break esc", .dataFile = Bytes{}});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output, "^C\n");
  EXPECT_EQ(KeysRead(run), std::vector<long>{27});
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back(), "Exit 255");
}

// Standard output a pipe that nobody reads: the mark cannot be written, yet the runner
// still ends with 255 and its trace is whole, rather than being killed by SIGPIPE.
TEST(KeyScript, CtrlBreakWithNobodyReadingTheOutputStillEnds255) {
  RunResult setup = RunProgram({.keys = "", .dataFile = Bytes{}});  // bgi/ and the data file
  std::string tracePath = setup.dir + "/broken-pipe.txt";
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    if (chdir(setup.dir.c_str()) != 0 || dup2(ends[1], 1) < 0) _exit(127);
    execl(SOL_RUNNER, SOL_RUNNER, "--today", "2024-09-15", "--keys", "esc ctrl-break esc",
          "--trace", tracePath.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 255);
  std::ifstream trace(tracePath);
  std::string line, last;
  while (std::getline(trace, line)) last = line;
  EXPECT_EQ(last, "Exit 255");
}

TEST(KeyScript, KeyFilesAndSeveralScriptsRunInTheOrderGiven) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/one.keys",
             Bytes{'t', 'a', 'b', ' ', '#', ' ', 'u', 'p', '\n', 'b', 's', '\n'});
  RunResult run = RunProgram({.keys = "esc",
                              .dataFile = Bytes{},
                              .extraArgs = {"--keys-file", dir + "/one.keys", "--keys", "\"z\""}});
  EXPECT_EQ(run.status, 250);
  EXPECT_EQ(KeysRead(run), (std::vector<long>{27, 9, 8, 'z'}));
}

}  // namespace
