// For the window's tone test: finds the bursts of sound in the samples that SDL's disk
// audio output wrote, and measures each one's start, length and frequency.
//
// The input is what the window's speaker opens: 16-bit signed samples in the machine's
// byte order, one channel, 44100 a second; or the runner's --audio recording, a WAV file
// of the same samples, whose data chunk is read. A burst is a run of samples away from zero;
// silences shorter than kJoinSamples inside it do not end it. The frequency comes from
// the zero crossings: the time from the first crossing to the last holds
// (crossings - 1) / 2 periods.
// Usage: tone_bursts FILE. One line a burst: "burst START_MS LENGTH_MS FREQUENCY_HZ
// PEAK", then "bursts N".
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

static constexpr double kRate = 44100.0;  // samples a second
static constexpr int kJoinSamples = 44;   // 1 ms: shorter silences stay inside a burst
static constexpr int kQuiet = 64;         // |sample| up to this counts as silence

struct Burst {
  size_t first;    // first loud sample
  size_t last;     // last loud sample
  long crossings;  // sign changes between loud samples
  size_t firstCross;
  size_t lastCross;
  int peak;
};

static uint32_t Le32(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Leaves a WAV file at the first byte of its data chunk; a raw file stays at its start.
// False for a WAV file without a data chunk.
static bool SkipWavHeader(std::FILE* file) {
  unsigned char riff[12];
  if (std::fread(riff, 1, 12, file) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return std::fseek(file, 0, SEEK_SET) == 0;
  unsigned char chunk[8];
  while (std::fread(chunk, 1, 8, file) == 8) {
    if (std::memcmp(chunk, "data", 4) == 0) return true;
    uint32_t size = Le32(chunk + 4);
    if (std::fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) return false;
  }
  return false;
}

static bool ReadSamples(const char* path, std::vector<int16_t>* samples) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  bool read = SkipWavHeader(file);
  int16_t block[4096];
  size_t n;
  while (read && (n = std::fread(block, sizeof block[0], 4096, file)) > 0)
    samples->insert(samples->end(), block, block + n);
  read = read && std::ferror(file) == 0;
  std::fclose(file);
  return read;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tone_bursts FILE\n");
    return 1;
  }
  std::vector<int16_t> samples;
  if (!ReadSamples(argv[1], &samples)) {
    std::fprintf(stderr, "tone_bursts: cannot read the samples in %s\n", argv[1]);
    return 1;
  }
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
                static_cast<double>(burst.last - burst.first + 1) * 1000 / kRate, frequency,
                burst.peak);
  }
  std::printf("bursts %zu\n", bursts.size());
  return 0;
}
