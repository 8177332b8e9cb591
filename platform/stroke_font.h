// The small stroked font: glyphs made of line strokes, loaded from LITT.CHR, scaled by size.
#pragma once

#include <cstdint>

#include "platform/short_text.h"

// false when the file is missing, unreadable, invalid or truncated; nothing is kept then.
bool LoadStrokeFont(const char* path);
bool StrokeFontLoaded();
// The text's top-left corner at (x, y); characters the font lacks are skipped and take no room.
void DrawStrokeText(int32_t x, int32_t y, const ShortText& text, int size, uint8_t colour);
int StrokeCharAdvance(uint8_t c, int size);  // in pixels; 0 for a character the font lacks
