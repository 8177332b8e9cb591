// The built-in 8 x 8 bitmap font, the kernel's default and the fallback for a missing font file.
#pragma once

#include <cstdint>

#include "record/short_text.h"

// Each character is an 8 x 8 cell scaled by size; characters outside 32 to 126 are skipped.
void DrawBitmapText(int32_t x, int32_t y, const ShortText& text, int size, uint8_t colour);
