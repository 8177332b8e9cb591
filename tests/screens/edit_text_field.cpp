// The text entry screen through the runner: every key redraws the prompt and the text,
// every character but Backspace and Enter is typed in, and the text stops at 255.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

// After the intro: the calculator's first date, whose day screen opens empty.
const std::string kToDayScreen = "down down enter enter";
// The month and year screens after it, and the calculator's menu is back.
const std::string kRestOfDate = " \"1\" enter \"1980\" enter";
// After the intro: Edytuj spis urodzin, Dodaj urodziny, Zmien dzien (it holds 1).
const std::string kToEditorDay = "down enter enter down down down enter";

struct Frame {
  std::string prompt;  // as the trace writes them, without the quotes
  std::string text;
  bool operator==(const Frame&) const = default;
};

std::string Unquoted(const std::string& line, size_t prefix) {
  return line.substr(prefix + 1, line.size() - prefix - 2);
}

// The entry screens the user saw, one for each key wait (and the last wait, where the
// script ran out): only waits just after a whole redraw count, that is ClearDevice,
// SetColor 1, the prompt at (169, 239) and the text at (369, 239).
std::vector<Frame> EntryFrames(const std::vector<std::string>& trace) {
  static const std::string kPrompt = "OutTextXY 169 239 ";
  static const std::string kText = "OutTextXY 369 239 ";
  std::vector<Frame> frames;
  for (size_t i = 4; i < trace.size(); ++i) {
    bool wait = trace[i].rfind("WaitKey ", 0) == 0 || trace[i] == "EndOfScript";
    if (!wait || trace[i - 4] != "ClearDevice" || trace[i - 3] != "SetColor 1" ||
        trace[i - 2].rfind(kPrompt, 0) != 0 || trace[i - 1].rfind(kText, 0) != 0)
      continue;
    frames.push_back(
        {Unquoted(trace[i - 2], kPrompt.size()), Unquoted(trace[i - 1], kText.size())});
  }
  return frames;
}

std::vector<Frame> DayFrames(const std::vector<std::string>& texts) {
  std::vector<Frame> frames;
  for (const std::string& text : texts) frames.push_back({"Podaj Dzien", text});
  return frames;
}

struct TypingCase {
  const char* name;
  const char* keys;                // typed on the day screen, Enter included
  std::vector<std::string> texts;  // the text shown at each key wait on it
  const char* item;                // the calculator's first item afterwards
};

class EditTextTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(EditTextTyping, RedrawsAfterEveryKeyAndTypesInAllButBackspaceAndEnter) {
  const TypingCase& c = GetParam();
  RunResult run = RunKeys(kToDayScreen + " " + c.keys + kRestOfDate);
  ASSERT_EQ(run.status, 250) << run.output;
  std::vector<Frame> frames = EntryFrames(run.trace);
  std::vector<Frame> day;
  for (const Frame& f : frames)
    if (f.prompt == "Podaj Dzien") day.push_back(f);
  EXPECT_EQ(day, DayFrames(c.texts));
  EXPECT_EQ(frames.size(), c.texts.size() + 2 + 5);  // month: "", "1"; year: "" to "1980"
  // No tone: only the menus sound, once a character (main menu 0 80 0 80 13, then 13).
  EXPECT_EQ(LinesStartingWith(run.trace, "ToneOn ").size(), 5u + 1u);
  EXPECT_GE(FindLine(run.trace, std::string("OutTextXY 239 95 \"") + c.item + "\""), 0) << c.item;
}

INSTANTIATE_TEST_SUITE_P(
    EditText, EditTextTyping,
    ::testing::Values(
        TypingCase{"TwoDigits",
                   "\"12\" enter",
                   {"", "1", "12"},
                   "Zmien date : 12 - Styczen - 1980 (Sobota)"},
        TypingCase{"BackspaceOnEmptyStillRedraws",
                   "bs bs \"7\" enter",
                   {"", "", "", "7"},
                   "Zmien date : 7 - Styczen - 1980 (Poniedzialek)"},
        TypingCase{"BackspaceRemovesFromTheEnd",
                   "\"315\" bs bs enter",
                   {"", "3", "31", "315", "31", "3"},
                   "Zmien date : 3 - Styczen - 1980 (Czwartek)"},
        // ← is two characters, 0 and 75 ("K"); one Backspace leaves the 0, a second removes it.
        TypingCase{"LeftThenBackspaces",
                   "left bs bs enter",
                   {"", "\\x00", "\\x00K", "\\x00", ""},
                   "Zmien date : 0 - Styczen - 1980 (Poniedzialek)"},
        TypingCase{"EscapeTabControlAndArrowsAreTypedIn",
                   "esc tab ctrl-c byte:241 down enter",
                   {"", "\\x1B", "\\x1B\\x09", "\\x1B\\x09\\x03", "\\x1B\\x09\\x03\\xF1",
                    "\\x1B\\x09\\x03\\xF1\\x00", "\\x1B\\x09\\x03\\xF1\\x00P"},
                   "Zmien date : 0 - Styczen - 1980 (Poniedzialek)"},
        TypingCase{"ACharacterTheFontLacksCountsAndBackspaceRemovesIt",
                   "\"1\" byte:200 bs \"2\" enter",
                   {"", "1", "1\\xC8", "1", "12"},
                   "Zmien date : 12 - Styczen - 1980 (Sobota)"}),
    [](const ::testing::TestParamInfo<TypingCase>& param) {
      return std::string(param.param.name);
    });

TEST(EditText, StopsAt255CharactersAndBackspaceThenRemovesThe255th) {
  const std::string full(255, '7');
  RunResult run = RunKeys(kToDayScreen + " \"" + full + "\" \"8\" bs enter" + kRestOfDate);
  ASSERT_EQ(run.status, 250) << run.output;
  std::vector<std::string> texts;
  for (size_t n = 0; n <= 255; ++n) texts.push_back(full.substr(0, n));
  texts.push_back(full);            // the 8 is lost
  texts.push_back(full.substr(1));  // Backspace takes off one 7
  std::vector<Frame> frames = EntryFrames(run.trace);
  ASSERT_GE(frames.size(), texts.size());
  frames.resize(texts.size());
  EXPECT_EQ(frames, DayFrames(texts));
  // 254 sevens are no number: the day is 0.
  EXPECT_GE(
      FindLine(run.trace, "OutTextXY 239 95 \"Zmien date : 0 - Styczen - 1980 (Poniedzialek)\""),
      0);
}

TEST(EditText, ATextWiderThanTheCanvasIsClippedAtTheRightEdge) {
  RunResult run = RunKeys(kToDayScreen + " \"" + std::string(255, 'W') + "\"", true);
  ASSERT_EQ(run.status, 250) << run.output;
  Image shot;
  ASSERT_TRUE(ReadPng(LastShot(run), &shot));
  EXPECT_GT(CountColour(shot, 1, 600, 230, 639, 270), 0);  // blue up to the edge
  // Nothing runs on into the next rows: left of the prompt the canvas stays white.
  EXPECT_EQ(CountColour(shot, 15, 0, 0, 168, 479), 169 * 480);
}

TEST(EditText, ACharacterTheFontLacksTakesNoRoom) {
  RunResult lacking =
      RunKeys(kToDayScreen + " \"1\" byte:133 ctrl-a \"2\"", true);  // 0x85: no letter
  RunResult plain = RunKeys(kToDayScreen + " \"12\"", true);
  ASSERT_EQ(lacking.status, 250);
  ASSERT_EQ(plain.status, 250);
  EXPECT_EQ(EntryFrames(lacking.trace).back(), (Frame{"Podaj Dzien", "1\\x85\\x012"}));
  Image a, b;
  ASSERT_TRUE(ReadPng(LastShot(lacking), &a));
  ASSERT_TRUE(ReadPng(LastShot(plain), &b));
  EXPECT_TRUE(SameImage(a, b));
}

TEST(EditText, AFilledTextIsShownAtOnceAndBackspaceRemovesFromItsEnd) {
  // The record editor's day field opens with the new record's day, 1.
  RunResult run = RunKeys(kToEditorDay + " bs \"28\" enter");
  ASSERT_EQ(run.status, 250) << run.output;
  std::vector<Frame> frames = EntryFrames(run.trace);
  const std::string prompt = "Podaj dzie\\xF1";
  EXPECT_EQ(frames,
            (std::vector<Frame>{{prompt, "1"}, {prompt, ""}, {prompt, "2"}, {prompt, "28"}}));
  EXPECT_GE(FindLine(run.trace, "OutTextXY 239 212 \"Zmien dzien : 28\""), 0);
}

}  // namespace
