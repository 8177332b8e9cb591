// Reads key scripts: blank-separated tokens, each one or more keys.
//
// Tokens: the named keys of kNamedKeys, ctrl-a to ctrl-z (1 to 26), ctrl-break, byte:N
// (one character, 0 to 255) and "text" (each byte of the text, with \" \\ and \xNN
// inside). Besides these, for tests that need time to pass between keys: wait:N (the
// runner's clock moves on N ms while the program waits for the next key), and # starts
// a comment that runs to the end of the line.
#include "platform/headless/key_script.h"

#include <cstring>

#include "record/hex_digits.h"

struct NamedKey {
  const char* name;
  uint8_t code;  // the character; 0 for an extended key
  uint8_t scan;  // an extended key's scan code
};

static constexpr NamedKey
    kNamedKeys
        [] =
            {
                {"enter", 13, 0},  // ordinary keys: one character
                {"esc", 27, 0},   {"bs", 8, 0},    {"tab", 9, 0},
                {"up", 0, 72},  // extended keys: 0, then the scan code
                {"down", 0, 80},  {"left", 0, 75}, {"right", 0, 77},
                {"home", 0, 71},  {"end", 0, 79},  {"pgup", 0, 73},
                {"pgdn", 0, 81},  {"ins", 0, 82},  {"del", 0, 83},
                {"f1", 0, 59},    {"f2", 0, 60},   {"f3", 0, 61},
                {"f4", 0, 62},    {"f5", 0, 63},   {"f6", 0, 64},
                {"f7", 0, 65},    {"f8", 0, 66},   {"f9", 0, 67},
                {"f10", 0, 68},   {"f11", 0, 133}, {"f12", 0, 134},
};

static bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

static void PutByte(std::vector<ScriptItem>* items, uint32_t c) {
  items->push_back({ScriptStep::kByte, c});
}

// A decimal number of at most 9 digits after prefix, at most limit; false otherwise.
static bool NumberAfter(const std::string& token, const char* prefix, uint32_t limit,
                        uint32_t* value) {
  size_t n = std::strlen(prefix);
  if (token.compare(0, n, prefix) != 0) return false;
  std::string digits = token.substr(n);
  if (digits.empty() || digits.size() > 9) return false;
  uint32_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  if (v > limit) return false;
  *value = v;
  return true;
}

static bool BareToken(const std::string& token, std::vector<ScriptItem>* items) {
  for (const NamedKey& key : kNamedKeys) {
    if (token != key.name) continue;
    PutByte(items, key.code);
    if (key.code == 0) PutByte(items, key.scan);
    return true;
  }
  if (token == "ctrl-break") {
    items->push_back({ScriptStep::kBreak, 0});
    return true;
  }
  if (token.size() == 6 && token.compare(0, 5, "ctrl-") == 0 && token[5] >= 'a' &&
      token[5] <= 'z') {
    PutByte(items, static_cast<uint32_t>(token[5] - 'a' + 1));
    return true;
  }
  uint32_t value = 0;
  if (NumberAfter(token, "byte:", 255, &value)) {
    PutByte(items, value);
    return true;
  }
  if (NumberAfter(token, "wait:", 3600000, &value)) {
    items->push_back({ScriptStep::kWait, value});
    return true;
  }
  return false;
}

// The quoted text starting at script[*at] == '"'; leaves *at after the closing quote.
static bool QuotedToken(const std::string& script, size_t* at, std::vector<ScriptItem>* items,
                        std::string* error) {
  size_t i = *at + 1;
  while (i < script.size() && script[i] != '"') {
    char c = script[i];
    if (c != '\\') {
      PutByte(items, static_cast<uint8_t>(c));
      ++i;
      continue;
    }
    char next = i + 1 < script.size() ? script[i + 1] : '\0';
    if (next == '"' || next == '\\') {
      PutByte(items, static_cast<uint8_t>(next));
      i += 2;
    } else if (next == 'x' && i + 3 < script.size() && HexDigitValue(script[i + 2]) >= 0 &&
               HexDigitValue(script[i + 3]) >= 0) {
      PutByte(items, static_cast<uint32_t>(HexDigitValue(script[i + 2]) * 16 +
                                           HexDigitValue(script[i + 3])));
      i += 4;
    } else {
      *error = "bad escape in quoted text (use \\\" \\\\ or \\xNN)";
      return false;
    }
  }
  if (i >= script.size()) {
    *error = "quoted text without its closing quote";
    return false;
  }
  *at = i + 1;
  if (*at < script.size() && !IsBlank(script[*at])) {
    *error = "quoted text must be followed by a blank";
    return false;
  }
  return true;
}

bool ParseKeyScript(const std::string& script, std::vector<ScriptItem>* items, std::string* error) {
  size_t at = 0;
  while (at < script.size()) {
    if (IsBlank(script[at])) {
      ++at;
    } else if (script[at] == '#') {
      while (at < script.size() && script[at] != '\n') ++at;
    } else if (script[at] == '"') {
      if (!QuotedToken(script, &at, items, error)) return false;
    } else {
      size_t end = at;
      while (end < script.size() && !IsBlank(script[end])) ++end;
      std::string token = script.substr(at, end - at);
      if (!BareToken(token, items)) {
        *error = "unknown key token '" + token + "'";
        return false;
      }
      at = end;
    }
  }
  return true;
}
