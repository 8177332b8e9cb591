// What every screen shares: the screen layer, the colours, the geometry and the title banner.
#pragma once

#include <cstdint>

#include "platform/graph.h"
#include "platform/machine.h"
#include "record/short_text.h"

// Colours of the standard 16-colour palette that the screens use.
constexpr int16_t kBlue = 1;       // ordinary text and lines
constexpr int16_t kRed = 4;        // highlighted item or row, the "wroc" hint
constexpr int16_t kDarkGray = 8;   // farewell circles
constexpr int16_t kLightRed = 12;  // day numbers with a birthday
constexpr int16_t kWhite = 15;     // background

// Keyboard codes the screens react to.
constexpr uint8_t kKeyExtended = 0;
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEscape = 27;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanDown = 80;

// A value cut to signed 16 bits, as every screen position and size is computed.
inline int16_t Wrap16(int value) { return static_cast<int16_t>(value); }

extern int16_t centerX;  // GetMaxX div 2, fixed at start-up
extern int16_t centerY;  // GetMaxY div 2

extern const ShortText kTitle;  // "SOLBERIANTUS"

// The banner's geometry: every banner is 2 x kBannerRadius high; the title's stands at
// kHeaderY on every screen header (where the intro's slide ends), kTitleBannerWidth long.
constexpr int16_t kBannerRadius = 20;
constexpr int16_t kHeaderY = 40;
constexpr int16_t kTitleBannerWidth = 110;

void DrawBanner(int16_t x, int16_t y, int16_t r, int16_t w);
// The title in its banner, centred across the screen with the banner's middle at y.
void DrawTitle(int16_t y);
void DrawScreenHeader();
