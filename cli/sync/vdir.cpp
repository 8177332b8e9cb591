// A vdir: reading it, and writing and removing its files so that a kill loses nothing.
#include "cli/sync/vdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/listfile/file_io.h"
#include "cli/text/translate.h"
#include "record/hex_digits.h"

static constexpr std::string_view kExtension = ".vcf";
static constexpr std::string_view kTemporaryPrefix = ".solberiantus-";

// The path of a file of the folder, as a message names it.
static std::string FileIn(const std::string& folder, std::string_view name) {
  return std::string(folder).append("/").append(name);
}

static bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

static FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                      static_cast<uint64_t>(info.st_size),
                      info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec,
                      info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec};
}

// The whole text of the regular file name in the folder, or the reason it cannot be read.
static bool ReadCard(int folderFd, const std::string& name, std::string* text,
                     FileIdentity* identity, std::string* why) {
  struct stat info;
  if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
    *why = S_ISLNK(info.st_mode) ? _("a symbolic link, not a card") : _("not a regular file");
    return false;  // never opened: opening a device or a pipe may do something
  }
  Descriptor file{openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
  if (file.fd < 0 || fstat(file.fd, &info) != 0) {
    *why = errno == ELOOP ? _("a symbolic link, not a card") : std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *why = _("not a regular file");
    return false;
  }
  if (static_cast<size_t>(info.st_size) > kMaxCardBytes) {
    *why = Printf(_("larger than %zu MiB"), kMaxCardBytes >> 20);
    return false;
  }
  text->resize(static_cast<size_t>(info.st_size));
  size_t got = 0;
  if (!ReadAllAt(file.fd, reinterpret_cast<uint8_t*>(text->data()), text->size(), 0, &got)) {
    *why = std::strerror(errno);
    return false;
  }
  text->resize(got);
  *identity = IdentityOf(info);
  return true;
}

VdirListing ReadVdir(const std::string& folder) {
  VdirListing out;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    out.end = errno == ENOENT ? FolderListing::kMissing : FolderListing::kUnreadable;
    out.error = errno;
    return out;
  }
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    dirent* entry = readdir(dir);
    if (entry == nullptr) {
      // Mended: a listing cut short by an error counted every card it missed as removed.
      if (errno != 0) {
        out.end = FolderListing::kCut;
        out.error = errno;
      }
      break;
    }
    std::string name = entry->d_name;
    if (name[0] != '.' && EndsWith(name, kExtension)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  for (std::string& name : names) {
    VdirFile file{std::move(name), {}, {}};
    std::string why;
    if (ReadCard(dirfd(dir), file.name, &file.text, &file.identity, &why))
      out.files.push_back(std::move(file));
    else
      out.unreadable.emplace_back(std::move(file.name), std::move(why));
  }
  closedir(dir);
  return out;
}

// Whether the card in the folder is still the one that was read: the same file, unchanged.
static bool StillAsRead(int folderFd, const VdirFile& was) {
  std::string text;
  FileIdentity identity;
  std::string why;
  return ReadCard(folderFd, was.name, &text, &identity, &why) && identity == was.identity &&
         text == was.text;
}

// Whether the file now named name, moved there from the card's place, is the card as read:
// the same file with the same bytes (its change time moved with the rename).
static bool DisplacedAsRead(int folderFd, const std::string& name, const VdirFile& was) {
  std::string text;
  FileIdentity identity;
  std::string why;
  if (!ReadCard(folderFd, name, &text, &identity, &why)) return false;
  identity.changedNs = was.identity.changedNs;
  return identity == was.identity && text == was.text;
}

Result<ChangedMeanwhile> WriteCards(const std::string& folder, std::span<const CardWrite> cards,
                                    size_t* written) {
  *written = 0;
  ChangedMeanwhile changed;
  if (cards.empty()) return changed;
  Descriptor dir{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0)
    return SystemFailure(exit_status::kCantCreate, folder, _("cannot open the folder"), errno);
  std::vector<std::string> temporaries;
  auto removeTemporaries = [&](size_t from) {
    for (size_t i = from; i < temporaries.size(); ++i) unlinkat(dir.fd, temporaries[i].c_str(), 0);
  };
  for (const CardWrite& card : cards) {
    std::string temporary = std::string(kTemporaryPrefix) + NewCardUid() + ".tmp";
    Descriptor out{
        openat(dir.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (out.fd < 0) {
      int error = errno;
      removeTemporaries(0);
      return SystemFailure(exit_status::kCantCreate, FileIn(folder, temporary), _("cannot make it"),
                           error);
    }
    temporaries.push_back(temporary);
    if (!WriteAllAt(out.fd, reinterpret_cast<const uint8_t*>(card.text.data()), card.text.size(),
                    0) ||
        !out.Close()) {
      int error = errno;
      removeTemporaries(0);
      return SystemFailure(exit_status::kIoError, FileIn(folder, card.name), _("cannot write it"),
                           error);
    }
  }
  // One flush of the whole file system instead of one a file: a first sync writes thousands.
  if (syncfs(dir.fd) != 0) {
    int error = errno;
    removeTemporaries(0);
    return SystemFailure(exit_status::kIoError, folder, _("cannot flush the new cards"), error);
  }
  for (size_t i = 0; i < cards.size(); ++i) {
    const CardWrite& card = cards[i];
    int renamed;
    if (card.was != nullptr) {
      // Mended: a card that another program changed after the sync read it was written over.
      if (!StillAsRead(dir.fd, *card.was)) {
        unlinkat(dir.fd, temporaries[i].c_str(), 0);
        changed.push_back(card.name);
        continue;
      }
      // Swapped in whole, then the card it displaced looked at: one that another program
      // put there between the look above and the swap goes back, and the new one waits.
      renamed =
          renameat2(dir.fd, temporaries[i].c_str(), dir.fd, card.name.c_str(), RENAME_EXCHANGE);
      if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {  // a file system without the swap
        renamed = renameat(dir.fd, temporaries[i].c_str(), dir.fd, card.name.c_str());
      } else if (renamed == 0) {
        if (!DisplacedAsRead(dir.fd, temporaries[i], *card.was)) {
          if (renameat2(dir.fd, temporaries[i].c_str(), dir.fd, card.name.c_str(),
                        RENAME_EXCHANGE) != 0) {
            int error = errno;
            removeTemporaries(i + 1);
            return SystemFailure(exit_status::kIoError, FileIn(folder, card.name),
                                 _("cannot put another program's version back"), error);
          }
          unlinkat(dir.fd, temporaries[i].c_str(), 0);
          changed.push_back(card.name);
          continue;
        }
        unlinkat(dir.fd, temporaries[i].c_str(), 0);  // the card as it was read
      }
    } else {
      renamed =
          renameat2(dir.fd, temporaries[i].c_str(), dir.fd, card.name.c_str(), RENAME_NOREPLACE);
      if (renamed != 0 && errno == EEXIST) {  // a name taken meanwhile: never written over
        unlinkat(dir.fd, temporaries[i].c_str(), 0);
        changed.push_back(card.name);
        continue;
      }
    }
    if (renamed != 0) {
      int error = errno;
      removeTemporaries(i);
      return SystemFailure(exit_status::kIoError, FileIn(folder, card.name),
                           _("cannot put it in place"), error);
    }
    ++*written;
  }
  if (!FlushFolder(folder))
    return SystemFailure(exit_status::kIoError, folder, _("cannot flush the folder"), errno);
  return changed;
}

Status WriteVdirFiles(const std::string& folder, std::span<const VdirFile> files) {
  std::vector<CardWrite> cards;
  for (const VdirFile& file : files) cards.push_back({file.name, file.text, nullptr});
  size_t written = 0;
  Result<ChangedMeanwhile> done = WriteCards(folder, cards, &written);
  if (!done) return done.error();
  if (!done->empty())
    return Failure{exit_status::kCantCreate, Printf(_("%s: the name is already taken"),
                                                    FileIn(folder, done->front()).c_str())};
  return Done{};
}

Result<ChangedMeanwhile> RemoveCards(const std::string& folder,
                                     std::span<const VdirFile* const> cards, size_t* removed) {
  *removed = 0;
  ChangedMeanwhile changed;
  if (cards.empty()) return changed;
  Descriptor dir{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0)
    return SystemFailure(exit_status::kIoError, folder, _("cannot open the folder"), errno);
  for (const VdirFile* card : cards) {
    struct stat info;
    if (fstatat(dir.fd, card->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
      ++*removed;  // gone already: an interrupted sync's work, or the other side's
      continue;
    }
    if (!StillAsRead(dir.fd, *card)) {
      changed.push_back(card->name);
      continue;
    }
    // Moved aside whole, then looked at: one that another program put there meanwhile goes
    // back (or, when its name was taken again since, stays beside it under a hidden name).
    std::string aside = std::string(kTemporaryPrefix) + NewCardUid() + ".tmp";
    if (renameat(dir.fd, card->name.c_str(), dir.fd, aside.c_str()) != 0) {
      if (errno == ENOENT) {
        ++*removed;
        continue;
      }
      return SystemFailure(exit_status::kIoError, FileIn(folder, card->name), _("cannot remove it"),
                           errno);
    }
    if (!DisplacedAsRead(dir.fd, aside, *card)) {
      if (renameat2(dir.fd, aside.c_str(), dir.fd, card->name.c_str(), RENAME_NOREPLACE) != 0) {
        std::string kept = std::string(kTemporaryPrefix) + "kept-" + NewCardUid() + ".vcf";
        renameat(dir.fd, aside.c_str(), dir.fd, kept.c_str());
      }
      changed.push_back(card->name);
      continue;
    }
    if (unlinkat(dir.fd, aside.c_str(), 0) != 0 && errno != ENOENT)
      return SystemFailure(exit_status::kIoError, FileIn(folder, card->name), _("cannot remove it"),
                           errno);
    ++*removed;
  }
  if (!FlushFolder(folder))
    return SystemFailure(exit_status::kIoError, folder, _("cannot flush the folder"), errno);
  return changed;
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
    AppendHex(&uid, bytes[i], 2, kLowerHexDigits);
  }
  return uid;
}
