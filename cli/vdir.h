// A vdir: a folder of vCard files, one card a file named after its UID, as vdirsyncer,
// khard and khal keep them.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cli/result.h"

struct VdirFile {
  std::string name;  // "UID.vcf", no folder
  std::string text;
};

// The text of every "*.vcf" file of the folder whose name does not start with "." (those
// are temporary files, ours and vdirsyncer's), by name. A file that is not a regular one,
// is larger than kMaxCardBytes or cannot be read is left out and told in problems, one
// line each ("NAME: why"). A missing folder holds nothing; one that cannot be read: 66.
constexpr size_t kMaxCardBytes = 16 << 20;
Result<std::vector<VdirFile>> ReadVdir(const std::string& folder, std::vector<std::string>* problems);

// Writes each file whole: all to new temporary files in the folder, flushed together, then
// each renamed over its name, and the folder flushed. A kill leaves every file either as
// it was or as written, and at worst a temporary file that the next RemoveLeftovers takes.
Status WriteVdirFiles(const std::string& folder, std::span<const VdirFile> files);
// Removes the files by name, then flushes the folder; a file already gone is no failure.
Status RemoveVdirFiles(const std::string& folder, std::span<const std::string> names);
// Removes the temporary files that an interrupted WriteVdirFiles left.
void RemoveLeftovers(const std::string& folder);

// A new random UID for a card (a version 4 UUID, from the system's random source).
std::string NewCardUid();
