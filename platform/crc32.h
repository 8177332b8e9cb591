// The common reflected CRC-32, which guards the driver and font files against damage.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t Crc32(const uint8_t* bytes, size_t size);
