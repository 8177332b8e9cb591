// The window device: the canvas in an SDL window, keys from its events, the speaker
// through SDL audio.
//
// Design note: the window shows the canvas integer-scaled with nearest-neighbour pixels,
// letterboxed to keep the aspect. It is presented before every key wait, and inside
// pauses every kFrameNs (only the rows that changed are uploaded); presenting never waits for
// vsync. Keys are translated as their events are read and kept in order in a ring, so
// keys typed during a pause reach later key waits. A key wait blocks in SDL_WaitEvent;
// SDL's own SIGINT and SIGTERM handlers turn the signals into SDL_QUIT and wake that
// wait, so those signals are blocked in every thread but this one. SIGHUP (the terminal
// closed) is passed on as SIGTERM.
#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/device.h"
#include "platform/palette.h"
#include "platform/pause_clock.h"
#include "platform/sdl/break_signals.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"

static constexpr int64_t kFrameNs = 16 * kNsPerMs;  // presents inside pauses: about 60 a second
static constexpr int kRingSize = 256;                // far more keys than anyone types ahead
static constexpr int kSpeakerIdleMs = 2000;          // a key wait this long lets the audio output go

static SDL_Window* window = nullptr;
static SDL_Renderer* renderer = nullptr;
static SDL_Texture* texture = nullptr;
static int canvasWidth = 0;
static int canvasHeight = 0;
static std::vector<uint8_t> shown;  // the canvas as last presented
static int64_t lastPresentNs = INT64_MIN / 2;
static bool breakRaised = false;

static DeviceKey ring[kRingSize];
static int ringFirst = 0;
static int ringCount = 0;

static void PushKey(DeviceKey key) {
  if (ringCount == kRingSize) return;  // a full keyboard buffer drops the key
  ring[(ringFirst + ringCount) % kRingSize] = key;
  ++ringCount;
}

static bool PopKey(DeviceKey* key) {
  if (ringCount == 0) return false;
  *key = ring[ringFirst];
  ringFirst = (ringFirst + 1) % kRingSize;
  --ringCount;
  return true;
}

// Shows the texture, scaled and letterboxed.
static void Redraw() {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}

// Uploads rows first to last of the canvas as it was last presented.
static void Upload(int first, int last) {
  SDL_Rect rows{0, first, canvasWidth, last - first + 1};
  void* target = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, &rows, &target, &pitch) != 0) return;
  for (int y = first; y <= last; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + static_cast<ptrdiff_t>(y - first) * pitch);
    const uint8_t* source = shown.data() + static_cast<size_t>(y) * static_cast<size_t>(canvasWidth);
    for (int x = 0; x < canvasWidth; ++x) row[x] = 0xFF000000u | kPaletteRgb[source[x] & 15];
  }
  SDL_UnlockTexture(texture);
}

static void UploadAll() { Upload(0, canvasHeight - 1); }

// Shows the canvas; only the rows that changed since the last present are uploaded.
static void Present(const DevicePicture& picture) {
  const uint8_t* pixels = picture.pixels;
  if (window == nullptr || pixels == nullptr || picture.width != canvasWidth || picture.height != canvasHeight)
    return;
  size_t width = static_cast<size_t>(canvasWidth);
  int first = -1, last = -1;
  for (int y = 0; y < canvasHeight; ++y) {
    size_t at = static_cast<size_t>(y) * width;
    if (std::memcmp(pixels + at, shown.data() + at, width) == 0) continue;
    std::memcpy(shown.data() + at, pixels + at, width);
    if (first < 0) first = y;
    last = y;
  }
  if (first >= 0) Upload(first, last);
  Redraw();
  lastPresentNs = ClockNs();
}

static void ToggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Redraw();
}

static void HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:  // the close button, SIGINT or SIGTERM
      breakRaised = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        breakRaised = true;
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        SDL_ResetKeyboard();  // keys held while the focus goes are released, no modifier sticks
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Redraw();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      UploadAll();
      Redraw();
      break;
    case SDL_KEYDOWN: {
      DeviceKey key{};
      switch (TranslateKeyDown(event.key, &key)) {
        case KeyMeaning::kKey: PushKey(key); break;
        case KeyMeaning::kBreak: breakRaised = true; break;
        case KeyMeaning::kToggleFullscreen: ToggleFullscreen(); break;
        case KeyMeaning::kNothing: break;
      }
      break;
    }
    case SDL_TEXTINPUT: {
      uint8_t chars[SDL_TEXTINPUTEVENT_TEXT_SIZE];
      int n = TranslateText(event.text.text, chars, SDL_TEXTINPUTEVENT_TEXT_SIZE);
      for (int i = 0; i < n; ++i) PushKey({chars[i], 0});
      break;
    }
    default:
      break;
  }
}

static void PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleEvent(event);
}

// The largest whole scale at which the canvas fits the desktop; at least 1.
static int FittingScale(int width, int height) {
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
    bounds.w = mode.w;
    bounds.h = mode.h;
  }
  int scale = bounds.w / width < bounds.h / height ? bounds.w / width : bounds.h / height;
  return scale < 1 ? 1 : scale;
}

static bool OpenWindow(int width, int height) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // SDL's SIGINT and SIGTERM handlers are the break flag's: SDL_NO_SIGNAL_HANDLERS in the
  // environment would leave those signals killing the program in the middle of a delete.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "0", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // With no display SDL falls back to a driver that shows nothing; that is no adapter,
  // unless SDL_VIDEODRIVER asked for it.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && SDL_getenv("SDL_VIDEODRIVER") == nullptr) return false;
  int scale = FittingScale(width, height);
  window = SDL_CreateWindow("SOLBERIANTUS", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                            height * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return false;
  renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) return false;
  // Whole-number scaling of the canvas onto the window's real pixels, letterboxed.
  SDL_RenderSetLogicalSize(renderer, width, height);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (texture == nullptr) return false;
  canvasWidth = width;
  canvasHeight = height;
  shown.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  SDL_StartTextInput();
  SpeakerOpen();
  UploadAll();
  Redraw();
  return true;
}

// A closed terminal ends the program like SIGTERM, at the next key wait: killed at once it
// could leave a delete half done, with a record twice in the file.
static void OnHangUp(int) { kill(getpid(), SIGTERM); }

bool DeviceOpen(int16_t* width, int16_t* height) {
  UseFineTimerSlack();
  // A write past the file-size limit then fails and is rolled back (error 101); the
  // signal's default would kill the program with a torn record in the file.
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction hangUp{};
  hangUp.sa_handler = OnHangUp;
  sigemptyset(&hangUp.sa_mask);
  sigaction(SIGHUP, &hangUp, nullptr);
  sigset_t before;
  HoldBreakSignals(&before);  // the renderer's threads start now
  bool open = OpenWindow(*width, *height);
  if (!open) {
    SDL_Quit();
    window = nullptr;
  }
  ReleaseBreakSignals(&before);
  return open;
}

void DevicePresent(const DevicePicture& picture) { Present(picture); }

bool DeviceNextKey(DeviceKey* key) {
  for (;;) {
    if (breakRaised) return false;
    if (PopKey(key)) return true;
    SDL_Event event;
    if (SpeakerIdle()) {
      if (SDL_WaitEventTimeout(&event, kSpeakerIdleMs) != 0)
        HandleEvent(event);
      else
        SpeakerRelease();  // nothing has sounded for a while: no audio thread while idle
    } else if (SDL_WaitEvent(&event) != 0) {
      HandleEvent(event);
    } else {
      SDL_Delay(10);  // the event queue failed; try again without spinning
    }
  }
}

bool DeviceBreakRaised() {
  PumpEvents();
  return breakRaised;
}

void DeviceDiscardKeys() {
  PumpEvents();
  ringCount = 0;
}

void DeviceTone(uint16_t frequency) { SpeakerTone(frequency); }

void DevicePause(uint16_t milliseconds, const DevicePicture& picture) {
  int64_t deadline = PauseDeadline(milliseconds);
  for (;;) {
    PumpEvents();
    int64_t now = ClockNs();
    // A steady frame rate through every pause, also while the picture holds still (as at
    // the end of the farewell): only changed rows are uploaded, so a still frame costs little.
    if (now - lastPresentNs >= kFrameNs) {
      Present(picture);
      now = ClockNs();
    }
    if (now >= deadline) return;
    int64_t due = lastPresentNs + kFrameNs;
    SleepUntil(due < deadline ? due : deadline);
  }
}

void DeviceToday(uint16_t* year, uint16_t* month, uint16_t* day) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  *year = static_cast<uint16_t>(local.tm_year + 1900);
  *month = static_cast<uint16_t>(local.tm_mon + 1);
  *day = static_cast<uint16_t>(local.tm_mday);
}

void DeviceMessageBox(const char* text) {
  // with no display this fails at once, and the line on standard error has said it all
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "SOLBERIANTUS", text, nullptr);
}

void DeviceExit(int status, const DevicePicture&) {
  std::fflush(nullptr);
  SDL_Quit();
  _exit(status);
}
