// The vertical choice menu: ↑ and ↓ move the red highlight, Enter chooses, every character sounds.
#include "screen/menu.h"

#include "screen/screen.h"

static constexpr uint16_t kMenuToneHz = 494;
static constexpr uint16_t kMenuToneMs = 20;

uint8_t ShowMenu(uint8_t count, MenuItems items) {
  DrawScreenHeader();
  uint8_t selected = 1;
  int16_t spacing = Wrap16((2 * centerY) / (count + 1));
  uint8_t key;
  do {
    // The items are drawn over themselves without a clear: only their colours change.
    for (int i = 1; i <= count; ++i) {
      SetColor(kBlue);
      if (i == selected) SetColor(kRed);
      OutTextXY(Wrap16(centerX - 80), Wrap16(i * spacing), items.slot[i]);
    }
    key = WaitKey();
    // Kept on purpose: every character sounds, the 0 before a scan code and Enter too.
    ToneOn(kMenuToneHz);
    PauseMs(kMenuToneMs);
    ToneOff();
    // Kept on purpose: a signed 16-bit test here and an unsigned 8-bit one below, no wrap-around.
    if (key == kScanDown && Wrap16(selected) <= Wrap16(count - 1))
      selected = static_cast<uint8_t>(selected + 1);
    if (key == kScanUp && selected >= 2) selected = static_cast<uint8_t>(selected - 1);
  } while (key != kKeyEnter);
  return selected;
}
