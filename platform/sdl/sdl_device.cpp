// The window device: the canvas in an SDL window, keys from its events, the speaker
// through SDL audio.
//
// Design note: the window shows the canvas letterboxed to keep its shape, at the largest
// whole scale with nearest-neighbour pixels where that serves, else (and always in
// fullscreen) as a sharp picture of the largest size (sharp_scale.cpp), unless
// SOLBERIANTUS_WHOLE_PIXELS=1 asks for whole pixels only. The picture is presented before
// every key wait, and inside pauses on a fixed beat of 60 a second from the start of a run
// of pauses (only the rows that changed are uploaded); presenting never waits for vsync.
// The audio output is not opened before the first frame: the first key wait that has to
// block opens it, or the first tone. Keys are translated as their events are read and
// kept in order in a ring, so keys typed during a pause reach later key waits. A key wait
// blocks in SDL_WaitEvent; SDL's own SIGINT and SIGTERM handlers turn the signals into
// SDL_QUIT and wake that wait, so those signals are blocked in every thread but this one.
// SIGHUP (the terminal closed) is passed on as SIGTERM.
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
#include "platform/sdl/sharp_scale.h"
#include "platform/sdl/x_errors.h"

static constexpr int64_t kFramesPerSecond = 60;  // presents inside pauses
static constexpr int kRingSize = 256;            // far more keys than anyone types ahead
static constexpr int kSpeakerIdleMs = 2000;      // a key wait this long lets the audio output go

static SDL_Window* window = nullptr;
static SDL_Renderer* renderer = nullptr;
static SDL_Texture* texture = nullptr;       // the canvas, one texel a pixel
static SDL_Texture* sharpTexture = nullptr;  // the sharp picture, one texel a screen pixel
static PictureFit fit{};
static SDL_Rect where{};          // the picture in the window's pixels
static bool wholePixels = false;  // SOLBERIANTUS_WHOLE_PIXELS=1
static int canvasWidth = 0;
static int canvasHeight = 0;
static std::vector<uint8_t> shown;  // the canvas as last presented
static int64_t beatStartNs = 0;     // the beat of presents inside a run of pauses starts here
static int64_t beatCount = 0;       // presents due on it so far
static int64_t lastPauseEndNs = INT64_MIN / 2;
static int64_t lastPresentNs = INT64_MIN / 2;
static bool speakerTried = false;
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

// Shows the picture, letterboxed.
static void Redraw() {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, fit.sharp ? sharpTexture : texture, nullptr, &where);
  SDL_RenderPresent(renderer);
}

// Uploads rows first to last of the canvas as it was last presented, into the picture shown.
static void Upload(int first, int last) {
  void* target = nullptr;
  int pitch = 0;
  if (fit.sharp) {
    int top = 0, bottom = 0;
    SharpRowsOf(first, last, &top, &bottom);
    if (bottom < top) return;
    SDL_Rect rows{0, top, fit.width, bottom - top + 1};
    if (SDL_LockTexture(sharpTexture, &rows, &target, &pitch) != 0) return;
    SharpRender(shown.data(), top, bottom, target, pitch);
    SDL_UnlockTexture(sharpTexture);
    return;
  }
  SDL_Rect rows{0, first, canvasWidth, last - first + 1};
  if (SDL_LockTexture(texture, &rows, &target, &pitch) != 0) return;
  for (int y = first; y <= last; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) +
                                            static_cast<ptrdiff_t>(y - first) * pitch);
    const uint8_t* source =
        shown.data() + static_cast<size_t>(y) * static_cast<size_t>(canvasWidth);
    for (int x = 0; x < canvasWidth; ++x) row[x] = 0xFF000000u | kPaletteRgb[source[x] & 15];
  }
  SDL_UnlockTexture(texture);
}

static void UploadAll() { Upload(0, canvasHeight - 1); }

// Fits the picture to the window as it now is (its size, fullscreen or not).
static void Relayout() {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return;
  bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  PictureFit next = FitPicture(canvasWidth, canvasHeight, width, height, fullscreen, wholePixels);
  if (next.sharp && (!fit.sharp || next.width != fit.width || next.height != fit.height ||
                     sharpTexture == nullptr)) {
    if (sharpTexture != nullptr) SDL_DestroyTexture(sharpTexture);
    sharpTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, next.width, next.height);
    if (sharpTexture == nullptr)
      next = FitPicture(canvasWidth, canvasHeight, width, height, false, true);
  }
  if (next.sharp) SharpSetSize(canvasWidth, canvasHeight, next.width, next.height);
  fit = next;
  where = {(width - fit.width) / 2, (height - fit.height) / 2, fit.width,
           fit.height};  // centred, maybe cut at both sides
  UploadAll();
}

// Shows the canvas; only the rows that changed since the last present are uploaded.
static void Present(const DevicePicture& picture) {
  const uint8_t* pixels = picture.pixels;
  if (window == nullptr || pixels == nullptr || picture.width != canvasWidth ||
      picture.height != canvasHeight)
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
  Relayout();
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
      } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Relayout();
        Redraw();
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        Redraw();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      Relayout();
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
      uint8_t chars[2 * SDL_TEXTINPUTEVENT_TEXT_SIZE];  // "¼" in two bytes is "1/4" in three
      int n = TranslateText(event.text.text, chars, 2 * SDL_TEXTINPUTEVENT_TEXT_SIZE);
      for (int i = 0; i < n; ++i) PushKey({chars[i], 0});
      break;
    }
    default: break;
  }
}

static void PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleEvent(event);
}

// The part of the desktop that windows may take; the canvas's size when it cannot be told.
static SDL_Rect DesktopArea(int width, int height) {
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) return bounds;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return {0, 0, mode.w, mode.h};
  return {0, 0, width, height};
}

// The window's size on opening: the picture that best fits the desktop less the window's
// frame (frameWidth, frameHeight), at least the canvas.
static PictureFit OpeningFit(const SDL_Rect& desktop, int width, int height, int frameWidth,
                             int frameHeight) {
  PictureFit opening = FitPicture(width, height, desktop.w - frameWidth, desktop.h - frameHeight,
                                  false, wholePixels);
  if (opening.width < width) return {false, 1, width, height};
  return opening;
}

static bool OpenWindow(int width, int height) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // SDL's SIGINT and SIGTERM handlers are the break flag's.
  // Mended: SDL_NO_SIGNAL_HANDLERS in the environment no longer lets those signals kill a delete.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "0", SDL_HINT_OVERRIDE);
  QuietLateWakeupErrors();  // before the video starts, which keeps it as the handler to pass errors on to
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // With no display SDL falls back to a driver that shows nothing; that is no adapter,
  // unless SDL_VIDEODRIVER asked for it.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool invisible = driver != nullptr &&
                   (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && SDL_getenv("SDL_VIDEODRIVER") == nullptr) return false;
  const char* whole = SDL_getenv("SOLBERIANTUS_WHOLE_PIXELS");
  wholePixels = whole != nullptr && std::strcmp(whole, "1") == 0;
  SDL_Rect desktop = DesktopArea(width, height);
  PictureFit opening = OpeningFit(desktop, width, height, 0, 0);
  window = SDL_CreateWindow("SOLBERIANTUS", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            opening.width, opening.height,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return false;
  renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) return false;
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_PumpEvents();  // the window manager tells the frame's size once the window is shown
                     // (after the renderer, which may make the window anew)
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
      top + left + bottom + right > 0) {
    PictureFit framed = OpeningFit(desktop, width, height, left + right, top + bottom);
    if (framed.width != opening.width ||
        framed.height != opening.height) {  // frame and all on the desktop
      SDL_SetWindowSize(window, framed.width, framed.height);
      SDL_SetWindowPosition(window,
                            desktop.x + left + (desktop.w - left - right - framed.width) / 2,
                            desktop.y + top + (desktop.h - top - bottom - framed.height) / 2);
    }
  }
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              width, height);
  if (texture == nullptr) return false;
  canvasWidth = width;
  canvasHeight = height;
  shown.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  SDL_StartTextInput();
  Relayout();
  Redraw();
  return true;
}

// Mended: a closed terminal (SIGHUP) ends the program like SIGTERM, never mid-delete.
static void OnHangUp(int) { kill(getpid(), SIGTERM); }

bool DeviceOpen(int16_t* width, int16_t* height) {
  UseFineTimerSlack();
  // Mended: past the file-size limit a write fails and is rolled back (101) instead of killing mid-record.
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction hangUp {};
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
    if (!speakerTried) {  // the picture is up and nothing is typed: time to find the audio output
      speakerTried = true;
      SpeakerOpen();
    }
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

// Pauses present on a beat of kFramesPerSecond that starts with a run of pauses (each one
// starting where the last one ended) and keeps going through it, whatever a present costs.
void DevicePause(uint16_t milliseconds, const DevicePicture& picture) {
  int64_t deadline = PauseDeadline(milliseconds);
  int64_t start = deadline - milliseconds * kNsPerMs;
  if (start != lastPauseEndNs) {
    beatStartNs = start;
    // the first beat at once, unless a frame went out less than a beat ago (as a key wait's,
    // before the menu's short tone): a present there would only hold up the pause
    beatCount = start - lastPresentNs >= 1000000000 / kFramesPerSecond ? 0 : 1;
  }
  lastPauseEndNs = deadline;
  for (;;) {
    PumpEvents();
    int64_t now = ClockNs();
    int64_t due = beatStartNs + beatCount * 1000000000 / kFramesPerSecond;
    // A steady frame rate through every pause, also while the picture holds still (as at
    // the end of the farewell): only changed rows are uploaded, so a still frame costs little.
    if (now >= due) {
      Present(picture);
      now = ClockNs();
      // the next beat after now: a present that took longer than a beat skips the ones it missed
      beatCount = (now - beatStartNs) * kFramesPerSecond / 1000000000 + 1;
      due = beatStartNs + beatCount * 1000000000 / kFramesPerSecond;
    }
    if (now >= deadline) return;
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
