// The record editor through the runner: its eight items, the six entry screens, what each
// field stores, overwriting in place, long texts, and months without a name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/screens/list_scenarios.h"

namespace {

const std::string kOk = Times(6, "down") + " enter";  // editor item 7, from item 1
constexpr int kItemY[9] = {0, 53, 106, 159, 212, 265, 318, 371, 424};

// Opens editor item n (1 to 6) from the editor's menu.
std::string Item(int n) { return Times(n - 1, "down") + " enter"; }

// The record at place 1 of the editing fixture, and the fixture: Ola between two others.
Bytes Ola() { return RecordBytes("Ola", "Nowak", "Olka", 7, 10, 1985); }
Bytes Fixture() { return Concat({Person(1), Ola(), Person(3)}); }
const std::string kEditOla = kEdit + " down enter";

// The eight items for the new entry and for a record read from the file: ń as byte 0xF1 in
// items 1 and 2, the month by its name, item 1 red and the rest blue.
TEST(RecordEditor, ItemTexts) {
  struct Case {
    std::string keys;
    Bytes file;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {kAdd,
       People(1, 2),
       {"Zmie\xF1 imie : ", "Zmie\xF1 nazwisko : ", "Zmien pseudonim : ", "Zmien dzien : 1",
        "Zmien miesiac : Styczen", "Zmien rok : 0", "OK", "Anuluj"}},
      {kEditOla,
       Fixture(),
       {"Zmie\xF1 imie : Ola", "Zmie\xF1 nazwisko : Nowak", "Zmien pseudonim : Olka",
        "Zmien dzien : 7", "Zmien miesiac : Pazdziernik", "Zmien rok : 1985", "OK", "Anuluj"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunResult run = RunList(c.keys, c.file);
    ASSERT_EQ(run.status, 250);
    std::vector<std::string> screen = FinalScreen(run.trace);
    std::vector<std::string> expected;
    for (int i = 1; i <= 8; ++i) expected.push_back(Text(239, kItemY[i], c.texts[i - 1]));
    EXPECT_EQ(LinesStartingWith(screen, "OutTextXY 239 "), expected);
    for (int i = 1; i <= 8; ++i)
      EXPECT_EQ(ColourBefore(screen, expected[i - 1]), i == 1 ? "4" : "1");
    EXPECT_EQ(run.DataFile(), c.file);  // reading for the editor changes nothing
  }
}

// Each entry screen: its prompt at (169, 239), the field's text at (369, 239).
TEST(RecordEditor, EntryScreens) {
  struct Case {
    int item;
    const char* prompt;
    const char* text;
  };
  for (const Case& c : {Case{1, "Podaj Imie", "Ola"}, Case{2, "Podaj nazwisko", "Nowak"},
                        Case{3, "Podaj pseudonim", "Olka"}, Case{4, "Podaj dzie\xF1", "7"},
                        Case{5, "Podaj miesiac(liczba)", "10"}, Case{6, "Podaj rok", "1985"}}) {
    SCOPED_TRACE(c.prompt);
    RunResult run = RunList(kEditOla + Item(c.item), Fixture());
    ASSERT_EQ(run.status, 250);
    std::vector<std::string> screen = FinalScreen(run.trace);
    EXPECT_EQ(LinesStartingWith(screen, "OutTextXY"),
              (std::vector<std::string>{Text(169, 239, c.prompt), Text(369, 239, c.text)}));
  }
}

// What the number fields store: the digits typed read as a 16-bit number, wrapped or 0 when
// not a number; the item shows the stored value and the menu opens again on item 1.
TEST(RecordEditor, NumberFields) {
  struct Case {
    int item;
    std::string keys;  // on the entry screen, which opens with the value's digits
    uint16_t stored;
    std::string shown;
  };
  const Case cases[] = {
      {4, "bs \"-1\"", 65535, "Zmien dzien : 65535"},
      {4, "bs", 0, "Zmien dzien : 0"},
      {4, "\"5\"", 15, "Zmien dzien : 15"},
      {4, "bs \"70000\"", 4464, "Zmien dzien : 4464"},
      {4, "bs \"12abc\"", 0, "Zmien dzien : 0"},
      {5, "bs \"$C\"", 12, "Zmien miesiac : Grudzien"},
      {6, "bs \"1980\"", 1980, "Zmien rok : 1980"},
      {6, "", 0, "Zmien rok : 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    std::string edit = kAdd + Item(c.item) + " " + c.keys + " enter";
    RunResult shown = RunList(edit, Bytes{});
    ASSERT_EQ(shown.status, 250);
    std::vector<std::string> screen = FinalScreen(shown.trace);
    EXPECT_EQ(ColourBefore(screen, Text(239, kItemY[c.item], c.shown)), c.item == 1 ? "4" : "1");
    EXPECT_EQ(ColourBefore(screen, Text(239, 53, "Zmie\xF1 imie : ")), "4");

    RunResult saved = RunList(edit + kOk, Bytes{});
    ASSERT_EQ(saved.status, 250);
    uint16_t day = c.item == 4 ? c.stored : 1, month = c.item == 5 ? c.stored : 1,
             year = c.item == 6 ? c.stored : 0;
    EXPECT_EQ(saved.DataFile(), RecordBytes("", "", "", day, month, year));
  }
}

// Text fields: Enter at once keeps the text; typed characters are stored as typed.
TEST(RecordEditor, TextFields) {
  RunResult same = RunList(
      kEditOla + Item(1) + " enter" + Item(2) + " enter" + Item(3) + " enter" + kOk, Fixture());
  ASSERT_EQ(same.status, 250);
  EXPECT_EQ(same.DataFile(), Fixture());
  EXPECT_EQ(LinesStartingWith(same.trace, "OverwriteRecordAt"),
            std::vector<std::string>{"OverwriteRecordAt 1"});

  RunResult typed = RunList(
      kEditOla + Item(1) + " bs \"iwia\" enter" + Item(3) + " bs bs bs bs enter" + kOk, Fixture());
  ASSERT_EQ(typed.status, 250);
  Bytes file = typed.DataFile();
  ASSERT_EQ(file.size(), 3 * kRecord);
  EXPECT_EQ(RecordAt(file, 0), Person(1));
  EXPECT_EQ(RecordAt(file, 2), Person(3));
  Bytes record = RecordAt(file, 1);
  EXPECT_EQ(SlotText(record, 0), "Oliwia");
  EXPECT_EQ(SlotText(record, 1), "Nowak");
  EXPECT_EQ(SlotText(record, 2), "");
  EXPECT_EQ(Number(record, 0), 7);
  EXPECT_EQ(Number(record, 1), 10);
  EXPECT_EQ(Number(record, 2), 1985);
}

// The record numbered 300 is overwritten in place: only the bytes of place 299 change, after
// the notice and the pause.
TEST(RecordEditor, OverwriteRecord300) {
  Bytes file = People(1, 310);
  RunResult run = RunList(
      kEdit + Times(299, "down") + " enter" + Item(6) + " bs bs bs bs \"2024\" enter" + kOk, file);
  ASSERT_EQ(run.status, 250);
  EXPECT_EQ(LinesStartingWith(run.trace, "ReadRecordAt"),
            std::vector<std::string>{"ReadRecordAt 299"});
  EXPECT_EQ(LinesStartingWith(run.trace, "OverwriteRecordAt"),
            std::vector<std::string>{"OverwriteRecordAt 299"});
  int notice = FindLine(run.trace, Text(319, 199, "Zapisywanie ..."));
  ASSERT_GE(notice, 0);
  EXPECT_EQ(run.trace[static_cast<size_t>(notice + 1)], "PauseMs 400");
  EXPECT_EQ(run.trace[static_cast<size_t>(notice + 2)], "OverwriteRecordAt 299");
  Bytes expected = file;
  Bytes changed =
      RecordBytes(FirstOf(300), LastOf(300), NickOf(300), DayOf(300), MonthOf(300), 2024);
  std::copy(changed.begin(), changed.end(), expected.begin() + 299 * static_cast<long>(kRecord));
  EXPECT_EQ(run.DataFile(), expected);
}

// A 250-character name: the item text is cut at 255 characters, the field keeps all 250 and
// is saved whole.
TEST(RecordEditor, LongName) {
  std::string name(250, ' ');
  for (size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char>('a' + i % 26);
  RunResult run = RunList(kAdd + Item(2) + " \"" + name + "\" enter", Bytes{});
  ASSERT_EQ(run.status, 250);
  std::string item = ("Zmie\xF1 nazwisko : " + name).substr(0, 255);
  EXPECT_EQ(ColourBefore(FinalScreen(run.trace), Text(239, 106, item)), "1");

  RunResult saved = RunList(kAdd + Item(2) + " \"" + name + "\" enter" + kOk, Bytes{});
  ASSERT_EQ(saved.status, 250);
  Bytes file = saved.DataFile();
  ASSERT_EQ(file.size(), kRecord);
  EXPECT_EQ(SlotText(file, 1), name);
  EXPECT_EQ(SlotText(file, 0), "");
}

// A month outside 1 to 12, read from the file or typed in, shows as "???" and never fails;
// it is stored as it is.
TEST(RecordEditor, MonthWithoutAName) {
  for (uint16_t month : {uint16_t{0}, uint16_t{13}, uint16_t{65535}}) {
    SCOPED_TRACE(month);
    Bytes file = RecordBytes("Ola", "Nowak", "", 7, month, 1985);
    RunResult read = RunList(kEdit + " enter", file);
    ASSERT_EQ(read.status, 250);
    EXPECT_EQ(ColourBefore(FinalScreen(read.trace), Text(239, 265, "Zmien miesiac : ???")), "1");

    RunResult typed =
        RunList(kAdd + Item(5) + " bs \"" + std::to_string(month) + "\" enter" + kOk, Bytes{});
    ASSERT_EQ(typed.status, 250);
    EXPECT_EQ(typed.DataFile(), RecordBytes("", "", "", 1, month, 0));
  }
}

// "Zapisywanie ..." stands at (centerX, centerY - 40) of the canvas in use.
TEST(RecordEditor, SavingNoticeFollowsTheCanvas) {
  RunOptions options;
  options.keys = kAdd + kOk;
  options.canvas = "640x350";
  options.dataFile = Bytes{};
  RunResult run = RunProgram(options);
  ASSERT_EQ(run.status, 250);
  int notice = FindLine(run.trace, Text(319, 134, "Zapisywanie ..."));
  ASSERT_GE(notice, 0);
  EXPECT_EQ(run.trace[static_cast<size_t>(notice + 1)], "PauseMs 400");
  EXPECT_EQ(run.DataFile(), RecordBytes("", "", "", 1, 1, 0));
}

// The editor on Ola's record, straight after it was read.
TEST(RecordEditor, GoldenEditor) {
  RunResult run = RunList(KeysFile("tests/golden/list/editor-ola.keys"), Fixture(), true);
  ASSERT_EQ(run.status, 250);
  ExpectMatchesGolden(LastShot(run), "tests/golden/list/editor-ola.png");
}

}  // namespace
