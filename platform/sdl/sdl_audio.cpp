// The speaker: SDL's audio thread renders the square wave at whatever frequency the
// program last asked for. A buffer of 256 samples (5.8 ms at 44100 Hz) keeps a 20 ms
// tone close to 20 ms.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <atomic>

#include "platform/tone.h"

static constexpr int kBufferSamples = 256;

static SDL_AudioDeviceID speaker = 0;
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
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kToneSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = FillBuffer;
  SDL_AudioSpec have{};
  speaker = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the output takes
  if (speaker != 0) SDL_PauseAudioDevice(speaker, 0);
}

void SpeakerTone(uint16_t frequency) { wantedFrequency.store(frequency, std::memory_order_relaxed); }
