// The built companion run as a command in a folder, for the companion's tests.
#pragma once

#include <string>
#include <vector>

#include "tests/support/support.h"

struct CliRun {
  int status;
  std::string output, errors;
};

inline CliRun Cli(const std::vector<std::string>& args, const std::string& dir) {
  CliRun run{};
  std::vector<std::string> argv = {SOL_CLI};
  argv.insert(argv.end(), args.begin(), args.end());
  run.status = RunCommand(argv, dir, &run.output, &run.errors);
  return run;
}
