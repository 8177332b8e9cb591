// The seam to the machine. Each binary links exactly one implementation:
// platform/sdl/ (the window) or platform/headless/ (the scripted runner).
// Called only by the graphics kernel (DeviceOpen), the machine layer (the rest), the work
// folder's lock (DeviceMessageBox, DeviceExit), and the window benchmark, which times
// DevicePresent on its own.
#pragma once

#include <cstdint>

// The canvas as the kernel hands it over: colour numbers 0 to 15, row by row; pixels is
// null (and the sizes 0) while graphics is closed.
struct DevicePicture {
  const uint8_t* pixels;
  int width;
  int height;
};

struct DeviceKey {
  uint8_t code;        // the character; 0 for an extended key
  uint8_t scan;        // an extended key's scan code
  bool alone = false;  // a 0 that no scan code follows (only a script's last byte:0 is one)
};

// InitGraph: is there an adapter? The device may change the mode's size (width, height).
bool DeviceOpen(int16_t* width, int16_t* height);
// WaitKey, before it blocks: show the canvas as it stands.
void DevicePresent(const DevicePicture& picture);
// WaitKey: blocks for the next key; false when the break flag rose meanwhile.
bool DeviceNextKey(DeviceKey* key);
// Ctrl+Break, SIGINT, SIGTERM or the window closed, not yet acted on.
bool DeviceBreakRaised();
void DeviceDiscardKeys();
void DeviceTone(uint16_t frequency);  // 0 silences
// PauseMs: the canvas as the pause begins, to show while it lasts.
void DevicePause(uint16_t milliseconds, const DevicePicture& picture);
void DeviceToday(uint16_t* year, uint16_t* month, uint16_t* day);
// The start's refusal (platform/work_folder.cpp): the UTF-8 text in a message box, until it
// is dismissed, when there is a display; the headless device shows none.
void DeviceMessageBox(const char* text);
// The canvas as the program leaves it.
[[noreturn]] void DeviceExit(int status, const DevicePicture& picture);
