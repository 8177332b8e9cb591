// Pixel-level rasterisation into the framebuffer, clipped to the canvas; not traced.
// Used by the kernel's operations and the fonts.
#pragma once

#include <cstdint>

void RasterPixel(int32_t x, int32_t y, uint8_t colour);
// A solid one-pixel line, both ends included; any 32-bit ends, clipped before stepping.
void RasterLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
