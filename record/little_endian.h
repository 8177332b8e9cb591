// Little-endian numbers in the disk forms (the list's records, the driver and font files,
// the runner's WAV header), read and written byte by byte.
#pragma once

#include <cstdint>

inline uint16_t GetLe16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

inline uint32_t GetLe32(const uint8_t* at) {
  return GetLe16(at) | (uint32_t{GetLe16(at + 2)} << 16);
}

inline void PutLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutLe32(uint8_t* at, uint32_t value) {
  PutLe16(at, static_cast<uint16_t>(value & 0xFFFF));
  PutLe16(at + 2, static_cast<uint16_t>(value >> 16));
}
