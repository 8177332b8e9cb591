// Every change is on the disk before the changed file is closed: under strace, each time a
// changed file is open and written (or cut), an fdatasync or fsync of it comes after the
// last write and before its close. For the window's save, append and delete (with its side
// file, flushed before the list changes), and for the companion's restore, check --repair
// and import.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// The sessions of the traced run, in the order their files were closed.
std::vector<Session> ReadSessions(const std::string& log) {
  static const std::regex kCall(R"(^(\d+)\s+(\w+)\((.*)\)\s+=\s+(-?\d+))");
  static const std::regex kPath(R"(^[^,]*,\s*"([^"]*)\")");
  std::vector<Session> closed;
  std::map<std::pair<std::string, std::string>, Session> open;  // (pid, fd) to its session
  std::ifstream in(log);
  int number = 0;
  for (std::string line; std::getline(in, line); ++number) {
    std::smatch call;
    if (!std::regex_search(line, call, kCall)) continue;
    std::string pid = call[1], name = call[2], args = call[3], result = call[4];
    if (name == "openat") {
      std::smatch path;
      if (result == "-1" || !std::regex_search(args, path, kPath)) continue;
      std::string whole = path[1];
      open[{pid, result}] = Session{whole.substr(whole.find_last_of('/') + 1)};
      continue;
    }
    auto session = open.find({pid, args.substr(0, args.find(','))});
    if (session == open.end()) continue;
    Session& s = session->second;
    if (name == "pwrite64" || name == "write" || name == "ftruncate") {
      if (!s.written) s.firstWriteLine = number;
      s.written = true;
      s.flushedSinceWrite = false;
    } else if (name == "fdatasync" || name == "fsync") {
      s.flushedSinceWrite = true;
      s.flushLine = number;
    } else if (name == "close") {
      closed.push_back(s);
      open.erase(session);
    }
  }
  return closed;
}

// Runs argv in dir under strace; the sessions it made.
std::vector<Session> Traced(const std::vector<std::string>& argv, const std::string& dir, int* status) {
  std::string log = dir + "/strace.log";
  std::vector<std::string> command = {kStrace, "-f", "-o", log, "-e",
                                      "trace=openat,pwrite64,write,ftruncate,fdatasync,fsync,close"};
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
  std::string keys;                   // the runner's keys
  Bytes list;
  std::vector<std::string> changed;  // names (or prefixes ending in '*') of the changed files
  int status;
};

const std::string kOk = "down down down down down down enter";  // the editor's "OK"

const FlushCase kFlushCases[] = {
    {"WindowSave", {}, "down enter down enter enter enter \"x\" enter " + kOk, Concat({kAnna, kJan}),
     {"urodziny.dat"}, 250},
    {"WindowAppend", {}, "down enter enter enter \"Ola\" enter " + kOk, kAnna, {"urodziny.dat"}, 250},
    {"WindowDelete", {}, "down enter down down enter enter", Concat({kAnna, kJan}),
     {"urodziny-usuniete.dat", "urodziny.dat"}, 250},
    {"CompanionRestore", {SOL_CLI, "restore", "1", "--file", "urodziny.dat"}, "", kAnna,
     {"urodziny.dat", ".urodziny-usuniete.dat.*"}, 0},
    {"CompanionRepair", {SOL_CLI, "check", "--repair", "--file", "urodziny.dat"}, "",
     Concat({kAnna, Bytes(kJan.begin(), kJan.begin() + 100)}), {"urodziny.dat.cut-*", "urodziny.dat"}, 1},
    {"CompanionImport", {SOL_CLI, "import", "people.vcf", "--file", "urodziny.dat"}, "", kAnna, {"urodziny.dat"}, 0},
};

void PrintTo(const FlushCase& c, std::ostream* out) { *out << c.name; }

bool Matches(const std::string& name, const std::string& pattern) {
  if (!pattern.empty() && pattern.back() == '*') return name.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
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
    vcf << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lis;Ewa;;;\r\nFN:Ewa Lis\r\nBDAY:1980-03-03\r\nEND:VCARD\r\n";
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
  for (const std::string& pattern : c.changed) EXPECT_GT(changes[pattern], 0) << "no change of " << pattern;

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
                         [](const testing::TestParamInfo<FlushCase>& param) { return std::string(param.param.name); });

}  // namespace
