// The runner's --audio recording: a mono 16-bit WAV of the speaker in the runner's time,
// where every character the menu reads gives a 20 ms burst at 494 Hz.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

constexpr int kRate = 44100;

uint32_t Le(const Bytes& bytes, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | bytes[at + static_cast<size_t>(i)];
  return v;
}

// The samples of a PCM WAV file, its header checked on the way.
std::vector<int16_t> ReadWav(const std::string& path) {
  Bytes wav = ReadBytes(path);
  std::vector<int16_t> samples;
  EXPECT_GE(wav.size(), 44u);
  if (wav.size() < 44) return samples;
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le(wav, 20, 2), 1u);  // PCM
  EXPECT_EQ(Le(wav, 22, 2), 1u);  // mono
  EXPECT_EQ(Le(wav, 24, 4), static_cast<uint32_t>(kRate));
  EXPECT_EQ(Le(wav, 34, 2), 16u);  // bits a sample
  EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
  EXPECT_EQ(Le(wav, 40, 4), wav.size() - 44);
  for (size_t at = 44; at + 1 < wav.size(); at += 2)
    samples.push_back(static_cast<int16_t>(Le(wav, at, 2)));
  return samples;
}

struct Burst {
  size_t start;      // first sample
  size_t length;     // samples
  double frequency;  // from the sign changes inside it
};

// Runs of sound, split where the signal stays at 0 for a millisecond or more.
std::vector<Burst> Bursts(const std::vector<int16_t>& samples) {
  std::vector<Burst> bursts;
  size_t i = 0;
  while (i < samples.size()) {
    if (samples[i] == 0) {
      ++i;
      continue;
    }
    size_t start = i, last = i;
    std::vector<size_t> changes;  // where the sign flips
    for (; i < samples.size() && i - last < kRate / 1000; ++i) {
      if (samples[i] == 0) continue;
      if ((samples[i] > 0) != (samples[last] > 0)) changes.push_back(i);
      last = i;
    }
    double frequency = 0;
    if (changes.size() >= 2)
      frequency = static_cast<double>(changes.size() - 1) / 2.0 /
                  (static_cast<double>(changes.back() - changes.front()) / kRate);
    bursts.push_back({start, last + 1 - start, frequency});
  }
  return bursts;
}

// Each Escape at the menu sounds; the waits put time between the keys, so that each
// burst stands apart.
TEST(RunnerAudio, EveryMenuCharacterGivesA20MsBurstAt494Hz) {
  std::string dir = MakeTempDir();
  RunResult run = RunProgram({.keys = "esc wait:100 esc wait:100 byte:80 wait:50",
                              .dataFile = Bytes{},
                              .extraArgs = {"--audio", dir + "/speaker.wav"},
                              .dir = dir});
  EXPECT_EQ(run.status, 250);
  std::vector<int16_t> samples = ReadWav(dir + "/speaker.wav");
  std::vector<Burst> bursts = Bursts(samples);
  ASSERT_EQ(bursts.size(), 3u);
  for (const Burst& burst : bursts) {
    EXPECT_NEAR(static_cast<double>(burst.length), 0.020 * kRate, 2);
    EXPECT_NEAR(burst.frequency, 494, 494 * 0.03);
  }
  EXPECT_EQ(bursts[1].start - bursts[0].start, static_cast<size_t>(0.120 * kRate));
  EXPECT_EQ(bursts[2].start - bursts[1].start, static_cast<size_t>(0.120 * kRate));
  // The recording runs to the end: the last wait's 50 ms of silence are in it.
  EXPECT_EQ(samples.size() - (bursts[2].start + bursts[2].length),
            static_cast<size_t>(0.050 * kRate));
}

}  // namespace
