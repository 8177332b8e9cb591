// recode: lists written byte by byte under code page 852 and the Mazovia code, against the
// ISO-8859-2 bytes they must become; the tables against glibc's iconv where it has the page.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/text/code_pages.h"
#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

// Every Polish letter, capitals then small ones, in the order Ą Ć Ę Ł Ń Ó Ś Ź Ż.
const std::string kLatin2Capitals = "\xA1\xC6\xCA\xA3\xD1\xD3\xA6\xAC\xAF";
const std::string kLatin2Smalls = "\xB1\xE6\xEA\xB3\xF1\xF3\xB6\xBC\xBF";
const std::string kCp852Capitals = "\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD";
const std::string kCp852Smalls = "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE";
const std::string kMazoviaCapitals = "\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1";
const std::string kMazoviaSmalls = "\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7";

// A record laid out here: each text's slot holds its length, its bytes, then filler bytes
// that are not zero (a list written by another program may have anything there); then the
// date words.
Bytes Record(const std::string& first, const std::string& last, const std::string& nickname,
             uint8_t filler) {
  Bytes bytes;
  for (const std::string* text : {&first, &last, &nickname}) {
    bytes.push_back(static_cast<uint8_t>(text->size()));
    bytes.insert(bytes.end(), text->begin(), text->end());
    bytes.insert(bytes.end(), 255 - text->size(), filler);
  }
  for (uint8_t b : {0x1D, 0x00, 0x02, 0x00, 0xC4, 0x07}) bytes.push_back(b);  // 29 February 1988
  return bytes;
}

struct PageCase {
  const char* name;
  const char* option;
  std::string capitals, smalls;
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

const PageCase kPages[] = {
    {"CodePage852", "cp852", kCp852Capitals, kCp852Smalls},
    {"Mazovia", "mazovia", kMazoviaCapitals, kMazoviaSmalls},
};

// The list under a code page, and what it must become: only the text bytes change.
Bytes ListIn(const std::string& capitals, const std::string& smalls) {
  return Concat({Record(capitals, smalls, "Jan " + smalls.substr(3, 1), 0x5A),
                 Record("Anna", "Nowak", "", 0xFF),
                 Bytes{0x41, 0x8F, 0x00}});  // a cut record at the end, left as it is
}

// The names in dir that start with prefix.
std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  DIR* folder = opendir(dir.c_str());
  while (dirent* entry = readdir(folder))
    if (std::string(entry->d_name).starts_with(prefix)) names.push_back(entry->d_name);
  closedir(folder);
  return names;
}

class Recode : public testing::TestWithParam<PageCase> {};

TEST_P(Recode, GivesTheIso88592BytesAndKeepsEveryOtherByte) {
  const PageCase& c = GetParam();
  std::string dir = MakeTempDir();
  const Bytes before = ListIn(c.capitals, c.smalls);
  WriteBytes(dir + "/urodziny.dat", before);
  chmod((dir + "/urodziny.dat").c_str(), 0640);
  CliRun run = Cli({"recode", "--from", c.option, "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), ListIn(kLatin2Capitals, kLatin2Smalls));
  struct stat info;
  ASSERT_EQ(stat((dir + "/urodziny.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  std::vector<std::string> sides = FilesStartingWith(dir, "urodziny.dat.recode-");
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(sides[0].size(), std::string("urodziny.dat.recode-20250314-093000").size()) << sides[0];
  EXPECT_EQ(ReadBytes(dir + "/" + sides[0]), before);
  EXPECT_NE(run.output.find("1 of 2 people changed; the old list is kept as"), std::string::npos)
      << run.output;
  EXPECT_EQ(FilesStartingWith(dir, ".urodziny"),
            std::vector<std::string>{});  // no temporary file left

  // Again in the same second: a second side file, the first one kept.
  WriteBytes(dir + "/urodziny.dat", before);
  ASSERT_EQ(Cli({"recode", "--from", c.option, "--file", "urodziny.dat"}, dir).status, 0);
  EXPECT_EQ(FilesStartingWith(dir, "urodziny.dat.recode-").size(), 2u);
  EXPECT_EQ(ReadBytes(dir + "/" + sides[0]), before);
}

TEST_P(Recode, DryRunSaysWhichPageTheListLooksTypedUnder) {
  const PageCase& c = GetParam();
  std::string dir = MakeTempDir();
  const Bytes before = ListIn(c.capitals, c.smalls);
  WriteBytes(dir + "/urodziny.dat", before);
  CliRun run = Cli({"recode", "--from", c.option, "--dry-run", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), before);
  EXPECT_EQ(FilesStartingWith(dir, "urodziny.dat.recode-"), std::vector<std::string>{});
  std::string page = c.option == std::string("cp852") ? "code page 852" : "the Mazovia code";
  EXPECT_NE(run.output.find("the names look typed under " + page), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("1 of 2 people would change: nothing written (dry run)"),
            std::string::npos);
}

// A list that does not look typed under the page given is refused and kept byte for byte:
// one already in ISO-8859-2, one recoded once already, one typed under the other page;
// --force recodes all the same. The report of a recode says how to go back.
TEST_P(Recode, RefusesAListNotTypedUnderThePage) {
  const PageCase& c = GetParam();
  const char* other = c.option == std::string("cp852") ? "mazovia" : "cp852";
  std::string dir = MakeTempDir();
  const Bytes latin2 = ListIn(kLatin2Capitals, kLatin2Smalls);
  struct Refused {
    const char* what;
    Bytes list;
    const char* from;
  };
  for (const Refused& r :
       {Refused{"already ISO-8859-2", latin2, c.option},
        Refused{"typed under the other page", ListIn(c.capitals, c.smalls), other}}) {
    SCOPED_TRACE(r.what);
    WriteBytes(dir + "/urodziny.dat", r.list);
    CliRun run = Cli({"recode", "--from", r.from, "--file", "urodziny.dat"}, dir);
    EXPECT_EQ(run.status, 65) << run.output << run.errors;
    EXPECT_NE(run.errors.find("do not look typed under"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("--force"), std::string::npos) << run.errors;
    EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), r.list);
    EXPECT_EQ(FilesStartingWith(dir, "urodziny.dat.recode-"), std::vector<std::string>{});
  }
  WriteBytes(dir + "/urodziny.dat", ListIn(c.capitals, c.smalls));
  CliRun once = Cli({"recode", "--from", c.option, "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(once.status, 0) << once.errors;
  EXPECT_NE(once.output.find("(to go back to it: cp "), std::string::npos) << once.output;
  EXPECT_EQ(Cli({"recode", "--from", c.option, "--file", "urodziny.dat"}, dir).status,
            65);  // twice
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), latin2);
  CliRun forced = Cli({"recode", "--from", c.option, "--force", "--file", "urodziny.dat"}, dir);
  EXPECT_EQ(forced.status, 0) << forced.errors;
  EXPECT_NE(ReadBytes(dir + "/urodziny.dat"), latin2);
}

// import into a list still in a DOS code page would mix two encodings: refused until the
// list is recoded, or --force.
TEST_P(Recode, ImportIntoAListStillInTheCodePageIsRefused) {
  const PageCase& c = GetParam();
  std::string dir = MakeTempDir();
  const Bytes list = ListIn(c.capitals, c.smalls);
  WriteBytes(dir + "/urodziny.dat", list);
  std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ewa "
      "Lis\r\nN:Lis;Ewa;;;\r\nBDAY:1970-04-03\r\nEND:VCARD\r\n";
  WriteBytes(dir + "/in.vcf", Bytes(card.begin(), card.end()));
  CliRun run = Cli({"import", "in.vcf", "--file", "urodziny.dat"}, dir);
  EXPECT_EQ(run.status, 65) << run.output << run.errors;
  EXPECT_NE(run.errors.find("recode --from " + std::string(c.option) + " first"), std::string::npos)
      << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), list);
  run = Cli({"import", "in.vcf", "--force", "--file", "urodziny.dat"}, dir);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat").size(),
            list.size() - 3 + 774);  // after the whole records
}

INSTANTIATE_TEST_SUITE_P(Pages, Recode, testing::ValuesIn(kPages),
                         [](const testing::TestParamInfo<PageCase>& param) {
                           return param.param.name;
                         });

// check says so too, as one of its findings.
TEST_P(Recode, CheckSaysWhichPageTheListLooksTypedUnder) {
  const PageCase& c = GetParam();
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat",
             Concat({Record(c.capitals, c.smalls, "", 0), Record("Anna", "Nowak", "", 0)}));
  CliRun run = Cli({"check", "--file", "urodziny.dat"}, dir);
  EXPECT_EQ(run.status, 1) << run.errors;
  std::string page = c.option == std::string("cp852") ? "code page 852" : "the Mazovia code";
  EXPECT_NE(run.output.find("the names look typed under " + page), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("recode --from " + std::string(c.option)), std::string::npos)
      << run.output;

  WriteBytes(dir + "/urodziny.dat", Concat({Record(kLatin2Capitals, kLatin2Smalls, "", 0)}));
  run = Cli({"check", "--file", "urodziny.dat"}, dir);
  EXPECT_EQ(run.output.find("look typed under"), std::string::npos) << run.output;
}

// A list whose texts already are ISO-8859-2 does not look typed under either page.
TEST(CodePageDetector, FindsNothingInAnIso88592List) {
  CodePageDetector detector;
  Bytes list = ListIn(kLatin2Capitals, kLatin2Smalls);
  detector.AddRecord(std::span<const uint8_t>(list.data(), 774));
  EXPECT_EQ(detector.Verdict(), std::nullopt);
  EXPECT_EQ(detector.Finding(), "");
}

TEST(CodePageDetector, TellsTheTwoPagesApartOnARealName) {
  // "Łucja Wiśniewska-Żółć" typed under each
  struct {
    std::string bytes;
    CodePage page;
  } names[] = {{"\x9D"
                "ucja Wi\x98niewska-\xBD\xA2\x88\x86",
                CodePage::kCp852},
               {"\x9C"
                "ucja Wi\x9Eniewska-\xA1\xA2\x92\x8D",
                CodePage::kMazovia}};
  for (const auto& name : names) {
    CodePageDetector detector;
    detector.Add(std::span(reinterpret_cast<const uint8_t*>(name.bytes.data()), name.bytes.size()));
    EXPECT_EQ(detector.Verdict(), name.page) << name.bytes;
  }
}

// glibc's own code page 852 and 437 agree with the tables on every character that
// ISO-8859-2 has; the others are marked as transliterated.
TEST(CodePageTables, AgreeWithIconv) {
  struct {
    CodePage page;
    const char* iconvName;
    std::string polish;  // the Mazovia code's own bytes, which 437 does not have
  } pages[] = {{CodePage::kCp852, "IBM852", ""},
               {CodePage::kMazovia, "IBM437", kMazoviaCapitals + kMazoviaSmalls}};
  for (const auto& page : pages) {
    iconv_t converter = iconv_open("ISO-8859-2", page.iconvName);
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << page.iconvName;
    for (int code = 0x80; code < 0x100; ++code) {
      if (page.polish.find(static_cast<char>(code)) != std::string::npos) continue;
      char in[1] = {static_cast<char>(code)}, out[4];
      char *inAt = in, *outAt = out;
      size_t inLeft = 1, outLeft = sizeof out;
      bool has = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == 0;
      Latin2Byte mine = ToLatin2(page.page, static_cast<uint8_t>(code));
      EXPECT_EQ(mine.exact, has) << page.iconvName << " " << code;
      if (has) {
        EXPECT_EQ(mine.byte, static_cast<uint8_t>(out[0])) << page.iconvName << " " << code;
      }
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
  }
}

TEST(Recode, KeepsTheSymbolicLinkAndWritesBesideItsTarget) {
  std::string dir = MakeTempDir();
  ASSERT_EQ(mkdir((dir + "/data").c_str(), 0700), 0);
  const Bytes before = ListIn(kCp852Capitals, kCp852Smalls);
  WriteBytes(dir + "/data/lista.dat", before);
  ASSERT_EQ(symlink("data/lista.dat", (dir + "/urodziny.dat").c_str()), 0);
  CliRun run = Cli({"recode", "--from", "cp852", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  struct stat info;
  ASSERT_EQ(lstat((dir + "/urodziny.dat").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadBytes(dir + "/data/lista.dat"), ListIn(kLatin2Capitals, kLatin2Smalls));
  std::vector<std::string> sides = FilesStartingWith(dir + "/data", "lista.dat.recode-");
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(ReadBytes(dir + "/data/" + sides[0]), before);
}

TEST(Recode, RefusesWithSeventyFiveWhileTheFolderIsLocked) {
  std::string dir = MakeTempDir();
  const Bytes before = ListIn(kCp852Capitals, kCp852Smalls);
  WriteBytes(dir + "/urodziny.dat", before);
  int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
  CliRun run = Cli({"recode", "--from", "cp852", "--file", "urodziny.dat"}, dir);
  close(folder);
  EXPECT_EQ(run.status, 75) << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), before);
  EXPECT_EQ(FilesStartingWith(dir, "urodziny.dat.recode-"), std::vector<std::string>{});
}

TEST(Recode, FullDiskLeavesTheListAndNoOtherFile) {
  std::string dir = MakeTempDir();
  const Bytes before = ListIn(kCp852Capitals, kCp852Smalls);
  WriteBytes(dir + "/urodziny.dat", before);
  std::string output, errors;
  int status = RunCommand({"/usr/bin/prlimit", "--fsize=1000", SOL_CLI, "recode", "--from", "cp852",
                           "--file", "urodziny.dat"},
                          dir, &output, &errors);
  EXPECT_EQ(status, 74) << errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), before);
  EXPECT_EQ(FilesStartingWith(dir, "urodziny.dat.recode-"), std::vector<std::string>{});
  EXPECT_EQ(FilesStartingWith(dir, ".urodziny"), std::vector<std::string>{});
}

}  // namespace
