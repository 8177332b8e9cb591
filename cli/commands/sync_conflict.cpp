// sync-conflict: vdirsyncer's conflict command. vdirsyncer gives it the two versions of one
// card, A (the folder's) and B (the server's), in two temporary files, and writes whatever
// both files hold afterwards to both sides. Instead of throwing one edit away, both files
// are left holding A, and B goes into the folder as a card of its own under a new UID:
// vdirsyncer's next run uploads it, and the sync then sees two people and keeps both.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/formats/display_name.h"
#include "cli/formats/vcard_read.h"
#include "cli/listfile/file_io.h"
#include "cli/listfile/list_file.h"
#include "cli/listfile/lock.h"
#include "cli/listfile/output_file.h"
#include "cli/options.h"
#include "cli/sync/vdir.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"

namespace {

constexpr OptionSpec kOptions[] = {{"--vdir", true}};

// vdirsyncer expands a leading ~ only in the program's own path, not in its arguments.
Result<std::string> ExpandHome(const std::string& path) {
  if (path != "~" && path.rfind("~/", 0) != 0) return path;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/')
    return UsageError(Printf(
        _("--vdir %s: HOME is not set to a full path, so ~ cannot be expanded"), path.c_str()));
  return std::string(home) + path.substr(1);
}

std::string WithLfEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// One version of the card, as vdirsyncer wrote it.
struct Version {
  std::string text;
  VCard card;
};

Result<Version> ReadVersion(const std::string& path) {
  Result<std::string> text = ReadWholeFile(path);
  if (!text) return text.error();
  std::vector<std::string> problems;
  std::vector<VCard> cards = ReadVCards(*text, &problems);
  if (cards.size() != 1) {
    std::string what = cards.empty() ? _("not a vCard")
                                     : Printf(ngettext("holds %zu vCards, not one",
                                                       "holds %zu vCards, not one", cards.size()),
                                              cards.size());
    return Failure{exit_status::kDataError,
                   Printf(_("%s: %s; the conflict is left unresolved, so no edit is lost"),
                          path.c_str(), what.c_str())};
  }
  return Version{std::move(*text), std::move(cards[0])};
}

// The card's text with its UID lines replaced by one line of uid (in the first one's group),
// or with one added after VERSION (after BEGIN when there is none).
std::string WithUid(const Version& version, std::string_view uid) {
  const std::string& text = version.text;
  size_t beginLineEnd = text.find('\n', version.card.rawBegin);
  std::string lineEnd =
      beginLineEnd != std::string::npos && beginLineEnd > 0 && text[beginLineEnd - 1] == '\r'
          ? "\r\n"
          : "\n";
  std::string out;
  size_t at = 0;  // text up to here is in out
  bool written = false;
  auto put = [&](size_t upTo, const std::string& group) {
    out.append(text, at, upTo - at);
    out += (group.empty() ? "" : group + ".") + "UID:" + std::string(uid) + lineEnd;
    written = true;
  };
  for (const VCardProperty& property : version.card.properties) {
    if (property.name != "UID") continue;
    out.append(text, at, property.rawBegin - at);
    at = property.rawEnd;
    if (!written) put(at, property.group);
  }
  if (!written) {
    const VCardProperty* versionLine = version.card.Find("VERSION");
    size_t after = versionLine != nullptr              ? versionLine->rawEnd
                   : beginLineEnd != std::string::npos ? beginLineEnd + 1
                                                       : text.size();
    put(after, "");
    at = after;
  }
  out.append(text, at, std::string::npos);
  return out;
}

std::string Who(const VCard& card) {
  std::string name = DisplayName(ContactFromVCard(card).contact);
  return name.empty() ? _("(no name)") : name;
}

}  // namespace

Result<int> RunSyncConflict(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kOptions);
  if (!options) return options.error();
  if (options->positional.size() != 2)
    return UsageError(_("sync-conflict takes the two files that vdirsyncer gives it, A and B"));
  if (options->Get("--vdir").empty())
    return UsageError(_("sync-conflict needs --vdir DIR, the folder of side A"));
  Result<std::string> dir = ExpandHome(options->Get("--vdir"));
  if (!dir) return dir.error();
  const std::string& aPath = options->positional[0];
  const std::string& bPath = options->positional[1];

  Result<Version> a = ReadVersion(aPath);
  if (!a) return a.error();
  Result<Version> b = ReadVersion(bPath);
  if (!b) return b.error();
  struct stat info;
  if (stat(dir->c_str(), &info) != 0)
    return SystemFailure(exit_status::kCantCreate, *dir, _("cannot keep the other version there"),
                         errno);
  if (!S_ISDIR(info.st_mode))
    return SystemFailure(exit_status::kCantCreate, *dir, _("cannot keep the other version there"),
                         ENOTDIR);
  if (access(dir->c_str(), W_OK | X_OK) != 0)
    return SystemFailure(exit_status::kCantCreate, *dir, _("cannot keep the other version there"),
                         errno);

  const VCardProperty* uidLine = a->card.Find("UID");
  std::string uid = uidLine != nullptr ? uidLine->value : std::string(_("(no UID)"));
  // The line starts with sync's tag "folder: ", the same in every language (sync.cpp).
  std::string said;
  if (WithLfEnds(a->text) == WithLfEnds(b->text)) {
    said = "folder: " + Printf(_("both versions of %s are the same; nothing added"), uid.c_str());
  } else {
    // vdirsyncer asks again when its run failed after this one (the upload of A, say): the
    // copy already made is found by its name, which is its UID, and not made twice.
    VdirListing listing = ReadVdir(*dir);
    if (listing.end != FolderListing::kComplete && listing.end != FolderListing::kMissing)
      return SystemFailure(exit_status::kNoInput, *dir, _("cannot read the folder"), listing.error);
    std::string kept;
    for (const VdirFile& file : listing.files) {
      std::string_view fileUid = std::string_view(file.name).substr(0, file.name.size() - 4);
      if (WithLfEnds(file.text) == WithLfEnds(WithUid(*b, fileUid))) kept = file.name;
    }
    if (!kept.empty()) {
      said = "folder: " + Printf(_("%s already holds the other version of %s (%s)"), kept.c_str(),
                                 uid.c_str(), Who(b->card).c_str());
    } else {
      std::string newUid = NewCardUid();
      VdirFile copy{newUid + ".vcf", WithUid(*b, newUid), {}};
      Status written = WriteVdirFiles(*dir, std::span(&copy, 1));
      if (!written) return written.error();
      said = "folder: " + Printf(_("added %s for the other version of %s (%s); both versions "
                                   "are kept: delete the one you do not want"),
                                 copy.name.c_str(), uid.c_str(), Who(b->card).c_str());
    }
  }
  if (a->text != b->text) {
    // Mended: a sync-conflict that was killed left its temporary file beside B for good.
    SweepDeadWriters(bPath);
    Result<std::unique_ptr<Output>> out = Output::Open(bPath);
    if (!out) return out.error();
    (*out)->Write(a->text);
    Status finished = (*out)->Finish();
    if (!finished) return finished.error();
  }
  if (Status shown = WriteOut(PrintableUtf8(said) + "\n"); !shown) return shown.error();
  return exit_status::kOk;
}
