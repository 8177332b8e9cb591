// autostart: writes or removes $XDG_CONFIG_HOME/autostart/solberiantus-remind.desktop,
// whose Exec runs the installed launcher's "remind" at login, and says what it runs.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "cli/commands.h"
#include "cli/listfile/file_io.h"
#include "cli/listfile/list_file.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/options.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"

static constexpr std::string_view kEntryName = "solberiantus-remind.desktop";

static constexpr OptionSpec kOptions[] = {
    {"--file", true},
    {"--name-days", true},
};

// The name-day choices remind takes. The word written into the entry is this table's own,
// never the command line's, so nothing typed reaches the Exec line.
static constexpr std::string_view kNameDayChoices[] = {"all", "main", "off"};

static std::optional<std::string_view> NameDayChoice(std::string_view word) {
  for (std::string_view choice : kNameDayChoices)
    if (word == choice) return choice;
  return std::nullopt;
}

// One argument of the Exec key, quoted and escaped as the entry's value holds it; a text
// that an entry cannot hold (control characters, invalid UTF-8) fails.
static Result<std::string> ExecArgument(std::string_view argument) {
  if (PrintableUtf8(argument) != argument)
    return Failure{exit_status::kCantCreate, Printf(_("'%s' cannot be written in a desktop entry"),
                                                    PrintableUtf8(argument).c_str())};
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
                   Printf(_("cannot find this program's own place: %s"), std::strerror(errno))};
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
  std::optional<std::string_view> nameDays;
  if (options.Has("--name-days")) {
    nameDays = NameDayChoice(options.Get("--name-days"));
    if (!nameDays)
      return UsageError(Printf(_("--name-days takes all, main or off, not '%s'"),
                               options.Get("--name-days").c_str()));
  }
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
        return Failure{exit_status::kCantCreate, Printf(_("cannot make %s a full path: %s"),
                                                        list.c_str(), std::strerror(errno))};
      list = here + "/" + list;
    }
    Result<std::string> file = ExecArgument(list);
    if (!file) return file.error();
    exec += " --file " + *file;
  }
  if (nameDays) exec += " --name-days " + std::string(*nameDays);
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

// The words a desktop runs for an Exec value: the value's own escapes undone, then each
// word's quoting. None when the value is not one the format allows (an open quote, an
// escape it lacks, a field code: this command writes none).
static std::optional<std::vector<std::string>> ExecWords(std::string_view value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      text += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
      case 's': text += ' '; break;
      case 'n': text += '\n'; break;
      case 't': text += '\t'; break;
      case 'r': text += '\r'; break;
      case '\\': text += '\\'; break;
      default: return std::nullopt;
    }
  }
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted && c == '\\') {
      if (++i == text.size()) return std::nullopt;
      if (text[i] != '"' && text[i] != '`' && text[i] != '$' && text[i] != '\\')
        return std::nullopt;
      word += text[i];
    } else if (c == '%') {
      if (++i == text.size() || text[i] != '%') return std::nullopt;
      word += '%';
    } else {
      word += c;
    }
  }
  if (quoted) return std::nullopt;
  if (inWord) words.push_back(std::move(word));
  return words;
}

// The value of key in the entry's [Desktop Entry] group, or none.
static std::optional<std::string> EntryValue(std::string_view entry, std::string_view key) {
  bool inGroup = false;
  while (!entry.empty()) {
    size_t end = entry.find('\n');
    std::string_view line = entry.substr(0, end);
    entry = end == std::string_view::npos ? std::string_view() : entry.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('[')) {
      inGroup = line == "[Desktop Entry]";
      continue;
    }
    size_t equals = line.find('=');
    if (inGroup && equals != std::string_view::npos && TrimBlanks(line.substr(0, equals)) == key)
      return TrimBlanks(line.substr(equals + 1));
  }
  return std::nullopt;
}

// What the entry at path runs, a line for each thing: the program, the list, the name days.
// Everything the entry holds is outside text, printed only through PrintableUtf8.
static Result<int> ShowEntry(const std::string& path) {
  std::string shown = PrintableUtf8(path);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT && errno != ENOTDIR)
      return SystemFailure(exit_status::kNoInput, path, _("cannot read it"), errno);
    if (Status said = WriteOut(Printf(
            _("solberiantus remind does not run at login: there is no %s\n"), shown.c_str()));
        !said)
      return said.error();
    return exit_status::kOk;
  }
  // An entry is a few lines; anything else at its place is not one this command wrote.
  constexpr off_t kLargest = off_t{64} * 1024;
  if (!S_ISREG(info.st_mode) || info.st_size > kLargest)
    return Failure{exit_status::kDataError, Printf(_("%s: is not a login entry"), shown.c_str())};
  Result<std::string> entry = ReadWholeFile(path);
  if (!entry) return entry.error();
  std::optional<std::string> exec = EntryValue(*entry, "Exec");
  std::optional<std::vector<std::string>> words;
  if (exec) words = ExecWords(*exec);
  size_t remind = 0;
  while (words && remind < words->size() && (*words)[remind] != "remind") ++remind;
  if (!words || remind == 0 || remind == words->size())
    return Failure{exit_status::kDataError,
                   Printf(_("%s: does not run solberiantus remind (Exec=%s)"), shown.c_str(),
                          PrintableUtf8(exec.value_or("")).c_str())};
  std::string text;
  if (EntryValue(*entry, "Hidden") == "true" ||
      EntryValue(*entry, "X-GNOME-Autostart-enabled") == "false")
    text =
        Printf(_("solberiantus remind does not run at login: %s is switched off\n"), shown.c_str());
  else
    text = Printf(_("solberiantus remind runs at login: %s\n"), shown.c_str());
  const std::string& program = (*words)[0];
  text += Printf(_("program: %s"), PrintableUtf8(program).c_str());
  if (access(program.c_str(), X_OK) != 0) text += _(" (not there: the desktop skips the entry)");
  std::string list = _("the default"), nameDays = _("main (remind's own choice)");
  for (size_t at = remind + 1; at < words->size(); ++at) {
    std::string word = (*words)[at], value;
    if (size_t equals = word.find('='); word.starts_with("--") && equals != std::string::npos) {
      value = word.substr(equals + 1);
      word.resize(equals);
    } else if ((word == "--file" || word == "--name-days") && at + 1 < words->size()) {
      value = (*words)[++at];
    }
    if (word == "--file") list = value.empty() ? _("none after --file") : PrintableUtf8(value);
    if (word == "--name-days")
      nameDays = NameDayChoice(value)
                     ? value
                     : Printf(_("'%s', which remind does not take"), PrintableUtf8(value).c_str());
  }
  text += Printf(_("\nlist: %s\nname days: %s\n"), list.c_str(), nameDays.c_str());
  if (Status said = WriteOut(text); !said) return said.error();
  return exit_status::kOk;
}

Result<int> RunAutostart(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kOptions);
  if (!options) return options.error();
  const std::vector<std::string>& words = options->positional;
  if (words.size() != 1 || (words[0] != "on" && words[0] != "off" && words[0] != "status"))
    return UsageError(_("autostart takes on, off or status"));
  if (words[0] != "on" && (options->Has("--file") || options->Has("--name-days")))
    return UsageError(Printf(_("autostart %s takes no --file or --name-days"), words[0].c_str()));
  Result<std::string> config = ConfigHome();
  if (!config) return config.error();
  std::string path = *config + "/autostart/" + std::string(kEntryName);

  if (words[0] == "status") return ShowEntry(path);
  if (words[0] == "off") {
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
      return SystemFailure(exit_status::kIoError, path, _("cannot remove"), errno);
    return exit_status::kOk;
  }
  Result<std::string> text = EntryText(*options);
  if (!text) return text.error();
  if (Status written = WriteEntry(path, *text); !written) return written.error();
  if (Status said = WriteOut(
          Printf(_("solberiantus remind runs at login: %s\n"), PrintableUtf8(path).c_str()));
      !said)
    return said.error();
  return exit_status::kOk;
}
