// FNV-1a, 64 bits: the one short hash that the companion keeps in its files and names.
#pragma once

#include <cstdint>
#include <string_view>

constexpr uint64_t kFnvOffset = 0xCBF29CE484222325u;
constexpr uint64_t kFnvPrime = 0x100000001B3u;

// hash with bytes mixed in, byte by byte; start from kFnvOffset.
constexpr uint64_t Fnv1aMix(uint64_t hash, std::string_view bytes) {
  for (char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * kFnvPrime;
  return hash;
}

constexpr uint64_t Fnv1a64(std::string_view bytes) { return Fnv1aMix(kFnvOffset, bytes); }
