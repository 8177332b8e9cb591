// Fault: SIGTERM, SIGHUP (the terminal closed) or SIGINT while the first of 100,000 records
// is being deleted (every other record moves down one place). The signal only raises the
// break flag: the delete runs to its end, and the program ends at the next key wait with
// status 255 and the break mark.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tests/screens/fault_run.h"

namespace {

constexpr int kRecords = 100000;
constexpr size_t kRecord = 774;

// Record i of the file, each one different: its number in the names and the date.
Bytes Person(int i) {
  return RecordBytes("Imie" + std::to_string(i), "Nazwisko" + std::to_string(i),
                     "Ps" + std::to_string(i % 977), static_cast<uint16_t>(i % 28 + 1),
                     static_cast<uint16_t>(i % 12 + 1), static_cast<uint16_t>(i));
}

Bytes ReadAt(int fd, off_t offset, size_t count) {
  Bytes bytes(count);
  ssize_t n = pread(fd, bytes.data(), count, offset);
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

class FaultSignal : public ::testing::TestWithParam<int> {};

TEST_P(FaultSignal, DuringADeleteTheDeleteCompletesThenTheProgramEndsWith255) {
  Bytes start;
  start.reserve(kRecords * kRecord);
  for (int i = 0; i < kRecords; ++i) {
    Bytes one = Person(i);
    start.insert(start.end(), one.begin(), one.end());
  }
  const std::string dir = FaultDir(start);
  const std::string data = dir + "/urodziny.dat";
  const Bytes second = Person(1);

  // Usun urodziny, row 1 of the browser: record 0; then more keys the program never reads.
  FaultRun run{
      dir, {"--keys", "down enter down down enter enter down down enter", "--today", "2024-09-15"}};
  bool sentDuringDelete = false;
  FaultOutcome outcome = RunWithFault(run, [&](pid_t pid) {
    int fd = open(data.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    // The delete has begun once record 1 has moved to place 0.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadAt(fd, 0, kRecord) != second && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Stopped there, so that what is seen next still holds when the signal comes.
    int stopped = 0;
    bool held =
        kill(pid, SIGSTOP) == 0 && waitpid(pid, &stopped, WUNTRACED) == pid && WIFSTOPPED(stopped);
    struct stat info {};
    // Not yet cut short at its end: the delete is still moving records.
    sentDuringDelete = held && fstat(fd, &info) == 0 &&
                       static_cast<size_t>(info.st_size) == start.size() &&
                       ReadAt(fd, 0, kRecord) == second;
    kill(pid, GetParam());  // pending until the runner goes on
    if (held) kill(pid, SIGCONT);
    close(fd);
  });

  ASSERT_TRUE(sentDuringDelete) << "the signal did not come while the delete was running";
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.output, "^C\n");
  int deleteLine = FindLine(outcome.trace, "DeleteRecordAt 0");
  ASSERT_GE(deleteLine, 0);
  EXPECT_EQ(LinesStartingWith({outcome.trace.begin() + deleteLine, outcome.trace.end()}, "WaitKey")
                .size(),
            0u)
      << "a key was read after the delete";
  EXPECT_GE(FindLine(outcome.trace, "FileClose", deleteLine), 0) << "the delete did not finish";
  EXPECT_EQ(outcome.trace.back(), "Exit 255");

  const Bytes file = ReadBytes(data);
  ASSERT_EQ(file.size(), start.size() - kRecord) << "the file was not cut by exactly one record";
  EXPECT_TRUE(std::equal(file.begin(), file.end(), start.begin() + static_cast<long>(kRecord)))
      << "records 1 to 99,999 are not at places 0 to 99,998";
}

INSTANTIATE_TEST_SUITE_P(Fault, FaultSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

}  // namespace
