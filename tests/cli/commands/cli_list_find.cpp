// list and find, run as the built companion over lists written byte by byte: the numbers
// are those that the window's list shows (read from the runner's screen), the names come
// out printable, the JSON reads back in Python with exactly its keys, and find matches
// whatever the case and the accents.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/screens/list_scenarios.h"
#include "tests/support/support.h"

namespace {

// ISO-8859-2 bytes: Ł ł Ż ó ć ß, and every Polish letter, capitals first.
const std::string kL = "\xA3", kZdot = "\xAF", ko = "\xF3", kl = "\xB3", kc = "\xE6";
const std::string kSharpS = "\xDF";
const std::string kPolishLetters =
    "\xA1\xC6\xCA\xA3\xD1\xD3\xA6\xAC\xAF"   // Ą Ć Ę Ł Ń Ó Ś Ź Ż
    "\xB1\xE6\xEA\xB3\xF1\xF3\xB6\xBC\xBF";  // ą ć ę ł ń ó ś ź ż

// A record whose bytes after its texts are not zeros: the window never shows them.
Bytes WithSlack(Bytes record) {
  record[40] = 0x5A;
  record[700] = 0xA5;
  return record;
}

// The people of the fixture, and what list prints for each (U+FFFD is EF BF BD).
struct Listed {
  Bytes record;
  std::string line;  // list's line, without its line break
  std::string json;  // the values Python reads from the object, joined by |
};

std::vector<Listed> Fixture() {
  return {
      {WithSlack(RecordBytes("Jan", "Kowalski", "Janek", 24, 12, 1984)),
       "   1  24.12.1984  Jan \"Janek\" Kowalski", "1|Jan|Kowalski|Janek|24|12|1984"},
      {RecordBytes("Ewa", "Lis", "", 3, 4, 0), "   2  03.04       Ewa Lis", "2|Ewa|Lis||3|4|null"},
      {RecordBytes(kL + "ucja", kZdot + ko + kl + kc, "", 27, 12, 2019),
       "   3  27.12.2019  \xC5\x81ucja \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87",
       "3|\xC5\x81ucja|\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87||27|12|2019"},
      {RecordBytes("", "", "", 65535, 0, 65535), "   4  65535.00.65535  (no name)",
       "4||||65535|0|65535"},
      // An escape sequence and a C1 byte in a name never reach the terminal raw.
      {RecordBytes("Ola\x1B[31m", "Nowak\"\\\x85", "", 5, 10, 0),
       "   5  05.10       Ola\xEF\xBF\xBD[31m Nowak\"\\\xEF\xBF\xBD",
       "5|Ola\xEF\xBF\xBD[31m|Nowak\"\\\xEF\xBF\xBD||5|10|null"},
      {RecordBytes("Ludwig", "Strau" + kSharpS, "", 1, 1, 1900),
       "   6  01.01.1900  Ludwig Strau\xC3\x9F", "6|Ludwig|Strau\xC3\x9F||1|1|1900"},
      {RecordBytes(kPolishLetters, "Litery", "", 9, 9, 1999),
       "   7  09.09.1999  \xC4\x84\xC4\x86\xC4\x98\xC5\x81\xC5\x83\xC3\x93\xC5\x9A\xC5\xB9\xC5\xBB"
       "\xC4\x85\xC4\x87\xC4\x99\xC5\x82\xC5\x84\xC3\xB3\xC5\x9B\xC5\xBA\xC5\xBC Litery",
       "7|\xC4\x84\xC4\x86\xC4\x98\xC5\x81\xC5\x83\xC3\x93\xC5\x9A\xC5\xB9\xC5\xBB"
       "\xC4\x85\xC4\x87\xC4\x99\xC5\x82\xC5\x84\xC3\xB3\xC5\x9B\xC5\xBA\xC5\xBC|Litery||9|9|1999"},
  };
}

Bytes FixtureBytes() {
  Bytes all;
  for (const Listed& person : Fixture())
    all.insert(all.end(), person.record.begin(), person.record.end());
  return all;
}

std::string Lines(const std::vector<int>& numbers) {
  std::vector<Listed> people = Fixture();
  std::string out;
  for (int n : numbers) out += people[static_cast<size_t>(n - 1)].line + "\n";
  return out;
}

// The JSON array read by Python: every object with exactly list's seven keys, each a line
// of its values.
const char kJsonReader[] = R"(
import json, sys
keys = ["number", "first_name", "last_name", "nickname", "day", "month", "born"]
with open(sys.argv[1], encoding="utf-8") as f:
    items = json.load(f)
assert isinstance(items, list)
for item in items:
    assert list(item) == keys, list(item)
    assert all(isinstance(item[k], str) for k in keys[1:4])
    assert all(isinstance(item[k], int) for k in ("number", "day", "month"))
    sys.stdout.write("|".join("null" if item[k] is None else str(item[k]) for k in keys) + "\n")
)";

std::string ReadJson(const std::string& json, const std::string& dir) {
  std::string path = dir + "/out.json";
  WriteBytes(path, Bytes(json.begin(), json.end()));
  std::string parsed, errors;
  EXPECT_EQ(RunCommand({"/usr/bin/env", "python3", "-c", kJsonReader, path}, dir, &parsed, &errors),
            0)
      << "the JSON does not read back: " << errors << json;
  return parsed;
}

std::string NewList(const Bytes& bytes) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", bytes);
  return dir;
}

TEST(List, EveryPersonWithTheWindowsNumber) {
  std::string dir = NewList(FixtureBytes());
  CliRun run = Cli({"list", "--file", "urodziny.dat"}, dir);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, Lines({1, 2, 3, 4, 5, 6, 7}));

  // The window's list, on the same file: row N holds number N and the same person.
  RunResult window = RunProgram({.keys = kEdit, .dir = dir});
  ASSERT_EQ(window.status, 250) << window.output;
  std::vector<std::string> rows;
  for (const std::string& line : LinesStartingWith(FinalScreen(window.trace), "OutTextXY 10 "))
    if (line.rfind("OutTextXY 10 100 ", 0) != 0) rows.push_back(line);
  EXPECT_EQ(rows,
            (std::vector<std::string>{Text(10, 118, "1) Jan"), Text(10, 136, "2) Ewa"),
                                      Text(10, 154, "3) " + kL + "ucja"), Text(10, 172, "4) "),
                                      Text(10, 190, "5) Ola\x1B[31m"), Text(10, 208, "6) Ludwig"),
                                      Text(10, 226, "7) " + kPolishLetters)}));
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), FixtureBytes());
}

TEST(List, JsonReadsBackWithItsKeys) {
  std::string dir = NewList(FixtureBytes());
  CliRun run = Cli({"list", "--json", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string expected;
  for (const Listed& person : Fixture()) expected += person.json + "\n";
  EXPECT_EQ(ReadJson(run.output, dir), expected);

  // An empty list is an empty array, and its text form prints nothing.
  std::string empty = NewList(Bytes{});
  EXPECT_EQ(Cli({"list", "--json", "--file", "urodziny.dat"}, empty).output, "[]\n");
  EXPECT_EQ(Cli({"list", "--file", "urodziny.dat"}, empty).output, "");
}

TEST(List, CutRecordAtTheEndIsLeftOutAndSaid) {
  std::string dir = NewList(Concat({Fixture()[0].record, Bytes(100, 0x41)}));
  CliRun run = Cli({"list", "--file", "urodziny.dat"}, dir);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, Lines({1}));
  EXPECT_EQ(run.errors,
            "solberiantus: warning: urodziny.dat: the last 100 bytes are not a whole record and "
            "were left out\n");
}

TEST(Find, WhateverTheCaseAndTheAccents) {
  struct Case {
    std::string text;  // UTF-8, as typed
    std::vector<int> found;
  };
  const Case cases[] = {
      {"zolc", {3}},
      {"\xC5\xBB\xC3\x93\xC5\x81\xC4\x86", {3}},  // ŻÓŁĆ
      {"\xC5\x81UCJA", {3}},                      // ŁUCJA
      {"LUCJA", {3}},
      {"\xC5\x82", {1, 2, 3, 5, 6, 7}},  // ł: every l
      {"nek", {1}},                      // the nickname
      {"kowal", {1}},                    // the last name
      {"o", {1, 3, 5, 7}},
      {"strauss", {6}},
      {"STRAU\xC3\x9F", {6}},  // STRAUß
      {"acelnoszzacelnoszz", {7}},
      {"\xC4\x85\xC4\x87\xC4\x99\xC5\x82\xC5\x84\xC3\xB3\xC5\x9B\xC5\xBA\xC5\xBC", {7}},
      {"[31m", {5}},                     // the bytes of a name as they are, the control one aside
      {"\xC3\x85", {1, 2, 3, 5, 6, 7}},  // Å, which the set lacks: its nearest, a
      {"x", {}},
  };
  std::string dir = NewList(FixtureBytes());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CliRun run = Cli({"find", c.text, "--file", "urodziny.dat"}, dir);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, Lines(c.found));
  }
  CliRun json = Cli({"find", "zolc", "--json", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(json.status, 0) << json.errors;
  EXPECT_EQ(ReadJson(json.output, dir), Fixture()[2].json + "\n");
  EXPECT_EQ(Cli({"find", "", "--file", "urodziny.dat"}, dir).status, 64);
  EXPECT_EQ(Cli({"find", "--file", "urodziny.dat"}, dir).status, 64);
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), FixtureBytes());
}

// Before the first start: the default list is not there, which is no failure for a reader;
// a list named with --file must exist.
TEST(ListAndFind, NoListYet) {
  std::string home = MakeTempDir();
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  const std::string said = "solberiantus: there is no birthday list yet (" + home +
                           "/data/solberiantus/urodziny.dat): start the window with "
                           "'solberiantus', or add people with 'solberiantus add' or "
                           "'solberiantus import FILE'\n";
  struct Reader {
    std::vector<std::string> args;
    std::string output;
  };
  for (const Reader& r : {Reader{{"list"}, ""}, Reader{{"list", "--json"}, "[]\n"},
                          Reader{{"find", "jan"}, ""}, Reader{{"find", "jan", "--json"}, "[]\n"}}) {
    CliRun run = Cli(r.args, home);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, r.output);
    EXPECT_EQ(run.errors, said);
  }
  EXPECT_FALSE(FileExists(home + "/data/solberiantus")) << "a reader made the folder";
  EXPECT_EQ(Cli({"list", "--file", "nothere.dat"}, home).status, 66);
  EXPECT_EQ(Cli({"find", "jan", "--file", "nothere.dat"}, home).status, 66);
}

}  // namespace
