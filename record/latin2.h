// ISO-8859-2, the character set of the list's texts and of the window's letters: its letters
// by Unicode code point, and for a letter it lacks the nearest one it has.
//
// The window reads these tables for typed text; the nearest forms are those that the
// companion's import writes ("Åsa" as "Asa"), so that a name typed in the window and the
// same name imported from a contact come out as the same bytes.
#pragma once

#include <cstdint>
#include <span>

inline constexpr uint8_t kLatin2FirstHigh = 0xA0;

// The code point of each byte from 0xA0 to 0xFF.
inline constexpr char16_t kLatin2High[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,  // A0  nbsp Ą ˘ Ł ¤ Ľ Ś §
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,  // A8  ¨ Š Ş Ť Ź shy Ž Ż
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,  // B0  ° ą ˛ ł ´ ľ ś ˇ
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,  // B8  ¸ š ş ť ź ˝ ž ż
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0  Ŕ Á Â Ă Ä Ĺ Ć Ç
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8  Č É Ę Ë Ě Í Î Ď
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0  Đ Ń Ň Ó Ô Ő Ö ×
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8  Ř Ů Ú Ű Ü Ý Ţ ß
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0  ŕ á â ă ä ĺ ć ç
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8  č é ę ë ě í î ď
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0  đ ń ň ó ô ő ö ÷
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8  ř ů ú ű ü ý ţ ˙
};

// The byte of a code point that ISO-8859-2 has as a printable character (0x20 to 0x7E,
// 0xA0 to 0xFF); 0 when it has none, and for the controls.
uint8_t Latin2ByteOf(char32_t code);

// A letter or sign that ISO-8859-2 lacks and the nearest it has, in UTF-8 of printable
// ASCII and letters of the set: the same letter with its other mark where the set has that
// one, else the bare letter ("Å" "A", "ș" "ş", "Œ" "OE", "€" "EUR").
struct Latin2Transliteration {
  char32_t code;
  const char* nearest;
};
// The table, in increasing code order.
std::span<const Latin2Transliteration> Latin2Transliterations();
// The nearest of code in UTF-8; null when the table has none.
const char* Latin2NearestOf(char32_t code);

// A combining mark after a letter, where the set has the two as one letter: the letters it
// goes on (bases) and, for each of them, the code point of the letter with the mark.
struct Latin2Composition {
  char32_t mark;
  const char* bases;
  const char16_t* composed;
};
std::span<const Latin2Composition> Latin2Compositions();
// The byte of letter with mark on it; 0 when the set has no such letter.
uint8_t Latin2Composed(uint8_t letter, char32_t mark);

// One typed character as the bytes a text of the list holds, as the import writes it: its
// own byte, else its nearest ("Å" as "A", "Œ" as "OE"), a space of another width as a blank,
// anything else printable as "?"; the controls, combining marks and the characters of no
// width give nothing. Returns how many bytes were written to out (0 to kLatin2TypedMax).
inline constexpr int kLatin2TypedMax = 3;
int Latin2Typed(char32_t code, uint8_t* out);
