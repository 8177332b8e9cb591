// Kernel text: placement by the top-left corner, the bitmap font's sizes, the small
// stroked font through OutTextXY, and the fall-back when LITT.CHR will not load.
#include <algorithm>
#include <fstream>
#include <optional>

#include "platform/headless/shot_png.h"
#include "platform/stroke_font.h"
#include "platform/trace.h"
#include "tests/platform/kernel_fixture.h"

// The bitmap font's capital E, as a reader sees it.
static const char* const kLetterE[8] = {
    "XXXXXX..",  //
    "X.......",  //
    "X.......",  //
    "XXXXX...",  //
    "X.......",  //
    "X.......",  //
    "XXXXXX..",  //
    "........",  //
};

static PixelSet LetterE(int x, int y, int size) {
  PixelSet out;
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column)
      if (kLetterE[row][column] == 'X')
        for (int dy = 0; dy < size; ++dy)
          for (int dx = 0; dx < size; ++dx) {
            int px = x + column * size + dx, py = y + row * size + dy;
            if (px >= 0 && py >= 0 && px < FrameWidth() && py < FrameHeight()) out.insert({px, py});
          }
  return out;
}

static PixelSet DrawnText(int16_t x, int16_t y, const char* text) {
  ClearDevice();
  OutTextXY(x, y, MakeText(text));
  return DrawnPixels();
}

TEST(KernelText, BitmapTextIsPlacedByItsTopLeftCornerAndScaled) {
  OpenCanvas();
  struct Case {
    int16_t size;  // as given to SetTextStyle
    int drawn;     // the size it draws at
    int16_t x, y;
  };
  const Case cases[] = {
      {1, 1, 100, 50}, {3, 3, 100, 50}, {0, 1, 7, 9},      {-4, 1, 7, 9},
      {10, 10, 0, 0},  {11, 10, 0, 0},  {32767, 10, 0, 0}, {2, 2, -5, -7},  // clipped at the corner
  };
  for (const Case& c : cases) {
    SetTextStyle(DefaultFont, HorizDir, c.size);
    EXPECT_EQ(DrawnText(c.x, c.y, "E"), LetterE(c.x, c.y, c.drawn)) << "size " << c.size;
  }
}

// Every glyph of the 8 x 8 font at sizes 1 and 2, for the eye and against change: ASCII
// from 32 to 126, and ISO-8859-2 from 0xA0 to 0xFF, sixteen to a line.
TEST(KernelText, BitmapFontSheetsMatchTheirGoldens) {
  struct Sheet {
    int first, last;
    const char* golden;
  };
  const Sheet sheets[] = {{32, 126, "tests/golden/kernel/bitmap_font.png"},
                          {0xA0, 0xFF, "tests/golden/kernel/bitmap_font_latin2.png"}};
  for (const Sheet& sheet : sheets) {
    std::string dir = MakeTempDir();
    OpenCanvas(264, 192);
    SetBkColor(15);
    ClearDevice();
    SetColor(1);
    for (int16_t size = 1; size <= 2; ++size) {
      SetTextStyle(DefaultFont, HorizDir, size);
      int top = size == 1 ? 4 : 68;
      for (int row = 0; row < 6; ++row) {
        ShortText line{};
        for (int c = sheet.first + 16 * row; c < sheet.first + 16 * (row + 1) && c <= sheet.last;
             ++c)
          AppendChar(&line, static_cast<uint8_t>(c));
        OutTextXY(4, static_cast<int16_t>(top + row * 10 * size), line);
      }
    }
    ASSERT_TRUE(
        WriteShot((dir + "/sheet.png").c_str(), FramePixels(), FrameWidth(), FrameHeight()));
    ExpectMatchesGolden(dir + "/sheet.png", sheet.golden);
  }
}

// The controls, C0, DEL and C1, have no glyph; every other byte has one.
TEST(KernelText, CharactersOutsideTheFontTakeNoRoom) {
  OpenCanvas();
  PixelSet expected = LetterE(20, 20, 1);
  expected.merge(LetterE(28, 20, 1));
  EXPECT_EQ(DrawnText(20, 20,
                      "E\x01\x85\x7F\x9F"
                      "E"),
            expected);
  for (int c = 0; c < 256; ++c) {
    bool control = c < 32 || (c >= 127 && c < 160);
    ShortText text = MakeText("E");
    AppendChar(&text, static_cast<uint8_t>(c));
    AppendChar(&text, 'E');
    ClearDevice();
    OutTextXY(20, 20, text);
    PixelSet drawn = DrawnPixels();
    PixelSet apart = LetterE(20, 20, 1);
    apart.merge(LetterE(36, 20, 1));  // the second E one cell further on
    bool secondMoved = std::includes(drawn.begin(), drawn.end(), apart.begin(), apart.end());
    EXPECT_EQ(!control, secondMoved) << "code " << c;
  }
}

TEST(KernelText, TextLeavesTheCurrentPositionAlone) {
  OpenCanvas();
  MoveTo(300, 300);
  OutTextXY(10, 10, MakeText("E"));
  LineTo(302, 300);
  PixelSet expected = LetterE(10, 10, 1);
  expected.insert({{300, 300}, {301, 300}, {302, 300}});
  EXPECT_EQ(DrawnPixels(), expected);
}

// Through the kernel, font 2 at size 5 draws what the stroked font draws, in the
// current colour, its cell's top-left corner at the point given.
TEST(KernelText, SmallFontDrawsThroughTheStrokeFont) {
  OpenCanvas();
  SetColor(1);
  SetTextStyle(SmallFont, HorizDir, 5);
  ASSERT_TRUE(StrokeFontLoaded());
  PixelSet title = DrawnText(264, 30, "SOLBERIANTUS");
  ASSERT_FALSE(title.empty());
  for (const Pixel& p : title) {
    EXPECT_GE(p.first, 264);
    EXPECT_GE(p.second, 30);
    EXPECT_EQ(ColourAt(p.first, p.second), 1);
  }
  ClearDevice();
  DrawStrokeText(264, 30, MakeText("SOLBERIANTUS"), 5, 1);
  EXPECT_EQ(DrawnPixels(), title);
  PixelSet moved;
  for (const Pixel& p : DrawnText(270, 41, "SOLBERIANTUS"))
    moved.insert({p.first - 6, p.second - 11});
  EXPECT_EQ(moved, title);
}

// LITT.CHR in the two places InitGraph's files are looked for, whole or spoiled: the
// stroked font when one of them loads, otherwise the 8 x 8 font at size 1, silently.
TEST(KernelText, SmallFontFallsBackToTheBitmapFontAtSize1) {
  Bytes good = ReadBytes(SourcePath("bgi/LITT.CHR"));
  ASSERT_GT(good.size(), 100u);
  Bytes flipped = good;
  flipped[flipped.size() / 2] ^= 0x10;
  struct Case {
    const char* what;
    std::optional<Bytes> inBgi, inCurrent;
    bool stroked;
  };
  const Case cases[] = {
      {"in bgi/", good, std::nullopt, true},
      {"in the current folder only", std::nullopt, good, true},
      {"spoiled in bgi/, whole in the current folder", Bytes{1, 2, 3}, good, true},
      {"nowhere", std::nullopt, std::nullopt, false},
      {"empty", Bytes{}, std::nullopt, false},
      {"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
       std::nullopt, false},
      {"one longer", Concat({good, Bytes{0}}), std::nullopt, false},
      {"a byte changed", flipped, std::nullopt, false},
      {"not a font", Bytes(good.size(), 0x41), std::nullopt, false},
  };
  for (const Case& c : cases) {
    std::string dir = EnterNewFolder(true);
    std::filesystem::remove(dir + "/bgi/LITT.CHR");
    if (c.inBgi) WriteBytes(dir + "/bgi/LITT.CHR", *c.inBgi);
    if (c.inCurrent) WriteBytes(dir + "/LITT.CHR", *c.inCurrent);
    OpenGraph();
    SetTextStyle(SmallFont, HorizDir, 5);
    DrawnText(30, 40, "Abc");
    std::vector<uint8_t> drawn = Canvas();

    ClearDevice();
    if (c.stroked) {
      DrawStrokeText(30, 40, MakeText("Abc"), 5, 15);
    } else {
      SetTextStyle(DefaultFont, HorizDir, 1);
      OutTextXY(30, 40, MakeText("Abc"));
    }
    EXPECT_EQ(drawn, Canvas()) << c.what;
    EXPECT_EQ(StrokeFontLoaded(), c.stroked) << c.what;
  }
}

// A font that failed to load is not tried again until the next InitGraph; fonts other
// than 0 and 2 have no file and draw as the fall-back does.
TEST(KernelText, FontFileIsTriedOncePerInitGraph) {
  std::string dir = EnterNewFolder(true);
  Bytes good = ReadBytes(dir + "/bgi/LITT.CHR");
  std::filesystem::remove(dir + "/bgi/LITT.CHR");
  OpenGraph();
  SetTextStyle(SmallFont, HorizDir, 5);
  PixelSet fallBack = DrawnText(30, 40, "Abc");
  WriteBytes(dir + "/bgi/LITT.CHR", good);
  SetTextStyle(SmallFont, HorizDir, 5);
  EXPECT_EQ(DrawnText(30, 40, "Abc"), fallBack);
  SetTextStyle(1, HorizDir, 5);
  EXPECT_EQ(DrawnText(30, 40, "Abc"), fallBack);

  OpenGraph();
  SetTextStyle(SmallFont, HorizDir, 5);
  EXPECT_NE(DrawnText(30, 40, "Abc"), fallBack);
  EXPECT_TRUE(StrokeFontLoaded());
}

static std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A text in pieces draws and traces as the joined text would: the pieces given, and the
// text they make written out in full here.
TEST(KernelText, TextInPiecesIsTheJoinedText) {
  std::string dir = MakeTempDir();
  OpenCanvas();
  SetColor(1);
  SetTextStyle(SmallFont, HorizDir, 3);
  std::string longName(250, 'n');
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string joined;  // cut at 255 characters
    int16_t y;
  };
  const Case cases[] = {
      {"OnTheCanvas",
       {"1 - Urodziny ", "Jan", " \"", "Janek", "\" ", "Kowalski"},
       "1 - Urodziny Jan \"Janek\" Kowalski",
       30},
      {"CutAt255",
       {"1 - Urodziny ", longName, " ", "Kowalski"},
       ("1 - Urodziny " + longName + " Kowalski").substr(0, 255),
       60},
      {"AcrossTheTop", {"2 - Urodziny ", "Ewa", " ", "Nowak"}, "2 - Urodziny Ewa Nowak", -6},
      {"AcrossTheBottom", {"3 - Urodziny ", "Ola", " ", "Lis"}, "3 - Urodziny Ola Lis", 474},
      {"Above", {"4 - Urodziny ", "Adam", " ", "Mak"}, "4 - Urodziny Adam Mak", -300},
      {"Below", {"5 - Urodziny ", "Iga", " ", "Sowa"}, "5 - Urodziny Iga Sowa", 32000},
      {"NoPieces", {}, "", 90},
  };
  for (bool traced : {false, true}) {
    for (const Case& c : cases) {
      std::vector<TextPiece> pieces;
      for (const std::string& piece : c.pieces)
        pieces.push_back(
            {reinterpret_cast<const uint8_t*>(piece.data()), static_cast<int>(piece.size())});
      std::string tracePath = dir + "/pieces.txt";
      if (traced) {
        ASSERT_TRUE(TraceOpen(tracePath.c_str()));
      }
      ClearDevice();
      OutTextPiecesXY(12, c.y, pieces.data(), static_cast<int>(pieces.size()));
      PixelSet drawn = DrawnPixels();
      if (traced) {
        ASSERT_TRUE(TraceClose());
      }
      EXPECT_EQ(drawn, DrawnText(12, c.y, c.joined.c_str())) << c.name;
      if (!traced) continue;
      std::vector<std::string> lines = ReadLines(tracePath);
      ASSERT_EQ(lines.size(), 2u) << c.name;
      EXPECT_EQ(lines[1], "OutTextXY 12 " + std::to_string(c.y) + " " + Quoted(c.joined)) << c.name;
    }
  }
}

// Every glyph of the small font at every size gives the same pixels wherever it stands:
// wholly on the canvas, or cut by any of its four edges.
TEST(KernelText, StrokedGlyphsAreTheSameWholeOrCutByAnEdge) {
  OpenCanvas(96, 96);
  SetTextStyle(SmallFont, HorizDir, 1);
  ASSERT_TRUE(StrokeFontLoaded());
  for (int size = 1; size <= 10; ++size) {  // the font's sizes; larger ones draw as 10
    for (int code = 33; code < 256; ++code) {
      ShortText glyph{};
      AppendChar(&glyph, static_cast<uint8_t>(code));
      ClearDevice();
      DrawStrokeText(30, 30, glyph, size, 1);
      PixelSet whole = DrawnPixels();
      // Placed so that an edge runs through the middle of the glyph's cell: its pixels
      // that stay on the canvas.
      int halfWidth = StrokeCharAdvance(static_cast<uint8_t>(code), size) / 2 + 1;
      int halfHeight = StrokeCellHeight(size) / 2;
      const std::pair<int, int> shifts[] = {{-30 - halfWidth, 0},
                                            {0, -30 - halfHeight},
                                            {66 - halfWidth, 0},
                                            {0, 66 - halfHeight},
                                            {-30 - halfWidth, -30 - halfHeight}};
      for (const auto& [dx, dy] : shifts) {
        PixelSet expected;
        for (const Pixel& p : whole) {
          int x = p.first + dx, y = p.second + dy;
          if (x >= 0 && y >= 0 && x < 96 && y < 96) expected.insert({x, y});
        }
        ClearDevice();
        DrawStrokeText(30 + dx, 30 + dy, glyph, size, 1);
        ASSERT_EQ(DrawnPixels(), expected)
            << "glyph " << code << " size " << size << " shift " << dx << "," << dy;
      }
    }
  }
}
