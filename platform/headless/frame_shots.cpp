// The runner's --frames DIR: the canvas as a PNG at every pause, numbered from p0001.png.
#include "platform/headless/frame_shots.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/headless/headless.h"
#include "platform/headless/shot_png.h"

static std::string framesDir;  // empty: no frames wanted
static int frameCount = 0;

bool FramesStart(const std::string& dir, std::string* error) {
  if (dir.empty() || (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)) {
    *error = "cannot create " + dir;
    return false;
  }
  framesDir = dir;
  return true;
}

void FrameAtPause(const DevicePicture& picture) {
  if (framesDir.empty() || picture.pixels == nullptr) return;
  char name[32];
  std::snprintf(name, sizeof name, "/p%04d.png", ++frameCount);
  std::string path = framesDir + name;
  if (WriteShot(path.c_str(), picture.pixels, picture.width, picture.height)) return;
  std::fprintf(stderr, "solberiantus-headless: cannot write %s\n", path.c_str());
  std::fflush(nullptr);
  _exit(kStatusUsage);  // a runner file that cannot be written, like a shot
}
