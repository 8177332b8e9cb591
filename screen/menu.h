// The vertical choice menu under the screen header.
#pragma once

#include <cstdint>

#include "record/short_text.h"

constexpr int kMenuSlots = 10;

struct MenuItems {
  ShortText slot[kMenuSlots + 1];  // slots 1 to 10; slot 0 is unused
};

// Returns the item highlighted when Enter was pressed, 1 to count. Works on its own copy.
uint8_t ShowMenu(uint8_t count, MenuItems items);
