// check and check --repair against literal reports, and the repaired list in the window.
#include <dirent.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

const std::string kCli = SOL_CLI;

Bytes Person(const std::string& first, const std::string& last, uint16_t day, uint16_t month,
             uint16_t year) {
  return RecordBytes(first, last, "", day, month, year);
}

// Jan Kowalski's record with a byte after his first name that the window never shows.
Bytes KowalskiWithSlack() {
  Bytes bytes = Person("Jan", "Kowalski", 3, 5, 1970);
  bytes[200] = 0x55;
  return bytes;
}

struct CheckCase {
  const char* name;
  Bytes list;
  int status;
  std::string report;  // standard output, whole
};

const CheckCase kCheckCases[] = {
    {"EmptyList", {}, 0, "0 people: no problems found\n"},
    {"Clean", Concat({Person("Jan", "Kowalski", 3, 5, 1970), Person("Ola", "Nowak", 31, 12, 1990)}),
     0, "2 people: no problems found\n"},
    {"LeapDayInACommonYear", Person("Ola", "Nowak", 29, 2, 1999), 0,
     "1 person: no problems found\n"},
    {"CutRecord", Concat({Person("Jan", "Kowalski", 3, 5, 1970), Bytes(100, 0x41)}), 1,
     "the end of the list: 100 bytes that are not a whole record (a cut record)\n"
     "1 person: 1 cut record (100 bytes)\n"},
    {"DayZero", Person("Jan", "Kowalski", 0, 5, 1970), 1,
     "person 1 (Jan Kowalski): impossible date: day 0, month 5\n1 person: 1 impossible date\n"},
    {"MonthZero", Person("Jan", "Kowalski", 3, 0, 1970), 1,
     "person 1 (Jan Kowalski): impossible date: day 3, month 0\n1 person: 1 impossible date\n"},
    {"MonthThirteen", Person("Jan", "Kowalski", 3, 13, 1970), 1,
     "person 1 (Jan Kowalski): impossible date: day 3, month 13\n1 person: 1 impossible date\n"},
    {"ThirtyFirstOfApril",
     Concat({Person("Ola", "Nowak", 30, 4, 1990), Person("Jan", "Kowalski", 31, 4, 1970)}), 1,
     "person 2 (Jan Kowalski): impossible date: day 31, month 4\n2 people: 1 impossible date\n"},
    {"ThirtiethOfFebruary", Person("Jan", "Kowalski", 30, 2, 1972), 1,
     "person 1 (Jan Kowalski): impossible date: day 30, month 2\n1 person: 1 impossible date\n"},
    {"UnknownYear", Person("Ola", "Nowak", 1, 1, 0), 1,
     "person 1 (Ola Nowak): unknown year (0)\n1 person: 1 unknown year\n"},
    {"Duplicates",
     Concat({Person("Jan", "Kowalski", 3, 5, 1970), Person("Ola", "Nowak", 1, 1, 1990),
             KowalskiWithSlack(), Person("Jan", "Kowalski", 3, 5, 1970)}),
     1,
     "person 3 (Jan Kowalski): the same as person 1\nperson 4 (Jan Kowalski): the same as person "
     "1\n"
     "4 people: 2 duplicates\n"},
    {"SameNamesOtherYear",
     Concat({Person("Jan", "Kowalski", 3, 5, 1970), Person("Jan", "Kowalski", 3, 5, 1971)}), 0,
     "2 people: no problems found\n"},
    {"SameNamesOtherNickname",
     Concat({Person("Jan", "Kowalski", 3, 5, 1970),
             RecordBytes("Jan", "Kowalski", "Janek", 3, 5, 1970)}),
     0, "2 people: no problems found\n"},
    {"EverythingAtOnce",
     Concat({RecordBytes("Jan", "Kowalski", "Janek", 0, 0, 0),
             RecordBytes("Jan", "Kowalski", "Janek", 0, 0, 0), Bytes(773, 0)}),
     1,
     "person 1 (Jan \"Janek\" Kowalski): impossible date: day 0, month 0\n"
     "person 1 (Jan \"Janek\" Kowalski): unknown year (0)\n"
     "person 2 (Jan \"Janek\" Kowalski): impossible date: day 0, month 0\n"
     "person 2 (Jan \"Janek\" Kowalski): unknown year (0)\n"
     "person 2 (Jan \"Janek\" Kowalski): the same as person 1\n"
     "the end of the list: 773 bytes that are not a whole record (a cut record)\n"
     "2 people: 2 impossible dates, 2 unknown years, 1 duplicate, 1 cut record (773 bytes)\n"},
    {"ControlBytesInAName", Person("\x1B[2J", "", 0, 1, 1990), 1,
     "person 1 (\xEF\xBF\xBD[2J): impossible date: day 0, month 1\n1 person: 1 impossible date\n"},
    {"NoName", Person("", "", 32, 1, 1990), 1,
     "person 1: impossible date: day 32, month 1\n1 person: 1 impossible date\n"},
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class CheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckTest, ReportsEachFindingAndLeavesTheListAlone) {
  const CheckCase& c = GetParam();
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", c.list);
  std::string output, errors;
  int status = RunCommand({kCli, "check", "--file", dir + "/urodziny.dat"}, dir, &output, &errors);
  EXPECT_EQ(status, c.status) << errors;
  EXPECT_EQ(output, c.report);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), c.list);
}

INSTANTIATE_TEST_SUITE_P(Lists, CheckTest, testing::ValuesIn(kCheckCases),
                         [](const testing::TestParamInfo<CheckCase>& param) {
                           return param.param.name;
                         });

TEST(CheckTest, AMissingListIsStatus66) {
  std::string dir = MakeTempDir();
  std::string output, errors;
  EXPECT_EQ(RunCommand({kCli, "check", "--file", dir + "/urodziny.dat"}, dir, &output, &errors),
            66);
  EXPECT_EQ(output, "");
  EXPECT_EQ(errors, "solberiantus: " + dir + "/urodziny.dat: No such file or directory\n");
}

// The names in dir that start with prefix.
std::vector<std::string> NamesStarting(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  DIR* folder = opendir(dir.c_str());
  while (dirent* entry = readdir(folder))
    if (std::string(entry->d_name).rfind(prefix, 0) == 0) names.emplace_back(entry->d_name);
  closedir(folder);
  return names;
}

// A list cut in the middle of its last record: the window's month view ends with error 100
// on it; the repair moves exactly the cut bytes aside, and then the month view opens.
TEST(CheckRepairTest, MovesACutRecordAsideAndTheWindowReadsTheList) {
  Bytes whole =
      Concat({Person("Jan", "Kowalski", 15, 9, 1970), Person("Ola", "Nowak", 20, 9, 1990)});
  Bytes third = Person("Ewa", "Lis", 1, 9, 1980);
  Bytes cut(third.begin(), third.begin() + 300);

  RunResult before = RunProgram({.keys = "enter", .dataFile = Concat({whole, cut})});
  ASSERT_EQ(before.status, 100) << before.output;

  std::string dir = before.dir;
  std::string output, errors;
  ASSERT_EQ(RunCommand({kCli, "check", "--repair", "--file", dir + "/urodziny.dat"}, dir, &output,
                       &errors),
            1)
      << errors;
  std::vector<std::string> sides = NamesStarting(dir, "urodziny.dat.cut-");
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(ReadBytes(dir + "/" + sides[0]), cut);
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), whole);
  EXPECT_EQ(output,
            "the end of the list: 300 bytes that are not a whole record (a cut record)\n"
            "2 people: 1 cut record (300 bytes)\n"
            "repaired: the last 300 bytes moved to " +
                dir + "/" + sides[0] + "; the list holds its 2 whole records\n");

  RunResult after = RunProgram({.keys = "enter", .dir = dir});
  EXPECT_EQ(after.status, 250) << after.output;
  EXPECT_EQ(after.output, "");

  // A second cut, repaired in the same second, goes to a file of its own.
  Bytes again = Concat({whole, cut});
  WriteBytes(dir + "/urodziny.dat", again);
  ASSERT_EQ(RunCommand({kCli, "check", "--repair", "--file", dir + "/urodziny.dat"}, dir, &output,
                       &errors),
            1);
  EXPECT_EQ(NamesStarting(dir, "urodziny.dat.cut-").size(), 2u);
  for (const std::string& side : NamesStarting(dir, "urodziny.dat.cut-"))
    EXPECT_EQ(ReadBytes(dir + "/" + side), cut);
}

TEST(CheckRepairTest, ReportsButLeavesEverythingElse) {
  std::string dir = MakeTempDir();
  Bytes list = Concat({Person("Jan", "Kowalski", 31, 2, 0), Person("Jan", "Kowalski", 31, 2, 0)});
  WriteBytes(dir + "/urodziny.dat", list);
  std::string output, errors;
  EXPECT_EQ(RunCommand({kCli, "check", "--repair", "--file", dir + "/urodziny.dat"}, dir, &output,
                       &errors),
            1);
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), list);
  EXPECT_TRUE(NamesStarting(dir, "urodziny.dat.cut-").empty());
  EXPECT_NE(output.find("left as they are"), std::string::npos) << output;
}

}  // namespace
