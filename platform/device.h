// The seam to the machine. Each binary links exactly one implementation:
// platform/sdl/ (the window) or platform/headless/ (the scripted runner).
// Called only from platform/.
#pragma once

#include <cstdint>

struct DeviceKey {
  uint8_t code;  // the character; 0 for an extended key
  uint8_t scan;  // an extended key's scan code
};

// InitGraph: is there an adapter? The device may change the mode's size (width, height).
bool DeviceOpen(int16_t* width, int16_t* height);
// WaitKey, before it blocks: show the canvas (FramePixels) as it stands.
void DevicePresent();
// WaitKey: blocks for the next key; false when the break flag rose meanwhile.
bool DeviceNextKey(DeviceKey* key);
// Ctrl+Break, SIGINT, SIGTERM or the window closed, not yet acted on.
bool DeviceBreakRaised();
void DeviceDiscardKeys();
void DeviceTone(uint16_t frequency);  // 0 silences
void DevicePause(uint16_t milliseconds);
void DeviceToday(uint16_t* year, uint16_t* month, uint16_t* day);
[[noreturn]] void DeviceExit(int status);
