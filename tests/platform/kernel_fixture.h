// For the kernel tests: graphics opened in-process in a new folder, driver files made
// byte by byte, and the canvas read back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "tests/support/support.h"

using Pixel = std::pair<int, int>;  // x, y
using PixelSet = std::set<Pixel>;

// Makes a new folder the current one, with a copy of the repository's bgi/ when asked,
// and gives the headless device the canvas size it will report.
inline std::string EnterNewFolder(bool withBgi, int16_t width = 640, int16_t height = 480) {
  std::string dir = MakeTempDir();
  if (withBgi)
    std::filesystem::copy(SourcePath("bgi"), dir + "/bgi",
                          std::filesystem::copy_options::recursive);
  EXPECT_EQ(chdir(dir.c_str()), 0);
  HeadlessSettings settings;
  settings.width = width;
  settings.height = height;
  std::string error;
  EXPECT_TRUE(HeadlessStart(settings, &error)) << error;
  return dir;
}

// InitGraph as the program calls it; returns driver.
inline int16_t OpenGraph(const char* directory = "bgi") {
  int16_t driver = Detect, mode = 0;
  InitGraph(&driver, &mode, MakeText(directory));
  return driver;
}

// A new folder with the repository's bgi/, graphics open on it.
inline void OpenCanvas(int16_t width = 640, int16_t height = 480) {
  EnterNewFolder(true, width, height);
  OpenGraph();
  ASSERT_TRUE(GraphOpen());
  ASSERT_EQ(FrameWidth(), width);
  ASSERT_EQ(FrameHeight(), height);
}

inline int ColourAt(int x, int y) { return FramePixels()[y * FrameWidth() + x]; }

// Every pixel that is not colour 0.
inline PixelSet DrawnPixels() {
  PixelSet out;
  for (int y = 0; y < FrameHeight(); ++y)
    for (int x = 0; x < FrameWidth(); ++x)
      if (ColourAt(x, y) != 0) out.insert({x, y});
  return out;
}

inline std::vector<uint8_t> Canvas() {
  return std::vector<uint8_t>(FramePixels(), FramePixels() + FrameWidth() * FrameHeight());
}

// The driver file's fields, to be written out with a correct checksum; each can be
// made wrong on its own.
struct DriverFields {
  std::string magic = "SDRV";
  uint16_t version = 1;
  int length = -1;  // -1: the true length
  uint16_t adapter = 9;
  uint8_t across = 4;
  uint8_t down = 3;
  int count = -1;  // -1: the number of modes below
  uint8_t reserved = 0;
  std::vector<std::array<uint16_t, 3>> modes = {{640, 480, 16}};  // width, height, colours
};

inline uint32_t TestCrc32(const Bytes& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return crc ^ 0xFFFFFFFF;
}

inline Bytes DriverBytes(const DriverFields& f) {
  Bytes out(f.magic.begin(), f.magic.end());
  auto word = [&out](unsigned v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  word(f.version);
  word(f.length >= 0 ? static_cast<unsigned>(f.length)
                     : static_cast<unsigned>(18 + 6 * f.modes.size()));
  word(f.adapter);
  out.push_back(f.across);
  out.push_back(f.down);
  out.push_back(static_cast<uint8_t>(f.count >= 0 ? f.count : static_cast<int>(f.modes.size())));
  out.push_back(f.reserved);
  for (const auto& m : f.modes) {
    word(m[0]);
    word(m[1]);
    word(m[2]);
  }
  uint32_t crc = TestCrc32(out);
  word(crc & 0xFFFF);
  word(crc >> 16);
  return out;
}
