// The speaker through SDL audio.
#pragma once

#include <cstdint>

// Opens the audio output; without one the speaker is silent, and nothing fails.
void SpeakerOpen();
void SpeakerTone(uint16_t frequency);  // 0 silences
