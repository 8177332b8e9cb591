// The sync's state file: its lines written out and read back, and damaged files refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/sync/sync_state.h"
#include "tests/support/support.h"

namespace {

TEST(SyncState, WritesOneLineAPairWithTextsAsWords) {
  SyncState state;
  state.pairs = {
      {1, {"Jan", "Kowalski", "", 15, 3, 1980}, "a b.vcf", {"Jan", "Kowalski", "", 15, 3, 1980}},
      {0,
       {"\xA3\xF3\x64\xBC", "50%", "", 29, 2, 0},
       "x.vcf",
       {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "50%", "", 29, 2, 0}},
  };
  state.history.sightings = {{0x0123456789ABCDEF, 0xFEDCBA9876543210}, {1, 2}};
  state.history.retired = {{"a b.vcf", 0xA5}};
  std::string text = FormatSyncState("/home/ola/ksi\xC4\x85\xC5\xBCka", state);
  EXPECT_EQ(text,
            "solberiantus sync state 2\n"
            "folder /home/ola/ksi%C4%85%C5%BCka\n"
            "list 0123456789ABCDEF FEDCBA9876543210\n"
            "list 0000000000000001 0000000000000002\n"
            "retired a%20b.vcf 00000000000000A5\n"
            "1 a%20b.vcf Jan Kowalski % 15 3 1980 Jan Kowalski % 15 3 1980\n"
            "0 x.vcf %A3%F3d%BC 50%25 % 29 2 0 %C5%81%C3%B3d%C5%BA 50%25 % 29 2 0\n");
  Result<SyncState> back = ParseSyncState(text, "state");
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, state);
}

// A state written before the history was kept still reads: its pairs, and no history.
TEST(SyncState, FirstVersionReadsWithoutHistory) {
  Result<SyncState> back = ParseSyncState(
      "solberiantus sync state 1\nfolder /x\n2 j.vcf Jan K % 1 2 1990 Jan K % 1 2 1990\n", "state");
  ASSERT_TRUE(back.ok()) << back.error().message;
  ASSERT_EQ(back->pairs.size(), 1u);
  EXPECT_EQ(back->pairs[0].number, 2u);
  EXPECT_EQ(back->pairs[0].file, "j.vcf");
  EXPECT_TRUE(back->history.sightings.empty() && back->history.retired.empty());
}

struct DamagedCase {
  const char* name;
  std::string text;
};

const DamagedCase kDamaged[] = {
    {"Empty", ""},
    {"OtherHeader", "solberiantus sync state 3\nfolder /x\n"},
    {"ShortHash", "solberiantus sync state 2\nfolder /x\nlist 12 0000000000000002\n"},
    {"HistoryAfterPairs",
     "solberiantus sync state 2\nfolder /x\n1 a.vcf J K % 1 1 0 J K % 1 1 0\nretired a.vcf "
     "0000000000000001\n"},
    {"NoFolder", "solberiantus sync state 1\n"},
    {"CutShort", "solberiantus sync state 1\nfolder /x\n1 a.vcf Jan"},
    {"TooFewWords", "solberiantus sync state 1\nfolder /x\n1 a.vcf Jan Kowalski % 15 3 1980\n"},
    {"BadEscape", "solberiantus sync state 1\nfolder /x\n1 a.vcf J%G1 K % 1 1 0 J K % 1 1 0\n"},
    {"NumberTooBig", "solberiantus sync state 1\nfolder /x\n1 a.vcf J K % 70000 1 0 J K % 1 1 0\n"},
};

class SyncStateDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(SyncStateDamaged, IsRefusedAsData) {
  Result<SyncState> read = ParseSyncState(GetParam().text, "state");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().status, 65);
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncStateDamaged, testing::ValuesIn(kDamaged),
                         [](const testing::TestParamInfo<DamagedCase>& p) { return p.param.name; });

TEST(SyncState, PathIsBesideTheListAndDiffersByFolder) {
  std::string a = SyncStatePath("/home/ola/.local/share/solberiantus/urodziny.dat", "/home/ola/a");
  std::string b = SyncStatePath("/home/ola/.local/share/solberiantus/urodziny.dat", "/home/ola/b");
  EXPECT_EQ(a.rfind("/home/ola/.local/share/solberiantus/urodziny.dat.sync-", 0), 0u);
  EXPECT_EQ(a.size(),
            std::string("/home/ola/.local/share/solberiantus/urodziny.dat.sync-").size() + 16);
  EXPECT_NE(a, b);
}

// No file and an empty one (a first write killed before its rename) are both no state; a
// written state is private and reads back.
TEST(SyncState, FileReadAndWritten) {
  std::string path = MakeTempDir() + "/urodziny.dat.sync-0";
  Result<SyncState> none = ReadSyncState(path);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, SyncState{});
  WriteBytes(path, {});
  Result<SyncState> empty = ReadSyncState(path);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, SyncState{});
  std::remove(path.c_str());
  SyncState pairs{{{3, {"Ola", "", "", 1, 1, 0}, "o.vcf", {"Ola", "", "", 1, 1, 0}}},
                  {{{5, 6}}, {}}};
  ASSERT_TRUE(WriteSyncState(path, "/x", pairs).ok());
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  Result<SyncState> back = ReadSyncState(path);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, pairs);
}

}  // namespace
