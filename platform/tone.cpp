// The speaker's square wave, sample by sample.
#include "platform/tone.h"

void ToneSet(ToneWave* wave, uint16_t frequency) {
  if (frequency == 0) {
    wave->step = 0;
    wave->phase = 0;  // the next tone starts on a rising edge
    return;
  }
  // frequency / rate of a turn; frequency < 65536 keeps the product inside 64 bits easily
  wave->step = static_cast<uint32_t>((uint64_t{frequency} << 32) / kToneSampleRate);
}

void ToneRender(ToneWave* wave, int16_t* samples, int count) {
  if (wave->step == 0) {
    for (int i = 0; i < count; ++i) samples[i] = 0;
    return;
  }
  for (int i = 0; i < count; ++i) {
    samples[i] = wave->phase < 0x80000000u ? kToneAmplitude : static_cast<int16_t>(-kToneAmplitude);
    wave->phase += wave->step;
  }
}
