// import of vCard files shaped as real exporters write them (a card without its END, blanks
// after END:VCARD, old Mac line ends, Android's nickname items, two birthdays, control
// characters in names, UTF-16), run as the built program: the records appended, every report line
// and the status; a refused file leaves the list byte for byte as it was. And for any mix of
// whole and cut cards, each contact the file holds has exactly one report line.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/cli/formats/utf16_bytes.h"
#include "tests/support/support.h"

namespace {

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A list of one person that every case adds to.
Bytes StartList() { return RecordBytes("Stary", "Wpis", "", 1, 1, 1950); }

struct ShapeCase {
  const char* name;
  std::string input;
  std::vector<Bytes> appended;  // the records, in order
  std::string output;           // every report line and the totals
  int status = 0;
  std::string error = {};  // what the refusal must say
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

const ShapeCase kShapes[] = {
    {"CutByTheNextCardIn30",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kot;Ala;;;\r\nBDAY:1970-01-01\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lis;Ewa;;;\r\nBDAY:1980-02-02\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Sowa;Iga;;;\r\nBDAY:--0303\r\nEND:VCARD\r\n",
     {RecordBytes("Ala", "Kot", "", 1, 1, 1970), RecordBytes("Ewa", "Lis", "", 2, 2, 1980),
      RecordBytes("Iga", "Sowa", "", 3, 3, 0)},
     "line 1: cut: no END:VCARD, taken: Ala Kot, 1970-01-01\n"
     "line 5: taken: Ewa Lis, 1980-02-02\n"
     "line 10: taken: Iga Sowa, --03-03\n"
     "2 taken, 0 changed, 0 skipped, 1 cut: 3 added to urodziny.dat\n"},
    {"CutIn40BeforeItsBirthday",
     "BEGIN:VCARD\nVERSION:4.0\nFN:Jan "
     "Wilk\nBEGIN:VCARD\nVERSION:4.0\nN:Lis;Ewa;;;\nBDAY:19800202\nEND:VCARD\n",
     {RecordBytes("Ewa", "Lis", "", 2, 2, 1980)},
     "line 1: cut: no END:VCARD, skipped: Jan Wilk: no birthday\n"
     "line 4: taken: Ewa Lis, 1980-02-02\n"
     "1 taken, 0 changed, 0 skipped, 1 cut: 1 added to urodziny.dat\n"},
    {"OnlyCardCutAtTheEndOfTheFile",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kot;Ala;;;\r\nBDAY:19700101\r\n",
     {RecordBytes("Ala", "Kot", "", 1, 1, 1970)},
     "line 1: cut: no END:VCARD, taken: Ala Kot, 1970-01-01\n"
     "0 taken, 0 changed, 0 skipped, 1 cut: 1 added to urodziny.dat\n"},
    {"LastLineCutShortIsNotRead",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kot;Ala;;;\r\nBDAY:1970",
     {},
     "line 1: cut: no END:VCARD, skipped: Ala Kot: no birthday\n"
     "0 taken, 0 changed, 0 skipped, 1 cut: 0 added to urodziny.dat\n"},
    {"CutIn21ByTheNextCard",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Kot;Ala;;;\r\nBDAY:19700101\r\n"
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lis;Ewa;;;\r\nBDAY:19800202\r\nEND:VCARD\r\n",
     {RecordBytes("Ala", "Kot", "", 1, 1, 1970), RecordBytes("Ewa", "Lis", "", 2, 2, 1980)},
     "line 1: cut: no END:VCARD, taken: Ala Kot, 1970-01-01\n"
     "line 5: taken: Ewa Lis, 1980-02-02\n"
     "1 taken, 0 changed, 0 skipped, 1 cut: 2 added to urodziny.dat\n"},
    {"CutIn21AfterItsAgentsCard",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Kot;Ala;;;\r\nBDAY:19700101\r\nAGENT:\r\n"
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lis;Ewa;;;\r\nBDAY:19800202\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Sowa;Iga;;;\r\nBDAY:19900303\r\nEND:VCARD\r\n",
     {RecordBytes("Ala", "Kot", "", 1, 1, 1970), RecordBytes("Iga", "Sowa", "", 3, 3, 1990)},
     "line 1: cut: no END:VCARD, taken: Ala Kot, 1970-01-01\n"
     "line 11: taken: Iga Sowa, 1990-03-03\n"
     "1 taken, 0 changed, 0 skipped, 1 cut: 2 added to urodziny.dat\n"},
    // The agent's card has no END either: the next card ends both, and is read.
    {"CutIn21InsideItsAgentsCard",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Kot;Ala\r\nBDAY:19700101\r\nAGENT:\r\n"
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Agent;Tajny\r\nBDAY:19990101\r\n"
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lis;Ewa\r\nBDAY:19800202\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Sowa;Iga;;;\r\nBDAY:19900303\r\nEND:VCARD\r\n",
     {RecordBytes("Ala", "Kot", "", 1, 1, 1970), RecordBytes("Ewa", "Lis", "", 2, 2, 1980),
      RecordBytes("Iga", "Sowa", "", 3, 3, 1990)},
     "line 1: cut: no END:VCARD, taken: Ala Kot, 1970-01-01\n"
     "line 10: taken: Ewa Lis, 1980-02-02\n"
     "line 15: taken: Iga Sowa, 1990-03-03\n"
     "2 taken, 0 changed, 0 skipped, 1 cut: 3 added to urodziny.dat\n"},
    {"Nested21AgentStaysInsideItsCard",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nowak;Jan\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nN:Inner;"
     "Agent\r\n"
     "BDAY:19990101\r\nEND:VCARD\r\nBDAY:19800202\r\nEND:VCARD\r\n",
     {RecordBytes("Jan", "Nowak", "", 2, 2, 1980)},
     "line 1: taken: Jan Nowak, 1980-02-02\n"
     "1 taken, 0 changed, 0 skipped: 1 added to urodziny.dat\n"},
    {"BlanksAfterBeginAndEnd",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kot;Ala;;;\r\nBDAY:19700101\r\nEND:VCARD \r\n"
     "BEGIN:VCARD\t\r\nVERSION:3.0\r\nN:Lis;Ewa;;;\r\nBDAY:19800202\r\nend:vcard \t\r\n",
     {RecordBytes("Ala", "Kot", "", 1, 1, 1970), RecordBytes("Ewa", "Lis", "", 2, 2, 1980)},
     "line 1: taken: Ala Kot, 1970-01-01\n"
     "line 6: taken: Ewa Lis, 1980-02-02\n"
     "2 taken, 0 changed, 0 skipped: 2 added to urodziny.dat\n"},
    {"OldMacLineEndsWithAFoldedLine",
     "BEGIN:VCARD\rVERSION:3.0\rN:Ko\r t;Ala;;;\rBDAY:19700101\rEND:VCARD\r"
     "BEGIN:VCARD\rVERSION:3.0\rN:Lis;Ewa;;;\rBDAY:--0202\rEND:VCARD\r",
     {RecordBytes("Ala", "Kot", "", 1, 1, 1970), RecordBytes("Ewa", "Lis", "", 2, 2, 0)},
     "line 1: taken: Ala Kot, 1970-01-01\n"
     "line 7: taken: Ewa Lis, --02-02\n"
     "2 taken, 0 changed, 0 skipped: 2 added to urodziny.dat\n"},
    {"AndroidNicknameItems",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nowak;Jan;;;\r\n"
     "X-ANDROID-CUSTOM:vnd.android.cursor.item/"
     "nickname;Janek;1;;;;;;;;;;;;;\r\nBDAY:1980-02-02\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Kot;Ala;;;\r\n"
     "X-ANDROID-CUSTOM:vnd.android.cursor.item/relation;Ola;1;;;;;;;;;;;;;\r\n"
     "X-ANDROID-CUSTOM;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:vnd.android.cursor.item/"
     "nickname;=C5=81ucka;1;;;;;;;;;;;;;\r\n"
     "BDAY:1970-01-01\r\nEND:VCARD\r\n",
     {RecordBytes("Jan", "Nowak", "Janek", 2, 2, 1980),
      RecordBytes("Ala", "Kot", "\xA3ucka", 1, 1, 1970)},
     "line 1: taken: Jan \"Janek\" Nowak, 1980-02-02\n"
     "line 7: taken: Ala \"\xC5\x81ucka\" Kot, 1970-01-01\n"
     "2 taken, 0 changed, 0 skipped: 2 added to urodziny.dat\n"},
    {"TwoBirthdaysSayWhichWasTaken",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kot;Ala;;;\r\nBDAY:1970-01-01\r\nBDAY:1971-02-02\r\nEND:"
     "VCARD\r\n",
     {RecordBytes("Ala", "Kot", "", 1, 1, 1970)},
     "line 1: taken: Ala Kot, 1970-01-01; 2 birthdays (BDAY): the first one taken, not "
     "\"1971-02-02\"\n"
     "1 taken, 0 changed, 0 skipped: 1 added to urodziny.dat\n"},
    // The first BDAY that is a date, when an earlier one is not; none: the reason names all.
    {"LaterBirthdayTakenWhenTheFirstIsNoDate",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kot;Ala;;;\r\nBDAY;VALUE=text:wiosna 1970\r\n"
     "BDAY:1971-02-02\r\nBDAY:--0303\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lis;Ewa;;;\r\nBDAY;VALUE=text:wiosna\r\n"
     "BDAY:1980-02-30\r\nEND:VCARD\r\n",
     {RecordBytes("Ala", "Kot", "", 2, 2, 1971)},
     "line 1: taken: Ala Kot, 1971-02-02; 3 birthdays (BDAY): the first that is a date taken, "
     "\"1971-02-02\", not \"wiosna 1970\" or \"--0303\"\n"
     "line 8: skipped: Ewa Lis: none of its 2 birthdays (BDAY) is a date: \"wiosna\", "
     "\"1980-02-30\"\n"
     "1 taken, 0 changed, 1 skipped: 1 added to urodziny.dat\n"},
    {"ControlCharactersDroppedAndTrimmed",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\x01Ko\xC2\x85t\x1B ;Anna\tMaria\x07 "
     ";;;\r\nNICKNAME:Ja\\nnek\x7F\r\n"
     "BDAY:19700101\r\nEND:VCARD\r\n",
     {RecordBytes("Anna Maria", "Kot", "Ja nek", 1, 1, 1970)},
     "line 1: taken: Anna Maria \"Ja nek\" Kot, 1970-01-01\n"
     "1 taken, 0 changed, 0 skipped: 1 added to urodziny.dat\n"},
    // UTF-16 after its byte-order mark, either way round, converted first and said so.
    {"Utf16LittleEndian",
     Utf16(u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Wi\u015Bniewska;\u0141ucja;;;\r\n"
           u"BDAY:1980-12-25\r\nEND:VCARD\r\n",
           true),
     {RecordBytes("\xA3ucja", "Wi\xB6niewska", "", 25, 12, 1980)},
     "the file read as UTF-16LE\n"
     "line 1: taken: \xC5\x81ucja Wi\xC5\x9Bniewska, 1980-12-25\n"
     "1 taken, 0 changed, 0 skipped: 1 added to urodziny.dat\n"},
    {"Utf16BigEndianWithCarriageReturnsOnly",
     Utf16(u"BEGIN:VCARD\rVERSION:4.0\rN:\u017B\u00F3\u0142w;Jan;;;\rBDAY:--0704\rEND:VCARD\r",
           false),
     {RecordBytes("Jan", "\xAF\xF3\xB3w", "", 4, 7, 0)},
     "the file read as UTF-16BE\n"
     "line 1: taken: Jan \xC5\xBB\xC3\xB3\xC5\x82w, --07-04\n"
     "1 taken, 0 changed, 0 skipped: 1 added to urodziny.dat\n"},
    {"NoBeginAnywhereIsRefused",
     "N:Kot;Ala;;;\r\nBDAY:19700101\r\nEND:VCARD\r\n",
     {},
     "",
     65,
     "no BEGIN:VCARD in it, only 3 lines outside any vCard"},
    {"BlankFileIsRefused", "\r\n \r\n", {}, "", 65, "it is empty or blank"},
};

class ImportShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(ImportShapes, TakesAndReportsEveryContact) {
  const ShapeCase& c = GetParam();
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", StartList());
  WriteBytes(dir + "/in.vcf", Text(c.input));
  CliRun run = Cli({"import", "in.vcf", "--format", "vcf", "--file", "urodziny.dat"}, dir);
  EXPECT_EQ(run.status, c.status) << run.errors;
  std::vector<Bytes> all = {StartList()};
  all.insert(all.end(), c.appended.begin(), c.appended.end());
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Concat(all)) << run.output;
  EXPECT_EQ(run.output, c.output) << run.errors;
  if (c.status != 0) {
    EXPECT_TRUE(run.errors.starts_with("solberiantus: in.vcf: not a vCard file: ")) << run.errors;
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportShapes, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& param) {
                           return param.param.name;
                         });

// A file of cards, each whole or cut (without its END, ended by the next card or by the
// file), with or without a birthday, with LF, CRLF or CR line ends, a 2.1 card perhaps
// with an AGENT's card inside (whole, or without its END, which cuts the card holding it);
// and where each begins.
struct MixedFile {
  std::string text;
  std::vector<size_t> lines;  // each card's BEGIN line, from 1
  std::vector<bool> cut;
};

constexpr const char* kVersions[] = {"VERSION:2.1", "VERSION:3.0", "VERSION:4.0"};

MixedFile MakeMixed(std::mt19937& random) {
  MixedFile file;
  size_t count = 1 + random() % 12, line = 1;
  for (size_t i = 0; i < count; ++i) {
    const char* ends[] = {"\r\n", "\n", "\r"};
    std::string end = ends[random() % 3];
    size_t version = random() % 3;
    std::vector<std::string> lines = {"BEGIN:VCARD", std::string(kVersions[version]),
                                      "N:Osoba" + std::to_string(i) + ";Jan;;;"};
    if (random() % 4 != 0) lines.push_back("BDAY:19" + std::to_string(50 + i) + "0101");
    if (random() % 3 == 0) lines.push_back("NOTE:folded" + end + " on");
    bool cut = random() % 2 == 0, agentCut = false;
    if (version == 0 && random() % 3 == 0) {
      lines.insert(lines.end(),
                   {"AGENT:", "BEGIN:VCARD", "VERSION:2.1", "N:Agent;Tajny;;;", "BDAY:19990101"});
      agentCut = random() % 2 == 0;
      if (!agentCut) lines.push_back("END:VCARD");
    }
    if (!cut) lines.push_back("END:VCARD" + std::string(random() % 3 == 0 ? " " : ""));
    cut = cut || agentCut;  // the card's own END, if there is one, ends its agent's card
    file.lines.push_back(line);
    file.cut.push_back(cut);
    for (const std::string& text : lines) {
      file.text += text + end;
      line += 1 + (text.find(end) != std::string::npos);
    }
  }
  return file;
}

TEST(ImportShapes, EveryContactOfAnyMixHasExactlyOneReportLine) {
  std::mt19937 random(20261226);
  for (int round = 0; round < 40; ++round) {
    MixedFile file = MakeMixed(random);
    std::string dir = MakeTempDir();
    WriteBytes(dir + "/urodziny.dat", StartList());
    WriteBytes(dir + "/in.vcf", Text(file.text));
    CliRun run = Cli({"import", "in.vcf", "--dry-run", "--file", "urodziny.dat"}, dir);
    ASSERT_EQ(run.status, 0) << run.errors << file.text;
    std::vector<std::string> reported;
    for (size_t at = 0; at < run.output.size();) {
      size_t next = run.output.find('\n', at);
      reported.push_back(run.output.substr(at, next - at));
      at = next + 1;
    }
    ASSERT_EQ(reported.size(), file.lines.size() + 1) << run.output << file.text;
    size_t cut = 0;
    for (size_t i = 0; i < file.lines.size(); ++i) {
      std::string head = "line " + std::to_string(file.lines[i]) + ": ";
      EXPECT_TRUE(reported[i].starts_with(head + (file.cut[i] ? "cut: " : "")))
          << reported[i] << "\n"
          << file.text;
      EXPECT_EQ(reported[i].find(" cut: ") == std::string::npos, !file.cut[i]) << reported[i];
      cut += file.cut[i];
    }
    std::string totals = reported.back();
    if (cut > 0)
      EXPECT_NE(totals.find(", " + std::to_string(cut) + " cut: "), std::string::npos) << totals;
    else
      EXPECT_EQ(totals.find(" cut"), std::string::npos) << totals;
    EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), StartList());
  }
}

}  // namespace
