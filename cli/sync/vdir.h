// A vdir: a folder of vCard files, one card a file named after its UID, as vdirsyncer,
// khard and khal keep them.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cli/result.h"
#include "cli/sync/sync_engine.h"

// What a file was when it was read: another program's write since changes one of these
// (vdirsyncer renames a new file over it; an editor writes it in place).
struct FileIdentity {
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modifiedNs = 0, changedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct VdirFile {
  std::string name;  // "UID.vcf", no folder
  std::string text;
  FileIdentity identity;  // as read
};

struct VdirListing {
  std::vector<VdirFile> files;                                  // the readable cards, by name
  std::vector<std::pair<std::string, std::string>> unreadable;  // name and why, by name
  FolderListing end = FolderListing::kComplete;
  int error = 0;  // the errno of kUnreadable or kCut
};

// The text of every "*.vcf" file of the folder whose name does not start with "." (those
// are temporary files, ours and vdirsyncer's), by name. A file that is not a regular one,
// is larger than kMaxCardBytes or cannot be read is unreadable, with the reason. A listing
// that fails part way ends kCut: the folder may hold more than it gave.
constexpr size_t kMaxCardBytes = 16 << 20;
VdirListing ReadVdir(const std::string& folder);

// A card to write: a new one (was is null) or one that replaces the file as it was read.
struct CardWrite {
  std::string name;
  std::string text;
  const VdirFile* was = nullptr;
};
// The cards that were not written or removed because another program changed them since
// they were read: they wait for the next sync.
using ChangedMeanwhile = std::vector<std::string>;

// Writes each card whole: all to new temporary files in the folder, flushed together, then
// each renamed over its name, and the folder flushed. A card is renamed over its file only
// while that file is still what was read, and a new one never over a file. A kill leaves
// every file either as it was or as written, and at worst a temporary file that the next
// RemoveLeftovers takes. *written counts the cards in place, also on a failure.
Result<ChangedMeanwhile> WriteCards(const std::string& folder, std::span<const CardWrite> cards,
                                    size_t* written);
// Removes the files that are still what was read, then flushes the folder; a file already
// gone is no failure. *removed counts them, also on a failure.
Result<ChangedMeanwhile> RemoveCards(const std::string& folder,
                                     std::span<const VdirFile* const> cards, size_t* removed);

// New cards (files.identity unused) written as WriteCards writes them, never over a file.
Status WriteVdirFiles(const std::string& folder, std::span<const VdirFile> files);
// Removes the temporary files that an interrupted WriteVdirFiles left.
void RemoveLeftovers(const std::string& folder);

// A new random UID for a card (a version 4 UUID, from the system's random source).
std::string NewCardUid();
