// The month view's pass over the data file when another program cuts the file short under
// it: the pass stops, holds nothing, says how far it got (so the record scan goes on from
// there), and leaves the bus-error handling as it found it.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/file_sites.h"
#include "platform/dos_file.h"
#include "store/month_scan.h"
#include "tests/support/support.h"

namespace {

std::string listPath;
std::vector<std::string> handed;  // day 1's first names, as the pass handed them over
size_t cutAtHanded = 0;           // the file is cut when this many have been handed over
off_t cutTo = 0;

void TakeFirstDay(const HeldNames& names) {
  handed.emplace_back(reinterpret_cast<const char*>(names.firstName.chars), names.firstName.length);
  if (handed.size() == cutAtHanded) {
    ASSERT_EQ(truncate(listPath.c_str(), cutTo), 0);
  }
}

// The first names of the first count records.
std::vector<std::string> FirstNames(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back("I" + std::to_string(i));
  return out;
}

struct CutCase {
  const char* name;
  int records;
  int dayOneRecords;  // the first ones are born on 1 September, the rest on the 2nd to the 30th
  size_t cutAtHanded;
  int keptRecords;  // what the cut leaves of the file (2048 records: 387 pages of 4 KiB)
};

class MonthPassCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(MonthPassCut, StopsWhereTheFileEndsNowAndHoldsNothing) {
  const CutCase& c = GetParam();
  std::string dir = MakeTempDir();
  listPath = dir + "/urodziny.dat";
  Bytes file;
  for (int i = 0; i < c.records; ++i) {
    uint16_t day = i < c.dayOneRecords ? 1 : static_cast<uint16_t>(2 + i % 29);
    Bytes one = RecordBytes("I" + std::to_string(i), "N", "", day, 9, 1990);
    file.insert(file.end(), one.begin(), one.end());
  }
  WriteBytes(listPath, file);
  handed.clear();
  cutAtHanded = c.cutAtHanded;
  cutTo = static_cast<off_t>(c.keptRecords) * 774;
  struct sigaction before{};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &before), 0);

  BindBirthdayFile(listPath.c_str());
  OpenBirthdayFile(At(kSiteMonthOpen));
  MonthPass pass = HoldMonth(9, 30, TakeFirstDay);
  CloseBirthdayFile(At(kSiteMonthClose));

  EXPECT_FALSE(pass.whole);
  // Past the cut, the rest of its last page reads as zeros (no month), and the next page
  // cannot be read at all: the pass stops at the first record there.
  long page = sysconf(_SC_PAGESIZE);
  uint64_t lastPageEnd = (static_cast<uint64_t>(cutTo) + static_cast<uint64_t>(page) - 1) / page * page;
  // The pass looks some records ahead, so it may stop before the first record it cannot
  // see; but never before one it has handed over, nor after the first one it cannot see.
  EXPECT_GE(pass.served, static_cast<uint32_t>(c.cutAtHanded));
  EXPECT_LE(uint64_t{pass.served} * 774, std::max(lastPageEnd, uint64_t{c.cutAtHanded} * 774));
  EXPECT_EQ(handed, FirstNames(std::min(static_cast<int>(pass.served), c.dayOneRecords)));
  for (uint8_t day = 1; day <= 31; ++day) EXPECT_EQ(HeldOnDay(day), 0u) << "day " << int{day};

  struct sigaction after{};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);

  // The file as the cut left it is whole again for the next drawing.
  handed.clear();
  cutAtHanded = 0;
  OpenBirthdayFile(At(kSiteMonthOpen));
  pass = HoldMonth(9, 30, TakeFirstDay);
  CloseBirthdayFile(At(kSiteMonthClose));
  EXPECT_TRUE(pass.whole);
  EXPECT_EQ(pass.served, static_cast<uint32_t>(c.keptRecords));
  EXPECT_EQ(handed, FirstNames(std::min(c.keptRecords, c.dayOneRecords)));
  uint32_t held = 0;
  for (uint8_t day = 1; day <= 31; ++day) held += HeldOnDay(day);
  EXPECT_EQ(held, static_cast<uint32_t>(c.keptRecords > c.dayOneRecords ? c.keptRecords - c.dayOneRecords : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, MonthPassCut,
    ::testing::Values(CutCase{"WhileDrawingDayOne", 6000, 6000, 10, 100},
                      CutCase{"WhileHoldingTheLaterDays", 6000, 1, 1, 50},
                      CutCase{"ToNothing", 3000, 3000, 1, 0},
                      CutCase{"OnAPageBoundary", 6000, 6000, 5, 2048}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return std::string(param.param.name); });

}  // namespace
