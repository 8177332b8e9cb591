// import, run as the built program: small vCard and CSV files against the bytes of the
// records they must append (laid out by the test support, not by the program), and the
// list left byte for byte as it was whenever nothing may be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

struct ImportCase {
  const char* name;
  std::string input;
  std::vector<Bytes> appended;  // the records, in order
};

void PrintTo(const ImportCase& c, std::ostream* out) { *out << c.name; }

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// ISO-8859-2 bytes of the Polish letters used below.
const std::string kL = "\xA3", kl = "\xB3", ks = "\xB6", kZdot = "\xAF", ko = "\xF3", kc = "\xE6",
                  ka = "\xB1";

const std::string kCard = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
const std::string kEnd = "END:VCARD\r\n";

std::string Card(const std::string& lines) { return kCard + lines + kEnd; }

const ImportCase kCases[] = {
    {"Version21QuotedPrintableWithCharsetAndSoftBreak",
     "BEGIN:VCARD\r\nVERSION:2.1\r\n"
     "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Wi=C5=9Bniewska-=C5=BB=C3=B3=C5=82=\r\n=C4=87;=C5="
     "81ucja;;;\r\n"
     "BDAY:1990-02-01\r\nEND:VCARD\r\n",
     {RecordBytes(kL + "ucja", "Wi" + ks + "niewska-" + kZdot + ko + kl + kc, "", 1, 2, 1990)}},
    {"Version21BareQuotedPrintableInIso88592",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-2;QUOTED-PRINTABLE:Ma=B3ysz;Adam\r\n"
     "BDAY:19771203\r\nEND:VCARD\r\n",
     {RecordBytes("Adam", "Ma" + kl + "ysz", "", 3, 12, 1977)}},
    {"Version21Windows1250",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE;CHARSET=WINDOWS-1250:=A3=EAcki;"
     "Ola\r\n"
     "BDAY:1980-01-02\r\nEND:VCARD\r\n",
     {RecordBytes("Ola",
                  kL + "\xEA"
                       "cki",
                  "", 2, 1, 1980)}},
    {"FoldedLinesSplittingALetter",
     Card("N:Kowalsk\r\n i;J\xC3\r\n\t\xB3zef;;;\r\nBDAY:1960-05-06\r\n"),
     {RecordBytes("J" + ko + "zef", "Kowalski", "", 6, 5, 1960)}},
    {"LineFeedsOnlyAndVersion40",
     "BEGIN:VCARD\nVERSION:4.0\nN:Nowak;Ewa;;;\nBDAY:--0704\nEND:VCARD\n",
     {RecordBytes("Ewa", "Nowak", "", 4, 7, 0)}},
    {"ByteOrderMark",
     "\xEF\xBB\xBF" + Card("N:Lis;Piotr;;;\r\nBDAY:20010911\r\n"),
     {RecordBytes("Piotr", "Lis", "", 11, 9, 2001)}},
    {"GroupedBirthday",
     Card("N:Wilk;Jan;;;\r\nitem1.BDAY:1999-09-09\r\nitem1.X-ABLabel:x\r\n"),
     {RecordBytes("Jan", "Wilk", "", 9, 9, 1999)}},
    {"NamesAndParametersInAnyCase",
     "begin:vcard\r\nversion:3.0\r\nn:Sowa;Iga;;;\r\nbday;value=date:19850315\r\nend:vcard\r\n",
     {RecordBytes("Iga", "Sowa", "", 15, 3, 1985)}},
    {"BirthdayWithTimePart",
     Card("N:Kot;Ala;;;\r\nBDAY:1985-03-15T00:00:00Z\r\n"),
     {RecordBytes("Ala", "Kot", "", 15, 3, 1985)}},
    {"BirthdayMonthDayDashed",
     Card("N:Kot;Ala;;;\r\nBDAY:--03-15\r\n"),
     {RecordBytes("Ala", "Kot", "", 15, 3, 0)}},
    {"AppleOmitYear",
     Card("N:Kot;Ala;;;\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-02-29\r\n"),
     {RecordBytes("Ala", "Kot", "", 29, 2, 0)}},
    {"PlaceholderYear1604",
     Card("N:Kot;Ala;;;\r\nBDAY:16041224\r\n"),
     {RecordBytes("Ala", "Kot", "", 24, 12, 0)}},
    {"BirthdayAsTextIsSkipped", Card("N:Kot;Ala;;;\r\nBDAY;VALUE=text:circa 1800\r\n"), {}},
    {"NoBirthdayIsSkipped", Card("N:Kot;Ala;;;\r\nTEL:123\r\n"), {}},
    {"ImpossibleDateIsSkipped", Card("N:Kot;Ala;;;\r\nBDAY:1999-04-31\r\n"), {}},
    {"TwentyNinthOfFebruaryInACommonYear",
     Card("N:Kot;Ala;;;\r\nBDAY:1999-02-29\r\n"),
     {RecordBytes("Ala", "Kot", "", 29, 2, 1999)}},
    {"GivenAndAdditionalNames",
     Card("N:Kowalski;Jan;Maria,Józef;Dr.;\r\nBDAY:19700101\r\n"),
     {RecordBytes("Jan Maria J" + ko + "zef", "Kowalski", "", 1, 1, 1970)}},
    {"FirstNicknameOfAList",
     Card("N:Kowalski;Jan;;;\r\nNICKNAME:Janek,Jasio\r\nBDAY:19700101\r\n"),
     {RecordBytes("Jan", "Kowalski", "Janek", 1, 1, 1970)}},
    {"FullNameSplitAtItsLastBlank",
     Card("FN:Anna Maria Nowak\r\nBDAY:19700101\r\n"),
     {RecordBytes("Anna Maria", "Nowak", "", 1, 1, 1970)}},
    {"EscapedValues",
     Card("N:O\\,Brien\\;Jr;Se\\\\an;;;\r\nBDAY:19700101\r\n"),
     {RecordBytes("Se\\an", "O,Brien;Jr", "", 1, 1, 1970)}},
    {"LettersThatIso88592LacksAreTransliterated",
     Card("N:\xC3\x98rsted;\xC3\x85sa;;;\r\nNICKNAME:\xE2\x80\x9C"
          "As\xE2\x80\x9D\r\nBDAY:19700101\r\n"),
     {RecordBytes("Asa", "Orsted", "\"As\"", 1, 1, 1970)}},
    {"LongNameCutAt255Bytes",
     Card("N:" + std::string(254, 'x') + "\xC5\x82\xC5\x82;Jan;;;\r\nBDAY:19700101\r\n"),
     {RecordBytes("Jan", std::string(254, 'x') + kl, "", 1, 1, 1970)}},
    {"SamePersonTwiceInOneFile",
     Card("N:Kot;Ala;;;\r\nBDAY:--03-15\r\n") + Card("N:Kot;Ala;;;\r\nBDAY:--0315\r\n"),
     {RecordBytes("Ala", "Kot", "", 15, 3, 0)}},
    {"CsvOfOurOwnExport",
     "First Name,Last Name,Nickname,Birthday\r\n"
     "\xC5\x81ucja,Kot,,1990-02-01\r\nJan,Wilk,Janek,--12-24\r\n",
     {RecordBytes(kL + "ucja", "Kot", "", 1, 2, 1990),
      RecordBytes("Jan", "Wilk", "Janek", 24, 12, 0)}},
    {"CsvGoogleColumnsInOtherOrder",
     "Birthday,Family Name,Given Name,Additional Name,Nickname,E-mail 1 - Value\n"
     "1985-03-15,Nowak,Anna,Maria,,a@example.org\n",
     {RecordBytes("Anna Maria", "Nowak", "", 15, 3, 1985)}},
    {"CsvOutlookMonthFirst",
     "First Name,Middle Name,Last Name,Birthday\r\nAdam,,Lis,3/15/1985\r\nEwa,,Sowa,12/1/1990\r\n",
     {RecordBytes("Adam", "Lis", "", 15, 3, 1985), RecordBytes("Ewa", "Sowa", "", 1, 12, 1990)}},
    {"CsvSemicolonsAndDayFirst",
     "Imie;First Name;Last Name;Birthday\r\nx;Zofia;Kr"
     "\xC3\xB3l;5.11.1950\r\n",
     {RecordBytes("Zofia", "Kr" + ko + "l", "", 5, 11, 1950)}},
    {"CsvQuotedCommasQuotesAndLineBreaks",
     "First Name,Last Name,Nickname,Birthday\r\n\"Jan, Maria\",\"Kot "
     "\"\"Mruczek\"\"\",\"Ja\r\nnek\",1970-01-01\r\n",
     {RecordBytes("Jan, Maria", "Kot \"Mruczek\"", "Ja nek", 1, 1, 1970)}},
    {"CsvRowWithoutBirthdayIsSkipped",
     "First Name,Last Name,Birthday\nJan,Kot,\nEwa,Lis,2000-01-31\n",
     {RecordBytes("Ewa", "Lis", "", 31, 1, 2000)}},
};

// A list of two people that every case adds to.
Bytes StartList() {
  return Concat(
      {RecordBytes("Stary", "Wpis", "", 1, 1, 1950), RecordBytes("Inny", "Wpis", "X", 2, 2, 0)});
}

class ImportTable : public testing::TestWithParam<ImportCase> {};

TEST_P(ImportTable, AppendsExactlyTheseRecords) {
  const ImportCase& c = GetParam();
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", StartList());
  WriteBytes(dir + "/in", Text(c.input));
  CliRun run = Cli({"import", "in", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<Bytes> all = {StartList()};
  all.insert(all.end(), c.appended.begin(), c.appended.end());
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Concat(all)) << run.output;
  EXPECT_NE(run.output.find(std::to_string(c.appended.size()) + " added to urodziny.dat"),
            std::string::npos)
      << run.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ImportCase>& param) {
                           return param.param.name;
                         });

// The file of several cases at once, used below.
std::string MixedFile() {
  return Card("N:Kot;Ala;;;\r\nBDAY:--03-15\r\n") + Card("N:Wilk;Jan;;;\r\nBDAY:1999-09-09\r\n") +
         Card("N:Bez;Daty;;;\r\n") +
         Card("FN:Zo\xC3\xAB \xC3\x85str\xC3\xB6m\r\nBDAY:19800101\r\n");
}

TEST(Import, TheSecondTimeAddsNothing) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", StartList());
  WriteBytes(dir + "/in.vcf", Text(MixedFile()));
  CliRun first = Cli({"import", "in.vcf", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(first.status, 0) << first.errors;
  Bytes once = ReadBytes(dir + "/urodziny.dat");
  EXPECT_EQ(once.size(), StartList().size() + 3 * 774);
  CliRun second = Cli({"import", "in.vcf", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(second.status, 0) << second.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), once);
  EXPECT_NE(second.output.find("0 taken, 0 changed, 4 skipped: 0 added"), std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find("line 1: skipped: Ala Kot, --03-15: already in the list"),
            std::string::npos)
      << second.output;
}

TEST(Import, ReportsEachEntryThenTheTotals) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", {});
  WriteBytes(dir + "/in.vcf", Text(MixedFile()));
  CliRun run = Cli({"import", "in.vcf", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output,
            "line 1: taken: Ala Kot, --03-15\n"
            "line 6: taken: Jan Wilk, 1999-09-09\n"
            "line 11: skipped: Daty Bez: no birthday\n"
            "line 15: changed: Zo\xC3\xAB \xC3\x85str\xC3\xB6m, 1980-01-01; the last name has "
            "characters that "
            "ISO-8859-2 lacks: written as \"Astr\xC3\xB6m\"\n"
            "2 taken, 1 changed, 1 skipped: 3 added to urodziny.dat\n");
}

// A name's control characters never reach the terminal raw.
TEST(Import, ReportPrintsNoControlCharacters) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", {});
  WriteBytes(dir + "/in.vcf", Text(Card("FN:A\x1B]0;x\x07 B\r\n")));
  CliRun run = Cli({"import", "in.vcf", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output.find('\x1B'), std::string::npos);
  EXPECT_EQ(run.output.find('\x07'), std::string::npos);
}

// The bytes of a cut record at the end, which the append writes over, are kept beside the
// list first.
TEST(Import, KeepsACutRecordBeforeWritingOverIt) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", Concat({StartList(), Bytes{7, 'P', 'i', 'o'}}));
  WriteBytes(dir + "/in.vcf", Text(Card("N:Kot;Ala;;;\r\nBDAY:--03-15\r\n")));
  CliRun run = Cli({"import", "in.vcf", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"),
            Concat({StartList(), RecordBytes("Ala", "Kot", "", 15, 3, 0)}));
  size_t at = run.errors.find("urodziny.dat.cut-");
  ASSERT_NE(at, std::string::npos) << run.errors;
  std::string side = dir + "/" + run.errors.substr(at, run.errors.find(' ', at) - at);
  EXPECT_EQ(ReadBytes(side), (Bytes{7, 'P', 'i', 'o'}));
}

TEST(Import, DryRunLeavesTheListByteForByte) {
  std::string dir = MakeTempDir();
  Bytes start = Concat({StartList(), Bytes{1, 2, 3}});  // and a cut record at its end
  WriteBytes(dir + "/urodziny.dat", start);
  WriteBytes(dir + "/in.vcf", Text(MixedFile()));
  CliRun run = Cli({"import", "in.vcf", "--dry-run", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), start);
  EXPECT_NE(run.output.find("2 taken, 1 changed, 1 skipped: nothing written (dry run)"),
            std::string::npos)
      << run.output;
}

struct RefusalCase {
  const char* name;
  std::string input;   // empty: no input file at all
  std::string format;  // --format, when given
  int status;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

const RefusalCase kRefusals[] = {
    {"MissingFile", "", "", 66},
    {"NeitherFormat", "hello, world\nno header here\n", "", 65},
    {"BinaryBytes", std::string("\x00\xFF\x01vcard", 8), "", 65},
    {"CsvWithoutBirthdayColumn", "First Name,Last Name\nJan,Kot\n", "", 65},
    {"VCardsWithoutAnyBegin", "N:Kot;Ala;;;\r\nBDAY:19700101\r\nEND:VCARD\r\n", "vcf", 65},
    {"VCardsReadAsCsv", "BEGIN:VCARD\r\nN:Kot;Ala;;;\r\nEND:VCARD\r\n", "csv", 65},
    {"UnknownFormatOption", "x", "ics", 64},
};

class ImportRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ImportRefusal, LeavesTheListUntouched) {
  const RefusalCase& c = GetParam();
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", StartList());
  if (!c.input.empty()) WriteBytes(dir + "/in", Text(c.input));
  std::vector<std::string> args = {"import", "in", "--file", "urodziny.dat"};
  if (!c.format.empty()) args.insert(args.end(), {"--format", c.format});
  CliRun run = Cli(args, dir);
  EXPECT_EQ(run.status, c.status) << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), StartList());
  EXPECT_TRUE(run.errors.starts_with("solberiantus: ")) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& param) {
                           return param.param.name;
                         });

TEST(Import, RefusesWithSeventyFiveWhileTheFolderIsLocked) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", StartList());
  WriteBytes(dir + "/in.vcf", Text(MixedFile()));
  int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
  CliRun run = Cli({"import", "in.vcf", "--file", "urodziny.dat"}, dir);
  close(folder);
  EXPECT_EQ(run.status, 75) << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), StartList());
}

// A full disk, as a file-size limit that the append runs into (SIGXFSZ at its default: the
// program must ignore it itself): the list keeps its size and bytes, and the error says so.
TEST(Import, FullDiskLeavesTheListByteIdentical) {
  for (long room : {0L, 100L, 774L + 500L}) {
    std::string dir = MakeTempDir();
    Bytes start = Concat({StartList(), Bytes{9, 9}});  // the append writes over these cut bytes
    WriteBytes(dir + "/urodziny.dat", start);
    WriteBytes(dir + "/in.vcf", Text(MixedFile()));
    std::string limit = "--fsize=" + std::to_string(static_cast<long>(start.size()) + room);
    std::string output, errors;
    int status = RunCommand(
        {"/usr/bin/prlimit", limit, SOL_CLI, "import", "in.vcf", "--file", "urodziny.dat"}, dir,
        &output, &errors);
    EXPECT_EQ(status, 74) << room << ": " << errors;
    EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), start) << room;
    EXPECT_NE(errors.find("nothing was changed"), std::string::npos) << errors;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      EXPECT_FALSE(entry.path().filename().string().starts_with("urodziny.dat.cut-"))
          << "a copy of the cut bytes was left";
  }
}

// Round trips: a list exported, then imported into an empty list, gives back its bytes, for
// people with real dates and texts that ISO-8859-2 holds (signs that the formats escape
// included). 29 February of a common year is no date the formats can carry: that person is
// left out of the export, and counted.
struct RoundTrip {
  const char* name;
  std::vector<std::string> exportArgs;
};

void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.name; }

const RoundTrip kRoundTrips[] = {
    {"VCard40", {"--format", "vcf"}},
    {"VCard30", {"--format", "vcf", "--vcard-version", "3.0"}},
    {"Csv", {"--format", "csv"}},
};

class ExportThenImport : public testing::TestWithParam<RoundTrip> {};

TEST_P(ExportThenImport, GivesBackTheSameBytes) {
  const std::vector<Bytes> people = {
      RecordBytes(kL + "ucja", "Wi" + ks + "niewska-" + kZdot + ko + kl + kc, "", 1, 2, 1990),
      RecordBytes("Jan", "Kowalski", "Janek", 29, 2, 1988),
      RecordBytes("Iga", "Sowa", "", 29, 2, 1999),
      RecordBytes("Ewa", "Nowak", "", 24, 12, 0),
      RecordBytes("Anna Maria", "O'Brien, Jr; \\x \"y\"", "A,B;C", 31, 12, 2001),
      RecordBytes(std::string(255, 'a'), std::string(255, '\xB1'), "\xA1\xBF", 7, 7, 1907),
      RecordBytes("Kto" + std::string(80, ka[0]), "", "", 1, 1, 0),
  };
  const Bytes list = Concat(people);
  std::vector<Bytes> carried = people;
  carried.erase(carried.begin() + 2);  // Iga Sowa, 29 February 1999
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", list);
  WriteBytes(dir + "/nowa.dat", {});
  std::vector<std::string> args = {"export", "-o", "out", "--file", "urodziny.dat"};
  args.insert(args.end(), GetParam().exportArgs.begin(), GetParam().exportArgs.end());
  CliRun exported = Cli(args, dir);
  ASSERT_EQ(exported.status, 0) << exported.errors;
  EXPECT_EQ(exported.errors,
            "solberiantus: 1 of 7 records have impossible dates and were left out "
            "(1 on 29 February of a common year)\n");
  CliRun imported = Cli({"import", "out", "--file", "nowa.dat"}, dir);
  ASSERT_EQ(imported.status, 0) << imported.errors;
  EXPECT_EQ(ReadBytes(dir + "/nowa.dat"), Concat(carried)) << imported.output;
  EXPECT_NE(imported.output.find("6 taken, 0 changed, 0 skipped"), std::string::npos)
      << imported.output;
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportThenImport, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTrip>& param) {
                           return param.param.name;
                         });

}  // namespace
