// The sync's state file: its text form, and its reading and writing.
#include "cli/sync/sync_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "cli/listfile/list_file.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/text/text_word.h"
#include "cli/text/translate.h"
#include "record/fnv_hash.h"
#include "record/hex_digits.h"

static constexpr std::string_view kHeader = "solberiantus sync state 2";
static constexpr std::string_view kFirstHeader = "solberiantus sync state 1";  // no history yet

std::string StatePathBeside(const std::string& listPath, std::string_view kind,
                            std::string_view key) {
  uint64_t hash = Fnv1a64(key);
  std::string name = BaseName(listPath) + "." + std::string(kind) + "-";
  AppendHex(&name, hash, 16, kLowerHexDigits);
  return FolderOf(listPath) + "/" + name;
}

std::string SyncStatePath(const std::string& listPath, std::string_view folder) {
  return StatePathBeside(listPath, "sync", folder);
}

// A text as one word, after a blank.
static void PutWord(std::string* line, std::string_view text) {
  *line += ' ';
  AppendTextWord(line, text);
}

static bool GetWord(std::string_view word, std::string* text) { return ReadTextWord(word, text); }

template <class Number>
static bool GetNumber(std::string_view word, Number* number) {
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *number);
  return error == std::errc() && end == word.data() + word.size();
}

template <class Fields>
static void PutFields(std::string* line, const Fields& f) {
  PutWord(line, f.firstName);
  PutWord(line, f.lastName);
  PutWord(line, f.nickname);
  for (uint16_t value : {f.day, f.month, f.year}) *line += ' ' + std::to_string(value);
}

template <class Fields>
static bool GetFields(const std::vector<std::string_view>& words, size_t at, Fields* f) {
  return GetWord(words[at], &f->firstName) && GetWord(words[at + 1], &f->lastName) &&
         GetWord(words[at + 2], &f->nickname) && GetNumber(words[at + 3], &f->day) &&
         GetNumber(words[at + 4], &f->month) && GetNumber(words[at + 5], &f->year);
}

static void PutHash(std::string* line, uint64_t hash) {
  *line += ' ';
  AppendHex(line, hash, 16, kUpperHexDigits);
}

static bool GetHash(std::string_view word, uint64_t* hash) {
  if (word.size() != 16) return false;
  *hash = 0;
  for (char c : word) {
    size_t digit = kUpperHexDigits.find(c);
    if (digit == std::string_view::npos) return false;
    *hash = *hash << 4 | digit;
  }
  return true;
}

std::string FormatSyncState(std::string_view folder, const SyncState& state) {
  std::string text(kHeader);
  text += "\nfolder";
  PutWord(&text, folder);
  text += '\n';
  for (const ListSighting& sighting : state.history.sightings) {
    text += "list";
    PutHash(&text, sighting.found);
    PutHash(&text, sighting.left);
    text += '\n';
  }
  for (const RetiredVersion& version : state.history.retired) {
    text += "retired";
    PutWord(&text, version.file);
    PutHash(&text, version.hash);
    text += '\n';
  }
  for (const SyncPair& pair : state.pairs) {
    text += std::to_string(pair.number);
    PutWord(&text, pair.file);
    PutFields(&text, pair.person);
    PutFields(&text, pair.contact);
    text += '\n';
  }
  return text;
}

Result<SyncState> ParseSyncState(std::string_view text, const std::string& path) {
  SyncState state;
  size_t lineNumber = 0;
  auto damaged = [&](const char* why) {
    return Failure{exit_status::kDataError,
                   Printf(_("%s: line %zu: %s; remove the file and the next sync pairs people by "
                            "their content"),
                          path.c_str(), lineNumber, gettext(why))};
  };
  for (std::string_view line; !text.empty();) {
    ++lineNumber;
    if (!TakeLine(&text, &line)) return damaged(N_("the file is cut short"));
    if (lineNumber == 1) {
      if (line != kHeader && line != kFirstHeader)
        return damaged(N_("not a sync state file of this version"));
      continue;
    }
    std::vector<std::string_view> words;
    for (size_t at = 0; at <= line.size();) {
      size_t blank = std::min(line.find(' ', at), line.size());
      words.push_back(line.substr(at, blank - at));
      at = blank + 1;
    }
    if (lineNumber == 2) {
      if (words.size() != 2 || words[0] != "folder") return damaged(N_("no folder line"));
      continue;
    }
    if (words[0] == "list" || words[0] == "retired") {
      if (!state.pairs.empty()) return damaged(N_("history after the pairs"));
      if (words[0] == "list") {
        ListSighting sighting;
        if (words.size() != 3 || !GetHash(words[1], &sighting.found) ||
            !GetHash(words[2], &sighting.left))
          return damaged(N_("not a sighting of the list"));
        state.history.sightings.push_back(sighting);
      } else {
        RetiredVersion version;
        if (words.size() != 3 || !GetWord(words[1], &version.file) ||
            !GetHash(words[2], &version.hash))
          return damaged(N_("not a retired version"));
        state.history.retired.push_back(std::move(version));
      }
      continue;
    }
    SyncPair pair;
    if (words.size() != 14 || !GetNumber(words[0], &pair.number) ||
        !GetWord(words[1], &pair.file) || !GetFields(words, 2, &pair.person) ||
        !GetFields(words, 8, &pair.contact))
      return damaged(N_("not a pair"));
    state.pairs.push_back(std::move(pair));
  }
  if (lineNumber < 2) return damaged(N_("the file is cut short"));
  return state;
}

Result<SyncState> ReadSyncState(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 && errno == ENOENT) return SyncState{};  // a first sync
  Result<std::string> text = ReadWholeFile(path);
  if (!text) return text.error();
  // Empty: the placeholder that a first WriteSyncState makes, left by a kill before the
  // state was renamed over it.
  if (text->empty()) return SyncState{};
  return ParseSyncState(*text, path);
}

Status WriteSyncState(const std::string& path, std::string_view folder, const SyncState& state) {
  // A first state file is made empty and private, so that the one renamed over it keeps
  // that mode: it holds the same names and dates as the list.
  int made = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (made >= 0) close(made);
  Result<std::unique_ptr<Output>> output = Output::Open(path);
  if (!output) return output.error();
  (*output)->Write(FormatSyncState(folder, state));
  return (*output)->Finish();
}
