// The runner's recording of the speaker: a mono 16-bit PCM WAV file written as it goes.
#pragma once

#include <cstdint>

bool WavOpen(const char* path);  // false when it cannot be created
bool WavIsOpen();
// Records the speaker up to the given sample count since the start, at the current frequency.
void WavRenderTo(int64_t sampleCount);
void WavSetFrequency(uint16_t frequency);  // 0 silences
// Fills in the sizes in the header; false when some of the file could not be written.
bool WavClose();
