// "Edytuj spis urodzin" through the runner: the submenu, adding, deleting, cancelling, and a
// missing data file; every file is checked byte by byte against fixtures made here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/screens/list_scenarios.h"

namespace {

const std::string kOk = Times(6, "down") + " enter";      // editor item 7, from item 1
const std::string kCancel = Times(7, "down") + " enter";  // editor item 8

// The location XXXX:XXXX of a report "Runtime error 002 at XXXX:XXXX." CR LF; empty when the
// output is anything else.
std::string ErrorTwoLocation(const std::string& output) {
  const std::string head = "Runtime error 002 at ", tail = ".\r\n";
  if (output.size() != head.size() + 9 + tail.size() || output.compare(0, head.size(), head) != 0 ||
      output.compare(head.size() + 9, tail.size(), tail) != 0)
    return "";
  std::string location = output.substr(head.size(), 9);
  for (size_t i = 0; i < 9; ++i) {
    bool hex =
        (location[i] >= '0' && location[i] <= '9') || (location[i] >= 'A' && location[i] <= 'F');
    if (i == 4 ? location[i] != ':' : !hex) return "";
  }
  return location;
}

bool InSubmenuAtItem1(const RunResult& run) {
  return ColourBefore(FinalScreen(run.trace), Text(239, 95, "Dodaj urodziny")) == "4";
}

// The main menu's item 2 opens the submenu; its four items stand at x 239 under the header,
// item 1 red; "Wroc" goes back to the main menu with item 1 highlighted.
TEST(ListMaintenance, SubmenuAndWayBack) {
  RunResult run = RunList(kToSubmenu, People(1, 3));
  ASSERT_EQ(run.status, 250);
  std::vector<std::string> screen = FinalScreen(run.trace);
  struct Item {
    int y;
    const char* text;
    const char* colour;
  };
  for (const Item& item : {Item{95, "Dodaj urodziny", "4"}, Item{190, "Edytuj urodziny", "1"},
                           Item{285, "Usun urodziny", "1"}, Item{380, "Wroc", "1"}}) {
    EXPECT_EQ(ColourBefore(screen, Text(239, item.y, item.text)), item.colour) << item.text;
  }
  EXPECT_EQ(LinesStartingWith(screen, "OutTextXY 239 ").size(), 4u);
  // The arrow's two characters and Enter gave three tones.
  int submenu = FindLine(run.trace, Text(239, 95, "Dodaj urodziny"));
  EXPECT_EQ(
      Count(std::vector<std::string>(run.trace.begin(), run.trace.begin() + submenu), "ToneOn 494"),
      3);

  RunResult arrow = RunList("down", People(1, 3));
  ASSERT_EQ(arrow.status, 250);
  EXPECT_EQ(ColourBefore(FinalScreen(arrow.trace), Text(239, 158, "Edytuj spis urodzin")), "4");

  RunResult back = RunList(kToSubmenu + Times(3, "down") + " enter", People(1, 3));
  ASSERT_EQ(back.status, 250);
  EXPECT_EQ(ColourBefore(FinalScreen(back.trace), Text(239, 79, "Pokaz urodziny")), "4");
  EXPECT_EQ(back.DataFile(), People(1, 3));
  EXPECT_EQ(Count(back.trace, "FileOpen"), 0);
}

// "Dodaj urodziny" then "OK" appends exactly one record of empty texts, 1 January of year 0,
// after the notice in blue and the 400 ms pause; then the submenu comes back.
TEST(ListMaintenance, AddWithDefaults) {
  for (int records : {0, 1, 3}) {
    SCOPED_TRACE(records);
    RunResult run = RunList(kAdd + kOk, People(1, records));
    ASSERT_EQ(run.status, 250);
    EXPECT_EQ(run.DataFile(), Concat({People(1, records), RecordBytes("", "", "", 1, 1, 0)}));
    int notice = FindLine(run.trace, Text(319, 199, "Zapisywanie ..."));
    ASSERT_GE(notice, 1);
    EXPECT_EQ(run.trace[static_cast<size_t>(notice - 1)], "ClearDevice");
    EXPECT_EQ(ColourBefore(run.trace, Text(319, 199, "Zapisywanie ...")), "1");
    EXPECT_EQ(run.trace[static_cast<size_t>(notice + 1)], "PauseMs 400");
    EXPECT_EQ(run.trace[static_cast<size_t>(notice + 2)], "AppendRecord");
    EXPECT_EQ(FindLine(run.trace, "FileOpen"), notice + 3);
    EXPECT_EQ(Count(run.trace, "AppendRecord"), 1);
    EXPECT_TRUE(InSubmenuAtItem1(run));
  }
}

// Deleting moves every later record down one place and shortens the file by one record.
TEST(ListMaintenance, DeleteFirstMiddleLastAndOnly) {
  struct Case {
    const char* what;
    int records;
    int number;  // as the list shows it
  };
  for (const Case& c :
       {Case{"first", 5, 1}, Case{"middle", 5, 3}, Case{"last", 5, 5}, Case{"only", 1, 1},
        Case{"last after scrolling", 21, 21}, Case{"past 255", 300, 257}}) {
    SCOPED_TRACE(c.what);
    RunResult run = RunList(kDelete + Times(c.number - 1, "down") + " enter", People(1, c.records));
    ASSERT_EQ(run.status, 250);
    EXPECT_EQ(run.DataFile(), Concat({People(1, c.number - 1), People(c.number + 1, c.records)}));
    EXPECT_EQ(LinesStartingWith(run.trace, "DeleteRecordAt"),
              std::vector<std::string>{"DeleteRecordAt " + std::to_string(c.number - 1)});
    EXPECT_TRUE(InSubmenuAtItem1(run));  // no confirmation, no message
  }
}

// "Anuluj" writes nothing, however many fields were changed before it.
TEST(ListMaintenance, CancelLeavesTheFileAsItWas) {
  // Every field changed in turn: the text fields get a letter more, the numbers a new value.
  std::string changeAll;
  for (int item = 1; item <= 6; ++item)
    changeAll += Times(item - 1, "down") +
                 (item <= 3 ? " enter \"zz\" enter" : " enter bs bs bs bs \"77\" enter");
  Bytes file = People(1, 4);
  for (const std::string& keys :
       {kEdit + " down enter" + changeAll + kCancel, kEdit + " enter" + kCancel,
        kAdd + changeAll + kCancel, kAdd + kCancel}) {
    SCOPED_TRACE(keys);
    RunResult run = RunList(keys, file);
    ASSERT_EQ(run.status, 250);
    EXPECT_EQ(run.DataFile(), file);
    EXPECT_TRUE(LinesStartingWith(run.trace, "OverwriteRecordAt").empty());
    EXPECT_TRUE(LinesStartingWith(run.trace, "AppendRecord").empty());
    EXPECT_EQ(Count(run.trace, Text(319, 199, "Zapisywanie ...")), 0);
    EXPECT_TRUE(InSubmenuAtItem1(run));
  }
}

// Without "urodziny.dat": editing and deleting end when the browser opens it, on the empty
// table; adding lets the editor run and ends at "OK", after the notice and the pause.
TEST(ListMaintenance, MissingFile) {
  std::string location[3];
  const std::string scripts[3] = {kEdit + " enter", kDelete + " enter",
                                  kAdd + " enter \"Ola\" enter" + kOk};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(scripts[i]);
    RunResult run = RunList(scripts[i], std::nullopt);
    EXPECT_EQ(run.status, 2);
    location[i] = ErrorTwoLocation(run.output);
    ASSERT_NE(location[i], "") << run.output;
    ASSERT_GE(run.trace.size(), 2u);
    EXPECT_EQ(run.trace.back(), "Exit 2");
    EXPECT_FALSE(FileExists(run.dir + "/urodziny.dat"));
    if (i < 2) {
      // The table is on the screen; nothing after the submenu's Enter waited for a key.
      int table = FindLine(run.trace, Text(574, 100, "R"));
      ASSERT_GE(table, 0);
      EXPECT_EQ(FindLine(run.trace, "Line 0 460 639 460", table),
                static_cast<int>(run.trace.size()) - 3);
      EXPECT_EQ(run.trace[run.trace.size() - 2], "FileOpen");
      EXPECT_EQ(FindLine(run.trace, "WaitKey 13", table), -1);
    } else {
      int notice = FindLine(run.trace, Text(319, 199, "Zapisywanie ..."));
      ASSERT_GE(notice, 0);
      EXPECT_GE(FindLine(run.trace, Text(239, 53, "Zmie\xF1 imie : Ola")), 0);
      EXPECT_EQ(run.trace[static_cast<size_t>(notice + 1)], "PauseMs 400");
      EXPECT_EQ(run.trace[static_cast<size_t>(notice + 2)], "AppendRecord");
      EXPECT_EQ(FindLine(run.trace, "FileOpen"), notice + 3);
      EXPECT_EQ(static_cast<int>(run.trace.size()), notice + 5);  // FileOpen fails: Exit 2
    }
  }
  EXPECT_EQ(location[0], location[1]);  // both fail at the browser's open
  EXPECT_NE(location[0], location[2]);
}

}  // namespace
