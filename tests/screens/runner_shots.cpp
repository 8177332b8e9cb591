// The runner's shots and its end of script: one PNG per key wait, numbered in order, the
// last one again as exit.png, in the standard palette, at the canvas size asked for.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/support.h"

namespace {

Image Shot(const std::string& path) {
  Image image;
  EXPECT_TRUE(ReadPng(path, &image)) << path;
  return image;
}

// Every pixel is one of the sixteen palette colours.
bool InPalette(const Image& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (ColourAt(image, x, y) < 0) return false;
  return true;
}

// ↓ ↓: the menu's first wait, the wait after the first ↓ and the wait after the second,
// where the script is used up.
TEST(RunnerShots, OneShotPerKeyWaitAndTheLastAgainAtTheEnd) {
  RunResult run = RunProgram({.keys = "down down", .shots = true, .dataFile = Bytes{}});
  EXPECT_EQ(run.status, 250);
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back(), "EndOfScript");
  EXPECT_EQ(FindLine(run.trace, "Exit 250"), -1);
  Image first = Shot(run.ShotPath(1)), second = Shot(run.ShotPath(2)),
        third = Shot(run.ShotPath(3));
  EXPECT_FALSE(FileExists(run.ShotPath(4)));
  EXPECT_TRUE(SameImage(third, Shot(run.ExitShotPath())));
  EXPECT_FALSE(SameImage(first, second));  // the highlight moved each time
  EXPECT_FALSE(SameImage(second, third));
  EXPECT_EQ(first.width, 640);
  EXPECT_EQ(first.height, 480);
  EXPECT_TRUE(InPalette(first));
  EXPECT_EQ(ColourAt(first, 0, 0), 15);  // the white background
}

TEST(RunnerShots, AnEmptyScriptEndsAtTheFirstKeyWait) {
  RunResult run = RunProgram({.keys = "", .shots = true, .dataFile = Bytes{}});
  EXPECT_EQ(run.status, 250);
  EXPECT_TRUE(FileExists(run.ShotPath(1)));
  EXPECT_FALSE(FileExists(run.ShotPath(2)));
  EXPECT_TRUE(SameImage(Shot(run.ShotPath(1)), Shot(run.ExitShotPath())));
  EXPECT_TRUE(LinesStartingWith(run.trace, "WaitKey ").empty());
}

// exit.png is written however the program ends: here through "Wyjscie", after the farewell.
TEST(RunnerShots, TheExitShotShowsTheCanvasAsTheProgramLeftIt) {
  RunResult run =
      RunProgram({.keys = "down down down down enter", .shots = true, .dataFile = Bytes{}});
  EXPECT_EQ(run.status, 0);
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back(), "Exit 0");
  Image last = Shot(run.ExitShotPath());
  EXPECT_TRUE(InPalette(last));
  EXPECT_FALSE(SameImage(last, Shot(run.ShotPath(5))));  // the farewell drew over the menu
  EXPECT_FALSE(FileExists(run.ShotPath(6)));
}

TEST(RunnerCanvas, TheCanvasHasTheSizeAskedFor) {
  struct Case {
    const char* canvas;
    int width, height;
  };
  for (Case c : {Case{"", 640, 480}, Case{"640x350", 640, 350}, Case{"1024x768", 1024, 768}}) {
    SCOPED_TRACE(c.canvas);
    RunResult run =
        RunProgram({.keys = "", .canvas = c.canvas, .shots = true, .dataFile = Bytes{}});
    EXPECT_EQ(run.status, 250);
    Image image = Shot(run.ShotPath(1));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
  }
}

}  // namespace
