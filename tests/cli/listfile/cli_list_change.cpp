// ListChange, the one way people are added to the list: after the last whole record, a cut
// record's bytes kept aside first, nothing left changed (list or side file) unless the
// change is committed, refused while a window holds the folder. Byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/listfile/list_change.h"
#include "cli/listfile/output_file.h"

// The test support's file helpers (tests/support/support.h, linked in), declared here: that
// header's RecordBytes, a record's layout, would meet the list's RecordBytes, a span.
using Bytes = std::vector<uint8_t>;
Bytes Concat(const std::vector<Bytes>& parts);
void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);
std::string MakeTempDir();

namespace {

namespace fs = std::filesystem;

// A record laid out byte by byte: a one-letter first name, a last name "Kot", the date.
Bytes Person(char initial, uint16_t day, uint16_t month, uint16_t year) {
  Bytes record(774, 0);
  record[0] = 1;
  record[1] = static_cast<uint8_t>(initial);
  record[256] = 3;
  record[257] = 'K';
  record[258] = 'o';
  record[259] = 't';
  record[600] = 0x5A;  // a byte after a text, which the window never shows: kept all the same
  for (auto [at, value] : {std::pair{768, day}, {770, month}, {772, year}}) {
    record[at] = static_cast<uint8_t>(value & 0xFF);
    record[at + 1] = static_cast<uint8_t>(value >> 8);
  }
  return record;
}

const Bytes kJan = Person('J', 1, 2, 1990);
const Bytes kOla = Person('O', 5, 6, 0);
const Bytes kCut = Bytes(kOla.begin(), kOla.begin() + 100);  // a record cut short

std::vector<std::string> SideFiles(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("urodziny.dat.cut-"))
      found.push_back(entry.path());
  return found;
}

// n records, each told apart by its day.
Bytes People(int n) {
  std::vector<Bytes> people;
  for (int i = 0; i < n; ++i)
    people.push_back(Person('P', static_cast<uint16_t>(1 + i % 28), 3, 2000));
  return Concat(people);
}

struct AppendCase {
  const char* name;
  Bytes before;  // the list
  Bytes added;   // whole records
  bool commit;
  Bytes after;  // the list afterwards
  Bytes kept;   // the side file's bytes; none expected when empty
};

void PrintTo(const AppendCase& c, std::ostream* out) { *out << c.name; }

const int kMany = static_cast<int>(kBlockRecords) + 5;  // more than one block is written

const AppendCase kCases[] = {
    {"AfterAWholeList", kJan, kOla, true, Concat({kJan, kOla}), {}},
    {"OverACutRecordKeptFirst", Concat({kJan, kCut}), kOla, true, Concat({kJan, kOla}), kCut},
    {"EmptyList", {}, Concat({kJan, kOla}), true, Concat({kJan, kOla}), {}},
    {"NotCommittedLeavesAll", Concat({kJan, kCut}), kOla, false, Concat({kJan, kCut}), {}},
    {"ManyNotCommittedLeavesAll",
     Concat({kJan, kCut}),
     People(kMany),
     false,
     Concat({kJan, kCut}),
     {}},
    {"ManyCommitted", kJan, People(kMany), true, Concat({kJan, People(kMany)}), {}},
    {"NothingAddedKeepsTheCutRecord", Concat({kJan, kCut}), {}, true, Concat({kJan, kCut}), {}},
};

class ListChangeAppend : public testing::TestWithParam<AppendCase> {};

TEST_P(ListChangeAppend, WritesExactlyThisOrNothing) {
  const AppendCase& c = GetParam();
  std::string dir = MakeTempDir();
  std::string list = dir + "/urodziny.dat";
  WriteBytes(list, c.before);
  {
    std::vector<uint32_t> seen;
    Result<ListChange> change =
        ListChange::Open(list, ListChange::Mode::kWrite,
                         [&](uint32_t number, RecordBytes) { seen.push_back(number); });
    ASSERT_TRUE(change.ok()) << change.error().message;
    uint32_t whole = static_cast<uint32_t>(c.before.size() / 774);
    EXPECT_EQ(change->Scan().records, whole);
    EXPECT_EQ(change->Scan().trailingBytes, c.before.size() % 774);
    ASSERT_EQ(seen.size(), whole);
    for (uint32_t i = 0; i < whole; ++i) EXPECT_EQ(seen[i], i + 1);
    ASSERT_TRUE(change->AppendBytes(c.added).ok());
    EXPECT_EQ(change->Added(), c.added.size() / 774);
    if (c.commit) {
      ASSERT_TRUE(change->Commit().ok());
      std::vector<std::string> sides = SideFiles(dir);
      ASSERT_EQ(sides.size(), c.kept.empty() ? 0u : 1u);
      EXPECT_EQ(change->KeptCut(), c.kept.empty() ? "" : sides[0]);
    }
  }
  EXPECT_EQ(ReadBytes(list), c.after);
  std::vector<std::string> sides = SideFiles(dir);
  ASSERT_EQ(sides.size(), c.kept.empty() ? 0u : 1u);
  if (!c.kept.empty()) {
    EXPECT_EQ(ReadBytes(sides[0]), c.kept);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListChangeAppend, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AppendCase>& param) {
                           return param.param.name;
                         });

// A write that fails part way (the file-size limit, as a full disk) puts the list back, cut
// record and all, and leaves no side file. Run in a child, which the limit binds alone.
TEST(ListChange, AFailedWriteLeavesTheListAndNoSideFile) {
  for (long room : {0L, 100L, 774L + 500L}) {
    std::string dir = MakeTempDir();
    std::string list = dir + "/urodziny.dat";
    Bytes before = Concat({kJan, kCut});
    WriteBytes(list, before);
    pid_t child = fork();
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlim_t limit = static_cast<rlim_t>(static_cast<long>(before.size()) + room);
      rlimit size{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(2);
      int code = 0;
      {  // the change ends before the child does
        Result<ListChange> change = ListChange::Open(list);
        if (!change) _exit(3);
        Status added = change->AppendBytes(People(3));
        Status done = added ? change->Commit() : added;
        code = done ? 0 : done.error().status;
      }
      _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 74) << room;
    EXPECT_EQ(ReadBytes(list), before) << room;
    EXPECT_TRUE(SideFiles(dir).empty()) << room;
  }
}

// While a window holds the folder the change is refused and nothing is touched; a dry run
// needs no lock, counts what it is given and writes nothing.
TEST(ListChange, RefusedWhileHeldAndADryRunWritesNothing) {
  std::string dir = MakeTempDir();
  std::string list = dir + "/urodziny.dat";
  Bytes before = Concat({kJan, kCut});
  WriteBytes(list, before);
  int held = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  Result<ListChange> refused = ListChange::Open(list);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().status, 75);
  {
    Result<ListChange> dry = ListChange::Open(list, ListChange::Mode::kDryRun);
    ASSERT_TRUE(dry.ok()) << dry.error().message;
    EXPECT_TRUE(dry->DryRun());
    ASSERT_TRUE(dry->AppendBytes(Concat({kOla, kOla})).ok());
    EXPECT_EQ(dry->Added(), 2u);
    ASSERT_TRUE(dry->KeepCut().ok());
    ASSERT_TRUE(dry->Commit().ok());
    EXPECT_EQ(dry->KeptCut(), "");
  }
  close(held);
  EXPECT_EQ(ReadBytes(list), before);
  EXPECT_TRUE(SideFiles(dir).empty());
  Result<ListChange> missing = ListChange::Open(dir + "/none.dat");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().status, 66);
}

// A change that writes the list anew (as sync does) keeps the cut record's side file once
// the new list stands, and removes it when the new list never replaced the old one.
TEST(ListChange, ARewriteKeepsTheSideFileOnlyOnceItStands) {
  for (bool finish : {true, false}) {
    std::string dir = MakeTempDir();
    std::string list = dir + "/urodziny.dat";
    Bytes before = Concat({kJan, kCut});
    WriteBytes(list, before);
    {
      Result<ListChange> change = ListChange::Open(list);
      ASSERT_TRUE(change.ok()) << change.error().message;
      ASSERT_TRUE(change->KeepCut().ok());
      ASSERT_TRUE(change->KeepCut().ok());  // once only
      ASSERT_EQ(SideFiles(dir).size(), 1u);
      Result<std::unique_ptr<Output>> output = Output::Open(list);
      ASSERT_TRUE(output.ok());
      Bytes fresh = Concat({kJan, kOla});
      (*output)->Write(std::string(fresh.begin(), fresh.end()));
      if (finish) {
        ASSERT_TRUE(change->CommitRewrite(**output).ok());
      }
    }
    EXPECT_EQ(ReadBytes(list), finish ? Concat({kJan, kOla}) : before) << finish;
    std::vector<std::string> sides = SideFiles(dir);
    ASSERT_EQ(sides.size(), finish ? 1u : 0u) << finish;
    if (finish) {
      EXPECT_EQ(ReadBytes(sides[0]), kCut);
    }
  }
}

}  // namespace
