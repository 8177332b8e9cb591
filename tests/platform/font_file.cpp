// The stroked font's file: LITT.CHR is what mkfont makes of the committed source, the
// format means what its maps and points say, and the loader keeps only whole,
// consistent files, safely, whatever the bytes.
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/stroke_font.h"
#include "tests/platform/kernel_fixture.h"

// ---- a font file laid out here byte by byte, apart from mkfont ----

struct GlyphEntry {
  uint8_t code, advance;
  uint16_t first, count;
};

struct FontFields {
  std::string magic = "SOLF";
  uint16_t version = 1;
  uint8_t sizeCount = 2, xSteps = 4, ySteps = 3, zero1 = 0;
  uint16_t zero2 = 0;
  std::vector<Bytes> maps = {{0, 1, 2, 3, 0, 1, 2},   // size 1: x columns, then y rows
                             {0, 2, 4, 6, 0, 2, 4}};  // size 2
  std::vector<GlyphEntry> glyphs = {{'A', 3, 0, 3}, {'B', 2, 3, 2}};
  Bytes points = {0, 0, 0x82, 0, 0x82, 2,  // A: from (0,0) to (2,0) to (2,2)
                  0, 1, 0x80, 1};          // B: a dot at (0,1)
  int glyphCount = -1;                     // -1: the number of entries above
  int pointCount = -1;                     // -1: the number of points above
  long bodyDelta = 0;                      // added to the true body length field
  bool spoilChecksum = false;
};

static void PutWord(Bytes* out, unsigned v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

static void PutLong(Bytes* out, uint32_t v) {
  PutWord(out, v & 0xFFFF);
  PutWord(out, v >> 16);
}

static Bytes FontBytes(const FontFields& f) {
  Bytes body;
  for (const Bytes& map : f.maps) body.insert(body.end(), map.begin(), map.end());
  for (const GlyphEntry& g : f.glyphs) {
    body.push_back(g.code);
    body.push_back(g.advance);
    PutWord(&body, g.first);
    PutWord(&body, g.count);
  }
  body.insert(body.end(), f.points.begin(), f.points.end());
  Bytes out(f.magic.begin(), f.magic.end());
  PutWord(&out, f.version);
  out.insert(out.end(), {f.sizeCount, f.xSteps, f.ySteps, f.zero1});
  PutWord(&out, f.glyphCount >= 0 ? unsigned(f.glyphCount) : unsigned(f.glyphs.size()));
  PutWord(&out, f.pointCount >= 0 ? unsigned(f.pointCount) : unsigned(f.points.size() / 2));
  PutWord(&out, f.zero2);
  PutLong(&out, static_cast<uint32_t>(long(body.size()) + f.bodyDelta));
  PutLong(&out, TestCrc32(body) ^ (f.spoilChecksum ? 1u : 0u));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The checksum put right after the body was changed, so the checks behind it are reached.
static void Resign(Bytes* file) {
  if (file->size() < 24) return;
  uint32_t crc = TestCrc32(Bytes(file->begin() + 24, file->end()));
  for (int i = 0; i < 4; ++i) (*file)[20 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

static bool Parse(const Bytes& bytes) { return ParseStrokeFont(bytes.data(), bytes.size()); }

static Bytes CommittedFont() { return ReadBytes(SourcePath("bgi/LITT.CHR")); }

static PixelSet Drawn(const char* text, int size) {
  ClearDevice();
  DrawStrokeText(10, 20, MakeText(text), size, 15);
  return DrawnPixels();
}

// ---- what the format means ----

TEST(FontFile, PointsAndAdvancesGoThroughEachSizesMaps) {
  OpenCanvas();
  ASSERT_TRUE(Parse(FontBytes({})));
  ASSERT_TRUE(StrokeFontLoaded());
  // Size 1: A from (10,20) over to (12,20) and down to (12,22); "x" is not in the font
  // and takes no room; B's dot sits at A's advance of 3.
  PixelSet size1 = {{10, 20}, {11, 20}, {12, 20}, {12, 21}, {12, 22}, {13, 21}};
  // Size 2: every unit two pixels, the advance too.
  PixelSet size2 = {{10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20},
                    {14, 21}, {14, 22}, {14, 23}, {14, 24}, {16, 22}};
  EXPECT_EQ(Drawn("AxB", 1), size1);
  EXPECT_EQ(Drawn("AxB", 2), size2);
  EXPECT_EQ(Drawn("AxB", 0), size1) << "sizes below 1 draw as 1";
  EXPECT_EQ(Drawn("AxB", -7), size1);
  EXPECT_EQ(Drawn("AxB", 3), size2) << "sizes past the last map draw as the last";
  EXPECT_EQ(StrokeCharAdvance('A', 1), 3);
  EXPECT_EQ(StrokeCharAdvance('A', 2), 6);
  EXPECT_EQ(StrokeCharAdvance('B', 2), 4);
  EXPECT_EQ(StrokeCharAdvance('x', 2), 0);
  EXPECT_EQ(StrokeCellHeight(1), 3);
  EXPECT_EQ(StrokeCellHeight(2), 5);
}

TEST(FontFile, TextFarOffTheCanvasIsClippedAndNeverFails) {
  OpenCanvas();
  ASSERT_TRUE(Parse(CommittedFont()));
  ShortText all{};
  for (int c = 1; c < 256; ++c) AppendChar(&all, static_cast<uint8_t>(c));
  const int32_t places[][2] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MAX - 300, 0},
                               {-40000, 10},           {10, INT32_MAX - 100},  {-1000, -1000}};
  ClearDevice();
  for (const auto& p : places)
    for (int size : {1, 5, 10}) DrawStrokeText(p[0], p[1], all, size, 15);
  EXPECT_TRUE(DrawnPixels().empty());
}

// ---- what the loader refuses ----

TEST(FontFile, InconsistentFilesAreRefusedAndLeaveNoFont) {
  struct Case {
    const char* what;
    FontFields fields;
  };
  auto with = [](auto change) {
    FontFields f;
    change(f);
    return f;
  };
  const Case cases[] = {
      {"magic", with([](FontFields& f) { f.magic = "SOLG"; })},
      {"version", with([](FontFields& f) { f.version = 2; })},
      {"no sizes", with([](FontFields& f) {
         f.sizeCount = 0;
         f.maps.clear();
       })},
      {"17 sizes", with([](FontFields& f) {
         f.sizeCount = 17;
         f.maps.assign(17, f.maps[0]);
       })},
      {"no x steps", with([](FontFields& f) {
         f.xSteps = 0;
         f.maps = {{0, 1, 2}, {0, 2, 4}};
       })},
      {"65 x steps", with([](FontFields& f) { f.xSteps = 65; })},
      {"no y steps", with([](FontFields& f) {
         f.ySteps = 0;
         f.maps = {{0, 1, 2, 3}, {0, 2, 4, 6}};
       })},
      {"first spare byte", with([](FontFields& f) { f.zero1 = 1; })},
      {"second spare word", with([](FontFields& f) { f.zero2 = 0x100; })},
      {"no glyphs", with([](FontFields& f) {
         f.glyphs.clear();
         f.points.clear();
       })},
      {"glyph count too high", with([](FontFields& f) { f.glyphCount = 3; })},
      {"point count too high", with([](FontFields& f) { f.pointCount = 6; })},
      {"body length short", with([](FontFields& f) { f.bodyDelta = -1; })},
      {"body length long", with([](FontFields& f) { f.bodyDelta = 1; })},
      {"checksum", with([](FontFields& f) { f.spoilChecksum = true; })},
      {"x map decreasing", with([](FontFields& f) { f.maps[1] = {0, 2, 1, 6, 0, 2, 4}; })},
      {"y map decreasing", with([](FontFields& f) { f.maps[0] = {0, 1, 2, 3, 0, 2, 1}; })},
      {"codes out of order", with([](FontFields& f) { std::swap(f.glyphs[0], f.glyphs[1]); })},
      {"code twice", with([](FontFields& f) { f.glyphs[1].code = 'A'; })},
      {"advance off the grid", with([](FontFields& f) { f.glyphs[0].advance = 4; })},
      {"points past the end", with([](FontFields& f) { f.glyphs[1].count = 3; })},
      {"first point past the end", with([](FontFields& f) {
         f.glyphs[1] = {'B', 2, 5, 1};
       })},
      {"glyph starts pen down", with([](FontFields& f) {
         f.glyphs[1] = {'B', 2, 4, 1};
       })},
      {"x off the grid", with([](FontFields& f) { f.points[2] = 0x84; })},
      {"y off the grid", with([](FontFields& f) { f.points[5] = 3; })},
  };
  Bytes good = FontBytes({});
  for (const Case& c : cases) {
    ASSERT_TRUE(Parse(good));
    EXPECT_FALSE(Parse(FontBytes(c.fields))) << c.what;
    EXPECT_FALSE(StrokeFontLoaded()) << c.what;
    EXPECT_EQ(StrokeCharAdvance('A', 1), 0) << c.what;
  }
}

TEST(FontFile, TruncatedLongerOrChangedCopiesOfTheFileAreRefused) {
  Bytes good = CommittedFont();
  ASSERT_TRUE(Parse(good));
  std::vector<std::pair<std::string, Bytes>> spoiled;
  for (size_t keep :
       {size_t{0}, size_t{1}, size_t{23}, size_t{24}, good.size() / 2, good.size() - 1})
    spoiled.push_back(
        {"cut to " + std::to_string(keep), Bytes(good.begin(), good.begin() + long(keep))});
  spoiled.push_back({"one byte more", Concat({good, Bytes{0}})});
  for (size_t at : {size_t{0}, size_t{5}, size_t{6}, size_t{12}, size_t{16}, size_t{20}, size_t{24},
                    good.size() / 2, good.size() - 1}) {
    Bytes changed = good;
    changed[at] ^= 0x01;
    spoiled.push_back({"bit flipped at " + std::to_string(at), changed});
  }
  for (const auto& [what, bytes] : spoiled) {
    EXPECT_FALSE(Parse(bytes)) << what;
    EXPECT_FALSE(StrokeFontLoaded()) << what;
  }
  EXPECT_FALSE(ParseStrokeFont(nullptr, 0));
  EXPECT_FALSE(ParseStrokeFont(nullptr, good.size()));
}

// Random changes with the checksum put right, so every structural check is reached;
// whatever is accepted must draw every character at every size without fault.
TEST(FontFile, RandomlyChangedFilesNeverFault) {
  OpenCanvas(64, 48);
  Bytes good = CommittedFont();
  std::mt19937 random(20240915);
  ShortText all{};
  for (int c = 0; c < 255; ++c) AppendChar(&all, static_cast<uint8_t>(c + 1));
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes = good;
    int changes = 1 + int(random() % 4);
    for (int k = 0; k < changes; ++k) {
      size_t at =
          random() % (round % 2 == 0 ? 24 + 400 : bytes.size());  // the header and maps often
      bytes[at] = static_cast<uint8_t>(random());
    }
    if (round % 7 == 0) bytes.resize(random() % bytes.size());
    Resign(&bytes);
    if (!Parse(bytes)) continue;
    ++accepted;
    for (int size = -1; size <= 17; ++size) DrawStrokeText(-5, -3, all, size, 15);
  }
  EXPECT_GT(accepted, 0);  // some changes (inside the maps and points) stay valid
}

TEST(FontFile, LoadReadsTheFileAndRefusesWhatCannotBeRead) {
  std::string dir = MakeTempDir();
  EXPECT_TRUE(LoadStrokeFont(SourcePath("bgi/LITT.CHR").c_str()));
  EXPECT_TRUE(StrokeFontLoaded());
  EXPECT_FALSE(LoadStrokeFont((dir + "/missing.chr").c_str()));
  EXPECT_FALSE(StrokeFontLoaded());
  EXPECT_FALSE(LoadStrokeFont(dir.c_str())) << "a folder";
  Bytes huge = Concat({CommittedFont(), Bytes(300000, 0)});
  Resign(&huge);
  WriteBytes(dir + "/huge.chr", huge);
  EXPECT_FALSE(LoadStrokeFont((dir + "/huge.chr").c_str()));
  WriteBytes(dir + "/small.chr", FontBytes({}));
  EXPECT_TRUE(LoadStrokeFont((dir + "/small.chr").c_str()));
  EXPECT_EQ(StrokeCharAdvance('A', 2), 6);
}

// ---- the font maker ----

static std::string FontMaker() { return std::string(SOL_TOOLS_DIR) + "/mkfont"; }

TEST(FontFile, CommittedFileIsWhatMkfontMakesOfTheSource) {
  ASSERT_TRUE(FileExists(FontMaker())) << "build the mkfont tool first";
  std::string dir = MakeTempDir();
  std::string out;
  ASSERT_EQ(RunCommand({FontMaker(), SourcePath("tools/font/small_font.txt"), dir + "/LITT.CHR"},
                       dir, &out),
            0);
  EXPECT_EQ(ReadBytes(dir + "/LITT.CHR"), CommittedFont())
      << "run mkfont tools/font/small_font.txt bgi/LITT.CHR and commit the result";
}

TEST(FontFile, MkfontRefusesFaultySourcesAndWritesNothing) {
  const std::string grid = "grid 4 3\nsize 1 x 0 1 2 3\nsize 1 y 0 1 2\n";
  struct Case {
    const char* what;
    std::string source;
  };
  const Case cases[] = {
      {"point off the grid", grid + "glyph 0x41 3 A\n  0,0 4,0\n"},
      {"advance off the grid", grid + "glyph 0x41 4 A\n  0,0 1,0\n"},
      {"use of nothing", grid + "glyph 0x41 3 A\n  use acute\n"},
      {"stroke outside a glyph", grid + "  0,0 1,0\n"},
      {"code twice", grid + "glyph 0x41 3 A\nglyph 0x41 3 A\n"},
      {"map decreasing", "grid 4 3\nsize 1 x 0 2 1 3\nsize 1 y 0 1 2\nglyph 0x41 3 A\n"},
      {"map too short", "grid 4 3\nsize 1 x 0 1 2\nsize 1 y 0 1 2\nglyph 0x41 3 A\n"},
      {"size without its y map", "grid 4 3\nsize 1 x 0 1 2 3\nglyph 0x41 3 A\n"},
      {"sizes not from 1", "grid 4 3\nsize 2 x 0 1 2 3\nsize 2 y 0 1 2\nglyph 0x41 3 A\n"},
      {"no glyphs", grid},
      {"not a point", grid + "glyph 0x41 3 A\n  0;0 1,0\n"},
  };
  std::string dir = MakeTempDir();
  for (const Case& c : cases) {
    WriteBytes(dir + "/font.txt", Bytes(c.source.begin(), c.source.end()));
    std::filesystem::remove(dir + "/out.chr");
    EXPECT_EQ(RunCommand({FontMaker(), dir + "/font.txt", dir + "/out.chr"}, dir, nullptr), 1)
        << c.what;
    EXPECT_FALSE(FileExists(dir + "/out.chr")) << c.what;
  }
  std::string good = grid + "part dot\n  0,1\nglyph 0x41 3 A  # a comment\n  0,0 2,0 2,2\n" +
                     "glyph 0x42 2 B\n  use dot\n";
  WriteBytes(dir + "/font.txt", Bytes(good.begin(), good.end()));
  ASSERT_EQ(RunCommand({FontMaker(), dir + "/font.txt", dir + "/out.chr"}, dir, nullptr), 0);
  FontFields expected;
  expected.sizeCount = 1;
  expected.maps.pop_back();
  EXPECT_EQ(ReadBytes(dir + "/out.chr"), FontBytes(expected));
}
