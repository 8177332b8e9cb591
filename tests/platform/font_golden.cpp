// The stroked font at sizes 3, 5 and 7, compared with the sheets kept in tests/golden/font/
// (SOL_UPDATE_GOLDEN=1 rewrites them): ASCII and the Polish letters with two lines of sample
// text, as the screens have always drawn them, and all of ISO-8859-2 from 0xA0 on, drawn
// through the kernel, with names that use those letters. The 8 x 8 font's sheet of 0xA0 on
// is kept in tests/golden/kernel/.
#include <algorithm>
#include <string>

#include "platform/headless/shot_png.h"
#include "platform/stroke_font.h"
#include "tests/platform/kernel_fixture.h"

static const char* const kSamples[] = {
    "SOLBERIANTUS  Pokaz urodziny  15.09.2024",
    "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1  ZA\xAF\xD3\xA3\xC6 G\xCA\xA6L\xA1 JA\xAC\xD1",
};
constexpr int kPerRow = 19;  // printable ASCII fills five rows, the Polish letters the sixth
static const char kPolish[] =
    "\xA1\xA3\xA6\xAC\xAF\xB1\xB3\xB6\xBC\xBF\xC6\xCA\xD1\xD3\xE6\xEA\xF1\xF3";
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
    bool old = (c >= 32 && c <= 126) ||
               (c > 0 && std::string(kPolish).find(static_cast<char>(c)) != std::string::npos);
    int advance = StrokeCharAdvance(static_cast<uint8_t>(c), size);
    ASSERT_GT(advance, old ? 0 : -1) << "code " << c;
    if (!old) continue;
    codes.push_back(c);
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
    DrawStrokeText(kMargin, kMargin + (rows + line) * cellHeight, MakeText(kSamples[line]), size,
                   1);
  std::string dir = MakeTempDir();
  std::string shot = dir + "/size" + std::to_string(size) + ".png";
  ASSERT_TRUE(WriteShot(shot.c_str(), FramePixels(), FrameWidth(), FrameHeight()));
  ExpectMatchesGolden(shot, "tests/golden/font/size" + std::to_string(size) + ".png");
}

TEST(FontGolden, Size3) { CheckSheet(3); }
TEST(FontGolden, Size5) { CheckSheet(5); }
TEST(FontGolden, Size7) { CheckSheet(7); }

// ISO-8859-2 from 0xA0 to 0xFF, sixteen to a row, each in a cell of its own, then names
// that use the letters; drawn with OutTextXY as the screens draw.
static const char* const kUpperSamples[] = {
    "Zo\xE9 M\xFCller-\xAA"
    "ahin  Ilka \xA5ubo\xB9ov\xE1  Ji\xF8\xED \xA9\xF9ra  \xD0or\xF0"
    "e",  // Zoé Müller-Şahin  Ilka Ľubošová  Jiří Šůra  Đorđe
    "\xC1\xC9\xCD\xD3\xDA\xDD \xE1\xE9\xED\xF3\xFA\xFD  \xC4\xCB\xD6\xDC "
    "\xE4\xEB\xF6\xFC \xDF  \xC8\xCF\xCC\xD2\xD8\xA9\xAB\xAE "
    "\xE8\xEF\xEC\xF2\xF8\xB9\xBB\xBE",  // ÁÉÍÓÚÝ áéíóúý  ÄËÖÜ äëöü ß  ČĎĚŇŘŠŤŽ čďěňřšťž
    "\xC2\xCE\xD4 \xE2\xEE\xF4 \xC3\xE3 \xD9\xF9 \xD5\xDB\xF5\xFB "
    "\xC7\xAA\xDE\xE7\xBA\xFE \xA5\xB5\xC5\xE5\xC0\xE0 \xD0\xF0  \xA7 \xB0 \xD7 \xF7 "
    "\xA4 \xA2\xB2\xB4\xB7\xB8\xBD\xFF\xA8",  // ÂÎÔ âîô Ăă Ůů ŐŰőű ÇŞŢçşţ ĽľĹĺŔŕ Đđ  § ° × ÷ ¤ ˘˛´ˇ¸˝˙¨
};

static void CheckUpperSheet(int size) {
  constexpr int kColumns = 16;
  std::string dir = MakeTempDir();
  int widest = 0;
  ASSERT_TRUE(LoadStrokeFont(SourcePath("bgi/LITT.CHR").c_str()));  // to measure the sheet
  for (int c = 0xA0; c <= 0xFF; ++c)
    widest = std::max(widest, StrokeCharAdvance(static_cast<uint8_t>(c), size));
  int cellWidth = widest + 4, cellHeight = StrokeCellHeight(size) + 4;
  int width = kColumns * cellWidth;
  for (const char* sample : kUpperSamples)
    width = std::max(width, TextWidth(MakeText(sample), size));
  int height = (6 + 3) * cellHeight;
  OpenCanvas(static_cast<int16_t>(width + 2 * kMargin), static_cast<int16_t>(height + 2 * kMargin));
  SetBkColor(15);
  ClearDevice();
  SetColor(1);
  SetTextStyle(SmallFont, HorizDir, static_cast<int16_t>(size));
  for (int c = 0xA0; c <= 0xFF; ++c) {
    ShortText glyph{};
    AppendChar(&glyph, static_cast<uint8_t>(c));
    int column = (c - 0xA0) % kColumns, row = (c - 0xA0) / kColumns;
    OutTextXY(static_cast<int16_t>(kMargin + column * cellWidth),
              static_cast<int16_t>(kMargin + row * cellHeight), glyph);
  }
  for (int line = 0; line < 3; ++line)
    OutTextXY(kMargin, static_cast<int16_t>(kMargin + (6 + line) * cellHeight),
              MakeText(kUpperSamples[line]));
  std::string shot = dir + "/latin2_size" + std::to_string(size) + ".png";
  ASSERT_TRUE(WriteShot(shot.c_str(), FramePixels(), FrameWidth(), FrameHeight()));
  ExpectMatchesGolden(shot, "tests/golden/font/latin2_size" + std::to_string(size) + ".png");
}

TEST(FontGolden, UpperHalfSize3) { CheckUpperSheet(3); }
TEST(FontGolden, UpperHalfSize5) { CheckUpperSheet(5); }
TEST(FontGolden, UpperHalfSize7) { CheckUpperSheet(7); }
