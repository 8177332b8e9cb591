// Reads, checks and writes the driver file, field by field.
#include "platform/driver.h"

#include <cstdio>
#include <cstring>

#include "record/little_endian.h"

static constexpr uint8_t kMagic[4] = {'S', 'D', 'R', 'V'};
static constexpr uint16_t kVersion = 1;
static constexpr uint16_t kColours = 16;  // the kernel draws colour numbers 0 to 15 only

static bool InRange(uint16_t value) { return value >= 1 && value <= 32767; }

bool DecodeDriver(const uint8_t* bytes, size_t size, DriverInfo* info) {
  if (size < kDriverHeaderBytes + 4 || size > kDriverMaxBytes) return false;
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return false;
  if (GetLe16(bytes + 4) != kVersion || GetLe16(bytes + 6) != size) return false;
  int count = bytes[12];
  if (count < 1 || count > kDriverMaxModes || bytes[13] != 0) return false;
  if (size != kDriverHeaderBytes + kDriverModeBytes * static_cast<size_t>(count) + 4) return false;
  if (GetLe32(bytes + size - 4) != Crc32(bytes, size - 4)) return false;
  DriverInfo read{};
  uint16_t adapter = GetLe16(bytes + 8);
  if (!InRange(adapter) || bytes[10] == 0 || bytes[11] == 0) return false;
  read.adapter = static_cast<int16_t>(adapter);
  read.displayAcross = bytes[10];
  read.displayDown = bytes[11];
  read.modeCount = count;
  for (int m = 0; m < count; ++m) {
    const uint8_t* p = bytes + kDriverHeaderBytes + kDriverModeBytes * static_cast<size_t>(m);
    uint16_t width = GetLe16(p), height = GetLe16(p + 2), colours = GetLe16(p + 4);
    if (!InRange(width) || !InRange(height) || colours != kColours) return false;
    read.modes[m] = {static_cast<int16_t>(width), static_cast<int16_t>(height), colours};
  }
  *info = read;
  return true;
}

size_t EncodeDriver(const DriverInfo& info, uint8_t out[kDriverMaxBytes]) {
  size_t size = kDriverHeaderBytes + kDriverModeBytes * static_cast<size_t>(info.modeCount) + 4;
  std::memcpy(out, kMagic, sizeof kMagic);
  PutLe16(out + 4, kVersion);
  PutLe16(out + 6, static_cast<uint16_t>(size));
  PutLe16(out + 8, static_cast<uint16_t>(info.adapter));
  out[10] = info.displayAcross;
  out[11] = info.displayDown;
  out[12] = static_cast<uint8_t>(info.modeCount);
  out[13] = 0;
  for (int m = 0; m < info.modeCount; ++m) {
    uint8_t* p = out + kDriverHeaderBytes + kDriverModeBytes * static_cast<size_t>(m);
    PutLe16(p, static_cast<uint16_t>(info.modes[m].width));
    PutLe16(p + 2, static_cast<uint16_t>(info.modes[m].height));
    PutLe16(p + 4, info.modes[m].colours);
  }
  uint32_t crc = Crc32(out, size - 4);
  PutLe32(out + size - 4, crc);
  return size;
}

bool LoadDriver(const char* path, DriverInfo* info) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  uint8_t bytes[kDriverMaxBytes + 1];  // one more, so an overlong file is seen as such
  size_t size = std::fread(bytes, 1, sizeof bytes, file);
  bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  return !readFailed && DecodeDriver(bytes, size, info);
}

int HighestMode(const DriverInfo& info) {
  int best = 0;
  for (int m = 1; m < info.modeCount; ++m) {
    long pixels = long{info.modes[m].width} * info.modes[m].height;
    if (pixels > long{info.modes[best].width} * info.modes[best].height) best = m;
  }
  return best;
}
