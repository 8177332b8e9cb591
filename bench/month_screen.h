// For the month view's benchmarks: a scratch folder for their data files, and the screen
// opened on the headless device, as the program opens it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/activities.h"
#include "platform/headless/headless.h"

// A new folder named for the benchmark and this process, in the temporary folder.
inline std::string MakeScratchFolder(const char* name) {
  std::string folder = (std::filesystem::temp_directory_path() /
                        ("sol-bench-" + std::string(name) + "-" + std::to_string(getpid())))
                           .string();
  std::filesystem::create_directories(folder);
  return folder;
}

// The headless device started and the screen opened, the driver and font found in the
// source tree's bgi/.
inline void OpenHeadlessScreen() {
  if (chdir(SOL_SOURCE_DIR) != 0) std::perror("chdir");
  HeadlessSettings settings;
  std::string error;
  if (!HeadlessStart(settings, &error)) std::fprintf(stderr, "%s\n", error.c_str());
  OpenScreen();
}
