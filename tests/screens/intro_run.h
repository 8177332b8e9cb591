// Shared by the animation scenarios: the runner on an empty data file, and its --frames pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/support.h"

// The program with an empty data file, these keys and this canvas (empty: the default).
inline RunResult RunScenario(const std::string& keys, const std::string& canvas = "",
                             const std::vector<std::string>& extraArgs = {}, bool shots = false,
                             const std::string& dir = "") {
  RunOptions options;
  options.keys = keys;
  options.canvas = canvas;
  options.dataFile = Bytes{};
  options.extraArgs = extraArgs;
  options.shots = shots;
  options.dir = dir;
  return RunProgram(options);
}

// The same with shots, and --frames writing the canvas at every pause into DIR/frames.
inline RunResult RunWithFrames(const std::string& keys, const std::string& canvas = "") {
  std::string dir = MakeTempDir();
  return RunScenario(keys, canvas, {"--frames", dir + "/frames"}, true, dir);
}

// The canvas at the run's n-th pause, counted from 1.
inline std::string FramePath(const RunResult& run, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "/frames/p%04d.png", n);
  return run.dir + name;
}

inline Image LoadPng(const std::string& path) {
  Image image;
  EXPECT_TRUE(ReadPng(path, &image)) << path;
  return image;
}
