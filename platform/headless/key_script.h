// The runner's key script: tokens read into the bytes the keyboard gives, in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ScriptStep : uint8_t {
  kByte,   // one character reaches the keyboard (an extended key is two: 0, then the scan code)
  kBreak,  // Ctrl+Break is pressed
  kWait,   // the runner's clock moves on value milliseconds before the next step
};

struct ScriptItem {
  ScriptStep step;
  uint32_t value;  // the character, or the milliseconds of a wait
};

// Appends the script's steps to items; false with a message in error on a bad token.
bool ParseKeyScript(const std::string& script, std::vector<ScriptItem>* items, std::string* error);
