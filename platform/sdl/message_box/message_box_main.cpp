// solberiantus-message: one message box in the window program's own toolkit, for the
// launcher, which has no window of its own to say why the program could not start or
// ended with an error when no terminal shows its lines. Each argument is one line.
//
// The lines carry paths and texts from outside (a folder's name), so each is shown only
// as printable UTF-8: control characters and bytes that are not UTF-8 become U+FFFD.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <string_view>

static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
static size_t SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto follows = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return follows(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!follows(1) || !follows(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && byte(1) >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!follows(1) || !follows(2) || !follows(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// The line with every control character (C0, DEL, C1) and every ill-formed byte replaced.
static std::string PrintableLine(std::string_view line) {
  std::string shown;
  while (!line.empty()) {
    size_t length = SequenceLength(line);
    unsigned char lead = static_cast<unsigned char>(line[0]);
    bool control = lead < 0x20 || lead == 0x7F ||
                   (length == 2 && lead == 0xC2 && static_cast<unsigned char>(line[1]) < 0xA0);
    if (length == 0 || control) {
      shown += kReplacement;
      line.remove_prefix(length == 0 ? 1 : length);
    } else {
      shown += line.substr(0, length);
      line.remove_prefix(length);
    }
  }
  return shown;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: solberiantus-message LINE...\n", stderr);
    return 64;
  }
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += '\n';
    text += PrintableLine(argv[i]);
  }
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "SOLBERIANTUS", text.c_str(), nullptr) != 0) {
    std::fprintf(stderr, "solberiantus: no message box could be shown: %s\n",
                 PrintableLine(SDL_GetError()).c_str());
    return 1;
  }
  return 0;
}
