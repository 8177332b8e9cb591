// Writes the driver file (bgi/EGAVGA.BGI) for the adapter described below.
//
// Usage: mkdriver OUTPUT. The file written is checked by the kernel's own loader before
// the tool reports success.
#include <cstdio>

#include "platform/driver.h"

static constexpr int16_t kAdapter = 9;       // the number InitGraph reports for a VGA adapter
static constexpr uint8_t kScreenAcross = 4;  // every mode fills a 4:3 screen
static constexpr uint8_t kScreenDown = 3;

static constexpr DriverMode kModes[] = {
    // width height colours
    {640, 200, 16},  // mode 0: low resolution, tall pixels
    {640, 350, 16},  // mode 1: medium resolution
    {640, 480, 16},  // mode 2: high resolution, square pixels; the one InitGraph picks
};

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdriver OUTPUT\n");
    return 2;
  }
  DriverInfo info{};
  info.adapter = kAdapter;
  info.displayAcross = kScreenAcross;
  info.displayDown = kScreenDown;
  info.modeCount = static_cast<int>(sizeof kModes / sizeof kModes[0]);
  for (int m = 0; m < info.modeCount; ++m) info.modes[m] = kModes[m];

  uint8_t bytes[kDriverMaxBytes];
  size_t size = EncodeDriver(info, bytes);
  std::FILE* file = std::fopen(argv[1], "wb");
  bool written = file != nullptr && std::fwrite(bytes, 1, size, file) == size;
  if (file != nullptr && std::fclose(file) != 0) written = false;
  DriverInfo check{};
  if (!written || !LoadDriver(argv[1], &check)) {
    std::fprintf(stderr, "mkdriver: %s not written\n", argv[1]);
    return 1;
  }
  std::printf("%s: %zu bytes, %d modes\n", argv[1], size, info.modeCount);
  return 0;
}
