// A vdir: reading it, and writing and removing its files so that a kill loses nothing.
#include "cli/vdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/file_io.h"

static constexpr std::string_view kExtension = ".vcf";
static constexpr std::string_view kTemporaryPrefix = ".solberiantus-";

static bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The whole text of the regular file name in the folder, or the reason it cannot be read.
static bool ReadCard(int folderFd, const std::string& name, std::string* text, std::string* why) {
  struct stat info;
  if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
    *why = S_ISLNK(info.st_mode) ? "a symbolic link, not a card" : "not a regular file";
    return false;  // never opened: opening a device or a pipe may do something
  }
  Descriptor file{openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
  if (file.fd < 0 || fstat(file.fd, &info) != 0) {
    *why = errno == ELOOP ? "a symbolic link, not a card" : std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *why = "not a regular file";
    return false;
  }
  if (static_cast<size_t>(info.st_size) > kMaxCardBytes) {
    *why = "larger than " + std::to_string(kMaxCardBytes >> 20) + " MiB";
    return false;
  }
  text->resize(static_cast<size_t>(info.st_size));
  size_t got = 0;
  if (!ReadAllAt(file.fd, reinterpret_cast<uint8_t*>(text->data()), text->size(), 0, &got)) {
    *why = std::strerror(errno);
    return false;
  }
  text->resize(got);
  return true;
}

Result<std::vector<VdirFile>> ReadVdir(const std::string& folder, std::vector<std::string>* problems) {
  std::vector<VdirFile> files;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    if (errno == ENOENT) return files;
    return SystemFailure(exit_status::kNoInput, folder, "cannot read the folder", errno);
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name[0] != '.' && EndsWith(name, kExtension)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  for (std::string& name : names) {
    VdirFile file{std::move(name), {}};
    std::string why;
    if (ReadCard(dirfd(dir), file.name, &file.text, &why))
      files.push_back(std::move(file));
    else
      problems->push_back(file.name + ": " + why);
  }
  closedir(dir);
  return files;
}

Status WriteVdirFiles(const std::string& folder, std::span<const VdirFile> files) {
  if (files.empty()) return Done{};
  Descriptor dir{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return SystemFailure(exit_status::kCantCreate, folder, "cannot open the folder", errno);
  std::vector<std::string> temporaries;
  auto removeTemporaries = [&] {
    for (const std::string& name : temporaries) unlinkat(dir.fd, name.c_str(), 0);
  };
  for (const VdirFile& file : files) {
    std::string temporary = std::string(kTemporaryPrefix) + NewCardUid() + ".tmp";
    Descriptor out{openat(dir.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (out.fd < 0) {
      int error = errno;
      removeTemporaries();
      return SystemFailure(exit_status::kCantCreate, folder + "/" + temporary, "cannot make it", error);
    }
    temporaries.push_back(temporary);
    if (!WriteAllAt(out.fd, reinterpret_cast<const uint8_t*>(file.text.data()), file.text.size(), 0) ||
        !out.Close()) {
      int error = errno;
      removeTemporaries();
      return SystemFailure(exit_status::kIoError, folder + "/" + file.name, "cannot write it", error);
    }
  }
  // One flush of the whole file system instead of one a file: a first sync writes thousands.
  if (syncfs(dir.fd) != 0) {
    int error = errno;
    removeTemporaries();
    return SystemFailure(exit_status::kIoError, folder, "cannot flush the new cards", error);
  }
  for (size_t i = 0; i < files.size(); ++i)
    if (renameat(dir.fd, temporaries[i].c_str(), dir.fd, files[i].name.c_str()) != 0) {
      int error = errno;
      temporaries.erase(temporaries.begin(), temporaries.begin() + static_cast<long>(i));
      removeTemporaries();
      return SystemFailure(exit_status::kIoError, folder + "/" + files[i].name, "cannot put it in place", error);
    }
  if (!FlushFolder(folder))
    return SystemFailure(exit_status::kIoError, folder, "cannot flush the folder", errno);
  return Done{};
}

Status RemoveVdirFiles(const std::string& folder, std::span<const std::string> names) {
  if (names.empty()) return Done{};
  for (const std::string& name : names)
    if (unlink((folder + "/" + name).c_str()) != 0 && errno != ENOENT)
      return SystemFailure(exit_status::kIoError, folder + "/" + name, "cannot remove it", errno);
  if (!FlushFolder(folder)) return SystemFailure(exit_status::kIoError, folder, "cannot flush the folder", errno);
  return Done{};
}

void RemoveLeftovers(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix && EndsWith(name, ".tmp"))
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

std::string NewCardUid() {
  uint8_t bytes[16];
  for (size_t got = 0; got < sizeof bytes;) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  std::string uid;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) uid += '-';
    uid += "0123456789abcdef"[bytes[i] >> 4];
    uid += "0123456789abcdef"[bytes[i] & 0xF];
  }
  return uid;
}
