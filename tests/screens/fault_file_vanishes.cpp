// Fault: the data file removed, or replaced by a folder, while the program runs: between
// screens, during the editor's saving notice, and while the list browser holds it open.
// The runner is held at the chosen key wait while the test changes the file: at the write
// of that wait's shot (shots are written as each key wait begins), or for the saving
// notice at the frame written as that pause begins, however slowly it runs. The browser goes
// on with the file it holds open; the next screen that opens the file by its name ends the
// program with the right report. The original file, moved aside, must be untouched, and
// nothing may be created in its place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "tests/screens/fault_run.h"

namespace {

namespace fs = std::filesystem;

enum class Change { kRemoved, kFolder };

struct VanishCase {
  const char* name;
  const char* before;  // keys from the main menu to the wait where the file goes
  int waitNumber;      // that key wait, counted from 1 (its shot's number); 0: the saving notice
  const char* after;   // keys from there on
  Change change;
  int status;
  const char* location;  // where the report says the failing open is
};

static constexpr VanishCase kVanishCases[] = {
    // name                        before                                                    wait  after                                        change            status  location
    {"RemovedBetweenScreens", "enter esc", 3, "enter", Change::kRemoved, 2, "0A47:0136"},
    {"FolderBetweenScreens", "enter esc", 3, "enter", Change::kFolder, 5, "0A47:0136"},
    {"RemovedWhileBrowsing", "down enter down enter", 5,
     "down down down down down down down down down down down down down down down down down down "
     "down down down down enter",
     Change::kRemoved, 2, "0C02:0021"},
    {"FolderWhileBrowsingToDelete", "down enter down down enter", 6, "down enter", Change::kFolder,
     5, "0C02:013D"},
    {"RemovedInTheEditor", "down enter enter down down down down down down", 10, "enter",
     Change::kRemoved, 2, "0C02:00D1"},
    {"FolderInTheEditor", "down enter down enter enter down down down down down down", 12, "enter",
     Change::kFolder, 5, "0C02:0079"},
    {"RemovedDuringSavingNotice", "down enter enter down down down down down down enter", 0, "",
     Change::kRemoved, 2, "0C02:00D1"},
};

// Holds the runner at its write of one picture file: the file is made a FIFO whose pipe
// is already full, so the runner, once it has opened it, waits in its first write until
// the test lets it go. The test sees it arrive by the FIFO among the runner's open files.
class HeldPicture {
 public:
  explicit HeldPicture(const std::string& path) : path_(path) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (reader_ < 0 || writer_ < 0 || fstat(reader_, &info) != 0) return;
    fifo_ = info;
    fcntl(writer_, F_SETPIPE_SZ, 4096);  // the smallest pipe: a few bytes fill it
    const char fill[4096] = {};
    for (size_t chunk : {sizeof fill, size_t{1}})
      while (write(writer_, fill, chunk) > 0) {
      }
    ready_ = errno == EAGAIN;
  }
  HeldPicture(const HeldPicture&) = delete;
  HeldPicture& operator=(const HeldPicture&) = delete;
  ~HeldPicture() {
    if (writer_ >= 0) close(writer_);
    if (reader_ >= 0) close(reader_);
  }

  bool Ready() const { return ready_; }

  // Waits until the runner has the FIFO open, and so waits in its write; false when the
  // runner ends first or seconds pass. (Until the child has become the runner, it holds
  // this test's own ends of the FIFO.)
  bool AwaitRunner(pid_t pid, int seconds) const {
    const std::string process = "/proc/" + std::to_string(pid);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code error;
      bool runner = !fs::equivalent(process + "/exe", "/proc/self/exe", error) && !error;
      for (const fs::directory_entry& fd :
           fs::directory_iterator(runner ? process + "/fd" : "", error)) {
        struct stat info {};
        if (stat(fd.path().c_str(), &info) == 0 && info.st_dev == fifo_.st_dev &&
            info.st_ino == fifo_.st_ino)
          return true;
      }
      siginfo_t ended{};
      if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          ended.si_pid == pid)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // Lets the runner write the picture (which nobody reads) and go on. The FIFO goes first,
  // so that a runner that has not come to it yet writes a file of its own and never waits.
  void Release() {
    unlink(path_.c_str());
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
    if (reader_ < 0) return;
    fcntl(reader_, F_SETFL, fcntl(reader_, F_GETFL) & ~O_NONBLOCK);
    char buffer[4096];
    ssize_t n;
    while ((n = read(reader_, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    }
    close(reader_);
    reader_ = -1;
  }

 private:
  std::string path_;
  int reader_ = -1;
  int writer_ = -1;
  struct stat fifo_ {};
  bool ready_ = false;
};

Bytes People(int count) {
  Bytes file;
  for (int i = 1; i <= count; ++i) {
    Bytes one = RecordBytes("Imie" + std::to_string(i), "Nazw" + std::to_string(i), "", 1, 1, 1980);
    file.insert(file.end(), one.begin(), one.end());
  }
  return file;
}

// The frame the runner writes as the editor's 400 ms saving pause begins, for these keys:
// the pauses that take time, counted through a run that does not wait.
std::string SavingNoticeFrame(const std::string& keys) {
  FaultOutcome dry =
      RunWithFault({FaultDir(People(30)), {"--keys", keys, "--today", "2024-09-15"}});
  int pauses = 0;
  for (const std::string& line : dry.trace) {
    if (line.compare(0, 8, "PauseMs ") != 0 || line == "PauseMs 0") continue;
    ++pauses;
    if (line == "PauseMs 400") {
      char name[32];
      std::snprintf(name, sizeof name, "/frames/p%04d.png", pauses);
      return name;
    }
  }
  ADD_FAILURE() << "no saving pause for keys " << keys;
  return "/frames/none";
}

// Cases print as their names in test listings.
void PrintTo(const VanishCase& c, std::ostream* out) { *out << c.name; }

class FileVanishes : public ::testing::TestWithParam<VanishCase> {};

TEST_P(FileVanishes, NextOpenReportsItAndNothingIsLost) {
  const VanishCase& c = GetParam();
  const Bytes start = People(30);
  const std::string dir = FaultDir(start);
  const std::string data = dir + "/urodziny.dat";
  const std::string aside = dir + "/urodziny.bak";
  const bool atNotice = c.waitNumber == 0;
  const std::string keys =
      std::string(c.before) + (atNotice ? "" : " " + std::string(c.after)) + " esc";
  char shot[32];
  std::snprintf(shot, sizeof shot, "/shots/%04d.png", c.waitNumber);
  const std::string trigger = dir + (atNotice ? SavingNoticeFrame(keys) : std::string(shot));

  fs::create_directory(dir + (atNotice ? "/frames" : "/shots"));
  HeldPicture held(trigger);
  ASSERT_TRUE(held.Ready()) << "cannot make " << trigger << " a full FIFO";
  bool changedThere = false;
  FaultRun run{dir, {"--keys", keys, "--shots", dir + "/shots", "--today", "2024-09-15"}};
  if (atNotice) run.options.insert(run.options.end(), {"--frames", dir + "/frames"});
  FaultOutcome outcome = RunWithFault(run, [&](pid_t pid) {
    if (held.AwaitRunner(pid, 60)) {
      fs::rename(data, aside);
      if (c.change == Change::kFolder) fs::create_directory(data);
      changedThere = true;
    }
    held.Release();
  });

  ASSERT_TRUE(changedThere) << "the runner never came to the key wait or pause of " << trigger;
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.output, Report(c.status, c.location));
  ASSERT_FALSE(outcome.trace.empty());
  EXPECT_EQ(outcome.trace.back(), "Exit " + std::to_string(c.status));
  EXPECT_EQ(ReadBytes(aside), start) << "the file moved aside was changed";
  if (c.change == Change::kRemoved) {
    EXPECT_FALSE(fs::exists(data)) << "a data file was created";
  } else {
    EXPECT_TRUE(fs::is_directory(data) && fs::is_empty(data)) << "the folder was changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Fault, FileVanishes, ::testing::ValuesIn(kVanishCases),
                         [](const ::testing::TestParamInfo<VanishCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
