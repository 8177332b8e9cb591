// The start-up animation (square, tilt, banner with the title spelled out, slide) and the
// farewell circles. Both pace themselves only by their pauses and read no key.
#include "screen/animation.h"

#include <cstdint>

#include "screen/screen.h"

static constexpr uint16_t kFrameMs = 10;  // every intro frame ends with this pause
static constexpr uint16_t kCircleMs = 1;  // and every farewell circle with this one

// The title's pieces, spelled out from the middle outward: together the twelve letters in order.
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

static void DrawTiltedSquare(int16_t x, int16_t y, int16_t r, int16_t w) {
  int16_t k = Wrap16(Wrap16(Wrap16(2 * r) * w) / 90);
  int16_t h = Wrap16(r - k / 2);
  int16_t ax = Wrap16(x + h), ay = Wrap16(y + h - k);
  int16_t bx = Wrap16(x - h), by = Wrap16(y + h);
  int16_t cx = Wrap16(x - h - k), cy = Wrap16(y - h);
  int16_t dx = Wrap16(x + h - k), dy = Wrap16(y - h - k);
  Line(ax, ay, bx, by);
  Line(bx, by, cx, cy);
  Line(cx, cy, dx, dy);
  Line(dx, dy, ax, ay);
}

void PlayIntro() {
  for (uint8_t i = 1; i <= 20; ++i) {  // the growing square
    ClearDevice();
    Rectangle(Wrap16(centerX - i), Wrap16(centerY - i), Wrap16(centerX + i), Wrap16(centerY + i));
    PauseMs(kFrameMs);
  }
  for (uint8_t i = 1; i <= 45; ++i) {  // tilting into a diamond
    ClearDevice();
    DrawTiltedSquare(centerX, centerY, kBannerRadius, i);  // the diamond the banner grows from
    PauseMs(kFrameMs);
  }
  int16_t titleY = Wrap16(GetMaxY() / 2 - 10);
  for (uint8_t i = 1; i <= 55; ++i) {  // the banner grows and the title is spelled out
    ClearDevice();
    DrawBanner(centerX, centerY, kBannerRadius, Wrap16(2 * i));
    for (const TitlePiece& piece : kTitlePieces)
      if (i > piece.threshold)
        OutTextXY(Wrap16(centerX + piece.offset), titleY, TitleLetters(piece.first, piece.length));
    PauseMs(kFrameMs);
  }
  for (int16_t n = centerY; n >= kHeaderY; --n) {  // the slide up, one row a frame
    ClearDevice();
    DrawTitle(n);
    PauseMs(kFrameMs);
  }
}

// Integer part of the square root; the values here stay far below 2^31.
static int32_t FloorSqrt(int32_t value) {
  int32_t root = 0;
  while ((root + 1) * (root + 1) <= value) ++root;
  return root;
}

void PlayFarewell() {
  int32_t cx = centerX, cy = centerY;  // the squares alone exceed 16 bits
  int16_t radius = Wrap16(2 * FloorSqrt(cx * cx + cy * cy) + 100);
  for (int16_t i = 1; i <= radius; ++i) {
    SetColor(kDarkGray);
    Circle(centerX, centerY, static_cast<uint16_t>(i));
    PauseMs(kCircleMs);
  }
}
