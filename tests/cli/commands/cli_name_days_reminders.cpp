// Name days beside birthdays: upcoming lists both (main dates unless told otherwise), JSON
// says which each is, a user's own file overrides the calendar, and the iCalendar export
// adds one yearly event a person with a UID of its own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

// Anna's birthday falls on her name day (26 July); Kasia's name day is Katarzyna's
// (25 November); Zbyszko has no name day in the calendar.
std::string List(const std::string& dir) {
  WriteBytes(dir + "/urodziny.dat", Concat({RecordBytes("Anna", "Nowak", "", 26, 7, 1990),
                                            RecordBytes("Kasia", "Lis", "", 1, 1, 1980),
                                            RecordBytes("Zbyszko", "Bogdaniec", "", 26, 7, 1970)}));
  setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  return dir + "/urodziny.dat";
}

struct ReminderCase {
  const char* name;
  std::vector<std::string> more;
  std::string date;
  std::string expected;
};
void PrintTo(const ReminderCase& c, std::ostream* out) { *out << c.name; }

const ReminderCase kCases[] = {
    {"BirthdayAndNameDayTogether",
     {},
     "2024-07-25",
     "jutro  Anna Nowak, kończy 34 lata\n"
     "jutro  Anna Nowak, imieniny\n"
     "jutro  Zbyszko Bogdaniec, kończy 54 lata\n"},
    {"NameDaysOff",
     {"--name-days", "off"},
     "2024-07-25",
     "jutro  Anna Nowak, kończy 34 lata\n"
     "jutro  Zbyszko Bogdaniec, kończy 54 lata\n"},
    {"ADiminutiveHasItsNamesDay", {}, "2024-11-24", "jutro  Kasia Lis, imieniny\n"},
};

class NameDayReminders : public testing::TestWithParam<ReminderCase> {};

TEST_P(NameDayReminders, UpcomingListsBoth) {
  const ReminderCase& c = GetParam();
  std::string dir = MakeTempDir();
  std::vector<std::string> args = {"upcoming", "--file", List(dir), "--date",
                                   c.date,     "--days", "1"};
  args.insert(args.end(), c.more.begin(), c.more.end());
  CliRun run = Cli(args, dir, kPolish);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NameDayReminders, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReminderCase>& p) {
                           return p.param.name;
                         });

TEST(NameDayReminders, EveryDateWithAll) {
  std::string dir = MakeTempDir();
  std::string list = List(dir);
  CliRun main =
      Cli({"upcoming", "--file", list, "--date", "2024-01-02", "--days", "366"}, dir, kPolish);
  CliRun all = Cli(
      {"upcoming", "--file", list, "--date", "2024-01-02", "--days", "366", "--name-days", "all"},
      dir, kPolish);
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(main.output, "Anna Nowak, imieniny"), 1u) << main.output;
  EXPECT_GT(count(all.output, "Anna Nowak, imieniny"), 1u) << all.output;
  EXPECT_EQ(Cli({"upcoming", "--file", list, "--name-days", "some"}, dir).status, 64);
}

// JSON read by Python: each object says its kind, a name day has no age, the rest as a birthday's.
TEST(NameDayReminders, JsonSaysTheKind) {
  std::string dir = MakeTempDir();
  CliRun run =
      Cli({"upcoming", "--file", List(dir), "--date", "2024-07-26", "--days", "0", "--json"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  WriteBytes(dir + "/out.json", Bytes(run.output.begin(), run.output.end()));
  std::string read, errors;
  ASSERT_EQ(RunCommand({"/usr/bin/env", "python3", "-c",
                        "import json, sys\n"
                        "for o in json.load(open(sys.argv[1], encoding='utf-8')):\n"
                        "    print(o['kind'], o['first_name'], o['born'], o['age'])\n",
                        dir + "/out.json"},
                       dir, &read, &errors),
            0)
      << errors;
  EXPECT_EQ(read, "birthday Anna 1990 34\nname_day Anna 1990 None\nbirthday Zbyszko 1970 54\n");
}

// A user's own file moves Anna's name day and gives Zbyszko one.
TEST(NameDayReminders, OwnDatesOverrideAndAdd) {
  std::string dir = MakeTempDir();
  std::string list = List(dir);
  std::string own = "Anna *01.08\nZbyszko m 01.08\n";
  std::filesystem::create_directories(dir + "/config/solberiantus");
  WriteBytes(dir + "/config/solberiantus/imieniny.txt", Bytes(own.begin(), own.end()));
  CliRun run =
      Cli({"upcoming", "--file", list, "--date", "2024-07-25", "--days", "7"}, dir, kPolish);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output,
            "jutro           Anna Nowak, kończy 34 lata\n"
            "jutro           Zbyszko Bogdaniec, kończy 54 lata\n"
            "czwartek 01.08  Anna Nowak, imieniny\n"
            "czwartek 01.08  Zbyszko Bogdaniec, imieniny\n");
}

TEST(NameDayReminders, IcsHasANameDayEventOfItsOwn) {
  std::string dir = MakeTempDir();
  CliRun run = Cli({"export", "--format", "ics", "--name-days", "main", "--file", List(dir)}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("SUMMARY:Imieniny Anna Nowak"), std::string::npos);
  EXPECT_NE(run.output.find("DTSTART;VALUE=DATE:20000726"), std::string::npos);
  EXPECT_NE(run.output.find("SUMMARY:Imieniny Kasia Lis"), std::string::npos);
  EXPECT_EQ(run.output.find("Imieniny Zbyszko"), std::string::npos);
  EXPECT_EQ(Cli({"export", "--format", "vcf", "--name-days", "main", "--file", "urodziny.dat"}, dir)
                .status,
            64);
}

}  // namespace
