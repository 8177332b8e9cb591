// The speaker through SDL audio.
#pragma once

#include <cstdint>

// Opens the audio output; without one the speaker is silent, and nothing fails.
void SpeakerOpen();
void SpeakerTone(uint16_t frequency);  // 0 silences; reopens the output if it was let go
// True while the output is open and silent: the key wait may then let it go.
bool SpeakerIdle();
// Closes the output, so that no audio thread runs while the program waits for a key.
void SpeakerRelease();
