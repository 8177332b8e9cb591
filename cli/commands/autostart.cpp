// autostart: writes or removes $XDG_CONFIG_HOME/autostart/solberiantus-remind.desktop,
// whose Exec runs the installed launcher's "remind" at login.

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "cli/commands.h"
#include "cli/listfile/file_io.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/options.h"
#include "cli/text/latin2.h"

static constexpr std::string_view kEntryName = "solberiantus-remind.desktop";

static constexpr OptionSpec kOptions[] = {
    {"--file", true},
};

// One argument of the Exec key, quoted and escaped as the entry's value holds it; a text
// that an entry cannot hold (control characters, invalid UTF-8) fails.
static Result<std::string> ExecArgument(std::string_view argument) {
  if (PrintableUtf8(argument) != argument)
    return Failure{exit_status::kCantCreate,
                   "'" + PrintableUtf8(argument) + "' cannot be written in a desktop entry"};
  // Inside double quotes ", `, $ and \ take a backslash; the value's own escaping then
  // doubles every backslash; % is a field code unless doubled.
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    if (c == '\\') quoted += "\\\\\\";
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

// A string value of an entry (TryExec's path): a backslash is written doubled.
static std::string StringValue(std::string_view text) {
  std::string value;
  for (char c : text) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

static std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// What runs "remind": the installed launcher, found from this program's own place, when it
// is there and starts this very program; otherwise (in a build folder) this program itself.
static Result<std::string> RemindProgram() {
  std::string self = RealPath("/proc/self/exe");
  if (self.empty())
    return Failure{exit_status::kCantCreate,
                   std::string("cannot find this program's own place: ") + std::strerror(errno)};
  std::string launcher =
      RealPath(FolderOf(self) + "/" SOL_LAUNCHER_FOLDER_FROM_PROGRAM + "/" + "solberiantus");
  if (!launcher.empty() && access(launcher.c_str(), X_OK) == 0 &&
      RealPath(FolderOf(launcher) + "/" SOL_PROGRAM_FROM_LAUNCHER) == self)
    return launcher;
  return self;
}

// The entry written beside its place, flushed, then renamed over it: all or nothing.
static Status WriteEntry(const std::string& path, const std::string& text) {
  // New folders private to the user, as the XDG rules ask.
  if (Status folders = MakeFolders(FolderOf(path)); !folders) return folders;
  Result<std::unique_ptr<Output>> entry = Output::Open(path, 0644);
  if (!entry) return entry.error();
  (*entry)->Write(text);
  return (*entry)->Finish();
}

static Result<std::string> EntryText(const ParsedOptions& options) {
  Result<std::string> place = RemindProgram();
  if (!place) return place.error();
  Result<std::string> program = ExecArgument(*place);
  if (!program) return program.error();
  std::string exec = *program + " remind";
  // Mended: a login after the program was removed failed on the entry; TryExec makes it skip it.
  std::string tryExec = "TryExec=" + StringValue(*place) + "\n";
  if (options.Has("--file")) {
    std::string list = options.Get("--file");
    if (!list.starts_with("/")) {
      std::string here = RealPath(".");
      if (here.empty())
        return Failure{exit_status::kCantCreate,
                       "cannot make " + list + " a full path: " + std::strerror(errno)};
      list = here + "/" + list;
    }
    Result<std::string> file = ExecArgument(list);
    if (!file) return file.error();
    exec += " --file " + *file;
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=SOLBERIANTUS\n"
         "Comment=Przypomina o urodzinach po zalogowaniu\n" +
         tryExec + "Exec=" + exec +
         "\n"
         "Icon=solberiantus\n"
         "Terminal=false\n"
         "NoDisplay=true\n";
}

Result<int> RunAutostart(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kOptions);
  if (!options) return options.error();
  const std::vector<std::string>& words = options->positional;
  if (words.size() != 1 || (words[0] != "on" && words[0] != "off"))
    return UsageError("autostart takes on or off");
  Result<std::string> config = ConfigHome();
  if (!config) return config.error();
  std::string path = *config + "/autostart/" + std::string(kEntryName);

  if (words[0] == "off") {
    if (options->Has("--file")) return UsageError("autostart off takes no --file");
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
      return SystemFailure(exit_status::kIoError, path, "cannot remove", errno);
    return exit_status::kOk;
  }
  Result<std::string> text = EntryText(*options);
  if (!text) return text.error();
  if (Status written = WriteEntry(path, *text); !written) return written.error();
  if (Status said = WriteOut("solberiantus remind runs at login: " + PrintableUtf8(path) + "\n");
      !said)
    return said.error();
  return exit_status::kOk;
}
