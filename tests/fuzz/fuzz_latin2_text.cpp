// Fuzz target: any list bytes converted to UTF-8 whole (eight plain bytes at a time) give
// the same text as byte by byte, printable on one line; the JSON form differs only by a
// backslash before each quote and backslash.
#include <cstdint>
#include <span>
#include <string>

#include "cli/text/latin2.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  std::string whole = Latin2ToUtf8(bytes);
  std::string byByte, jsonByByte;
  for (uint8_t byte : bytes) {
    std::string one = Latin2ToUtf8(std::span<const uint8_t>(&byte, 1));
    byByte += one;
    jsonByByte += (byte == '"' || byte == '\\' ? "\\" : "") + one;
  }
  FuzzCheck(whole == byByte, "the whole conversion differs from the byte by byte one");
  FuzzCheck(PrintableUtf8(whole) == whole, "the conversion gave a control character or bad UTF-8");
  std::string json(size * 3, '\0');
  json.resize(static_cast<size_t>(Latin2ToJsonText(bytes, json.data()) - json.data()));
  FuzzCheck(json == jsonByByte, "the JSON form differs from the byte by byte one");
  return 0;
}
