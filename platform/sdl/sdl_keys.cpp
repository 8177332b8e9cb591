// The key map: SDL key events and text input to DOS key codes.
//
// Printable characters arrive only as text input (which honours the keyboard layout and
// dead keys); key events give only the keys that type no text, so nothing arrives twice.
#include "platform/sdl/sdl_keys.h"

struct ScanKey {
  SDL_Scancode scancode;
  uint8_t code;  // the character; 0 for an extended key
  uint8_t scan;  // an extended key's scan code
  bool keypad;   // a keypad key: extended only while Num Lock is off (else it types a digit)
};

static constexpr ScanKey kScanKeys[] = {
    {SDL_SCANCODE_RETURN,      13,  0, false},  // keys with a character of their own
    {SDL_SCANCODE_KP_ENTER,    13,  0, false},
    {SDL_SCANCODE_BACKSPACE,    8,  0, false},
    {SDL_SCANCODE_TAB,          9,  0, false},
    {SDL_SCANCODE_ESCAPE,      27,  0, false},
    {SDL_SCANCODE_UP,           0, 72, false},  // extended keys: 0, then the scan code
    {SDL_SCANCODE_DOWN,         0, 80, false},
    {SDL_SCANCODE_LEFT,         0, 75, false},
    {SDL_SCANCODE_RIGHT,        0, 77, false},
    {SDL_SCANCODE_HOME,         0, 71, false},
    {SDL_SCANCODE_END,          0, 79, false},
    {SDL_SCANCODE_PAGEUP,       0, 73, false},
    {SDL_SCANCODE_PAGEDOWN,     0, 81, false},
    {SDL_SCANCODE_INSERT,       0, 82, false},
    {SDL_SCANCODE_DELETE,       0, 83, false},
    {SDL_SCANCODE_F1,           0, 59, false},
    {SDL_SCANCODE_F2,           0, 60, false},
    {SDL_SCANCODE_F3,           0, 61, false},
    {SDL_SCANCODE_F4,           0, 62, false},
    {SDL_SCANCODE_F5,           0, 63, false},
    {SDL_SCANCODE_F6,           0, 64, false},
    {SDL_SCANCODE_F7,           0, 65, false},
    {SDL_SCANCODE_F8,           0, 66, false},
    {SDL_SCANCODE_F9,           0, 67, false},
    {SDL_SCANCODE_F10,          0, 68, false},
    {SDL_SCANCODE_F11,          0, 133, false},
    {SDL_SCANCODE_F12,          0, 134, false},
    {SDL_SCANCODE_KP_8,         0, 72, true},   // the keypad with Num Lock off
    {SDL_SCANCODE_KP_2,         0, 80, true},
    {SDL_SCANCODE_KP_4,         0, 75, true},
    {SDL_SCANCODE_KP_6,         0, 77, true},
    {SDL_SCANCODE_KP_7,         0, 71, true},
    {SDL_SCANCODE_KP_1,         0, 79, true},
    {SDL_SCANCODE_KP_9,         0, 73, true},
    {SDL_SCANCODE_KP_3,         0, 81, true},
    {SDL_SCANCODE_KP_0,         0, 82, true},
    {SDL_SCANCODE_KP_PERIOD,    0, 83, true},
};

// Unicode of the ISO-8859-2 characters 0xA0 to 0xFF, eight to a row.
static constexpr uint16_t kLatin2High[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,  // A0
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,  // A8
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,  // B0
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

KeyMeaning TranslateKeyDown(const SDL_KeyboardEvent& event, DeviceKey* key) {
  SDL_Scancode scancode = event.keysym.scancode;
  uint16_t mod = event.keysym.mod;
  bool ctrl = (mod & KMOD_CTRL) != 0;
  bool alt = (mod & (KMOD_ALT | KMOD_MODE)) != 0;
  if ((scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT) != 0)
    return event.repeat != 0 ? KeyMeaning::kNothing : KeyMeaning::kToggleFullscreen;  // once a press
  if (ctrl && (scancode == SDL_SCANCODE_PAUSE || event.keysym.sym == SDLK_PAUSE)) return KeyMeaning::kBreak;
  SDL_Keycode sym = event.keysym.sym;
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {  // by the layout's letter, not the key's place
    *key = {static_cast<uint8_t>(sym - SDLK_a + 1), 0};
    return KeyMeaning::kKey;
  }
  for (const ScanKey& entry : kScanKeys) {
    if (entry.scancode != scancode) continue;
    if (entry.keypad && (mod & KMOD_NUM) != 0) return KeyMeaning::kNothing;  // it types a digit
    *key = {entry.code, entry.scan};
    return KeyMeaning::kKey;
  }
  return KeyMeaning::kNothing;
}

// The ISO-8859-2 byte of a Unicode character; 0 when it has none (or is a control).
static uint8_t Latin2Byte(uint32_t unicode) {
  if (unicode >= 0x20 && unicode < 0x7F) return static_cast<uint8_t>(unicode);
  for (int i = 0; i < 96; ++i)
    if (kLatin2High[i] == unicode) return static_cast<uint8_t>(0xA0 + i);
  return 0;
}

int TranslateText(const char* utf8, uint8_t* chars, int max) {
  const auto* at = reinterpret_cast<const uint8_t*>(utf8);
  int n = 0;
  while (*at != 0 && n < max) {
    uint32_t unicode = *at;
    int more = 0;
    if (unicode >= 0xF0) {
      unicode &= 0x07;
      more = 3;
    } else if (unicode >= 0xE0) {
      unicode &= 0x0F;
      more = 2;
    } else if (unicode >= 0xC0) {
      unicode &= 0x1F;
      more = 1;
    } else if (unicode >= 0x80) {
      unicode = 0;  // a stray continuation byte
    }
    ++at;
    for (; more > 0 && (*at & 0xC0) == 0x80; --more, ++at) unicode = (unicode << 6) | (*at & 0x3F);
    uint8_t c = more == 0 ? Latin2Byte(unicode) : 0;
    if (c != 0) chars[n++] = c;
  }
  return n;
}
