// upcoming: the birthdays of the coming days, as lines for a person or as JSON for scripts.
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "cli/coming.h"
#include "cli/commands.h"
#include "cli/output_file.h"
#include "cli/text.h"

static constexpr long kDefaultDays = 14;

namespace {
// Standard output through a buffer of about 1 MiB written as it fills, so that the JSON
// of a long list is never held whole.
class JsonOut {
 public:
  static constexpr size_t kSize = 1 << 20;
  static constexpr size_t kObjectMost = 256 + 3 * (2 + 255 * 3);  // a whole object fits

  // Room for one more object, writing the buffer out first when it might not fit.
  char* Room() {
    if (status_ && at_ + kObjectMost > buffer_.get() + kSize) status_ = Flush();
    return at_;
  }
  void Advance(char* end) { at_ = end; }
  Status Flush() {
    if (status_) status_ = WriteOut(std::string_view(buffer_.get(), static_cast<size_t>(at_ - buffer_.get())));
    at_ = buffer_.get();
    return status_;
  }

 private:
  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kSize);
  char* at_ = buffer_.get();
  Status status_ = Done{};
};
}  // namespace

static char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

static char* PutNumber(char* out, unsigned value) { return std::to_chars(out, out + 10, value).ptr; }

// At least width digits, with leading zeros (a year after 9999 takes five).
static char* PutDigits(char* out, unsigned value, int width) {
  char digits[10];
  auto length = std::to_chars(digits, digits + sizeof digits, value).ptr - digits;
  for (; length < width; --width) *out++ = '0';
  return Put(out, std::string_view(digits, static_cast<size_t>(length)));
}

// A JSON string of a name's list bytes. No control character is left to escape: the
// conversion makes them U+FFFD.
static char* PutJsonName(char* out, std::span<const uint8_t> bytes) {
  *out++ = '"';
  out = Latin2ToJsonText(bytes, out);
  *out++ = '"';
  return out;
}

static char* PutJsonObject(char* out, const ComingDay& day, const ComingEntry& entry) {
  out = Put(out, "{\"date\":\"");
  out = PutDigits(out, day.date.year, 4);
  *out++ = '-';
  out = PutDigits(out, day.date.month, 2);
  *out++ = '-';
  out = PutDigits(out, day.date.day, 2);
  out = PutNumber(Put(out, "\",\"days\":"), day.days);
  out = PutNumber(Put(out, ",\"number\":"), entry.number);
  out = PutJsonName(Put(out, ",\"first_name\":"), entry.firstName);
  out = PutJsonName(Put(out, ",\"last_name\":"), entry.lastName);
  out = PutJsonName(Put(out, ",\"nickname\":"), entry.nickname);
  out = Put(out, ",\"born\":");
  out = entry.year == 0 ? Put(out, "null") : PutNumber(out, entry.year);
  out = Put(out, ",\"age\":");
  out = entry.age ? PutNumber(out, static_cast<unsigned>(*entry.age)) : Put(out, "null");
  *out++ = '}';
  return out;
}

// One JSON array, an object a line, so that a person can read it too.
static Status PrintJson(const ComingList& list) {
  JsonOut out;
  bool first = true;
  out.Advance(Put(out.Room(), "["));
  for (const ComingDay& day : list.days)
    ForEachEntry(day, [&](const ComingEntry& entry) {
      char* at = Put(out.Room(), first ? "\n" : ",\n");
      out.Advance(PutJsonObject(at, day, entry));
      first = false;
    });
  out.Advance(Put(out.Room(), first ? "]\n" : "\n]\n"));
  return out.Flush();
}

Result<int> RunUpcoming(CommandArgs args) {
  std::vector<OptionSpec> specs(std::begin(kComingOptions), std::end(kComingOptions));
  specs.push_back({"--json", false});
  Result<ParsedOptions> options = ParseOptions(args, specs);
  if (!options) return options.error();
  if (!options->positional.empty())
    return UsageError("upcoming takes no words, not '" + options->positional[0] + "'");
  Result<ComingQuery> query = MakeComingQuery(*options, kDefaultDays);
  if (!query) return query.error();
  bool json = options->Has("--json");
  Result<ComingList> list = FindComing(*query);
  if (!list) return list.error();
  Status printed = json ? PrintJson(*list) : PrintComingLines(*list);
  if (!printed) return printed.error();
  return exit_status::kOk;
}
