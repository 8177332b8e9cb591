// The intro's pictures, frame by frame through the runner's --frames: seams between the
// phases that must not show, the colours used, the hand-over to the menu, and golden key frames.
#include <gtest/gtest.h>

#include <string>

#include "tests/screens/intro_run.h"
#include "tests/support/support.h"

namespace {

struct SeamCase {
  const char* canvas;
  int frames;
};

class IntroSeams : public ::testing::TestWithParam<SeamCase> {};

TEST_P(IntroSeams, PhasesJoinWithoutAJumpAndEndOnTheMenusHeader) {
  const SeamCase& c = GetParam();
  RunResult run = RunWithFrames("", c.canvas);
  ASSERT_EQ(run.status, 250) << run.output;
  EXPECT_TRUE(FileExists(FramePath(run, c.frames)));
  EXPECT_FALSE(FileExists(FramePath(run, c.frames + 1)));
  // The tilt starts on the growing square's last rectangle, drawn as four lines.
  EXPECT_TRUE(SameImage(LoadPng(FramePath(run, 20)), LoadPng(FramePath(run, 21))));
  // The title drawn in seven pieces and drawn whole give the same pixels.
  EXPECT_TRUE(SameImage(LoadPng(FramePath(run, 120)), LoadPng(FramePath(run, 121))));
  // The last frame is the menu's header: the menu adds its items below it and nothing else.
  Image last = LoadPng(FramePath(run, c.frames));
  Image menu = LoadPng(run.ShotPath(1));
  ASSERT_EQ(last.width, menu.width);
  ASSERT_EQ(last.height, menu.height);
  int centerY = (menu.height - 1) / 2;
  int firstItemRow = 2 * centerY / 6;  // the top of the menu's first item: 79 on 640 x 480
  for (int y = 0; y < menu.height; ++y)
    for (int x = 0; x < menu.width; ++x) {
      int colour = ColourAt(last, x, y);
      int expected = y < firstItemRow ? ColourAt(menu, x, y) : 15;
      ASSERT_EQ(colour, expected) << "at " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Intro, IntroSeams,
                         ::testing::Values(SeamCase{"640x480", 320}, SeamCase{"1024x768", 464}),
                         [](const ::testing::TestParamInfo<SeamCase>& param) {
                           return std::string(param.index == 0 ? "Vga640x480" : "Xga1024x768");
                         });

TEST(IntroFrames, DrawOnlyBlueOnWhiteAroundTheCentre) {
  RunResult run = RunWithFrames("");
  ASSERT_EQ(run.status, 250) << run.output;
  for (int n = 1; n <= 320; ++n) {
    Image frame = LoadPng(FramePath(run, n));
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    int blue = CountColour(frame, 1, 0, 0, 639, 479);
    EXPECT_GT(blue, 0) << "frame " << n << " is empty";
    EXPECT_EQ(blue + CountColour(frame, 15, 0, 0, 639, 479), 640 * 480) << "frame " << n;
    // Until the slide, everything lies around the centre: the square reaches down to 259, the
    // banner out to 234 and 384 and up to 209.
    if (n <= 120) {
      EXPECT_EQ(CountColour(frame, 1, 234, 209, 384, 259), blue) << "frame " << n;
    }
  }
  // Frame 1 is the 3 x 3 square outline around the centre.
  Image first = LoadPng(FramePath(run, 1));
  EXPECT_EQ(CountColour(first, 1, 318, 238, 320, 240), 8);
  EXPECT_EQ(ColourAt(first, 319, 239), 15);
}

struct GoldenCase {
  int frame;
  const char* golden;
};

TEST(IntroFrames, KeyFramesMatchTheirGoldenPictures) {
  const GoldenCase cases[] = {
      {20, "square_last"},    // the growing square at its largest
      {43, "tilt_middle"},    // half tilted
      {65, "tilt_last"},      // the diamond
      {74, "banner_9"},       // the first piece of the title, letters 6 and 7
      {113, "banner_48"},     // pieces 2 to 6
      {120, "banner_last"},   // the whole banner and title at the centre
      {200, "slide_middle"},  // on its way up
      {320, "slide_last"},    // in the header's place
  };
  RunResult run = RunWithFrames("");
  ASSERT_EQ(run.status, 250) << run.output;
  for (const GoldenCase& c : cases)
    ExpectMatchesGolden(FramePath(run, c.frame),
                        std::string("tests/golden/intro/") + c.golden + ".png");
}

}  // namespace
