// The driver file EGAVGA.BGI: which adapter it drives and the modes it offers.
//
// Format 1 (little-endian throughout):
//   offset  size  field
//   0       4     magic "SDRV"
//   4       2     format version, 1
//   6       2     file length in bytes, checksum included: 18 + 6 * modes
//   8       2     adapter number, 1 to 32767 (InitGraph hands it back through driver)
//   10      1     display shape across, e.g. 4 (of a 4:3 screen)
//   11      1     display shape down, e.g. 3
//   12      1     number of modes, 1 to 8
//   13      1     reserved, 0
//   14      6     each mode: width (2), height (2), colours (2); 1 to 32767 and 16
//   end-4   4     CRC-32 (as zip and PNG use) of every byte before it
// Anything else, a shorter or longer file included, is not a driver.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/crc32.h"

constexpr int kDriverMaxModes = 8;
constexpr size_t kDriverHeaderBytes = 14;
constexpr size_t kDriverModeBytes = 6;
constexpr size_t kDriverMaxBytes = kDriverHeaderBytes + kDriverModeBytes * kDriverMaxModes + 4;

struct DriverMode {
  int16_t width;
  int16_t height;
  uint16_t colours;
};

struct DriverInfo {
  int16_t adapter;
  uint8_t displayAcross;  // the screen's shape, for the pixel aspect of every mode
  uint8_t displayDown;
  int modeCount;
  DriverMode modes[kDriverMaxModes];
};

// false, with info untouched, when the bytes are not a valid driver.
bool DecodeDriver(const uint8_t* bytes, size_t size, DriverInfo* info);
// The file's bytes for info (which must be valid); returns their count. Used by mkdriver.
size_t EncodeDriver(const DriverInfo& info, uint8_t out[kDriverMaxBytes]);
// false when the file is missing, unreadable or invalid.
bool LoadDriver(const char* path, DriverInfo* info);
// The mode with the most pixels (the first of equals): the highest resolution.
int HighestMode(const DriverInfo& info);
