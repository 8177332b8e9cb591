// The line-drawing animations at start-up and on leaving.
#pragma once

#include <cstdint>

void PlayIntro();
void DrawTiltedSquare(int16_t x, int16_t y, int16_t r, int16_t w);
void PlayFarewell();
