// The open data file handed over mapped into memory, for the month view's pass: the
// windows it comes in, a look that stops, the files that cannot be mapped, and a file that
// another program cuts short while it is looked at.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_file.h"
#include "tests/support/support.h"

namespace {

constexpr CodeLocation kHere{0x1234, 0x0056};
constexpr uint64_t kWindowBytes = uint64_t{65536} * 774;  // whole records, whole pages

std::string listPath;
std::vector<std::pair<uint64_t, uint64_t>> windows;  // each look's offset and count
std::vector<uint8_t> firstBytes;                     // the first byte of each
bool lookSaysStop = false;
off_t cutTo = -1;       // the first look cuts the file to this many bytes, then reads on
uint64_t lastRead = 0;  // the offset of the last byte that look read

bool Look(const uint8_t* bytes, uint64_t offset, uint64_t count) {
  windows.push_back({offset, count});
  firstBytes.push_back(bytes[0]);
  if (cutTo >= 0 && windows.size() == 1) {
    EXPECT_EQ(truncate(listPath.c_str(), cutTo), 0);
    volatile uint8_t sink = 0;
    for (uint64_t i = 0; i < count; ++i) {
      lastRead = offset + i;
      sink = sink + bytes[i];
    }
  }
  return !lookSaysStop;
}

class MappedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    listPath = MakeTempDir() + "/urodziny.dat";
    windows.clear();
    firstBytes.clear();
    lookSaysStop = false;
    cutTo = -1;
  }
  bool LookAtList() {
    BindBirthdayFile(listPath.c_str());
    OpenBirthdayFile(kHere);
    bool whole = LookAtFileBytes(Look);
    CloseBirthdayFile(kHere);
    return whole;
  }
};

// A file of two windows and a broken record: every byte, in windows of whole records.
TEST_F(MappedFile, ComesInWindowsOfWholeRecords) {
  uint64_t size = kWindowBytes + 1000 * 774 + 100;
  WriteBytes(listPath, Bytes{7});
  ASSERT_EQ(truncate(listPath.c_str(), static_cast<off_t>(size)), 0);  // the rest reads as zeros
  {
    FILE* f = std::fopen(listPath.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, static_cast<long>(kWindowBytes), SEEK_SET), 0);
    ASSERT_EQ(std::fputc(9, f), 9);
    ASSERT_EQ(std::fclose(f), 0);
  }
  EXPECT_TRUE(LookAtList());
  const std::vector<std::pair<uint64_t, uint64_t>> expected = {{0, kWindowBytes},
                                                               {kWindowBytes, size - kWindowBytes}};
  EXPECT_EQ(windows, expected);
  EXPECT_EQ(firstBytes, (std::vector<uint8_t>{7, 9}));
}

TEST_F(MappedFile, ALookThatStopsEndsIt) {
  WriteBytes(listPath, Bytes{1});
  ASSERT_EQ(truncate(listPath.c_str(), static_cast<off_t>(2 * kWindowBytes)), 0);
  lookSaysStop = true;
  EXPECT_FALSE(LookAtList());
  EXPECT_EQ(windows.size(), 1u);
}

TEST_F(MappedFile, AnEmptyFileIsWholeWithNothingToLookAt) {
  WriteBytes(listPath, Bytes{});
  EXPECT_TRUE(LookAtList());
  EXPECT_TRUE(windows.empty());
}

TEST_F(MappedFile, WhatCannotBeMappedIsNotLookedAt) {
  ASSERT_EQ(mkfifo(listPath.c_str(), 0600), 0);
  EXPECT_FALSE(LookAtList());
  EXPECT_TRUE(windows.empty());
  EXPECT_FALSE(LookAtFileBytes(Look));  // no file open
  EXPECT_TRUE(windows.empty());
}

struct CutCase {
  const char* name;
  uint64_t size;
  off_t cutTo;
};

class MappedFileCut : public MappedFile, public ::testing::WithParamInterface<CutCase> {};

// The look stops at the first byte it can no longer see (the rest of the last page reads
// as zeros), the handling of bus errors is as it was, and the next look sees the file as cut.
TEST_P(MappedFileCut, StopsTheLookWhereThePagesEnd) {
  const CutCase& c = GetParam();
  WriteBytes(listPath, Bytes(static_cast<size_t>(c.size), 0x55));
  cutTo = c.cutTo;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &before), 0);
  EXPECT_FALSE(LookAtList());
  long page = sysconf(_SC_PAGESIZE);
  uint64_t pagesEnd = (static_cast<uint64_t>(c.cutTo) + static_cast<uint64_t>(page) - 1) /
                      static_cast<uint64_t>(page) * static_cast<uint64_t>(page);
  EXPECT_EQ(lastRead, pagesEnd);
  struct sigaction after {};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);

  windows.clear();
  cutTo = -1;
  EXPECT_EQ(LookAtList(), true);
  const std::vector<std::pair<uint64_t, uint64_t>> expected = {{0, static_cast<uint64_t>(c.cutTo)}};
  EXPECT_EQ(windows, c.cutTo == 0 ? decltype(expected){} : expected);
}

INSTANTIATE_TEST_SUITE_P(Cuts, MappedFileCut,
                         ::testing::Values(CutCase{"InsideAPage", 3000 * 774, 100 * 774},
                                           CutCase{"OnAPageBoundary", 3000 * 774, 2048 * 774},
                                           CutCase{"ToNothing", 3000 * 774, 0}),
                         [](const ::testing::TestParamInfo<CutCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
