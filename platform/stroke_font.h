// The small stroked font: glyphs made of line strokes, loaded from LITT.CHR, scaled by size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/crc32.h"
#include "record/short_text.h"

// false when the file is missing, unreadable, invalid or truncated; nothing is kept then.
bool LoadStrokeFont(const char* path);
// The same over the file's bytes; any input is safe. A failed parse leaves no font loaded.
bool ParseStrokeFont(const uint8_t* data, size_t size);
bool StrokeFontLoaded();
// The text's top-left corner at (x, y); characters the font lacks are skipped and take no room.
void DrawStrokeText(int32_t x, int32_t y, const ShortText& text, int size, uint8_t colour);
int StrokeCharAdvance(uint8_t c, int size);  // in pixels; 0 for a character the font lacks
// Rows from the top of the cell to the lowest descender, plus one; 0 with no font loaded.
int StrokeCellHeight(int size);

// The font file's body checksum (CRC-32), for the font maker.
inline uint32_t StrokeFontChecksum(const uint8_t* data, size_t size) { return Crc32(data, size); }
