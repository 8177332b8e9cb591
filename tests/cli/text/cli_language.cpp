// The companion in the user's language: the built program over a list written byte by
// byte, under Polish and English locales (compiled into the build, named by LOCPATH) and
// under C. Whole outputs of upcoming, one failure and one help text in each language, the Polish plural
// of the ages against the rule written here, and --json the same bytes in every language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

// The language variables of one run, as a person's session may set them.
struct LanguageCase {
  const char* name;
  std::vector<std::string> variables;  // NAME=VALUE
  bool polish;                         // what gettext should pick from them
};

const LanguageCase kLanguages[] = {
    {"PolishLang", {"LANG=pl_PL.UTF-8"}, true},
    {"EnglishLang", {"LANG=en_US.UTF-8"}, false},
    {"LanguageListFirst", {"LANG=en_US.UTF-8", "LANGUAGE=pl"}, true},
    {"LanguageListEnglishFirst", {"LANG=pl_PL.UTF-8", "LANGUAGE=en:pl"}, false},
    {"MessagesOverLang", {"LANG=en_US.UTF-8", "LC_MESSAGES=pl_PL.UTF-8"}, true},
    {"AllOverMessages", {"LC_ALL=en_US.UTF-8", "LC_MESSAGES=pl_PL.UTF-8"}, false},
    {"C", {"LANG=C"}, false},
    {"Posix", {"LC_ALL=POSIX"}, false},
    // Under C gettext leaves LANGUAGE aside: the program's own English.
    {"CLeavesLanguageAside", {"LC_ALL=C", "LANGUAGE=pl"}, false},
    {"NoVariables", {}, false},
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

// The companion with exactly these language variables and nothing else that picks one.
CliRun RunIn(const LanguageCase& c, const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> argv = {"/usr/bin/env", "-i", "HOME=" + dir, "LOCPATH=" + TestLocales()};
  argv.insert(argv.end(), c.variables.begin(), c.variables.end());
  argv.push_back(SOL_CLI);
  argv.insert(argv.end(), args.begin(), args.end());
  CliRun run{};
  run.status = RunCommand(argv, dir, &run.output, &run.errors);
  return run;
}

// Jan "Janek" Kowalski born 24.12.1984, Ewa Lis on 24.12 of an unknown year (her name day
// too), Anna Nowak 25.12.2002, Łucja Żółć 27.12.2019 (ISO-8859-2), and 31.04, a date that
// no calendar has.
std::string WriteList(const std::string& dir) {
  std::string path = dir + "/urodziny.dat";
  WriteBytes(path, Concat({RecordBytes("Jan", "Kowalski", "Janek", 24, 12, 1984),
                           RecordBytes("Ewa", "Lis", "", 24, 12, 0),
                           RecordBytes("Anna", "Nowak", "", 25, 12, 2002),
                           RecordBytes("\xA3ucja", "\xAF\xF3\xB3\xE6", "", 27, 12, 2019),
                           RecordBytes("Piotr", "Zych", "", 31, 4, 1990)}));
  return path;
}

const std::vector<std::string> kUpcoming = {
    "upcoming", "--file", "urodziny.dat", "--date", "2024-12-24", "--days", "3"};

// 24 December 2024 is a Tuesday, so 27 December a Friday (piątek).
const char kPolishLines[] =
    "dziś          Jan \"Janek\" Kowalski, kończy 40 lat\n"
    "dziś          Ewa Lis\n"
    "dziś          Ewa Lis, imieniny\n"
    "jutro         Anna Nowak, kończy 22 lata\n"
    "piątek 27.12  Łucja Żółć, kończy 5 lat\n";
const char kEnglishLines[] =
    "today         Jan \"Janek\" Kowalski, turns 40\n"
    "today         Ewa Lis\n"
    "today         Ewa Lis, name day\n"
    "tomorrow      Anna Nowak, turns 22\n"
    "Friday 27.12  Łucja Żółć, turns 5\n";

class Languages : public testing::TestWithParam<LanguageCase> {};

TEST_P(Languages, UpcomingWhole) {
  std::string dir = MakeTempDir();
  WriteList(dir);
  CliRun run = RunIn(GetParam(), kUpcoming, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, GetParam().polish ? kPolishLines : kEnglishLines);
  EXPECT_EQ(run.errors,
            GetParam().polish
                ? "solberiantus: ostrzeżenie: urodziny.dat: pominięto 1 wpis: żaden kalendarz nie "
                  "ma jego daty\n"
                : "solberiantus: warning: urodziny.dat: 1 entry was left out: no calendar has its "
                  "date\n");
}

TEST_P(Languages, FailureWhole) {
  std::string dir = MakeTempDir();
  CliRun run = RunIn(GetParam(), {"upcoming", "--file", dir}, dir);
  EXPECT_EQ(run.status, 66);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "solberiantus: " + dir + ": " +
                            (GetParam().polish ? "jest folderem, nie spisem urodzin"
                                               : "is a folder, not a birthday list") +
                            "\n");
}

TEST_P(Languages, HelpWhole) {
  CliRun run = RunIn(GetParam(), {"deleted", "--help"}, MakeTempDir());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            GetParam().polish
                ? "użycie: solberiantus deleted [--file LIST]\n"
                  "Wypisuje osoby, które usuwanie w oknie zachowało w urodziny-usuniete.dat obok "
                  "spisu,\n"
                  "najnowsze na końcu, z numerami, które przyjmuje restore.\n"
                  "\n"
                  "przykład:\n"
                  "  $ solberiantus deleted\n"
                  "  zachowane w /home/ola/.local/share/solberiantus/urodziny-usuniete.dat, "
                  "najnowsze na końcu:\n"
                  "     1  27.12.1985  Łucja Żółć\n"
                : "usage: solberiantus deleted [--file LIST]\n"
                  "Lists the people that the window's delete kept in urodziny-usuniete.dat beside "
                  "the\n"
                  "list, newest last, with the numbers that restore takes.\n"
                  "\n"
                  "example:\n"
                  "  $ solberiantus deleted\n"
                  "  kept in /home/ola/.local/share/solberiantus/urodziny-usuniete.dat, newest "
                  "last:\n"
                  "     1  27.12.1985  Łucja Żółć\n");
}

// What scripts read never changes with the language: the same bytes as under C.
TEST_P(Languages, JsonTheSameBytes) {
  std::string dir = MakeTempDir();
  WriteList(dir);
  std::vector<std::string> json = kUpcoming;
  json.push_back("--json");
  CliRun here = RunIn(GetParam(), json, dir);
  CliRun c = RunIn(kLanguages[6], json, dir);
  ASSERT_EQ(std::string(kLanguages[6].name), "C");
  EXPECT_EQ(here.status, 0);
  EXPECT_EQ(here.output, c.output);
  EXPECT_NE(here.output.find("\"kind\":\"name_day\""), std::string::npos) << here.output;
  EXPECT_EQ(here.output.find("imieniny"), std::string::npos) << here.output;
}

// An import's whole report: a card taken (line 1), one without a birthday (line 7), a line
// outside any card (12, a warning whose number the reader's own mark carries through the
// translation) and a card without its END (13); then the totals.
TEST_P(Languages, ImportReportWhole) {
  std::string dir = MakeTempDir();
  std::string cards =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Wiśniewska;Łucja;;;\r\nFN:Łucja Wiśniewska\r\n"
      "BDAY:1990-02-01\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kowalski;Jan;;;\r\nFN:Jan Kowalski\r\nEND:VCARD\r\n"
      "zbłąkany wiersz\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nowak;Ewa;;;\r\nBDAY:--07-04\r\n";
  WriteBytes(dir + "/kontakty.vcf", Bytes(cards.begin(), cards.end()));
  WriteBytes(dir + "/urodziny.dat", {});
  CliRun run = RunIn(GetParam(), {"import", "kontakty.vcf", "--file", "urodziny.dat"}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, GetParam().polish
                            ? "wiersz 1: przyjęto: Łucja Wiśniewska, 1990-02-01\n"
                              "wiersz 7: pominięto: Jan Kowalski: brak daty urodzin\n"
                              "wiersz 13: ucięta wizytówka bez END:VCARD, przyjęto: Ewa Nowak, "
                              "--07-04\n"
                              "1 przyjęty, 0 zmienionych, 1 pominięty, 1 ucięta: dopisano 2 do "
                              "urodziny.dat\n"
                            : "line 1: taken: Łucja Wiśniewska, 1990-02-01\n"
                              "line 7: skipped: Jan Kowalski: no birthday\n"
                              "line 13: cut: no END:VCARD, taken: Ewa Nowak, --07-04\n"
                              "1 taken, 0 changed, 1 skipped, 1 cut: 2 added to urodziny.dat\n");
  EXPECT_EQ(run.errors, GetParam().polish
                            ? "solberiantus: ostrzeżenie: kontakty.vcf: wiersz 12: poza "
                              "wizytówką: pominięty\n"
                            : "solberiantus: warning: kontakty.vcf: line 12: outside a vCard: "
                              "left out\n");
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"),
            Concat({RecordBytes("\xA3ucja", "Wi\xB6niewska", "", 1, 2, 1990),
                    RecordBytes("Ewa", "Nowak", "", 4, 7, 0)}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Languages, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<LanguageCase>& param) {
                           return param.param.name;
                         });

// The Polish plural as a grammar states it: 1 rok; 2, 3, 4 lata, and every number ending
// in them but 12, 13, 14; lat for the rest.
std::string PolishYears(int n) {
  if (n == 1) return "rok";
  int ones = n % 10, tens = n % 100;
  return ones >= 2 && ones <= 4 && !(tens >= 12 && tens <= 14) ? "lata" : "lat";
}

TEST(LanguagePlural, EveryAgeInPolishAndEnglish) {
  const int kAges[] = {0, 1, 2, 4, 5, 12, 13, 14, 21, 22, 25, 101, 102, 112};
  std::string dir = MakeTempDir();
  std::vector<Bytes> people;
  for (int age : kAges) people.push_back(RecordBytes("X", "Nowak", "", 1, 6, uint16_t(2024 - age)));
  WriteBytes(dir + "/urodziny.dat", Concat(people));
  std::vector<std::string> args = {"upcoming", "--file", "urodziny.dat", "--date", "2024-06-01",
                                   "--days",   "0"};
  std::string polish, english;
  for (int age : kAges) {
    polish += "dziś  X Nowak, kończy " + std::to_string(age) + " " + PolishYears(age) + "\n";
    english += "today  X Nowak, turns " + std::to_string(age) + "\n";
  }
  EXPECT_EQ(Cli(args, dir, kPolish).output, polish);
  EXPECT_EQ(Cli(args, dir, kUsEnglish).output, english);
  // the rule itself, at the numbers that tell the forms apart
  EXPECT_EQ(PolishYears(22) + PolishYears(12) + PolishYears(112) + PolishYears(122),
            "latalatlatlata");
}

}  // namespace
