// The first run from a terminal, before the window ever made the list: readers say there is
// no list yet and list nothing (status 0), a list named with --file must exist (66), and a
// writer makes the folder and the list as the launcher does, saying so once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

struct FreshHome {
  std::string home = MakeTempDir();
  std::string data = home + "/.local/share";
  std::string list = data + "/solberiantus/urodziny.dat";
  FreshHome() {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
  }
};

TEST(FirstRun, ReadersSayThereIsNoListYet) {
  FreshHome h;
  struct Reader {
    std::vector<std::string> args;
    std::string output;
  };
  for (const Reader& r :
       {Reader{{"upcoming"}, ""}, Reader{{"upcoming", "--json"}, "[]\n"}, Reader{{"remind"}, ""}}) {
    CliRun run = Cli(r.args, h.home);
    EXPECT_EQ(run.status, 0) << r.args[0] << run.errors;
    EXPECT_EQ(run.output, r.output) << r.args[0];
    EXPECT_EQ(run.errors, "solberiantus: there is no birthday list yet (" + h.list +
                              "): start the window with 'solberiantus', or add people with "
                              "'solberiantus add' or 'solberiantus import FILE'\n");
  }
  struct stat info;
  EXPECT_NE(stat((h.data + "/solberiantus").c_str(), &info), 0) << "a reader made the folder";
  EXPECT_EQ(Cli({"upcoming", "--file", "nothere.dat"}, h.home).status, 66);
}

TEST(FirstRun, AWriterMakesTheListAsTheLauncherDoes) {
  FreshHome h;
  CliRun run = Cli({"sync", "--vdir", h.home + "/cards"}, h.home);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "solberiantus: a new, empty birthday list: " + h.list + "\n");
  struct stat info;
  ASSERT_EQ(stat((h.data + "/solberiantus").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(h.list.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 0);
  run = Cli({"sync", "--vdir", h.home + "/cards"}, h.home);  // said once: the list is there now
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(Cli({"sync", "--vdir", h.home + "/cards", "--file", "other.dat"}, h.home).status, 66);
}

}  // namespace
