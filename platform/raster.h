// Pixel-level rasterisation into the framebuffer, clipped to the canvas; not traced.
// Used by the kernel's operations and the fonts.
#pragma once

#include <cstddef>
#include <cstdint>

// InitGraph: the canvas to draw into, row by row; null (nothing is drawn) while graphics is closed.
void RasterTarget(uint8_t* pixels, int32_t width, int32_t height);
void RasterPixel(int32_t x, int32_t y, uint8_t colour);
// Whether any of the rows top to bottom (in order, both included) lies on the canvas.
bool RasterRowsShown(int64_t top, int64_t bottom);
// A solid one-pixel line, both ends included; any 32-bit ends, clipped before stepping.
void RasterLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
// The same pixels as RasterLine, into a buffer of the caller's width that holds the whole line.
void RasterLineInto(uint8_t* pixels, int32_t width, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    uint8_t colour);
// A stamp's points, each (dy << 8) | dx from (x, y), when the box width by height from (x, y)
// lies wholly on the canvas; false, and nothing drawn, when it does not.
bool RasterStamp(int32_t x, int32_t y, int32_t width, int32_t height, const uint16_t* points,
                 size_t count, uint8_t colour);
// An ellipse outline one pixel wide around (cx, cy) with radii rx and ry (0 to 2^17),
// symmetric about both axes, and about the diagonals when rx equals ry.
void RasterEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t colour);
