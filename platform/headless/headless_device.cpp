// The scripted device: keys from the script, the canvas into PNG shots, the speaker into
// a WAV file, and a clock of its own.
//
// Design note: the runner's clock is virtual unless --realtime is given: a pause moves it
// on without waiting, a key wait takes no time. Everything timed (the WAV samples, the
// break time) is measured on that clock, so a run gives the same files however busy the
// machine is. With --realtime the clock is the monotonic clock since the start.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/device.h"
#include "platform/headless/frame_shots.h"
#include "platform/headless/headless.h"
#include "platform/headless/shot_png.h"
#include "platform/headless/wav_file.h"
#include "platform/pause_clock.h"
#include "platform/tone.h"
#include "platform/trace.h"

static HeadlessSettings settings;
static size_t nextItem = 0;                    // the script's next step
static bool scriptBreak = false;               // a ctrl-break token was reached
static volatile sig_atomic_t signalBreak = 0;  // SIGINT, SIGTERM or SIGHUP arrived
static int64_t virtualNs = 0;                  // the runner's clock without --realtime
static int64_t realStartNs = 0;                // the monotonic clock at the start, for --realtime
static int shotCount = 0;
static DevicePicture shown{};  // the canvas as last presented, for the shot at the script's end

static void OnSignal(int) { signalBreak = 1; }

static int64_t RunnerNs() { return settings.realtime ? ClockNs() - realStartNs : virtualNs; }

static bool BreakRaised() {
  return signalBreak != 0 || scriptBreak ||
         (settings.breakAtMs >= 0 && RunnerNs() >= settings.breakAtMs * kNsPerMs);
}

// The WAV file catches up with the runner's clock.
static void RecordSpeaker() {
  if (!WavIsOpen()) return;
  int64_t ns = RunnerNs();
  WavRenderTo(ns / kNsPerSecond * kToneSampleRate +
              ns % kNsPerSecond * kToneSampleRate / kNsPerSecond);
}

[[noreturn]] static void Fail(const std::string& message) {
  std::fprintf(stderr, "solberiantus-headless: %s\n", message.c_str());
  std::fflush(nullptr);
  _exit(kStatusUsage);
}

static void Shoot(const char* name, const DevicePicture& picture) {
  if (settings.shotsDir.empty() || picture.pixels == nullptr) return;
  std::string path = settings.shotsDir + "/" + name;
  if (!WriteShot(path.c_str(), picture.pixels, picture.width, picture.height))
    Fail("cannot write " + path);
}

[[noreturn]] static void Finish(int status, const DevicePicture& picture) {
  Shoot("exit.png", picture);
  RecordSpeaker();
  bool recorded = WavClose();
  bool traced = TraceClose();
  // Mended: a trace or WAV file that could not be written ends the runner with 64, as its help says.
  if (!recorded) Fail("cannot write " + settings.audioPath);
  if (!traced) Fail("cannot write " + settings.tracePath);
  std::fflush(nullptr);
  _exit(status);
}

bool HeadlessStart(const HeadlessSettings& given, std::string* error) {
  settings = given;
  nextItem = 0;  // a new script starts from its first key
  scriptBreak = false;
  realStartNs = ClockNs();
  if (settings.realtime) UseFineTimerSlack();
  if (!settings.shotsDir.empty() && mkdir(settings.shotsDir.c_str(), 0777) != 0 &&
      errno != EEXIST) {
    *error = "cannot create " + settings.shotsDir;
    return false;
  }
  if (!settings.audioPath.empty() && !WavOpen(settings.audioPath.c_str())) {
    *error = "cannot write " + settings.audioPath;
    return false;
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Mended: a closed terminal (SIGHUP) breaks in at the next key wait, never in the middle of a delete.
  sigaction(SIGHUP, &action, nullptr);
  // Mended: past the file-size limit a write fails and is rolled back (101) instead of killing mid-record.
  signal(SIGXFSZ, SIG_IGN);
  return true;
}

bool DeviceOpen(int16_t* width, int16_t* height) {
  *width = settings.width;
  *height = settings.height;
  return true;
}

void DevicePresent(const DevicePicture& picture) {
  shown = picture;
  char name[32];
  std::snprintf(name, sizeof name, "%04d.png", ++shotCount);
  Shoot(name, picture);
}

bool DeviceNextKey(DeviceKey* key) {
  for (;;) {
    if (BreakRaised()) return false;
    if (nextItem >= settings.script.size()) {
      Trace("EndOfScript");
      Finish(kStatusEndOfScript, shown);  // nothing is drawn between a present and its key wait
    }
    const ScriptItem& item = settings.script[nextItem++];
    switch (item.step) {
      case ScriptStep::kWait:
        if (settings.realtime) {
          int64_t deadline = ClockNs() + item.value * kNsPerMs;
          while (!SleepUntilSignal(deadline) && !BreakRaised()) {
          }
        } else {
          virtualNs += item.value * kNsPerMs;
        }
        break;
      case ScriptStep::kBreak: scriptBreak = true; break;
      case ScriptStep::kByte:
        key->code = static_cast<uint8_t>(item.value);
        key->scan = 0;
        // Mended: a 0 that ends the script is one key, then the end of the script (it gave 0 twice).
        key->alone = key->code == 0 && nextItem >= settings.script.size();
        // A 0 carries the next character as its scan code, as the keyboard gives them;
        // a 0 with no character after it carries 0.
        if (key->code == 0 && nextItem < settings.script.size() &&
            settings.script[nextItem].step == ScriptStep::kByte)
          key->scan = static_cast<uint8_t>(settings.script[nextItem++].value);
        return true;
    }
  }
}

bool DeviceBreakRaised() { return BreakRaised(); }

// Script keys are pressed only when the program reads the keyboard, so none is ever queued.
void DeviceDiscardKeys() {}

void DeviceTone(uint16_t frequency) {
  RecordSpeaker();
  WavSetFrequency(frequency);
}

void DevicePause(uint16_t milliseconds, const DevicePicture& picture) {
  FrameAtPause(picture);  // --frames: the canvas as the pause begins
  if (settings.realtime)
    SleepUntil(PauseDeadline(milliseconds));
  else
    virtualNs += milliseconds * kNsPerMs;
}

void DeviceToday(uint16_t* year, uint16_t* month, uint16_t* day) {
  *year = settings.year;
  *month = settings.month;
  *day = settings.day;
}

void DeviceMessageBox(const char*) {}  // the runner has no display: standard error says it

void DeviceExit(int status, const DevicePicture& picture) { Finish(status, picture); }
