// Every kind of person the list can hold, exported alone (vCard 4.0, vCard 3.0, CSV) and
// imported into an empty list, through the built companion: what comes back, byte for
// byte, and what the README says comes back otherwise. vCards give back every person with
// a date that exists; CSV cannot say blanks at a name's ends, control bytes or a person
// without any name; no format says the year 1604 (phones' mark of no year) or one past
// 9999; a date that no calendar has is left out of every export.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

struct Person {
  std::string first, last, nickname;
  uint16_t day, month, year;
};

Bytes Record(const Person& p) {
  return RecordBytes(p.first, p.last, p.nickname, p.day, p.month, p.year);
}

// What an import of the export gives: the list it leaves and its status.
struct Back {
  std::vector<Person> people;  // none: nothing comes back
  int status = 0;              // 65: the export held no contact, so the import refused it
};
Back Same(const Person& p) { return {{p}}; }
const Back kLeftOut = {{}, 65};
const Back kSkipped = {{}, 0};

struct TripCase {
  const char* name;
  Person person;
  Back vcard;  // 4.0 and 3.0 alike
  Back csv;
};

void PrintTo(const TripCase& c, std::ostream* out) { *out << c.name; }

const Person kPlain = {"Jan", "Kowalski", "Janek", 15, 1, 1980};
const Person kNicknameOnly = {"", "", "Kuba", 2, 3, 1990};
const Person kNameless = {"", "", "", 4, 5, 0};
const Person kBlanks = {" Jan ", "Kowalski ", " Janek", 15, 1, 1980};
const Person kOnlyBlanks = {" ", "", "", 1, 1, 1970};
const Person kControls = {
    "A\x01"
    "b",
    "Lis\x9F",
    "",
    1,
    1,
    1970};
const Person kLineBreak = {"Jan\r\nX", "Y", "", 1, 1, 1970};
const Person kSigns = {"Q\"a,b;c", "O\\Neil", "=1+2", 7, 7, 1907};
const Person kLetters = {"\xA1\xA3\xA5\xA6\xA9\xAA\xAB\xAC\xAE\xAF",
                         "\xB1\xB3\xB6\xBC\xBF\xE6\xEA",
                         "\xF1\xF3\xD3\xD1",
                         31,
                         12,
                         2001};
const Person kLongest = {
    std::string(255, '\xBF'), std::string(255, 'a'), std::string(255, '\xB1'), 28, 2, 1999};

const TripCase kCases[] = {
    {"Plain", kPlain, Same(kPlain), Same(kPlain)},
    {"NicknameOnly", kNicknameOnly, Same(kNicknameOnly), Same(kNicknameOnly)},
    {"Nameless", kNameless, Same(kNameless), kSkipped},
    {"BlanksAtTheEnds", kBlanks, Same(kBlanks), {{{"Jan", "Kowalski", "Janek", 15, 1, 1980}}}},
    {"OnlyBlanks", kOnlyBlanks, Same(kOnlyBlanks), kSkipped},
    {"ControlBytes", kControls, Same(kControls), {{{"A?b", "Lis?", "", 1, 1, 1970}}}},
    {"LineBreak", kLineBreak, Same(kLineBreak), {{{"Jan??X", "Y", "", 1, 1, 1970}}}},
    {"SignsTheFormatsEscape", kSigns, Same(kSigns), Same(kSigns)},
    {"PolishLetters", kLetters, Same(kLetters), Same(kLetters)},
    {"Longest", kLongest, Same(kLongest), Same(kLongest)},
    {"YearOne",
     {"Ala", "", "", 1, 1, 1},
     Same({"Ala", "", "", 1, 1, 1}),
     Same({"Ala", "", "", 1, 1, 1})},
    {"LeapDayOfAnUnknownYear",
     {"Ola", "", "", 29, 2, 0},
     Same({"Ola", "", "", 29, 2, 0}),
     Same({"Ola", "", "", 29, 2, 0})},
    {"LeapDayOfALeapYear",
     {"Ola", "", "", 29, 2, 1996},
     Same({"Ola", "", "", 29, 2, 1996}),
     Same({"Ola", "", "", 29, 2, 1996})},
    {"LeapDayOfACommonYear", {"Ola", "", "", 29, 2, 1999}, kLeftOut, kLeftOut},
    {"DayPastItsMonth", {"Ola", "", "", 31, 4, 1990}, kLeftOut, kLeftOut},
    {"MonthZero", {"Ola", "", "", 1, 0, 1990}, kLeftOut, kLeftOut},
    {"Year1604",
     {"Iga", "", "", 3, 3, 1604},
     {{{"Iga", "", "", 3, 3, 0}}},
     {{{"Iga", "", "", 3, 3, 0}}}},
    {"YearPast9999",
     {"Iga", "", "", 3, 3, 12000},
     {{{"Iga", "", "", 3, 3, 0}}},
     {{{"Iga", "", "", 3, 3, 0}}}},
};

class ExportImportRoundTrip : public testing::TestWithParam<TripCase> {};

TEST_P(ExportImportRoundTrip, GivesBackWhatTheReadmeSays) {
  const TripCase& c = GetParam();
  struct Format {
    const char* what;
    std::vector<std::string> options;
    const Back& back;
  };
  const Format formats[] = {{"vCard 4.0", {"--format", "vcf"}, c.vcard},
                            {"vCard 3.0", {"--format", "vcf", "--vcard-version", "3.0"}, c.vcard},
                            {"CSV", {"--format", "csv"}, c.csv}};
  for (const Format& format : formats) {
    std::string dir = MakeTempDir();
    WriteBytes(dir + "/urodziny.dat", Record(c.person));
    std::vector<std::string> args = {"export", "-o", "out", "--file", "urodziny.dat"};
    args.insert(args.end(), format.options.begin(), format.options.end());
    CliRun exported = Cli(args, dir);
    ASSERT_EQ(exported.status, 0) << format.what << ": " << exported.errors;
    WriteBytes(dir + "/nowa.dat", {});
    CliRun imported = Cli({"import", "out", "--file", "nowa.dat"}, dir);
    EXPECT_EQ(imported.status, format.back.status) << format.what << ": " << imported.errors;
    std::vector<Bytes> records;
    for (const Person& p : format.back.people) records.push_back(Record(p));
    EXPECT_EQ(ReadBytes(dir + "/nowa.dat"), Concat(records))
        << format.what << ": " << imported.output << imported.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(People, ExportImportRoundTrip, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TripCase>& param) {
                           return param.param.name;
                         });

}  // namespace
