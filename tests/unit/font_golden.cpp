// Every glyph of the stroked font at sizes 3, 5 and 7, with two lines of sample text,
// compared with the sheets kept in tests/golden/font/ (SOL_UPDATE_GOLDEN=1 rewrites them).
#include <algorithm>
#include <string>

#include "platform/headless/shot_png.h"
#include "platform/stroke_font.h"
#include "tests/unit/kernel_fixture.h"

static const char* const kSamples[] = {
    "SOLBERIANTUS  Pokaz urodziny  15.09.2024",
    "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1  ZA\xAF\xD3\xA3\xC6 G\xCA\xA6L\xA1 JA\xAC\xD1",
};
constexpr int kPerRow = 19;  // printable ASCII fills five rows, the Polish letters the sixth
constexpr int kMargin = 4;

static int TextWidth(const ShortText& text, int size) {
  int width = 0;
  for (int i = 0; i < text.length; ++i) width += StrokeCharAdvance(text.chars[i], size);
  return width;
}

static void CheckSheet(int size) {
  ASSERT_TRUE(LoadStrokeFont(SourcePath("bgi/LITT.CHR").c_str()));
  std::vector<int> codes;
  int widest = 0;
  for (int c = 0; c < 256; ++c) {
    int advance = StrokeCharAdvance(static_cast<uint8_t>(c), size);
    if (advance > 0) codes.push_back(c);
    widest = std::max(widest, advance);
  }
  int cellWidth = widest + 4, cellHeight = StrokeCellHeight(size) + 4;
  int rows = (static_cast<int>(codes.size()) + kPerRow - 1) / kPerRow;
  int width = kPerRow * cellWidth;
  for (const char* sample : kSamples) width = std::max(width, TextWidth(MakeText(sample), size));
  int height = (rows + 2) * cellHeight;
  OpenCanvas(static_cast<int16_t>(width + 2 * kMargin), static_cast<int16_t>(height + 2 * kMargin));
  SetBkColor(15);
  ClearDevice();
  for (size_t i = 0; i < codes.size(); ++i) {
    ShortText glyph{};
    AppendChar(&glyph, static_cast<uint8_t>(codes[i]));
    int column = static_cast<int>(i) % kPerRow, row = static_cast<int>(i) / kPerRow;
    DrawStrokeText(kMargin + column * cellWidth, kMargin + row * cellHeight, glyph, size, 1);
  }
  for (int line = 0; line < 2; ++line)
    DrawStrokeText(kMargin, kMargin + (rows + line) * cellHeight, MakeText(kSamples[line]), size, 1);
  std::string dir = MakeTempDir();
  std::string shot = dir + "/size" + std::to_string(size) + ".png";
  ASSERT_TRUE(WriteShot(shot.c_str(), FramePixels(), FrameWidth(), FrameHeight()));
  ExpectMatchesGolden(shot, "tests/golden/font/size" + std::to_string(size) + ".png");
}

TEST(FontGolden, Size3) { CheckSheet(3); }
TEST(FontGolden, Size5) { CheckSheet(5); }
TEST(FontGolden, Size7) { CheckSheet(7); }
