// The small stroked font: LITT.CHR parsed and checked, then drawn as clipped line strokes.
//
// Design note. Glyphs are polylines on a small integer grid of design units; x runs right
// from the glyph's left edge, y runs down from the top of the cell (the top of the accents
// on capitals). Each size has its own pair of maps from design units to pixels, so every
// point and every advance lands on a whole pixel chosen by the font, never on an
// accumulated fraction: a text drawn at once and its pieces drawn at the summed advances
// give the same pixels. The maps never decrease, so a longer stroke is never shorter.
//
// LITT.CHR, all numbers little-endian:
//   header (24 bytes)
//     0  char[4] magic "SOLF"
//     4  u16     version, 1
//     6  u8      sizeCount S, 1..16: the sizes 1..S have maps; larger sizes use size S
//     7  u8      xSteps X, 1..64: design x coordinates 0..X-1 (advances too)
//     8  u8      ySteps Y, 1..64: design y coordinates 0..Y-1; Y-1 is the cell's bottom
//     9  u8      0
//    10  u16     glyphCount G, 1..256
//    12  u16     pointCount P
//    14  u16     0
//    16  u32     body length: the bytes after the header, exactly
//    20  u32     CRC-32 of the body
//   body
//     S x (X + Y) bytes   per size: X pixel columns for x, then Y pixel rows for y
//     G x 6 bytes         directory in increasing code order:
//                         u8 code, u8 advance, u16 first point, u16 point count
//     P x 2 bytes         points: u8 (bit 7 pen down, bits 0..6 x), u8 y
// A glyph's first point lifts the pen; a pen-down point draws from the point before it.
// The font file has ASCII 32 to 126 and every code of ISO-8859-2 from 0xA0 (the source,
// tools/font/small_font.txt, builds each accented letter from its base and a shared accent).
// Mended: letters past the Polish ones are in the font file, so no name is drawn with gaps.
#include "platform/stroke_font.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/raster.h"
#include "record/little_endian.h"

static constexpr size_t kHeaderSize = 24;
static constexpr int kMaxSizes = 16;
static constexpr int kMaxSteps = 64;
static constexpr int kMaxGlyphs = 256;
static constexpr int kMaxPoints = 65535;  // the count is 16 bits
static constexpr size_t kMaxFileSize = kHeaderSize + size_t{kMaxSizes} * 2 * kMaxSteps +
                                       size_t{kMaxGlyphs} * 6 + size_t{kMaxPoints} * 2;
static constexpr uint8_t kPenDown = 0x80;

struct StrokeGlyph {
  bool defined;
  uint8_t advance;  // design units
  uint16_t first;   // index of its first point
  uint16_t count;
};

struct StrokeFont {
  bool loaded;
  int sizeCount;
  uint8_t columns[kMaxSizes][kMaxSteps];  // per size: design x to pixel column
  uint8_t rows[kMaxSizes][kMaxSteps];     // per size: design y to pixel row
  int xSteps;
  int ySteps;
  StrokeGlyph glyphs[kMaxGlyphs];  // by character code
  uint8_t points[kMaxPoints][2];
};

static StrokeFont font;

// Each glyph's pixels at each size, made from its strokes when first drawn, for glyphs that
// lie wholly on the canvas: a line's pixels depend only on its ends' distances, so the
// stamp's points are exactly the pixels the strokes give, wherever the glyph stands.
struct Stamp {
  bool made;
  std::vector<uint16_t> points;  // (dy << 8) | dx from the glyph's left edge and the cell's top
};

static Stamp stamps[kMaxSizes][kMaxGlyphs];

static void ForgetStamps() {
  for (auto& size : stamps)
    for (Stamp& stamp : size) {
      stamp.made = false;
      stamp.points.clear();
    }
}

static bool Ascending(const uint8_t* map, int n) {
  for (int i = 1; i < n; ++i)
    if (map[i] < map[i - 1]) return false;
  return true;
}

// Checks everything before anything is kept, so a bad file leaves no half-loaded font.
static bool Valid(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kHeaderSize) return false;
  if (std::memcmp(data, "SOLF", 4) != 0 || GetLe16(data + 4) != 1) return false;
  int sizeCount = data[6], xSteps = data[7], ySteps = data[8];
  int glyphCount = GetLe16(data + 10), pointCount = GetLe16(data + 12);
  if (sizeCount < 1 || sizeCount > kMaxSizes) return false;
  if (xSteps < 1 || xSteps > kMaxSteps || ySteps < 1 || ySteps > kMaxSteps) return false;
  if (data[9] != 0 || GetLe16(data + 14) != 0) return false;
  if (glyphCount < 1 || glyphCount > kMaxGlyphs) return false;
  size_t mapBytes = static_cast<size_t>(sizeCount) * static_cast<size_t>(xSteps + ySteps);
  size_t body =
      mapBytes + static_cast<size_t>(glyphCount) * 6 + static_cast<size_t>(pointCount) * 2;
  if (GetLe32(data + 16) != body || size - kHeaderSize != body) return false;
  const uint8_t* p = data + kHeaderSize;
  if (StrokeFontChecksum(p, body) != GetLe32(data + 20)) return false;

  for (int s = 0; s < sizeCount; ++s, p += xSteps + ySteps)
    if (!Ascending(p, xSteps) || !Ascending(p + xSteps, ySteps)) return false;
  const uint8_t* points = p + static_cast<size_t>(glyphCount) * 6;
  for (int g = 0; g < glyphCount; ++g, p += 6) {
    if (g > 0 && p[0] <= p[-6]) return false;  // codes strictly increasing
    if (p[1] >= xSteps) return false;
    long first = GetLe16(p + 2), count = GetLe16(p + 4);
    if (first + count > pointCount) return false;
    if (count > 0 && (points[first * 2] & kPenDown) != 0) return false;
  }
  for (size_t i = 0; i < static_cast<size_t>(pointCount); ++i)
    if ((points[i * 2] & ~kPenDown) >= xSteps || points[i * 2 + 1] >= ySteps) return false;
  return true;
}

bool ParseStrokeFont(const uint8_t* data, size_t size) {
  font.loaded = false;
  if (!Valid(data, size)) return false;
  int sizeCount = data[6], xSteps = data[7], ySteps = data[8];
  int glyphCount = GetLe16(data + 10), pointCount = GetLe16(data + 12);
  const uint8_t* p = data + kHeaderSize;
  std::memset(&font, 0, sizeof font);
  ForgetStamps();
  font.sizeCount = sizeCount;
  font.xSteps = xSteps;
  font.ySteps = ySteps;
  for (int s = 0; s < sizeCount; ++s, p += xSteps + ySteps) {
    std::memcpy(font.columns[s], p, static_cast<size_t>(xSteps));
    std::memcpy(font.rows[s], p + xSteps, static_cast<size_t>(ySteps));
  }
  for (int g = 0; g < glyphCount; ++g, p += 6)
    font.glyphs[p[0]] = StrokeGlyph{true, p[1], GetLe16(p + 2), GetLe16(p + 4)};
  std::memcpy(font.points, p, static_cast<size_t>(pointCount) * 2);
  font.loaded = true;
  return true;
}

bool LoadStrokeFont(const char* path) {
  static uint8_t buffer[kMaxFileSize + 1];  // one byte more tells an oversized file
  font.loaded = false;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  size_t size = std::fread(buffer, 1, sizeof buffer, file);
  bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError || size > kMaxFileSize) return false;
  return ParseStrokeFont(buffer, size);
}

bool StrokeFontLoaded() { return font.loaded; }

// Sizes below 1 draw as size 1, sizes past the font's last map as its largest.
static int SizeIndex(int size) {
  if (size < 1) return 0;
  if (size > font.sizeCount) return font.sizeCount - 1;
  return size - 1;
}

int StrokeCharAdvance(uint8_t c, int size) {
  if (!font.loaded || !font.glyphs[c].defined) return 0;
  return font.columns[SizeIndex(size)][font.glyphs[c].advance];
}

int StrokeCellHeight(int size) {
  if (!font.loaded) return 0;
  return font.rows[SizeIndex(size)][font.ySteps - 1] + 1;
}

// The cell of every glyph at a size: a box of columns by rows, which each stamp fits.
static int32_t CellColumns(int sizeIndex) { return font.columns[sizeIndex][font.xSteps - 1] + 1; }
static int32_t CellRows(int sizeIndex) { return font.rows[sizeIndex][font.ySteps - 1] + 1; }

static void MakeStamp(const StrokeGlyph& glyph, int sizeIndex, Stamp* stamp) {
  const uint8_t* columns = font.columns[sizeIndex];
  const uint8_t* rows = font.rows[sizeIndex];
  int32_t width = CellColumns(sizeIndex), height = CellRows(sizeIndex);
  static uint8_t cell[256 * 256];
  std::memset(cell, 0, sizeof cell);
  int32_t lastX = 0, lastY = 0;
  for (int k = 0; k < glyph.count; ++k) {
    const uint8_t* point = font.points[glyph.first + k];
    int32_t px = columns[point[0] & ~kPenDown], py = rows[point[1]];
    if ((point[0] & kPenDown) != 0) RasterLineInto(cell, width, lastX, lastY, px, py, 1);
    lastX = px;
    lastY = py;
  }
  try {
    for (int32_t dy = 0; dy < height; ++dy)
      for (int32_t dx = 0; dx < width; ++dx)
        if (cell[dy * width + dx] != 0)
          stamp->points.push_back(static_cast<uint16_t>(dy << 8 | dx));
    stamp->made = true;
  } catch (const std::bad_alloc&) {  // no room for it: the glyph is drawn from its strokes
    stamp->points.clear();
  }
}

void DrawStrokeText(int32_t x, int32_t y, const ShortText& text, int size, uint8_t colour) {
  if (!font.loaded || y > INT32_MAX - 255) return;  // rows reach 255 below y at most
  int sizeIndex = SizeIndex(size);
  const uint8_t* columns = font.columns[sizeIndex];
  const uint8_t* rows = font.rows[sizeIndex];
  int32_t cellColumns = CellColumns(sizeIndex), cellRows = CellRows(sizeIndex);
  // Every stroke lies between the cell's first and last row (the maps never decrease): a
  // text wholly above or below the canvas draws nothing, as most lines of a long month.
  if (!RasterRowsShown(int64_t{y} + rows[0], int64_t{y} + rows[font.ySteps - 1])) return;
  int64_t penX = x;
  for (int i = 0; i < text.length; ++i) {
    const StrokeGlyph& glyph = font.glyphs[text.chars[i]];
    if (!glyph.defined) continue;
    if (penX > INT32_MAX - 2 * 255) return;  // the rest lies past any canvas
    int32_t left = static_cast<int32_t>(penX);
    Stamp& stamp = stamps[sizeIndex][text.chars[i]];
    if (!stamp.made) MakeStamp(glyph, sizeIndex, &stamp);
    if (stamp.made && RasterStamp(left, y, cellColumns, cellRows, stamp.points.data(),
                                  stamp.points.size(), colour)) {
      penX += columns[glyph.advance];
      continue;
    }
    int32_t lastX = 0, lastY = 0;
    for (int k = 0; k < glyph.count; ++k) {
      const uint8_t* point = font.points[glyph.first + k];
      int32_t px = left + columns[point[0] & ~kPenDown];
      int32_t py = y + rows[point[1]];
      if ((point[0] & kPenDown) != 0) RasterLine(lastX, lastY, px, py, colour);
      lastX = px;
      lastY = py;
    }
    penX += columns[glyph.advance];
  }
}
