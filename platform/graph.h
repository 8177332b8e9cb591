// The graphics kernel: BGI-named drawing operations on a 16-colour framebuffer.
#pragma once

#include <cstdint>

#include "record/short_text.h"

constexpr int16_t Detect = 0;       // InitGraph: detect the adapter
constexpr int16_t DefaultFont = 0;  // the built-in 8 x 8 bitmap font
constexpr int16_t SmallFont = 2;    // the small stroked font, from LITT.CHR
constexpr int16_t HorizDir = 0;

// Called once by the program entry; reports only through driver (negative on failure).
void InitGraph(int16_t* driver, int16_t* mode, const ShortText& directory);

int16_t GetMaxX();
int16_t GetMaxY();
void SetBkColor(int16_t colour);  // above 15 is ignored
void SetColor(int16_t colour);
void ClearDevice();  // background fill, position (0, 0); colour and text style kept
void SetTextStyle(int16_t font, int16_t direction, int16_t size);
void OutTextXY(int16_t x, int16_t y, const ShortText& text);
// A text in pieces, drawn and traced exactly as OutTextXY with the pieces joined (the join
// cut at 255 characters), but joined only when the call is traced or the text can show: for
// the month view's lines, most of which a long month puts off the canvas.
struct TextPiece {
  const uint8_t* chars;
  int length;
};
void OutTextPiecesXY(int16_t x, int16_t y, const TextPiece* pieces, int count);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void MoveTo(int16_t x, int16_t y);
void LineTo(int16_t x, int16_t y);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Circle(int16_t x, int16_t y, uint16_t radius);

// For the machine layer, which hands it to the device, and for the tests: the canvas as
// colour numbers 0 to 15, row by row; null until graphics is open.
const uint8_t* FramePixels();
int FrameWidth();
int FrameHeight();
bool GraphOpen();
