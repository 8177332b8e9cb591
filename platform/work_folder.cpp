// One window per list: flock on the current folder itself, so that no lock file is
// needed. The companion (cli/listfile/lock.h) takes the same lock on the folder of the list.
#include "platform/work_folder.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "fileio/file_io.h"
#include "fileio/printable_utf8.h"
#include "platform/device.h"

static constexpr int kStatusLocked = 75;  // EX_TEMPFAIL, as the companion's refusal
static int folderLock = -1;               // held open until the process ends

// The folder's name for one line of text: a control character or invalid UTF-8 would
// drive the terminal or break the message box.
static std::string PrintableFolder() {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return ".";
  return PrintableUtf8(cwd);
}

void HoldWorkFolder() {
  int fd;
  int error = LockFolder(".", &fd);
  if (error == 0) {
    folderLock = fd;
    return;
  }
  // A folder that cannot be read (search permission only) cannot be locked, nor one on a
  // file system without locks; the program works there as it always did, unlocked.
  if (error != EWOULDBLOCK) return;
  std::string folder = PrintableFolder();
  std::string line = "solberiantus: " + HeldElsewhere(folder) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  DeviceMessageBox(
      ("Spis urodzin w folderze " + folder + " jest już otwarty w innym oknie.").c_str());
  DeviceExit(kStatusLocked, DevicePicture{nullptr, 0, 0});  // nothing was drawn
}
