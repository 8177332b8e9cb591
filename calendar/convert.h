// Number and text conversion: decimal output, and the reading of what the user typed.
#pragma once

#include <cstdint>

#include "record/short_text.h"

ShortText NumberToText(uint16_t value);
// Reads a decimal or $hex number (0 when invalid), gives its low 16 bits, and empties text.
uint16_t TextToNumber(ShortText* text);
