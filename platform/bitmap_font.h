// The built-in 8 x 8 bitmap font, the kernel's default and the fallback for a missing font file.
#pragma once

#include <cstdint>

#include "record/short_text.h"

// Each character is an 8 x 8 cell scaled by size; the controls (below 32, 127 to 159) are
// skipped and take no room.
void DrawBitmapText(int32_t x, int32_t y, const ShortText& text, int size, uint8_t colour);
