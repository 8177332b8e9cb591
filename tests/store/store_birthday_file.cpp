// The birthday file on real files: layout, scans, the four composite operations, the
// failure report and its exit status, and the all-or-nothing record write.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/file_sites.h"
#include "platform/dos_file.h"
#include "platform/trace.h"
#include "store/birthday_file.h"
#include "store/store_sites.h"
#include "tests/support/support.h"

// One person as the tests know it: its disk bytes come from RecordBytes, its record is
// filled in field by field here.
struct Person {
  std::string firstName, lastName, nickname;
  uint16_t day, month, year;

  Bytes Disk() const { return RecordBytes(firstName, lastName, nickname, day, month, year); }
  BirthdayRecord Record() const {
    BirthdayRecord r{};
    Fill(&r.firstName, firstName);
    Fill(&r.lastName, lastName);
    Fill(&r.nickname, nickname);
    r.day = day;
    r.month = month;
    r.year = year;
    return r;
  }
  static void Fill(ShortText* text, const std::string& s) {
    text->length = static_cast<uint8_t>(s.size());
    for (size_t i = 0; i < s.size(); ++i) text->chars[i] = static_cast<uint8_t>(s[i]);
  }
};

static std::string Text(const ShortText& t) {
  return std::string(reinterpret_cast<const char*>(t.chars), t.length);
}

static void ExpectSame(const BirthdayRecord& r, const Person& p) {
  EXPECT_EQ(Text(r.firstName), p.firstName);
  EXPECT_EQ(Text(r.lastName), p.lastName);
  EXPECT_EQ(Text(r.nickname), p.nickname);
  EXPECT_EQ(r.day, p.day);
  EXPECT_EQ(r.month, p.month);
  EXPECT_EQ(r.year, p.year);
}

static Person Numbered(int i) {
  return Person{"Imie" + std::to_string(i),        "Nazwisko" + std::to_string(i),
                "N" + std::to_string(i),           static_cast<uint16_t>(i % 31 + 1),
                static_cast<uint16_t>(i % 12 + 1), static_cast<uint16_t>(1900 + i)};
}

static std::vector<Person> People(int n) {
  std::vector<Person> people;
  for (int i = 0; i < n; ++i) people.push_back(Numbered(i));
  return people;
}

static Bytes DiskOf(const std::vector<Person>& people) {
  Bytes out;
  for (const Person& p : people) {
    Bytes b = p.Disk();
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// What a child ends with when the test cannot set it up: statuses no file error has.
static constexpr int kChildNoUser = 98;   // the change to user 65534 failed
static constexpr int kChildNoLimit = 99;  // a setrlimit failed

static const Person kAla{"Ala", "Nowak", "Alka", 15, 9, 1980};
static const Person kBolek{"Bolek", "Kowalski", "", 1, 1, 0};
static const Person kCela{"Cela", "Wisniewska", "Cel", 29, 2, 2000};
static const Person kWide{
    std::string(255, 'x'), std::string(255, '\xF1'), std::string(255, '\x01'), 65535, 65535, 65535};

// Bytes 1 to 255 in order: every character kept exactly as it is.
static std::string AllBytes() {
  std::string s;
  for (int c = 1; c < 256; ++c) s.push_back(static_cast<char>(c));
  return s;
}

class StoreTest : public ::testing::Test {
 protected:
  // Every test works in its own folder, as the program does: the kept-deleted file of a
  // delete goes beside the list, never into the folder the tests were started from.
  void SetUp() override {
    dir = MakeTempDir();
    path = dir + "/urodziny.dat";
    BindBirthdayFile(path.c_str());
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(SOL_SOURCE_DIR), 0);
    std::filesystem::remove_all(dir);
  }

  struct Outcome {
    int status;
    std::string output;
  };

  // Runs body in a child process with standard output caught; the child exits 0 if body returns.
  Outcome InChild(const std::function<void()>& body) {
    std::string outPath = dir + "/child.out";
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      close(fd);
      body();
      std::fflush(nullptr);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Bytes out = ReadBytes(outPath);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return Outcome{code, std::string(out.begin(), out.end())};
  }

  // The failure report for an error at a location written as in the report, "0A47:0136".
  static std::string Report(int error, const char* location) {
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %03d at %s.\r\n", error, location);
    return text;
  }

  std::string dir;
  std::string path;
};

// --- the disk form

TEST(RecordLayout, EncodeAndDecodeFieldByField) {
  const Person kCases[] = {
      {"", "", "", 0, 0, 0},
      kAla,
      kWide,
      {AllBytes(), "\r\n\t\"", "\x7F\x80\xFF", 0x1234, 0x00FF, 0xFF00},
  };
  for (const Person& p : kCases) {
    uint8_t bytes[kRecordSize];
    EncodeRecord(p.Record(), bytes);
    EXPECT_EQ(Bytes(bytes, bytes + kRecordSize), p.Disk()) << p.firstName;
    BirthdayRecord r{};
    DecodeRecord(p.Disk().data(), &r);
    ExpectSame(r, p);
  }
}

TEST(RecordLayout, BytesAfterATextAreIgnoredAndWrittenAsZeros) {
  Bytes disk = kAla.Disk();
  for (int i = 1 + 3; i < 256; ++i) disk[static_cast<size_t>(i)] = 0xAA;  // after "Ala"
  BirthdayRecord r{};
  DecodeRecord(disk.data(), &r);
  ExpectSame(r, kAla);
  BirthdayRecord dirty = kAla.Record();
  dirty.firstName.chars[10] = 'Z';  // left over from a longer text
  uint8_t bytes[kRecordSize];
  EncodeRecord(dirty, bytes);
  EXPECT_EQ(Bytes(bytes, bytes + kRecordSize), kAla.Disk());
}

// --- scans

TEST_F(StoreTest, ScanFromTheStartReadsEveryRecordInOrder) {
  for (int count : {0, 1, 3, 301}) {
    std::vector<Person> people = People(count);
    WriteBytes(path, DiskOf(people));
    OpenBirthdayFile(At(kSiteMonthOpen));
    for (int pass = 0; pass < 2; ++pass) {  // the month view scans once for every day
      SeekRecord(0, At(kSiteMonthRewind));
      int read = 0;
      while (!AtEndOfFile(At(kSiteMonthEnd))) {
        BirthdayRecord r{};
        ReadRecord(&r, At(kSiteMonthRead));
        ASSERT_LT(read, count);
        ExpectSame(r, people[static_cast<size_t>(read)]);
        ++read;
      }
      EXPECT_EQ(read, count);
    }
    CloseBirthdayFile(At(kSiteMonthClose));
    EXPECT_EQ(ReadBytes(path), DiskOf(people)) << count;
  }
}

TEST_F(StoreTest, EndOfFileIsTheBytePosition) {
  WriteBytes(path, Concat({kAla.Disk(), Bytes(226, 0x55)}));  // 1000 bytes
  OpenBirthdayFile(At(kSiteBrowseOpen));
  struct Case {
    uint32_t index;
    bool atEnd;
  };
  const Case kCases[] = {
      {0, false},         {1, false},          {2, true}, {5, true},
      {0xFFFFFFFF, true}, {0x80000000, false},  // 0x80000000 x 774 wraps to byte 0 in 32 bits
  };
  for (const Case& c : kCases) {
    SeekRecord(c.index, At(kSiteBrowseSeek));
    EXPECT_EQ(AtEndOfFile(At(kSiteBrowseEnd)), c.atEnd) << c.index;
    EXPECT_EQ(AtEndOfFile(At(kSiteBrowseEnd)), c.atEnd) << "position unchanged " << c.index;
  }
  BirthdayRecord r{};
  SeekRecord(0x80000000, At(kSiteBrowseSeek));
  ReadRecord(&r, At(kSiteBrowseRead));
  ExpectSame(r, kAla);
  CloseBirthdayFile(At(kSiteBrowseClose));
}

// --- the composite operations

TEST_F(StoreTest, ReadRecordAtGivesThatPlace) {
  WriteBytes(path, DiskOf({kAla, kBolek, kCela}));
  const Person* kAt[] = {&kAla, &kBolek, &kCela};
  for (uint32_t i = 0; i < 3; ++i) {
    BirthdayRecord r{};
    ReadRecordAt(i, &r);
    ExpectSame(r, *kAt[i]);
  }
}

TEST_F(StoreTest, DeleteMovesLaterRecordsDownAndCuts) {
  struct Case {
    int count;
    uint32_t index;
  };
  const Case kCases[] = {{3, 0}, {3, 1}, {3, 2}, {1, 0}, {301, 0}, {301, 150}, {301, 300}};
  for (const Case& c : kCases) {
    std::vector<Person> people = People(c.count);
    WriteBytes(path, DiskOf(people));
    BirthdayRecord mover{};
    DeleteRecordAt(c.index, &mover);
    people.erase(people.begin() + c.index);
    EXPECT_EQ(ReadBytes(path), DiskOf(people)) << c.count << " records, delete " << c.index;
  }
}

// --- the delete in blocks of 1 MiB (1354 records), against a model of the old delete

// n records whose bytes after each text are not zero, as an old editor could leave them.
static Bytes DirtyList(int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) {
    Bytes r = Numbered(i).Disk();
    for (int slot : {0, 256, 512})
      for (int k = 1 + r[static_cast<size_t>(slot)]; k < 256; ++k)
        r[static_cast<size_t>(slot + k)] = static_cast<uint8_t>(i + k);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

// Record i of a list, as it stands and as the old delete wrote it when moving it (decoded
// and encoded again: zeros after each text).
static Bytes RecordOf(const Bytes& list, int i) {
  return Bytes(list.begin() + i * kRecordSize, list.begin() + (i + 1) * kRecordSize);
}

static Bytes Rewritten(Bytes record) {
  for (int slot : {0, 256, 512})
    for (int k = 1 + record[static_cast<size_t>(slot)]; k < 256; ++k)
      record[static_cast<size_t>(slot + k)] = 0;
  return record;
}

// The list as the old delete of record index leaves it when it stops before moving record
// stop (stop = the count: it finished and cut the file); a stopped delete keeps the rest.
static Bytes OldDelete(const Bytes& list, int index, int stop) {
  int count = static_cast<int>(list.size() / kRecordSize);
  Bytes out(list.begin(), list.begin() + index * kRecordSize);
  out.reserve(list.size());
  for (int j = index + 1; j < stop; ++j) {
    Bytes moved = Rewritten(RecordOf(list, j));
    out.insert(out.end(), moved.begin(), moved.end());
  }
  if (stop < count) out.insert(out.end(), list.begin() + (stop - 1) * kRecordSize, list.end());
  return out;
}

TEST_F(StoreTest, DeleteInBlocksLeavesWhatTheOldDeleteLeft) {
  const Bytes list = DirtyList(5000);
  for (int index : {0, 1, 1353, 1354, 2500, 4998, 4999}) {
    WriteBytes(path, list);
    BirthdayRecord mover{};
    DeleteRecordAt(static_cast<uint32_t>(index), &mover);
    EXPECT_EQ(ReadBytes(path), OldDelete(list, index, 5000)) << "delete " << index;
    if (index < 4999) ExpectSame(mover, Numbered(4999));  // the last record moved went through it
  }
}

// A write that fails in the middle of a block (a disk error, through the runtime's fault
// seam) stops the delete as the old one stopped at that record: the records before it
// moved, its own place as it was, the rest untouched, so every record is there once at
// least (the deleted one in its side file); the report names the delete's write.
TEST_F(StoreTest, AWriteFailingInABlockStopsWhereTheOldDeleteStopped) {
  const Bytes list = DirtyList(5000);
  struct Case {
    const char* name;
    int index;
    int64_t movedBytes;  // written by the moves before the fault
    int stop;            // the record whose move fails
  };
  const Case kCases[] = {
      {"first block, part of a record written", 0, 700 * kRecordSize + 300, 701},
      {"second block, part of a record written", 10, 2000 * kRecordSize + 1, 2011},
      {"second block, at a record's start", 10, 1354 * kRecordSize + 5 * kRecordSize, 1370},
      {"the last record", 4000, 998 * kRecordSize + 773, 4999},
  };
  for (const Case& c : kCases) {
    WriteBytes(path, list);
    std::filesystem::remove(dir + "/urodziny-usuniete.dat");
    Outcome o = InChild([&c] {
      FailWritesAfter(kRecordSize + c.movedBytes);  // the kept-deleted copy is written first
      BirthdayRecord mover{};
      DeleteRecordAt(static_cast<uint32_t>(c.index), &mover);
    });
    EXPECT_EQ(o.status, 5) << c.name;  // EIO, which the report gives as its own number
    EXPECT_EQ(o.output, Report(5, "0C02:01A1")) << c.name;
    Bytes after = ReadBytes(path);
    EXPECT_EQ(after, OldDelete(list, c.index, c.stop)) << c.name;
    std::set<Bytes> present;
    for (size_t at = 0; at + kRecordSize <= after.size(); at += kRecordSize)
      present.insert(Rewritten(Bytes(after.begin() + static_cast<long>(at),
                                     after.begin() + static_cast<long>(at) + kRecordSize)));
    for (int i = 0; i < 5000; ++i) {
      if (i == c.index) continue;
      EXPECT_TRUE(present.count(Rewritten(RecordOf(list, i))) == 1)
          << c.name << ": record " << i << " lost";
    }
    EXPECT_EQ(ReadBytes(dir + "/urodziny-usuniete.dat"), RecordOf(list, c.index))
        << c.name << ": the deleted one kept";
  }
}

// A cut record after the whole ones: the delete moves every whole record, then fails at
// the cut one with 100, as the old record-by-record delete did.
TEST_F(StoreTest, ACutRecordAtTheEndStopsTheDeleteAfterTheWholeOnes) {
  const Bytes list = DirtyList(3000);
  for (int cut : {1, 500, 773}) {
    Bytes file = Concat({list, Bytes(static_cast<size_t>(cut), 0x5A)});
    WriteBytes(path, file);
    Outcome o = InChild([] {
      BirthdayRecord mover{};
      DeleteRecordAt(1, &mover);
    });
    EXPECT_EQ(o.status, 100) << cut;
    EXPECT_EQ(o.output, Report(100, "0C02:017C")) << cut;
    Bytes expected = Concat(
        {OldDelete(list, 1, 3000), RecordOf(list, 2999), Bytes(static_cast<size_t>(cut), 0x5A)});
    EXPECT_EQ(ReadBytes(path), expected) << cut;
  }
}

TEST_F(StoreTest, DeleteRewritesMovedRecordsWithZerosAfterTheirTexts) {
  Bytes dirtyB = kBolek.Disk();
  for (int i = 1 + 5; i < 256; ++i) dirtyB[static_cast<size_t>(i)] = 0xAA;
  WriteBytes(path, Concat({kAla.Disk(), dirtyB, kCela.Disk()}));
  BirthdayRecord mover{};
  DeleteRecordAt(0, &mover);
  EXPECT_EQ(ReadBytes(path), DiskOf({kBolek, kCela}));
}

TEST_F(StoreTest, OverwriteReplacesOnePlaceOnly) {
  std::vector<Person> people = People(301);
  WriteBytes(path, DiskOf(people));
  OverwriteRecordAt(300, kWide.Record());
  Bytes after = ReadBytes(path);
  ASSERT_EQ(after.size(), 232974u);
  people[300] = kWide;
  EXPECT_EQ(after, DiskOf(people));
  EXPECT_EQ(Bytes(after.begin() + 232200, after.end()), kWide.Disk());

  WriteBytes(path, DiskOf({kAla, kBolek, kCela}));
  OverwriteRecordAt(1, kWide.Record());
  EXPECT_EQ(ReadBytes(path), DiskOf({kAla, kWide, kCela}));
}

TEST_F(StoreTest, AppendWritesAtTheFirstPlacePastTheEnd) {
  WriteBytes(path, {});
  AppendRecord(kAla.Record());
  EXPECT_EQ(ReadBytes(path), kAla.Disk());
  AppendRecord(kBolek.Record());
  AppendRecord(kCela.Record());
  EXPECT_EQ(ReadBytes(path), DiskOf({kAla, kBolek, kCela}));

  Bytes odd = Concat({kAla.Disk(), Bytes(226, 0x55)});  // 1000 bytes
  WriteBytes(path, odd);
  AppendRecord(kBolek.Record());
  Bytes expected = Concat({odd, Bytes(1548 - 1000, 0), kBolek.Disk()});
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(ReadBytes(path).size(), 2322u);
}

TEST_F(StoreTest, WideRecordsSurviveAWriteAndARead) {
  WriteBytes(path, DiskOf({kAla}));
  const Person kAll{AllBytes(), std::string(255, 'y'), "", 65535, 65535, 65535};
  OverwriteRecordAt(0, kAll.Record());
  AppendRecord(kWide.Record());
  Bytes after = ReadBytes(path);
  EXPECT_EQ(after, DiskOf({kAll, kWide}));
  EXPECT_EQ(Bytes(after.begin() + 768, after.begin() + 774), Bytes(6, 0xFF));
  BirthdayRecord r{};
  ReadRecordAt(0, &r);
  ExpectSame(r, kAll);
  ReadRecordAt(1, &r);
  ExpectSame(r, kWide);
}

TEST_F(StoreTest, CompositesTraceTheirNameThenTheOpenAndClose) {
  WriteBytes(path, DiskOf({kAla, kBolek, kCela}));
  std::string tracePath = dir + "/trace.txt";
  ASSERT_TRUE(TraceOpen(tracePath.c_str()));
  BirthdayRecord r{};
  ReadRecordAt(2, &r);
  OverwriteRecordAt(1, r);
  AppendRecord(r);
  DeleteRecordAt(0, &r);
  OpenBirthdayFile(At(kSiteBrowseOpen));
  CloseBirthdayFile(At(kSiteBrowseClose));
  TraceClose();
  std::vector<std::string> lines;
  std::ifstream trace(tracePath);
  for (std::string line; std::getline(trace, line);) lines.push_back(line);
  const std::vector<std::string> kExpected = {
      "ReadRecordAt 2", "FileOpen", "FileClose", "OverwriteRecordAt 1", "FileOpen", "FileClose",
      "AppendRecord",   "FileOpen", "FileClose", "DeleteRecordAt 0",    "FileOpen", "FileClose",
      "FileOpen",       "FileClose"};
  EXPECT_EQ(lines, kExpected);
  EXPECT_EQ(ReadBytes(path), DiskOf({kCela, kCela, kCela}));
}

// --- the failure report

// "Runtime error NNN at XXXX:XXXX." and CR LF, with uppercase hex digits.
static bool HasReportForm(const std::string& report, const std::string& number) {
  const std::string head = "Runtime error " + number + " at ";
  if (report.size() != head.size() + 9 + 3 || report.compare(0, head.size(), head) != 0)
    return false;
  for (size_t i = 0; i < 9; ++i) {
    char c = report[head.size() + i];
    bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (i == 4 ? c != ':' : !hex) return false;
  }
  return report.compare(report.size() - 3, 3, ".\r\n") == 0;
}

// Every call site with its location, written out as the report shows it.
struct SitePin {
  const char* name;
  CodeLocation at;
  const char* location;
};

static const SitePin kSitePins[] = {
    {"MonthOpen", At(kSiteMonthOpen), "0A47:0136"},
    {"MonthRewind", At(kSiteMonthRewind), "0A47:0191"},
    {"MonthEnd", At(kSiteMonthEnd), "0A47:01B8"},
    {"MonthRead", At(kSiteMonthRead), "0A47:01D2"},
    {"MonthClose", At(kSiteMonthClose), "0A47:02E4"},
    {"BrowseOpen", At(kSiteBrowseOpen), "0B1C:00A3"},
    {"BrowseEnd", At(kSiteBrowseEnd), "0B1C:0175"},
    {"BrowseSeek", At(kSiteBrowseSeek), "0B1C:019E"},
    {"BrowseRead", At(kSiteBrowseRead), "0B1C:01C0"},
    {"BrowseProbeSeek", At(kSiteBrowseProbeSeek), "0B1C:028A"},
    {"BrowseProbeEnd", At(kSiteBrowseProbeEnd), "0B1C:029D"},
    {"BrowseRewind", At(kSiteBrowseRewind), "0B1C:035B"},
    {"BrowseClose", At(kSiteBrowseClose), "0B1C:03F9"},
    {"ReadAtOpen", At(kSiteReadAtOpen), "0C02:0021"},
    {"ReadAtSeek", At(kSiteReadAtSeek), "0C02:0034"},
    {"ReadAtRead", At(kSiteReadAtRead), "0C02:0047"},
    {"ReadAtClose", At(kSiteReadAtClose), "0C02:0056"},
    {"OverwriteOpen", At(kSiteOverwriteOpen), "0C02:0079"},
    {"OverwriteSeek", At(kSiteOverwriteSeek), "0C02:008C"},
    {"OverwriteWrite", At(kSiteOverwriteWrite), "0C02:009F"},
    {"OverwriteClose", At(kSiteOverwriteClose), "0C02:00AE"},
    {"AppendOpen", At(kSiteAppendOpen), "0C02:00D1"},
    {"AppendSeek", At(kSiteAppendSeek), "0C02:00F8"},
    {"AppendWrite", At(kSiteAppendWrite), "0C02:010B"},
    {"AppendClose", At(kSiteAppendClose), "0C02:011A"},
    {"DeleteOpen", At(kSiteDeleteOpen), "0C02:013D"},
    {"DeleteSeek", At(kSiteDeleteSeek), "0C02:015A"},
    {"DeleteEnd", At(kSiteDeleteEnd), "0C02:0169"},
    {"DeleteRead", At(kSiteDeleteRead), "0C02:017C"},
    {"DeleteWrite", At(kSiteDeleteWrite), "0C02:01A1"},
    {"DeleteTruncate", At(kSiteDeleteTruncate), "0C02:01CE"},
    {"DeleteClose", At(kSiteDeleteClose), "0C02:01DD"},
    {"DeleteSeekDown", At(kSiteDeleteSeekDown), "0C02:018F"},
    {"DeleteSeekLast", At(kSiteDeleteSeekLast), "0C02:01BB"},
};

TEST_F(StoreTest, EverySiteReportsItsOwnLocation) {
  EXPECT_EQ(std::size(kSitePins), size_t{kSiteCount} + kStoreSiteCount);
  std::set<std::string> seen;
  for (const SitePin& pin : kSitePins) {
    Outcome o = InChild([&] { FileError(7, pin.at); });
    EXPECT_EQ(o.status, 7) << pin.name;
    EXPECT_EQ(o.output, Report(7, pin.location)) << pin.name;
    EXPECT_TRUE(HasReportForm(o.output, "007")) << pin.name;
    seen.insert(pin.location);
  }
  EXPECT_EQ(seen.size(), std::size(kSitePins)) << "each site its own location";
  struct Number {
    int error;
    const char* shown;
  };
  for (Number n : {Number{103, "103"}, {2, "002"}, {0, "000"}, {999, "999"}, {1000, "999"}}) {
    Outcome o = InChild([&] { FileError(n.error, At(kSiteMonthOpen)); });
    EXPECT_EQ(o.output, std::string("Runtime error ") + n.shown + " at 0A47:0136.\r\n") << n.error;
    EXPECT_EQ(o.status, n.error & 0xFF) << n.error;
  }
  EXPECT_FALSE(HasReportForm("Runtime error 002 at 0a47:0136.\r\n", "002"));
}

TEST_F(StoreTest, MissingFileIsError2AndStaysMissing) {
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* site;
  };
  BirthdayRecord r = kAla.Record();
  const Case kCases[] = {
      {"open", [] { OpenBirthdayFile(At(kSiteMonthOpen)); }, "0A47:0136"},
      {"read", [&] { ReadRecordAt(0, &r); }, "0C02:0021"},
      {"overwrite", [&] { OverwriteRecordAt(0, r); }, "0C02:0079"},
      {"append", [&] { AppendRecord(r); }, "0C02:00D1"},
      {"delete", [&] { DeleteRecordAt(0, &r); }, "0C02:013D"},
  };
  for (const Case& c : kCases) {
    Outcome o = InChild(c.run);
    EXPECT_EQ(o.status, 2) << c.name;
    EXPECT_EQ(o.output, Report(2, c.site)) << c.name;
    EXPECT_EQ(o.output.substr(0, 18), "Runtime error 002 ") << c.name;
    EXPECT_FALSE(FileExists(path)) << c.name;
  }
}

TEST_F(StoreTest, OpenFailuresMapToTheirNumbers) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;  // makes what stands at the path
    int error;
  };
  const Case kCases[] = {
      {"a file where a folder should be", [](const std::string& p) { WriteBytes(p + ".d", {}); },
       2},
      {"a folder where the file should be", [](const std::string& p) { mkdir(p.c_str(), 0755); },
       5},
      {"a loop of links", [](const std::string& p) { (void)!symlink(p.c_str(), p.c_str()); },
       ELOOP},
  };
  for (const Case& c : kCases) {
    std::string target = dir + "/" + std::to_string(&c - kCases) + "urodziny.dat";
    c.make(target);
    if (c.error == 2) target += ".d/urodziny.dat";
    BindBirthdayFile(target.c_str());
    Outcome o = InChild([] { OpenBirthdayFile(At(kSiteBrowseOpen)); });
    EXPECT_EQ(o.status, c.error) << c.name;
    EXPECT_EQ(o.output, Report(c.error, "0B1C:00A3")) << c.name;
  }
}

TEST_F(StoreTest, ReadOnlyFileIsError5AndUnchanged) {
  WriteBytes(path, DiskOf({kAla}));
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  Outcome o = InChild([] {
    if (geteuid() == 0) {  // root ignores file modes: become nobody first
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
        _exit(kChildNoUser);
    }
    OverwriteRecordAt(0, kBolek.Record());
  });
  EXPECT_EQ(o.status, 5);
  EXPECT_EQ(o.output, Report(5, "0C02:0079"));
  EXPECT_EQ(ReadBytes(path), DiskOf({kAla}));
}

TEST_F(StoreTest, NoFreeHandleIsError4) {
  WriteBytes(path, {});
  Outcome o = InChild([] {
    rlimit few{16, 16};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(kChildNoLimit);
    while (dup(0) >= 0) {
    }
    OpenBirthdayFile(At(kSiteMonthOpen));
  });
  EXPECT_EQ(o.status, 4);
  EXPECT_EQ(o.output, Report(4, "0A47:0136"));
}

TEST_F(StoreTest, IncompleteRecordIsError100) {
  WriteBytes(path, Concat({kAla.Disk(), Bytes(226, 0x55)}));  // 1000 bytes
  Outcome scan = InChild([] {
    OpenBirthdayFile(At(kSiteMonthOpen));
    SeekRecord(0, At(kSiteMonthRewind));
    while (!AtEndOfFile(At(kSiteMonthEnd))) {
      BirthdayRecord r{};
      ReadRecord(&r, At(kSiteMonthRead));
      std::printf("[%.*s]", r.firstName.length, reinterpret_cast<const char*>(r.firstName.chars));
      std::fflush(stdout);
    }
  });
  EXPECT_EQ(scan.status, 100);
  EXPECT_EQ(scan.output, "[Ala]" + Report(100, "0A47:01D2"));

  WriteBytes(path, DiskOf({kAla, kBolek, kCela}));
  Outcome past = InChild([] {
    BirthdayRecord r{};
    ReadRecordAt(3, &r);
  });
  EXPECT_EQ(past.status, 100);
  EXPECT_EQ(past.output, Report(100, "0C02:0047"));
}

TEST_F(StoreTest, OperationsOnAClosedFileAreError103) {
  WriteBytes(path, DiskOf({kAla}));
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* site;
  };
  const Case kCases[] = {
      {"seek", [] { SeekRecord(0, At(kSiteBrowseSeek)); }, "0B1C:019E"},
      {"end", [] { AtEndOfFile(At(kSiteBrowseEnd)); }, "0B1C:0175"},
      {"read",
       [] {
         BirthdayRecord r{};
         ReadRecord(&r, At(kSiteBrowseRead));
       },
       "0B1C:01C0"},
      {"write", [] { WriteRecord(kBolek.Record(), At(kSiteDeleteWrite)); }, "0C02:01A1"},
      {"truncate", [] { TruncateAtPosition(At(kSiteDeleteTruncate)); }, "0C02:01CE"},
      {"close", [] { CloseBirthdayFile(At(kSiteBrowseClose)); }, "0B1C:03F9"},
      {"close twice",
       [] {
         OpenBirthdayFile(At(kSiteMonthOpen));
         CloseBirthdayFile(At(kSiteMonthClose));
         CloseBirthdayFile(At(kSiteMonthClose));
       },
       "0A47:02E4"},
  };
  for (const Case& c : kCases) {
    Outcome o = InChild(c.run);
    EXPECT_EQ(o.status, 103) << c.name;
    EXPECT_EQ(o.output, Report(103, c.site)) << c.name;
  }
  EXPECT_EQ(ReadBytes(path), DiskOf({kAla}));
}

// --- a write that cannot finish changes nothing

TEST_F(StoreTest, ShortWriteIsError101AndLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    Bytes before;
    rlim_t limit;  // largest file size the child may write
    std::function<void()> run;
    const char* site;  // its location in the report
  };
  const Bytes kOdd = Concat({kAla.Disk(), Bytes(226, 0x55)});  // 1000 bytes
  const Case kCases[] = {
      {"append, part written", DiskOf({kAla, kBolek}), 2 * 774 + 100,
       [] { AppendRecord(kCela.Record()); }, "0C02:010B"},
      {"append, nothing written", DiskOf({kAla, kBolek}), 2 * 774,
       [] { AppendRecord(kCela.Record()); }, "0C02:010B"},
      {"append past a gap", kOdd, 1600, [] { AppendRecord(kCela.Record()); }, "0C02:010B"},
      {"overwrite over the end", kOdd, 1200, [] { OverwriteRecordAt(1, kWide.Record()); },
       "0C02:009F"},
      {"append to an empty file", {}, 500, [] { AppendRecord(kWide.Record()); }, "0C02:010B"},
  };
  for (const Case& c : kCases) {
    WriteBytes(path, c.before);
    rlim_t limit = c.limit;
    Outcome failed = InChild([&c, limit] {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit size{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(kChildNoLimit);
      c.run();
    });
    EXPECT_EQ(failed.status, 101) << c.name;
    EXPECT_EQ(failed.output, Report(101, c.site)) << c.name;
    EXPECT_EQ(ReadBytes(path), c.before) << c.name;
  }
}
