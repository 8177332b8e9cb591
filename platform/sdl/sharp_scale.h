// The window's picture sizes and its sharp scaling (pure arithmetic, no SDL).
#pragma once

#include <cstdint>

struct PictureFit {
  bool sharp;  // false: whole pixels, each canvas pixel a block of scale x scale
  int scale;   // the whole-pixel scale (at least 1)
  int width;   // the picture on the screen, in its pixels
  int height;
};

// How the canvas shows in an area of the screen: the largest whole scale that fits, unless a
// sharp picture of the canvas's shape fills at least 1.25 times its width (or fullscreen
// asks for the largest picture), and the person did not ask for whole pixels only.
PictureFit FitPicture(int canvasWidth, int canvasHeight, int areaWidth, int areaHeight,
                      bool fullscreen, bool wholePixels);

// The sharp picture's size; SharpRender then fills its rows.
void SharpSetSize(int canvasWidth, int canvasHeight, int width, int height);
// The picture's rows that canvas rows first to last take part in.
void SharpRowsOf(int first, int last, int* top, int* bottom);
// Rows top to bottom of the picture from the canvas (colour numbers), as 0xAARRGGBB pixels
// at target, pitch bytes from one row to the next, starting with row top.
void SharpRender(const uint8_t* canvas, int top, int bottom, void* target, int pitch);
