// Fuzz target: the font-file parser on any bytes, then on the same bytes with the header's
// body length and checksum made right, so the fuzzer reaches the checks behind them; a font
// that loads is drawn, every character at sizes in and out of its range, into a small canvas
// and far off it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/raster.h"
#include "platform/stroke_font.h"
#include "tests/fuzz/fuzz_check.h"

static constexpr size_t kHeaderSize = 24;
static constexpr size_t kLargestMadeBody = 16384;  // larger ones are mostly padding, and slow

static uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

static void PutLong(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

static void DrawEverything() {
  static uint8_t canvas[48][64];
  RasterTarget(&canvas[0][0], 64, 48);
  ShortText all{};
  for (int c = 1; c <= kShortTextMax; ++c) all.chars[all.length++] = static_cast<uint8_t>(c);
  static constexpr int32_t kPlaces[][2] = {
      // x            y
      {0, 0},
      {-30, 20},
      {60, -10},
      {INT32_MIN, INT32_MIN},
      {INT32_MAX, INT32_MAX},
      {INT32_MAX - 600, 0},
  };
  // below the first size, the first ones, one in the middle, the last a file may have and past it
  static constexpr int kSizes[] = {-1, 0, 1, 2, 5, 16, 17};
  for (int size : kSizes)
    for (const auto& place : kPlaces) DrawStrokeText(place[0], place[1], all, size, 15);
  RasterTarget(nullptr, 0, 0);
}

// The body's length that the header's counts give.
static size_t MadeBodySize(const uint8_t* header) {
  return static_cast<size_t>(header[6]) * (static_cast<size_t>(header[7]) + header[8]) +
         static_cast<size_t>(Word(header + 10)) * 6 + static_cast<size_t>(Word(header + 12)) * 2;
}

// The header's counts decide the body's length; the input's bytes fill it.
static std::vector<uint8_t> MadeConsistent(const uint8_t* data, size_t size) {
  size_t body = MadeBodySize(data);
  std::vector<uint8_t> file(kHeaderSize + body, 0);
  std::memcpy(file.data(), data, size < file.size() ? size : file.size());
  PutLong(file.data() + 16, static_cast<uint32_t>(body));
  PutLong(file.data() + 20, StrokeFontChecksum(file.data() + kHeaderSize, body));
  return file;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ParseStrokeFont(data, size)) DrawEverything();
  if (size >= kHeaderSize && MadeBodySize(data) <= kLargestMadeBody) {
    std::vector<uint8_t> file = MadeConsistent(data, size);
    bool loaded = ParseStrokeFont(file.data(), file.size());
    FuzzCheck(loaded == StrokeFontLoaded(), "the parser's answer and the loaded state differ");
    if (loaded) DrawEverything();
  }
  FuzzCheck(!ParseStrokeFont(nullptr, 0) && !StrokeFontLoaded(),
            "a failed parse left a font loaded");
  return 0;
}
