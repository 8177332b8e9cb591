// Setting up the scripted device behind the headless runner (used by its main and the
// benchmarks); the device itself is reached through platform/device.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/key_script.h"

struct HeadlessSettings {
  std::vector<ScriptItem> script;  // the keys, pressed one per keyboard read
  int16_t width = 640;             // the canvas DeviceOpen gives
  int16_t height = 480;
  uint16_t year = 1980;  // the date DeviceToday gives
  uint16_t month = 1;
  uint16_t day = 1;
  bool realtime = false;   // pauses really wait; otherwise only the runner's clock moves
  std::string shotsDir;    // PNG of the canvas at every key wait and at the end; empty: none
  std::string audioPath;   // WAV of the speaker; empty: none
  std::string tracePath;   // the trace, opened by the runner's main (for its messages)
  int64_t breakAtMs = -1;  // Ctrl+Break when the runner's clock reaches this; -1: never
};

// Takes the settings, opens the WAV file and catches SIGINT and SIGTERM; false with a
// message in error when the WAV file cannot be written.
bool HeadlessStart(const HeadlessSettings& settings, std::string* error);

// The runner's exit statuses besides the program's own.
constexpr int kStatusEndOfScript = 250;  // the program waited for a key after the last one
constexpr int kStatusUsage = 64;  // bad option, or a runner file that cannot be read or written
