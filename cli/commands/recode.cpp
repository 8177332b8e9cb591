// recode: a list typed under DOS code page 852 or the Mazovia code, rewritten as ISO-8859-2.
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/formats/display_name.h"
#include "cli/listfile/list_file.h"
#include "cli/listfile/list_rewrite.h"
#include "cli/listfile/lock.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/options.h"
#include "cli/text/code_pages.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"
#include "cli/warn.h"
#include "record/record.h"

namespace {

constexpr OptionSpec kOptions[] = {
    {"--from", true}, {"--dry-run", false}, {"--force", false}, {"--file", true}};

// Changes the text bytes of every whole record in bytes, and only those (the lengths, the
// bytes after each text and the dates stay); a line for each person changed, whose number
// it gives.
size_t RecodeTexts(CodePage page, std::string* bytes, std::string* lines) {
  size_t changedPeople = 0;
  size_t records = bytes->size() / kRecordSize;
  for (size_t r = 0; r < records; ++r) {
    auto* record = reinterpret_cast<uint8_t*>(bytes->data() + r * kRecordSize);
    bool changed = false, nearest = false;
    for (int slot : kRecordTextsAt) {
      for (size_t i = 1; i <= record[slot]; ++i) {
        Latin2Byte latin2 = ToLatin2(page, record[slot + i]);
        changed = changed || latin2.byte != record[slot + i];
        nearest = nearest || !latin2.exact;
        record[slot + i] = latin2.byte;
      }
    }
    if (!changed) continue;
    ++changedPeople;
    BirthdayRecord decoded;
    DecodeRecord(record, &decoded);
    std::string name = DisplayName(decoded);
    *lines += PrintableUtf8(nearest ? Printf(_("person %zu: %s (characters that ISO-8859-2 lacks "
                                               "written as the nearest it has)"),
                                             r + 1, name.c_str())
                                    : Printf(_("person %zu: %s"), r + 1, name.c_str())) +
              "\n";
  }
  return changedPeople;
}

// The list's names do not look typed under page: said of the list, by the page's name.
std::string NotTypedUnder(CodePage page, const std::string& list) {
  return Printf(page == CodePage::kCp852
                    ? _("%s: the names do not look typed under code page 852")
                    : _("%s: the names do not look typed under the Mazovia code"),
                list.c_str());
}

}  // namespace

Result<int> RunRecode(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kOptions);
  if (!options) return options.error();
  if (!options->positional.empty())
    return UsageError(Printf(_("recode takes no %s"), options->positional[0].c_str()));
  if (!options->Has("--from")) return UsageError(_("recode needs --from cp852 or --from mazovia"));
  std::optional<CodePage> page = CodePageNamed(options->Get("--from"));
  if (!page)
    return UsageError(
        Printf(_("--from takes cp852 or mazovia, not '%s'"), options->Get("--from").c_str()));
  bool dryRun = options->Has("--dry-run");
  Result<std::string> list = ListPath(options->Get("--file"));
  if (!list) return list.error();

  Result<std::optional<FolderLock>> lock = FolderLock::TakeIf(!dryRun, *list);
  if (!lock) return lock.error();
  Result<std::string> old = ReadWholeFile(*list);
  if (!old) return old.error();
  ListScan scan{static_cast<uint32_t>(old->size() / kRecordSize),
                static_cast<uint32_t>(old->size() % kRecordSize)};
  WarnTrailingBytes(*list, scan);

  CodePageDetector detector;
  for (size_t at = 0; at + kRecordSize <= old->size(); at += kRecordSize)
    detector.AddRecord(std::span(reinterpret_cast<const uint8_t*>(old->data()) + at, kRecordSize));
  std::string finding = detector.Finding();
  if (detector.Verdict() != page) {
    std::string doubt = NotTypedUnder(*page, *list) + (finding.empty() ? "" : "; " + finding);
    // Mended: a list already in ISO-8859-2, or recoded twice, had every Polish letter garbled.
    if (!dryRun && !options->Has("--force"))
      return Failure{exit_status::kDataError,
                     Printf(_("%s; nothing was changed (--dry-run shows what would change, "
                              "--force recodes all the same)"),
                            doubt.c_str())};
    Warn(Printf(_("warning: %s"), doubt.c_str()));
  }

  std::string recoded = *old;
  std::string lines;
  size_t changedPeople = RecodeTexts(*page, &recoded, &lines);
  if (dryRun) {
    if (!finding.empty()) lines += PrintableUtf8(finding) + "\n";
    lines +=
        Printf(ngettext("%zu of %u people would change: nothing written (dry run)\n",
                        "%zu of %u people would change: nothing written (dry run)\n", scan.records),
               changedPeople, scan.records);
  } else if (changedPeople == 0) {
    lines += page == CodePage::kCp852
                 ? _("nothing to change: no text has a byte that code page 852 and ISO-8859-2 put "
                     "apart\n")
                 : _("nothing to change: no text has a byte that the Mazovia code and ISO-8859-2 "
                     "put apart\n");
  } else {
    Result<std::string> side =
        RewriteList(*list, std::span(reinterpret_cast<const uint8_t*>(old->data()), old->size()),
                    std::span(reinterpret_cast<const uint8_t*>(recoded.data()), recoded.size()));
    if (!side) return side.error();
    lines += PrintableUtf8(Printf(ngettext("%zu of %u people changed; the old list is kept as %s "
                                           "(to go back to it: cp %s %s, with no window open on "
                                           "the list)",
                                           "%zu of %u people changed; the old list is kept as %s "
                                           "(to go back to it: cp %s %s, with no window open on "
                                           "the list)",
                                           scan.records),
                                  changedPeople, scan.records, side->c_str(), side->c_str(),
                                  list->c_str())) +
             "\n";
  }
  if (Status said = WriteOut(lines); !said) return said.error();
  return exit_status::kOk;
}
