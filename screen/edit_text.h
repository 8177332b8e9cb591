// The one-line text entry screen.
#pragma once

#include <cstdint>

#include "record/short_text.h"

// Edits text in place under the prompt until Enter.
void EditText(int16_t x, int16_t y, ShortText* text, ShortText prompt);
