// The start-up animation (square, tilt, banner with the title spelled out, slide) and the
// farewell circles. Both pace themselves only by their pauses and read no key.
#include "screen/animation.h"

#include <cstdint>

#include "screen/screen.h"

static constexpr uint16_t kFrameMs = 10;
static constexpr uint16_t kCircleMs = 1;

// The title's pieces, spelled out from the middle outward.
struct TitlePiece {
  uint8_t first;      // first letter, counted from 1
  uint8_t length;     // one or two letters
  int16_t offset;     // x offset from centerX
  uint8_t threshold;  // drawn in every frame whose counter exceeds it
};

static constexpr TitlePiece kTitlePieces[] = {
    // first length offset threshold
    {1, 2, -55, 48},  // SO
    {3, 2, -39, 30},  // LB
    {5, 1, -23, 18},  // E
    {6, 2, -15, 8},   // RI
    {8, 1, 1, 18},    // A
    {9, 2, 7, 30},    // NT
    {11, 2, 23, 48},  // US
};

static ShortText TitleLetters(uint8_t first, uint8_t length) {
  ShortText piece{};
  piece.length = length;
  for (uint8_t i = 0; i < length; ++i) piece.chars[i] = kTitle.chars[first - 1 + i];
  return piece;
}

void DrawTiltedSquare(int16_t x, int16_t y, int16_t r, int16_t w) {
  int16_t k = static_cast<int16_t>((2 * r * w) / 90);
  int16_t h = static_cast<int16_t>(r - k / 2);
  int16_t ax = static_cast<int16_t>(x + h), ay = static_cast<int16_t>(y + h - k);
  int16_t bx = static_cast<int16_t>(x - h), by = static_cast<int16_t>(y + h);
  int16_t cx = static_cast<int16_t>(x - h - k), cy = static_cast<int16_t>(y - h);
  int16_t dx = static_cast<int16_t>(x + h - k), dy = static_cast<int16_t>(y - h - k);
  Line(ax, ay, bx, by);
  Line(bx, by, cx, cy);
  Line(cx, cy, dx, dy);
  Line(dx, dy, ax, ay);
}

void PlayIntro() {
  for (uint8_t i = 1; i <= 20; ++i) {  // the growing square
    ClearDevice();
    Rectangle(static_cast<int16_t>(centerX - i), static_cast<int16_t>(centerY - i),
              static_cast<int16_t>(centerX + i), static_cast<int16_t>(centerY + i));
    PauseMs(kFrameMs);
  }
  for (uint8_t i = 1; i <= 45; ++i) {  // tilting into a diamond
    ClearDevice();
    DrawTiltedSquare(centerX, centerY, 20, i);
    PauseMs(kFrameMs);
  }
  int16_t titleY = static_cast<int16_t>(GetMaxY() / 2 - 10);
  for (uint8_t i = 1; i <= 55; ++i) {  // the banner grows and the title is spelled out
    ClearDevice();
    DrawBanner(centerX, centerY, 20, static_cast<int16_t>(2 * i));
    for (const TitlePiece& piece : kTitlePieces)
      if (i > piece.threshold)
        OutTextXY(static_cast<int16_t>(centerX + piece.offset), titleY,
                  TitleLetters(piece.first, piece.length));
    PauseMs(kFrameMs);
  }
  for (int16_t n = centerY; n >= 40; --n) {  // the slide up to the header's place
    ClearDevice();
    DrawBanner(centerX, n, 20, 110);
    OutTextXY(static_cast<int16_t>(centerX - 55), static_cast<int16_t>(n - 10), kTitle);
    PauseMs(kFrameMs);
  }
}

// Integer part of the square root.
static int32_t FloorSqrt(int32_t value) {
  int32_t root = 0;
  while ((root + 1) * (root + 1) <= value) ++root;
  return root;
}

void PlayFarewell() {
  int32_t cx = centerX, cy = centerY;
  int16_t radius = static_cast<int16_t>(2 * FloorSqrt(cx * cx + cy * cy) + 100);
  for (int16_t i = 1; i <= radius; ++i) {
    SetColor(kDarkGray);
    Circle(centerX, centerY, static_cast<uint16_t>(i));
    PauseMs(kCircleMs);
  }
}
