// SDL's keyboard events turned into the keys a DOS keyboard gives.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/device.h"

enum class KeyMeaning {
  kNothing,           // no key for the program
  kKey,               // one key
  kBreak,             // Ctrl+Break
  kToggleFullscreen,  // Alt+Enter, which the program never sees
};

// A key press (or its repeat). Printable characters are left to TranslateText.
KeyMeaning TranslateKeyDown(const SDL_KeyboardEvent& event, DeviceKey* key);
// Typed text (UTF-8) into characters as the list's texts hold them: ASCII as it is, other
// characters with an ISO-8859-2 code as that byte, a letter the set lacks as the nearest it
// has ("Å" as "A", "Œ" as "OE", as the companion's import writes them), a combining mark
// put on the letter before it where the set has the two as one, anything else printable as
// "?". Returns how many were written (at most max, which twice the text's length always
// holds); a nearest form that does not fit is left out whole, with the rest of the text.
int TranslateText(const char* utf8, uint8_t* chars, int max);
