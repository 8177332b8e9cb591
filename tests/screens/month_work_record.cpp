// What a drawing of the month leaves in workRecord: the file's last record, as the last
// day's scan read it, with its nickname part when it was a birthday of that day; nothing
// from an empty file. Drawn in-process, since no screen shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/month_view.h"
#include "app/state.h"
#include "screen/screen.h"
#include "platform/dos_file.h"
#include "store/month_scan.h"
#include "tests/screens/month_model.h"
#include "tests/unit/kernel_fixture.h"

namespace {

std::string TextOf(const ShortText& text) {
  return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

// The program's start-up as far as the month view needs it, in a new folder holding file.
void StartWith(const Bytes& file) {
  OpenCanvas();
  SetBkColor(kWhite);
  SetColor(kBlue);
  SetTextStyle(SmallFont, HorizDir, 5);
  centerX = static_cast<int16_t>(GetMaxX() / 2);
  centerY = static_cast<int16_t>(GetMaxY() / 2);
  WriteBytes("urodziny.dat", file);
  BindBirthdayFile("urodziny.dat");
}

void ExpectWorkRecord(const Someone& last, const std::string& nickname) {
  EXPECT_EQ(TextOf(workRecord.firstName), last.first);
  EXPECT_EQ(TextOf(workRecord.lastName), last.last);
  EXPECT_EQ(TextOf(workRecord.nickname), nickname);
  EXPECT_EQ(workRecord.day, last.day);
  EXPECT_EQ(workRecord.month, last.month);
  EXPECT_EQ(workRecord.year, last.year);
}

struct LeftCase {
  const char* name;
  std::vector<Someone> people;  // the last one is what must be left
  int month, year;
  bool replaced;  // its nickname part stands in for the nickname
};

class WorkRecordAfterDrawing : public ::testing::TestWithParam<LeftCase> {};

TEST_P(WorkRecordAfterDrawing, HoldsTheLastRecordOfTheLastDaysScan) {
  const LeftCase& c = GetParam();
  StartWith(FileOf(c.people));
  viewMonth = static_cast<uint16_t>(c.month);
  viewYear = static_cast<uint16_t>(c.year);
  workRecord = BirthdayRecord{};
  DrawMonth();
  const Someone& last = c.people.back();
  std::string part = last.nick.empty() ? " " : (" \"" + last.nick + "\" ").substr(0, 255);
  ExpectWorkRecord(last, c.replaced ? part : last.nick);
}

// n people born on day of September, then last.
std::vector<Someone> ManyThen(int n, uint16_t day, const Someone& last) {
  std::vector<Someone> out;
  for (int i = 0; i < n; ++i) out.push_back({"I" + std::to_string(i), "N", "", static_cast<uint16_t>(i % day + 1), 9, 1990});
  out.push_back(last);
  return out;
}

const Someone kFirst = {"Pierwsza", "Osoba", "Psa", 3, 9, 1981};

INSTANTIATE_TEST_SUITE_P(
    Files, WorkRecordAfterDrawing,
    ::testing::Values(
        LeftCase{"OnTheLastDay", {kFirst, {"Ostatni", "Rekord", "Ostry", 30, 9, 1990}}, 9, 2024, true},
        LeftCase{"OnTheLastDayNoNickname", {kFirst, {"Ostatni", "Rekord", "", 30, 9, 1990}}, 9, 2024, true},
        LeftCase{"OnTheLastDayLongNickname", {kFirst, {"Ostatni", "Rekord", std::string(254, 'n'), 30, 9, 1990}}, 9, 2024, true},
        LeftCase{"OnTheLastDayOfALeapFebruary", {kFirst, {"Luty", "Przestepny", "L", 29, 2, 1990}}, 2, 2024, true},
        LeftCase{"OnAnotherDay", {{"Ostatni", "Rekord", "Ostry", 29, 9, 1990}}, 9, 2024, false},
        LeftCase{"OnTheFirstDay", {kFirst, {"Ostatni", "Rekord", "Ostry", 1, 9, 1990}}, 9, 2024, false},
        LeftCase{"InAnotherMonth", {kFirst, {"Ostatni", "Rekord", "Ostry", 30, 10, 1990}}, 9, 2024, false},
        LeftCase{"PastTheMonthsEnd", {kFirst, {"Ostatni", "Rekord", "Ostry", 31, 9, 1990}}, 9, 2024, false},
        LeftCase{"TwentyNinthInACommonYear", {kFirst, {"Luty", "Zwykly", "Z", 29, 2, 1990}}, 2, 2021, false},
        LeftCase{"AfterMoreThanCanBeHeld", ManyThen(static_cast<int>(kHeldMatchMax) + 800, 30, {"Ostatni", "Rekord", "Ostry", 30, 9, 1990}), 9, 2024, true}),
    [](const ::testing::TestParamInfo<LeftCase>& param) { return std::string(param.param.name); });

TEST(WorkRecordAfterDrawing, AnEmptyFileLeavesItAlone) {
  StartWith(Bytes{});
  viewMonth = 9;
  viewYear = 2024;
  workRecord = BirthdayRecord{};
  workRecord.nickname.length = 1;
  workRecord.nickname.chars[0] = 'x';
  workRecord.day = 7;
  DrawMonth();
  ExpectWorkRecord({"", "", "x", 7, 0, 0}, "x");
}

// A day with more birthdays than are held is read record by record: the last record then
// is the one that scan left, replaced when it fell on the day.
TEST(WorkRecordAfterDrawing, LastDayReadRecordByRecord) {
  std::vector<Someone> people = {kFirst};
  for (uint32_t i = 0; i < kHeldMatchMax + 100; ++i) people.push_back({"D" + std::to_string(i), "N", "", 30, 9, 1990});
  people.push_back({"Ostatni", "Rekord", "Ostry", 30, 9, 1990});
  StartWith(FileOf(people));
  viewMonth = 9;
  viewYear = 2024;
  DrawMonth();
  ExpectWorkRecord(people.back(), " \"Ostry\" ");
}

}  // namespace
