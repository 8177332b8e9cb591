// Every change is on the disk before the changed file is closed: under strace, each time a
// changed file is open and written (or cut), an fdatasync or fsync of it comes after the
// last write and before its close. For the window's save, append and delete (with its side
// file, flushed before the list changes), and for the companion's restore, check --repair
// and import.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

const std::string kStrace = "/usr/bin/strace";

// One open of a file, from the openat to the close, as strace saw it.
struct Session {
  std::string name;  // the path's last part
  bool written = false;
  bool flushedSinceWrite = false;
  int firstWriteLine = -1;
  int flushLine = -1;
};

// One call as strace -f writes it: "PID NAME(ARGS)   = RESULT ...".
struct Call {
  std::string pid, name, args, result;
};

bool ParseCall(const std::string& line, Call* call) {
  size_t blank = line.find(' ');
  size_t open = line.find('(');
  size_t equals = line.rfind(" = ");  // after the arguments, whatever their strings hold
  if (blank == std::string::npos || open == std::string::npos || equals == std::string::npos ||
      open < blank)
    return false;
  size_t close = line.rfind(')', equals);
  if (close == std::string::npos || close < open) return false;
  size_t name = line.find_first_not_of(' ', blank);
  call->pid = line.substr(0, blank);
  call->name = line.substr(name, open - name);
  call->args = line.substr(open + 1, close - open - 1);
  std::string rest = line.substr(equals + 3);
  call->result = rest.substr(0, rest.find(' '));
  return true;
}

// The sessions of the traced run, in the order their files were closed.
std::vector<Session> ReadSessions(const std::string& log) {
  std::vector<Session> closed;
  std::map<std::pair<std::string, std::string>, Session> open;  // (pid, fd) to its session
  std::ifstream in(log);
  int number = 0;
  for (std::string line; std::getline(in, line); ++number) {
    Call call;
    if (!ParseCall(line, &call)) continue;
    if (call.name == "openat") {
      size_t first = call.args.find('"');
      size_t last = call.args.find('"', first + 1);
      if (call.result == "-1" || first == std::string::npos || last == std::string::npos) continue;
      std::string whole = call.args.substr(first + 1, last - first - 1);
      open[{call.pid, call.result}] = Session{whole.substr(whole.find_last_of('/') + 1)};
      continue;
    }
    auto session = open.find({call.pid, call.args.substr(0, call.args.find(','))});
    if (session == open.end()) continue;
    Session& s = session->second;
    if (call.name == "pwrite64" || call.name == "write" || call.name == "ftruncate") {
      if (!s.written) s.firstWriteLine = number;
      s.written = true;
      s.flushedSinceWrite = false;
    } else if (call.name == "fdatasync" || call.name == "fsync") {
      s.flushedSinceWrite = true;
      s.flushLine = number;
    } else if (call.name == "close") {
      closed.push_back(s);
      open.erase(session);
    }
  }
  return closed;
}

// Runs argv in dir under strace; the sessions it made.
std::vector<Session> Traced(const std::vector<std::string>& argv, const std::string& dir,
                            int* status) {
  std::string log = dir + "/strace.log";
  // LeakSanitizer cannot work under ptrace: in the sanitizer build, leaks are left unchecked.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asanOptions =
      "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
  std::vector<std::string> command = {
      "/usr/bin/env", asanOptions,
      kStrace,        "-f",
      "-o",           log,
      "-e",           "trace=openat,pwrite64,write,ftruncate,fdatasync,fsync,close"};
  command.insert(command.end(), argv.begin(), argv.end());
  std::string output, errors;
  *status = RunCommand(command, dir, &output, &errors);
  return ReadSessions(log);
}

const Bytes kAnna = RecordBytes("Anna", "Kowalska", "", 3, 1, 1984);
const Bytes kJan = RecordBytes("Jan", "Nowak", "", 9, 9, 1960);

struct FlushCase {
  const char* name;
  std::vector<std::string> command;  // after the program's path; {} for the runner
  std::string keys;                  // the runner's keys
  Bytes list;
  std::vector<std::string> changed;  // names (or prefixes ending in '*') of the changed files
  int status;
};

const std::string kOk = "down down down down down down enter";  // the editor's "OK"

const FlushCase kFlushCases[] = {
    {"WindowSave",
     {},
     "down enter down enter enter enter \"x\" enter " + kOk,
     Concat({kAnna, kJan}),
     {"urodziny.dat"},
     250},
    {"WindowAppend",
     {},
     "down enter enter enter \"Ola\" enter " + kOk,
     kAnna,
     {"urodziny.dat"},
     250},
    {"WindowDelete",
     {},
     "down enter down down enter enter",
     Concat({kAnna, kJan}),
     {"urodziny-usuniete.dat", "urodziny.dat"},
     250},
    {"CompanionRestore",
     {SOL_CLI, "restore", "1", "--file", "urodziny.dat"},
     "",
     kAnna,
     {"urodziny.dat", ".urodziny-usuniete.dat.*"},
     0},
    {"CompanionRepair",
     {SOL_CLI, "check", "--repair", "--file", "urodziny.dat"},
     "",
     Concat({kAnna, Bytes(kJan.begin(), kJan.begin() + 100)}),
     {"urodziny.dat.cut-*", "urodziny.dat"},
     1},
    {"CompanionImport",
     {SOL_CLI, "import", "people.vcf", "--file", "urodziny.dat"},
     "",
     kAnna,
     {"urodziny.dat"},
     0},
};

void PrintTo(const FlushCase& c, std::ostream* out) { *out << c.name; }

bool Matches(const std::string& name, const std::string& pattern) {
  if (!pattern.empty() && pattern.back() == '*')
    return name.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return name == pattern;
}

class FlushBeforeClose : public testing::TestWithParam<FlushCase> {};

TEST_P(FlushBeforeClose, EveryChangedFileIsFlushedBeforeItsClose) {
  const FlushCase& c = GetParam();
  if (access(kStrace.c_str(), X_OK) != 0) GTEST_SKIP() << "no strace";
  std::string dir = MakeTempDir();
  std::filesystem::copy(SourcePath("bgi"), dir + "/bgi", std::filesystem::copy_options::recursive);
  WriteBytes(dir + "/urodziny.dat", c.list);
  WriteBytes(dir + "/urodziny-usuniete.dat", Concat({kJan, kAnna}));
  {
    std::ofstream vcf(dir + "/people.vcf", std::ios::binary);
    vcf << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lis;Ewa;;;\r\nFN:Ewa "
           "Lis\r\nBDAY:1980-03-03\r\nEND:VCARD\r\n";
  }
  std::vector<std::string> argv = c.command;
  if (argv.empty()) argv = {SOL_RUNNER, "--today", "2024-09-15", "--keys", c.keys};
  int status = -1;
  std::vector<Session> sessions = Traced(argv, dir, &status);
  ASSERT_EQ(status, c.status);

  std::map<std::string, int> changes;  // pattern: sessions that wrote it
  for (const Session& s : sessions) {
    if (!s.written) continue;
    for (const std::string& pattern : c.changed) {
      if (!Matches(s.name, pattern)) continue;
      ++changes[pattern];
      EXPECT_TRUE(s.flushedSinceWrite) << s.name << " was closed after a write with no flush since";
    }
  }
  for (const std::string& pattern : c.changed)
    EXPECT_GT(changes[pattern], 0) << "no change of " << pattern;

  if (std::string(c.name) == "WindowDelete") {  // the side file is flushed before the list changes
    int keptFlush = -1, listWrite = -1;
    for (const Session& s : sessions) {
      if (s.name == "urodziny-usuniete.dat" && s.written) keptFlush = s.flushLine;
      if (s.name == "urodziny.dat" && s.written) listWrite = s.firstWriteLine;
    }
    EXPECT_LT(keptFlush, listWrite);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, FlushBeforeClose, testing::ValuesIn(kFlushCases),
                         [](const testing::TestParamInfo<FlushCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
