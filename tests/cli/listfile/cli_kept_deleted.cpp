// The kept-deleted file beside the list, and the deleted and restore commands, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/listfile/side_files.h"
#include "tests/support/support.h"

namespace {

const std::string kCli = SOL_CLI;

// A record with bytes after its texts that the window never shows: they must survive.
Bytes WithSlack(Bytes record, uint8_t mark) {
  record[100] = mark;
  record[700] = mark;
  return record;
}

const Bytes kJan = WithSlack(RecordBytes("Jan", "Kowalski", "Janek", 15, 9, 1970), 0xA1);
const Bytes kOla = WithSlack(RecordBytes("Ola", "Nowak", "", 1, 2, 0), 0xB2);

std::span<const uint8_t, kRecordSize> View(const Bytes& bytes) {
  return std::span<const uint8_t, kRecordSize>(bytes.data(), kRecordSize);
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(KeptDeletedTest, AppendsListsAndRemovesByteForByte) {
  std::string dir = MakeTempDir();
  std::string list = dir + "/urodziny.dat";
  std::string kept = dir + "/urodziny-usuniete.dat";
  EXPECT_EQ(KeptDeletedPath(list), kept);
  Result<std::vector<std::vector<uint8_t>>> none = ReadKept(list);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());

  ASSERT_TRUE(KeepDeleted(list, View(kJan)).ok());
  EXPECT_EQ(ModeOf(kept), 0600u);
  ASSERT_TRUE(KeepDeleted(list, View(kOla)).ok());
  EXPECT_EQ(ReadBytes(kept), Concat({kJan, kOla}));
  Result<std::vector<std::vector<uint8_t>>> both = ReadKept(list);
  ASSERT_TRUE(both.ok());
  ASSERT_EQ(both->size(), 2u);
  EXPECT_EQ((*both)[1], kOla);

  chmod(kept.c_str(), 0640);
  Status missing = RemoveKept(list, 3);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(ReadBytes(kept), Concat({kJan, kOla}));
  ASSERT_TRUE(RemoveKept(list, 1).ok());
  EXPECT_EQ(ReadBytes(kept), kOla);
  EXPECT_EQ(ModeOf(kept), 0640u);  // the file keeps its mode
}

// The kept file is replaced whole: a symbolic link to it stays a link, and a file that root
// rewrites for its owner stays the owner's.
TEST(KeptDeletedTest, RemovingKeepsTheLinkAndTheOwner) {
  std::string dir = MakeTempDir();
  std::string list = dir + "/urodziny.dat";
  WriteBytes(dir + "/elsewhere.dat", Concat({kJan, kOla}));
  ASSERT_EQ(symlink("elsewhere.dat", (dir + "/urodziny-usuniete.dat").c_str()), 0);
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((dir + "/elsewhere.dat").c_str(), 4321, 4322), 0);
  }
  ASSERT_TRUE(RemoveKept(list, 2).ok());
  struct stat info {};
  ASSERT_EQ(lstat((dir + "/urodziny-usuniete.dat").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadBytes(dir + "/elsewhere.dat"), kJan);
  ASSERT_EQ(stat((dir + "/elsewhere.dat").c_str(), &info), 0);
  if (root) {
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
  }
}

TEST(KeptDeletedTest, AppendsAfterTheLastWholeRecord) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny-usuniete.dat", Concat({kJan, Bytes(10, 0xEE)}));
  ASSERT_TRUE(KeepDeleted(dir + "/urodziny.dat", View(kOla)).ok());
  EXPECT_EQ(ReadBytes(dir + "/urodziny-usuniete.dat"), Concat({kJan, kOla}));
}

TEST(DeletedCommandTest, ListsNewestLast) {
  std::string dir = MakeTempDir();
  std::string list = dir + "/urodziny.dat";
  WriteBytes(list, {});
  std::string output, errors;
  EXPECT_EQ(RunCommand({kCli, "deleted", "--file", list}, dir, &output, &errors), 0) << errors;
  EXPECT_EQ(output, "no deleted people are kept in " + dir + "/urodziny-usuniete.dat\n");
  WriteBytes(dir + "/urodziny-usuniete.dat", Concat({kJan, kOla}));
  EXPECT_EQ(RunCommand({kCli, "deleted", "--file", list}, dir, &output, &errors), 0) << errors;
  EXPECT_EQ(output, "kept in " + dir +
                        "/urodziny-usuniete.dat, newest last:\n"
                        "   1  15.09.1970  Jan \"Janek\" Kowalski\n"
                        "   2  01.02  Ola Nowak\n");
}

TEST(RestoreCommandTest, PutsThePersonBackAtTheEnd) {
  std::string dir = MakeTempDir();
  std::string list = dir + "/urodziny.dat";
  Bytes ewa = RecordBytes("Ewa", "Lis", "", 3, 3, 1980);
  WriteBytes(list, ewa);
  WriteBytes(dir + "/urodziny-usuniete.dat", Concat({kJan, kOla}));
  std::string output, errors;
  ASSERT_EQ(RunCommand({kCli, "restore", "1", "--file", list}, dir, &output, &errors), 0) << errors;
  EXPECT_EQ(output, "restored Jan \"Janek\" Kowalski as person 2 of the list\n");
  EXPECT_EQ(ReadBytes(list), Concat({ewa, kJan}));
  EXPECT_EQ(ReadBytes(dir + "/urodziny-usuniete.dat"), kOla);

  EXPECT_EQ(RunCommand({kCli, "restore", "2", "--file", list}, dir, &output, &errors), 64);
  EXPECT_EQ(RunCommand({kCli, "restore", "0", "--file", list}, dir, &output, &errors), 64);
  EXPECT_EQ(RunCommand({kCli, "restore", "--file", list}, dir, &output, &errors), 64);
  EXPECT_EQ(ReadBytes(list), Concat({ewa, kJan}));
  EXPECT_EQ(ReadBytes(dir + "/urodziny-usuniete.dat"), kOla);
}

// The append goes after the list's last whole record; a cut record's bytes there are kept
// in a side file first, exactly.
TEST(RestoreCommandTest, KeepsACutRecordBeforeTheAppend) {
  std::string dir = MakeTempDir();
  std::string list = dir + "/urodziny.dat";
  Bytes ewa = RecordBytes("Ewa", "Lis", "", 3, 3, 1980);
  Bytes cut(kOla.begin(), kOla.begin() + 100);
  WriteBytes(list, Concat({ewa, cut}));
  WriteBytes(dir + "/urodziny-usuniete.dat", kJan);
  std::string output, errors;
  ASSERT_EQ(RunCommand({kCli, "restore", "1", "--file", list}, dir, &output, &errors), 0) << errors;
  EXPECT_EQ(ReadBytes(list), Concat({ewa, kJan}));
  std::vector<std::string> sides;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().rfind("urodziny.dat.cut-", 0) == 0)
      sides.push_back(entry.path());
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(ReadBytes(sides[0]), cut);
  EXPECT_EQ(output,
            "restored Jan \"Janek\" Kowalski as person 2 of the list\n"
            "the 100 bytes of a cut record at its end were kept in " +
                sides[0] + "\n");
}

// The companion's writers refuse while the folder's lock is held (here by this test, as a
// window would hold it) and change nothing.
TEST(RestoreCommandTest, RefusedWhileTheListIsHeld) {
  std::string dir = MakeTempDir();
  std::string list = dir + "/urodziny.dat";
  WriteBytes(list, kOla);
  WriteBytes(dir + "/urodziny-usuniete.dat", kJan);
  int held = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  std::string output, errors;
  EXPECT_EQ(RunCommand({kCli, "restore", "1", "--file", list}, dir, &output, &errors), 75);
  EXPECT_EQ(errors, "solberiantus: the list in " + dir + " is already open in another window\n");
  EXPECT_EQ(ReadBytes(list), kOla);
  EXPECT_EQ(ReadBytes(dir + "/urodziny-usuniete.dat"), kJan);
  close(held);
  EXPECT_EQ(RunCommand({kCli, "restore", "1", "--file", list}, dir, &output, &errors), 0) << errors;
  EXPECT_EQ(ReadBytes(list), Concat({kOla, kJan}));
}

}  // namespace
