// Every writer, run as the built program, removes the temporary files that a killed run of
// itself left (".NAME.PID.N.tmp" beside what it replaces, or beside the target of a link):
// the list's writers, which hold the folder's lock, all of them; export -o and
// sync-conflict, which hold none, only those of a process that is gone. Anything else
// beside them stays.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The number of a process that has ended (and was waited for).
pid_t GonePid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

const std::string kGone = std::to_string(GonePid());
const std::string kAlive = std::to_string(getpid());

const std::string kCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ewa-lis\r\nN:Lis;Ewa;;;\r\nBDAY:1980-03-03\r\nEND:VCARD\r\n";
const std::string kOtherCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ewa-lis\r\nN:Lis;Ewka;;;\r\nBDAY:1980-03-03\r\nEND:"
    "VCARD\r\n";

struct SweepCase {
  const char* name;
  std::vector<std::string> args;   // the command, in a folder prepared as below
  std::vector<std::string> stale;  // files left by killed writers: gone afterwards
  std::vector<std::string> kept;   // files that must stay
};

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

// Beside every case: files that no writer of these made, or whose writer may be running.
const std::vector<std::string> kForeign = {".urodziny.dat.x.0.tmp", ".urodziny.dat.12.tmp",
                                           "urodziny.dat.cut-20240101-000000", ".inny.dat.1.0.tmp",
                                           ".urodziny.dat.export-0123456789abcdef.1.0"};

const SweepCase kCases[] = {
    {"Import",
     {"import", "in.vcf", "--file", "urodziny.dat"},
     {".urodziny.dat." + kAlive + ".0.tmp", ".urodziny-usuniete.dat.1.3.tmp"},
     {}},
    {"Restore",
     {"restore", "1", "--file", "urodziny.dat"},
     {".urodziny.dat.7.0.tmp", ".urodziny-usuniete.dat." + kAlive + ".1.tmp"},
     {}},
    // The kept-deleted file is a link: its writers write beside its target.
    {"RestoreWithTheKeptFileElsewhere",
     {"restore", "1", "--file", "urodziny.dat"},
     {"elsewhere/.kept.dat.7.0.tmp"},
     {"elsewhere/.other.dat.7.0.tmp"}},
    {"Recode",
     {"recode", "--from", "cp852", "--force", "--file", "urodziny.dat"},
     {".urodziny.dat.9.2.tmp"},
     {}},
    {"Sync",
     {"sync", "--vdir", "vdir", "--file", "urodziny.dat"},
     {".urodziny.dat.sync-0123456789abcdef.5.0.tmp", "vdir/.solberiantus-0001.tmp"},
     {}},
    {"ExportToAFile",
     {"export", "--format", "vcf", "-o", "out.vcf", "--file", "urodziny.dat"},
     {".out.vcf." + kGone + ".0.tmp"},
     {".out.vcf." + kAlive + ".0.tmp"}},
    {"SyncConflict",
     {"sync-conflict", "--vdir", "vdir", "a.vcf", "b.vcf"},
     {".b.vcf." + kGone + ".0.tmp"},
     {".b.vcf." + kAlive + ".0.tmp"}},
};

class StaleTemporaries : public testing::TestWithParam<SweepCase> {};

TEST_P(StaleTemporaries, TheWriterRemovesItsOwnAndNothingElse) {
  const SweepCase& c = GetParam();
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", RecordBytes("Jan", "Kot", "", 1, 2, 1990));
  fs::create_directory(dir + "/vdir");
  fs::create_directory(dir + "/elsewhere");
  Bytes deleted = RecordBytes("Ola", "Nowak", "", 5, 6, 0);
  if (std::string(c.name) == "RestoreWithTheKeptFileElsewhere") {
    WriteBytes(dir + "/elsewhere/kept.dat", deleted);
    fs::create_symlink("elsewhere/kept.dat", dir + "/urodziny-usuniete.dat");
  } else {
    WriteBytes(dir + "/urodziny-usuniete.dat", deleted);
  }
  WriteBytes(dir + "/in.vcf", Text(kCard));
  WriteBytes(dir + "/a.vcf", Text(kCard));
  WriteBytes(dir + "/b.vcf", Text(kOtherCard));
  std::vector<std::string> kept = kForeign;
  kept.insert(kept.end(), c.kept.begin(), c.kept.end());
  for (const std::string& name : c.stale) WriteBytes(dir + "/" + name, {1, 2, 3});
  for (const std::string& name : kept) WriteBytes(dir + "/" + name, {4, 5, 6});

  CliRun run = Cli(c.args, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  for (const std::string& name : c.stale) EXPECT_FALSE(fs::exists(dir + "/" + name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(ReadBytes(dir + "/" + name), (Bytes{4, 5, 6}));
}

INSTANTIATE_TEST_SUITE_P(Writers, StaleTemporaries, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SweepCase>& param) {
                           return param.param.name;
                         });

}  // namespace
