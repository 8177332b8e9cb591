// The window's delete keeps the record aside first: urodziny-usuniete.dat gets its bytes,
// whole, before the list changes; the companion's restore puts it back, byte for byte.
// When the record cannot be kept aside, nothing is deleted and the failure is reported as
// a write error of the list. The trace is that of the delete alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

const std::string kCli = SOL_CLI;
const std::string kDeleteSecond =
    "down enter down down enter down enter";                          // "Usun urodziny", row 2
const std::string kDeleteFirst = "down enter down down enter enter";  // row 1

// A record whose bytes after its texts are not zeros: the window never shows them, and
// the kept copy must still hold them.
Bytes WithSlack(Bytes record, uint8_t mark) {
  record[50] = mark;
  record[600] = mark;
  return record;
}

const Bytes kAnna = RecordBytes("Anna", "Kowalska", "", 3, 1, 1984);
const Bytes kJan = WithSlack(RecordBytes("Jan", "Nowak", "Janek", 9, 9, 1960), 0x5A);
const Bytes kEwa = RecordBytes("Ewa", "Lis", "", 12, 12, 1999);

TEST(DeleteKeepsAside, KeptByteForByteAndRestored) {
  RunResult first = RunProgram({.keys = kDeleteSecond,
                                .dataFile = Concat({kAnna, kJan, kEwa}),
                                .extraArgs = {"--trace", "trace.txt"}});
  ASSERT_EQ(first.status, 250) << first.output;
  EXPECT_EQ(first.DataFile(), Concat({kAnna, kEwa}));
  const std::string kept = first.dir + "/urodziny-usuniete.dat";
  EXPECT_EQ(ReadBytes(kept), kJan);
  struct stat info {};
  ASSERT_EQ(stat(kept.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Nothing of the side file in the trace: the delete's own line, its open and its close.
  int at = FindLine(first.trace, "DeleteRecordAt 1");
  ASSERT_NE(at, -1);
  ASSERT_GE(first.trace.size(), static_cast<size_t>(at) + 3);
  EXPECT_EQ(std::vector<std::string>(first.trace.begin() + at, first.trace.begin() + at + 3),
            (std::vector<std::string>{"DeleteRecordAt 1", "FileOpen", "FileClose"}));

  // A second delete goes after the first: newest last.
  RunResult second = RunProgram({.keys = kDeleteFirst, .dir = first.dir});
  ASSERT_EQ(second.status, 250) << second.output;
  EXPECT_EQ(second.DataFile(), kEwa);
  EXPECT_EQ(ReadBytes(kept), Concat({kJan, kAnna}));

  std::string output, errors;
  ASSERT_EQ(RunCommand({kCli, "restore", "1", "--file", first.dir + "/urodziny.dat"}, first.dir,
                       &output, &errors),
            0)
      << errors;
  EXPECT_EQ(first.DataFile(), Concat({kEwa, kJan}));
  EXPECT_EQ(ReadBytes(kept), kAnna);
}

// Each way the side file cannot take the record: the delete does not happen, and the report
// is the delete's write error.
struct KeptFailure {
  const char* name;
  void (*spoil)(const std::string& dir);
  const char* report;
  int status;
};

const KeptFailure kKeptFailures[] = {
    {"SideFileIsAFolder",
     [](const std::string& dir) {
       ASSERT_EQ(mkdir((dir + "/urodziny-usuniete.dat").c_str(), 0700), 0);
     },
     "Runtime error 005 at 0C02:01A1.\r\n", 5},
    {"SideFileBehindADanglingFolder",
     [](const std::string& dir) {
       ASSERT_EQ(symlink("nowhere/urodziny-usuniete.dat", (dir + "/urodziny-usuniete.dat").c_str()),
                 0);
     },
     "Runtime error 002 at 0C02:01A1.\r\n", 2},
};

void PrintTo(const KeptFailure& c, std::ostream* out) { *out << c.name; }

class DeleteKeepsAsideFails : public testing::TestWithParam<KeptFailure> {};

TEST_P(DeleteKeepsAsideFails, NothingIsDeleted) {
  const KeptFailure& c = GetParam();
  std::string dir = MakeTempDir();
  c.spoil(dir);
  RunResult run =
      RunProgram({.keys = kDeleteSecond, .dataFile = Concat({kAnna, kJan, kEwa}), .dir = dir});
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.output, c.report);
  EXPECT_EQ(run.DataFile(), Concat({kAnna, kJan, kEwa}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteKeepsAsideFails, testing::ValuesIn(kKeptFailures),
                         [](const testing::TestParamInfo<KeptFailure>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
