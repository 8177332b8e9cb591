// Pixels, lines and ellipses into the framebuffer, clipped to the canvas.
//
// Design note. A line is stepped along its major axis (the one with the larger span),
// always from the end with the smaller major coordinate, so Line(a, b) and Line(b, a)
// give the same pixels. Step i (0 to span) lies at major a1 + i, minor b1 + dir * k(i),
//     k(i) = floor((2 * rise * i + span) / (2 * span)),
// the minor coordinate nearest the true line, an exact half rounded away from a1.
// Because k(i) never decreases, the steps whose pixel lies on the canvas form one run;
// its ends are solved for in closed form (128-bit, the ends may be 32-bit), and only
// that run is stepped. A line far outside costs no more than one across the canvas,
// and the pixels are those that stepping the whole line would have given.
#include "platform/raster.h"

#include <algorithm>
#include <cstdlib>

__extension__ typedef __int128 Wide;  // products of two 33-bit spans

static uint8_t* canvas = nullptr;
static int64_t canvasWidth = 0;
static int64_t canvasHeight = 0;

void RasterTarget(uint8_t* pixels, int32_t width, int32_t height) {
  canvas = pixels;
  canvasWidth = pixels == nullptr ? 0 : width;
  canvasHeight = pixels == nullptr ? 0 : height;
}

static void Put(int64_t x, int64_t y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= canvasWidth || y >= canvasHeight) return;
  canvas[y * canvasWidth + x] = colour & 0x0F;  // the canvas holds colour numbers 0 to 15
}

bool RasterRowsShown(int64_t top, int64_t bottom) { return bottom >= 0 && top < canvasHeight; }

void RasterPixel(int32_t x, int32_t y, uint8_t colour) { Put(x, y, colour); }

static Wide FloorDiv(Wide n, Wide d) {  // d > 0
  Wide q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

static Wide CeilDiv(Wide n, Wide d) { return -FloorDiv(-n, d); }

// A line from its end with the smaller major coordinate: the major axis, that end, and the
// spans along both axes.
struct LineSteps {
  bool steep;
  int64_t a1, b1;  // major, minor
  int64_t span, rise, dir;
};

// Every step of a line that lies wholly within pixels (width wide), none tested.
static void StepInside(uint8_t* pixels, int64_t width, const LineSteps& line, uint8_t colour) {
  uint8_t ink = colour & 0x0F;
  int64_t majorStep = line.steep ? width : 1, minorStep = (line.steep ? 1 : width) * line.dir;
  uint8_t* pixel = pixels + (line.steep ? line.a1 * width + line.b1 : line.b1 * width + line.a1);
  for (int64_t i = 0, remainder = line.span; i <= line.span; ++i, pixel += majorStep) {
    *pixel = ink;
    remainder += 2 * line.rise;
    if (remainder >= 2 * line.span) {  // rise <= span: at most one minor step a step
      remainder -= 2 * line.span;
      pixel += minorStep;
    }
  }
}

static LineSteps StepsOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  bool steep = std::llabs(int64_t{y2} - y1) > std::llabs(int64_t{x2} - x1);
  int64_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
  int64_t a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  return LineSteps{steep, a1, b1, a2 - a1, std::llabs(b2 - b1), b2 >= b1 ? 1 : -1};
}

void RasterLineInto(uint8_t* pixels, int32_t width, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    uint8_t colour) {
  StepInside(pixels, width, StepsOf(x1, y1, x2, y2), colour);
}

bool RasterStamp(int32_t x, int32_t y, int32_t width, int32_t height, const uint16_t* points,
                 size_t count, uint8_t colour) {
  if (canvas == nullptr || x < 0 || y < 0 || int64_t{x} + width > canvasWidth ||
      int64_t{y} + height > canvasHeight)
    return false;
  uint8_t ink = colour & 0x0F;
  uint8_t* origin = canvas + int64_t{y} * canvasWidth + x;
  for (size_t i = 0; i < count; ++i)
    origin[(points[i] >> 8) * canvasWidth + (points[i] & 0xFF)] = ink;
  return true;
}

void RasterLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
  if (canvas == nullptr) return;
  LineSteps steps = StepsOf(x1, y1, x2, y2);
  bool steep = steps.steep;
  int64_t a1 = steps.a1, b1 = steps.b1, span = steps.span, rise = steps.rise, dir = steps.dir;
  if (span == 0) {
    Put(a1, b1, colour);  // a single point
    return;
  }
  int64_t a2 = a1 + span, b2 = b1 + dir * rise;
  int64_t majorLast = (steep ? canvasHeight : canvasWidth) - 1;
  int64_t minorLast = (steep ? canvasWidth : canvasHeight) - 1;

  // A line wholly on the canvas is stepped from its start, k(0) = 0 and remainder span, with
  // no pixel tested: the most of a month's lines of text.
  bool inside =
      a1 >= 0 && a2 <= majorLast && std::min(b1, b2) >= 0 && std::max(b1, b2) <= minorLast;
  if (inside) {
    StepInside(canvas, canvasWidth, steps, colour);
    return;
  }
  // Otherwise only the run of steps whose pixel lies on the canvas. Steps whose major
  // coordinate is on the canvas:
  int64_t first = std::max<int64_t>(0, -a1);
  int64_t last = std::min(span, majorLast - a1);
  // Values of k whose minor coordinate is on the canvas.
  int64_t kLow = dir > 0 ? -b1 : b1 - minorLast;
  int64_t kHigh = dir > 0 ? minorLast - b1 : b1;
  kLow = std::max<int64_t>(kLow, 0);
  kHigh = std::min(kHigh, rise);
  if (kLow > kHigh) return;
  if (rise > 0) {
    // k(i) >= m exactly when i >= ceil((2m - 1) span / 2 rise);
    // k(i) <= m exactly when i <= ceil((2m + 1) span / 2 rise) - 1.
    Wide twoRise = Wide{2} * rise;
    first = std::max(first, static_cast<int64_t>(CeilDiv((Wide{2} * kLow - 1) * span, twoRise)));
    last = std::min(last, static_cast<int64_t>(CeilDiv((Wide{2} * kHigh + 1) * span, twoRise) - 1));
  }
  if (first > last) return;
  Wide numerator = Wide{2} * rise * first + span;
  int64_t k = static_cast<int64_t>(numerator / (Wide{2} * span));
  int64_t remainder = static_cast<int64_t>(numerator % (Wide{2} * span));
  for (int64_t i = first; i <= last; ++i) {
    int64_t a = a1 + i, b = b1 + dir * k;
    if (steep)
      Put(b, a, colour);
    else
      Put(a, b, colour);
    remainder += 2 * rise;
    if (remainder >= 2 * span) {  // rise <= span: at most one minor step a step
      remainder -= 2 * span;
      ++k;
    }
  }
}

static void Put4(int64_t cx, int64_t cy, int64_t x, int64_t y, uint8_t colour) {
  Put(cx + x, cy + y, colour);
  Put(cx - x, cy + y, colour);
  Put(cx - x, cy - y, colour);
  Put(cx + x, cy - y, colour);
}

// One run of an ellipse with radii a across and b down: from (a, 0), y stepping up, x
// stepping in whenever the pixel nearer the outline is the inner one, until the slope
// passes 1. With across false the roles of x and y are swapped. Error terms stay below
// 2^54 for radii up to 2^17.
static void EllipseRun(int64_t cx, int64_t cy, int64_t a, int64_t b, bool across, uint8_t colour) {
  int64_t twoASquare = 2 * a * a, twoBSquare = 2 * b * b;
  int64_t x = a, y = 0;
  int64_t xChange = b * b * (1 - 2 * a), yChange = a * a, error = 0;
  int64_t stopX = twoBSquare * a, stopY = 0;
  while (stopX >= stopY) {
    if (across)
      Put4(cx, cy, x, y, colour);
    else
      Put4(cx, cy, y, x, colour);
    ++y;
    stopY += twoASquare;
    error += yChange;
    yChange += twoASquare;
    if (2 * error + xChange > 0) {
      --x;
      stopX -= twoBSquare;
      error += xChange;
      xChange += twoBSquare;
    }
  }
}

// Two runs meet where the slope is 1: one from the end of each axis. For a circle they
// are mirror images, so the outline is symmetric about the diagonals too.
void RasterEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t colour) {
  if (canvas == nullptr) return;
  if (int64_t{cx} + rx < 0 || int64_t{cx} - rx >= canvasWidth || int64_t{cy} + ry < 0 ||
      int64_t{cy} - ry >= canvasHeight)
    return;  // wholly outside
  if (rx == 0 || ry == 0) {
    RasterLine(cx - rx, cy - ry, cx + rx, cy + ry, colour);  // flat: a point or a segment
    return;
  }
  EllipseRun(cx, cy, rx, ry, true, colour);
  EllipseRun(cx, cy, ry, rx, false, colour);
}
