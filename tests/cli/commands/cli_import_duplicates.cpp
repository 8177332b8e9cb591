// import's duplicates, run as the built program: two contacts of one file are one person
// only when they say the same (names but for their case and the blanks at either end, and
// the date), never because ISO-8859-2 made them alike; a contact is already in the list
// when the list holds its record and no other contact of the file was found as it. The
// records that must be appended are laid out by the test support, not by the program.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Card(const std::string& n, const std::string& bday) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + n + "\r\nBDAY:" + bday + "\r\nEND:VCARD\r\n";
}

// Twins: 张伟 and 张娜, both "? ?" in the list's letters.
const std::string kTwins = Card("张;伟;;;", "2001-05-05") + Card("张;娜;;;", "2001-05-05");
const Bytes kTwinRecord = RecordBytes("?", "?", "", 5, 5, 2001);
const std::string kLacks = "characters that ISO-8859-2 lacks: written as \"?\"";
const std::string kWei = "伟 张, 2001-05-05", kNa = "娜 张, 2001-05-05";
const std::string kTwinChanges = "; the first name has " + kLacks + "; the last name has " + kLacks;

const Bytes kAla = RecordBytes("Ala", "Kot", "", 2, 1, 1990);
// Łucja Żółć in ISO-8859-2.
const Bytes kLucja = RecordBytes("\xA3ucja", "\xAF\xF3\xB3\xE6", "", 2, 1, 1990);

struct DuplicateCase {
  const char* name;
  std::vector<Bytes> listed;    // the list before
  std::string earlier;          // a file imported before, or none
  std::string file;             // in.vcf, or in.csv when it starts with "First Name"
  std::vector<Bytes> appended;  // by the import of file, after what the list held then
  std::string report;           // standard output of the import of file
};

void PrintTo(const DuplicateCase& c, std::ostream* out) { *out << c.name; }

const DuplicateCase kCases[] = {
    {"TwinsBothComeIn",
     {},
     "",
     kTwins,
     {kTwinRecord, kTwinRecord},
     "line 1: changed: " + kWei + kTwinChanges + "\nline 6: changed: " + kNa + kTwinChanges +
         "\n0 taken, 2 changed, 0 skipped: 2 added to urodziny.dat\n"},
    {"TwinsImportedAgainAddNothing",
     {},
     kTwins,
     kTwins,
     {},
     "line 1: skipped: " + kWei + ": already in the list\nline 6: skipped: " + kNa +
         ": already in the list\n0 taken, 0 changed, 2 skipped: 0 added to urodziny.dat\n"},
    // The list holds the record once: the first twin is found there, the second comes in.
    {"OneTwinAlreadyInTheList",
     {kTwinRecord},
     "",
     kTwins,
     {kTwinRecord},
     "line 1: skipped: " + kWei + ": already in the list\nline 6: changed: " + kNa + kTwinChanges +
         "\n0 taken, 1 changed, 1 skipped: 1 added to urodziny.dat\n"},
    {"SameContactTwiceInTheFile",
     {},
     "",
     Card("Kot;Ala;;;", "1990-01-02") + Card("Kot;Ala;;;", "1990-01-02") +
         Card("KOT;ALA;;;", "1990-01-02") + Card("Żółć;Łucja;;;", "1990-01-02") +
         Card("ŻÓŁĆ;ŁUCJA;;;", "1990-01-02") + Card("Kot;Ala;;;", "1990-01-03"),
     {kAla, kLucja, RecordBytes("Ala", "Kot", "", 3, 1, 1990)},
     "line 1: taken: Ala Kot, 1990-01-02\n"
     "line 6: skipped: Ala Kot, 1990-01-02: already earlier in this file\n"
     "line 11: skipped: ALA KOT, 1990-01-02: already earlier in this file\n"
     "line 16: taken: Łucja Żółć, 1990-01-02\n"
     "line 21: skipped: ŁUCJA ŻÓŁĆ, 1990-01-02: already earlier in this file\n"
     "line 26: taken: Ala Kot, 1990-01-03\n"
     "3 taken, 0 changed, 3 skipped: 3 added to urodziny.dat\n"},
    {"BlanksAroundNamesInACsvFile",
     {},
     "",
     "First Name,Last Name,Birthday\nAla,Kot,1990-01-02\n  ala ,Kot  ,1990-01-02\n",
     {kAla},
     "line 2: taken: Ala Kot, 1990-01-02\n"
     "line 3: skipped: ala Kot, 1990-01-02: already earlier in this file\n"
     "1 taken, 0 changed, 1 skipped: 1 added to urodziny.dat\n"},
    {"ContactAlreadyInTheList",
     {kAla},
     "",
     Card("Kot;Ala;;;", "1990-01-02") + Card("KOT;ala;;;", "1990-01-02"),
     {},
     "line 1: skipped: Ala Kot, 1990-01-02: already in the list\n"
     "line 6: skipped: ala KOT, 1990-01-02: already in the list\n"
     "0 taken, 0 changed, 2 skipped: 0 added to urodziny.dat\n"},
};

class ImportDuplicates : public testing::TestWithParam<DuplicateCase> {};

TEST_P(ImportDuplicates, AppendsExactlyTheseAndSaysWhy) {
  const DuplicateCase& c = GetParam();
  std::string dir = MakeTempDir();
  std::string in = c.file.starts_with("First Name") ? "in.csv" : "in.vcf";
  WriteBytes(dir + "/urodziny.dat", Concat(c.listed));
  if (!c.earlier.empty()) {
    WriteBytes(dir + "/earlier.vcf", Text(c.earlier));
    CliRun first = Cli({"import", "earlier.vcf", "--file", "urodziny.dat"}, dir);
    ASSERT_EQ(first.status, 0) << first.errors;
  }
  Bytes before = ReadBytes(dir + "/urodziny.dat");
  WriteBytes(dir + "/" + in, Text(c.file));

  // A dry run says the same and writes nothing.
  CliRun dry = Cli({"import", in, "--dry-run", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(dry.status, 0) << dry.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), before);
  std::string totals = c.report.substr(0, c.report.rfind(": ") + 2);
  EXPECT_EQ(dry.output, totals + "nothing written (dry run)\n");

  CliRun run = Cli({"import", in, "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, c.report);
  EXPECT_EQ(run.errors, "");
  std::vector<Bytes> all = {before};
  all.insert(all.end(), c.appended.begin(), c.appended.end());
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Concat(all));
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportDuplicates, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DuplicateCase>& param) {
                           return param.param.name;
                         });

}  // namespace
