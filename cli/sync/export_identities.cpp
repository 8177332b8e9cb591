// The identities an export gave out, kept beside the list.
#include "cli/sync/export_identities.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <unordered_set>

#include "cli/listfile/list_file.h"
#include "cli/listfile/lock.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/sync/sync_state.h"
#include "cli/text/text_word.h"
#include "cli/text/translate.h"

static constexpr std::string_view kHeader = "solberiantus export identities 1";

std::string ExportIdentitiesPath(const std::string& listPath, const std::string& outputPath) {
  return StatePathBeside(listPath, "export", outputPath);
}

std::string FormatExportIdentities(const std::string& outputPath,
                                   const std::vector<RememberedIdentity>& entries) {
  std::string text(kHeader);
  text += "\noutput ";
  AppendTextWord(&text, outputPath);
  text += '\n';
  for (const RememberedIdentity& entry : entries) {
    AppendTextWord(&text, entry.uid);
    for (const std::string* word :
         {&entry.person.firstName, &entry.person.lastName, &entry.person.nickname}) {
      text += ' ';
      AppendTextWord(&text, *word);
    }
    for (uint16_t number : {entry.person.day, entry.person.month, entry.person.year})
      text += ' ' + std::to_string(number);
    text += '\n';
  }
  return text;
}

static bool ReadNumber(std::string_view word, uint16_t* number) {
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *number);
  return error == std::errc() && end == word.data() + word.size() && !word.empty();
}

Result<std::vector<RememberedIdentity>> ParseExportIdentities(std::string_view text,
                                                              const std::string& path) {
  std::vector<RememberedIdentity> entries;
  size_t lineNumber = 0;
  auto damaged = [&](const char* why) {  // why already translated
    return Failure{exit_status::kDataError,
                   Printf(_("%s: line %zu: %s"), path.c_str(), lineNumber, why)};
  };
  for (std::string_view line; !text.empty();) {
    ++lineNumber;
    if (!TakeLine(&text, &line)) return damaged(_("the file is cut short"));
    if (lineNumber == 1) {
      if (line != kHeader) return damaged(_("not an export's identities of this version"));
      continue;
    }
    std::vector<std::string_view> words = SplitAtBlanks(line);
    if (lineNumber == 2) {
      if (words.size() != 2 || words[0] != "output") return damaged(_("no output line"));
      continue;
    }
    RememberedIdentity entry;
    PersonFields& p = entry.person;
    if (words.size() != 7 || !ReadTextWord(words[0], &entry.uid) || entry.uid.empty() ||
        !ReadTextWord(words[1], &p.firstName) || !ReadTextWord(words[2], &p.lastName) ||
        !ReadTextWord(words[3], &p.nickname) || !ReadNumber(words[4], &p.day) ||
        !ReadNumber(words[5], &p.month) || !ReadNumber(words[6], &p.year))
      return damaged(_("not an identity"));
    entries.push_back(std::move(entry));
  }
  if (lineNumber < 2) return damaged(_("the file is cut short"));
  return entries;
}

Result<std::vector<RememberedIdentity>> ReadExportIdentities(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 && errno == ENOENT) return std::vector<RememberedIdentity>{};
  Result<std::string> text = ReadWholeFile(path);
  if (!text) return text.error();
  if (text->empty()) return std::vector<RememberedIdentity>{};
  return ParseExportIdentities(*text, path);
}

Status WriteExportIdentities(const std::string& path, const std::string& outputPath,
                             const std::vector<RememberedIdentity>& entries) {
  SweepDeadWriters(path);
  Result<std::unique_ptr<Output>> output = Output::Open(path, 0600);
  if (!output) return output.error();
  (*output)->Write(FormatExportIdentities(outputPath, entries));
  return (*output)->Finish();
}

std::vector<std::string> IdentitiesFor(const std::vector<PersonFields>& now,
                                       const std::vector<RememberedIdentity>& before,
                                       const std::function<std::string(size_t)>& fresh) {
  std::vector<const PersonFields*> old, current;
  for (const RememberedIdentity& entry : before) old.push_back(&entry.person);
  for (const PersonFields& person : now) current.push_back(&person);
  PeopleMatch match = MatchPeople(old, current);
  std::vector<std::string> uids(now.size());
  std::unordered_set<std::string> used;
  for (size_t a = 0; a < before.size(); ++a)
    if (match.now[a] >= 0 && used.insert(before[a].uid).second)
      uids[static_cast<size_t>(match.now[a])] = before[a].uid;
  for (size_t p = 0; p < now.size(); ++p) {
    if (!uids[p].empty()) continue;
    std::string uid = fresh(p);
    // A remembered UID and a fresh one can meet (a person edited back): never one UID twice.
    while (used.count(uid) > 0) uid = fresh(p);
    used.insert(uid);
    uids[p] = uid;
  }
  return uids;
}
