// Fault: a read-only data file, for a user who may not write it. The file is always opened
// for reading and writing, so the first screen that needs it ends the program with error 5
// at that screen's open, and the file is left as it was. Run as root, the runner is started
// as user and group 65534, since root may write any file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "tests/screens/fault_run.h"

namespace {

struct ReadOnlyCase {
  const char* name;
  const char* keys;      // from the main menu to the first open of the file
  const char* location;  // that open's place in the report
};

static constexpr ReadOnlyCase kReadOnlyCases[] = {
    // name          keys                                                      location
    {"MonthView", "enter", "0A47:0136"},
    {"ListBrowser", "down enter down enter", "0B1C:00A3"},
    {"DeleteBrowser", "down enter down down enter", "0B1C:00A3"},
    {"AddAndSave", "down enter enter down down down down down down enter", "0C02:00D1"},
};

// Cases print as their names in test listings.
void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.name; }

class ReadOnlyFile : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyFile, EndsWithErrorFiveAndKeepsTheFile) {
  const ReadOnlyCase& c = GetParam();
  const bool root = geteuid() == 0;
  const Bytes start = Concat({RecordBytes("Anna", "Kowalska", "", 3, 1, 1984),
                              RecordBytes("Jan", "Nowak", "", 9, 9, 1960)});
  const std::string dir = FaultDir(start);
  const std::string data = dir + "/urodziny.dat";
  ASSERT_EQ(chmod(data.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);  // the other user must get in and read bgi/

  FaultRun run{dir, {"--keys", std::string(c.keys) + " enter esc", "--today", "2024-09-15"}};
  run.asNobody = root;
  FaultOutcome outcome = RunWithFault(run);
  if (root && outcome.status == kCannotBecomeNobody)
    GTEST_SKIP() << "cannot become user 65534 here";

  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.status, 5);
  EXPECT_EQ(outcome.output, Report(5, c.location));
  ASSERT_FALSE(outcome.trace.empty());
  EXPECT_EQ(outcome.trace.back(), "Exit 5");
  EXPECT_EQ(ReadBytes(data), start);
  struct stat info {};
  ASSERT_EQ(stat(data.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

INSTANTIATE_TEST_SUITE_P(Fault, ReadOnlyFile, ::testing::ValuesIn(kReadOnlyCases),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
