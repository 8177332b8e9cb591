// Matching a person to the name-day table: the first name as the list holds it (ISO-8859-2
// bytes), in any case, with or without Polish letters, the first of several given names,
// a diminutive, a nickname; an unknown name matching nothing. And the user's own file:
// adding, replacing, its bad lines reported by number.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/reminders/name_days.h"
#include "tests/support/support.h"

namespace {

// The main date of what matched, as "DD.MM", or "" when nothing did.
std::string MainDate(std::span<const NameDay> days) {
  for (const NameDay& day : days) {
    if (!day.main) continue;
    char text[8];
    std::snprintf(text, sizeof text, "%02d.%02d", day.day, day.month);
    return text;
  }
  return "";
}

struct MatchCase {
  const char* what;
  std::string firstName;  // ISO-8859-2 bytes, written out here
  std::string nickname;
  const char* name;  // UTF-8, "" for no match
  const char* main;
};
const MatchCase kMatches[] = {
    {"plain", "Anna", "", "Anna", "26.07"},
    {"upper case", "ANNA", "", "Anna", "26.07"},
    {"Polish capital", "\xA3ucja", "", "\xC5\x81ucja", "13.12"},  // Łucja
    {"Polish small", "\xB3ucja", "", "\xC5\x81ucja", "13.12"},    // łucja
    {"without the letter", "Lucja", "", "\xC5\x81ucja", "13.12"},
    {"every Polish letter folded", "MA\xA3GORZATA", "", "Ma\xC5\x82gorzata", "13.07"},
    {"z with dot",
     "\xAF"
     "aneta",
     "",
     "\xC5\xBB"
     "aneta",
     "27.12"},  // Żaneta
    {"several given names", "Anna Maria", "", "Anna", "26.07"},
    {"leading blanks", "  Jan  Pawe\xB3", "", "Jan", "24.06"},
    {"hyphenated", "Anna-Maria", "", "Anna", "26.07"},
    {"diminutive as first name", "Kasia", "", "Katarzyna", "25.11"},
    {"diminutive Kuba", "kuba", "", "Jakub", "25.07"},
    {"diminutive Gosia", "Gosia", "", "Ma\xC5\x82gorzata", "13.07"},
    {"diminutive Zosia", "ZOSIA", "", "Zofia", "15.05"},
    {"diminutive Ola", "Ola", "", "Aleksandra", "18.05"},
    {"diminutive Tomek", "Tomek", "", "Tomasz", "21.12"},
    {"diminutive Asia", "Asia", "", "Joanna", "30.05"},
    {"diminutive Jas with its letter", "Ja\xB6", "", "Jan", "24.06"},  // Jaś
    {"diminutive Staszek", "Staszek", "",
     "Stanis\xC5\x82"
     "aw",
     "08.05"},
    {"nickname when the name is unknown", "Xyz", "Kuba", "Jakub", "25.07"},
    {"nickname when there is no name", "", "Basia", "Barbara", "04.12"},
    {"the first name wins over the nickname", "Piotr", "Kuba", "Piotr", "29.06"},
    {"a nickname that is no diminutive", "", "Szef", "", ""},
    {"a nickname that is a full name only", "", "Anna", "", ""},
    {"an ambiguous diminutive", "Bartek", "", "", ""},
    {"an unknown name", "Xawery", "", "", ""},
    {"a name with a byte no letter has", "An\x01na", "", "", ""},
    {"a name with a letter Polish lacks", "J\xE4n", "", "", ""},
    {"nothing at all", "", "", "", ""},
    {"only blanks", "   ", " ", "", ""},
};

class NameDayMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(NameDayMatch, FindsTheNamesDays) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(MainDate(NameDaysOf(c.firstName, c.nickname)), c.main);
  EXPECT_EQ(CanonicalName(c.firstName, c.nickname), c.name);
}

std::string CaseName(const char* what) {
  std::string name;
  for (char ch : std::string(what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(People, NameDayMatch, testing::ValuesIn(kMatches),
                         [](const testing::TestParamInfo<MatchCase>& param) {
                           return CaseName(param.param.what);
                         });

TEST(OwnNameDays, AddsReplacesAndReportsBadLines) {
  const std::string file =
      "\xEF\xBB\xBF# our family's days\n"  // 1: a byte order mark, then a comment
      "Anna  f  *01.02 26.07\r\n"          // 2: replaces Anna's dates
      "Bo\xC5\xBCydar m 25.10\n"           // 3: a name the table lacks, one date
      "\n"                                 // 4
      "Bartek *24.08\n"                    // 5: resolves an ambiguous diminutive
      "Jan\n"                              // 6: no date
      "Piotr 31.04\n"                      // 7: no such day
      "Pawe\xC5\x82 *29.06 *25.01\n"       // 8: two main dates
      "Kuba 29.02 30.02\n"                 // 9: no such day
      "anna *03.03\n"                      // 10: Anna again
      "J\x1B[31m 01.01\n"                  // 11: a control byte in the name
      "Zenek 05.05 06.06\n"                // 12: several dates, none main
      "\xFF\xFE 01.01\n"                   // 13: not UTF-8
      "Wit m *15.06 15.06";                // 14: a date twice, no newline at the end
  OwnNameDays own = ParseOwnNameDays(file);
  ASSERT_EQ(own.names.size(), 3u);

  EXPECT_EQ(MainDate(NameDaysOf("Anna", "", &own)), "01.02");
  EXPECT_EQ(NameDaysOf("ANNA Maria", "", &own).size(), 2u);
  EXPECT_EQ(MainDate(NameDaysOf("Ania", "", &own)), "01.02")
      << "a diminutive leads to the user's dates too";
  EXPECT_EQ(MainDate(NameDaysOf("Bo\xBF"
                                "ydar",
                                "", &own)),
            "25.10");
  EXPECT_EQ(CanonicalName("bozydar", "", &own), "Bo\xC5\xBCydar");
  EXPECT_EQ(MainDate(NameDaysOf("Bartek", "", &own)), "24.08");
  EXPECT_EQ(MainDate(NameDaysOf("", "Bartek", &own)), "24.08")
      << "a user's diminutive serves as a nickname";
  EXPECT_EQ(MainDate(NameDaysOf("Jan", "", &own)), "24.06")
      << "a bad line leaves the table's dates";
  EXPECT_EQ(MainDate(NameDaysOf("Anna", "", nullptr)), "26.07") << "without the file, the table";

  std::vector<std::string> expected = {
      "line 6: Jan: no date",
      "line 7: Piotr: \"31.04\" is not a date DD.MM",
      "line 8: Pawe\xC5\x82: several dates need exactly one marked * as the main one",
      "line 9: Kuba: \"30.02\" is not a date DD.MM",
      "line 10: anna is given twice: the first line holds",
  };
  ASSERT_GE(own.problems.size(), expected.size() + 4);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(own.problems[i], expected[i]);
  EXPECT_EQ(own.problems[5].rfind("line 11: ", 0), 0u) << own.problems[5];
  EXPECT_EQ(own.problems[5].find('\x1B'), std::string::npos) << "a control byte reached the report";
  EXPECT_EQ(own.problems[6],
            "line 12: Zenek: several dates need exactly one marked * as the main one");
  EXPECT_EQ(own.problems[7].rfind("line 13: ", 0), 0u) << own.problems[7];
  EXPECT_EQ(own.problems[8], "line 14: Wit: 15.06 is given twice");
  EXPECT_EQ(own.problems.size(), 9u);
}

TEST(OwnNameDays, TwentyNinthOfFebruaryIsKept) {
  // 29 February is a date a user may keep; a calendar has it in leap years.
  OwnNameDays own = ParseOwnNameDays("Lech *29.02\n");
  ASSERT_TRUE(own.problems.empty()) << own.problems[0];
  EXPECT_EQ(MainDate(NameDaysOf("Lech", "", &own)), "29.02");
}

TEST(OwnNameDays, LoadsFromTheConfigFolderOrNothing) {
  std::string dir = MakeTempDir();
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  Result<std::string> path = OwnNameDaysPath();
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(*path, dir + "/solberiantus/imieniny.txt");

  Result<OwnNameDays> none = LoadOwnNameDays(*path);
  ASSERT_TRUE(none.ok()) << "no file is no names, not a failure";
  EXPECT_TRUE(none->names.empty());

  ASSERT_EQ(system(("mkdir -p '" + dir + "/solberiantus'").c_str()), 0);
  const std::string text = "Kasia *13.02\n";
  WriteBytes(*path, Bytes(text.begin(), text.end()));
  Result<OwnNameDays> own = LoadOwnNameDays(*path);
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(MainDate(NameDaysOf("Kasia", "", &*own)), "13.02");

  Result<OwnNameDays> folder = LoadOwnNameDays(dir);
  ASSERT_FALSE(folder.ok()) << "a folder in the file's place cannot be read";
  EXPECT_EQ(folder.error().status, 66);

  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  setenv("HOME", dir.c_str(), 1);
  path = OwnNameDaysPath();
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(*path, dir + "/.config/solberiantus/imieniny.txt");
}

}  // namespace
