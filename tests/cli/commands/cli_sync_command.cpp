// sync as a command, on lists and cards written byte by byte here: a card changes only in
// the lines the sync owns, bad cards are left alone, a window's lock and --dry-run keep
// everything as it was, a delete keeps the record whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/listfile/lock.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

struct SyncFolder {
  std::string home = MakeTempDir();  // where the command runs: its output files go there
  std::string dir = home + "/data";
  std::string list = dir + "/urodziny.dat";
  std::string vdir = dir + "/vdir";

  SyncFolder() { fs::create_directories(dir); }

  int Sync(std::string* output = nullptr, std::vector<std::string> more = {}) {
    std::vector<std::string> argv = {SOL_CLI, "sync", "--vdir", vdir, "--file", list};
    argv.insert(argv.end(), more.begin(), more.end());
    std::string out, errors;
    int status = RunCommand(argv, home, &out, &errors);
    if (output != nullptr) *output = out + errors;
    return status;
  }
  void Card(const std::string& name, const std::string& text) {
    fs::create_directories(vdir);
    WriteBytes(vdir + "/" + name, Bytes(text.begin(), text.end()));
  }
  // The card's text with the time of each REV (YYYYMMDDTHHMMSSZ) as "*".
  std::string CardText(const std::string& name) const {
    Bytes bytes = ReadBytes(vdir + "/" + name);
    std::string text(bytes.begin(), bytes.end());
    for (size_t at = text.find("REV:"); at != std::string::npos; at = text.find("REV:", at + 1)) {
      std::string time = text.substr(at + 4, 16);
      bool shaped = time.size() == 16 && time[8] == 'T' && time[15] == 'Z';
      for (size_t i = 0; shaped && i < 15; ++i)
        shaped = i == 8 || (time[i] >= '0' && time[i] <= '9');
      if (shaped) text.replace(at + 4, 16, "*");
    }
    return text;
  }
  std::map<std::string, Bytes> Folder() const {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(vdir))
      files[entry.path().filename()] = ReadBytes(entry.path());
    return files;
  }
};

const std::string kPhoneCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "UID:x-1\r\n"
    "FN:Jan Kowalski\r\n"
    "N:Kowalski;Jan;;;\r\n"
    "item1.TEL;TYPE=cell:+48 600 100 200\r\n"
    "item1.X-ABLABEL:kom\xC3\xB3rka\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:QUJD\r\n"
    " REFG\r\n"
    "item2.BDAY;VALUE=date:1980-03-15\r\n"
    "NOTE:a\\, b\r\n"
    "END:VCARD\r\n";

// The lines of kPhoneCard with some replaced: line index → new line ("" takes it out).
std::string PhoneCardWith(const std::map<int, std::string>& changes, const std::string& beforeEnd) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < kPhoneCard.size();) {
    size_t end = kPhoneCard.find("\r\n", at) + 2;
    lines.push_back(kPhoneCard.substr(at, end - at));
    at = end;
  }
  for (const auto& [index, line] : changes) lines[static_cast<size_t>(index)] = line;
  lines.insert(lines.end() - 1, beforeEnd);
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

Bytes Jan(uint16_t day, const std::string& last = "Kowalski") {
  return RecordBytes("Jan", last, "", day, 3, 1980);
}

// A change of the person rewrites only the card's lines for it, in their group, and REV.
TEST(SyncCommand, CardKeepsEveryOtherLineByteForByte) {
  SyncFolder s;
  WriteBytes(s.list, Jan(15));
  s.Card("x-1.vcf", kPhoneCard);
  ASSERT_EQ(s.Sync(), 0);
  EXPECT_EQ(s.CardText("x-1.vcf"), kPhoneCard);  // paired by content: nothing to write

  WriteBytes(s.list, Jan(16));
  std::string report;
  ASSERT_EQ(s.Sync(&report), 0) << report;
  EXPECT_EQ(s.CardText("x-1.vcf"), PhoneCardWith({{9, "item2.BDAY:19800316\r\n"}}, "REV:*\r\n"));

  WriteBytes(s.list, Jan(16, "Nowak"));
  ASSERT_EQ(s.Sync(&report), 0) << report;
  EXPECT_EQ(s.CardText("x-1.vcf"), PhoneCardWith({{3, "FN:Jan Nowak\r\n"},
                                                  {4, "N:Nowak;Jan;;;\r\n"},
                                                  {9, "item2.BDAY:19800316\r\n"}},
                                                 "REV:*\r\n"));
  EXPECT_NE(report.find("folder: changed x-1.vcf to Jan Nowak, 1980-03-16 from 1"),
            std::string::npos)
      << report;

  // The person deleted: the list holds none of its paired people, which the sync refuses
  // until it is told the deletion is meant; then a card with a phone only loses its birthday.
  WriteBytes(s.list, {});
  std::map<std::string, Bytes> before = s.Folder();
  ASSERT_EQ(s.Sync(&report), 3) << report;
  EXPECT_NE(report.find("holds none of the 1 people that the last sync paired"), std::string::npos)
      << report;
  EXPECT_EQ(s.Folder(), before);
  ASSERT_EQ(s.Sync(&report, {"--allow-deletes"}), 0) << report;
  EXPECT_EQ(
      s.CardText("x-1.vcf"),
      PhoneCardWith({{3, "FN:Jan Nowak\r\n"}, {4, "N:Nowak;Jan;;;\r\n"}, {9, ""}}, "REV:*\r\n"));
  EXPECT_EQ(ReadBytes(s.list), Bytes{});
}

// A card's spelling that the list cannot hold stays on the card when the person's date
// changes; the list holds the transliteration, and the report says so.
TEST(SyncCommand, SpellingTheListCannotHoldStaysOnTheCard) {
  SyncFolder s;
  WriteBytes(s.list, {});
  const std::string card =
      "BEGIN:VCARD\nVERSION:4.0\nUID:z\nFN:\xC3\x85sa "
      "Kowalska\nN:Kowalska;\xC3\x85sa;;;\nBDAY:19900201\nEND:VCARD\n";
  s.Card("z.vcf", card);
  std::string report;
  ASSERT_EQ(s.Sync(&report), 0);
  EXPECT_EQ(ReadBytes(s.list), RecordBytes("Asa", "Kowalska", "", 1, 2, 1990));
  EXPECT_NE(report.find("list: added Asa Kowalska, 1990-02-01 from z.vcf"), std::string::npos)
      << report;
  EXPECT_NE(report.find("  z.vcf: "), std::string::npos) << report;

  WriteBytes(s.list, RecordBytes("Asa", "Kowalska", "", 2, 2, 1990));
  ASSERT_EQ(s.Sync(&report), 0);
  EXPECT_EQ(s.CardText("z.vcf"),
            "BEGIN:VCARD\nVERSION:4.0\nUID:z\nFN:\xC3\x85sa "
            "Kowalska\nN:Kowalska;\xC3\x85sa;;;\nBDAY:19900202\nREV:*\nEND:VCARD\n");
}

// Files that are not one readable card with at most one birthday are told and left alone,
// and the rest is synced.
TEST(SyncCommand, BadCardsAreReportedAndLeftAlone) {
  SyncFolder s;
  WriteBytes(s.list, {});
  s.Card("note.vcf", "just a note\n");
  s.Card("a.vcf",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:same\r\nFN:A A\r\nBDAY:20000101\r\nEND:VCARD\r\n");
  s.Card("b.vcf",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:same\r\nFN:B B\r\nBDAY:20000102\r\nEND:VCARD\r\n");
  s.Card("two.vcf",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:t\r\nFN:T "
         "T\r\nBDAY:20000103\r\nBDAY:20000104\r\nEND:VCARD\r\n");
  s.Card(
      "text.vcf",
      "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:x\r\nFN:X X\r\nBDAY;VALUE=text:spring\r\nEND:VCARD\r\n");
  s.Card("good.vcf",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:g\r\nFN:Ola "
         "Wilk\r\nN:Wilk;Ola;;;\r\nBDAY:--0229\r\nEND:VCARD\r\n");
  std::string outside = s.home + "/elsewhere.vcf";
  WriteBytes(outside, ReadBytes(s.vdir + "/good.vcf"));
  fs::create_symlink(outside, s.vdir + "/link.vcf");
  std::map<std::string, Bytes> before = s.Folder();
  std::string report;
  ASSERT_EQ(s.Sync(&report), 0) << report;
  for (const char* line :
       {"left alone: link.vcf: a symbolic link, not a card", "left alone: note.vcf: not a vCard",
        "left alone: a.vcf: its UID is also in another file",
        "left alone: b.vcf: its UID is also in another file",
        "left alone: two.vcf: has 2 birthdays (BDAY)", "left alone: text.vcf: "})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  EXPECT_EQ(s.Folder(), before);
  EXPECT_EQ(ReadBytes(s.list), RecordBytes("Ola", "Wilk", "", 29, 2, 0));
  EXPECT_NE(report.find("6 files left alone"), std::string::npos) << report;
  EXPECT_TRUE(fs::is_symlink(s.vdir + "/link.vcf"));
}

// While a window holds the list: 75, and nothing anywhere changes. --dry-run reports and
// changes nothing either, not even the state.
TEST(SyncCommand, LockAndDryRunChangeNothing) {
  SyncFolder s;
  WriteBytes(s.list, Jan(15));
  s.Card("g.vcf",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:g\r\nFN:Ola "
         "Wilk\r\nN:Wilk;Ola;;;\r\nBDAY:--0229\r\nEND:VCARD\r\n");
  std::map<std::string, Bytes> before = s.Folder();
  std::string report;
  {
    Result<FolderLock> window = FolderLock::Take(s.list);
    ASSERT_TRUE(window.ok());
    EXPECT_EQ(s.Sync(&report), 75);
    EXPECT_NE(report.find("already open in another window"), std::string::npos) << report;
    EXPECT_EQ(s.Sync(&report, {"--dry-run"}), 0);  // a reader: it never waits for the lock
  }
  EXPECT_NE(report.find("folder: added "), std::string::npos) << report;
  EXPECT_NE(report.find("list: added Ola Wilk, --02-29 from g.vcf"), std::string::npos) << report;
  EXPECT_NE(report.find("(dry run: nothing changed)"), std::string::npos) << report;
  EXPECT_EQ(s.Folder(), before);
  EXPECT_EQ(ReadBytes(s.list), Jan(15));
  for (const auto& entry : fs::directory_iterator(s.dir))
    EXPECT_TRUE(entry.path().filename() == "urodziny.dat" || entry.path().filename() == "vdir")
        << entry.path();
}

// A card removed: its person is deleted as the window deletes, the whole record (with the
// bytes after its texts) kept in the kept-deleted file, the later people moved down.
TEST(SyncCommand, RemovedCardDeletesThePersonIntoTheKeptFile) {
  SyncFolder s;
  Bytes ola = RecordBytes("Ola", "Wilk", "", 1, 2, 2000);
  Bytes jan = Jan(15);
  jan[100] = 0x55;  // after the first name: not part of it, yet kept
  Bytes ewa = RecordBytes("Ewa", "Lis", "", 3, 4, 1970);
  WriteBytes(s.list, Concat({ola, jan, ewa}));
  ASSERT_EQ(s.Sync(), 0);
  std::string janCard;
  for (const auto& [name, bytes] : s.Folder())
    if (std::string(bytes.begin(), bytes.end()).find("FN:Jan Kowalski") != std::string::npos)
      janCard = name;
  ASSERT_FALSE(janCard.empty());
  fs::remove(s.vdir + "/" + janCard);
  std::string report;
  ASSERT_EQ(s.Sync(&report), 0) << report;
  EXPECT_EQ(ReadBytes(s.list), Concat({ola, ewa}));
  EXPECT_EQ(ReadBytes(s.dir + "/urodziny-usuniete.dat"), jan);
  EXPECT_NE(report.find("list: deleted 2 Jan Kowalski, 1980-03-15"), std::string::npos) << report;
  ASSERT_EQ(s.Sync(&report), 0);
  EXPECT_NE(report.find("list: 0 added, 0 changed, 0 deleted; folder: 0 added"), std::string::npos)
      << report;
}

// A new card's person is appended after the last whole record; the bytes of a cut record
// there are first copied, exactly, into a side file beside the list.
TEST(SyncCommand, KeepsACutRecordBeforeTheAppend) {
  SyncFolder s;
  Bytes ola = RecordBytes("Ola", "Wilk", "", 1, 2, 2000);
  Bytes cut(100, 0x41);
  WriteBytes(s.list, Concat({ola, cut}));
  s.Card("ewa.vcf",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ewa\r\nFN:Ewa Lis\r\nN:Lis;Ewa;;;\r\n"
         "BDAY:1970-04-03\r\nEND:VCARD\r\n");
  std::string report;
  ASSERT_EQ(s.Sync(&report), 0) << report;
  EXPECT_EQ(ReadBytes(s.list), Concat({ola, RecordBytes("Ewa", "Lis", "", 3, 4, 1970)}));
  std::vector<std::string> sides;
  for (const auto& entry : fs::directory_iterator(s.dir))
    if (entry.path().filename().string().starts_with("urodziny.dat.cut-"))
      sides.push_back(entry.path());
  ASSERT_EQ(sides.size(), 1u) << report;
  EXPECT_EQ(ReadBytes(sides[0]), cut);
  EXPECT_NE(report.find("are kept in " + sides[0]), std::string::npos) << report;
}

// People whose cards read back otherwise than they were written (only a nickname, which
// the card's FN then carries; blanks at either end of a name) stay as they are.
TEST(SyncCommand, PeopleWhoseCardsReadBackOtherwiseStayAsTheyAre) {
  SyncFolder s;
  Bytes list = Concat(
      {RecordBytes("", "", "Kuba", 1, 1, 1990), RecordBytes(" Ola ", "Wilk", "", 2, 2, 1992)});
  WriteBytes(s.list, list);
  ASSERT_EQ(s.Sync(), 0);
  std::string report;
  ASSERT_EQ(s.Sync(&report), 0);
  EXPECT_EQ(ReadBytes(s.list), list);
  EXPECT_NE(report.find("list: 0 added, 0 changed, 0 deleted; folder: 0 added, 0 changed"),
            std::string::npos)
      << report;
}

// The name of the card that holds text, or "".
std::string CardHolding(const SyncFolder& s, const std::string& text) {
  for (const auto& [name, bytes] : s.Folder())
    if (std::string(bytes.begin(), bytes.end()).find(text) != std::string::npos) return name;
  return "";
}

// A folder gone after a sync (unmounted, renamed), or emptied: 3, and neither side changes.
// --merge makes the cards anew without deleting anybody; --allow-deletes says it is meant.
TEST(SyncCommand, FolderGoneOrEmptiedIsRefused) {
  SyncFolder s;
  Bytes list = Concat({Jan(15), RecordBytes("Ola", "Wilk", "", 1, 2, 2000)});
  WriteBytes(s.list, list);
  ASSERT_EQ(s.Sync(), 0);
  fs::rename(s.vdir, s.vdir + ".away");
  std::string report;
  EXPECT_EQ(s.Sync(&report), 3) << report;
  EXPECT_NE(report.find(s.vdir + " is gone, and the last sync paired 2 people"), std::string::npos)
      << report;
  EXPECT_EQ(ReadBytes(s.list), list);
  EXPECT_FALSE(fs::exists(s.vdir));

  fs::create_directories(s.vdir);  // there, but empty
  EXPECT_EQ(s.Sync(&report), 3) << report;
  EXPECT_NE(report.find("holds none of the 2 cards"), std::string::npos) << report;
  EXPECT_EQ(ReadBytes(s.list), list);
  EXPECT_TRUE(fs::is_empty(s.vdir));

  ASSERT_EQ(s.Sync(&report, {"--merge"}), 0) << report;
  EXPECT_EQ(ReadBytes(s.list), list);
  EXPECT_EQ(s.Folder().size(), 2u);
}

// An older copy of the list put back after a card changed its person: 3, nothing changed.
TEST(SyncCommand, OlderListPutBackIsRefused) {
  SyncFolder s;
  Bytes old = Concat({Jan(15), RecordBytes("Ola", "Wilk", "", 1, 2, 2000)});
  WriteBytes(s.list, old);
  ASSERT_EQ(s.Sync(), 0);
  std::string jan = CardHolding(s, "FN:Jan Kowalski");
  ASSERT_FALSE(jan.empty());
  std::string text = s.CardText(jan);
  text.replace(text.find("BDAY:19800315"), 13, "BDAY:19800317");  // a phone's correction
  s.Card(jan, text);
  std::string report;
  ASSERT_EQ(s.Sync(&report), 0) << report;
  ASSERT_EQ(ReadBytes(s.list), Concat({Jan(17), RecordBytes("Ola", "Wilk", "", 1, 2, 2000)}));
  WriteBytes(s.list, old);  // the backup
  std::map<std::string, Bytes> before = s.Folder();
  EXPECT_EQ(s.Sync(&report), 3) << report;
  EXPECT_NE(report.find("older: 1 Jan Kowalski, 1980-03-15 is back to a version"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("looks like an older copy put back"), std::string::npos) << report;
  EXPECT_EQ(s.Folder(), before);
  EXPECT_EQ(ReadBytes(s.list), old);
}

// A card that cannot be read (here: too big for a card) holds its person, and when it is
// readable again nobody is doubled.
TEST(SyncCommand, UnreadableCardWaitsWithItsPerson) {
  SyncFolder s;
  Bytes list = Concat({Jan(15), RecordBytes("Ola", "Wilk", "", 1, 2, 2000)});
  WriteBytes(s.list, list);
  ASSERT_EQ(s.Sync(), 0);
  std::string jan = CardHolding(s, "FN:Jan Kowalski");
  Bytes card = ReadBytes(s.vdir + "/" + jan);
  fs::resize_file(s.vdir + "/" + jan, (16u << 20) + 1);
  std::string report;
  ASSERT_EQ(s.Sync(&report), 0) << report;
  EXPECT_NE(report.find("left alone: " + jan + ": larger than 16 MiB"), std::string::npos)
      << report;
  EXPECT_EQ(ReadBytes(s.list), list);
  WriteBytes(s.vdir + "/" + jan, card);
  ASSERT_EQ(s.Sync(&report), 0) << report;
  EXPECT_EQ(ReadBytes(s.list), list);
  EXPECT_EQ(s.Folder().size(), 2u);
}

// A sync stopped after keeping a deleted person and before renaming the list is finished
// by the next one, which keeps that person once; stale temporary files beside the list go.
TEST(SyncCommand, DeleteDoneAgainKeepsThePersonOnceAndSweepsLeftovers) {
  SyncFolder s;
  Bytes ola = RecordBytes("Ola", "Wilk", "", 1, 2, 2000);
  WriteBytes(s.list, Concat({ola, Jan(15)}));
  ASSERT_EQ(s.Sync(), 0);
  fs::remove(s.vdir + "/" + CardHolding(s, "FN:Jan Kowalski"));
  WriteBytes(s.dir + "/urodziny-usuniete.dat", Jan(15));  // kept by the stopped try
  for (const char* name :
       {".urodziny.dat.4242.0.tmp", ".urodziny-usuniete.dat.4242.1.tmp",
        ".urodziny.dat.sync-0123456789abcdef.4242.0.tmp", ".urodziny.dat.ics.4242.0.tmp"})
    WriteBytes(s.dir + "/" + name, {1, 2, 3});
  std::string report;
  ASSERT_EQ(s.Sync(&report), 0) << report;
  EXPECT_EQ(ReadBytes(s.list), ola);
  EXPECT_EQ(ReadBytes(s.dir + "/urodziny-usuniete.dat"), Jan(15));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(s.dir))
    if (entry.path().filename().string()[0] == '.') left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{
                      ".urodziny.dat.ics.4242.0.tmp"});  // an export's, not the list's
}

// Past the file-size limit the list cannot be rewritten: the cards already written are
// said to be, the list is as it was, and the next sync without the limit finishes.
TEST(SyncCommand, FailedSyncSaysWhatItChanged) {
  SyncFolder s;
  Bytes ola = RecordBytes("Ola", "Wilk", "", 1, 2, 2000),
        ewa = RecordBytes("Ewa", "Lis", "", 3, 4, 1970);
  WriteBytes(s.list, Concat({ola, Jan(15), ewa}));
  ASSERT_EQ(s.Sync(), 0);
  fs::remove(s.vdir + "/" + CardHolding(s, "FN:Ola Wilk"));
  Bytes edited = Concat({ola, Jan(16), ewa});
  WriteBytes(s.list, edited);
  std::string out, errors;
  int status = RunCommand(
      {"/usr/bin/prlimit", "--fsize=1000", SOL_CLI, "sync", "--vdir", s.vdir, "--file", s.list},
      s.home, &out, &errors);
  EXPECT_EQ(status, 74) << out << errors;
  EXPECT_NE(out.find("stopped: 1 of 1 cards written, 0 of 0 removed; the list is as it was"),
            std::string::npos)
      << out << errors;
  EXPECT_EQ(ReadBytes(s.list), edited);
  std::string report;
  ASSERT_EQ(s.Sync(&report), 0) << report;
  EXPECT_EQ(ReadBytes(s.list), Concat({Jan(16), ewa}));
  EXPECT_EQ(ReadBytes(s.dir + "/urodziny-usuniete.dat"), ola);
}

// Two lists through one folder end with the same bytes, for texts that a card's names
// cannot say as they are: a nickname alone, blanks at either end, a tab, a control byte.
TEST(SyncCommand, SecondListGetsTheSameBytes) {
  SyncFolder s;
  Bytes list =
      Concat({RecordBytes("", "", "Kuba", 1, 1, 1990), RecordBytes(" Ola ", "Wilk", "", 2, 2, 1992),
              RecordBytes("Jan\tMaria", "Kowalski", "", 3, 3, 1980),
              RecordBytes("Ewa", "Lis\x01", "Ewka", 4, 4, 0), RecordBytes("", "", "", 5, 5, 1970)});
  WriteBytes(s.list, list);
  ASSERT_EQ(s.Sync(), 0);
  std::string other = s.dir + "/other.dat";
  WriteBytes(other, {});
  std::string out, errors;
  ASSERT_EQ(RunCommand({SOL_CLI, "sync", "--vdir", s.vdir, "--file", other}, s.home, &out, &errors),
            0)
      << out << errors;
  // The second list takes the cards in the folder's order: the same records, in any order.
  auto records = [](const Bytes& bytes) {
    std::vector<Bytes> each;
    for (size_t at = 0; at + 774 <= bytes.size(); at += 774)
      each.emplace_back(bytes.begin() + at, bytes.begin() + at + 774);
    std::sort(each.begin(), each.end());
    return each;
  };
  EXPECT_EQ(records(ReadBytes(other)), records(list)) << out;
  std::string report;
  ASSERT_EQ(s.Sync(&report), 0);
  EXPECT_EQ(ReadBytes(s.list), list);
  EXPECT_NE(report.find("list: 0 added, 0 changed, 0 deleted; folder: 0 added, 0 changed"),
            std::string::npos)
      << report;
}

}  // namespace
