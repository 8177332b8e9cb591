// Text between the list's ISO-8859-2 bytes and UTF-8.
//
// Design note. ISO-8859-2 is ASCII below 0x80, the C1 controls from 0x80 to 0x9F (code for
// code), and 96 letters and signs from 0xA0 on. Those 96 are the one table below, and both
// directions read it: the UTF-8 of each byte is made from it at compile time, and so is the
// byte of each of its code points, so the two can never disagree and nothing is loaded at
// run time. The transliterations and compositions that Utf8ToLatin2 falls back on name the
// letters they give by code point too, and a compile-time check holds each to the table.
#include "cli/text/latin2.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>

// The code point of each byte from 0xA0 to 0xFF.
static constexpr uint8_t kFirstHigh = 0xA0;
static constexpr char16_t kLatin2High[96] = {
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

// The code point of any byte, as the set defines it (controls included).
static constexpr char32_t CodePointOf(uint8_t byte) {
  return byte < kFirstHigh ? byte : kLatin2High[byte - kFirstHigh];
}

// Every code point of the table lies below this, so the reverse table indexes them directly.
static constexpr char32_t kReverseEnd = 0x02E0;

// The byte of each code point below kReverseEnd that the table holds; 0 where it holds none.
static constexpr std::array<uint8_t, kReverseEnd> kByteOfCode = [] {
  std::array<uint8_t, kReverseEnd> made{};
  for (int byte = kFirstHigh; byte < 256; ++byte)
    made[CodePointOf(static_cast<uint8_t>(byte))] = static_cast<uint8_t>(byte);
  return made;
}();

// Whether the table is one to one and within the reverse one: each code point gives its byte back.
static constexpr bool TableReadsBack() {
  for (int byte = kFirstHigh; byte < 256; ++byte) {
    char32_t code = CodePointOf(static_cast<uint8_t>(byte));
    if (code < kFirstHigh || code >= kReverseEnd || kByteOfCode[code] != byte) return false;
  }
  return true;
}
static_assert(TableReadsBack());

// The byte of a code point from U+00A0 on that ISO-8859-2 has, or 0 when it has none.
static constexpr uint8_t HighByteOf(char32_t code) {
  return code >= kFirstHigh && code < kReverseEnd ? kByteOfCode[code] : 0;
}

static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
static constexpr char32_t kReplacementCode = 0xFFFD;

static constexpr bool IsControlByte(uint8_t byte) { return byte < 0x20 || (byte >= 0x7F && byte < 0xA0); }

namespace {
// The UTF-8 of one byte, packed for speed: at most three bytes, as the set and U+FFFD are
// all below U+10000 (a JSON escape, a backslash and its sign, takes two).
struct Utf8Code {
  uint8_t length;
  char bytes[3];
};
}  // namespace

// The UTF-8 of a code point below U+10000.
static constexpr Utf8Code EncodeUtf8(char32_t code) {
  if (code < 0x80) return {1, {static_cast<char>(code), 0, 0}};
  if (code < 0x800)
    return {2, {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F)), 0}};
  return {3, {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
              static_cast<char>(0x80 | (code & 0x3F))}};
}

using PackedTable = std::array<Utf8Code, 256>;

enum class Use { kExact, kShown, kJson };

// The UTF-8 of each byte: exact, every code point as the set has it; shown, with controls
// as U+FFFD; or for JSON, shown with a quote and a backslash after a backslash of their own.
static constexpr PackedTable Pack(Use use) {
  PackedTable made{};
  for (int code = 0; code < 256; ++code) {
    auto byte = static_cast<uint8_t>(code);
    bool replaced = use != Use::kExact && IsControlByte(byte);
    made[code] = EncodeUtf8(replaced ? kReplacementCode : CodePointOf(byte));
    if (use == Use::kJson && (code == '"' || code == '\\'))
      made[code] = {2, {'\\', static_cast<char>(code), 0}};
  }
  return made;
}

static constexpr PackedTable kExactUtf8 = Pack(Use::kExact);
static constexpr PackedTable kShownUtf8 = Pack(Use::kShown);
static constexpr PackedTable kJsonUtf8 = Pack(Use::kJson);

static constexpr uint64_t kHigh = 0x8080808080808080;
static constexpr uint64_t kOnes = 0x0101010101010101;

// The high bit of each byte of word that equals value.
static uint64_t BytesEqual(uint64_t word, uint8_t value) {
  uint64_t same = ~(word ^ (value * kOnes));  // all ones where the byte is value
  return ((same & ~kHigh) + kOnes) & same & kHigh;
}

// Whether none of eight bytes needs the table: all printable ASCII, 0x20 to 0x7E, and for
// JSON neither a quote nor a backslash.
static bool PlainAscii(uint64_t word, bool json) {
  uint64_t special = word | ((word - 0x20 * kOnes) & ~word) | BytesEqual(word, 0x7F);
  if (json) special |= BytesEqual(word, '"') | BytesEqual(word, '\\');
  return (special & kHigh) == 0;
}

// Eight plain bytes at a time as they are; the others through the table.
static char* Convert(std::span<const uint8_t> bytes, char* out, const PackedTable& table, bool json) {
  size_t at = 0;
  for (uint64_t word; at + 8 <= bytes.size(); at += 8) {
    std::memcpy(&word, bytes.data() + at, 8);
    if (PlainAscii(word, json)) {
      std::memcpy(out, &word, 8);
      out += 8;
      continue;
    }
    for (size_t i = at; i < at + 8; ++i) {
      std::memcpy(out, table[bytes[i]].bytes, 3);
      out += table[bytes[i]].length;
    }
  }
  for (; at < bytes.size(); ++at) {
    std::memcpy(out, table[bytes[at]].bytes, 3);
    out += table[bytes[at]].length;
  }
  return out;
}

char* Latin2ToUtf8(std::span<const uint8_t> bytes, char* out) {
  return Convert(bytes, out, kShownUtf8, false);
}

char* Latin2ToJsonText(std::span<const uint8_t> bytes, char* out) {
  return Convert(bytes, out, kJsonUtf8, true);
}

std::string Latin2ToUtf8(std::span<const uint8_t> bytes) {
  std::string out(bytes.size() * 3, '\0');
  out.resize(static_cast<size_t>(Latin2ToUtf8(bytes, out.data()) - out.data()));
  return out;
}

std::string Latin2ToUtf8(const ShortText& text) {
  return Latin2ToUtf8(std::span<const uint8_t>(text.chars, text.length));
}

// The code point of the valid sequence of length bytes at text[at].
static constexpr char32_t CodePointAt(std::string_view text, size_t at, size_t length) {
  uint8_t lead = static_cast<uint8_t>(text[at]);
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<uint8_t>(text[at + i]) & 0x3F);
  return code;
}

// The length of the UTF-8 sequence at text[at], or 0 when it is not a valid one.
// Letters (and a few signs) that ISO-8859-2 lacks, by code point, as the nearest it has:
// the same letter with its other mark where ISO-8859-2 has that one, else the bare letter.
// The nearest is written in UTF-8, in ASCII and letters of the set.
struct Transliteration {
  char32_t code;
  const char* nearest;
};
static constexpr Transliteration kTransliterations[] = {
    {0x00A1, "!"}, {0x00A2, "c"}, {0x00A3, "GBP"}, {0x00A5, "JPY"}, {0x00A6, "|"},
    {0x00A9, "(C)"}, {0x00AA, "a"}, {0x00AB, "\""}, {0x00AC, "-"}, {0x00AE, "(R)"},
    {0x00AF, "-"}, {0x00B1, "+-"}, {0x00B2, "2"}, {0x00B3, "3"}, {0x00B5, "u"}, {0x00B6, "P"},
    {0x00B7, "."}, {0x00B9, "1"}, {0x00BA, "o"}, {0x00BB, "\""}, {0x00BC, "1/4"},
    {0x00BD, "1/2"}, {0x00BE, "3/4"}, {0x00BF, "?"}, {0x00C0, "A"}, {0x00C3, "A"},
    {0x00C5, "A"}, {0x00C6, "AE"}, {0x00C8, "E"}, {0x00CA, "E"}, {0x00CC, "I"}, {0x00CF, "I"},
    {0x00D0, "D"}, {0x00D1, "N"}, {0x00D2, "O"}, {0x00D5, "O"}, {0x00D8, "O"}, {0x00D9, "U"},
    {0x00DB, "U"}, {0x00DE, "TH"}, {0x00E0, "a"}, {0x00E3, "a"}, {0x00E5, "a"}, {0x00E6, "ae"},
    {0x00E8, "e"}, {0x00EA, "e"}, {0x00EC, "i"}, {0x00EF, "i"}, {0x00F0, "d"}, {0x00F1, "n"},
    {0x00F2, "o"}, {0x00F5, "o"}, {0x00F8, "o"}, {0x00F9, "u"}, {0x00FB, "u"}, {0x00FE, "th"},
    {0x00FF, "y"}, {0x0100, "A"}, {0x0101, "a"}, {0x0108, "C"}, {0x0109, "c"}, {0x010A, "C"},
    {0x010B, "c"}, {0x0112, "E"}, {0x0113, "e"}, {0x0114, "E"}, {0x0115, "e"}, {0x0116, "E"},
    {0x0117, "e"}, {0x011C, "G"}, {0x011D, "g"}, {0x011E, "G"}, {0x011F, "g"}, {0x0120, "G"},
    {0x0121, "g"}, {0x0122, "G"}, {0x0123, "g"}, {0x0124, "H"}, {0x0125, "h"}, {0x0126, "H"},
    {0x0127, "h"}, {0x0128, "I"}, {0x0129, "i"}, {0x012A, "I"}, {0x012B, "i"}, {0x012C, "I"},
    {0x012D, "i"}, {0x012E, "I"}, {0x012F, "i"}, {0x0130, "I"}, {0x0131, "i"}, {0x0132, "IJ"},
    {0x0133, "ij"}, {0x0134, "J"}, {0x0135, "j"}, {0x0136, "K"}, {0x0137, "k"}, {0x0138, "k"},
    {0x013B, "L"}, {0x013C, "l"}, {0x013F, "L"}, {0x0140, "l"}, {0x0145, "N"}, {0x0146, "n"},
    {0x0149, "'n"}, {0x014A, "N"}, {0x014B, "n"}, {0x014C, "O"}, {0x014D, "o"}, {0x014E, "O"},
    {0x014F, "o"}, {0x0152, "OE"}, {0x0153, "oe"}, {0x0156, "R"}, {0x0157, "r"}, {0x015C, "S"},
    {0x015D, "s"}, {0x0166, "T"}, {0x0167, "t"}, {0x0168, "U"}, {0x0169, "u"}, {0x016A, "U"},
    {0x016B, "u"}, {0x016C, "U"}, {0x016D, "u"}, {0x0172, "U"}, {0x0173, "u"}, {0x0174, "W"},
    {0x0175, "w"}, {0x0176, "Y"}, {0x0177, "y"}, {0x0178, "Y"}, {0x017F, "s"}, {0x0180, "b"},
    {0x0187, "C"}, {0x0188, "c"}, {0x018A, "D"}, {0x0191, "F"}, {0x0192, "f"}, {0x0193, "G"},
    {0x0197, "I"}, {0x0198, "K"}, {0x0199, "k"}, {0x019A, "l"}, {0x019D, "N"}, {0x019E, "n"},
    {0x01A0, "O"}, {0x01A1, "o"}, {0x01A4, "P"}, {0x01A5, "p"}, {0x01AB, "t"}, {0x01AC, "T"},
    {0x01AD, "t"}, {0x01AE, "T"}, {0x01AF, "U"}, {0x01B0, "u"}, {0x01B2, "V"}, {0x01B3, "Y"},
    {0x01B4, "y"}, {0x01B5, "Z"}, {0x01B6, "z"}, {0x01C4, "DŽ"}, {0x01C5, "Dž"},
    {0x01C6, "dž"}, {0x01C7, "LJ"}, {0x01C8, "Lj"}, {0x01C9, "lj"}, {0x01CA, "NJ"},
    {0x01CB, "Nj"}, {0x01CC, "nj"}, {0x01CD, "A"}, {0x01CE, "a"}, {0x01CF, "I"}, {0x01D0, "i"},
    {0x01D1, "O"}, {0x01D2, "o"}, {0x01D3, "U"}, {0x01D4, "u"}, {0x01D5, "Ü"},
    {0x01D6, "ü"}, {0x01D7, "Ü"}, {0x01D8, "ü"}, {0x01D9, "Ü"}, {0x01DA, "ü"},
    {0x01DB, "Ü"}, {0x01DC, "ü"}, {0x01DE, "Ä"}, {0x01DF, "ä"}, {0x01E0, "A"},
    {0x01E1, "a"}, {0x01E2, "AE"}, {0x01E3, "ae"}, {0x01E4, "G"}, {0x01E5, "g"}, {0x01E6, "G"},
    {0x01E7, "g"}, {0x01E8, "K"}, {0x01E9, "k"}, {0x01EA, "O"}, {0x01EB, "o"}, {0x01EC, "O"},
    {0x01ED, "o"}, {0x01F0, "j"}, {0x01F1, "DZ"}, {0x01F2, "Dz"}, {0x01F3, "dz"}, {0x01F4, "G"},
    {0x01F5, "g"}, {0x01F8, "N"}, {0x01F9, "n"}, {0x01FA, "Á"}, {0x01FB, "á"},
    {0x01FC, "AE"}, {0x01FD, "ae"}, {0x01FE, "O"}, {0x01FF, "o"}, {0x0200, "A"}, {0x0201, "a"},
    {0x0202, "A"}, {0x0203, "a"}, {0x0204, "E"}, {0x0205, "e"}, {0x0206, "E"}, {0x0207, "e"},
    {0x0208, "I"}, {0x0209, "i"}, {0x020A, "I"}, {0x020B, "i"}, {0x020C, "O"}, {0x020D, "o"},
    {0x020E, "O"}, {0x020F, "o"}, {0x0210, "R"}, {0x0211, "r"}, {0x0212, "R"}, {0x0213, "r"},
    {0x0214, "U"}, {0x0215, "u"}, {0x0216, "U"}, {0x0217, "u"}, {0x0218, "Ş"},
    {0x0219, "ş"}, {0x021A, "Ţ"}, {0x021B, "ţ"}, {0x021E, "H"}, {0x021F, "h"},
    {0x0226, "A"}, {0x0227, "a"}, {0x0228, "E"}, {0x0229, "e"}, {0x022A, "Ö"},
    {0x022B, "ö"}, {0x022C, "O"}, {0x022D, "o"}, {0x022E, "O"}, {0x022F, "o"}, {0x0230, "O"},
    {0x0231, "o"}, {0x0232, "Y"}, {0x0233, "y"}, {0x023A, "A"}, {0x023B, "C"}, {0x023C, "c"},
    {0x023D, "L"}, {0x023E, "T"}, {0x0243, "B"}, {0x0244, "U"}, {0x0246, "E"}, {0x0247, "e"},
    {0x0248, "J"}, {0x0249, "j"}, {0x024C, "R"}, {0x024D, "r"}, {0x024E, "Y"}, {0x024F, "y"},
    {0x1E00, "A"}, {0x1E01, "a"}, {0x1E02, "B"}, {0x1E03, "b"}, {0x1E04, "B"}, {0x1E05, "b"},
    {0x1E06, "B"}, {0x1E07, "b"}, {0x1E08, "Ç"}, {0x1E09, "ç"}, {0x1E0A, "D"},
    {0x1E0B, "d"}, {0x1E0C, "D"}, {0x1E0D, "d"}, {0x1E0E, "D"}, {0x1E0F, "d"}, {0x1E10, "D"},
    {0x1E11, "d"}, {0x1E12, "D"}, {0x1E13, "d"}, {0x1E14, "E"}, {0x1E15, "e"}, {0x1E16, "É"},
    {0x1E17, "é"}, {0x1E18, "E"}, {0x1E19, "e"}, {0x1E1A, "E"}, {0x1E1B, "e"}, {0x1E1C, "E"},
    {0x1E1D, "e"}, {0x1E1E, "F"}, {0x1E1F, "f"}, {0x1E20, "G"}, {0x1E21, "g"}, {0x1E22, "H"},
    {0x1E23, "h"}, {0x1E24, "H"}, {0x1E25, "h"}, {0x1E26, "H"}, {0x1E27, "h"}, {0x1E28, "H"},
    {0x1E29, "h"}, {0x1E2A, "H"}, {0x1E2B, "h"}, {0x1E2C, "I"}, {0x1E2D, "i"}, {0x1E2E, "Í"},
    {0x1E2F, "í"}, {0x1E30, "K"}, {0x1E31, "k"}, {0x1E32, "K"}, {0x1E33, "k"}, {0x1E34, "K"},
    {0x1E35, "k"}, {0x1E36, "L"}, {0x1E37, "l"}, {0x1E38, "L"}, {0x1E39, "l"}, {0x1E3A, "L"},
    {0x1E3B, "l"}, {0x1E3C, "L"}, {0x1E3D, "l"}, {0x1E3E, "M"}, {0x1E3F, "m"}, {0x1E40, "M"},
    {0x1E41, "m"}, {0x1E42, "M"}, {0x1E43, "m"}, {0x1E44, "N"}, {0x1E45, "n"}, {0x1E46, "N"},
    {0x1E47, "n"}, {0x1E48, "N"}, {0x1E49, "n"}, {0x1E4A, "N"}, {0x1E4B, "n"}, {0x1E4C, "Ó"},
    {0x1E4D, "ó"}, {0x1E4E, "Ö"}, {0x1E4F, "ö"}, {0x1E50, "O"}, {0x1E51, "o"},
    {0x1E52, "Ó"}, {0x1E53, "ó"}, {0x1E54, "P"}, {0x1E55, "p"}, {0x1E56, "P"},
    {0x1E57, "p"}, {0x1E58, "R"}, {0x1E59, "r"}, {0x1E5A, "R"}, {0x1E5B, "r"}, {0x1E5C, "R"},
    {0x1E5D, "r"}, {0x1E5E, "R"}, {0x1E5F, "r"}, {0x1E60, "S"}, {0x1E61, "s"}, {0x1E62, "S"},
    {0x1E63, "s"}, {0x1E64, "Ś"}, {0x1E65, "ś"}, {0x1E66, "Š"}, {0x1E67, "š"},
    {0x1E68, "S"}, {0x1E69, "s"}, {0x1E6A, "T"}, {0x1E6B, "t"}, {0x1E6C, "T"}, {0x1E6D, "t"},
    {0x1E6E, "T"}, {0x1E6F, "t"}, {0x1E70, "T"}, {0x1E71, "t"}, {0x1E72, "U"}, {0x1E73, "u"},
    {0x1E74, "U"}, {0x1E75, "u"}, {0x1E76, "U"}, {0x1E77, "u"}, {0x1E78, "Ú"},
    {0x1E79, "ú"}, {0x1E7A, "Ü"}, {0x1E7B, "ü"}, {0x1E7C, "V"}, {0x1E7D, "v"},
    {0x1E7E, "V"}, {0x1E7F, "v"}, {0x1E80, "W"}, {0x1E81, "w"}, {0x1E82, "W"}, {0x1E83, "w"},
    {0x1E84, "W"}, {0x1E85, "w"}, {0x1E86, "W"}, {0x1E87, "w"}, {0x1E88, "W"}, {0x1E89, "w"},
    {0x1E8A, "X"}, {0x1E8B, "x"}, {0x1E8C, "X"}, {0x1E8D, "x"}, {0x1E8E, "Y"}, {0x1E8F, "y"},
    {0x1E90, "Z"}, {0x1E91, "z"}, {0x1E92, "Z"}, {0x1E93, "z"}, {0x1E94, "Z"}, {0x1E95, "z"},
    {0x1E96, "h"}, {0x1E97, "t"}, {0x1E98, "w"}, {0x1E99, "y"}, {0x1EA0, "A"}, {0x1EA1, "a"},
    {0x1EA2, "A"}, {0x1EA3, "a"}, {0x1EA4, "Â"}, {0x1EA5, "â"}, {0x1EA6, "Â"},
    {0x1EA7, "â"}, {0x1EA8, "Â"}, {0x1EA9, "â"}, {0x1EAA, "Â"}, {0x1EAB, "â"},
    {0x1EAC, "Â"}, {0x1EAD, "â"}, {0x1EAE, "Ă"}, {0x1EAF, "ă"}, {0x1EB0, "Ă"},
    {0x1EB1, "ă"}, {0x1EB2, "Ă"}, {0x1EB3, "ă"}, {0x1EB4, "Ă"}, {0x1EB5, "ă"},
    {0x1EB6, "Ă"}, {0x1EB7, "ă"}, {0x1EB8, "E"}, {0x1EB9, "e"}, {0x1EBA, "E"},
    {0x1EBB, "e"}, {0x1EBC, "E"}, {0x1EBD, "e"}, {0x1EBE, "É"}, {0x1EBF, "é"},
    {0x1EC0, "E"}, {0x1EC1, "e"}, {0x1EC2, "E"}, {0x1EC3, "e"}, {0x1EC4, "E"}, {0x1EC5, "e"},
    {0x1EC6, "E"}, {0x1EC7, "e"}, {0x1EC8, "I"}, {0x1EC9, "i"}, {0x1ECA, "I"}, {0x1ECB, "i"},
    {0x1ECC, "O"}, {0x1ECD, "o"}, {0x1ECE, "O"}, {0x1ECF, "o"}, {0x1ED0, "Ô"},
    {0x1ED1, "ô"}, {0x1ED2, "Ô"}, {0x1ED3, "ô"}, {0x1ED4, "Ô"}, {0x1ED5, "ô"},
    {0x1ED6, "Ô"}, {0x1ED7, "ô"}, {0x1ED8, "Ô"}, {0x1ED9, "ô"}, {0x1EDA, "Ó"},
    {0x1EDB, "ó"}, {0x1EDC, "O"}, {0x1EDD, "o"}, {0x1EDE, "O"}, {0x1EDF, "o"}, {0x1EE0, "O"},
    {0x1EE1, "o"}, {0x1EE2, "O"}, {0x1EE3, "o"}, {0x1EE4, "U"}, {0x1EE5, "u"}, {0x1EE6, "U"},
    {0x1EE7, "u"}, {0x1EE8, "Ú"}, {0x1EE9, "ú"}, {0x1EEA, "U"}, {0x1EEB, "u"},
    {0x1EEC, "U"}, {0x1EED, "u"}, {0x1EEE, "U"}, {0x1EEF, "u"}, {0x1EF0, "U"}, {0x1EF1, "u"},
    {0x1EF2, "Y"}, {0x1EF3, "y"}, {0x1EF4, "Y"}, {0x1EF5, "y"}, {0x1EF6, "Y"}, {0x1EF7, "y"},
    {0x1EF8, "Y"}, {0x1EF9, "y"},
    // punctuation and spaces that names pasted from elsewhere carry
    {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"}, {0x2014, "-"}, {0x2015, "-"},
    {0x2018, "'"}, {0x2019, "'"}, {0x201A, "'"}, {0x201B, "'"}, {0x201C, "\""}, {0x201D, "\""},
    {0x201E, "\""}, {0x201F, "\""}, {0x2022, "*"}, {0x2026, "..."}, {0x20AC, "EUR"},
    {0x2122, "TM"},
};

// A combining mark after a letter: the letter with it, as ISO-8859-2 has them (a name in
// decomposed form, as some systems write it, comes in as the letters it shows).
struct Composition {
  char32_t mark;
  const char* bases;
  const char16_t* composed;  // one code point for each of bases
};
static constexpr Composition kCompositions[] = {
    {0x0301, "AaCcEeIiLlNnOoRrSsUuYyZz", u"ÁáĆćÉéÍíĹĺŃńÓóŔŕŚśÚúÝýŹź"},  // acute
    {0x0302, "AaIiOo", u"ÂâÎîÔô"},                                      // circumflex
    {0x0306, "Aa", u"Ăă"},                                              // breve
    {0x0307, "Zz", u"Żż"},                                              // dot above
    {0x0308, "AaEeOoUu", u"ÄäËëÖöÜü"},                                  // diaeresis
    {0x030A, "Uu", u"Ůů"},                                              // ring
    {0x030B, "OoUu", u"ŐőŰű"},                                          // double acute
    {0x030C, "CcDdEeLlNnRrSsTtZz", u"ČčĎďĚěĽľŇňŘřŠšŤťŽž"},              // caron
    {0x0327, "CcSsTt", u"ÇçŞşŢţ"},                                      // cedilla
    {0x0328, "AaEe", u"ĄąĘę"},                                          // ogonek
};

// Whether every code point of the UTF-8 text is printable ASCII or a letter of the set.
static constexpr bool AllInTheSet(std::string_view utf8) {
  for (size_t at = 0; at < utf8.size();) {
    size_t length = Utf8SequenceLength(utf8, at);
    if (length == 0) return false;
    char32_t code = CodePointAt(utf8, at, length);
    if (code < 0x80 ? IsControlByte(static_cast<uint8_t>(code)) : HighByteOf(code) == 0) return false;
    at += length;
  }
  return true;
}

// The fallbacks give only what the set has, and the transliterations are in order for the search.
static constexpr bool FallbacksInTheSet() {
  for (const Transliteration& row : kTransliterations)
    if (!AllInTheSet(row.nearest)) return false;
  for (const Composition& row : kCompositions) {
    size_t count = 0;
    for (; row.composed[count] != 0; ++count)
      if (HighByteOf(row.composed[count]) == 0) return false;
    if (count != std::string_view(row.bases).size()) return false;
  }
  auto byCode = [](const Transliteration& a, const Transliteration& b) { return a.code < b.code; };
  return std::is_sorted(std::begin(kTransliterations), std::end(kTransliterations), byCode);
}
static_assert(FallbacksInTheSet());

// A text that AllInTheSet holds as the list's bytes.
static std::string InTheSetAsLatin2(std::string_view utf8) {
  std::string bytes;
  for (size_t at = 0; at < utf8.size();) {
    size_t length = Utf8SequenceLength(utf8, at);
    char32_t code = CodePointAt(utf8, at, length);
    bytes += static_cast<char>(code < 0x80 ? code : HighByteOf(code));
    at += length;
  }
  return bytes;
}

// The nearest that the set has, in UTF-8, of a letter or sign it lacks; null when none is known.
static const char* TransliterationOf(char32_t code) {
  const Transliteration* end = std::end(kTransliterations);
  const Transliteration* found = std::lower_bound(
      std::begin(kTransliterations), end, code,
      [](const Transliteration& row, char32_t wanted) { return row.code < wanted; });
  return found != end && found->code == code ? found->nearest : nullptr;
}

// The previous letter with the combining mark, when ISO-8859-2 has the two as one.
static bool Compose(std::string* out, char32_t mark) {
  if (out->empty()) return false;
  for (const Composition& row : kCompositions) {
    if (row.mark != mark) continue;
    const char* base = std::strchr(row.bases, out->back());
    if (out->back() == '\0' || base == nullptr) return false;
    out->back() = static_cast<char>(HighByteOf(row.composed[base - row.bases]));
    return true;
  }
  return false;
}

static bool IsZeroWidth(char32_t code) {
  return (code >= 0x200B && code <= 0x200D) || code == 0x2060 || code == 0xFEFF;
}

static bool IsWideSpace(char32_t code) {
  return (code >= 0x2000 && code <= 0x200A) || code == 0x202F || code == 0x205F || code == 0x3000;
}

Latin2Text Utf8ToLatin2(std::string_view utf8) {
  Latin2Text text;
  std::string& out = text.bytes;
  for (size_t at = 0; at < utf8.size();) {
    size_t length = Utf8SequenceLength(utf8, at);
    char32_t code = length == 0 ? kReplacementCode : CodePointAt(utf8, at, length);
    at += length == 0 ? 1 : length;
    std::string piece;
    if (code < 0x80 && !IsControlByte(static_cast<uint8_t>(code))) {
      piece = static_cast<char>(code);
    } else if (IsControlByte(code < 0x100 ? static_cast<uint8_t>(code) : 0x20) || IsWideSpace(code)) {
      piece = " ";
      text.transliterated = true;
    } else if (uint8_t byte = HighByteOf(code); byte != 0) {
      piece = static_cast<char>(byte);
    } else if (code >= 0x0300 && code < 0x0370) {
      if (!Compose(&out, code)) text.transliterated = true;  // a mark it cannot put on is left out
      continue;
    } else {
      text.transliterated = true;
      if (IsZeroWidth(code)) continue;
      const char* nearest = TransliterationOf(code);
      piece = nearest != nullptr ? InTheSetAsLatin2(nearest) : "?";
    }
    if (out.size() + piece.size() > kShortTextMax) {
      text.cut = true;
      break;
    }
    out += piece;
  }
  return text;
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
    if (x != y) return false;
  }
  return true;
}

std::string TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

namespace {
// The converters opened so far, by character set name; closed when the thread ends.
class Converters {
 public:
  ~Converters() {
    for (auto& [name, converter] : open_)
      if (converter != kNone) iconv_close(converter);
  }
  iconv_t ToUtf8(const std::string& charset) {
    auto found = open_.find(charset);
    if (found != open_.end()) return found->second;
    return open_.emplace(charset, iconv_open("UTF-8", charset.c_str())).first->second;
  }
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

 private:
  std::unordered_map<std::string, iconv_t> open_;
};
}  // namespace

// The names that ISO-8859-2 goes by in the registry and in iconv; the table converts these.
static constexpr std::string_view kLatin2Names[] = {
    "ISO-8859-2", "ISO_8859-2", "ISO_8859-2:1987", "ISO8859-2", "ISO88592",
    "LATIN2",     "L2",         "ISO-IR-101",      "CSISOLATIN2",
};

bool CharsetToUtf8(std::string_view charset, std::string_view bytes, std::string* utf8) {
  if (charset.empty() || charset.size() > 40) return false;
  for (char c : charset)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) &&
        std::strchr("-_.:", c) == nullptr)
      return false;
  auto latin2 = [&](std::string_view name) { return SameIgnoringCase(name, charset); };
  if (std::any_of(std::begin(kLatin2Names), std::end(kLatin2Names), latin2)) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
      const Utf8Code& code = kExactUtf8[static_cast<uint8_t>(c)];
      out.append(code.bytes, code.length);
    }
    *utf8 = std::move(out);
    return true;
  }
  thread_local Converters converters;
  iconv_t converter = converters.ToUtf8(AsciiUpper(charset));
  if (converter == Converters::kNone) return false;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string out(bytes.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* at = out.data();
  size_t outLeft = out.size();
  if (iconv(converter, &in, &inLeft, &at, &outLeft) == static_cast<size_t>(-1)) return false;
  out.resize(out.size() - outLeft);
  *utf8 = std::move(out);
  return true;
}
