// import of CSV contact files in the shapes real exporters write: their character sets
// (windows-1250, UTF-16 either way round, UTF-8 with its mark), old Mac line ends, day-first
// and month-first dates told by the whole column, Thunderbird's three birthday columns and
// Polish column names. Each fixture is spelt byte by byte here; the records it must append
// are laid out by the test support, the list checked byte for byte, and left as it was
// whenever the import is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/cli/formats/utf16_bytes.h"
#include "tests/support/support.h"

namespace {

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// ISO-8859-2 bytes of the list: Ł ł ś ę Ż ó.
const std::string kL = "\xA3", kl = "\xB3", ks = "\xB6", ke = "\xEA", kZdot = "\xAF", ko = "\xF3";

struct ShapeCase {
  const char* name;
  std::string input;
  std::vector<std::string> options;  // besides the file and the list
  int status;
  std::vector<Bytes> appended;  // the records, in order; none when refused
  std::string output;           // all of standard output; for a refusal, a part of the message
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

const std::string kSummaryEnd = " added to urodziny.dat\n";

const ShapeCase kCases[] = {
    // A Polish Outlook's CSV: windows-1250 (Ł A3, ś 9C, ę EA), semicolons, Polish names; the
    // 25 proves the column day first, so 05/12 is 5 December; 0/0/00 is no birthday.
    {"Windows1250OutlookPolishColumns",
     "Imi\xEA;Drugie imi\xEA;Nazwisko;Pseudonim;Urodziny\r\n"
     "\xA3ucja;;Wi\x9C"
     "niewska;;25/12/1980\r\n"
     "Jan;Maria;Kowal;Kowal\xEA;05/12/1980\r\n"
     "Ala;;Nic;;0/0/00\r\n",
     {},
     0,
     {RecordBytes(kL + "ucja", "Wi" + ks + "niewska", "", 25, 12, 1980),
      RecordBytes("Jan Maria", "Kowal", "Kowal" + ke, 5, 12, 1980)},
     "the file read as windows-1250\n"
     "line 2: taken: \xC5\x81ucja Wi\xC5\x9Bniewska, 1980-12-25\n"
     "line 3: taken: Jan Maria \"Kowal\xC4\x99\" Kowal, 1980-12-05\n"
     "line 4: skipped: Ala Nic: no birthday\n"
     "2 taken, 0 changed, 1 skipped: 2" +
         kSummaryEnd},
    // Excel's "Unicode text": UTF-16 little-endian; the 25 in the second number proves month first.
    {"Utf16LittleEndianMonthFirst",
     Utf16(u"First Name,Last Name,Birthday\r\n\u0141ucja,Wi\u015Bniewska,12/25/1980\r\n"
           u"\u017Baneta,G\u00F3ra,05/12/1980\r\n",
           true),
     {},
     0,
     {RecordBytes(kL + "ucja", "Wi" + ks + "niewska", "", 25, 12, 1980),
      RecordBytes(kZdot + "aneta", "G" + ko + "ra", "", 12, 5, 1980)},
     "the file read as UTF-16LE\n"
     "line 2: taken: \xC5\x81ucja Wi\xC5\x9Bniewska, 1980-12-25\n"
     "line 3: taken: \xC5\xBB"
     "aneta G\xC3\xB3ra, 1980-05-12\n"
     "2 taken, 0 changed, 0 skipped: 2" +
         kSummaryEnd},
    {"Utf16BigEndian",
     Utf16(u"Name,Birthday\n\u0141ucja Wi\u015Bniewska,1980-12-25\n", false),
     {},
     0,
     {RecordBytes(kL + "ucja", "Wi" + ks + "niewska", "", 25, 12, 1980)},
     "the file read as UTF-16BE\n"
     "line 2: taken: \xC5\x81ucja Wi\xC5\x9Bniewska, 1980-12-25\n"
     "1 taken, 0 changed, 0 skipped: 1" +
         kSummaryEnd},
    // UTF-8 with its byte-order mark, lines ended by a CR alone, as old Macs wrote them.
    {"Utf8MarkAndCarriageReturnsOnly",
     "\xEF\xBB\xBF"
     "First Name,Last Name,Birthday\r\xC5\x81ucja,Kot,1990-02-01\rJan,Wilk,24.12.1970\r",
     {},
     0,
     {RecordBytes(kL + "ucja", "Kot", "", 1, 2, 1990),
      RecordBytes("Jan", "Wilk", "", 24, 12, 1970)},
     "line 2: taken: \xC5\x81ucja Kot, 1990-02-01\n"
     "line 3: taken: Jan Wilk, 1970-12-24\n"
     "2 taken, 0 changed, 0 skipped: 2" +
         kSummaryEnd},
    // Thunderbird: the birthday in three columns, the year perhaps left out.
    {"ThunderbirdBirthColumns",
     "First Name,Last Name,Display Name,Nickname,Birth Year,Birth Month,Birth Day\n"
     "Adam,Lis,Adam Lis,,1970,3,4\n"
     "Ewa,Nowak,Ewa Nowak,Ewcia,,07,08\n"
     "Bez,Daty,Bez Daty,,,,\n"
     "Zle,Daty,,,1999,2,30\n",
     {},
     0,
     {RecordBytes("Adam", "Lis", "", 4, 3, 1970), RecordBytes("Ewa", "Nowak", "Ewcia", 8, 7, 0)},
     "line 2: taken: Adam Lis, 1970-03-04\n"
     "line 3: taken: Ewa \"Ewcia\" Nowak, --07-08\n"
     "line 4: skipped: Bez Daty: no birthday\n"
     "line 5: skipped: Zle Daty: the birthday is not a date: year \"1999\", month \"2\", day "
     "\"30\"\n"
     "2 taken, 0 changed, 2 skipped: 2" +
         kSummaryEnd},
    // Nothing in the column tells the order: a date that reads two ways is skipped naming both,
    // one that reads one way only (the same numbers) is taken.
    {"AmbiguousDatesNamedBothWays",
     "Name,Birthday\nJan Kowal,05/12/1980\nOla Lis,5/5/1990\n",
     {},
     0,
     {RecordBytes("Ola", "Lis", "", 5, 5, 1990)},
     "line 2: skipped: Jan Kowal: the birthday \"05/12/1980\" may be 1980-12-05 (day first) or "
     "1980-05-12 "
     "(month first), and no other date of the file tells which\n"
     "line 3: taken: Ola Lis, 1990-05-05\n"
     "1 taken, 0 changed, 1 skipped: 1" +
         kSummaryEnd},
    // Dates of both orders in one column: those above 12 read as they must, the rest are
    // skipped, saying why.
    {"DatesWrittenBothWays",
     "Name,Birthday\nJan Kowal,25/12/1980\nOla Lis,12/25/1981\nIga Sowa,05/06/1990\n",
     {},
     0,
     {RecordBytes("Jan", "Kowal", "", 25, 12, 1980), RecordBytes("Ola", "Lis", "", 25, 12, 1981)},
     "line 2: taken: Jan Kowal, 1980-12-25\n"
     "line 3: taken: Ola Lis, 1981-12-25\n"
     "line 4: skipped: Iga Sowa: the birthday \"05/06/1990\" may be 1990-06-05 (day first) or "
     "1990-05-06 (month first), and the file's other dates are written both ways\n"
     "2 taken, 0 changed, 1 skipped: 2" +
         kSummaryEnd},
    // The file's other evidence: a D.M.YYYY date in the column, or Polish column names.
    // (0.0.00 is how a Polish Outlook writes no birthday.)
    {"DottedDateTellsDayFirst",
     "Name,Birthday\nJan Kowal,05/12/1980\nOla Lis,24.6.1991\nIga Sowa,0.0.00\n",
     {},
     0,
     {RecordBytes("Jan", "Kowal", "", 5, 12, 1980), RecordBytes("Ola", "Lis", "", 24, 6, 1991)},
     "line 2: taken: Jan Kowal, 1980-12-05\n"
     "line 3: taken: Ola Lis, 1991-06-24\n"
     "line 4: skipped: Iga Sowa: no birthday\n"
     "2 taken, 0 changed, 1 skipped: 2" +
         kSummaryEnd},
    {"PolishColumnNamesTellDayFirst",
     "Imi\xC4\x99,Nazwisko,Urodziny\nJan,Kowal,05/12/1980\n",
     {},
     0,
     {RecordBytes("Jan", "Kowal", "", 5, 12, 1980)},
     "line 2: taken: Jan Kowal, 1980-12-05\n"
     "1 taken, 0 changed, 0 skipped: 1" +
         kSummaryEnd},
    // Control characters in names, as in vCards: a tab parts words, others are dropped, and
    // no blank is left at either end (ESC, BEL, SOH and the C1 control NEL here).
    {"ControlCharactersInNames",
     "First Name,Last Name,Nickname,Birthday\r\n"
     "\x1B[1mJan\x07 ,\"Ko\twal\x01\",Ja\xC2\x85nek,1980-01-15\r\n",
     {},
     0,
     {RecordBytes("[1mJan", "Ko wal", "Janek", 15, 1, 1980)},
     "line 2: taken: [1mJan \"Janek\" Ko wal, 1980-01-15\n"
     "1 taken, 0 changed, 0 skipped: 1" +
         kSummaryEnd},
    // The guess named otherwise: B6 is ś in ISO-8859-2 (windows-1250 would read a pilcrow).
    {"CharsetGiven",
     "Name,Birthday\nJan Wi\xB6niewski,1980-12-25\n",
     {"--charset", "ISO-8859-2"},
     0,
     {RecordBytes("Jan", "Wi" + ks + "niewski", "", 25, 12, 1980)},
     "the file read as ISO-8859-2\n"
     "line 2: taken: Jan Wi\xC5\x9Bniewski, 1980-12-25\n"
     "1 taken, 0 changed, 0 skipped: 1" +
         kSummaryEnd},
    // Refusals: the list stays as it was.
    {"CharsetThatTheBytesAreNot",
     "Name,Birthday\nJan Wi\x9Cniewski,1980-12-25\n",
     {"--charset", "UTF-8"},
     65,
     {},
     "the bytes are not UTF-8"},
    {"CharsetNameThatCouldReachIconvOptions",
     "Name,Birthday\nJan Kowal,1980-12-25\n",
     {"--charset", "UTF-8//IGNORE"},
     64,
     {},
     "no character set named 'UTF-8//IGNORE'"},
    {"CharsetForAVCard",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kot;Ala;;;\r\nBDAY:19700101\r\nEND:VCARD\r\n",
     {"--charset", "windows-1250"},
     64,
     {},
     "--charset is for CSV files"},
    // A header and nothing after it (blank lines only): no contact, so nothing to take.
    {"HeaderAloneIsRefused",
     "First Name,Last Name,Birthday\r\n\r\n\r\n",
     {},
     65,
     {},
     "in: no contact in it: only its header line"},
    // 98 is a byte that windows-1250 leaves undefined.
    {"BytesNeitherUtf8NorWindows1250",
     "Name,Birthday\nJan \x98,1980-12-25\n",
     {},
     65,
     {},
     "the bytes are not windows-1250 text"},
};

Bytes StartList() { return RecordBytes("Stary", "Wpis", "", 1, 1, 1950); }

class CsvShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(CsvShapes, AppendsTheseRecordsAndReportsThem) {
  const ShapeCase& c = GetParam();
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", StartList());
  WriteBytes(dir + "/in", Text(c.input));
  std::vector<std::string> args = {"import", "in", "--file", "urodziny.dat"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  CliRun run = Cli(args, dir);
  ASSERT_EQ(run.status, c.status) << run.errors << run.output;
  std::vector<Bytes> all = {StartList()};
  all.insert(all.end(), c.appended.begin(), c.appended.end());
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Concat(all)) << run.output;
  if (c.status == 0) {
    EXPECT_EQ(run.output, c.output);
  } else {
    EXPECT_EQ(run.output, "");
    // One line saying why (a usage error has the command's usage after it).
    std::string said = run.errors.substr(0, run.errors.find('\n'));
    EXPECT_TRUE(said.starts_with("solberiantus: ")) << run.errors;
    EXPECT_NE(said.find(c.output), std::string::npos) << run.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CsvShapes, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ShapeCase>& param) {
                           return param.param.name;
                         });

// A windows-1250 export through a real pipe: its bytes are read twice (for their set and
// their dates, then for the people), so the pipe is kept, not read again.
TEST(CsvShapes, Windows1250ThroughAPipe) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", {});
  WriteBytes(dir + "/in.csv", Text("Imi\xEA;Nazwisko;Urodziny\r\n\xA3ucja;Wi\x9C"
                                   "niewska;05/12/1980\r\n"
                                   "Jan;Kowal;25/12/1980\r\n"));
  std::string output, errors;
  int status = RunCommand(
      {"/bin/sh", "-c", "cat in.csv | \"$0\" import /dev/stdin --file urodziny.dat", SOL_CLI}, dir,
      &output, &errors);
  ASSERT_EQ(status, 0) << errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"),
            Concat({RecordBytes(kL + "ucja", "Wi" + ks + "niewska", "", 5, 12, 1980),
                    RecordBytes("Jan", "Kowal", "", 25, 12, 1980)}));
  EXPECT_EQ(output.substr(0, output.find('\n')), "the file read as windows-1250");
}

// Files larger than the piece the conversion reads at a time (1 MiB), laid out so that a
// piece ends at a line end or inside a character: a lone CR in windows-1250, the first half
// of a surrogate pair in UTF-16. Every row must come in, at its own line.
struct PieceCase {
  const char* name;
  bool utf16;
};

void PrintTo(const PieceCase& c, std::ostream* out) { *out << c.name; }

class CsvPieces : public testing::TestWithParam<PieceCase> {};

TEST_P(CsvPieces, ACutInsideACharacterOrALineEndLosesNothing) {
  constexpr size_t kPieceBytes = 1 << 20;
  const bool utf16 = GetParam().utf16;
  // windows-1250 "Łucja;Wiśniewska", the date and a note (one byte a character); in UTF-16
  // the one note at the cut holds U+1F600, a surrogate pair.
  const std::string lineEnd = utf16 ? "\r\n" : "\r";  // windows-1250 from an old Mac: CR alone
  auto row = [&](size_t i) {
    char number[8];
    std::snprintf(number, sizeof number, "%06zu", i);
    return std::string(
               "\xA3ucja;Wi\x9C"
               "niewska") +
           number + ";1980-12-25;x" + lineEnd;
  };
  const size_t rowLength = row(0).size();  // characters, one a byte here
  // Where the cut must fall, in characters of the text: for windows-1250 a row's CR is the
  // piece's last byte; for UTF-16 (a mark, then two bytes a character, the
  // pair counting two) the note's first half is the piece's last character.
  const size_t cutAt = utf16 ? (kPieceBytes - 2) / 2 - 1 : kPieceBytes - 1;
  const size_t inRow = utf16 ? rowLength - 3 : rowLength - 1;  // the note, or the CR
  std::string header = "Imi\xEA;Nazwisko;Urodziny;Notatki";
  const size_t headerEnd = header.size() + lineEnd.size();
  const size_t fill = (cutAt - inRow + 10 * rowLength - headerEnd) % rowLength;
  header += std::string(fill, 'x') + lineEnd;
  const size_t rows = 2 * kPieceBytes / rowLength;
  std::string latin;  // the text, one byte a character (windows-1250)
  for (size_t i = 0; i < rows; ++i) latin += row(i);
  latin = header + latin;
  ASSERT_EQ(latin[cutAt], utf16 ? 'x' : '\r');
  if (utf16) latin[cutAt] = 'E';
  std::string input;
  if (!utf16) {
    input = latin;
  } else {
    std::u16string text;
    for (char c : latin) {
      auto byte = static_cast<uint8_t>(c);
      if (c == 'E')
        text += u"\U0001F600";
      else
        text += byte == 0xA3   ? u'\u0141'
                : byte == 0x9C ? u'\u015B'
                : byte == 0xEA ? u'\u0119'
                               : char16_t(byte);
    }
    input = Utf16(text, true);
    ASSERT_EQ(static_cast<uint8_t>(input[kPieceBytes - 2]), 0x3D);  // D83D, the pair's first half
    ASSERT_EQ(static_cast<uint8_t>(input[kPieceBytes - 1]), 0xD8);
  }
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", {});
  WriteBytes(dir + "/in", Text(input));
  CliRun run = Cli({"import", "in", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<Bytes> records;
  std::string report = utf16 ? "the file read as UTF-16LE\n" : "the file read as windows-1250\n";
  for (size_t i = 0; i < rows; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%06zu", i);
    records.push_back(RecordBytes(kL + "ucja", "Wi" + ks + "niewska" + number, "", 25, 12, 1980));
    report += "line " + std::to_string(i + 2) + ": taken: \xC5\x81ucja Wi\xC5\x9Bniewska" + number +
              ", 1980-12-25\n";
  }
  report +=
      std::to_string(rows) + " taken, 0 changed, 0 skipped: " + std::to_string(rows) + kSummaryEnd;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Concat(records));
  EXPECT_TRUE(run.output == report) << run.output.substr(0, 400);
}

const PieceCase kPieceCases[] = {{"Windows1250CrOnlyAcrossPieces", false},
                                 {"Utf16SurrogatePairAcrossPieces", true}};

INSTANTIATE_TEST_SUITE_P(Pieces, CsvPieces, testing::ValuesIn(kPieceCases),
                         [](const testing::TestParamInfo<PieceCase>& param) {
                           return param.param.name;
                         });

}  // namespace
