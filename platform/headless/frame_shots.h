// The runner's --frames DIR: a PNG of the canvas at every pause, so that the frames of the
// animations (which wait for no key) can be looked at one by one.
#pragma once

#include <string>

#include "platform/device.h"

// Creates the folder (or takes an existing one); false with a message in error when it cannot.
bool FramesStart(const std::string& dir, std::string* error);
// Called by the device at the start of every pause: writes DIR/p0001.png, p0002.png, ...
// Does nothing unless FramesStart succeeded.
void FrameAtPause(const DevicePicture& picture);
