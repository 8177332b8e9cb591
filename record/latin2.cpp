// ISO-8859-2's letters and the nearest forms of letters it lacks.
#include "record/latin2.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

// Every code point of the set lies below this, so the reverse table indexes them directly.
static constexpr char32_t kReverseEnd = 0x02E0;

static constexpr std::array<uint8_t, kReverseEnd> kByteOfCode = [] {
  std::array<uint8_t, kReverseEnd> made{};
  for (int byte = 0x20; byte < 0x7F; ++byte)
    made[static_cast<size_t>(byte)] = static_cast<uint8_t>(byte);
  for (int byte = kLatin2FirstHigh; byte < 256; ++byte)
    made[kLatin2High[byte - kLatin2FirstHigh]] = static_cast<uint8_t>(byte);
  return made;
}();

uint8_t Latin2ByteOf(char32_t code) { return code < kReverseEnd ? kByteOfCode[code] : 0; }

// clang-format off
static constexpr Latin2Transliteration kTransliterations[] = {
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

static constexpr Latin2Composition kCompositions[] = {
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
// clang-format on

// The code point of the UTF-8 sequence of one or two bytes at text (a nearest form's own
// kind), its length in length; 0 for anything else.
static constexpr char32_t ShortCodeAt(const char* text, int* length) {
  auto lead = static_cast<uint8_t>(text[0]);
  *length = 1;
  if (lead < 0x80) return lead;
  auto next = static_cast<uint8_t>(text[1]);
  if (lead < 0xC2 || lead > 0xDF || (next & 0xC0) != 0x80) return 0;
  *length = 2;
  return (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
}

// Every nearest form is printable ASCII and letters of the set, the table is in order for the
// search, and each composition names a letter for each of its bases.
static constexpr bool TablesHold() {
  for (const Latin2Transliteration& row : kTransliterations) {
    int count = 0;
    for (int at = 0, length = 0; row.nearest[at] != '\0'; at += length, ++count) {
      char32_t code = ShortCodeAt(row.nearest + at, &length);
      if (code >= kReverseEnd || kByteOfCode[code] == 0) return false;
    }
    if (count < 1 || count > kLatin2TypedMax) return false;
  }
  for (size_t i = 1; i < std::size(kTransliterations); ++i)
    if (kTransliterations[i].code <= kTransliterations[i - 1].code) return false;
  for (const Latin2Composition& row : kCompositions) {
    size_t count = 0;
    for (; row.composed[count] != 0; ++count)
      if (row.composed[count] >= kReverseEnd || kByteOfCode[row.composed[count]] == 0) return false;
    if (count != std::string_view(row.bases).size()) return false;
  }
  return true;
}
static_assert(TablesHold());

std::span<const Latin2Transliteration> Latin2Transliterations() { return kTransliterations; }
std::span<const Latin2Composition> Latin2Compositions() { return kCompositions; }

const char* Latin2NearestOf(char32_t code) {
  const Latin2Transliteration* end = std::end(kTransliterations);
  const Latin2Transliteration* found = std::lower_bound(
      std::begin(kTransliterations), end, code,
      [](const Latin2Transliteration& row, char32_t wanted) { return row.code < wanted; });
  return found != end && found->code == code ? found->nearest : nullptr;
}

uint8_t Latin2Composed(uint8_t letter, char32_t mark) {
  for (const Latin2Composition& row : kCompositions) {
    if (row.mark != mark) continue;
    const char* base = letter != 0 ? std::strchr(row.bases, letter) : nullptr;
    return base != nullptr ? Latin2ByteOf(row.composed[base - row.bases]) : 0;
  }
  return 0;
}

static bool IsZeroWidth(char32_t code) {
  return (code >= 0x0300 && code < 0x0370) || (code >= 0x200B && code <= 0x200D) ||
         code == 0x2060 || code == 0xFEFF;
}

static bool IsWideSpace(char32_t code) {
  return (code >= 0x2000 && code <= 0x200A) || code == 0x202F || code == 0x205F || code == 0x3000;
}

// The bytes of a nearest form (TablesHold: every one is in the set).
static int NearestBytes(const char* utf8, uint8_t* out) {
  int n = 0;
  for (int at = 0, length = 0; utf8[at] != '\0' && n < kLatin2TypedMax; at += length)
    out[n++] = kByteOfCode[ShortCodeAt(utf8 + at, &length)];
  return n;
}

int Latin2Typed(char32_t code, uint8_t* out) {
  if (code < 0x20 || (code >= 0x7F && code < 0xA0) || IsZeroWidth(code)) return 0;
  if (uint8_t byte = Latin2ByteOf(code); byte != 0) {
    out[0] = byte;
    return 1;
  }
  if (IsWideSpace(code)) {
    out[0] = ' ';
    return 1;
  }
  const char* nearest = Latin2NearestOf(code);
  if (nearest == nullptr) {
    out[0] = '?';
    return 1;
  }
  return NearestBytes(nearest, out);
}
