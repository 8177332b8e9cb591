// The golden comparison itself: it passes on the same picture and fails on another, and its
// update mode rewrites only what differs, names it, and fails every time.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/shot_png.h"
#include "tests/support/support.h"

namespace {

// A 4 x 2 picture of colour numbers, as a PNG at path.
void Picture(const std::string& path, uint8_t colour) {
  std::vector<uint8_t> pixels(8, colour);
  ASSERT_TRUE(WriteShot(path.c_str(), pixels.data(), 4, 2));
}

std::string dir;  // each test's own folder; static, for EXPECT_FATAL_FAILURE

class Golden : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir();
    Picture(dir + "/shot.png", 1);
    Picture(dir + "/same.png", 1);
    Picture(dir + "/other.png", 4);
  }
  void TearDown() override {
    unsetenv("SOL_UPDATE_GOLDEN");
    std::filesystem::remove_all(dir);
  }
};

TEST_F(Golden, ComparesThePictures) {
  ExpectMatchesGoldenFile(dir + "/shot.png", dir + "/same.png");
  EXPECT_NONFATAL_FAILURE(ExpectMatchesGoldenFile(dir + "/shot.png", dir + "/other.png"),
                          "differs from");
  EXPECT_FATAL_FAILURE(ExpectMatchesGoldenFile(dir + "/shot.png", dir + "/missing.png"),
                       "missing golden");
}

TEST_F(Golden, UpdateModeRewritesWhatDiffersAndAlwaysFails) {
  setenv("SOL_UPDATE_GOLDEN", "1", 1);
  const Bytes same = ReadBytes(dir + "/same.png");
  EXPECT_NONFATAL_FAILURE(ExpectMatchesGoldenFile(dir + "/shot.png", dir + "/same.png"),
                          "unchanged");
  EXPECT_EQ(ReadBytes(dir + "/same.png"), same);

  testing::internal::CaptureStderr();
  EXPECT_NONFATAL_FAILURE(ExpectMatchesGoldenFile(dir + "/shot.png", dir + "/other.png"),
                          "rewrote");
  EXPECT_NONFATAL_FAILURE(ExpectMatchesGoldenFile(dir + "/shot.png", dir + "/new/made.png"),
                          "rewrote");
  std::string announced = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadBytes(dir + "/other.png"), ReadBytes(dir + "/shot.png"));
  EXPECT_EQ(ReadBytes(dir + "/new/made.png"), ReadBytes(dir + "/shot.png"));
  EXPECT_EQ(announced, "golden rewritten: " + dir + "/other.png\ngolden rewritten: " + dir +
                           "/new/made.png\n");
}

}  // namespace
