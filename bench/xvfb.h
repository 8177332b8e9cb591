// For the window benchmarks: a virtual X screen of their own, started with Xvfb.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// Starts Xvfb with one screen of the given size ("640x480"), points DISPLAY at it and
// returns its process; aborts when it does not start.
inline pid_t StartXvfb(const std::string& size) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    std::string screen = size + "x24";
    if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char number[16] = {};
  ssize_t n = read(fds[0], number, sizeof number - 1);
  close(fds[0]);
  if (n <= 0) {
    std::fprintf(stderr, "Xvfb did not start\n");
    std::abort();
  }
  std::string display = ":" + std::string(number, static_cast<size_t>(n));
  while (!display.empty() && (display.back() == '\n' || display.back() == ' ')) display.pop_back();
  setenv("DISPLAY", display.c_str(), 1);
  return pid;
}

inline void StopXvfb(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// utime + stime of a process (all its threads), in seconds.
inline double CpuSeconds(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return -1;
  char text[1024] = {};
  size_t n = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  std::string stat(text, n);
  size_t at =
      stat.rfind(')');  // the name may hold blanks; the fields follow its closing parenthesis
  if (at == std::string::npos) return -1;
  unsigned long fields[12] = {};
  // after ") ": state, then fields 4 to 15 of proc(5); utime and stime are 14 and 15
  char state = 0;
  if (std::sscanf(stat.c_str() + at + 2, "%c %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu",
                  &state, &fields[0], &fields[1], &fields[2], &fields[3], &fields[4], &fields[5],
                  &fields[6], &fields[7], &fields[8], &fields[9], &fields[10], &fields[11]) != 13)
    return -1;
  return static_cast<double>(fields[10] + fields[11]) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
