// A person of the list as the companion's list commands show one.
#include "cli/formats/person_view.h"

#include <memory>

#include "cli/formats/display_name.h"
#include "cli/listfile/list_file.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"
#include "cli/warn.h"

static std::string TwoDigits(uint16_t value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string StoredDateText(const BirthdayRecord& record) {
  std::string text = TwoDigits(record.day) + "." + TwoDigits(record.month);
  if (record.year != 0) text += "." + std::to_string(record.year);
  return text;
}

std::string PersonName(const BirthdayRecord& record) {
  std::string name = DisplayName(record);
  return name.empty() ? std::string(_("(no name)")) : name;
}

std::string PersonText(const BirthdayRecord& record) {
  return PersonName(record) + ", " + StoredDateText(record);
}

std::string PersonLine(uint32_t number, const BirthdayRecord& record) {
  std::string line = std::to_string(number);
  if (line.size() < 4) line.insert(0, 4 - line.size(), ' ');
  std::string date = StoredDateText(record);
  if (date.size() < 10) date.append(10 - date.size(), ' ');
  return line + "  " + date + "  " + PersonName(record);
}

// A JSON string of a text's list bytes: quotes and backslashes escaped, and no control
// character left to escape (they come out as U+FFFD).
static std::string JsonText(const ShortText& text) {
  char out[3 * kShortTextMax + 2];  // three bytes at most a byte, and the quotes
  char* end = out;
  *end++ = '"';
  end = Latin2ToJsonText(std::span<const uint8_t>(text.chars, text.length), end);
  *end++ = '"';
  return std::string(out, end);
}

std::string PersonJson(uint32_t number, const BirthdayRecord& record) {
  return "{\"number\":" + std::to_string(number) + ",\"first_name\":" + JsonText(record.firstName) +
         ",\"last_name\":" + JsonText(record.lastName) +
         ",\"nickname\":" + JsonText(record.nickname) + ",\"day\":" + std::to_string(record.day) +
         ",\"month\":" + std::to_string(record.month) +
         ",\"born\":" + (record.year == 0 ? std::string("null") : std::to_string(record.year)) +
         "}";
}

Status PrintPeople(const std::string& fileOption, bool json,
                   const std::function<bool(const BirthdayRecord& record)>& keep) {
  Result<std::string> listPath = ListPath(fileOption);
  if (!listPath) return listPath.error();
  if (NoListYet(fileOption, *listPath)) {
    Warn(NoListYetLine(*listPath));
    return WriteOut(json ? "[]\n" : "");
  }
  Result<std::unique_ptr<Output>> out = Output::Open("");
  if (!out) return out.error();
  bool first = true;
  if (json) (*out)->Write("[");
  Result<ListScan> scan = ScanList(*listPath, [&](uint32_t number, RecordBytes bytes) {
    BirthdayRecord record;
    DecodeRecord(bytes.data(), &record);
    if (!keep(record)) return;
    if (json)
      (*out)->Write((first ? "\n" : ",\n") + PersonJson(number, record));
    else
      (*out)->Write(PersonLine(number, record) + "\n");
    first = false;
  });
  if (!scan) return scan.error();
  if (json) (*out)->Write(first ? "]\n" : "\n]\n");
  WarnTrailingBytes(*listPath, *scan);
  return (*out)->Finish();
}
