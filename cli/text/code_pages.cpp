// The DOS code pages that Polish lists were typed under, as ISO-8859-2.
//
// The tables give, for each byte from 0x80 up, the ISO-8859-2 byte of the character that
// the code page puts there and whether it is that very character. Code page 852 is IBM's
// Latin-2 page; the Mazovia code is code page 437 with the eighteen Polish letters put at
// 86 8D 8F 90 91 92 95 98 9C 9E A0 to A7.
#include "cli/text/code_pages.h"

#include "cli/text/translate.h"
#include "record/record.h"

namespace {

struct Mapping {
  uint8_t latin2;
  uint8_t exact;  // 1: the same character, 0: the nearest one
};

constexpr Mapping kCp852[128] = {
    {0xC7, 1}, {0xFC, 1}, {0xE9, 1}, {0xE2, 1},
    {0xE4, 1}, {0xF9, 1}, {0xE6, 1}, {0xE7, 1},  // 80 Ç ü é â ä ů ć ç
    {0xB3, 1}, {0xEB, 1}, {0xD5, 1}, {0xF5, 1},
    {0xEE, 1}, {0xAC, 1}, {0xC4, 1}, {0xC6, 1},  // 88 ł ë Ő ő î Ź Ä Ć
    {0xC9, 1}, {0xC5, 1}, {0xE5, 1}, {0xF4, 1},
    {0xF6, 1}, {0xA5, 1}, {0xB5, 1}, {0xA6, 1},  // 90 É Ĺ ĺ ô ö Ľ ľ Ś
    {0xB6, 1}, {0xD6, 1}, {0xDC, 1}, {0xAB, 1},
    {0xBB, 1}, {0xA3, 1}, {0xD7, 1}, {0xE8, 1},  // 98 ś Ö Ü Ť ť Ł × č
    {0xE1, 1}, {0xED, 1}, {0xF3, 1}, {0xFA, 1},
    {0xA1, 1}, {0xB1, 1}, {0xAE, 1}, {0xBE, 1},  // A0 á í ó ú Ą ą Ž ž
    {0xCA, 1}, {0xEA, 1}, {0x2D, 0}, {0xBC, 1},
    {0xC8, 1}, {0xBA, 1}, {0x22, 0}, {0x22, 0},  // A8 Ę ę ¬ ź Č ş « »
    {0x23, 0}, {0x23, 0}, {0x23, 0}, {0x7C, 0},
    {0x2B, 0}, {0xC1, 1}, {0xC2, 1}, {0xCC, 1},  // B0 ░ ▒ ▓ │ ┤ Á Â Ě
    {0xAA, 1}, {0x2B, 0}, {0x7C, 0}, {0x2B, 0},
    {0x2B, 0}, {0xAF, 1}, {0xBF, 1}, {0x2B, 0},  // B8 Ş ╣ ║ ╗ ╝ Ż ż ┐
    {0x2B, 0}, {0x2B, 0}, {0x2B, 0}, {0x2B, 0},
    {0x2D, 0}, {0x2B, 0}, {0xC3, 1}, {0xE3, 1},  // C0 └ ┴ ┬ ├ ─ ┼ Ă ă
    {0x2B, 0}, {0x2B, 0}, {0x2B, 0}, {0x2B, 0},
    {0x2B, 0}, {0x2D, 0}, {0x2B, 0}, {0xA4, 1},  // C8 ╚ ╔ ╩ ╦ ╠ ═ ╬ ¤
    {0xF0, 1}, {0xD0, 1}, {0xCF, 1}, {0xCB, 1},
    {0xEF, 1}, {0xD2, 1}, {0xCD, 1}, {0xCE, 1},  // D0 đ Đ Ď Ë ď Ň Í Î
    {0xEC, 1}, {0x2B, 0}, {0x2B, 0}, {0x23, 0},
    {0x23, 0}, {0xDE, 1}, {0xD9, 1}, {0x23, 0},  // D8 ě ┘ ┌ █ ▄ Ţ Ů ▀
    {0xD3, 1}, {0xDF, 1}, {0xD4, 1}, {0xD1, 1},
    {0xF1, 1}, {0xF2, 1}, {0xA9, 1}, {0xB9, 1},  // E0 Ó ß Ô Ń ń ň Š š
    {0xC0, 1}, {0xDA, 1}, {0xE0, 1}, {0xDB, 1},
    {0xFD, 1}, {0xDD, 1}, {0xFE, 1}, {0xB4, 1},  // E8 Ŕ Ú ŕ Ű ý Ý ţ ´
    {0xAD, 1}, {0xBD, 1}, {0xB2, 1}, {0xB7, 1},
    {0xA2, 1}, {0xA7, 1}, {0xF7, 1}, {0xB8, 1},  // F0 · ˝ ˛ ˇ ˘ § ÷ ¸
    {0xB0, 1}, {0xA8, 1}, {0xFF, 1}, {0xFB, 1},
    {0xD8, 1}, {0xF8, 1}, {0x23, 0}, {0xA0, 1},  // F8 ° ¨ ˙ ű Ř ř ■ ·
};

constexpr Mapping kMazovia[128] = {
    {0xC7, 1}, {0xFC, 1}, {0xE9, 1}, {0xE2, 1},
    {0xE4, 1}, {0x61, 0}, {0xB1, 1}, {0xE7, 1},  // 80 Ç ü é â ä à ą ç
    {0x65, 0}, {0xEB, 1}, {0x65, 0}, {0x69, 0},
    {0xEE, 1}, {0xE6, 1}, {0xC4, 1}, {0xA1, 1},  // 88 ê ë è ï î ć Ä Ą
    {0xCA, 1}, {0xEA, 1}, {0xB3, 1}, {0xF4, 1},
    {0xF6, 1}, {0xC6, 1}, {0x75, 0}, {0x75, 0},  // 90 Ę ę ł ô ö Ć û ù
    {0xA6, 1}, {0xD6, 1}, {0xDC, 1}, {0x63, 0},
    {0xA3, 1}, {0x59, 0}, {0xB6, 1}, {0x66, 0},  // 98 Ś Ö Ü ¢ Ł ¥ ś ƒ
    {0xAC, 1}, {0xAF, 1}, {0xF3, 1}, {0xD3, 1},
    {0xF1, 1}, {0xD1, 1}, {0xBC, 1}, {0xBF, 1},  // A0 Ź Ż ó Ó ń Ń ź ż
    {0x3F, 0}, {0x3F, 0}, {0x2D, 0}, {0x3F, 0},
    {0x3F, 0}, {0x21, 0}, {0x22, 0}, {0x22, 0},  // A8 ¿ ⌐ ¬ ½ ¼ ¡ « »
    {0x23, 0}, {0x23, 0}, {0x23, 0}, {0x7C, 0},
    {0x2B, 0}, {0x2B, 0}, {0x2B, 0}, {0x2B, 0},  // B0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    {0x2B, 0}, {0x2B, 0}, {0x7C, 0}, {0x2B, 0},
    {0x2B, 0}, {0x2B, 0}, {0x2B, 0}, {0x2B, 0},  // B8 ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    {0x2B, 0}, {0x2B, 0}, {0x2B, 0}, {0x2B, 0},
    {0x2D, 0}, {0x2B, 0}, {0x2B, 0}, {0x2B, 0},  // C0 └ ┴ ┬ ├ ─ ┼ ╞ ╟
    {0x2B, 0}, {0x2B, 0}, {0x2B, 0}, {0x2B, 0},
    {0x2B, 0}, {0x2D, 0}, {0x2B, 0}, {0x2B, 0},  // C8 ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    {0x2B, 0}, {0x2B, 0}, {0x2B, 0}, {0x2B, 0},
    {0x2B, 0}, {0x2B, 0}, {0x2B, 0}, {0x2B, 0},  // D0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    {0x2B, 0}, {0x2B, 0}, {0x2B, 0}, {0x23, 0},
    {0x23, 0}, {0x23, 0}, {0x23, 0}, {0x23, 0},  // D8 ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    {0x61, 0}, {0xDF, 1}, {0x3F, 0}, {0x3F, 0},
    {0x3F, 0}, {0x3F, 0}, {0x75, 0}, {0x3F, 0},  // E0 α ß Γ π Σ σ µ τ
    {0x3F, 0}, {0x3F, 0}, {0x3F, 0}, {0x3F, 0},
    {0x3F, 0}, {0x3F, 0}, {0x3F, 0}, {0x3F, 0},  // E8 Φ Θ Ω δ ∞ φ ε ∩
    {0x3F, 0}, {0x2B, 0}, {0x3F, 0}, {0x3F, 0},
    {0x3F, 0}, {0x3F, 0}, {0xF7, 1}, {0x3F, 0},  // F0 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    {0xB0, 1}, {0x2E, 0}, {0x3F, 0}, {0x3F, 0},
    {0x3F, 0}, {0x32, 0}, {0x23, 0}, {0xA0, 1},  // F8 ° ∙ · √ ⁿ ² ■ ·
};

// The eighteen Polish letters in ISO-8859-2: Ą Ć Ę Ł Ń Ó Ś Ź Ż ą ć ę ł ń ó ś ź ż.
constexpr uint8_t kPolishLatin2[] = {0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF,
                                     0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF};

bool IsPolishLetter(CodePage page, uint8_t byte) {
  Latin2Byte latin2 = ToLatin2(page, byte);
  if (byte < 0x80 || !latin2.exact) return false;
  for (uint8_t letter : kPolishLatin2)
    if (latin2.byte == letter) return true;
  return false;
}

}  // namespace

std::optional<CodePage> CodePageNamed(std::string_view name) {
  if (name == "cp852") return CodePage::kCp852;
  if (name == "mazovia") return CodePage::kMazovia;
  return std::nullopt;
}

std::string_view CodePageOption(CodePage page) {
  return page == CodePage::kCp852 ? "cp852" : "mazovia";
}

std::string_view CodePageTitle(CodePage page) {
  return page == CodePage::kCp852 ? "code page 852" : "the Mazovia code";
}

Latin2Byte ToLatin2(CodePage page, uint8_t byte) {
  if (byte < 0x80) return {byte, true};
  const Mapping& mapping = (page == CodePage::kCp852 ? kCp852 : kMazovia)[byte - 0x80];
  return {mapping.latin2, mapping.exact != 0};
}

void CodePageDetector::Add(std::span<const uint8_t> text) {
  for (uint8_t byte : text) {
    if (byte < 0x80) continue;
    ++highBytes_;
    controlBytes_ += byte < 0xA0;
    polish_[0] += IsPolishLetter(CodePage::kCp852, byte);
    polish_[1] += IsPolishLetter(CodePage::kMazovia, byte);
  }
}

void CodePageDetector::AddRecord(std::span<const uint8_t> recordBytes) {
  if (recordBytes.size() < kRecordSize) return;
  for (int slot : kRecordTextsAt) Add(recordBytes.subspan(slot + 1, recordBytes[slot]));
}

std::optional<CodePage> CodePageDetector::Verdict() const {
  if (controlBytes_ == 0) return std::nullopt;
  CodePage best = polish_[0] >= polish_[1] ? CodePage::kCp852 : CodePage::kMazovia;
  size_t most = polish_[best == CodePage::kCp852 ? 0 : 1];
  size_t other = polish_[best == CodePage::kCp852 ? 1 : 0];
  if (most == other || most * 2 < highBytes_) return std::nullopt;  // no clear page
  return best;
}

std::string CodePageDetector::Finding() const {
  std::optional<CodePage> page = Verdict();
  if (!page) return {};
  size_t letters = polish_[*page == CodePage::kCp852 ? 0 : 1];
  // One message a code page: its name takes another form in another sentence.
  return Printf(*page == CodePage::kCp852
                    ? _("the names look typed under code page 852: %zu of their bytes are "
                        "control codes in ISO-8859-2, and %zu of %zu bytes above 0x7F are Polish "
                        "letters there (solberiantus recode --from cp852 mends them)")
                    : _("the names look typed under the Mazovia code: %zu of their bytes are "
                        "control codes in ISO-8859-2, and %zu of %zu bytes above 0x7F are Polish "
                        "letters there (solberiantus recode --from mazovia mends them)"),
                controlBytes_, letters, highBytes_);
}
