// The window's picture sizes and its sharp scaling.
//
// Design note: sharp scaling is what nearest-neighbour scaling of the canvas to k times its
// size (k the whole number at or above the wanted scale) followed by one linear filter down
// to the wanted size gives; it is computed here in one step, axis by axis. Each picture
// column samples the k-times-wider canvas at its centre, between two neighbouring pixels
// of it: inside one canvas pixel both are that pixel's colour, so the column is that colour
// exactly; only a column whose sample falls between two canvas pixels mixes their colours.
// Such a band is 1/k of a canvas pixel wide, at most one picture column, so pixels keep
// crisp edges and the same size to within a column. The same holds for rows.
#include "platform/sdl/sharp_scale.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/palette.h"

static constexpr uint32_t kWeightOne = 256;  // blend weights in 1/256

struct Tap {
  int first;   // the canvas pixel sampled
  int second;  // its neighbour, mixed in by weight (0: not at all)
  int weight;  // of second, in 1/256
};

static int canvasW = 0, canvasH = 0, pictureW = 0, pictureH = 0;
static std::vector<Tap> columnTaps, rowTaps;
static std::vector<uint32_t> spreadRows[2];  // canvas rows widened to the picture's width
static int spreadRow[2] = {-1, -1};          // which canvas row each holds

PictureFit FitPicture(int canvasWidth, int canvasHeight, int areaWidth, int areaHeight,
                      bool fullscreen, bool wholePixels) {
  int scale = areaWidth / canvasWidth < areaHeight / canvasHeight ? areaWidth / canvasWidth
                                                                  : areaHeight / canvasHeight;
  PictureFit whole{false, scale < 1 ? 1 : scale, 0, 0};
  whole.width = canvasWidth * whole.scale;
  whole.height = canvasHeight * whole.scale;
  if (wholePixels) return whole;
  PictureFit sharp{true, whole.scale, areaWidth, areaHeight};
  if (int64_t{areaWidth} * canvasHeight <= int64_t{areaHeight} * canvasWidth)
    sharp.height = static_cast<int>(int64_t{areaWidth} * canvasHeight / canvasWidth);
  else
    sharp.width = static_cast<int>(int64_t{areaHeight} * canvasWidth / canvasHeight);
  if (sharp.width == whole.width) return whole;  // the largest picture is a whole multiple
  bool small = scale < 1 || int64_t{sharp.width} * 4 >= int64_t{whole.width} * 5;
  return fullscreen || small ? sharp : whole;
}

// The taps of a picture axis of target pixels over a canvas axis of source pixels.
static void MakeTaps(int source, int target, std::vector<Tap>* taps) {
  int k = (target + source - 1) / source;  // the whole scale at or above target / source
  int64_t wide = int64_t{source} * k;      // pixels of the canvas scaled up k times
  taps->resize(static_cast<size_t>(target));
  for (int x = 0; x < target; ++x) {
    // picture pixel x's centre on the wide axis, less half a pixel: (2x + 1) wide / 2 target - 1/2
    int64_t numerator = (2 * int64_t{x} + 1) * wide - target, denominator = 2 * int64_t{target};
    int64_t at = numerator / denominator;
    int weight = static_cast<int>(
        ((numerator % denominator) * int64_t{kWeightOne} + denominator / 2) / denominator);
    if (at + 1 >= wide) weight = 0;  // the last sample has no neighbour to its right
    int first = static_cast<int>(at / k), second = static_cast<int>((at + 1) / k);
    if (weight == int{kWeightOne}) first = second;
    if (first == second || weight == int{kWeightOne}) weight = 0;
    (*taps)[static_cast<size_t>(x)] = {first, second < source ? second : first, weight};
  }
}

void SharpSetSize(int canvasWidth, int canvasHeight, int width, int height) {
  canvasW = canvasWidth;
  canvasH = canvasHeight;
  pictureW = width;
  pictureH = height;
  MakeTaps(canvasWidth, width, &columnTaps);
  MakeTaps(canvasHeight, height, &rowTaps);
  for (int i = 0; i < 2; ++i) {
    spreadRows[i].assign(static_cast<size_t>(width), 0);
    spreadRow[i] = -1;
  }
}

void SharpRowsOf(int first, int last, int* top, int* bottom) {
  *top = pictureH;
  *bottom = -1;
  for (int y = 0; y < pictureH; ++y) {
    const Tap& tap = rowTaps[static_cast<size_t>(y)];
    bool uses = (tap.first >= first && tap.first <= last) ||
                (tap.weight != 0 && tap.second >= first && tap.second <= last);
    if (!uses) continue;
    if (*top > y) *top = y;
    *bottom = y;
  }
}

// a and b (0xAARRGGBB) mixed, weight parts of b in 256: red with blue, then green, each
// channel rounded; the channels' sums stay below 2^16, so they never run into each other.
static uint32_t Mix(uint32_t a, uint32_t b, int weight) {
  uint32_t to = static_cast<uint32_t>(weight), from = kWeightOne - to;
  uint32_t redBlue = (((a & 0xFF00FFu) * from + (b & 0xFF00FFu) * to + 0x800080u) >> 8) & 0xFF00FFu;
  uint32_t green = (((a & 0x00FF00u) * from + (b & 0x00FF00u) * to + 0x008000u) >> 8) & 0x00FF00u;
  return 0xFF000000u | redBlue | green;
}

// Canvas row y widened to the picture's width, kept for the next picture rows that use it.
static const uint32_t* Spread(const uint8_t* canvas, int y) {
  for (int i = 0; i < 2; ++i)
    if (spreadRow[i] == y) return spreadRows[i].data();
  int slot = spreadRow[0] < spreadRow[1] ? 0 : 1;  // rows come in order: the older one goes
  const uint8_t* source = canvas + static_cast<size_t>(y) * static_cast<size_t>(canvasW);
  uint32_t* row = spreadRows[slot].data();
  for (int x = 0; x < pictureW; ++x) {
    const Tap& tap = columnTaps[static_cast<size_t>(x)];
    uint32_t colour = 0xFF000000u | kPaletteRgb[source[tap.first] & 15];
    row[x] = tap.weight == 0
                 ? colour
                 : Mix(colour, 0xFF000000u | kPaletteRgb[source[tap.second] & 15], tap.weight);
  }
  spreadRow[slot] = y;
  return row;
}

void SharpRender(const uint8_t* canvas, int top, int bottom, void* target, int pitch) {
  spreadRow[0] = spreadRow[1] = -1;  // the canvas has changed since the last time
  for (int y = top; y <= bottom; ++y) {
    const Tap& tap = rowTaps[static_cast<size_t>(y)];
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) +
                                            static_cast<ptrdiff_t>(y - top) * pitch);
    const uint32_t* upper = Spread(canvas, tap.first);
    if (tap.weight == 0) {
      std::memcpy(out, upper, static_cast<size_t>(pictureW) * sizeof *out);
      continue;
    }
    const uint32_t* lower = Spread(canvas, tap.second);
    for (int x = 0; x < pictureW; ++x) out[x] = Mix(upper[x], lower[x], tap.weight);
  }
}
