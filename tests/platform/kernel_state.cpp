// Kernel drawing state: what InitGraph sets up, ClearDevice, the colours, and every
// operation refusing to run while graphics is closed.
#include <functional>

#include "tests/platform/kernel_fixture.h"

TEST(KernelState, InitGraphOpensACleanCanvasInColour15) {
  OpenCanvas();
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 479);
  EXPECT_TRUE(DrawnPixels().empty());  // cleared to background 0
  LineTo(2, 0);                        // from (0, 0), in colour 15
  EXPECT_EQ(DrawnPixels(), (PixelSet{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_EQ(ColourAt(1, 0), 15);

  ClearDevice();
  OutTextXY(10, 10, MakeText("Ag"));
  std::vector<uint8_t> defaultText = Canvas();
  SetTextStyle(DefaultFont, HorizDir, 1);
  ClearDevice();
  OutTextXY(10, 10, MakeText("Ag"));
  EXPECT_EQ(Canvas(), defaultText);  // the 8 x 8 font at size 1
}

TEST(KernelState, ClearDeviceFillsWithTheBackgroundAndKeepsColourAndStyle) {
  OpenCanvas();
  SetBkColor(15);
  SetColor(1);
  SetTextStyle(DefaultFont, HorizDir, 3);
  OutTextXY(0, 0, MakeText("X"));
  MoveTo(100, 100);
  ClearDevice();
  std::vector<uint8_t> canvas = Canvas();
  EXPECT_EQ(std::count(canvas.begin(), canvas.end(), 15), 640 * 480);
  LineTo(4, 0);  // from (0, 0) again, still blue
  EXPECT_EQ(ColourAt(0, 0), 1);
  EXPECT_EQ(ColourAt(4, 0), 1);
  EXPECT_EQ(ColourAt(100, 100), 15);
  OutTextXY(200, 200, MakeText("I"));  // still size 3: the stem is three pixels wide
  EXPECT_EQ(ColourAt(200 + 2 * 3, 200 + 3 * 3), 1);
  EXPECT_EQ(ColourAt(200 + 2 * 3 + 2, 200 + 3 * 3), 1);
}

TEST(KernelState, SetBkColorTakesOnly0To15) {
  struct Case {
    int16_t colour;
    int background;  // what ClearDevice fills with afterwards, from 7
  };
  const Case cases[] = {{0, 0}, {15, 15}, {16, 7}, {255, 7}, {32767, 7}, {-1, 7}, {-32768, 7}};
  OpenCanvas();
  for (const Case& c : cases) {
    SetBkColor(7);
    SetBkColor(c.colour);
    ClearDevice();
    EXPECT_EQ(ColourAt(320, 240), c.background) << c.colour;
  }
}

TEST(KernelState, SetColorUsesTheLowFourBits) {
  struct Case {
    int16_t colour;
    int drawn;
  };
  const Case cases[] = {{1, 1},  {12, 12},  {15, 15}, {16, 0},
                        {17, 1}, {255, 15}, {-1, 15}, {-16, 0}};
  OpenCanvas();
  for (const Case& c : cases) {
    SetColor(c.colour);
    Line(5, 5, 5, 5);
    EXPECT_EQ(ColourAt(5, 5), c.drawn) << c.colour;
  }
}

// After a failed InitGraph, each call (the queries too) writes the message and ends the
// program with status 1; what the message says is checked through the runner.
TEST(KernelState, EveryCallEndsTheProgramWhileGraphicsIsClosed) {
  EnterNewFolder(false);
  EXPECT_LT(OpenGraph(), 0);
  ASSERT_FALSE(GraphOpen());
  EXPECT_EQ(FramePixels(), nullptr);
  const ShortText text = MakeText("x");
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"GetMaxX", [] { GetMaxX(); }},
      {"GetMaxY", [] { GetMaxY(); }},
      {"SetBkColor", [] { SetBkColor(15); }},
      {"SetColor", [] { SetColor(1); }},
      {"ClearDevice", [] { ClearDevice(); }},
      {"SetTextStyle", [] { SetTextStyle(SmallFont, HorizDir, 5); }},
      {"OutTextXY", [&text] { OutTextXY(0, 0, text); }},
      {"OutTextPiecesXY off the canvas",
       [&text] {
         TextPiece piece{text.chars, text.length};
         OutTextPiecesXY(0, -1000, &piece, 1);
       }},
      {"Line", [] { Line(0, 0, 1, 1); }},
      {"MoveTo", [] { MoveTo(0, 0); }},
      {"LineTo", [] { LineTo(1, 1); }},
      {"Rectangle", [] { Rectangle(0, 0, 1, 1); }},
      {"Circle", [] { Circle(5, 5, 1); }},
  };
  for (const auto& [name, call] : calls)
    EXPECT_EXIT(call(), testing::ExitedWithCode(1), "") << name;
}
