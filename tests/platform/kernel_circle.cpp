// Kernel circles: symmetry and radius, the canvas's pixel aspect, and huge radii.
#include <cmath>

#include "tests/platform/kernel_fixture.h"

static PixelSet DrawnCircle(int16_t x, int16_t y, uint16_t r) {
  ClearDevice();
  Circle(x, y, r);
  return DrawnPixels();
}

static bool EightConnected(const PixelSet& pixels) {
  if (pixels.empty()) return true;
  PixelSet seen = {*pixels.begin()};
  std::vector<Pixel> todo = {*pixels.begin()};
  while (!todo.empty()) {
    Pixel p = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        Pixel q = {p.first + dx, p.second + dy};
        if (pixels.count(q) != 0 && seen.insert(q).second) todo.push_back(q);
      }
  }
  return seen.size() == pixels.size();
}

static bool HasFilledSquare(const PixelSet& pixels) {  // a 2 x 2 block: the outline is not thin
  for (const Pixel& p : pixels)
    if (pixels.count({p.first + 1, p.second}) && pixels.count({p.first, p.second + 1}) &&
        pixels.count({p.first + 1, p.second + 1}))
      return true;
  return false;
}

// On square pixels: the outline is one closed, thin ring, symmetric in all eight ways,
// each pixel within half a pixel or so of the radius, reaching it on both axes.
TEST(KernelCircle, OutlineIsSymmetricThinAndOnTheRadius) {
  OpenCanvas();
  const int cx = 320, cy = 240;
  for (int r = 0; r <= 230; ++r) {
    PixelSet drawn = DrawnCircle(cx, cy, static_cast<uint16_t>(r));
    for (const Pixel& p : drawn) {
      int dx = p.first - cx, dy = p.second - cy;
      for (const Pixel& mirror : {Pixel{-dx, dy}, Pixel{dx, -dy}, Pixel{dy, dx}})
        ASSERT_EQ(drawn.count({cx + mirror.first, cy + mirror.second}), 1u)
            << "r " << r << " at " << dx << "," << dy;
      ASSERT_LT(std::fabs(std::hypot(dx, dy) - r), 0.6) << "r " << r << " at " << dx << "," << dy;
    }
    ASSERT_EQ(drawn.count({cx + r, cy}) + drawn.count({cx, cy - r}), 2u) << "r " << r;
    ASSERT_TRUE(EightConnected(drawn)) << "r " << r;
    if (r >= 2) {
      ASSERT_FALSE(HasFilledSquare(drawn)) << "r " << r;
    }
  }
  EXPECT_EQ(DrawnCircle(cx, cy, 0), (PixelSet{{cx, cy}}));
  EXPECT_EQ(DrawnCircle(cx, cy, 1),
            (PixelSet{{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}}));
}

// The vertical radius is the radius times (height * 4) / (width * 3), rounded: circular
// on a 4:3 screen whatever the canvas.
TEST(KernelCircle, VerticalRadiusFollowsThePixelAspect) {
  struct Case {
    int16_t width, height;
    uint16_t r;
    int yRadius;
  };
  const Case cases[] = {
      {640, 480, 100, 100},  {640, 350, 100, 73},  {640, 200, 100, 42},
      {1024, 768, 100, 100}, {640, 350, 160, 117}, {640, 200, 1, 0},
  };
  for (const Case& c : cases) {
    OpenCanvas(c.width, c.height);
    int16_t cx = GetMaxX() / 2, cy = GetMaxY() / 2;
    PixelSet drawn = DrawnCircle(cx, cy, c.r);
    int left = cx, right = cx, top = cy, bottom = cy;
    for (const Pixel& p : drawn) {
      left = std::min(left, p.first);
      right = std::max(right, p.first);
      top = std::min(top, p.second);
      bottom = std::max(bottom, p.second);
      int dx = p.first - cx, dy = p.second - cy;
      EXPECT_EQ(drawn.count({cx - dx, cy + dy}) + drawn.count({cx + dx, cy - dy}), 2u);
    }
    std::string where =
        std::to_string(c.width) + "x" + std::to_string(c.height) + " r " + std::to_string(c.r);
    EXPECT_EQ(left, cx - c.r) << where;
    EXPECT_EQ(right, cx + c.r) << where;
    EXPECT_EQ(top, cy - c.yRadius) << where;
    EXPECT_EQ(bottom, cy + c.yRadius) << where;
    EXPECT_TRUE(EightConnected(drawn)) << where;
  }
}

// Radii up to 65535 around centres anywhere in 16 bits: only the arc over the canvas
// shows, still on the radius and unbroken.
TEST(KernelCircle, HugeCirclesShowOnlyTheirArcOverTheCanvas) {
  OpenCanvas();
  struct Case {
    int16_t x, y;
    uint16_t r;
    bool shows;
  };
  const Case cases[] = {
      {-32768, 240, 33000, true},     // a near-vertical arc about x = 232
      {320, 32767, 32600, true},      // a near-flat arc across the lower half
      {-32768, -32768, 46700, true},  // from a far corner, across the canvas diagonally
      {320, 240, 65535, false},       // the canvas lies inside it
      {320, 240, 401, false},         // just past the corners (400.1 away)
      {-32768, -32768, 100, false},   // wholly outside
  };
  for (const Case& c : cases) {
    PixelSet drawn = DrawnCircle(c.x, c.y, c.r);
    EXPECT_EQ(!drawn.empty(), c.shows) << c.x << "," << c.y << " r " << c.r;
    for (const Pixel& p : drawn)
      ASSERT_LT(std::fabs(std::hypot(p.first - c.x, p.second - c.y) - c.r), 0.6)
          << c.x << "," << c.y << " r " << c.r << " at " << p.first << "," << p.second;
    EXPECT_TRUE(EightConnected(drawn)) << c.x << "," << c.y << " r " << c.r;
  }
}
