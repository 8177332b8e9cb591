// The runner is the window program on another device: it takes the same lock on its
// folder, so beside a holder it ends with 75 having done nothing, and after the holder
// has gone it runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/support.h"

namespace {

TEST(RunnerLock, RefusedBesideAHolderAndRunsAfterIt) {
  std::string dir = MakeTempDir();
  std::filesystem::copy(SourcePath("bgi"), dir + "/bgi", std::filesystem::copy_options::recursive);
  Bytes list = RecordBytes("Anna", "Kowalska", "", 3, 1, 1984);
  WriteBytes(dir + "/urodziny.dat", list);
  int held = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

  // Keys that would delete the person at once, if the runner got that far.
  std::vector<std::string> argv = {SOL_RUNNER, "--today", "2024-09-15", "--keys",
                                   "down enter down down enter enter"};
  std::string output, errors;
  EXPECT_EQ(RunCommand(argv, dir, &output, &errors), 75);
  EXPECT_EQ(output, "");
  EXPECT_EQ(errors, "solberiantus: the list in " + dir + " is already open in another window\n");
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), list);
  EXPECT_FALSE(FileExists(dir + "/urodziny-usuniete.dat"));

  close(held);
  EXPECT_EQ(RunCommand(argv, dir, &output, &errors), 250) << errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Bytes{});
  EXPECT_EQ(ReadBytes(dir + "/urodziny-usuniete.dat"), list);
}

}  // namespace
