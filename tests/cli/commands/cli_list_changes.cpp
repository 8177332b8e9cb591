// add, edit and remove, run as the built companion, against the window itself: what add
// appends is the row the runner's list shows, and edit and remove leave the very bytes that
// the runner's editor and delete leave on the same list; remove then restore gives the
// list back. Refusals, a window holding the list, a full disk and the first run leave the
// list's bytes as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/screens/list_scenarios.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

// ISO-8859-2 bytes: Ł Ż ó ł ć, and the same letters in UTF-8 as typed.
const std::string kL = "\xA3", kZdot = "\xAF", ko = "\xF3", kl = "\xB3", kc = "\xE6";
const std::string kLucjaUtf8 = "\xC5\x81ucja", kZolcUtf8 = "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87";

// A record whose bytes after its texts are not zeros: the window never shows them, and
// only its decoding and encoding (a save, a move in a delete) clear them.
Bytes WithSlack(Bytes record, uint8_t mark) {
  record[30] = mark;
  record[300] = mark;
  record[600] = mark;
  return record;
}

Bytes Anna() { return WithSlack(RecordBytes("Anna", "Kowalska", "", 3, 1, 1984), 0x11); }
Bytes Jan() { return WithSlack(RecordBytes("Jan", "Nowak", "Janek", 9, 9, 1960), 0x22); }
Bytes Ewa() { return WithSlack(RecordBytes("Ewa", "Lis", "", 12, 12, 1999), 0x33); }
Bytes Ola() { return WithSlack(RecordBytes("Ola", "Wrona", "Olka", 7, 10, 0), 0x44); }
Bytes Start() { return Concat({Anna(), Jan(), Ewa(), Ola()}); }

std::string NewList(const Bytes& bytes) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", bytes);
  return dir;
}

CliRun InList(std::vector<std::string> args, const std::string& dir) {
  args.insert(args.end(), {"--file", "urodziny.dat"});
  return Cli(args, dir);
}

// The rows of the window's list on the folder's list, as the runner draws them.
std::vector<std::string> WindowRows(const std::string& dir) {
  RunResult run = RunProgram({.keys = kEdit, .dir = dir});
  EXPECT_EQ(run.status, 250) << run.output;
  std::vector<std::string> rows;
  for (const std::string& line : LinesStartingWith(FinalScreen(run.trace), "OutTextXY "))
    if (std::stoi(line.substr(line.find(' ', 10) + 1)) > 100) rows.push_back(line);
  return rows;
}

// Row r of the window's list, as list_browser.cpp draws it on 640 x 480.
std::vector<std::string> Row(int r, const std::string& first, const std::string& last,
                             const std::string& nick, int day, int month, int year) {
  int y = 100 + 18 * r;
  return {Text(10, y, std::to_string(r) + ") " + first),
          Text(164, y, last),
          Text(318, y, nick),
          Text(474, y, std::to_string(day)),
          Text(524, y, std::to_string(month)),
          Text(574, y, std::to_string(year))};
}

// The window's editor, for person n: opened from the list, the given keys, then OK.
const std::string kOk = Times(6, "down") + " enter";
std::string Item(int n) { return Times(n - 1, "down") + " enter"; }
std::string WindowEdit(int n, const std::string& keys) {
  return kEdit + Times(n - 1, "down") + " enter" + keys + kOk;
}
// A field's text replaced: as many Backspaces as it has characters, then the new one.
std::string Retype(int item, size_t had, const std::string& typed) {
  return Item(item) + Times(static_cast<int>(had), "bs") +
         (typed.empty() ? "" : " \"" + typed + "\"") + " enter";
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Add, IsTheRowTheWindowShows) {
  std::string dir = NewList(Start());
  CliRun run =
      InList({"add", kLucjaUtf8, kZolcUtf8, "--nick", "Lusia", "--born", "2019-12-27"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "added " + kLucjaUtf8 + " \"Lusia\" " + kZolcUtf8 +
                            ", 27.12.2019 as person 5 of the list\n");
  EXPECT_EQ(run.errors, "");
  Bytes lucja = RecordBytes(kL + "ucja", kZdot + ko + kl + kc, "Lusia", 27, 12, 2019);
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Concat({Start(), lucja}));

  // The same person typed in the window's editor: the same bytes.
  std::string typed = NewList(Start());
  RunResult window =
      RunProgram({.keys = kAdd + Retype(1, 0, "\\xA3ucja") + Retype(2, 0, "\\xAF\\xF3\\xB3\\xE6") +
                          Retype(3, 0, "Lusia") + Retype(4, 1, "27") + Retype(5, 1, "12") +
                          Retype(6, 1, "2019") + kOk,
                  .dir = typed});
  ASSERT_EQ(window.status, 250) << window.output;
  EXPECT_EQ(ReadBytes(typed + "/urodziny.dat"), Concat({Start(), lucja}));

  // An unknown year is 0, as the window keeps it; the window's list shows both.
  run = InList({"add", "Piotr", "", "--born", "--02-29"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "added Piotr, 29.02 as person 6 of the list\n");
  std::vector<std::string> rows = WindowRows(dir);
  ASSERT_EQ(rows.size(), 36u);
  EXPECT_EQ(std::vector<std::string>(rows.end() - 12, rows.end()),
            Joined(Row(5, kL + "ucja", kZdot + ko + kl + kc, "Lusia", 27, 12, 2019),
                   Row(6, "Piotr", "", "", 29, 2, 0)));
  EXPECT_EQ(Cli({"list", "--file", "urodziny.dat"}, dir).output,
            "   1  03.01.1984  Anna Kowalska\n"
            "   2  09.09.1960  Jan \"Janek\" Nowak\n"
            "   3  12.12.1999  Ewa Lis\n"
            "   4  07.10       Ola \"Olka\" Wrona\n"
            "   5  27.12.2019  " +
                kLucjaUtf8 + " \"Lusia\" " + kZolcUtf8 +
                "\n"
                "   6  29.02       Piotr\n");
}

TEST(Add, LettersTheListLacksAreWrittenAsTheNearestAndSaid) {
  std::string dir = NewList(Bytes{});
  CliRun run =
      InList({"add", "\xC3\x85sa", "Berg\xC5\x93", "--born", "1985-03-15"}, dir);  // Åsa Bergœ
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output,
            "added Asa Bergoe, 15.03.1985 as person 1 of the list; the first name has characters "
            "that ISO-8859-2 lacks: written as \"Asa\"; the last name has characters that "
            "ISO-8859-2 lacks: written as \"Bergoe\"\n");
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), RecordBytes("Asa", "Bergoe", "", 15, 3, 1985));
}

// Person 2 edited from the terminal and in the window: the same list, byte for byte; only
// the edited record changes, written as the window's save writes it.
TEST(Edit, LeavesWhatTheWindowsEditorLeaves) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string keys;  // in the window's editor of person 2
    Bytes record;      // what person 2 becomes
  };
  const Case cases[] = {
      {"FirstName",
       {"--first", kLucjaUtf8},
       Retype(1, 3, "\\xA3ucja"),
       RecordBytes(kL + "ucja", "Nowak", "Janek", 9, 9, 1960)},
      {"NicknameCleared",
       {"--nick", ""},
       Retype(3, 5, ""),
       RecordBytes("Jan", "Nowak", "", 9, 9, 1960)},
      {"BornWithoutAYear",
       {"--born", "--04-03"},
       Retype(4, 1, "3") + Retype(5, 1, "4") + Retype(6, 4, "0"),
       RecordBytes("Jan", "Nowak", "Janek", 3, 4, 0)},
      {"AllFour",
       {"--first", "Jerzy", "--last", kZolcUtf8, "--nick", "Jurek", "--born", "1961-02-28"},
       Retype(1, 3, "Jerzy") + Retype(2, 5, "\\xAF\\xF3\\xB3\\xE6") + Retype(3, 5, "Jurek") +
           Retype(4, 1, "28") + Retype(5, 1, "2") + Retype(6, 4, "1961"),
       RecordBytes("Jerzy", kZdot + ko + kl + kc, "Jurek", 28, 2, 1961)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes expected = Concat({Anna(), c.record, Ewa(), Ola()});
    std::string dir = NewList(Start());
    std::vector<std::string> args = {"edit", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun run = InList(args, dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), expected);

    std::string window = NewList(Start());
    RunResult edited = RunProgram({.keys = WindowEdit(2, c.keys), .dir = window});
    ASSERT_EQ(edited.status, 250) << edited.output;
    EXPECT_EQ(ReadBytes(window + "/urodziny.dat"), expected);
  }
  std::string dir = NewList(Start());
  CliRun run = InList({"edit", "4", "--born", "1990-10-07"}, dir);
  EXPECT_EQ(run.output,
            "person 4 is now Ola \"Olka\" Wrona, 07.10.1990 (was Ola \"Olka\" Wrona, 07.10)\n");
  EXPECT_EQ(WindowRows(dir), Joined(Joined(Row(1, "Anna", "Kowalska", "", 3, 1, 1984),
                                           Row(2, "Jan", "Nowak", "Janek", 9, 9, 1960)),
                                    Joined(Row(3, "Ewa", "Lis", "", 12, 12, 1999),
                                           Row(4, "Ola", "Wrona", "Olka", 7, 10, 1990))));
}

// Removing person n from the terminal and deleting it in the window: the same list and the
// same kept-deleted file, byte for byte; restore then gives back the list's bytes.
TEST(Remove, LeavesWhatTheWindowsDeleteLeaves) {
  for (int n : {1, 2, 4}) {
    SCOPED_TRACE(n);
    std::string dir = NewList(Start());
    CliRun run = InList({"remove", std::to_string(n)}, dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    std::string window = NewList(Start());
    RunResult deleted =
        RunProgram({.keys = kDelete + Times(n - 1, "down") + " enter", .dir = window});
    ASSERT_EQ(deleted.status, 250) << deleted.output;
    EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), ReadBytes(window + "/urodziny.dat"));
    EXPECT_EQ(ReadBytes(dir + "/urodziny-usuniete.dat"),
              ReadBytes(window + "/urodziny-usuniete.dat"));
    EXPECT_EQ(ReadBytes(dir + "/urodziny-usuniete.dat"),
              RecordAt(Start(), static_cast<size_t>(n - 1)));
  }
  // The window's delete writes every moved record anew: zeros after its texts.
  std::string dir = NewList(Start());
  CliRun run = InList({"remove", "2"}, dir);
  EXPECT_EQ(run.output,
            "removed person 2, Jan \"Janek\" Nowak, 09.09.1960; kept in ./urodziny-usuniete.dat as "
            "deleted person 1 (solberiantus restore 1 brings it back)\n");
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"),
            Concat({Anna(), RecordBytes("Ewa", "Lis", "", 12, 12, 1999),
                    RecordBytes("Ola", "Wrona", "Olka", 7, 10, 0)}));

  // The last person out and back: the list's bytes as they were.
  dir = NewList(Start());
  ASSERT_EQ(InList({"remove", "4"}, dir).status, 0);
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Concat({Anna(), Jan(), Ewa()}));
  run = InList({"restore", "1"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Start());
  EXPECT_EQ(ReadBytes(dir + "/urodziny-usuniete.dat"), Bytes{});
}

TEST(Remove, AfterEarlierDeletesItIsKeptNewestLast) {
  std::string dir = NewList(Start());
  WriteBytes(dir + "/urodziny-usuniete.dat", Concat({Ola(), Bytes(50, 0x7E)}));  // cut at its end
  CliRun run = InList({"remove", "1"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("as deleted person 2 (solberiantus restore 2 brings it back)"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadBytes(dir + "/urodziny-usuniete.dat"), Concat({Ola(), Anna()}));
}

// A cut record at the end of the list stays after the people; the window's delete stops
// there with error 100.
TEST(Remove, CutRecordAtTheEndStays) {
  Bytes cut(300, 0x5C);
  std::string dir = NewList(Concat({Start(), cut}));
  CliRun run = InList({"remove", "1"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"),
            Concat({RecordBytes("Jan", "Nowak", "Janek", 9, 9, 1960),
                    RecordBytes("Ewa", "Lis", "", 12, 12, 1999),
                    RecordBytes("Ola", "Wrona", "Olka", 7, 10, 0), cut}));
  EXPECT_EQ(run.errors,
            "solberiantus: warning: urodziny.dat: the last 300 bytes, not a whole record, stay at "
            "its end\n");
}

// What the folder holds besides the files that the runs of the test leave.
std::vector<std::string> FolderFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename();
    if (name != ".stdout" && name != ".stderr") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Refusal {
  const char* name;
  std::vector<std::string> args;
  const char* says;  // a part of the message
};

void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

const std::string k256(256, 'x');
// 128 times ł: 256 bytes of UTF-8, 128 of ISO-8859-2, which a record holds.
std::string Repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

const Refusal kRefusals[] = {
    {"AddWithoutBorn", {"add", "Jan", "Nowak"}, "add needs --born"},
    {"AddWithoutLast", {"add", "Jan", "--born", "1990-01-01"}, "add takes FIRST and LAST"},
    {"AddThreeWords", {"add", "Jan", "Maria", "Nowak", "--born", "1990-01-01"}, "FIRST and LAST"},
    {"AddCommonYearLeapDay",
     {"add", "Jan", "Nowak", "--born", "2023-02-29"},
     "2023-02-29 is a date that no calendar has"},
    {"AddThirtyFirstApril", {"add", "Jan", "Nowak", "--born", "2024-04-31"}, "no calendar has"},
    {"AddMonthThirteen", {"add", "Jan", "Nowak", "--born", "1990-13-01"}, "no calendar has"},
    {"AddDayZero", {"add", "Jan", "Nowak", "--born", "--05-00"}, "no calendar has"},
    {"AddYearZero", {"add", "Jan", "Nowak", "--born", "0000-05-01"}, "give --MM-DD"},
    {"AddDayFirst", {"add", "Jan", "Nowak", "--born", "24.12.1984"}, "--born takes YYYY-MM-DD"},
    {"AddShortYear", {"add", "Jan", "Nowak", "--born", "84-12-24"}, "--born takes YYYY-MM-DD"},
    {"AddTrailing", {"add", "Jan", "Nowak", "--born", "1984-12-24x"}, "--born takes YYYY-MM-DD"},
    {"AddSigned", {"add", "Jan", "Nowak", "--born", "+984-12-24"}, "--born takes YYYY-MM-DD"},
    {"AddNoName", {"add", "", "", "--born", "1990-01-01"}, "a person needs a name"},
    {"AddFirstTooLong",
     {"add", k256, "Nowak", "--born", "1990-01-01"},
     "the first name is longer than the 255 bytes"},
    {"AddNickTooLong",
     {"add", "Jan", "Nowak", "--nick", Repeat("\xC5\x82", 256), "--born", "1990-01-01"},
     "the nickname is longer"},
    {"EditNothing", {"edit", "2"}, "edit needs what to change"},
    {"EditZero", {"edit", "0", "--first", "Jan"}, "edit takes a whole number from 1"},
    {"EditPastTheEnd", {"edit", "5", "--first", "Jan"}, "there is no person 5: the list holds 4"},
    {"EditNotANumber", {"edit", "two", "--first", "Jan"}, "edit takes a whole number"},
    {"EditBadDate", {"edit", "2", "--first", "Jerzy", "--born", "1961-02-29"}, "no calendar has"},
    {"EditLastTooLong", {"edit", "2", "--last", k256}, "the last name is longer"},
    {"EditLeavesNoName", {"edit", "3", "--first", "", "--last", ""}, "a person needs a name"},
    {"EditUnknownOption", {"edit", "2", "--name", "Jan"}, "unknown option --name"},
    {"RemoveZero", {"remove", "0"}, "remove takes a whole number from 1"},
    {"RemovePastTheEnd", {"remove", "5"}, "there is no person 5: the list holds 4"},
    {"RemoveTwoNumbers", {"remove", "1", "2"}, "remove takes one number"},
    {"RemoveNone", {"remove"}, "remove takes one number"},
};

class ListChangeRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(ListChangeRefusal, SixtyFourAndTheListAsItWas) {
  const Refusal& c = GetParam();
  std::string dir = NewList(Start());
  CliRun run = InList(c.args, dir);
  EXPECT_EQ(run.status, 64) << run.errors;
  EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Start());
  EXPECT_EQ(FolderFiles(dir), std::vector<std::string>{"urodziny.dat"});
}

INSTANTIATE_TEST_SUITE_P(Cases, ListChangeRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& param) {
                           return std::string(param.param.name);
                         });

// The longest names a record holds: 255 bytes, from 255 ASCII letters or 255 Polish ones.
TEST(Add, TakesTheLongestNamesARecordHolds) {
  std::string dir = NewList(Bytes{});
  CliRun run =
      InList({"add", std::string(255, 'x'), Repeat("\xC5\x82", 255), "--born", "1990-01-01"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"),
            RecordBytes(std::string(255, 'x'), std::string(255, '\xB3'), "", 1, 1, 1990));
}

// A window program on the list: the runner, held at its first picture (a FIFO that nobody
// reads yet), has the folder's lock all that time.
class WindowOnTheList {
 public:
  explicit WindowOnTheList(const std::string& dir) : dir_(dir) {
    fs::copy(SourcePath("bgi"), dir + "/bgi", fs::copy_options::recursive);
    fs::create_directory(dir + "/shots");
    fifo_ = dir + "/shots/0001.png";
    if (mkfifo(fifo_.c_str(), 0600) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(SOL_RUNNER, SOL_RUNNER, "--today", "2024-09-15", "--shots", "shots", "--keys",
            "down enter down down enter enter", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~WindowOnTheList() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  WindowOnTheList(const WindowOnTheList&) = delete;
  WindowOnTheList& operator=(const WindowOnTheList&) = delete;

  // Whether the runner holds the folder's lock (given up after a minute, or when it ends).
  bool Holds() const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      int folder = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      bool held = flock(folder, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      close(folder);
      if (held) return true;
      if (waitpid(pid_, nullptr, WNOHANG) != 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Reads the picture, so the runner goes on to the end of its keys; its exit status.
  int Finish() {
    int picture = open(fifo_.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    while (picture >= 0 && read(picture, buffer, sizeof buffer) > 0) {
    }
    if (picture >= 0) close(picture);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string dir_, fifo_;
  pid_t pid_ = -1;
};

TEST(ListChanges, RefusedWithSeventyFiveWhileAWindowHasTheList) {
  std::string dir = NewList(Start());
  WindowOnTheList window(dir);
  ASSERT_TRUE(window.Holds());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add", "Piotr", "Lis", "--born", "1990-01-01"},
        std::vector<std::string>{"edit", "2", "--first", "Jerzy"},
        std::vector<std::string>{"remove", "2"}}) {
    SCOPED_TRACE(args[0]);
    CliRun run = InList(args, dir);
    EXPECT_EQ(run.status, 75) << run.errors;
    EXPECT_EQ(run.errors, "solberiantus: the list in . is already open in another window\n");
    EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Start());
    EXPECT_FALSE(FileExists(dir + "/urodziny-usuniete.dat"));
  }
  // The same sentence in Polish, as the window's own message box says it.
  CliRun polish = Cli({"remove", "2", "--file", "urodziny.dat"}, dir, kPolish);
  EXPECT_EQ(polish.status, 75) << polish.errors;
  EXPECT_EQ(polish.errors,
            "solberiantus: spis urodzin w folderze . jest już otwarty w innym oknie\n");
  // The readers never wait for it.
  EXPECT_EQ(InList({"list"}, dir).status, 0);
  // The window's own keys then delete person 1, which it could do only with the lock.
  EXPECT_EQ(window.Finish(), 250);
  EXPECT_EQ(ReadBytes(dir + "/urodziny-usuniete.dat"), Anna());
}

// A full disk, as a file-size limit that a write runs into: the list and the kept-deleted
// file keep their sizes and bytes, and the failure says so (74).
TEST(ListChanges, FullDiskLeavesTheListAsItWas) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    long limit;  // bytes a file may reach
  };
  const Case cases[] = {
      // person 4 stands at 2322 to 3096: the write is cut at 3000, then put back
      {"EditCutShort", {"edit", "4", "--first", "Aleksandra"}, 3000},
      {"EditPastTheLimit", {"edit", "4", "--first", "Aleksandra"}, 2000},
      // the new list, 2322 bytes, is cut at 2000 after the record was kept aside
      {"RemoveNewListCutShort", {"remove", "1"}, 2000},
      {"AddPastTheLimit", {"add", "Piotr", "Lis", "--born", "1990-01-01"}, 3096 + 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = NewList(Start());
    std::vector<std::string> argv = {"/usr/bin/prlimit", "--fsize=" + std::to_string(c.limit),
                                     SOL_CLI};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"--file", "urodziny.dat"});
    std::string output, errors;
    EXPECT_EQ(RunCommand(argv, dir, &output, &errors), 74) << errors;
    EXPECT_EQ(output, "");
    EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Start());
    EXPECT_EQ(FolderFiles(dir), std::vector<std::string>{"urodziny.dat"});
  }
  // A kept-deleted file with earlier people and a cut end is put back as it was too.
  std::string dir = NewList(Start());
  Bytes kept = Concat({Ola(), Bytes(100, 0x7E)});
  WriteBytes(dir + "/urodziny-usuniete.dat", kept);
  std::string output, errors;
  EXPECT_EQ(RunCommand({"/usr/bin/prlimit", "--fsize=2000", SOL_CLI, "remove", "1", "--file",
                        "urodziny.dat"},
                       dir, &output, &errors),
            74)
      << errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"), Start());
  EXPECT_EQ(ReadBytes(dir + "/urodziny-usuniete.dat"), kept);
}

// Before the first start: add makes the folder and the list as the launcher does, saying
// so once; edit and remove say there is no list yet; a list named with --file must exist.
TEST(ListChanges, FirstRun) {
  std::string home = MakeTempDir();
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  const std::string folder = home + "/.local/share/solberiantus", list = folder + "/urodziny.dat";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"edit", "1", "--first", "Jan"},
        std::vector<std::string>{"remove", "1"}}) {
    CliRun run = Cli(args, home);
    EXPECT_EQ(run.status, 66) << run.errors;
    EXPECT_NE(run.errors.find("there is no birthday list yet (" + list + ")"), std::string::npos)
        << run.errors;
  }
  // A refused add makes nothing.
  EXPECT_EQ(Cli({"add", "Jan", "Nowak", "--born", "1990-02-30"}, home).status, 64);
  EXPECT_FALSE(FileExists(folder));

  CliRun run = Cli({"add", "Jan", "Nowak", "--born", "1990-02-28"}, home);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "solberiantus: a new, empty birthday list: " + list + "\n");
  EXPECT_EQ(run.output, "added Jan Nowak, 28.02.1990 as person 1 of the list\n");
  struct stat info;
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(list.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadBytes(list), RecordBytes("Jan", "Nowak", "", 28, 2, 1990));

  run = Cli({"add", "Ewa", "Lis", "--born", "--04-03"}, home);  // said once: the list is there now
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(Cli({"list"}, home).output, "   1  28.02.1990  Jan Nowak\n   2  03.04       Ewa Lis\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add", "Jan", "Nowak", "--born", "1990-02-28"},
        std::vector<std::string>{"edit", "1", "--first", "Jan"},
        std::vector<std::string>{"remove", "1"}}) {
    std::vector<std::string> other = args;
    other.insert(other.end(), {"--file", home + "/other.dat"});
    EXPECT_EQ(Cli(other, home).status, 66) << args[0];
  }
  EXPECT_FALSE(FileExists(home + "/other.dat"));
}

}  // namespace
