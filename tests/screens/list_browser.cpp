// The list browser through the runner: the table's layout and colours, scrolling over files
// of 5 to 300 records, the keys it reacts to, and what Enter and Escape hand back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/screens/list_scenarios.h"

namespace {

constexpr int kRowPitch = 18;  // (479 - 100) div 20
int RowY(int row) { return 100 + kRowPitch * row; }

// The screen header and the empty table, as the browser draws them on 640 x 480.
std::vector<std::string> EmptyTable() {
  std::vector<std::string> lines = {
      "ClearDevice",
      "SetColor 1",
      "Line 364 50 384 30",
      "MoveTo 364 50",
      "LineTo 254 50",
      "LineTo 234 30",
      "LineTo 254 10",
      "LineTo 364 10",
      "LineTo 384 30",
      Text(264, 30, "SOLBERIANTUS"),
      Text(10, 100, "Imie"),
      "Line 154 100 154 479",
      Text(164, 100, "Nazwisko"),
      "Line 308 100 308 479",  // twice the rounded-down column width, not 309
      Text(318, 100, "Pseudonim"),
      "Line 464 100 464 479",
      Text(474, 100, "D"),
      "Line 514 100 514 479",
      Text(524, 100, "M"),
      "Line 564 100 564 479",
      Text(574, 100, "R"),
  };
  for (int i = 0; i <= 20; ++i)
    lines.push_back("Line 0 " + std::to_string(RowY(i)) + " 639 " + std::to_string(RowY(i)));
  return lines;
}

std::vector<std::string> Row(int row, const std::string& first, const std::string& last,
                             const std::string& nick, const std::string& day,
                             const std::string& month, const std::string& year) {
  int y = RowY(row);
  return {Text(10, y, first), Text(164, y, last),  Text(318, y, nick),
          Text(474, y, day),  Text(524, y, month), Text(574, y, year)};
}

void Append(std::vector<std::string>* to, const std::vector<std::string>& lines) {
  to->insert(to->end(), lines.begin(), lines.end());
}

std::string Title() { return Text(10, 100, "Imie"); }

// Opening: the empty table, the file opened, then the first pass over all 20 rows, each in
// its colour, the rows with a record drawn with its number, names and plain numbers.
TEST(ListBrowser, FirstDrawingOfTableAndRows) {
  Bytes file = Concat({People(1, 5), RecordBytes("", "", "", 65535, 0, 65535),
                       RecordBytes("Ola", "Kowalska", "Olka", 5, 10, 0)});
  RunResult run = RunList(kEdit, file);
  ASSERT_EQ(run.status, 250);

  std::vector<std::string> expected = {"ToneOn 494", "PauseMs 20",
                                       "ToneOff"};  // the submenu's Enter
  Append(&expected, EmptyTable());
  expected.push_back("FileOpen");
  for (int r = 1; r <= 20; ++r) {
    expected.push_back(r == 1 ? "SetColor 4" : "SetColor 1");
    if (r <= 5)
      Append(&expected,
             Row(r, std::to_string(r) + ") " + FirstOf(r), LastOf(r), NickOf(r),
                 std::to_string(DayOf(r)), std::to_string(MonthOf(r)), std::to_string(YearOf(r))));
    if (r == 6) Append(&expected, Row(6, "6) ", "", "", "65535", "0", "65535"));
    if (r == 7) Append(&expected, Row(7, "7) Ola", "Kowalska", "Olka", "5", "10", "0"));
  }
  expected.push_back("EndOfScript");
  EXPECT_EQ(FinalScreen(run.trace), expected);
}

// On a 640 x 350 canvas the rows are (349 - 100) div 20 = 12 pixels apart and the column lines
// reach y 349.
TEST(ListBrowser, LayoutFollowsTheCanvasHeight) {
  RunOptions options;
  options.keys = kEdit + " down";
  options.canvas = "640x350";
  options.dataFile = People(1, 3);
  RunResult run = RunProgram(options);
  ASSERT_EQ(run.status, 250);
  EXPECT_EQ(Count(run.trace, "Line 308 100 308 349"), 1);
  EXPECT_EQ(Count(run.trace, "Line 0 340 639 340"), 1);
  EXPECT_EQ(Count(run.trace, "Line 0 352 639 352"), 0);
  std::vector<std::string> screen = FinalScreen(run.trace);
  EXPECT_EQ(FirstColumn(screen),
            (std::vector<std::string>{Text(10, 112, "1) Imie1"), Text(10, 124, "2) Imie2"),
                                      Text(10, 136, "3) Imie3")}));
  EXPECT_EQ(ColourBefore(screen, Text(10, 124, "2) Imie2")), "4");
  EXPECT_EQ(Count(screen, Text(574, 136, std::to_string(YearOf(3)))), 1);
}

// The highlighted row is red, every other row and the table blue; when the highlight moves,
// the old row is drawn over in blue.
TEST(ListBrowser, HighlightColours) {
  struct Case {
    std::string keys;
    int redRow;
  };
  for (const Case& c :
       {Case{"", 1}, Case{" down", 2}, Case{" down down up", 2}, Case{Times(7, "down"), 5}}) {
    SCOPED_TRACE(c.keys);
    RunResult run = RunList(kEdit + c.keys, People(1, 5), true);
    ASSERT_EQ(run.status, 250);
    Image shot;
    ASSERT_TRUE(ReadPng(LastShot(run), &shot));
    for (int row = 1; row <= 20; ++row) {
      int top = RowY(row) + 1, bottom = RowY(row) + kRowPitch - 1;
      int red = CountColour(shot, 4, 0, top, 639, bottom);
      if (row == c.redRow) {
        EXPECT_GT(red, 0) << "row " << row;
      } else {
        EXPECT_EQ(red, 0) << "row " << row;
      }
      if (row <= 5 && row != c.redRow) {
        EXPECT_GT(CountColour(shot, 1, 0, top, 150, bottom), 0) << "row " << row;
      }
    }
    EXPECT_EQ(CountColour(shot, 4, 0, 0, 639, RowY(1) - 1), 0);  // header and titles
    EXPECT_EQ(ColourAt(shot, 308, 300), 1);
    EXPECT_EQ(ColourAt(shot, 309, 300), 15);
  }
}

// Scrolling: where the window stands, which row is red, how often the table was drawn anew,
// and the number that Enter hands to the editor (the record it reads).
TEST(ListBrowser, ScrollingAndTheNumberChosen) {
  struct Case {
    const char* what;
    int records;
    std::string keys;
    int firstShown;  // the record on row 1
    int shown;       // rows with a record
    int chosen;      // the highlighted record's number
    int moves;       // times the window moved
  };
  const Case cases[] = {
      {"five: opens on record 1", 5, "", 1, 5, 1, 0},
      {"five: down to the last row", 5, Times(4, "down"), 1, 5, 5, 0},
      {"five: down past the last row", 5, Times(9, "down"), 1, 5, 5, 0},
      {"twenty: down to row 20", 20, Times(19, "down"), 1, 20, 20, 0},
      {"twenty: down past row 20", 20, Times(25, "down"), 1, 20, 20, 0},
      {"21: nineteen downs keep the window", 21, Times(19, "down"), 1, 20, 20, 0},
      {"21: the twentieth moves it", 21, Times(20, "down"), 2, 20, 21, 1},
      {"21: nothing below record 21", 21, Times(30, "down"), 2, 20, 21, 1},
      {"21: nineteen ups reach row 1", 21, Times(20, "down") + Times(19, "up"), 2, 20, 2, 1},
      {"21: the twentieth moves it back", 21, Times(20, "down") + Times(20, "up"), 1, 20, 1, 2},
      {"21: up on record 1 does nothing", 21, Times(3, "up"), 1, 20, 1, 0},
      {"300: past 255", 300, Times(275, "down"), 257, 20, 276, 256},
      {"300: to the end", 300, Times(310, "down"), 281, 20, 300, 280},
      {"300: back up from the end", 300, Times(310, "down") + Times(29, "up"), 271, 20, 271, 290},
      {"capital P is down", 5, " \"PPP\"", 1, 5, 4, 0},
      {"capital H is up", 5, " \"PPPH\"", 1, 5, 3, 0},
      {"lower-case p and h do nothing", 5, " \"PPph\"", 1, 5, 3, 0},
      {"capital P scrolls", 21, " \"PPPPPPPPPPPPPPPPPPPP\"", 2, 20, 21, 1},
      {"other keys do nothing", 5, " down left right tab bs \"x\"", 1, 5, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult run = RunList(kEdit + c.keys, People(1, c.records));
    ASSERT_EQ(run.status, 250);
    std::vector<std::string> screen = FinalScreen(run.trace);
    std::vector<std::string> expected;
    for (int r = 1; r <= c.shown; ++r) {
      int n = c.firstShown + r - 1;
      expected.push_back(Text(10, RowY(r), std::to_string(n) + ") " + FirstOf(n)));
    }
    EXPECT_EQ(FirstColumn(screen), expected);
    int chosenRow = c.chosen - c.firstShown + 1;
    std::string chosenLine =
        Text(10, RowY(chosenRow), std::to_string(c.chosen) + ") " + FirstOf(c.chosen));
    EXPECT_EQ(ColourBefore(screen, chosenLine), "4");
    for (const std::string& line : expected) {
      if (line != chosenLine) {
        EXPECT_EQ(ColourBefore(screen, line), "1") << line;
      }
    }
    EXPECT_EQ(Count(run.trace, Title()), 1 + c.moves);

    RunResult chosen = RunList(kEdit + c.keys + " enter", People(1, c.records));
    ASSERT_EQ(chosen.status, 250);
    EXPECT_EQ(LinesStartingWith(chosen.trace, "ReadRecordAt"),
              std::vector<std::string>{"ReadRecordAt " + std::to_string(c.chosen - 1)});
    EXPECT_EQ(chosen.DataFile(), People(1, c.records));
  }
}

// The window moves only at row 20: a move redraws the empty table, then the rows on it.
TEST(ListBrowser, MovingTheWindowRedrawsTheTable) {
  RunResult run = RunList(kEdit + Times(20, "down"), People(1, 21));
  ASSERT_EQ(run.status, 250);
  std::vector<std::string> screen = FinalScreen(run.trace);
  std::vector<std::string> table = EmptyTable();
  ASSERT_GE(screen.size(), table.size());
  EXPECT_EQ(
      std::vector<std::string>(screen.begin(), screen.begin() + static_cast<long>(table.size())),
      table);
  EXPECT_EQ(screen.back(), "EndOfScript");
}

// With an empty file no row shows anything, the highlight still walks over 20 rows, the
// window never moves, and Enter is a cancelled choice: nothing is read or deleted.
TEST(ListBrowser, EmptyFile) {
  RunResult walk = RunList(kEdit + Times(25, "down"), Bytes{});
  ASSERT_EQ(walk.status, 250);
  std::vector<std::string> colours = LinesStartingWith(FinalScreen(walk.trace), "SetColor");
  ASSERT_EQ(colours.size(), 20u);
  EXPECT_EQ(colours[19], "SetColor 4");
  EXPECT_TRUE(FirstColumn(FinalScreen(walk.trace)).empty());
  EXPECT_EQ(Count(walk.trace, Title()), 1);

  for (const std::string& keys : {kEdit + " enter", kEdit + Times(5, "down") + " enter",
                                  kDelete + " enter", kDelete + Times(25, "down") + " enter"}) {
    SCOPED_TRACE(keys);
    RunResult run = RunList(keys, Bytes{});
    EXPECT_EQ(run.status, 250) << run.output;  // no error 100: the program goes on
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(LinesStartingWith(run.trace, "ReadRecordAt").empty());
    EXPECT_TRUE(LinesStartingWith(run.trace, "DeleteRecordAt").empty());
    EXPECT_EQ(run.DataFile(), Bytes{});
    std::vector<std::string> screen = FinalScreen(run.trace);
    EXPECT_EQ(ColourBefore(screen, Text(239, 95, "Dodaj urodziny")), "4");  // back in the submenu
  }
}

// Escape cancels: the file was open from the start to the Escape, nothing is read or changed,
// and the submenu comes back with item 1 highlighted.
TEST(ListBrowser, EscapeCancels) {
  for (const std::string& start : {kEdit, kDelete}) {
    SCOPED_TRACE(start);
    RunResult run = RunList(start + " down down esc", People(1, 5));
    ASSERT_EQ(run.status, 250);
    EXPECT_EQ(run.DataFile(), People(1, 5));
    EXPECT_TRUE(LinesStartingWith(run.trace, "ReadRecordAt").empty());
    EXPECT_TRUE(LinesStartingWith(run.trace, "DeleteRecordAt").empty());
    int open = FindLine(run.trace, "FileOpen");
    int close = FindLine(run.trace, "FileClose");
    ASSERT_GE(open, 0);
    ASSERT_GT(close, open);
    EXPECT_EQ(Count(run.trace, "FileOpen"), 1);
    EXPECT_EQ(Count(run.trace, "FileClose"), 1);
    EXPECT_EQ(FindLine(run.trace, "WaitKey 27", open), close - 1);
    EXPECT_EQ(Count(std::vector<std::string>(run.trace.begin() + open, run.trace.begin() + close),
                    "WaitKey 0"),
              2);
    EXPECT_EQ(ColourBefore(FinalScreen(run.trace), Text(239, 95, "Dodaj urodziny")), "4");
  }
}

// A first column longer than 255 characters is cut there; other columns are not cut.
TEST(ListBrowser, LongTextsInTheFirstColumn) {
  std::string name(255, 'x');
  for (int i = 0; i < 255; ++i) name[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
  std::string last(255, 'L');
  RunResult run = RunList(kEdit, RecordBytes(name, last, "", 1, 2, 3));
  ASSERT_EQ(run.status, 250);
  std::vector<std::string> screen = FinalScreen(run.trace);
  EXPECT_EQ(FirstColumn(screen),
            std::vector<std::string>{Text(10, RowY(1), "1) " + name.substr(0, 252))});
  EXPECT_EQ(Count(screen, Text(164, RowY(1), last)), 1);
}

// Past 32767 records the window stops where the last row's number would pass 32767, which the
// chosen number cannot carry: Enter there deletes record 32767 and no other. Run untraced.
TEST(ListBrowser, WindowStopsAtRecord32767) {
  std::string dir = MakeTempDir();
  std::filesystem::copy(SourcePath("bgi"), dir + "/bgi", std::filesystem::copy_options::recursive);
  Bytes file = People(1, 32769);
  WriteBytes(dir + "/urodziny.dat", file);
  std::string keys = kDelete + Times(32770, "down") + " enter";
  WriteBytes(dir + "/keys.txt", Bytes(keys.begin(), keys.end()));
  std::string output;
  int status = RunCommand({SOL_RUNNER, "--keys-file", dir + "/keys.txt", "--today", "2024-09-15"},
                          dir, &output);
  EXPECT_EQ(status, 250) << output;
  Bytes left = ReadBytes(dir + "/urodziny.dat");
  file.erase(file.begin() + 32766 * static_cast<long>(kRecord),
             file.begin() + 32767 * static_cast<long>(kRecord));
  EXPECT_EQ(left.size(), file.size());
  EXPECT_TRUE(left == file);
  std::filesystem::remove_all(dir);
}

// The 21-record list scrolled down by one: records 2 to 21, the last row red.
TEST(ListBrowser, GoldenScrolledList) {
  RunResult run =
      RunList(KeysFile("tests/golden/list/browse-21-scrolled.keys"), People(1, 21), true);
  ASSERT_EQ(run.status, 250);
  ExpectMatchesGolden(LastShot(run), "tests/golden/list/browse-21-scrolled.png");
}

}  // namespace
