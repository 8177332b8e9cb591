// The graphics kernel: its drawing state, the framebuffer, and every BGI-named operation.
//
// Each operation writes its trace line first, then refuses to run while graphics is
// closed: the message and exit status 1 come from whichever call is the first after
// a failed InitGraph. Pixels are the raster layer's; this file keeps the state.
#include "platform/graph.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/bitmap_font.h"
#include "platform/device.h"
#include "platform/driver.h"
#include "platform/machine.h"
#include "platform/raster.h"
#include "platform/stroke_font.h"
#include "platform/trace.h"

constexpr size_t kDirectoryMax = 80;  // InitGraph keeps at most this much of the directory
constexpr int kMaxBitmapSize = 10;    // the 8 x 8 font is drawn at sizes 1 to 10
constexpr int64_t kMaxYRadius = int64_t{1} << 17;  // keeps Circle's error terms in 64 bits
constexpr int16_t kNoAdapter = -2;     // InitGraph's driver on failure: no adapter found,
constexpr int16_t kNoDriverFile = -3;  // or no valid driver file in either place
constexpr char kDriverFile[] = "EGAVGA.BGI";
constexpr char kSmallFontFile[] = "LITT.CHR";

static std::vector<uint8_t> frame;  // the canvas, colour numbers row by row
static bool graphOpen = false;
static int16_t width = 0;
static int16_t height = 0;
static int64_t aspectNum = 1;  // a circle's vertical radius is radius * aspectNum / aspectDen
static int64_t aspectDen = 1;
static uint8_t drawColour = 15;
static uint8_t background = 0;
static int16_t positionX = 0;
static int16_t positionY = 0;
static int16_t textFont = DefaultFont;
static int16_t textSize = 1;
static char fileDirectory[kDirectoryMax + 2] = "";  // InitGraph's directory, '/'-separated
static bool smallFontTried = false;                 // the file is tried once per InitGraph
static bool smallFontLoaded = false;

static void RequireOpen() {
  if (graphOpen) return;
  ConsoleWrite("BGI Error: Graphics not initialized (use InitGraph)\n");
  ExitProgram(1);
}

// "bgi" becomes "bgi/": cut to 80, a backslash added unless the text ends in ':' or '\',
// then every backslash read as the local separator; a NUL ends the path.
static void SetFileDirectory(const ShortText& directory) {
  size_t n = directory.length < kDirectoryMax ? directory.length : kDirectoryMax;
  char dos[kDirectoryMax + 2];
  std::memcpy(dos, directory.chars, n);
  // Kept on purpose: a directory ending in ':' (a DOS drive) gets no separator.
  if (n > 0 && dos[n - 1] != ':' && dos[n - 1] != '\\') dos[n++] = '\\';
  dos[n] = '\0';
  for (size_t i = 0; i <= n; ++i) fileDirectory[i] = dos[i] == '\\' ? '/' : dos[i];
}

// The file first in InitGraph's directory, then under its bare name in the current one.
static bool LoadFromEitherPlace(const char* name, bool (*load)(const char* path)) {
  char path[sizeof fileDirectory + 16];
  std::snprintf(path, sizeof path, "%s%s", fileDirectory, name);
  return load(path) || load(name);
}

static DriverInfo driverInfo;

static bool LoadDriverFile(const char* path) { return LoadDriver(path, &driverInfo); }

// "InitGraph \"bgi\" ok": the directory as given, escaped as every traced text is.
static void TraceInitGraph(const ShortText& directory, bool ok) {
  TraceWithText("InitGraph", {}, directory, ok ? "ok" : "failed");
}

static void CloseGraph() {
  graphOpen = false;
  frame.clear();
  RasterTarget(nullptr, 0, 0);
}

// The adapter is always detected: driver's value on entry is not looked at.
void InitGraph(int16_t* driver, int16_t* mode, const ShortText& directory) {
  CloseGraph();
  SetFileDirectory(directory);
  bool found = LoadFromEitherPlace(kDriverFile, LoadDriverFile);
  const DriverInfo& info = driverInfo;
  int chosen = found ? HighestMode(info) : 0;
  int16_t w = found ? info.modes[chosen].width : int16_t{0};
  int16_t h = found ? info.modes[chosen].height : int16_t{0};
  bool adapter = found && DeviceOpen(&w, &h) && w > 0 && h > 0;
  TraceInitGraph(directory, adapter);
  if (!adapter) {
    *driver = found ? kNoAdapter : kNoDriverFile;
    return;
  }
  *driver = info.adapter;
  *mode = static_cast<int16_t>(chosen);
  width = w;
  height = h;
  // Square pixels when the canvas has the screen's shape; flatter circles on wider ones.
  aspectNum = int64_t{h} * info.displayAcross;
  aspectDen = int64_t{w} * info.displayDown;
  frame.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  RasterTarget(frame.data(), w, h);
  graphOpen = true;
  drawColour = 15;
  background = 0;
  positionX = 0;
  positionY = 0;
  textFont = DefaultFont;
  textSize = 1;
  smallFontTried = false;
  smallFontLoaded = false;
}

int16_t GetMaxX() {
  RequireOpen();
  return static_cast<int16_t>(width - 1);
}

int16_t GetMaxY() {
  RequireOpen();
  return static_cast<int16_t>(height - 1);
}

void SetBkColor(int16_t colour) {
  Trace("SetBkColor", colour);
  RequireOpen();
  // A negative number is above 15 too, read as the unsigned word the kernel takes.
  if (colour >= 0 && colour <= 15) background = static_cast<uint8_t>(colour);
}

void SetColor(int16_t colour) {
  Trace("SetColor", colour);
  RequireOpen();
  drawColour = static_cast<uint8_t>(colour & 0x0F);  // the adapter sees the low four bits only
}

void ClearDevice() {
  Trace("ClearDevice");
  RequireOpen();
  std::fill(frame.begin(), frame.end(), background);
  positionX = 0;
  positionY = 0;
}

// Text is always drawn across; the direction is traced and otherwise not looked at.
void SetTextStyle(int16_t font, int16_t direction, int16_t size) {
  Trace("SetTextStyle", font, direction, size);
  RequireOpen();
  textFont = font;
  textSize = size;
  if (font == SmallFont && !smallFontTried) {
    smallFontTried = true;
    smallFontLoaded = LoadFromEitherPlace(kSmallFontFile, LoadStrokeFont);
  }
}

static int BitmapSize(int16_t size) {
  if (size < 1) return 1;
  return size > kMaxBitmapSize ? kMaxBitmapSize : size;
}

// The stroked font clamps its size to the sizes its file has maps for.
void OutTextXY(int16_t x, int16_t y, const ShortText& text) {
  TraceWithText("OutTextXY", {x, y}, text);
  RequireOpen();
  if (textFont == SmallFont && smallFontLoaded)
    DrawStrokeText(x, y, text, textSize, drawColour);
  else if (textFont == DefaultFont)
    DrawBitmapText(x, y, text, BitmapSize(textSize), drawColour);
  else
    DrawBitmapText(x, y, text, 1, drawColour);  // a font that did not load: 8 x 8 at size 1
}

void OutTextPiecesXY(int16_t x, int16_t y, const TextPiece* pieces, int count) {
  if (!traceOn) {
    RequireOpen();
    // No font reaches more than 255 rows below y, nor any row above it.
    if (int32_t{y} + 255 < 0 || y >= height) return;
  }
  ShortText text;
  text.length = 0;
  for (int i = 0; i < count; ++i) AppendChars(&text, pieces[i].chars, pieces[i].length);
  OutTextXY(x, y, text);
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Trace("Line", x1, y1, x2, y2);
  RequireOpen();
  RasterLine(x1, y1, x2, y2, drawColour);
}

void MoveTo(int16_t x, int16_t y) {
  Trace("MoveTo", x, y);
  RequireOpen();
  positionX = x;
  positionY = y;
}

void LineTo(int16_t x, int16_t y) {
  Trace("LineTo", x, y);
  RequireOpen();
  RasterLine(positionX, positionY, x, y, drawColour);
  positionX = x;
  positionY = y;
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Trace("Rectangle", x1, y1, x2, y2);
  RequireOpen();
  RasterLine(x1, y1, x2, y1, drawColour);
  RasterLine(x2, y1, x2, y2, drawColour);
  RasterLine(x2, y2, x1, y2, drawColour);
  RasterLine(x1, y2, x1, y1, drawColour);
}

void Circle(int16_t x, int16_t y, uint16_t radius) {
  Trace("Circle", x, y, radius);
  RequireOpen();
  int64_t yRadius = (2 * int64_t{radius} * aspectNum + aspectDen) / (2 * aspectDen);  // rounded
  if (yRadius > kMaxYRadius) yRadius = kMaxYRadius;
  RasterEllipse(x, y, radius, static_cast<int32_t>(yRadius), drawColour);
}

const uint8_t* FramePixels() { return graphOpen ? frame.data() : nullptr; }
int FrameWidth() { return graphOpen ? width : 0; }
int FrameHeight() { return graphOpen ? height : 0; }
bool GraphOpen() { return graphOpen; }
