// The intro through the runner's trace: its frames, the key frames of every phase on two
// canvases, the title spelled out piece by piece, the slide row by row, and the menu after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/screens/intro_run.h"
#include "tests/support/support.h"

namespace {

using Lines = std::vector<std::string>;

// The intro's frames: the lines after the start-up's SetTextStyle up to the first key wait,
// cut after every PauseMs. What follows the last pause (the menu's header) is left out.
std::vector<Lines> IntroFrames(const Lines& trace) {
  std::vector<Lines> frames;
  int start = FindLine(trace, "SetTextStyle 2 0 5");
  if (start < 0) return frames;
  Lines frame;
  for (size_t i = static_cast<size_t>(start) + 1; i < trace.size(); ++i) {
    const std::string& line = trace[i];
    if (line.rfind("WaitKey ", 0) == 0 || line == "EndOfScript" || line.rfind("Exit ", 0) == 0)
      break;
    frame.push_back(line);
    if (line.rfind("PauseMs ", 0) == 0) {
      frames.push_back(frame);
      frame.clear();
    }
  }
  return frames;
}

struct Point {
  int x, y;
};

std::string At(const Point& p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// A frame holding the banner with the given six corners (P1 to P6), then the given texts.
Lines BannerFrame(const Point (&p)[6], const Lines& texts) {
  Lines frame = {"ClearDevice", "Line " + At(p[0]) + " " + At(p[5]), "MoveTo " + At(p[0])};
  for (int i = 1; i < 6; ++i) frame.push_back("LineTo " + At(p[i]));
  frame.insert(frame.end(), texts.begin(), texts.end());
  frame.push_back("PauseMs 10");
  return frame;
}

// A frame of four lines A-B, B-C, C-D, D-A.
Lines SquareFrame(const Point& a, const Point& b, const Point& c, const Point& d) {
  return {"ClearDevice",
          "Line " + At(a) + " " + At(b),
          "Line " + At(b) + " " + At(c),
          "Line " + At(c) + " " + At(d),
          "Line " + At(d) + " " + At(a),
          "PauseMs 10"};
}

std::string Text(int x, int y, const std::string& text) {
  return "OutTextXY " + std::to_string(x) + " " + std::to_string(y) + " \"" + text + "\"";
}

// ---- Frame counts and the shape of every frame, on canvases of several heights.

struct CanvasCase {
  const char* canvas;
  int frames;  // 20 + 45 + 55, then one a row from centerY up to 40
};

class IntroCanvas : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(IntroCanvas, EveryFrameIsClearDrawPauseAndTheirNumberFollowsTheHeight) {
  const CanvasCase& c = GetParam();
  RunResult run = RunScenario("", c.canvas);
  ASSERT_EQ(run.status, 250) << run.output;
  std::vector<Lines> frames = IntroFrames(run.trace);
  ASSERT_EQ(frames.size(), static_cast<size_t>(c.frames));
  for (size_t f = 0; f < frames.size(); ++f) {
    const Lines& frame = frames[f];
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    ASSERT_GE(frame.size(), 3u);
    EXPECT_EQ(frame.front(), "ClearDevice");
    EXPECT_EQ(frame.back(), "PauseMs 10");
    // One kind of drawing a phase; the colour and the text style are never touched.
    size_t rectangles = 0, lines = 0, banners = 0, texts = 0;
    for (size_t i = 1; i + 1 < frame.size(); ++i) {
      const std::string& line = frame[i];
      rectangles += line.rfind("Rectangle ", 0) == 0;
      lines += line.rfind("Line ", 0) == 0;
      banners += line.rfind("MoveTo ", 0) == 0;
      texts += line.rfind("OutTextXY ", 0) == 0;
      EXPECT_TRUE(line.rfind("Rectangle ", 0) == 0 || line.rfind("Line ", 0) == 0 ||
                  line.rfind("MoveTo ", 0) == 0 || line.rfind("LineTo ", 0) == 0 ||
                  line.rfind("OutTextXY ", 0) == 0)
          << line;
    }
    if (f < 20) {
      EXPECT_EQ(rectangles, 1u);
      EXPECT_EQ(frame.size(), 3u);
    } else if (f < 65) {
      EXPECT_EQ(lines, 4u);
      EXPECT_EQ(frame.size(), 6u);
    } else {
      EXPECT_EQ(banners, 1u);
      EXPECT_EQ(lines, 1u);
      if (f >= 120) {
        EXPECT_EQ(texts, 1u);
      }
    }
  }
  // Nothing else pauses before the menu's first key wait.
  EXPECT_EQ(LinesStartingWith(run.trace, "PauseMs ").size(), static_cast<size_t>(c.frames));
}

INSTANTIATE_TEST_SUITE_P(Intro, IntroCanvas,
                         ::testing::Values(CanvasCase{"640x480", 320}, CanvasCase{"1024x768", 464},
                                           CanvasCase{"640x350", 255}, CanvasCase{"640x200", 180},
                                           CanvasCase{"640x81",
                                                      121},  // centerY 40: one slide frame
                                           CanvasCase{"640x80", 120},  // centerY 39: no slide
                                           CanvasCase{"640x40", 120}),
                         [](const ::testing::TestParamInfo<CanvasCase>& param) {
                           std::string name = param.param.canvas;
                           return "Canvas" + name.replace(name.find('x'), 1, "by");
                         });

// ---- The first and last frame of every phase, written out corner by corner.

struct KeyFrames {
  const char* canvas;
  int frames;
  Lines squareFirst, squareLast, tiltFirst, tiltLast, bannerFirst, bannerLast, slideFirst,
      slideLast;
};

KeyFrames Vga() {
  KeyFrames k{"640x480", 320, {}, {}, {}, {}, {}, {}, {}, {}};
  k.squareFirst = {"ClearDevice", "Rectangle 318 238 320 240", "PauseMs 10"};
  k.squareLast = {"ClearDevice", "Rectangle 299 219 339 259", "PauseMs 10"};
  k.tiltFirst = SquareFrame({339, 259}, {299, 259}, {299, 219}, {339, 219});
  k.tiltLast = SquareFrame({329, 229}, {309, 249}, {289, 229}, {309, 209});
  k.bannerFirst =
      BannerFrame({{310, 249}, {308, 249}, {288, 229}, {308, 209}, {310, 209}, {330, 229}}, {});
  const Point wide[6] = {{364, 249}, {254, 249}, {234, 229}, {254, 209}, {364, 209}, {384, 229}};
  k.bannerLast = BannerFrame(
      wide, {Text(264, 229, "SO"), Text(280, 229, "LB"), Text(296, 229, "E"), Text(304, 229, "RI"),
             Text(320, 229, "A"), Text(326, 229, "NT"), Text(342, 229, "US")});
  k.slideFirst = BannerFrame(wide, {Text(264, 229, "SOLBERIANTUS")});
  k.slideLast = BannerFrame({{364, 50}, {254, 50}, {234, 30}, {254, 10}, {364, 10}, {384, 30}},
                            {Text(264, 30, "SOLBERIANTUS")});
  return k;
}

KeyFrames Xga() {
  KeyFrames k{"1024x768", 464, {}, {}, {}, {}, {}, {}, {}, {}};
  k.squareFirst = {"ClearDevice", "Rectangle 510 382 512 384", "PauseMs 10"};
  k.squareLast = {"ClearDevice", "Rectangle 491 363 531 403", "PauseMs 10"};
  k.tiltFirst = SquareFrame({531, 403}, {491, 403}, {491, 363}, {531, 363});
  k.tiltLast = SquareFrame({521, 373}, {501, 393}, {481, 373}, {501, 353});
  k.bannerFirst =
      BannerFrame({{502, 393}, {500, 393}, {480, 373}, {500, 353}, {502, 353}, {522, 373}}, {});
  const Point wide[6] = {{556, 393}, {446, 393}, {426, 373}, {446, 353}, {556, 353}, {576, 373}};
  k.bannerLast = BannerFrame(
      wide, {Text(456, 373, "SO"), Text(472, 373, "LB"), Text(488, 373, "E"), Text(496, 373, "RI"),
             Text(512, 373, "A"), Text(518, 373, "NT"), Text(534, 373, "US")});
  k.slideFirst = BannerFrame(wide, {Text(456, 373, "SOLBERIANTUS")});
  k.slideLast = BannerFrame({{556, 50}, {446, 50}, {426, 30}, {446, 10}, {556, 10}, {576, 30}},
                            {Text(456, 30, "SOLBERIANTUS")});
  return k;
}

class IntroKeyFrames : public ::testing::TestWithParam<KeyFrames> {};

TEST_P(IntroKeyFrames, FirstAndLastFrameOfEachPhase) {
  const KeyFrames& k = GetParam();
  RunResult run = RunScenario("", k.canvas);
  ASSERT_EQ(run.status, 250) << run.output;
  std::vector<Lines> frames = IntroFrames(run.trace);
  ASSERT_EQ(frames.size(), static_cast<size_t>(k.frames));
  EXPECT_EQ(frames[0], k.squareFirst);
  EXPECT_EQ(frames[19], k.squareLast);
  EXPECT_EQ(frames[20], k.tiltFirst);
  EXPECT_EQ(frames[64], k.tiltLast);
  EXPECT_EQ(frames[65], k.bannerFirst);
  EXPECT_EQ(frames[119], k.bannerLast);
  EXPECT_EQ(frames[120], k.slideFirst);
  EXPECT_EQ(frames.back(), k.slideLast);
}

INSTANTIATE_TEST_SUITE_P(Intro, IntroKeyFrames, ::testing::Values(Vga(), Xga()),
                         [](const ::testing::TestParamInfo<KeyFrames>& param) {
                           return std::string(param.index == 0 ? "Vga640x480" : "Xga1024x768");
                         });

// ---- Phase 3: the banner widens a pixel each side a frame; the title comes from the middle out.

TEST(IntroTitle, PiecesAppearFromTheMiddleOutward) {
  RunResult run = RunScenario("");
  ASSERT_EQ(run.status, 250) << run.output;
  std::vector<Lines> frames = IntroFrames(run.trace);
  ASSERT_EQ(frames.size(), 320u);
  const std::string so = Text(264, 229, "SO"), lb = Text(280, 229, "LB"), e = Text(296, 229, "E"),
                    ri = Text(304, 229, "RI"), a = Text(320, 229, "A"), nt = Text(326, 229, "NT"),
                    us = Text(342, 229, "US");
  struct Range {
    int first, last;  // phase-3 frames, counted from 1
    Lines texts;
  };
  const Range ranges[] = {
      {1, 8, {}},                           // the banner alone
      {9, 18, {ri}},                        // letters 6 and 7 first
      {19, 30, {e, ri, a}},                 //
      {31, 48, {lb, e, ri, a, nt}},         // pieces 2 to 6
      {49, 55, {so, lb, e, ri, a, nt, us}}  // the whole title
  };
  for (const Range& range : ranges) {
    for (int i = range.first; i <= range.last; ++i) {
      const Lines& frame = frames[static_cast<size_t>(64 + i)];
      SCOPED_TRACE("phase 3 frame " + std::to_string(i));
      Lines texts = LinesStartingWith(frame, "OutTextXY ");
      EXPECT_EQ(texts, range.texts);
      // Width 2i: the bottom edge's right end is at x0 + w - h = 309 + i, the right point at 329 + i.
      ASSERT_GE(frame.size(), 2u);
      EXPECT_EQ(frame[1],
                "Line " + std::to_string(309 + i) + " 249 " + std::to_string(329 + i) + " 229");
    }
  }
}

// ---- Phase 4: one frame a row, from centerY up to the header's row 40.

TEST(IntroSlide, MovesUpOneRowAFrame) {
  struct Case {
    const char* canvas;
    int centerY;
    std::string title;  // the title's x
  };
  for (const Case& c : {Case{"640x480", 239, "264"}, Case{"1024x768", 383, "456"}}) {
    SCOPED_TRACE(c.canvas);
    RunResult run = RunScenario("", c.canvas);
    ASSERT_EQ(run.status, 250) << run.output;
    std::vector<Lines> frames = IntroFrames(run.trace);
    ASSERT_EQ(frames.size(), static_cast<size_t>(120 + c.centerY - 39));
    for (int n = c.centerY; n >= 40; --n) {
      const Lines& frame = frames[static_cast<size_t>(120 + c.centerY - n)];
      ASSERT_EQ(frame.size(), 10u);
      EXPECT_EQ(frame[2].substr(frame[2].rfind(' ') + 1), std::to_string(n + 10))
          << frame[2];  // MoveTo P1
      EXPECT_EQ(frame[8],
                "OutTextXY " + c.title + " " + std::to_string(n - 10) + " \"SOLBERIANTUS\"");
    }
  }
}

// ---- Keys typed during the intro wait for the menu.

TEST(IntroKeys, AnEnterTypedDuringTheIntroChoosesTheFirstItem) {
  RunResult run = RunScenario("enter");
  ASSERT_EQ(run.status, 250) << run.output;
  ASSERT_EQ(IntroFrames(run.trace).size(), 320u);
  // The menu is drawn whole before it reads the key, then the month view asks the clock.
  int enter = FindLine(run.trace, "WaitKey 13");
  ASSERT_GE(enter, 0);
  EXPECT_GE(FindLine(run.trace, "OutTextXY 239 395 \"Wyjscie\""), 0);
  EXPECT_LT(FindLine(run.trace, "OutTextXY 239 395 \"Wyjscie\""), enter);
  ASSERT_GT(run.trace.size(), static_cast<size_t>(enter) + 4);
  EXPECT_EQ(run.trace[static_cast<size_t>(enter) + 4].rfind("TodayDate ", 0), 0u);
}

}  // namespace
