// solberiantus-headless: the whole program on the scripted device, for tests and tools.
//
// Options beyond the documented set, all additions: --audio FILE.wav (the speaker as a
// mono 16-bit 44100 Hz WAV in the runner's time), --break-at-ms N (Ctrl+Break is pressed
// when the runner's clock reaches N ms, e.g. during the intro), --frames DIR (the canvas
// as DIR/p0001.png, p0002.png, ... at every pause: the animations' frames), --help.
// --keys and --keys-file may be given more than once; their scripts run in the order given.
// A bad option or value, a key file that cannot be read and a runner file that cannot be
// written end the runner with status 64 and a message on standard error.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless/frame_shots.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/trace.h"

static constexpr const char* kUsage =
    "usage: solberiantus-headless [--keys SCRIPT] [--keys-file FILE] [--today YYYY-MM-DD]\n"
    "         [--canvas WxH] [--trace FILE] [--shots DIR] [--realtime] [--audio FILE.wav]\n"
    "         [--break-at-ms N] [--frames DIR]\n"
    "Key tokens: enter esc bs tab up down left right home end pgup pgdn ins del f1..f12\n"
    "  ctrl-a..ctrl-z ctrl-break byte:N \"text\" (with \\\" \\\\ \\xNN) wait:N, # comment\n";

[[noreturn]] static void UsageError(const std::string& message) {
  std::fprintf(stderr, "solberiantus-headless: %s\n%s", message.c_str(), kUsage);
  std::exit(kStatusUsage);
}

// A decimal number from min to max, the whole text.
static bool ParseNumber(const std::string& text, long min, long max, long* value) {
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < min || v > max) return false;
  *value = v;
  return true;
}

static bool IsLeap(long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// YYYY-MM-DD, a real date of the years 1 to 9999.
static bool ParseDate(const std::string& text, HeadlessSettings* settings) {
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  long year = 0, month = 0, day = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!ParseNumber(text.substr(0, 4), 1, 9999, &year) ||
      !ParseNumber(text.substr(5, 2), 1, 12, &month) ||
      !ParseNumber(text.substr(8, 2), 1, kDays[month - 1], &day))
    return false;
  if (month == 2 && day == 29 && !IsLeap(year)) return false;
  settings->year = static_cast<uint16_t>(year);
  settings->month = static_cast<uint16_t>(month);
  settings->day = static_cast<uint16_t>(day);
  return true;
}

static bool ParseCanvas(const std::string& text, HeadlessSettings* settings) {
  static constexpr long kLargest = 4096;  // far beyond any adapter, still a sane allocation
  size_t x = text.find('x');
  long width = 0, height = 0;
  if (x == std::string::npos || !ParseNumber(text.substr(0, x), 1, kLargest, &width) ||
      !ParseNumber(text.substr(x + 1), 1, kLargest, &height))
    return false;
  settings->width = static_cast<int16_t>(width);
  settings->height = static_cast<int16_t>(height);
  return true;
}

static void AddScript(const std::string& script, HeadlessSettings* settings) {
  std::string error;
  if (!ParseKeyScript(script, &settings->script, &error)) UsageError(error);
}

static void SystemDate(HeadlessSettings* settings) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  settings->year = static_cast<uint16_t>(local.tm_year + 1900);
  settings->month = static_cast<uint16_t>(local.tm_mon + 1);
  settings->day = static_cast<uint16_t>(local.tm_mday);
}

int main(int argc, char** argv) {
  HeadlessSettings settings;
  SystemDate(&settings);
  std::string tracePath;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--realtime") {
      settings.realtime = true;
      continue;
    }
    if (option == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc)
      UsageError(option.compare(0, 2, "--") == 0 ? option + " needs a value"
                                                 : "unknown argument '" + option + "'");
    std::string value = argv[++i];
    long number = 0;
    if (option == "--keys") {
      AddScript(value, &settings);
    } else if (option == "--keys-file") {
      std::ifstream file(value, std::ios::binary);
      if (!file) UsageError("cannot read " + value);
      std::stringstream text;
      text << file.rdbuf();
      AddScript(text.str(), &settings);
    } else if (option == "--today") {
      if (!ParseDate(value, &settings))
        UsageError("--today wants a real date YYYY-MM-DD, not '" + value + "'");
    } else if (option == "--canvas") {
      if (!ParseCanvas(value, &settings))
        UsageError("--canvas wants WxH, 1 to 4096 each, not '" + value + "'");
    } else if (option == "--trace") {
      tracePath = value;
    } else if (option == "--shots") {
      settings.shotsDir = value;
    } else if (option == "--audio") {
      settings.audioPath = value;
    } else if (option == "--break-at-ms") {
      if (!ParseNumber(value, 0, 999999999, &number))
        UsageError("--break-at-ms wants milliseconds, not '" + value + "'");
      settings.breakAtMs = number;
    } else if (option == "--frames") {
      std::string error;
      if (!FramesStart(value, &error)) UsageError(error);
    } else {
      UsageError("unknown option '" + option + "'");
    }
  }
  if (!tracePath.empty() && !TraceOpen(tracePath.c_str())) UsageError("cannot write " + tracePath);
  settings.tracePath = tracePath;
  std::string error;
  if (!HeadlessStart(settings, &error)) UsageError(error);
  ExitProgram(ProgramMain());  // it never returns
}
