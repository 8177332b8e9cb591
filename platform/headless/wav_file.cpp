// The speaker recorded into a WAV file: a 44-byte header, then little-endian samples.
#include "platform/headless/wav_file.h"

#include <cstdio>
#include <cstring>

#include "platform/tone.h"
#include "record/little_endian.h"

static FILE* wavFile = nullptr;
static ToneWave wave{};
static int64_t samplesWritten = 0;

// The RIFF header for dataBytes bytes of samples.
static void WriteHeader(uint32_t dataBytes) {
  uint8_t header[44] = {};
  std::memcpy(header + 0, "RIFF", 4);
  PutLe32(header + 4, 36 + dataBytes);
  std::memcpy(header + 8, "WAVE", 4);
  std::memcpy(header + 12, "fmt ", 4);
  PutLe32(header + 16, 16);                   // format block size
  PutLe16(header + 20, 1);                    // PCM
  PutLe16(header + 22, 1);                    // one channel
  PutLe32(header + 24, kToneSampleRate);      // samples a second
  PutLe32(header + 28, kToneSampleRate * 2);  // bytes a second
  PutLe16(header + 32, 2);                    // bytes a sample
  PutLe16(header + 34, 16);                   // bits a sample
  std::memcpy(header + 36, "data", 4);
  PutLe32(header + 40, dataBytes);
  std::fseek(wavFile, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, wavFile);
}

bool WavOpen(const char* path) {
  wavFile = std::fopen(path, "wb");
  if (wavFile == nullptr) return false;
  WriteHeader(0);
  return true;
}

bool WavIsOpen() { return wavFile != nullptr; }

void WavRenderTo(int64_t sampleCount) {
  if (wavFile == nullptr) return;
  int16_t samples[2048];
  uint8_t bytes[2 * 2048];
  while (samplesWritten < sampleCount) {
    int64_t left = sampleCount - samplesWritten;
    int n = left < 2048 ? static_cast<int>(left) : 2048;
    ToneRender(&wave, samples, n);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i)
      PutLe16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
    std::fwrite(bytes, 2, static_cast<size_t>(n), wavFile);
    samplesWritten += n;
  }
}

void WavSetFrequency(uint16_t frequency) { ToneSet(&wave, frequency); }

bool WavClose() {
  if (wavFile == nullptr) return true;
  WriteHeader(static_cast<uint32_t>(samplesWritten * 2));
  bool written = std::ferror(wavFile) == 0;
  written = std::fclose(wavFile) == 0 && written;
  wavFile = nullptr;
  return written;
}
