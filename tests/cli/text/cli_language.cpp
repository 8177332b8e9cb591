// The companion in the user's language: the built program over a list written byte by
// byte, under Polish and English locales (compiled into the build, named by LOCPATH) and
// under C. Whole outputs of upcoming, one failure and one help text in each language, the Polish plural
// of the ages against the rule written here, and --json the same bytes in every language.
// Then the writers, each in Polish and in English, their whole outputs: restore, sync over a
// small folder of vCards (whose report keeps its tags), export's warnings (its file the same
// bytes in both), recode's refusal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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
  // The sanitizers' settings stay, so that a report goes where the test command looks.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) argv.push_back(std::string(name) + "=" + value);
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

// One writer's run in a folder that write fills, as it ends in each language. In the
// expected texts, {cut} stands for the name of the side file that the run made for a cut
// record (urodziny.dat.cut- and the date and time), as the folder holds it afterwards.
struct WriterCase {
  const char* name;
  std::function<void(const std::string& dir)> write;
  std::vector<std::string> args;
  int status;
  const char* polishOutput;
  const char* polishErrors;
  const char* englishOutput;
  const char* englishErrors;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

// Łucja Żółć in ISO-8859-2, as the list holds her.
const std::string kLucja = "\xA3ucja", kZolc = "\xAF\xF3\xB3\xE6";

// Jan, then 3 bytes of a cut record; the kept-deleted file holds Ewa, then Łucja.
void WriteRestore(const std::string& dir) {
  WriteBytes(dir + "/urodziny.dat", Concat({RecordBytes("Jan", "Kowalski", "Janek", 24, 12, 1984),
                                            Bytes{0x03, 'A', 'n'}}));
  WriteBytes(dir + "/urodziny-usuniete.dat",
             Concat({RecordBytes("Ewa", "Lis", "", 3, 4, 1970),
                     RecordBytes(kLucja, kZolc, "", 27, 12, 2019)}));
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

// Jan, whose card is in the folder; Ola on 31 April, which no card can carry. The folder:
// Jan's card, a new contact (Ewa), and a card with two birthdays, which is left alone.
void WriteSync(const std::string& dir) {
  WriteBytes(dir + "/urodziny.dat", Concat({RecordBytes("Jan", "Kowalski", "Janek", 24, 12, 1984),
                                            RecordBytes("Ola", "Nowak", "", 31, 4, 1990)}));
  std::filesystem::create_directory(dir + "/vdir");
  WriteText(dir + "/vdir/jan.vcf",
            "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:jan\r\nFN:Jan Kowalski\r\nN:Kowalski;Jan;;;\r\n"
            "NICKNAME:Janek\r\nBDAY:19841224\r\nEND:VCARD\r\n");
  WriteText(dir + "/vdir/ewa.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ewa\r\nFN:Ewa Lis\r\nN:Lis;Ewa;;;\r\n"
            "BDAY:1970-04-03\r\nEND:VCARD\r\n");
  WriteText(dir + "/vdir/two.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:two\r\nFN:Adam Wolny\r\nN:Wolny;Adam;;;\r\n"
            "BDAY:1970-04-03\r\nBDAY:1971-05-04\r\nEND:VCARD\r\n");
}

// Four people: one exported as she is, one on 31 April, one on 29 February of 1981 (a common
// year), one born in 10000, a year that four digits cannot say.
void WriteExport(const std::string& dir) {
  WriteBytes(dir + "/urodziny.dat", Concat({RecordBytes("Jan", "Kowalski", "Janek", 24, 12, 1984),
                                            RecordBytes("Ewa", "Lis", "", 31, 4, 1990),
                                            RecordBytes("Ola", "Nowak", "", 29, 2, 1981),
                                            RecordBytes("Piotr", "Zych", "", 5, 6, 10000)}));
}

// Łucja Żółć typed under the Mazovia code (Ł 0x9C, Ż 0xA1, ó 0xA2, ł 0x92, ć 0x8D): three of
// the five bytes above 0x7F are control codes in ISO-8859-2, and all five Polish letters in
// Mazovia, so recode --from cp852 refuses.
void WriteRecode(const std::string& dir) {
  WriteBytes(dir + "/urodziny.dat", Concat({RecordBytes("\x9C"
                                                        "ucja",
                                                        "\xA1\xA2\x92\x8D", "", 27, 12, 2019),
                                            RecordBytes("Jan", "Kowalski", "", 24, 12, 1984)}));
}

const WriterCase kWriters[] = {
    {"Restore",
     WriteRestore,
     {"restore", "2", "--file", "urodziny.dat"},
     0,
     "przywrócono Łucja Żółć jako osobę 2 spisu\n"
     "3 bajty uciętego rekordu z końca spisu zachowano w {cut}\n",
     "",
     "restored Łucja Żółć as person 2 of the list\n"
     "the 3 bytes of a cut record at its end were kept in {cut}\n",
     ""},
    // The tags before each line's first colon stay in every language: scripts read them.
    {"Sync",
     WriteSync,
     {"sync", "--vdir", "vdir", "--file", "urodziny.dat"},
     0,
     "list: dodano Ewa Lis, 1970-04-03 z ewa.vcf\n"
     "left out: 2 Ola Nowak, 1990-04-31: żadna wizytówka nie może zawierać tej daty (dzień 31 "
     "miesiąca 4)\n"
     "left alone: two.vcf: ma 2 daty urodzin (BDAY)\n"
     "list: dodano 1, zmieniono 0, usunięto 0; folder: dodano 0, zmieniono 0, usunięto 0, bez "
     "daty urodzin 0; 0 konfliktów, 1 plik pozostawiony bez zmian\n",
     "",
     "list: added Ewa Lis, 1970-04-03 from ewa.vcf\n"
     "left out: 2 Ola Nowak, 1990-04-31: no card can carry that date (day 31 of month 4)\n"
     "left alone: two.vcf: has 2 birthdays (BDAY)\n"
     "list: 1 added, 0 changed, 0 deleted; folder: 0 added, 0 changed, 0 removed, 0 without "
     "birthday; 0 conflicts, 1 files left alone\n",
     ""},
    // The file is the same in both: CSV (RFC 4180, CRLF), a year past 9999 left out of it.
    {"ExportWarnings",
     WriteExport,
     {"export", "--format", "csv", "--file", "urodziny.dat"},
     0,
     "First Name,Last Name,Nickname,Birthday\r\nJan,Kowalski,Janek,1984-12-24\r\n"
     "Piotr,Zych,,--06-05\r\n",
     "solberiantus: pominięto wpisy z niemożliwymi datami: 2 z 4 (w tym 1 z dniem 29 lutego w "
     "roku zwykłym)\n"
     "solberiantus: 1 wpis ma rok większy niż 9999 i zapisano go bez roku\n",
     "First Name,Last Name,Nickname,Birthday\r\nJan,Kowalski,Janek,1984-12-24\r\n"
     "Piotr,Zych,,--06-05\r\n",
     "solberiantus: 2 of 4 records have impossible dates and were left out (1 on 29 February of "
     "a common year)\n"
     "solberiantus: 1 records have a year past 9999 and were written without it\n"},
    {"RecodeRefusal",
     WriteRecode,
     {"recode", "--from", "cp852", "--file", "urodziny.dat"},
     65,
     "",
     "solberiantus: urodziny.dat: imiona nie wyglądają na wpisane w stronie kodowej 852; imiona "
     "wyglądają na wpisane w kodzie Mazovia: 3 ich bajtów to w ISO-8859-2 kody sterujące, a 5 z 5 "
     "bajtów powyżej 0x7F to tam polskie litery (solberiantus recode --from mazovia je naprawi); "
     "nic nie zmieniono (--dry-run pokazuje, co by się zmieniło, --force przekodowuje mimo to)\n",
     "",
     "solberiantus: urodziny.dat: the names do not look typed under code page 852; the names look "
     "typed under the Mazovia code: 3 of their bytes are control codes in ISO-8859-2, and 5 of 5 "
     "bytes above 0x7F are Polish letters there (solberiantus recode --from mazovia mends them); "
     "nothing was changed (--dry-run shows what would change, --force recodes all the same)\n"},
};

// text with {cut} as the name of the side file for a cut record that dir holds.
std::string WithSideFile(std::string text, const std::string& dir) {
  std::string cut;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (std::string name = entry.path().filename(); name.rfind("urodziny.dat.cut-", 0) == 0)
      cut = name;
  if (size_t at = text.find("{cut}"); at != std::string::npos) {
    EXPECT_FALSE(cut.empty()) << "no side file in " << dir;
    text.replace(at, 5, cut);
  }
  return text;
}

class WriterLanguages : public testing::TestWithParam<WriterCase> {};

TEST_P(WriterLanguages, PolishAndEnglishWhole) {
  const WriterCase& c = GetParam();
  for (bool polish : {true, false}) {
    SCOPED_TRACE(polish ? "Polish" : "English");
    std::string dir = MakeTempDir();
    c.write(dir);
    CliRun run = Cli(c.args, dir, polish ? kPolish : kUsEnglish);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, WithSideFile(polish ? c.polishOutput : c.englishOutput, dir));
    EXPECT_EQ(run.errors, WithSideFile(polish ? c.polishErrors : c.englishErrors, dir));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriterLanguages, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<WriterCase>& param) {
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
