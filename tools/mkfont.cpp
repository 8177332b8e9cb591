// Compiles the stroked font's readable source (tools/font/small_font.txt) into bgi/LITT.CHR.
//
// Usage: mkfont SOURCE OUTPUT. The source, one statement a line, '#' to the end of a line
// is a comment:
//   grid X Y                   design x runs 0..X-1, design y 0..Y-1 (the cell's bottom)
//   size N x C0 C1 ... C(X-1)  pixel column of each design x at size N (sizes 1..S, each once)
//   size N y R0 R1 ... R(Y-1)  pixel row of each design y at size N
//   part NAME                  strokes shared by several glyphs (accents), not a glyph itself
//   glyph 0xCODE ADVANCE LABEL a glyph; LABEL only helps the reader
// and inside a part or a glyph, one stroke a line:
//   x,y x,y ...                a polyline; a lone point is a dot
//   use NAME|0xCODE [DX DY]    the strokes of an earlier part or glyph, shifted
// The file written is checked by the loader itself before the tool reports success.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/stroke_font.h"
#include "record/little_endian.h"

namespace {

struct Point {
  int x, y;
  bool down;
};

struct Shape {
  bool isGlyph = false;
  int code = 0;
  int advance = 0;
  std::vector<Point> points;
};

struct Source {
  int xSteps = 0, ySteps = 0;
  std::map<int, std::vector<int>> columns, rows;  // by size
  std::map<std::string, Shape> parts;
  std::map<int, Shape> glyphs;  // by code, so the directory comes out in code order
};

std::string sourceName;
int lineNumber = 0;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "%s:%d: %s\n", sourceName.c_str(), lineNumber, message.c_str());
  std::exit(1);
}

int Number(const std::string& token) {
  char* end = nullptr;
  long value = std::strtol(token.c_str(), &end, 0);
  if (token.empty() || *end != '\0' || value < -1000 || value > 1000)
    Fail("not a number: " + token);
  return static_cast<int>(value);
}

void AddPoint(const Source& source, Shape* shape, int x, int y, bool down) {
  if (x < 0 || x >= source.xSteps || y < 0 || y >= source.ySteps)
    Fail("point " + std::to_string(x) + "," + std::to_string(y) + " is off the grid");
  shape->points.push_back(Point{x, y, down});
}

void Polyline(const Source& source, Shape* shape, const std::vector<std::string>& tokens) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    size_t comma = tokens[i].find(',');
    if (comma == std::string::npos) Fail("expected x,y: " + tokens[i]);
    int x = Number(tokens[i].substr(0, comma)), y = Number(tokens[i].substr(comma + 1));
    AddPoint(source, shape, x, y, i > 0);
    if (tokens.size() == 1) AddPoint(source, shape, x, y, true);  // a dot
  }
}

void Use(const Source& source, Shape* shape, const std::vector<std::string>& tokens) {
  if (tokens.size() != 2 && tokens.size() != 4) Fail("use NAME [DX DY]");
  const Shape* from = nullptr;
  if (tokens[1].rfind("0x", 0) == 0) {
    auto it = source.glyphs.find(Number(tokens[1]));
    if (it != source.glyphs.end()) from = &it->second;
  } else {
    auto it = source.parts.find(tokens[1]);
    if (it != source.parts.end()) from = &it->second;
  }
  if (from == nullptr) Fail("nothing called " + tokens[1] + " defined above");
  int dx = tokens.size() == 4 ? Number(tokens[2]) : 0;
  int dy = tokens.size() == 4 ? Number(tokens[3]) : 0;
  for (const Point& p : from->points) AddPoint(source, shape, p.x + dx, p.y + dy, p.down);
}

void SizeMap(Source* source, const std::vector<std::string>& tokens) {
  if (source->xSteps == 0) Fail("grid must come before the size maps");
  if (tokens.size() < 3 || (tokens[2] != "x" && tokens[2] != "y")) Fail("size N x|y VALUES");
  int size = Number(tokens[1]);
  bool isX = tokens[2] == "x";
  auto& maps = isX ? source->columns : source->rows;
  if (size < 1 || size > 16 || maps.count(size) != 0) Fail("bad or repeated size");
  std::vector<int> values;
  for (size_t i = 3; i < tokens.size(); ++i) values.push_back(Number(tokens[i]));
  if (values.size() != static_cast<size_t>(isX ? source->xSteps : source->ySteps))
    Fail("a map needs one value for every grid step");
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] < 0 || values[i] > 255 || (i > 0 && values[i] < values[i - 1]))
      Fail("a map runs from 0 to 255 and never decreases");
  maps[size] = values;
}

Source Read(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read the source");
  Source source;
  Shape* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) tokens.push_back(word);
    if (tokens.empty()) continue;
    const std::string& head = tokens[0];
    if (head == "grid") {
      if (tokens.size() != 3) Fail("grid X Y");
      source.xSteps = Number(tokens[1]);
      source.ySteps = Number(tokens[2]);
      if (source.xSteps < 1 || source.xSteps > 64 || source.ySteps < 1 || source.ySteps > 64)
        Fail("the grid is 1 to 64 steps each way");
    } else if (head == "size") {
      SizeMap(&source, tokens);
      current = nullptr;
    } else if (head == "part") {
      if (tokens.size() != 2 || source.parts.count(tokens[1]) != 0) Fail("part NAME, once");
      current = &source.parts[tokens[1]];
    } else if (head == "glyph") {
      if (tokens.size() < 3) Fail("glyph 0xCODE ADVANCE [LABEL]");
      int code = Number(tokens[1]);
      if (code < 0 || code > 255 || source.glyphs.count(code) != 0) Fail("bad or repeated code");
      current = &source.glyphs[code];
      current->isGlyph = true;
      current->code = code;
      current->advance = Number(tokens[2]);
      if (current->advance < 0 || current->advance >= source.xSteps) Fail("advance off the grid");
    } else if (current == nullptr) {
      Fail("a stroke outside any part or glyph");
    } else if (head == "use") {
      Use(source, current, tokens);
    } else {
      Polyline(source, current, tokens);
    }
  }
  return source;
}

void PutWord(std::vector<uint8_t>* out, unsigned value) {
  uint8_t bytes[2];
  PutLe16(bytes, static_cast<uint16_t>(value));
  out->insert(out->end(), bytes, bytes + 2);
}

void PutLong(std::vector<uint8_t>* out, uint32_t value) {
  uint8_t bytes[4];
  PutLe32(bytes, value);
  out->insert(out->end(), bytes, bytes + 4);
}

std::vector<uint8_t> Compile(const Source& source) {
  int sizeCount = static_cast<int>(source.columns.size());
  if (sizeCount == 0) Fail("no size maps");
  for (int size = 1; size <= sizeCount; ++size)
    if (source.columns.count(size) == 0 || source.rows.count(size) == 0)
      Fail("sizes 1 to " + std::to_string(sizeCount) + " each need an x and a y map");
  if (source.rows.size() != source.columns.size()) Fail("x and y maps for different sizes");
  if (source.glyphs.empty()) Fail("no glyphs");

  std::vector<uint8_t> body;
  for (int size = 1; size <= sizeCount; ++size) {
    for (int v : source.columns.at(size)) body.push_back(static_cast<uint8_t>(v));
    for (int v : source.rows.at(size)) body.push_back(static_cast<uint8_t>(v));
  }
  std::vector<uint8_t> points;
  unsigned pointCount = 0;
  for (const auto& [code, glyph] : source.glyphs) {
    body.push_back(static_cast<uint8_t>(code));
    body.push_back(static_cast<uint8_t>(glyph.advance));
    PutWord(&body, pointCount);
    PutWord(&body, static_cast<unsigned>(glyph.points.size()));
    for (const Point& p : glyph.points) {
      points.push_back(static_cast<uint8_t>(p.x | (p.down ? 0x80 : 0)));
      points.push_back(static_cast<uint8_t>(p.y));
    }
    pointCount += static_cast<unsigned>(glyph.points.size());
  }
  if (pointCount > 65535) Fail("too many points");
  body.insert(body.end(), points.begin(), points.end());

  std::vector<uint8_t> file = {'S', 'O', 'L', 'F'};
  PutWord(&file, 1);  // version
  file.push_back(static_cast<uint8_t>(sizeCount));
  file.push_back(static_cast<uint8_t>(source.xSteps));
  file.push_back(static_cast<uint8_t>(source.ySteps));
  file.push_back(0);
  PutWord(&file, static_cast<unsigned>(source.glyphs.size()));
  PutWord(&file, pointCount);
  PutWord(&file, 0);
  PutLong(&file, static_cast<uint32_t>(body.size()));
  PutLong(&file, StrokeFontChecksum(body.data(), body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkfont SOURCE OUTPUT\n");
    return 2;
  }
  sourceName = argv[1];
  std::vector<uint8_t> file = Compile(Read(argv[1]));
  lineNumber = 0;
  if (!ParseStrokeFont(file.data(), file.size())) Fail("the loader rejects the result");
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "mkfont: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
