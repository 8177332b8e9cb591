// Kernel lines: every octant, clipping against an unclipped reference, extreme ends,
// the current position and the rectangle.
#include <cstdlib>
#include <random>

#include "tests/platform/kernel_fixture.h"

// Every step of the whole line, clipped only pixel by pixel at the end: along the major
// axis from the end with the smaller major coordinate, the minor coordinate nearest the
// true line, an exact half rounded away from that end.
static PixelSet ReferenceLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  PixelSet out;
  bool steep = std::llabs(y2 - y1) > std::llabs(x2 - x1);
  if (steep) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int64_t span = x2 - x1, rise = std::llabs(y2 - y1), dir = y2 >= y1 ? 1 : -1;
  for (int64_t i = 0; i <= span; ++i) {
    int64_t k = span == 0 ? 0 : (2 * rise * i + span) / (2 * span);
    int64_t x = x1 + i, y = y1 + dir * k;
    if (steep) std::swap(x, y);
    if (x >= 0 && y >= 0 && x < FrameWidth() && y < FrameHeight())
      out.insert({static_cast<int>(x), static_cast<int>(y)});
  }
  return out;
}

static PixelSet DrawnLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  ClearDevice();
  Line(x1, y1, x2, y2);
  return DrawnPixels();
}

TEST(KernelLines, ShortLinesHaveTheseExactPixels) {
  OpenCanvas();
  struct Case {
    int16_t x1, y1, x2, y2;
    PixelSet pixels;
  };
  const Case cases[] = {
      {5, 5, 5, 5, {{5, 5}}},                                  // a point
      {2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},  // across, both ends
      {4, 6, 4, 3, {{4, 3}, {4, 4}, {4, 5}, {4, 6}}},          // down, drawn upwards
      {0,
       0,
       4,
       2,
       {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},  // halves round away from the left end
      {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},  // the same from the other end
      {0,
       0,
       2,
       4,
       {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},  // steep: halves round away from the top
      {10, 10, 13, 7, {{10, 10}, {11, 9}, {12, 8}, {13, 7}}},  // diagonal up
      {0, 2, 5, 0, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}, {5, 0}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DrawnLine(c.x1, c.y1, c.x2, c.y2), c.pixels)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

// A star from the centre to every point of a square ring: every octant, both axes and
// diagonals, in both directions.
TEST(KernelLines, EveryOctantMatchesTheReferenceBothWays) {
  OpenCanvas(100, 100);
  const int16_t cx = 50, cy = 50, r = 37;
  for (int t = -r; t <= r; ++t) {
    const Pixel ends[] = {{cx + t, cy - r}, {cx + t, cy + r}, {cx - r, cy + t}, {cx + r, cy + t}};
    for (const Pixel& end : ends) {
      auto ex = static_cast<int16_t>(end.first), ey = static_cast<int16_t>(end.second);
      PixelSet expected = ReferenceLine(cx, cy, ex, ey);
      EXPECT_EQ(DrawnLine(cx, cy, ex, ey), expected) << "to " << ex << "," << ey;
      EXPECT_EQ(DrawnLine(ex, ey, cx, cy), expected) << "from " << ex << "," << ey;
    }
  }
}

// Random lines near the canvas and anywhere in 16 bits: the clipped line has exactly the
// pixels of the whole line that fall on the canvas (a small one, so that most are cut).
TEST(KernelLines, ClippedLinesMatchTheUnclippedReference) {
  OpenCanvas(160, 120);
  std::mt19937 random(20240915);
  std::uniform_int_distribution<int> anywhere(-32768, 32767), nearX(-200, 360), nearY(-150, 270);
  for (int n = 0; n < 5000; ++n) {
    bool near = n % 3 != 0;
    auto pick = [&](bool across) {
      return static_cast<int16_t>(near ? (across ? nearX(random) : nearY(random))
                                       : anywhere(random));
    };
    int16_t x1 = pick(true), y1 = pick(false), x2 = pick(true), y2 = pick(false);
    ASSERT_EQ(DrawnLine(x1, y1, x2, y2), ReferenceLine(x1, y1, x2, y2))
        << x1 << "," << y1 << " " << x2 << "," << y2;
  }
}

TEST(KernelLines, ExtremeEndsDrawOnlyTheVisiblePart) {
  OpenCanvas();
  struct Case {
    int16_t x1, y1, x2, y2;
    size_t pixels;  // how many land on the canvas
  };
  const Case cases[] = {
      {-32768, -32768, 32767, 32767, 480},  // the main diagonal, through the canvas
      {32767, 32767, -32768, -32768, 480}, {-32768, 0, 32767, 0, 640},  // the top edge, whole
      {-32768, 479, 32767, 479, 640},                                   // the bottom edge
      {0, -32768, 0, 32767, 480},                                       // the left edge
      {639, 32767, 639, -32768, 480},                                   // the right edge
      {-32768, -1, 32767, -1, 0},                                       // just above
      {640, -32768, 640, 32767, 0},                                     // just right of it
      {-32768, -32768, -32768, 32767, 0},  // far left, both ends outside
      {-32768, 32767, 32767, 32767, 0},    // far below
      {-32768, 32767, 32767, -32768, 0},   // the other diagonal misses the canvas corner
      {-100, 150, 150, -100, 51},          // cuts the top-left corner
      {-32768, 479, 32767, 478, 640},      // nearly flat, across the bottom rows
  };
  for (const Case& c : cases) {
    PixelSet drawn = DrawnLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(drawn, ReferenceLine(c.x1, c.y1, c.x2, c.y2))
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(drawn.size(), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST(KernelLines, OnlyLineToDrawsFromTheCurrentPosition) {
  OpenCanvas();
  LineTo(3, 0);  // the position starts at (0, 0)
  EXPECT_EQ(DrawnPixels(), ReferenceLine(0, 0, 3, 0));

  ClearDevice();
  MoveTo(10, 10);  // draws nothing
  EXPECT_TRUE(DrawnPixels().empty());
  LineTo(20, 10);
  Line(100, 100, 110, 110);  // leaves the position alone
  LineTo(20, 20);
  PixelSet expected;
  for (const PixelSet& part : {ReferenceLine(10, 10, 20, 10), ReferenceLine(100, 100, 110, 110),
                               ReferenceLine(20, 10, 20, 20)})
    expected.insert(part.begin(), part.end());
  EXPECT_EQ(DrawnPixels(), expected);

  MoveTo(-30000, -30000);  // far outside, then back in
  LineTo(5, 5);
  expected.merge(ReferenceLine(-30000, -30000, 5, 5));
  EXPECT_EQ(DrawnPixels(), expected);

  ClearDevice();  // puts the position back at (0, 0)
  LineTo(0, 4);
  EXPECT_EQ(DrawnPixels(), ReferenceLine(0, 0, 0, 4));
}

TEST(KernelLines, RectangleIsItsFourLines) {
  OpenCanvas();
  struct Case {
    int16_t x1, y1, x2, y2;
  };
  const Case cases[] = {
      {318, 238, 320, 240},     // the intro's first square
      {320, 240, 318, 238},     // corners given the other way round
      {100, 50, 100, 90},       // no width: one line
      {-10, -10, 700, 500},     // larger than the canvas: nothing shows
      {-32768, 5, 32767, 400},  // two long sides clipped
      {600, 400, 32767, 32767},
  };
  for (const Case& c : cases) {
    ClearDevice();
    Rectangle(c.x1, c.y1, c.x2, c.y2);
    PixelSet expected;
    for (const PixelSet& side :
         {ReferenceLine(c.x1, c.y1, c.x2, c.y1), ReferenceLine(c.x2, c.y1, c.x2, c.y2),
          ReferenceLine(c.x2, c.y2, c.x1, c.y2), ReferenceLine(c.x1, c.y2, c.x1, c.y1)})
      expected.insert(side.begin(), side.end());
    EXPECT_EQ(DrawnPixels(), expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  ClearDevice();
  Rectangle(318, 238, 320, 240);
  EXPECT_EQ(DrawnPixels().size(), 8u);  // the ring around (319, 239)
  EXPECT_EQ(ColourAt(319, 239), 0);
}
