// The screen geometry, the title and the six-sided title banner shared by every screen.
#include "screen/screen.h"

int16_t centerX = 0;
int16_t centerY = 0;

const ShortText kTitle = MakeText("SOLBERIANTUS");

void DrawBanner(int16_t x, int16_t y, int16_t r, int16_t w) {
  int16_t k = r;
  int16_t h = Wrap16(r - k / 2);
  int16_t x0 = Wrap16(x - w / 2);
  int16_t p1x = Wrap16(x0 + w - h), p1y = Wrap16(y + h);          // right end of the bottom edge
  int16_t p2x = Wrap16(x0 - h), p2y = Wrap16(y + h);              // left end of the bottom edge
  int16_t p3x = Wrap16(x0 - h - k), p3y = Wrap16(y - h);          // left point
  int16_t p4x = Wrap16(x0 + h - k), p4y = Wrap16(y - h - k);      // left end of the top edge
  int16_t p5x = Wrap16(x0 + h - k + w), p5y = Wrap16(y - h - k);  // right end of the top edge
  int16_t p6x = Wrap16(x0 + h + w), p6y = Wrap16(y + h - k);      // right point
  Line(p1x, p1y, p6x, p6y);
  MoveTo(p1x, p1y);
  LineTo(p2x, p2y);
  LineTo(p3x, p3y);
  LineTo(p4x, p4y);
  LineTo(p5x, p5y);
  LineTo(p6x, p6y);
}

void DrawTitle(int16_t y) {
  DrawBanner(centerX, y, kBannerRadius, kTitleBannerWidth);
  OutTextXY(Wrap16(centerX - kTitleBannerWidth / 2), Wrap16(y - kBannerRadius / 2), kTitle);
}

void DrawScreenHeader() {
  ClearDevice();
  SetColor(kBlue);
  DrawTitle(kHeaderY);
}
