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
// Typed text (UTF-8) into characters: ASCII as it is, other characters with an
// ISO-8859-2 code as that byte, the rest dropped. Returns how many were written (at most max).
int TranslateText(const char* utf8, uint8_t* chars, int max);
