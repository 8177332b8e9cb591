// One window per list: flock on the current folder itself, so that no lock file is
// needed. The companion (cli/listfile/lock.h) takes the same lock on the folder of the list.
#include "platform/work_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/device.h"

static constexpr int kStatusLocked = 75;  // EX_TEMPFAIL, as the companion's refusal
static int folderLock = -1;               // held open until the process ends

// The folder's name for one line of text: a control character or invalid UTF-8 would
// drive the terminal or break the message box, so each such byte becomes U+FFFD.
static std::string PrintableFolder() {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return ".";
  std::string text;
  const auto* bytes = reinterpret_cast<const unsigned char*>(cwd);
  for (size_t i = 0; bytes[i] != 0;) {
    unsigned char c = bytes[i];
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && c >= 0x20 && c != 0x7F;
    for (size_t k = 1; valid && k < length; ++k) valid = (bytes[i + k] & 0xC0) == 0x80;
    if (valid && length == 2) valid = c >= 0xC2 && bytes[i + 1] >= 0xA0;  // no overlong form, no C1 control
    if (valid) {
      text.append(cwd + i, length);
      i += length;
    } else {
      text += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return text;
}

void HoldWorkFolder() {
  int fd;
  do fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  // A folder that cannot be read (search permission only) cannot be locked; the program
  // works there as it always did.
  if (fd < 0) return;
  int result;
  do result = flock(fd, LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  if (result == 0) {
    folderLock = fd;
    return;
  }
  if (errno != EWOULDBLOCK) {  // a file system without locks: as before, unlocked
    close(fd);
    return;
  }
  std::string folder = PrintableFolder();
  std::string line = "solberiantus: the list in " + folder + " is already open in another window\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  DeviceMessageBox(("Spis urodzin w folderze " + folder + " jest już otwarty w innym oknie.").c_str());
  DeviceExit(kStatusLocked, DevicePicture{nullptr, 0, 0});  // nothing was drawn
}
