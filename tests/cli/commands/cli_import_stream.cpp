// import as a stream: the contact file read a piece at a time gives exactly what the readers
// of the whole text give (the same cards and rows, lines and problems) for files of many
// pieces whose contacts straddle the cuts in every way that matters; and the built
// companion, run on large files, keeps its memory bounded, keeps its report whole and in
// order, and leaves the list as it was when the disk fills after some blocks were written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/formats/contact_stream.h"
#include "cli/formats/csv_read.h"
#include "cli/formats/vcard_read.h"
#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

constexpr size_t kManyPieces = 3 << 20;  // the reader's pieces are 1 MiB

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// unit(i) repeated until the text passes size, then tail.
std::string Repeated(const std::function<std::string(int)>& unit, size_t size,
                     const std::string& head = "", const std::string& tail = "") {
  std::string text = head;
  for (int i = 0; text.size() < size; ++i) text += unit(i);
  return text + tail;
}

// A case's text is made when its test runs, so that no test holds the others' megabytes.
struct StreamCase {
  const char* name;
  std::string (*make)();
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

const StreamCase kVCardCases[] = {
    {"FoldedAndQuotedPrintable",
     [] {
       return Repeated(
           [](int i) {
             return "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Kot" +
                    std::to_string(i) + ";=C5=81uc=\r\nja;;;\r\nFN:Ala\r\n  Kot\r\nBDAY:1970-01-" +
                    std::to_string(10 + i % 19) + "\r\nEND:VCARD\r\n";
           },
           kManyPieces);
     }},
    {"ByteOrderMarksBetweenCards",
     [] {
       return Repeated(
           [](int i) {
             return std::string(i % 7 == 0 ? "\xEF\xBB\xBF" : "") + "BEGIN:VCARD\nN:Lis;Ewa" +
                    std::to_string(i) + "\nBDAY:--0315\nEND:VCARD\n";
           },
           kManyPieces, "\xEF\xBB\xBF");
     }},
    {"LinesOutsideNestedAndUnended",
     [] {
       return Repeated(
           [](int i) {
             return std::string(i % 5 == 0 ? "a line outside\r\n\r\n" : "") +
                    "BEGIN:VCARD\r\nN:Nowak;Jan\r\nAGENT:BEGIN:VCARD\r\nBEGIN:VCARD\r\nN:"
                    "Inner\r\nEND:VCARD\r\n" +
                    (i % 11 == 0 ? "no colon here\r\n" : "") + "BDAY:19800202\r\nEND:VCARD\r\n";
           },
           kManyPieces, "", "BEGIN:VCARD\r\nN:Cut;Off\r\n");
     }},
    {"CardsCutByTheNextOne",
     [] {
       return Repeated(
           [](int i) {
             return "BEGIN:VCARD\r\nVERSION:" + std::string(i % 2 ? "3.0" : "4.0") + "\r\nN:Cut" +
                    std::to_string(i) + ";Ola\r\nBDAY:2001-09-11\r\n" +
                    (i % 3 == 0 ? "END:VCARD \r\n" : "");
           },
           kManyPieces, "", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Last;One\r\nBDAY:2001-09");
     }},
    {"AnEndThatAFoldedLineContinues",
     [] {
       return Repeated(
           [](int i) {
             return "BEGIN:VCARD\nN:Zaj\xC4\x85"
                    "c;Ola\nBDAY:2001-09-11\nEND:VCARD\n" +
                    std::string(i % 3 == 0 ? " folded on\nEND:VCARD\n" : "");
           },
           kManyPieces);
     }},
    {"ACardLargerThanAPiece",
     [] {
       return "BEGIN:VCARD\r\nN:Big;Note\r\nNOTE:" + std::string(5 << 20, 'x') +
              "\r\nBDAY:1999-12-31\r\nEND:VCARD\r\n" +
              Repeated(
                  [](int) {
                    return std::string(
                        "BEGIN:VCARD\r\nN:Small;One\r\nBDAY:19990101\r\nEND:VCARD\r\n");
                  },
                  1 << 20);
     }},
};

const StreamCase kCsvCases[] = {
    {"SemicolonsAndQuotedLineBreaks",
     [] {
       return Repeated(
           [](int i) {
             return std::string(i % 4 == 0 ? "\"Ala\r\nma;\"\"kota\"\"\"" : "Ewa") + ";Lis" +
                    std::to_string(i) + ";;1990-01-02\r\n" + (i % 9 == 0 ? "\r\n" : "");
           },
           kManyPieces, "First Name;Last Name;Nickname;Birthday\r\n");
     }},
    {"CommasAfterABlankFirstLine",
     [] {
       return Repeated([](int i) { return "Jan,Kowalski" + std::to_string(i) + ",x\"y,--03-04\n"; },
                       kManyPieces, "\nFirst Name,Last Name,Nickname,Birthday\n");
     }},
    {"LoneCarriageReturns",
     [] {
       return Repeated(
           [](int i) {
             return "Ola,Nowak" + std::to_string(i) + ",,4.5.1990" + (i % 2 ? "\r" : "\n");
           },
           kManyPieces, "First Name,Last Name,Nickname,Birthday\r");
     }},
    {"AQuoteLeftOpenAtTheEnd",
     [] {
       return Repeated([](int i) { return "Jan,Lis" + std::to_string(i) + ",,2/3/1980\r\n"; },
                       kManyPieces,
                       "\xEF\xBB\xBF"
                       "First Name,Last Name,Nickname,Birthday\r\n",
                       "\"open\r\nstill open");
     }},
    {"ARowLargerThanAPiece",
     [] {
       return "Name,Birthday\n\"" + std::string(3 << 20, 'q') + "\n\",1990-01-01\n" +
              Repeated([](int i) { return "Ala Kot" + std::to_string(i) + ",1990-01-01\n"; },
                       1 << 20);
     }},
};

class VCardStream : public testing::TestWithParam<StreamCase> {};

TEST_P(VCardStream, GivesWhatTheWholeTextGives) {
  const std::string text = GetParam().make();
  std::vector<std::string> wholeProblems;
  std::vector<VCard> whole = ReadVCardsAndCut(text, &wholeProblems);
  ASSERT_GT(whole.size(), 100u);

  std::string path = MakeTempDir() + "/in.vcf";
  WriteBytes(path, Text(text));
  Result<std::unique_ptr<ContactFile>> file = ContactFile::Open(path);
  ASSERT_TRUE(file);
  ContactProblems problems(SIZE_MAX);
  size_t at = 0, counted = 0, line = 1;
  Result<size_t> cards =
      (*file)->ForEachVCard(&problems, [&](size_t cardLine, const VCard& card) -> Status {
        EXPECT_LT(at, whole.size());
        if (at >= whole.size()) return Failure{1, "more cards than the whole text has"};
        const VCard& expected = whole[at++];
        line += static_cast<size_t>(std::count(text.begin() + static_cast<long>(counted),
                                               text.begin() + static_cast<long>(expected.rawBegin),
                                               '\n'));
        counted = expected.rawBegin;
        EXPECT_EQ(cardLine, line) << "card " << at;
        EXPECT_EQ(card.properties.size(), expected.properties.size()) << "card " << at;
        for (size_t i = 0; i < std::min(card.properties.size(), expected.properties.size()); ++i) {
          EXPECT_EQ(card.properties[i].name, expected.properties[i].name) << "card " << at;
          EXPECT_EQ(card.properties[i].value, expected.properties[i].value) << "card " << at;
          EXPECT_EQ(card.properties[i].params, expected.properties[i].params) << "card " << at;
        }
        return Done{};
      });
  ASSERT_TRUE(cards) << cards.error().message;
  EXPECT_EQ(*cards, whole.size());
  EXPECT_EQ(problems.kept, wholeProblems);
}

INSTANTIATE_TEST_SUITE_P(Cases, VCardStream, testing::ValuesIn(kVCardCases),
                         [](const testing::TestParamInfo<StreamCase>& param) {
                           return param.param.name;
                         });

class CsvStream : public testing::TestWithParam<StreamCase> {};

TEST_P(CsvStream, GivesWhatTheWholeTextGives) {
  const std::string text = GetParam().make();
  std::vector<std::string> wholeProblems;
  CsvTable whole = ReadCsv(text, &wholeProblems);
  ASSERT_GT(whole.rows.size(), 100u);

  std::string path = MakeTempDir() + "/in.csv";
  WriteBytes(path, Text(text));
  Result<std::unique_ptr<ContactFile>> file = ContactFile::Open(path);
  ASSERT_TRUE(file);
  ContactProblems problems(SIZE_MAX);
  size_t at = 0;
  Result<size_t> rows = (*file)->ForEachCsvRow(&problems, [&](const CsvRow& row) -> Status {
    EXPECT_LT(at, whole.rows.size());
    if (at >= whole.rows.size()) return Failure{1, "more rows than the whole text has"};
    const CsvRow& expected = whole.rows[at++];
    EXPECT_EQ(row.line, expected.line) << "row " << at;
    EXPECT_EQ(row.fields, expected.fields) << "row " << at;
    return Done{};
  });
  ASSERT_TRUE(rows) << rows.error().message;
  EXPECT_EQ(*rows, whole.rows.size());
  EXPECT_EQ(problems.kept, wholeProblems);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvStream, testing::ValuesIn(kCsvCases),
                         [](const testing::TestParamInfo<StreamCase>& param) {
                           return param.param.name;
                         });

// n vCards of distinct people, "Osoba<i> Import", born on a day of 1990 that i picks.
std::string Cards(int n) {
  std::string text;
  char card[160];
  for (int i = 0; i < n; ++i) {
    std::snprintf(
        card, sizeof card,
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Import;Osoba%d;;;\r\nBDAY:1990-%02d-%02d\r\nEND:VCARD\r\n",
        i, i % 12 + 1, i % 28 + 1);
    text += card;
  }
  return text;
}

// The companion as a child process; its peak resident size in KiB.
long PeakKb(const std::vector<std::string>& args, const std::string& dir, int* status) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(126);
    std::vector<char*> argv = {const_cast<char*>(SOL_CLI)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(SOL_CLI, argv.data());
    _exit(127);
  }
  int raw = 0;
  rusage usage{};
  wait4(child, &raw, 0, &usage);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return usage.ru_maxrss;
}

// 200,000 cards (26 MB): read whole and kept as parsed cards this took over 600 MB; as a
// stream, the pieces, the index of the people and the blocks written.
TEST(ImportStream, MemoryStaysBoundedByAContactNotByTheFile) {
  constexpr int kCards = 200000;
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", {});
  WriteBytes(dir + "/in.vcf", Text(Cards(kCards)));
  int status = 0;
  long peak = PeakKb({"import", "in.vcf", "--file", "urodziny.dat"}, dir, &status);
  EXPECT_EQ(status, 0);
  // Under AddressSanitizer the companion's memory is the sanitizer's (its quarantine of
  // freed blocks, its shadow): the bound is the plain build's to hold.
#if defined(__SANITIZE_ADDRESS__)
  (void)peak;
#else
  EXPECT_LT(peak, 40 * 1024) << "KiB";
#endif
  Bytes list = ReadBytes(dir + "/urodziny.dat");
  ASSERT_EQ(list.size(), static_cast<size_t>(kCards) * 774);
  // The last one, as the test lays a record out.
  Bytes last(list.end() - 774, list.end());
  EXPECT_EQ(last, RecordBytes("Osoba" + std::to_string(kCards - 1), "Import", "",
                              static_cast<uint16_t>((kCards - 1) % 28 + 1),
                              static_cast<uint16_t>((kCards - 1) % 12 + 1), 1990));
}

// A report past what is held in memory goes through a temporary file and comes out whole,
// in order, after the list is written; without a place for that file, nothing is written.
TEST(ImportStream, ALongReportComesOutWholeOrTheImportIsRefused) {
  constexpr int kCards = 30000;  // about 1.5 MB of report
  std::string dir = MakeTempDir();
  Bytes start = RecordBytes("Ala", "Kot", "", 1, 1, 1970);
  WriteBytes(dir + "/urodziny.dat", start);
  WriteBytes(dir + "/in.vcf", Text(Cards(kCards)));

  std::string output, errors;
  int status = RunCommand({"/usr/bin/env", "TMPDIR=" + dir + "/no such folder", SOL_CLI, "import",
                           "in.vcf", "--file", "urodziny.dat"},
                          dir, &output, &errors);
  EXPECT_EQ(status, 73) << errors;
  EXPECT_EQ(output, "");
  EXPECT_NE(errors.find("temporary file"), std::string::npos) << errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), start);

  std::string expected;
  char line[96];
  for (int i = 0; i < kCards; ++i) {
    std::snprintf(line, sizeof line, "line %d: taken: Osoba%d Import, 1990-%02d-%02d\n", 1 + 5 * i,
                  i, i % 12 + 1, i % 28 + 1);
    expected += line;
  }
  expected += std::to_string(kCards) + " taken, 0 changed, 0 skipped: " + std::to_string(kCards) +
              " added to urodziny.dat\n";
  status = RunCommand(
      {"/usr/bin/env", "TMPDIR=" + dir, SOL_CLI, "import", "in.vcf", "--file", "urodziny.dat"}, dir,
      &output, &errors);
  EXPECT_EQ(status, 0) << errors;
  EXPECT_EQ(output, expected);
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat").size(),
            start.size() + static_cast<size_t>(kCards) * 774);
}

// The disk full after some blocks of records were written: all of them are taken back.
TEST(ImportStream, AFullDiskAfterSomeBlocksLeavesTheListAsItWas) {
  std::string dir = MakeTempDir();
  Bytes start = Concat({RecordBytes("Ala", "Kot", "", 1, 1, 1970), Bytes{7, 7, 7}});
  WriteBytes(dir + "/urodziny.dat", start);
  WriteBytes(dir + "/in.vcf", Text(Cards(6000)));
  std::string limit = "--fsize=" + std::to_string(start.size() + 4000 * 774);
  std::string output, errors;
  int status =
      RunCommand({"/usr/bin/prlimit", limit, SOL_CLI, "import", "in.vcf", "--file", "urodziny.dat"},
                 dir, &output, &errors);
  EXPECT_EQ(status, 74) << errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), start);
  EXPECT_NE(errors.find("nothing was changed"), std::string::npos) << errors;
  EXPECT_EQ(output, "");
}

// A pipe is read as a stream too.
TEST(ImportStream, ReadsAPipe) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", {});
  WriteBytes(dir + "/in.vcf", Text(Cards(20000)));
  std::string output;
  int status = RunCommand(
      {"/bin/sh", "-c", "exec \"$0\" import /dev/stdin --file urodziny.dat < in.vcf", SOL_CLI}, dir,
      &output);
  EXPECT_EQ(status, 0);
  EXPECT_NE(output.find("20000 taken, 0 changed, 0 skipped: 20000 added"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat").size(), 20000u * 774);
}

}  // namespace
