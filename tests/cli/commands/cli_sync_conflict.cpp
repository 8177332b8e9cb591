// sync-conflict as vdirsyncer runs it: two versions of one card in two files and a folder.
// Both files end holding A's bytes; B lands in the folder once, under a new UID, in its own
// bytes but for that one line; whatever it cannot do leaves every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A lower-case version 4 UUID, as RFC 4122 lays it out.
bool IsUuid4(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (text[i] == '-')) return false;
    if (!dash && !((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f')))
      return false;
  }
  return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}

struct Conflict {
  std::string dir = MakeTempDir();
  std::string a = dir + "/local";
  std::string b = dir + "/server";
  std::string vdir = dir + "/vdir";

  Conflict(const std::string& aText, const std::string& bText) {
    WriteBytes(a, BytesOf(aText));
    WriteBytes(b, BytesOf(bText));
    fs::create_directory(vdir);
  }
  CliRun Run(const std::string& folder) const {
    return Cli({"sync-conflict", "--vdir", folder, a, b}, dir);
  }
  CliRun Run() const { return Run(vdir); }
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    if (fs::is_directory(vdir))
      for (const auto& entry : fs::directory_iterator(vdir))
        files[entry.path().filename()] = Text(ReadBytes(entry.path()));
    return files;
  }
};

const std::string kFolderVersion =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ewa-lis\r\nFN:Ewa Lis\r\nN:Lis;Ewa;;;\r\nNICKNAME:Ewka\r\n"
    "BDAY:1970-04-03\r\nEND:VCARD\r\n";

// The server's version, and what the folder's new card must hold, with "@" for its UID.
struct CopyCase {
  const char* name;
  std::string server;
  std::string copy;
};

class SyncConflictCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(SyncConflictCopy, BothFilesHoldAAndBIsACardOfItsOwn) {
  const CopyCase& c = GetParam();
  Conflict conflict(kFolderVersion, c.server);
  CliRun run = conflict.Run();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(Text(ReadBytes(conflict.a)), kFolderVersion);
  EXPECT_EQ(Text(ReadBytes(conflict.b)), kFolderVersion);
  std::map<std::string, std::string> folder = conflict.Folder();
  ASSERT_EQ(folder.size(), 1u);
  const std::string& name = folder.begin()->first;
  ASSERT_TRUE(name.size() > 4 && name.substr(name.size() - 4) == ".vcf") << name;
  std::string uid = name.substr(0, name.size() - 4);
  EXPECT_TRUE(IsUuid4(uid)) << uid;
  std::string expected = c.copy;
  expected.replace(expected.find('@'), 1, uid);
  EXPECT_EQ(folder.begin()->second, expected);
  EXPECT_EQ(run.output, "folder: added " + name +
                            " for the other version of ewa-lis (Ewa \"Ewcia\" Lis); "
                            "both versions are kept: delete the one you do not want\n");
  EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Versions, SyncConflictCopy,
    testing::Values(
        CopyCase{"PhoneAddedToAnEdit",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ewa-lis\r\nFN:Ewa "
                 "Lis\r\nN:Lis;Ewa;;;\r\nNICKNAME:Ewcia\r\n"
                 "TEL;TYPE=cell:+48 600 100 200\r\nBDAY:1970-04-03\r\nEND:VCARD\r\n",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:@\r\nFN:Ewa "
                 "Lis\r\nN:Lis;Ewa;;;\r\nNICKNAME:Ewcia\r\n"
                 "TEL;TYPE=cell:+48 600 100 200\r\nBDAY:1970-04-03\r\nEND:VCARD\r\n"},
        CopyCase{"LineEndsOfItsOwn",
                 "BEGIN:VCARD\nVERSION:4.0\nFN:Ewa "
                 "Lis\nN:Lis;Ewa;;;\nNICKNAME:Ewcia\nUID:ewa-lis\nBDAY:19700403\nEND:VCARD\n",
                 "BEGIN:VCARD\nVERSION:4.0\nFN:Ewa "
                 "Lis\nN:Lis;Ewa;;;\nNICKNAME:Ewcia\nUID:@\nBDAY:19700403\nEND:VCARD\n"},
        CopyCase{"FoldedUidInAGroup",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nitem1.UID:urn:uuid:0e0d6a1c-1111-\r\n "
                 "4222-8333-444455556666\r\n"
                 "FN:Ewa Lis\r\nN:Lis;Ewa;;;\r\nNICKNAME:Ewcia\r\nEND:VCARD\r\n",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nitem1.UID:@\r\nFN:Ewa "
                 "Lis\r\nN:Lis;Ewa;;;\r\nNICKNAME:Ewcia\r\n"
                 "END:VCARD\r\n"},
        CopyCase{"TwoUidsBecomeOne",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ewa-lis\r\nFN:Ewa "
                 "Lis\r\nUID:ewa-2\r\nN:Lis;Ewa;;;\r\n"
                 "NICKNAME:Ewcia\r\nEND:VCARD\r\n",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:@\r\nFN:Ewa "
                 "Lis\r\nN:Lis;Ewa;;;\r\nNICKNAME:Ewcia\r\n"
                 "END:VCARD\r\n"},
        CopyCase{
            "NoUidGetsOneAfterVersion",
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lis;Ewa\r\nNICKNAME:Ewcia\r\nEND:VCARD\r\nafter\r\n",
            "BEGIN:VCARD\r\nVERSION:2.1\r\nUID:@\r\nN:Lis;Ewa\r\nNICKNAME:Ewcia\r\nEND:"
            "VCARD\r\nafter\r\n"}),
    [](const testing::TestParamInfo<CopyCase>& param) { return std::string(param.param.name); });

TEST(SyncConflict, VersionsThatDifferOnlyInLineEndsAddNothing) {
  std::string lf = kFolderVersion;
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  Conflict conflict(kFolderVersion, lf);
  CliRun run = conflict.Run();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(conflict.Folder().empty());
  EXPECT_EQ(Text(ReadBytes(conflict.b)), kFolderVersion);
  EXPECT_EQ(run.output, "folder: both versions of ewa-lis are the same; nothing added\n");
}

// vdirsyncer asks again when its run failed after the command (the upload, say).
TEST(SyncConflict, AskedAgainItKeepsTheOneCopy) {
  std::string server =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ewa-lis\r\nFN:Ewa "
      "Lis\r\nN:Lis;Ewa;;;\r\nBDAY:1971-04-03\r\nEND:VCARD\r\n";
  Conflict conflict(kFolderVersion, server);
  ASSERT_EQ(conflict.Run().status, 0);
  std::map<std::string, std::string> first = conflict.Folder();
  ASSERT_EQ(first.size(), 1u);
  WriteBytes(conflict.b, BytesOf(server));
  CliRun again = conflict.Run();
  ASSERT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(conflict.Folder(), first);
  EXPECT_EQ(Text(ReadBytes(conflict.b)), kFolderVersion);
  EXPECT_EQ(again.output, "folder: " + first.begin()->first +
                              " already holds the other version of ewa-lis (Ewa Lis)\n");
}

TEST(SyncConflict, ATildeIsTheHomeFolder) {
  Conflict conflict(kFolderVersion,
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ewa-lis\r\nFN:Ewa Lis\r\nEND:VCARD\r\n");
  const char* home = std::getenv("HOME");
  std::string saved = home != nullptr ? home : "";
  setenv("HOME", conflict.dir.c_str(), 1);
  CliRun run = conflict.Run("~/vdir");
  if (home != nullptr)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(conflict.Folder().size(), 1u);
  EXPECT_FALSE(fs::exists(conflict.dir + "/~"));
}

TEST(SyncConflict, TextsFromTheFilesArePrintedPrintable) {
  std::string a =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ewa\x1b]0;owned\x07\r\nFN:Ewa\x1b[2J Lis\r\nEND:VCARD\r\n";
  std::string b =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ewa\x1b]0;owned\x07\r\nFN:Ewa\x1b[2J "
      "Lis\r\nBDAY:1970-04-03\r\nEND:VCARD\r\n";
  Conflict conflict(a, b);
  CliRun run = conflict.Run();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find('\x07'), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\xEF\xBF\xBD"), std::string::npos) << run.output;
}

// Anything that cannot keep both versions: a status, one message naming the file, and
// every file as it was, so that vdirsyncer stops with both edits where they were.
struct RefusalCase {
  const char* name;
  int status;
  std::string server;  // B's text; empty: no such file
  std::string folder;  // the --vdir given, relative to the test's folder
  std::string named;   // what the message must name
  bool folderIsAFile = false;
};

class SyncConflictRefusal : public testing::TestWithParam<RefusalCase> {};

const std::string kServerEdit =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ewa-lis\r\nFN:Ewa "
    "Lis\r\nN:Lis;Ewa;;;\r\nBDAY:1971-04-03\r\nEND:VCARD\r\n";

TEST_P(SyncConflictRefusal, NothingChanges) {
  const RefusalCase& c = GetParam();
  Conflict conflict(kFolderVersion, c.server);
  if (c.server.empty()) fs::remove(conflict.b);
  if (c.folderIsAFile) WriteBytes(conflict.dir + "/" + c.folder, BytesOf("not a folder"));
  CliRun run = conflict.Run(conflict.dir + "/" + c.folder);
  EXPECT_EQ(run.status, c.status) << run.errors;
  EXPECT_EQ(Text(ReadBytes(conflict.a)), kFolderVersion);
  if (!c.server.empty()) {
    EXPECT_EQ(Text(ReadBytes(conflict.b)), c.server);
  }
  EXPECT_TRUE(conflict.Folder().empty());
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors.rfind("solberiantus: ", 0), 0u) << run.errors;
  EXPECT_NE(run.errors.find(conflict.dir + "/" + c.named), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncConflictRefusal,
    testing::Values(RefusalCase{"NotAVCard", 65, "Ewa Lis, 3 April\r\n", "vdir", "server"},
                    RefusalCase{"TwoVCards", 65, kServerEdit + kServerEdit, "vdir", "server"},
                    RefusalCase{"NoSuchVersion", 66, "", "vdir", "server"},
                    RefusalCase{"NoSuchFolder", 73, kServerEdit, "gone", "gone"},
                    RefusalCase{"FolderIsAFile", 73, kServerEdit, "plain", "plain", true}),
    [](const testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

// A folder it may not write in: as root, the command runs as user 65534 (root writes anywhere).
TEST(SyncConflict, AFolderItMayNotWriteInChangesNothing) {
  Conflict conflict(kFolderVersion, kServerEdit);
  fs::permissions(conflict.dir, fs::perms(0777));
  fs::permissions(conflict.a, fs::perms(0666));
  fs::permissions(conflict.b, fs::perms(0666));
  fs::permissions(conflict.vdir, fs::perms(0555));
  std::string program =
      conflict.dir + "/solberiantus-cli";  // the build folder may be out of its reach
  fs::copy_file(SOL_CLI, program);
  fs::permissions(program, fs::perms(0755));
  std::vector<std::string> argv = {program,       "sync-conflict", "--vdir",
                                   conflict.vdir, conflict.a,      conflict.b};
  if (geteuid() == 0)
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  std::string output, errors;
  int status = RunCommand(argv, conflict.dir, &output, &errors);
  EXPECT_EQ(status, 73) << errors;
  EXPECT_NE(errors.find(conflict.vdir + ": cannot keep the other version there"), std::string::npos)
      << errors;
  EXPECT_EQ(Text(ReadBytes(conflict.b)), kServerEdit);
  EXPECT_TRUE(conflict.Folder().empty());
}

TEST(SyncConflict, UsageErrors) {
  Conflict conflict(kFolderVersion, kServerEdit);
  EXPECT_EQ(Cli({"sync-conflict", "--vdir", conflict.vdir, conflict.a}, conflict.dir).status, 64);
  EXPECT_EQ(Cli({"sync-conflict", conflict.a, conflict.b}, conflict.dir).status, 64);
  EXPECT_EQ(Text(ReadBytes(conflict.b)), kServerEdit);
}

}  // namespace
