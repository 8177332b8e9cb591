// The speaker: SDL's audio thread renders the square wave at whatever frequency the
// program last asked for. A buffer of 256 samples (5.8 ms at 44100 Hz) keeps a 20 ms
// tone close to 20 ms. An open output wakes its thread every buffer even in silence, so
// a long key wait lets it go (SpeakerRelease) and the next tone opens it again.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <atomic>

#include "platform/sdl/break_signals.h"
#include "platform/tone.h"

static constexpr int kBufferSamples = 256;

static SDL_AudioDeviceID speaker = 0;
static bool noOutput = false;                     // opening failed once: stay silent, don't retry
static std::atomic<uint16_t> wantedFrequency{0};  // set by the program, read by the audio thread
static ToneWave wave{};                           // the audio thread's alone
static uint16_t soundingFrequency = 0;

static void FillBuffer(void*, Uint8* stream, int bytes) {
  uint16_t frequency = wantedFrequency.load(std::memory_order_relaxed);
  if (frequency != soundingFrequency) {
    ToneSet(&wave, frequency);
    soundingFrequency = frequency;
  }
  ToneRender(&wave, reinterpret_cast<int16_t*>(stream), bytes / 2);
}

void SpeakerOpen() {
  if (speaker != 0 || noOutput) return;
  sigset_t before;
  HoldBreakSignals(&before);  // the output's threads start now
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{};
    want.freq = kToneSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = FillBuffer;
    SDL_AudioSpec have{};
    soundingFrequency = 0;
    ToneSet(&wave, 0);
    speaker =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the output takes
    if (speaker != 0)
      SDL_PauseAudioDevice(speaker, 0);
    else
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  noOutput = speaker == 0;
  ReleaseBreakSignals(&before);
}

void SpeakerTone(uint16_t frequency) {
  wantedFrequency.store(frequency, std::memory_order_relaxed);
  if (frequency != 0) SpeakerOpen();
}

bool SpeakerIdle() { return speaker != 0 && wantedFrequency.load(std::memory_order_relaxed) == 0; }

void SpeakerRelease() {
  if (speaker == 0) return;
  SDL_CloseAudioDevice(speaker);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  speaker = 0;
}
