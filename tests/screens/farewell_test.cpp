// The farewell through the runner: grey circles of radius 1 to R over the main menu, a
// millisecond each, then the end with status 0 and the circles left on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/screens/intro_run.h"
#include "tests/support/support.h"

namespace {

// Four times ↓ and Enter: "Wyjscie".
constexpr const char* kLeave = "down down down down enter";

struct FarewellCase {
  const char* canvas;
  int centerX, centerY;
  int circles;  // R = 2 * floor(sqrt(cx^2 + cy^2)) + 100
};

class Farewell : public ::testing::TestWithParam<FarewellCase> {};

TEST_P(Farewell, DrawsEveryCircleWithItsPauseThenEndsWithStatusZero) {
  const FarewellCase& c = GetParam();
  // The table's R, checked against the square root in floating point.
  ASSERT_EQ(c.circles, 2 * static_cast<int>(std::sqrt(double(c.centerX) * c.centerX +
                                                      double(c.centerY) * c.centerY)) +
                           100);
  RunResult run = RunScenario(kLeave, c.canvas);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  // After the Enter's tone: the circles, and the end without another key wait or a clear.
  int enter = FindLine(run.trace, "WaitKey 13");
  ASSERT_GE(enter, 0);
  std::vector<std::string> after(run.trace.begin() + enter + 1, run.trace.end());
  ASSERT_EQ(after.size(), 3u + 3u * static_cast<size_t>(c.circles) + 1u);
  EXPECT_EQ(after[0], "ToneOn 494");
  EXPECT_EQ(after[1], "PauseMs 20");
  EXPECT_EQ(after[2], "ToneOff");
  std::string centre = std::to_string(c.centerX) + " " + std::to_string(c.centerY) + " ";
  for (int i = 1; i <= c.circles; ++i) {
    size_t at = 3 + 3 * static_cast<size_t>(i - 1);
    ASSERT_EQ(after[at], "SetColor 8") << "circle " << i;
    ASSERT_EQ(after[at + 1], "Circle " + centre + std::to_string(i));
    ASSERT_EQ(after[at + 2], "PauseMs 1") << "circle " << i;
  }
  EXPECT_EQ(after.back(), "Exit 0");
}

INSTANTIATE_TEST_SUITE_P(Leaving, Farewell,
                         ::testing::Values(FarewellCase{"640x480", 319, 239, 896},
                                           FarewellCase{"640x350", 319, 174, 826},
                                           FarewellCase{"640x200", 319, 99, 768},
                                           FarewellCase{"1024x768", 511, 383, 1376}),
                         [](const ::testing::TestParamInfo<FarewellCase>& param) {
                           std::string name = param.param.canvas;
                           return "Canvas" + name.replace(name.find('x'), 1, "by");
                         });

TEST(Farewell, CirclesBeyondTheFarthestCornerDrawNothingAndStayOnTheScreen) {
  RunResult run = RunWithFrames(kLeave);
  ASSERT_EQ(run.status, 0) << run.output;
  // Pauses before the circles: 320 intro frames and nine menu tones (four ↓ of two
  // characters each, and the Enter).
  constexpr int kBefore = 320 + 9;
  Image exit;
  ASSERT_TRUE(ReadPng(run.ExitShotPath(), &exit));
  // The farthest corner (639, 479) is 400 pixels from the centre: after the circle of
  // radius 400 the picture is final.
  EXPECT_TRUE(SameImage(LoadPng(FramePath(run, kBefore + 400)), exit));
  EXPECT_FALSE(SameImage(LoadPng(FramePath(run, kBefore + 200)), exit));
  // Drawn over the menu without a clear: the menu's white and blue are still there
  // between the rings, and nothing but grey was added.
  Image menu;  // the last shot: five presents, one a key (a scan code is read without one)
  ASSERT_TRUE(ReadPng(run.ShotPath(5), &menu));
  EXPECT_FALSE(FileExists(run.ShotPath(6)));
  int grey = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      int now = ColourAt(exit, x, y);
      if (now == 8)
        ++grey;
      else
        ASSERT_EQ(now, ColourAt(menu, x, y)) << "at " << x << ", " << y;
    }
  EXPECT_GT(grey, 640 * 480 / 2);
  ExpectMatchesGolden(run.ExitShotPath(), "tests/golden/intro/farewell_640x480.png");
}

}  // namespace
