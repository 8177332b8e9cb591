// An export's identities: each person found again keeps the UID that the last export to the
// same file gave them, as the sync finds people; nothing else does, and no UID goes out
// twice. Then the command: a date corrected in the list keeps the event's UID with -o.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/sync/export_identities.h"
#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

PersonFields P(std::string first, std::string last, uint16_t day, uint16_t month, uint16_t year) {
  return PersonFields{std::move(first), std::move(last), "", day, month, year};
}

const PersonFields kJan = P("Jan", "Kowalski", 15, 3, 1980);
const PersonFields kEwa = P("Ewa", "Lis", 3, 4, 1970);
const PersonFields kOla = P("Ola", "Wilk", 1, 2, 2000);

struct IdentityCase {
  const char* name;
  std::vector<RememberedIdentity> before;
  std::vector<PersonFields> now;
  std::vector<std::string> expected;  // "new" where a fresh UID must be given
};
void PrintTo(const IdentityCase& c, std::ostream* out) { *out << c.name; }

const IdentityCase kCases[] = {
    {"FirstExportIsFresh", {}, {kJan, kEwa}, {"new", "new"}},
    {"UnchangedKeepThem", {{"a", kJan}, {"b", kEwa}}, {kJan, kEwa}, {"a", "b"}},
    {"DateCorrected",
     {{"a", kJan}, {"b", kEwa}},
     {P("Jan", "Kowalski", 16, 3, 1980), kEwa},
     {"a", "b"}},
    {"NameCorrected",
     {{"a", kJan}, {"b", kEwa}},
     {kJan, P("Ewa", "Lisowska", 3, 4, 1970)},
     {"a", "b"}},
    {"DeletedAndAdded", {{"a", kJan}, {"b", kEwa}}, {kJan, kOla}, {"a", "new"}},
    {"MovedByADeleteBefore",
     {{"a", kJan}, {"b", kEwa}, {"c", kOla}},
     {kEwa, P("Ola", "Wilk", 2, 2, 2000)},
     {"b", "c"}},
    {"TwoThatCouldBeTheEditAreNeither",
     {{"a", kJan}},
     {P("Jan", "Kowalski", 15, 3, 1981), P("Jan", "Kowalski", 15, 3, 1982)},
     {"new", "new"}},
    {"TwinsKeepOneEach", {{"a", kJan}, {"b", kJan}}, {kJan, kJan}, {"a", "b"}},
};

class ExportIdentities : public testing::TestWithParam<IdentityCase> {};

TEST_P(ExportIdentities, PeopleFoundAgainKeepTheirUids) {
  const IdentityCase& c = GetParam();
  int made = 0;
  std::vector<std::string> uids =
      IdentitiesFor(c.now, c.before, [&](size_t) { return "fresh" + std::to_string(++made); });
  ASSERT_EQ(uids.size(), c.expected.size());
  for (size_t i = 0; i < uids.size(); ++i) {
    if (c.expected[i] == "new")
      EXPECT_EQ(uids[i].rfind("fresh", 0), 0u) << i << ": " << uids[i];
    else
      EXPECT_EQ(uids[i], c.expected[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportIdentities, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<IdentityCase>& p) {
                           return p.param.name;
                         });

// A fresh UID that a person found again already holds is asked for again.
TEST(ExportIdentities, NoUidGoesOutTwice) {
  std::vector<std::string> offered = {"a", "a", "z"};
  size_t next = 0;
  std::vector<std::string> uids =
      IdentitiesFor({kJan, kOla}, {{"a", kJan}}, [&](size_t) { return offered[next++]; });
  EXPECT_EQ(uids, (std::vector<std::string>{"a", "z"}));
}

TEST(ExportIdentities, FileReadsBackAndDamageIsRefused) {
  std::vector<RememberedIdentity> entries = {{"urn:uuid:1", P("\xA3ucja", "50% Lis", 29, 2, 0)},
                                             {"u 2", kJan}};
  std::string text = FormatExportIdentities("/home/ola/urodziny.ics", entries);
  Result<std::vector<RememberedIdentity>> back = ParseExportIdentities(text, "ids");
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, entries);
  for (const char* damaged : {"", "solberiantus export identities 2\noutput x\n",
                              "solberiantus export identities 1\noutput x\nu Jan K % 1 2\n",
                              "solberiantus export identities 1\noutput x\n% Jan K % 1 2 3\n"}) {
    Result<std::vector<RememberedIdentity>> read = ParseExportIdentities(damaged, "ids");
    ASSERT_FALSE(read.ok()) << damaged;
    EXPECT_EQ(read.error().status, 65);
  }
}

// The UID of an event in an iCalendar text, for the person named.
std::string UidOf(const std::string& ics, const std::string& name) {
  size_t summary = ics.find("SUMMARY:Urodziny " + name);
  size_t begin = ics.rfind("BEGIN:VEVENT", summary);
  size_t uid = ics.find("UID:", begin);
  return ics.substr(uid + 4, ics.find("\r\n", uid) - uid - 4);
}

TEST(ExportIdentities, CorrectedDateKeepsTheEventsUidWithAnOutputFile) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", Concat({RecordBytes("Jan", "Kowalski", "", 15, 3, 1980),
                                            RecordBytes("Ewa", "Lis", "", 3, 4, 1970)}));
  ASSERT_EQ(
      Cli({"export", "--format", "ics", "-o", "out.ics", "--file", "urodziny.dat"}, dir).status, 0);
  Bytes first = ReadBytes(dir + "/out.ics");
  std::string before(first.begin(), first.end());
  CliRun plain = Cli({"export", "--format", "ics", "--file", "urodziny.dat"}, dir);
  EXPECT_EQ(UidOf(plain.output, "Jan Kowalski"),
            UidOf(before, "Jan Kowalski"));  // a first export: the content's

  WriteBytes(dir + "/urodziny.dat", Concat({RecordBytes("Jan", "Kowalski", "", 16, 3, 1980),
                                            RecordBytes("Ewa", "Lis", "", 3, 4, 1970)}));
  ASSERT_EQ(
      Cli({"export", "--format", "ics", "-o", "out.ics", "--file", "urodziny.dat"}, dir).status, 0);
  Bytes second = ReadBytes(dir + "/out.ics");
  std::string after(second.begin(), second.end());
  EXPECT_EQ(UidOf(after, "Jan Kowalski"), UidOf(before, "Jan Kowalski"));
  EXPECT_EQ(UidOf(after, "Ewa Lis"), UidOf(before, "Ewa Lis"));
  EXPECT_NE(after.find("DTSTART;VALUE=DATE:19800316"), std::string::npos) << after;
  plain = Cli({"export", "--format", "ics", "--file", "urodziny.dat"},
              dir);  // without -o: the content's
  EXPECT_NE(UidOf(plain.output, "Jan Kowalski"), UidOf(before, "Jan Kowalski"));
}

}  // namespace
