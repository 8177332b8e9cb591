// The speaker as samples: a square wave at the tone's frequency, shared by the window's
// audio output and the runner's WAV recording.
#pragma once

#include <cstdint>

constexpr int kToneSampleRate = 44100;    // samples a second, mono
constexpr int16_t kToneAmplitude = 6000;  // a square wave is loud; about -15 dB of full scale

struct ToneWave {
  uint32_t phase;  // position in the period, a full turn being 2^32
  uint32_t step;   // phase advance a sample; 0 while silent
};

// Starts the given frequency (0 silences). A new tone after silence starts at the
// beginning of a period; a change of frequency keeps the phase, so it does not click.
void ToneSet(ToneWave* wave, uint16_t frequency);
// Writes the next count samples.
void ToneRender(ToneWave* wave, int16_t* samples, int count);
