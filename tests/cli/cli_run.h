// The built companion run as a command in a folder, for the companion's tests.
#pragma once

#include <string>
#include <vector>

#include "tests/support/support.h"

struct CliRun {
  int status;
  std::string output, errors;
};

// The languages the companion is run in. Its messages follow the locale, so every run
// names one, whatever the machine's own: English (C.UTF-8) unless a test asks for
// another. The Polish and English locales are compiled into the build's test-locales/
// (po/CMakeLists.txt), which LOCPATH names, so none need be installed.
inline const std::string kEnglish = "C.UTF-8";
inline const std::string kPolish = "pl_PL.UTF-8";
inline const std::string kUsEnglish = "en_US.UTF-8";

// The folder of the compiled locales, beside the built companion.
inline std::string TestLocales() {
  std::string cli = SOL_CLI;
  return cli.substr(0, cli.rfind('/')) + "/test-locales";
}

// The command line that runs argv under LANG=lang (and LANGUAGE=language when given), with
// every other variable that picks a language left out.
inline std::vector<std::string> InLocale(const std::vector<std::string>& argv,
                                         const std::string& lang,
                                         const std::string& language = "") {
  std::vector<std::string> line = {"/usr/bin/env", "-u",           "LANGUAGE",
                                   "-u",           "LC_ALL",       "-u",
                                   "LC_MESSAGES",  "LANG=" + lang, "LOCPATH=" + TestLocales()};
  if (!language.empty()) line.push_back("LANGUAGE=" + language);
  line.insert(line.end(), argv.begin(), argv.end());
  return line;
}

inline CliRun Cli(const std::vector<std::string>& args, const std::string& dir,
                  const std::string& lang = kEnglish, const std::string& language = "") {
  CliRun run{};
  std::vector<std::string> argv = {SOL_CLI};
  argv.insert(argv.end(), args.begin(), args.end());
  run.status = RunCommand(InLocale(argv, lang, language), dir, &run.output, &run.errors);
  return run;
}
