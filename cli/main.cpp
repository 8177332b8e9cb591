// solberiantus-cli: the terminal companion of the birthday reminder. One binary with
// subcommands; every failure comes back here as a value, is printed as one line and
// picks the exit status.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/list_file.h"

// One row a command, in the order the usage lists them.
static constexpr std::initializer_list<CommandInfo> kCommands = {
};

static void Print(FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

static std::string Usage() {
  std::string usage =
      "usage: solberiantus                  start the window program\n"
      "       solberiantus COMMAND [options] [--file LIST]\n"
      "       solberiantus COMMAND --help\n"
      "       solberiantus --help | --version\n"
      "\ncommands:\n";
  for (const CommandInfo& command : kCommands) {
    usage += "  ";
    usage += command.synopsis;
    usage += "\n";
  }
  usage +=
      "\nThe list is $XDG_DATA_HOME/solberiantus/urodziny.dat (~/.local/share/...) unless\n"
      "--file names another.\n";
  return usage;
}

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    Print(stdout, Usage());
    return exit_status::kOk;
  }
  if (args.size() == 1 && args[0] == "--version") {
    Print(stdout, "solberiantus " SOL_VERSION "\n");
    return exit_status::kOk;
  }
  const CommandInfo* command = nullptr;
  if (!args.empty())
    for (const CommandInfo& candidate : kCommands)
      if (candidate.name == args[0]) command = &candidate;
  if (command == nullptr) {
    if (!args.empty()) Warn("unknown command or option: " + std::string(args[0]));
    Print(stderr, Usage());
    return exit_status::kUsage;
  }
  CommandArgs rest(args.data() + 1, args.size() - 1);
  if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
    Print(stdout, "usage: solberiantus " + std::string(command->synopsis) + "\n" +
                      std::string(command->help));
    return exit_status::kOk;
  }
  Result<int> outcome = command->run(rest);
  if (!outcome) {
    Warn(outcome.error().message);
    if (outcome.error().status == exit_status::kUsage)
      Print(stderr, "usage: solberiantus " + std::string(command->synopsis) + "\n");
    return outcome.error().status;
  }
  std::fflush(stdout);
  return *outcome;
}
