// The key map: SDL key events and text input to DOS key codes.
//
// Printable characters arrive only as text input (which honours the keyboard layout and
// dead keys); key events give only the keys that type no text, so nothing arrives twice.
#include "platform/sdl/sdl_keys.h"

#include "record/latin2.h"

struct ScanKey {
  SDL_Scancode scancode;
  uint8_t code;  // the character; 0 for an extended key
  uint8_t scan;  // an extended key's scan code
  bool keypad;   // a keypad key: extended only while Num Lock is off (else it types a digit)
};

static constexpr ScanKey kScanKeys[] = {
    {SDL_SCANCODE_RETURN, 13, 0, false},  // keys with a character of their own
    {SDL_SCANCODE_KP_ENTER, 13, 0, false},
    {SDL_SCANCODE_BACKSPACE, 8, 0, false},
    {SDL_SCANCODE_TAB, 9, 0, false},
    {SDL_SCANCODE_ESCAPE, 27, 0, false},
    {SDL_SCANCODE_UP, 0, 72, false},  // extended keys: 0, then the scan code
    {SDL_SCANCODE_DOWN, 0, 80, false},
    {SDL_SCANCODE_LEFT, 0, 75, false},
    {SDL_SCANCODE_RIGHT, 0, 77, false},
    {SDL_SCANCODE_HOME, 0, 71, false},
    {SDL_SCANCODE_END, 0, 79, false},
    {SDL_SCANCODE_PAGEUP, 0, 73, false},
    {SDL_SCANCODE_PAGEDOWN, 0, 81, false},
    {SDL_SCANCODE_INSERT, 0, 82, false},
    {SDL_SCANCODE_DELETE, 0, 83, false},
    {SDL_SCANCODE_F1, 0, 59, false},
    {SDL_SCANCODE_F2, 0, 60, false},
    {SDL_SCANCODE_F3, 0, 61, false},
    {SDL_SCANCODE_F4, 0, 62, false},
    {SDL_SCANCODE_F5, 0, 63, false},
    {SDL_SCANCODE_F6, 0, 64, false},
    {SDL_SCANCODE_F7, 0, 65, false},
    {SDL_SCANCODE_F8, 0, 66, false},
    {SDL_SCANCODE_F9, 0, 67, false},
    {SDL_SCANCODE_F10, 0, 68, false},
    {SDL_SCANCODE_F11, 0, 133, false},
    {SDL_SCANCODE_F12, 0, 134, false},
    {SDL_SCANCODE_KP_8, 0, 72, true},  // the keypad with Num Lock off
    {SDL_SCANCODE_KP_2, 0, 80, true},
    {SDL_SCANCODE_KP_4, 0, 75, true},
    {SDL_SCANCODE_KP_6, 0, 77, true},
    {SDL_SCANCODE_KP_7, 0, 71, true},
    {SDL_SCANCODE_KP_1, 0, 79, true},
    {SDL_SCANCODE_KP_9, 0, 73, true},
    {SDL_SCANCODE_KP_3, 0, 81, true},
    {SDL_SCANCODE_KP_0, 0, 82, true},
    {SDL_SCANCODE_KP_PERIOD, 0, 83, true},
};

KeyMeaning TranslateKeyDown(const SDL_KeyboardEvent& event, DeviceKey* key) {
  SDL_Scancode scancode = event.keysym.scancode;
  uint16_t mod = event.keysym.mod;
  bool ctrl = (mod & KMOD_CTRL) != 0;
  bool alt = (mod & (KMOD_ALT | KMOD_MODE)) != 0;
  if ((scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) &&
      (mod & KMOD_ALT) != 0)
    return event.repeat != 0 ? KeyMeaning::kNothing
                             : KeyMeaning::kToggleFullscreen;  // once a press
  if (ctrl && (scancode == SDL_SCANCODE_PAUSE || event.keysym.sym == SDLK_PAUSE))
    return KeyMeaning::kBreak;
  SDL_Keycode sym = event.keysym.sym;
  if (ctrl && !alt && sym >= SDLK_a &&
      sym <= SDLK_z) {  // by the layout's letter, not the key's place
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
    if (more != 0) continue;                      // a sequence cut short
    if (unicode >= 0x0300 && unicode < 0x0370) {  // a combining mark: on the letter before it
      uint8_t composed = n > 0 ? Latin2Composed(chars[n - 1], unicode) : 0;
      if (composed != 0) chars[n - 1] = composed;
      continue;
    }
    uint8_t typed[kLatin2TypedMax];
    int count = Latin2Typed(unicode, typed);
    if (n + count > max) break;  // a nearest form is never cut
    // Mended: a letter that ISO-8859-2 lacks was dropped without a trace ("Åsa" gave "sa").
    for (int i = 0; i < count; ++i) chars[n++] = typed[i];
  }
  return n;
}
