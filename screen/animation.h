// The line-drawing animations at start-up and on leaving.
#pragma once

#include <cstdint>

void PlayIntro();
void PlayFarewell();
