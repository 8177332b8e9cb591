// The fault tests' way of starting the runner: in the background, under a file-size limit
// or as an unprivileged user, with standard output, standard error and the trace caught
// through pipes (so a file-size limit cannot cut them short).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/support.h"

struct FaultRun {
  std::string dir;                   // the runner's current folder
  std::vector<std::string> options;  // after the runner's name; the trace is added
  rlim_t fileSizeLimit =
      RLIM_INFINITY;      // RLIMIT_FSIZE; SIGXFSZ left as it comes, the program's to handle
  bool asNobody = false;  // user and group 65534 (when started as root)
};

struct FaultOutcome {
  int status = -1;  // exit status, or 128 + signal
  std::string output;
  std::string errors;
  std::vector<std::string> trace;
};

constexpr uid_t kNobody = 65534;

// The statuses the fault run's child ends with when it cannot set the run up, each its own and
// none the runner's: only kCannotBecomeNobody may make a test skip; the others fail it.
constexpr int kFixtureNoFolder = 121;     // chdir into the run's folder failed
constexpr int kFixtureNoLimit = 122;      // setrlimit of the file size failed
constexpr int kCannotBecomeNobody = 123;  // the change to user 65534 failed

// Everything from fd until its writers are gone.
inline void DrainInto(int fd, std::string* text) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
}

// Starts the runner, calls during(pid) (when given) while it runs, and waits for its end.
inline FaultOutcome RunWithFault(const FaultRun& run,
                                 const std::function<void(pid_t)>& during = {}) {
  int out[2], err[2], trace[2];
  FaultOutcome outcome;
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(trace, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return outcome;
  }
  std::string runner = SOL_RUNNER;
  if (run.asNobody) {  // the build folder may be out of the other user's reach: run a copy
    runner = run.dir + "/solberiantus-headless";
    std::filesystem::copy_file(SOL_RUNNER, runner,
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::vector<std::string> argv = {runner, "--trace", "/dev/fd/3"};
  argv.insert(argv.end(), run.options.begin(), run.options.end());
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    dup2(trace[1], 3);
    if (chdir(run.dir.c_str()) != 0) _exit(kFixtureNoFolder);
    if (run.fileSizeLimit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_DFL);  // the program itself must keep the signal from tearing a record
      struct rlimit limit = {run.fileSizeLimit, run.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kFixtureNoLimit);
    }
    // the runner opens the trace pipe again by its name, so the other user must own it
    if (run.asNobody && (fchown(3, kNobody, kNobody) != 0 || setgroups(0, nullptr) != 0 ||
                         setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(kCannotBecomeNobody);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  close(trace[1]);
  std::string traceText;
  std::thread outReader(DrainInto, out[0], &outcome.output);
  std::thread errReader(DrainInto, err[0], &outcome.errors);
  std::thread traceReader(DrainInto, trace[0], &traceText);
  if (during && pid > 0) during(pid);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  outReader.join();
  errReader.join();
  traceReader.join();
  outcome.status = WIFEXITED(status)     ? WEXITSTATUS(status)
                   : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                         : -1;
  EXPECT_NE(outcome.status, kFixtureNoFolder) << "the fault run could not enter " << run.dir;
  EXPECT_NE(outcome.status, kFixtureNoLimit) << "the fault run could not set its file-size limit";
  std::istringstream lines(traceText);
  for (std::string line; std::getline(lines, line);) outcome.trace.push_back(line);
  return outcome;
}

// A folder for one fault run, with the driver and font files and the data file given.
inline std::string FaultDir(const Bytes& dataFile) {
  std::string dir = MakeTempDir();
  std::filesystem::copy(SourcePath("bgi"), dir + "/bgi", std::filesystem::copy_options::recursive);
  WriteBytes(dir + "/urodziny.dat", dataFile);
  return dir;
}

// Waits until path exists, for at most seconds; false when it never appeared.
inline bool AwaitFile(const std::string& path, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The report FileError writes for error number and location seg:off.
inline std::string Report(int number, const char* location) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %s.\r\n", number, location);
  return text;
}

// Keys after the intro, from the main menu.
inline const std::string kKeysToList = "down enter";  // "Edytuj spis urodzin"
inline const std::string kKeysEditorToOk =
    "down down down down down down";  // in the editor, to "OK"
