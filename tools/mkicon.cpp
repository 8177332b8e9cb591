// Draws the icon's PNG sizes from its drawing (packaging/solberiantus.svg).
//
// Usage: mkicon DRAWING.svg SIZE OUTPUT.png [SIZE OUTPUT.png ...]. The drawing is a square
// SVG of filled rects, stroked lines and stroked polygons, painted in order; anything else
// in it is refused, so that every PNG shows what the SVG does. Each size is drawn afresh
// from the shapes, not scaled from another size: rect edges land on pixel edges, strokes
// are whole pixels thick (at least one, the same for every stroke of one width) with
// their ends placed so that straight strokes cover whole pixels; slanted ones are
// smoothed by 4 x 4 samples a pixel.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Colour {
  uint8_t r, g, b;
};

struct Shape {
  bool isRect = true;
  double x = 0, y = 0, width = 0, height = 0;     // a rect
  std::vector<std::pair<double, double>> points;  // a closed polygon's corners, or a line's ends
  double strokeWidth = 0;
  Colour colour{};
};

struct Drawing {
  double size = 0;  // the view box's side
  std::vector<Shape> shapes;
};

std::string drawingName;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "mkicon: %s: %s\n", drawingName.c_str(), message.c_str());
  std::exit(1);
}

double Number(const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0 || value > 4096)
    Fail("not a number from 0 to 4096: '" + text + "'");
  return value;
}

Colour ColourOf(const std::string& text) {
  if (text.size() != 7 || text[0] != '#' ||
      text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    Fail("a colour is #RRGGBB, not '" + text + "'");
  unsigned long value = std::strtoul(text.c_str() + 1, nullptr, 16);
  return Colour{uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

using Attributes = std::map<std::string, std::string>;

// The attributes that an element must have, and no others.
void Expect(const std::string& element, const Attributes& attributes,
            const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (attributes.count(name) == 0) Fail("<" + element + "> needs " + name);
  for (const auto& [name, value] : attributes)
    if (std::find(names.begin(), names.end(), name) == names.end())
      Fail("<" + element + "> with " + name + ", which mkicon does not draw");
}

void AddElement(Drawing* drawing, const std::string& element, const Attributes& a) {
  if (element == "svg") {
    Expect(element, a, {"xmlns", "width", "height", "viewBox"});
    std::istringstream box(a.at("viewBox"));
    double x = -1, y = -1, width = 0, height = 0;
    box >> x >> y >> width >> height;
    if (x != 0 || y != 0 || width <= 0 || width != height || Number(a.at("width")) != width ||
        Number(a.at("height")) != height)
      Fail("the drawing is a square view box from 0,0, as wide as the image");
    drawing->size = width;
  } else if (drawing->size == 0) {
    Fail("<" + element + "> before <svg>");
  } else if (element == "rect") {
    Expect(element, a, {"x", "y", "width", "height", "fill"});
    Shape rect;
    rect.x = Number(a.at("x"));
    rect.y = Number(a.at("y"));
    rect.width = Number(a.at("width"));
    rect.height = Number(a.at("height"));
    rect.colour = ColourOf(a.at("fill"));
    drawing->shapes.push_back(rect);
  } else if (element == "polygon") {
    Expect(element, a, {"points", "fill", "stroke", "stroke-width"});
    if (a.at("fill") != "none") Fail("a polygon is only stroked (fill=\"none\")");
    Shape polygon;
    polygon.isRect = false;
    std::istringstream points(a.at("points"));
    for (std::string point; points >> point;) {
      size_t comma = point.find(',');
      if (comma == std::string::npos) Fail("a polygon's point is x,y: '" + point + "'");
      polygon.points.push_back({Number(point.substr(0, comma)), Number(point.substr(comma + 1))});
    }
    if (polygon.points.size() < 2) Fail("a polygon needs two points or more");
    polygon.strokeWidth = Number(a.at("stroke-width"));
    polygon.colour = ColourOf(a.at("stroke"));
    drawing->shapes.push_back(polygon);
  } else if (element == "line") {
    Expect(element, a, {"x1", "y1", "x2", "y2", "stroke", "stroke-width"});
    Shape line;
    line.isRect = false;
    line.points = {{Number(a.at("x1")), Number(a.at("y1"))},
                   {Number(a.at("x2")), Number(a.at("y2"))}};
    line.strokeWidth = Number(a.at("stroke-width"));
    line.colour = ColourOf(a.at("stroke"));
    drawing->shapes.push_back(line);
  } else {
    Fail("<" + element + ">, which mkicon does not draw");
  }
}

// The elements of the drawing, in order; declarations, comments and closing tags are skipped.
Drawing Read(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read it");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Drawing drawing;
  size_t at = 0;
  auto skipTo = [&](const char* end) {
    size_t found = text.find(end, at);
    if (found == std::string::npos)
      Fail(std::string("no ") + end + " after offset " + std::to_string(at));
    at = found + std::strlen(end);
  };
  auto skipBlanks = [&] {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  };
  while ((at = text.find('<', at)) != std::string::npos) {
    if (text.compare(at, 2, "<?") == 0) {
      skipTo("?>");
      continue;
    }
    if (text.compare(at, 4, "<!--") == 0) {
      skipTo("-->");
      continue;
    }
    if (text.compare(at, 2, "</") == 0) {
      skipTo(">");
      continue;
    }
    ++at;
    size_t nameEnd = text.find_first_not_of("abcdefghijklmnopqrstuvwxyz", at);
    std::string element = text.substr(at, nameEnd - at);
    at = nameEnd;
    Attributes attributes;
    for (;;) {
      skipBlanks();
      if (at >= text.size()) Fail("<" + element + "> is not closed");
      if (text[at] == '>' || text.compare(at, 2, "/>") == 0) {
        at += text[at] == '>' ? 1 : 2;
        break;
      }
      size_t equals = text.find('=', at);
      if (equals == std::string::npos || equals + 1 >= text.size() || text[equals + 1] != '"')
        Fail("an attribute of <" + element + "> is not name=\"value\"");
      std::string name = text.substr(at, equals - at);
      size_t close = text.find('"', equals + 2);
      if (close == std::string::npos) Fail("an unclosed value in <" + element + ">");
      if (!attributes.emplace(name, text.substr(equals + 2, close - equals - 2)).second)
        Fail("<" + element + "> has " + name + " twice");
      at = close + 1;
    }
    AddElement(&drawing, element, attributes);
  }
  if (drawing.size == 0) Fail("no <svg>");
  return drawing;
}

// Distance from a point to the segment from a to b.
double Distance(double x, double y, std::pair<double, double> a, std::pair<double, double> b) {
  double dx = b.first - a.first, dy = b.second - a.second;
  double length = dx * dx + dy * dy;
  double t =
      length == 0 ? 0 : std::clamp(((x - a.first) * dx + (y - a.second) * dy) / length, 0.0, 1.0);
  double ex = a.first + t * dx - x, ey = a.second + t * dy - y;
  return std::sqrt(ex * ex + ey * ey);
}

// A shape placed on the pixels of one size.
struct Placed {
  const Shape* shape;
  double x0, y0, x1, y1;                          // a rect, on whole pixels
  std::vector<std::pair<double, double>> points;  // a polygon, on pixel centres
  double halfStroke;
};

Placed Place(const Shape& shape, double scale) {
  Placed placed{&shape, 0, 0, 0, 0, {}, 0};
  if (shape.isRect) {
    // Each edge on its nearest pixel edge, so that rects meeting in the drawing still meet.
    placed.x0 = std::round(shape.x * scale);
    placed.y0 = std::round(shape.y * scale);
    placed.x1 = std::max(placed.x0 + 1, std::round((shape.x + shape.width) * scale));
    placed.y1 = std::max(placed.y0 + 1, std::round((shape.y + shape.height) * scale));
  } else {
    // A whole number of pixels thick, its corners where such a line covers whole pixels
    // along a straight side: on a pixel centre for an odd thickness, an edge for an even one.
    double thickness = std::max(1.0, std::round(shape.strokeWidth * scale));
    bool odd = std::fmod(thickness, 2) == 1;
    auto snap = [&](double v) { return odd ? std::floor(v * scale) + 0.5 : std::round(v * scale); };
    for (auto [x, y] : shape.points) placed.points.push_back({snap(x), snap(y)});
    placed.halfStroke = thickness / 2;
  }
  return placed;
}

bool Covers(const Placed& placed, double x, double y) {
  if (placed.shape->isRect)
    return x >= placed.x0 && x < placed.x1 && y >= placed.y0 && y < placed.y1;
  const auto& p = placed.points;
  for (size_t i = 0; i < p.size(); ++i)
    if (Distance(x, y, p[i], p[(i + 1) % p.size()]) <= placed.halfStroke) return true;
  return false;
}

constexpr int kSamples = 4;  // a side: 16 samples a pixel

std::vector<uint8_t> Render(const Drawing& drawing, int size) {
  std::vector<Placed> placed;
  for (const Shape& shape : drawing.shapes) placed.push_back(Place(shape, size / drawing.size));
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      int r = 0, g = 0, b = 0, covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          double x = px + (sx + 0.5) / kSamples, y = py + (sy + 0.5) / kSamples;
          for (auto shape = placed.rbegin(); shape != placed.rend(); ++shape) {
            if (!Covers(*shape, x, y)) continue;
            r += shape->shape->colour.r;
            g += shape->shape->colour.g;
            b += shape->shape->colour.b;
            ++covered;
            break;
          }
        }
      }
      uint8_t* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
      if (covered > 0) {
        out[0] = uint8_t((r + covered / 2) / covered);
        out[1] = uint8_t((g + covered / 2) / covered);
        out[2] = uint8_t((b + covered / 2) / covered);
      }
      out[3] = uint8_t((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
    }
  }
  return rgba;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int size) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), size * 4, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: mkicon DRAWING.svg SIZE OUTPUT.png [SIZE OUTPUT.png ...]\n");
    return 2;
  }
  drawingName = argv[1];
  Drawing drawing = Read(argv[1]);
  for (int i = 2; i < argc; i += 2) {
    double size = Number(argv[i]);
    if (size < 1 || size != std::floor(size))
      Fail(std::string("a size is a whole number of pixels: ") + argv[i]);
    if (!WritePng(argv[i + 1], Render(drawing, static_cast<int>(size)), static_cast<int>(size))) {
      std::fprintf(stderr, "mkicon: cannot write %s\n", argv[i + 1]);
      return 1;
    }
  }
  return 0;
}
