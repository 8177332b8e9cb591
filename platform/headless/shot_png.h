// The canvas as a PNG file in the standard palette.
#pragma once

#include <cstdint>

// pixels: width x height colour numbers 0 to 15, row by row. False when it cannot be written.
bool WriteShot(const char* path, const uint8_t* pixels, int width, int height);
