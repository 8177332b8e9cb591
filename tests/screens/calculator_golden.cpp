// The date calculator's screens pixel for pixel: each key script in tests/golden/calculator/
// runs to its screen, and the canvas there must match the PNG beside it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/support.h"

namespace {

struct GoldenCase {
  const char* name;  // NAME.keys and NAME.png in tests/golden/calculator/
  int redTop;        // the rows where red may be, the highlighted item or "wroc"; -1: none
  int redBottom;
};

class CalculatorGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(CalculatorGolden, MatchesThePngBesideItsKeys) {
  const GoldenCase& c = GetParam();
  const std::string base = std::string("tests/golden/calculator/") + c.name;
  RunResult run = RunKeys(KeysFile(base + ".keys"), true);
  ASSERT_EQ(run.status, 250) << run.output;
  std::string shot = LastShot(run);
  ASSERT_FALSE(shot.empty());
  Image image;
  ASSERT_TRUE(ReadPng(shot, &image));
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  // Whatever the golden file says: white, blue, and red only where the red text is.
  int red = CountColour(image, 4, 0, 0, 639, 479);
  int blue = CountColour(image, 1, 0, 0, 639, 479);
  EXPECT_EQ(red + blue + CountColour(image, 15, 0, 0, 639, 479), 640 * 480);
  EXPECT_GT(blue, 0);
  if (c.redTop < 0) {
    EXPECT_EQ(red, 0);
  } else {
    EXPECT_GT(red, 0);
    EXPECT_EQ(CountColour(image, 4, 0, c.redTop, 639, c.redBottom), red);
  }
  ExpectMatchesGolden(shot, base + ".png");
}

INSTANTIATE_TEST_SUITE_P(Calculator, CalculatorGolden,
                         ::testing::Values(GoldenCase{"menu", 85, 125},  // item 1 at y 95
                                           GoldenCase{"entry", -1, -1},  // the month's screen, "12"
                                           GoldenCase{"result", 269, 309}),  // "wroc" at y 279
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
