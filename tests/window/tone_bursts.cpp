// For the window's tone test: finds the bursts of sound in the samples that SDL's disk
// audio output wrote, and measures each one's start, length and frequency.
//
// The input is what the window's speaker opens: 16-bit signed samples in the machine's
// byte order, one channel, 44100 a second. A burst is a run of samples away from zero;
// silences shorter than kJoinSamples inside it do not end it. The frequency comes from
// the zero crossings: the time from the first crossing to the last holds
// (crossings - 1) / 2 periods.
// Usage: tone_bursts FILE. One line a burst: "burst START_MS LENGTH_MS FREQUENCY_HZ
// PEAK", then "bursts N".
#include <cstdint>
#include <cstdio>
#include <vector>

static constexpr double kRate = 44100.0;  // samples a second
static constexpr int kJoinSamples = 44;   // 1 ms: shorter silences stay inside a burst
static constexpr int kQuiet = 64;         // |sample| up to this counts as silence

struct Burst {
  size_t first;      // first loud sample
  size_t last;       // last loud sample
  long crossings;    // sign changes between loud samples
  size_t firstCross;
  size_t lastCross;
  int peak;
};

static std::vector<int16_t> ReadSamples(const char* path) {
  std::vector<int16_t> samples;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return samples;
  int16_t block[4096];
  size_t n;
  while ((n = std::fread(block, sizeof block[0], 4096, file)) > 0) samples.insert(samples.end(), block, block + n);
  std::fclose(file);
  return samples;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tone_bursts FILE\n");
    return 1;
  }
  std::vector<int16_t> samples = ReadSamples(argv[1]);
  std::vector<Burst> bursts;
  bool inBurst = false;
  int lastSign = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    int value = samples[i];
    int magnitude = value < 0 ? -value : value;
    if (magnitude <= kQuiet) continue;
    int sign = value < 0 ? -1 : 1;
    if (!inBurst || i - bursts.back().last > static_cast<size_t>(kJoinSamples)) {
      bursts.push_back({i, i, 0, 0, 0, 0});
      inBurst = true;
      lastSign = sign;
    }
    Burst& burst = bursts.back();
    if (sign != lastSign) {
      if (burst.crossings == 0) burst.firstCross = i;
      burst.lastCross = i;
      ++burst.crossings;
      lastSign = sign;
    }
    burst.last = i;
    if (magnitude > burst.peak) burst.peak = magnitude;
  }
  for (const Burst& burst : bursts) {
    double frequency = 0;
    if (burst.crossings >= 3)
      frequency = (static_cast<double>(burst.crossings) - 1) / 2 /
                  (static_cast<double>(burst.lastCross - burst.firstCross) / kRate);
    std::printf("burst %.1f %.1f %.1f %d\n", static_cast<double>(burst.first) * 1000 / kRate,
                static_cast<double>(burst.last - burst.first + 1) * 1000 / kRate, frequency, burst.peak);
  }
  std::printf("bursts %zu\n", bursts.size());
  return 0;
}
