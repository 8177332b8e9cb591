// Fuzz target: the driver-file decoder on any bytes, then on the same bytes with the length
// field and checksum made right; whatever decodes must encode back to the very same bytes.
#include <cstdint>
#include <cstring>

#include "platform/driver.h"
#include "tests/fuzz/fuzz_check.h"

static void PutWord(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>(value >> 8);
}

static void CheckDecoded(const uint8_t* bytes, size_t size) {
  DriverInfo info;
  std::memset(&info, 0x5A, sizeof info);
  DriverInfo before = info;
  if (!DecodeDriver(bytes, size, &info)) {
    FuzzCheck(std::memcmp(&info, &before, sizeof info) == 0, "a rejected driver changed its info");
    return;
  }
  FuzzCheck(info.modeCount >= 1 && info.modeCount <= kDriverMaxModes, "a mode count out of range");
  for (int m = 0; m < info.modeCount; ++m)
    FuzzCheck(info.modes[m].width >= 1 && info.modes[m].height >= 1 && info.modes[m].colours == 16,
              "a mode out of range");
  int best = HighestMode(info);
  FuzzCheck(best >= 0 && best < info.modeCount, "the highest mode is not one of the modes");
  uint8_t again[kDriverMaxBytes];
  size_t count = EncodeDriver(info, again);
  FuzzCheck(count == size && std::memcmp(again, bytes, size) == 0,
            "a decoded driver does not encode back to its bytes");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckDecoded(data, size);
  if (size < kDriverHeaderBytes + 4 || size > kDriverMaxBytes) return 0;
  uint8_t fixed[kDriverMaxBytes];
  std::memcpy(fixed, data, size);
  PutWord(fixed + 6, static_cast<uint16_t>(size));
  uint32_t crc = Crc32(fixed, size - 4);
  PutWord(fixed + size - 4, static_cast<uint16_t>(crc & 0xFFFF));
  PutWord(fixed + size - 2, static_cast<uint16_t>(crc >> 16));
  CheckDecoded(fixed, size);
  return 0;
}
