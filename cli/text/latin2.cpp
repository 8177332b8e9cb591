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

#include "record/latin2.h"

// The set's table is the record layer's, which the window reads for typed text too.
static constexpr uint8_t kFirstHigh = kLatin2FirstHigh;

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

static constexpr char32_t kReplacementCode = 0xFFFD;

static constexpr bool IsControlByte(uint8_t byte) {
  return byte < 0x20 || (byte >= 0x7F && byte < 0xA0);
}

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
  return {3,
          {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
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
static char* Convert(std::span<const uint8_t> bytes, char* out, const PackedTable& table,
                     bool json) {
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
  for (size_t i = 1; i < length; ++i)
    code = (code << 6) | (static_cast<uint8_t>(text[at + i]) & 0x3F);
  return code;
}

// The length of the UTF-8 sequence at text[at], or 0 when it is not a valid one.
// A nearest form (printable ASCII and letters of the set, as the table has them) as the
// list's bytes.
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

// The previous letter with the combining mark, when ISO-8859-2 has the two as one.
static bool Compose(std::string* out, char32_t mark) {
  if (out->empty()) return false;
  uint8_t composed = Latin2Composed(static_cast<uint8_t>(out->back()), mark);
  if (composed == 0) return false;
  out->back() = static_cast<char>(composed);
  return true;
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
    } else if (IsControlByte(code < 0x100 ? static_cast<uint8_t>(code) : 0x20) ||
               IsWideSpace(code)) {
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
      const char* nearest = Latin2NearestOf(code);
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
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value, as iconv(3) gives it.
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

 private:
  std::unordered_map<std::string, iconv_t> open_;
};
}  // namespace

// The names that ISO-8859-2 goes by in the registry and in iconv; the table converts these.
static constexpr std::string_view kLatin2Names[] = {
    "ISO-8859-2", "ISO_8859-2", "ISO_8859-2:1987", "ISO8859-2",   "ISO88592",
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
