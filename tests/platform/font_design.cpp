// The stroked font as the screens use it: the title's advances that the intro relies
// on, text drawn whole or in pieces, the characters it has, common lines for every
// glyph, and sizes 3, 5 and 7 fitting the places the screens print them.
#include <algorithm>
#include <string>

#include "platform/stroke_font.h"
#include "tests/platform/kernel_fixture.h"

// ASCII's printable characters and every character of ISO-8859-2 from 0xA0 on.
static bool InFont(int c) { return (c >= 32 && c <= 126) || c >= 0xA0; }
static bool Blank(int c) { return c == ' ' || c == 0xA0; }  // the blank and the no-break space

static ShortText OneChar(int c) {
  ShortText text{};
  AppendChar(&text, static_cast<uint8_t>(c));
  return text;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
  bool Empty() const { return right < left; }
  int Height() const { return bottom - top + 1; }
};

static Box BoxOf(const PixelSet& pixels) {
  Box box;
  for (const Pixel& p : pixels) {
    box.left = std::min(box.left, p.first);
    box.right = std::max(box.right, p.first);
    box.top = std::min(box.top, p.second);
    box.bottom = std::max(box.bottom, p.second);
  }
  return box;
}

static PixelSet Ink(const ShortText& text, int size, int x = 20, int y = 20) {
  ClearDevice();
  DrawStrokeText(x, y, text, size, 1);
  return DrawnPixels();
}

// Rows of the glyph's ink, counted from the top of its cell.
static Box GlyphBox(int c, int size) {
  Box box = BoxOf(Ink(OneChar(c), size));
  box.top -= 20;
  box.bottom -= 20;
  box.left -= 20;
  box.right -= 20;
  return box;
}

class FontDesign : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenCanvas();
    ASSERT_TRUE(LoadStrokeFont(SourcePath("bgi/LITT.CHR").c_str()));
  }
};

TEST_F(FontDesign, TitleLettersAdvanceAsTheIntroPlacesItsPieces) {
  struct Piece {
    const char* letters;
    int offset;   // from where the whole title is drawn
    int advance;  // at size 5
  };
  const Piece pieces[] = {{"SO", 0, 16}, {"LB", 16, 16}, {"E", 32, 8},  {"RI", 40, 16},
                          {"A", 56, 6},  {"NT", 62, 16}, {"US", 78, 16}};
  ClearDevice();
  for (const Piece& p : pieces) {
    int advance = 0;
    for (const char* c = p.letters; *c != '\0'; ++c)
      advance += StrokeCharAdvance(static_cast<uint8_t>(*c), 5);
    EXPECT_EQ(advance, p.advance) << p.letters;
    DrawStrokeText(264 + p.offset, 229, MakeText(p.letters), 5, 1);
  }
  PixelSet apart = DrawnPixels();
  EXPECT_EQ(Ink(MakeText("SOLBERIANTUS"), 5, 264, 229), apart);
}

// Each character lands at the sum of the advances before it, at every size.
TEST_F(FontDesign, TextDrawnWholeEqualsItsCharactersDrawnApart) {
  std::vector<ShortText> lines(1);
  for (int c = 1; c < 256; ++c) {
    if (lines.back().length == 20) lines.emplace_back();
    AppendChar(&lines.back(), static_cast<uint8_t>(c));  // characters outside the font too
  }
  for (int size = 1; size <= 10; ++size) {
    ClearDevice();
    for (size_t row = 0; row < lines.size(); ++row)
      DrawStrokeText(3, int32_t(5 + row * 36), lines[row], size, 1);
    std::vector<uint8_t> whole = Canvas();
    ClearDevice();
    for (size_t row = 0; row < lines.size(); ++row) {
      int x = 3;
      for (int i = 0; i < lines[row].length; ++i) {
        DrawStrokeText(x, int32_t(5 + row * 36), OneChar(lines[row].chars[i]), size, 1);
        x += StrokeCharAdvance(lines[row].chars[i], size);
      }
    }
    EXPECT_EQ(Canvas(), whole) << "size " << size;
  }
}

TEST_F(FontDesign, FontHasAsciiAndTheUpperHalfAndSkipsTheRest) {
  PixelSet plain = Ink(MakeText("HH"), 5);
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(StrokeCharAdvance(static_cast<uint8_t>(c), 5) > 0, InFont(c)) << "code " << c;
    if (!InFont(c)) {
      ShortText text = MakeText("H");
      AppendChar(&text, static_cast<uint8_t>(c));
      AppendChar(&text, 'H');
      EXPECT_EQ(Ink(text, 5), plain) << "code " << c << " takes room";
    } else if (!Blank(c)) {
      for (int size : {3, 5, 7})
        EXPECT_FALSE(GlyphBox(c, size).Empty()) << "code " << c << " size " << size;
    }
  }
  EXPECT_TRUE(Ink(MakeText(" "), 5).empty());
  EXPECT_TRUE(Ink(MakeText("\xA0"), 5).empty());
  EXPECT_EQ(StrokeCharAdvance(0xA0, 5), StrokeCharAdvance(' ', 5));
}

// Capitals and digits share the capital's top and the baseline; small letters the
// x-height; descenders and ogoneks one bottom line; accents stand clear of their letter.
TEST_F(FontDesign, GlyphsKeepToCommonLinesAtEverySize) {
  for (int size : {3, 5, 7}) {
    SCOPED_TRACE("size " + std::to_string(size));
    int capTop = GlyphBox('H', size).top, baseline = GlyphBox('H', size).bottom;
    int xTop = GlyphBox('x', size).top, descender = GlyphBox('p', size).bottom;
    EXPECT_LT(0, capTop);
    EXPECT_LT(capTop, xTop);
    EXPECT_LT(xTop, baseline);
    EXPECT_LT(baseline, descender);
    EXPECT_EQ(descender, StrokeCellHeight(size) - 1);
    for (const char* c = "ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789bdfhkl\xA3\xD0\xDF\xF0"; *c != '\0';
         ++c) {
      EXPECT_EQ(GlyphBox(static_cast<uint8_t>(*c), size).top, capTop) << *c;
      EXPECT_EQ(GlyphBox(static_cast<uint8_t>(*c), size).bottom, baseline) << *c;
    }
    for (const char* c = "acemnorsuvwxz"; *c != '\0'; ++c) {
      EXPECT_EQ(GlyphBox(*c, size).top, xTop) << *c;
      EXPECT_EQ(GlyphBox(*c, size).bottom, baseline) << *c;
    }
    for (const char* c = "gjpqy\xA1\xCA\xB1\xEA\xAA\xBA\xC7\xDE\xE7\xFE"; *c != '\0'; ++c)
      EXPECT_EQ(GlyphBox(static_cast<uint8_t>(*c), size).bottom, descender) << int(uint8_t(*c));
    // Accents over capitals reach the top of the cell; over small letters they keep a
    // blank row above the x-height. Over capitals that row is kept from size 5 up.
    // Every capital and small letter of the upper half with a mark above it.
    for (const char* c =
             "\xA6\xAC\xAF\xC6\xD1\xD3\xB6\xBC\xBF\xE6\xF1\xF3"
             "\xA9\xAE\xAB\xC0\xC1\xC2\xC3\xC4\xC5\xC8\xC9\xCB\xCC\xCD\xCE\xCF\xD2\xD4\xD5\xD6\xD8"
             "\xD9\xDA\xDB\xDC\xDD"
             "\xB9\xBE\xE0\xE1\xE2\xE3\xE4\xE8\xE9\xEB\xEC\xF2\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC\xFD";
         *c != '\0'; ++c) {
      uint8_t code = static_cast<uint8_t>(*c);
      bool capital = code < 0xB0 || (code >= 0xC0 && code < 0xE0);
      PixelSet ink = Ink(OneChar(code), size, 0, 0);
      int letterTop = capital ? capTop : xTop;
      bool gap = std::none_of(ink.begin(), ink.end(),
                              [&](const Pixel& p) { return p.second == letterTop - 1; });
      bool above =
          std::any_of(ink.begin(), ink.end(), [&](const Pixel& p) { return p.second < letterTop; });
      EXPECT_TRUE(above) << int(code);
      if (!capital || size >= 5) {
        EXPECT_TRUE(gap) << int(code);
      }
      if (capital) {
        EXPECT_EQ(BoxOf(ink).top, 0) << int(code);
      }
    }
  }
}

// The month view prints its birthday lines at size 3, 10 pixels apart.
TEST_F(FontDesign, SmallTextLinesTenPixelsApartDoNotTouch) {
  ShortText all{};
  for (int c = 33; c < 256; ++c)
    if (InFont(c)) AppendChar(&all, static_cast<uint8_t>(c));
  ASSERT_LE(StrokeCellHeight(3), 9);
  Box upper = BoxOf(Ink(all, 3, 10, 10));
  Box lower = BoxOf(Ink(all, 3, 10, 20));
  EXPECT_GE(upper.top, 10);
  EXPECT_LT(upper.bottom + 1, lower.top) << "no blank row between the lines";
  EXPECT_LT(upper.right, FrameWidth()) << "the whole line was measured";
}

// The header draws the title at (264, 30) inside the banner spanning y 10 to 50 and,
// along its top and bottom edges, x 254 to 364.
TEST_F(FontDesign, TitleSitsInsideTheBanner) {
  Box title = BoxOf(Ink(MakeText("SOLBERIANTUS"), 5, 264, 30));
  EXPECT_GE(title.left, 255);
  EXPECT_LE(title.right, 363);
  EXPECT_GT(title.top, 30);
  EXPECT_LE(title.bottom, 30 + 14);
  EXPECT_LE(StrokeCellHeight(5), 17) << "the list's rows are 18 pixels apart";
}

// Day numbers stand 25 pixels left of their column's right line (62 apart) and 25 below
// their row's top line (46 apart); with a birthday they are drawn at size 7.
TEST_F(FontDesign, DayNumbersFitTheirCalendarCells) {
  for (int day = 1; day <= 31; ++day) {
    for (int size : {5, 7}) {
      Box box = BoxOf(Ink(MakeText(std::to_string(day).c_str()), size, 237, 125));
      EXPECT_GE(box.left, 237) << day;
      EXPECT_LT(box.right, 262) << day << " crosses the column line";
      EXPECT_LT(box.bottom, 146) << day << " crosses the row line";
      EXPECT_LE(box.Height(), 20) << day;
    }
  }
}

TEST_F(FontDesign, LargerSizesDrawLarger) {
  for (int size = 1; size < 10; ++size) {
    EXPECT_LT(StrokeCellHeight(size), StrokeCellHeight(size + 1)) << size;
    for (int c = 32; c < 256; ++c)
      EXPECT_LE(StrokeCharAdvance(uint8_t(c), size), StrokeCharAdvance(uint8_t(c), size + 1)) << c;
  }
  EXPECT_LT(GlyphBox('H', 3).Height(), GlyphBox('H', 5).Height());
  EXPECT_LT(GlyphBox('H', 5).Height(), GlyphBox('H', 7).Height());
  EXPECT_LT(StrokeCharAdvance('H', 3), StrokeCharAdvance('H', 5));
  EXPECT_LT(StrokeCharAdvance('H', 5), StrokeCharAdvance('H', 7));
  EXPECT_EQ(StrokeCellHeight(0), StrokeCellHeight(1));
  EXPECT_EQ(StrokeCellHeight(11), StrokeCellHeight(10));
}
