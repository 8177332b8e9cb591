// A list of 4 GiB or more (a sparse file here): the record positions are formed in 32 bits
// as the old program formed them, so a change past 4 GiB would wrap to a place near the
// start. Every such change fails like a full disk (101) before anything is written; changes
// that fit, and reading, work as they always did.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "tests/support/support.h"

namespace {

constexpr uint64_t kRecords = 5800000;  // 4,489,200,000 bytes: past 2^32
constexpr uint64_t kListSize = kRecords * 774;
constexpr uint64_t kWrapped = kListSize % (uint64_t{1} << 32);  // where a wrapped append lands

const Bytes kFirst = RecordBytes("Anna", "Kowalska", "", 3, 1, 1984);
const Bytes kMark(774, 0x6B);  // bytes at the wrapped place, which must stay

struct LargeCase {
  const char* name;
  const char* keys;
  int status;
  const char* report;
  bool firstChanged;  // the save over record 0, which fits, is made
};

const LargeCase kLargeCases[] = {
    {"AppendFailsBeforeWriting",
     "down enter enter enter \"Ala\" enter down down down down down down enter", 101,
     "Runtime error 101 at 0C02:010B.\r\n", false},
    {"DeleteFailsBeforeWriting", "down enter down down enter enter", 101,
     "Runtime error 101 at 0C02:01A1.\r\n", false},
    {"SaveOverTheFirstRecordFits",
     "down enter down enter enter enter \"Ala\" enter down down down down down down enter", 250, "",
     true},
    {"BrowsingReadsAsBefore", "down enter down enter down down", 250, "", false},
};

void PrintTo(const LargeCase& c, std::ostream* out) { *out << c.name; }

class LargeList : public testing::TestWithParam<LargeCase> {};

void PutAt(int fd, const Bytes& bytes, uint64_t offset) {
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
            static_cast<ssize_t>(bytes.size()));
}

Bytes GetAt(const std::string& path, uint64_t offset, size_t count) {
  Bytes bytes(count);
  int fd = open(path.c_str(), O_RDONLY);
  ssize_t got = pread(fd, bytes.data(), count, static_cast<off_t>(offset));
  close(fd);
  bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return bytes;
}

TEST_P(LargeList, ChangesPast4GiBFailBeforeWriting) {
  const LargeCase& c = GetParam();
  std::string dir = MakeTempDir();
  std::string list = dir + "/urodziny.dat";
  int fd = open(list.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  if (ftruncate(fd, static_cast<off_t>(kListSize)) != 0) {
    close(fd);
    GTEST_SKIP() << "no sparse file of " << kListSize << " bytes here";
  }
  PutAt(fd, kFirst, 0);
  PutAt(fd, kMark, kWrapped);
  close(fd);
  struct stat before {};
  ASSERT_EQ(stat(list.c_str(), &before), 0);

  RunResult run = RunProgram({.keys = c.keys, .dir = dir});
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.output, c.report);

  struct stat after {};
  ASSERT_EQ(stat(list.c_str(), &after), 0);
  EXPECT_EQ(static_cast<uint64_t>(after.st_size), kListSize);
  EXPECT_EQ(GetAt(list, kWrapped, kMark.size()), kMark);
  EXPECT_EQ(GetAt(list, kListSize - 774, 774), Bytes(774, 0));
  Bytes first = GetAt(list, 0, 774);
  if (c.firstChanged) {
    EXPECT_EQ(first,
              RecordBytes("AnnaAla", "Kowalska", "", 3, 1, 1984));  // typing adds to the name
  } else {
    EXPECT_EQ(first, kFirst);
    EXPECT_EQ(after.st_blocks, before.st_blocks);  // not a byte written anywhere
  }
  EXPECT_FALSE(FileExists(dir + "/urodziny-usuniete.dat"));
  unlink(list.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeList, testing::ValuesIn(kLargeCases),
                         [](const testing::TestParamInfo<LargeCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
