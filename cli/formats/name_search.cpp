// Finding people by a piece of a name, whatever its case and accents.
#include "cli/formats/name_search.h"

#include "cli/text/latin2.h"

// The bare letter of each byte from 0xA0 to 0xFF, in lower case; '_' keeps the byte (a
// sign, not a letter). 0xDF, ß, is "ss": its second s is added below.
static constexpr char kBare[] =
    " a_l_ls__sstz_zz"   // A0  nbsp Ą ˘ Ł ¤ Ľ Ś § ¨ Š Ş Ť Ź shy Ž Ż
    "_a_l_ls__sstz_zz"   // B0  ° ą ˛ ł ´ ľ ś ˇ ¸ š ş ť ź ˝ ž ż
    "raaaalccceeeeiid"   // C0  Ŕ Á Â Ă Ä Ĺ Ć Ç Č É Ę Ë Ě Í Î Ď
    "dnnoooo_ruuuuyts"   // D0  Đ Ń Ň Ó Ô Ő Ö × Ř Ů Ú Ű Ü Ý Ţ ß
    "raaaalccceeeeiid"   // E0  ŕ á â ă ä ĺ ć ç č é ę ë ě í î ď
    "dnnoooo_ruuuuyt_";  // F0  đ ń ň ó ô ő ö ÷ ř ů ú ű ü ý ţ ˙
static_assert(sizeof kBare == 96 + 1);

std::string FoldForSearch(std::span<const uint8_t> latin2) {
  std::string folded;
  folded.reserve(latin2.size());
  for (uint8_t byte : latin2) {
    if (byte >= 'A' && byte <= 'Z') {
      folded += static_cast<char>(byte - 'A' + 'a');
    } else if (byte < 0xA0 || kBare[byte - 0xA0] == '_') {
      folded += static_cast<char>(byte);
    } else {
      folded += kBare[byte - 0xA0];
      if (byte == 0xDF) folded += 's';
    }
  }
  return folded;
}

std::string SearchKey(std::string_view utf8) {
  std::string bytes = Utf8ToLatin2(utf8).bytes;
  return FoldForSearch(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

bool NameHolds(const BirthdayRecord& record, std::string_view key) {
  for (const ShortText* text : {&record.firstName, &record.lastName, &record.nickname})
    if (FoldForSearch(std::span(text->chars, text->length)).find(key) != std::string::npos)
      return true;
  return false;
}
