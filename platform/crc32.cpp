// The common reflected CRC-32 (polynomial 0xEDB88320), bit by bit: the files are small.
#include "platform/crc32.h"

static constexpr uint32_t kPolynomial = 0xEDB88320u;

uint32_t Crc32(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (kPolynomial & (0u - (crc & 1u)));
  }
  return ~crc;
}
