// The sync's state file: its text form, and its reading and writing.
#include "cli/sync_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "cli/list_file.h"
#include "cli/output_file.h"
#include "cli/paths.h"

static constexpr std::string_view kHeader = "solberiantus sync state 1";
static constexpr std::string_view kHexDigits = "0123456789ABCDEF";

std::string SyncStatePath(const std::string& listPath, std::string_view folder) {
  uint64_t hash = 0xCBF29CE484222325;  // FNV-1a, 64 bits
  for (char c : folder) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001B3;
  }
  std::string name = BaseName(listPath) + ".sync-";
  for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(hash >> shift) & 0xF];
  return FolderOf(listPath) + "/" + name;
}

// A text as one word: bytes outside "!" to "~" and "%" as %XX; "%" alone for nothing.
static void PutWord(std::string* line, std::string_view text) {
  *line += ' ';
  if (text.empty()) *line += '%';
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (byte > 0x20 && byte < 0x7F && c != '%') {
      *line += c;
    } else {
      *line += '%';
      *line += kHexDigits[byte >> 4];
      *line += kHexDigits[byte & 0xF];
    }
  }
}

static bool GetWord(std::string_view word, std::string* text) {
  text->clear();
  if (word == "%") return true;
  for (size_t at = 0; at < word.size(); ++at) {
    if (word[at] != '%') {
      *text += word[at];
      continue;
    }
    size_t high = at + 1 < word.size() ? kHexDigits.find(word[at + 1]) : std::string_view::npos;
    size_t low = at + 2 < word.size() ? kHexDigits.find(word[at + 2]) : std::string_view::npos;
    if (high == std::string_view::npos || low == std::string_view::npos) return false;
    *text += static_cast<char>(high * 16 + low);
    at += 2;
  }
  return true;
}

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

std::string FormatSyncState(std::string_view folder, const std::vector<SyncPair>& pairs) {
  std::string text(kHeader);
  text += "\nfolder";
  PutWord(&text, folder);
  text += '\n';
  for (const SyncPair& pair : pairs) {
    text += std::to_string(pair.number);
    PutWord(&text, pair.file);
    PutFields(&text, pair.person);
    PutFields(&text, pair.contact);
    text += '\n';
  }
  return text;
}

Result<std::vector<SyncPair>> ParseSyncState(std::string_view text, const std::string& path) {
  std::vector<SyncPair> pairs;
  size_t lineNumber = 0;
  auto damaged = [&](const char* why) {
    return Failure{exit_status::kDataError,
                   path + ": line " + std::to_string(lineNumber) + ": " + why +
                       "; remove the file and the next sync pairs people by their content"};
  };
  while (!text.empty()) {
    ++lineNumber;
    size_t end = text.find('\n');
    if (end == std::string_view::npos) return damaged("the file is cut short");
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (lineNumber == 1) {
      if (line != kHeader) return damaged("not a sync state file of this version");
      continue;
    }
    std::vector<std::string_view> words;
    for (size_t at = 0; at <= line.size();) {
      size_t blank = std::min(line.find(' ', at), line.size());
      words.push_back(line.substr(at, blank - at));
      at = blank + 1;
    }
    if (lineNumber == 2) {
      if (words.size() != 2 || words[0] != "folder") return damaged("no folder line");
      continue;
    }
    SyncPair pair;
    if (words.size() != 14 || !GetNumber(words[0], &pair.number) || !GetWord(words[1], &pair.file) ||
        !GetFields(words, 2, &pair.person) || !GetFields(words, 8, &pair.contact))
      return damaged("not a pair");
    pairs.push_back(std::move(pair));
  }
  if (lineNumber < 2) return damaged("the file is cut short");
  return pairs;
}

Result<std::vector<SyncPair>> ReadSyncState(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 && errno == ENOENT) return std::vector<SyncPair>{};  // a first sync
  Result<std::string> text = ReadWholeFile(path);
  if (!text) return text.error();
  // Empty: the placeholder that a first WriteSyncState makes, left by a kill before the
  // state was renamed over it.
  if (text->empty()) return std::vector<SyncPair>{};
  return ParseSyncState(*text, path);
}

Status WriteSyncState(const std::string& path, std::string_view folder,
                      const std::vector<SyncPair>& pairs) {
  // A first state file is made empty and private, so that the one renamed over it keeps
  // that mode: it holds the same names and dates as the list.
  int made = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (made >= 0) close(made);
  Result<std::unique_ptr<Output>> output = Output::Open(path);
  if (!output) return output.error();
  (*output)->Write(FormatSyncState(folder, pairs));
  return (*output)->Finish();
}
