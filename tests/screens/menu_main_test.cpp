// The main menu through the runner: positions, colours and tones key by key, the info
// screen, leaving, and Ctrl+Break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

const std::vector<std::string> kMainItems = {"Pokaz urodziny", "Edytuj spis urodzin",
                                             "Kalkulator dat", "Informacje", "Wyjscie"};

// The colours of the menu items drawn after the last WaitKey line of the trace.
std::vector<int> ColoursAfterLastKey(const std::vector<std::string>& trace, size_t from = 0) {
  for (size_t i = from; i < trace.size(); ++i)
    if (trace[i].rfind("WaitKey ", 0) == 0) from = i;
  std::vector<int> colours;
  int colour = -1;
  for (size_t i = from; i < trace.size(); ++i) {
    if (trace[i].rfind("SetColor ", 0) == 0) colour = std::stoi(trace[i].substr(9));
    if (trace[i].rfind("OutTextXY 239 ", 0) == 0) colours.push_back(colour);
  }
  return colours;
}

std::vector<int> HighlightOn(int item, int count = 5) {
  std::vector<int> colours(static_cast<size_t>(count), 1);
  colours[static_cast<size_t>(item - 1)] = 4;
  return colours;
}

int CountLines(const std::vector<std::string>& trace, const std::string& line) {
  int n = 0;
  for (const std::string& l : trace) n += l == line;
  return n;
}

TEST(MainMenu, DrawsItsItemsUnderTheHeaderWithItemOneRed) {
  RunResult run = RunKeys(KeysFile("tests/golden/menu/main_menu.keys"), true);
  ASSERT_EQ(run.status, 250);
  int first = FindLine(run.trace, "OutTextXY 239 79 \"Pokaz urodziny\"");
  ASSERT_GE(first, 0);
  // The header comes first: clear, blue, the banner's primitives and the title.
  std::vector<std::string> header = {"ClearDevice",        "SetColor 1",
                                     "Line 364 50 384 30", "MoveTo 364 50",
                                     "LineTo 254 50",      "LineTo 234 30",
                                     "LineTo 254 10",      "LineTo 364 10",
                                     "LineTo 384 30",      "OutTextXY 264 30 \"SOLBERIANTUS\""};
  int at = FindLine(run.trace, "OutTextXY 264 30 \"SOLBERIANTUS\"", first - 12);
  ASSERT_GE(at, 9);
  for (size_t i = 0; i < header.size(); ++i)
    EXPECT_EQ(run.trace[static_cast<size_t>(at - 9) + i], header[i]);
  const int ys[] = {79, 158, 237, 316, 395};
  for (size_t i = 0; i < kMainItems.size(); ++i)
    EXPECT_GE(FindLine(run.trace,
                       "OutTextXY 239 " + std::to_string(ys[i]) + " \"" + kMainItems[i] + "\""),
              0);
  EXPECT_EQ(ColoursAfterLastKey(run.trace), HighlightOn(1));
  EXPECT_EQ(run.trace.back(), "EndOfScript");
  ExpectMatchesGolden(run.ShotPath(1), "tests/golden/menu/main_menu.png");
}

struct KeyCase {
  const char* name;
  const char* keys;
  int highlighted;  // item red at the wait after the keys
  int tones;        // ToneOn 494 lines
};

class MenuKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MenuKeys, MoveTheHighlightAndSoundOnEveryCharacter) {
  const KeyCase& c = GetParam();
  RunResult run = RunKeys(c.keys);
  ASSERT_EQ(run.status, 250) << run.output;
  // The pass drawn after the last key, before the unanswered wait, shows the highlight.
  EXPECT_EQ(ColoursAfterLastKey(run.trace), HighlightOn(c.highlighted));
  EXPECT_EQ(CountLines(run.trace, "ToneOn 494"), c.tones);
  EXPECT_EQ(CountLines(run.trace, "ToneOff"), c.tones);
  EXPECT_EQ(CountLines(run.trace, "PauseMs 20"), c.tones);
}

INSTANTIATE_TEST_SUITE_P(
    MainMenu, MenuKeys,
    ::testing::Values(
        KeyCase{"Down", "down", 2, 2}, KeyCase{"FourDowns", "down down down down", 5, 8},
        KeyCase{"FifthDownStays", "down down down down down", 5, 10},
        KeyCase{"UpOnFirstStays", "up", 1, 2}, KeyCase{"DownUp", "down down up", 2, 6},
        KeyCase{"CapitalPMovesDown", "\"P\"", 2, 1}, KeyCase{"CapitalHMovesUp", "\"PPH\"", 2, 3},
        KeyCase{"LowerCaseOnlySounds", "\"ph\"", 1, 2}, KeyCase{"EscapeOnlySounds", "esc", 1, 1},
        KeyCase{"OtherBytesOnlySound", "byte:0 byte:255 tab ctrl-c", 1, 4}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

TEST(MainMenu, EnterAtOnceChoosesTheFirstItem) {
  RunResult run = RunKeys("enter");
  ASSERT_EQ(run.status, 250);
  // The month view asks the clock first: item 1 was chosen.
  int enter = FindLine(run.trace, "WaitKey 13");
  ASSERT_GE(enter, 0);
  EXPECT_EQ(run.trace[static_cast<size_t>(enter) + 1], "ToneOn 494");
  EXPECT_EQ(run.trace[static_cast<size_t>(enter) + 4].rfind("TodayDate ", 0), 0u);
}

TEST(InfoScreen, ShowsTheCreditAndVersionAndReturnsOnAnyKey) {
  RunResult run = RunKeys(KeysFile("tests/golden/menu/info_screen.keys"), true);
  ASSERT_EQ(run.status, 250);
  int enter = FindLine(run.trace, "WaitKey 13");
  ASSERT_GE(enter, 0);
  std::vector<std::string> expected = {"ToneOn 494",
                                       "PauseMs 20",
                                       "ToneOff",
                                       "ClearDevice",
                                       "SetColor 1",
                                       "OutTextXY 279 199 \"Autor : Jan Nowak kl 1A\"",
                                       "OutTextXY 279 239 \"Wersja : 1.0\"",
                                       "SetColor 4",
                                       "OutTextXY 279 279 \"wroc\"",
                                       "EndOfScript"};
  ASSERT_EQ(run.trace.size(), static_cast<size_t>(enter) + 1 + expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(run.trace[static_cast<size_t>(enter) + 1 + i], expected[i]);
  ExpectMatchesGolden(LastShot(run), "tests/golden/menu/info_screen.png");
}

TEST(InfoScreen, AnArrowsScanCodeGoesOnToTheMenu) {
  // Info, then ↓: the 0 ends the info screen, the 80 moves the fresh menu to item 2.
  RunResult run = RunKeys("down down down enter down");
  ASSERT_EQ(run.status, 250);
  int info = FindLine(run.trace, "OutTextXY 279 279 \"wroc\"");
  ASSERT_GE(info, 0);
  EXPECT_EQ(run.trace[static_cast<size_t>(info) + 1], "WaitKey 0");
  int scan = FindLine(run.trace, "WaitKey 80", info);
  ASSERT_GE(scan, 0);
  EXPECT_EQ(run.trace[static_cast<size_t>(scan) + 1], "ToneOn 494");
  EXPECT_EQ(ColoursAfterLastKey(run.trace, static_cast<size_t>(scan)), HighlightOn(2));
}

TEST(Leaving, WyjscieEndsWithStatusZeroAfterTheFarewell) {
  RunResult run = RunKeys("down down down down enter");
  EXPECT_EQ(run.status, 0);
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back(), "Exit 0");
  EXPECT_EQ(CountLines(run.trace, "SetColor 8"), 896);
  EXPECT_EQ(run.output, "");
}

TEST(Leaving, CtrlBreakAtTheFirstKeyWaitEndsWith255) {
  RunResult run = RunKeys("ctrl-break");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output, "^C\n");
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back(), "Exit 255");
  EXPECT_TRUE(LinesStartingWith(run.trace, "WaitKey ").empty());
}

TEST(Leaving, ArgumentsAreIgnoredAndNoFileIsNeededForTheMenu) {
  RunResult run = RunProgram({.keys = "down", .dataFile = std::nullopt});
  EXPECT_EQ(run.status, 250);
  EXPECT_FALSE(FileExists(run.dir + "/urodziny.dat"));
}

}  // namespace
