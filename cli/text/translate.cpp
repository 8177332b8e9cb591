// Binding the text domain to the catalogues, and printf into a string.
#include "cli/text/translate.h"

#include <sys/stat.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#ifndef SOL_LOCALE_FOLDER
#define SOL_LOCALE_FOLDER "/usr/share/locale"
#endif
#ifndef SOL_LOCALE_FROM_PROGRAM
#define SOL_LOCALE_FROM_PROGRAM "../../share/locale"
#endif

static bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string CatalogueFolder() {
  char self[PATH_MAX];
  if (realpath("/proc/self/exe", self) != nullptr) {
    std::string program(self);
    std::string folder = program.substr(0, program.rfind('/'));
    // Run from a build: the catalogues that msgfmt made beside the program. No environment
    // variable is asked, so nothing but the program's own place decides where it reads.
    if (std::string built = folder + "/locale"; IsFolder(built)) return built;
    // Installed under any prefix, also one moved since: the locale folder beside libexec/.
    if (std::string installed = folder + "/" SOL_LOCALE_FROM_PROGRAM; IsFolder(installed))
      return installed;
  }
  return SOL_LOCALE_FOLDER;
}

void StartTranslations() {
  bindtextdomain(kTextDomain, CatalogueFolder().c_str());
  bind_textdomain_codeset(kTextDomain, "UTF-8");
  textdomain(kTextDomain);
}

std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char small[256];
  int size = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string text;
  if (size < 0) {
    va_end(again);
    return text;
  }
  if (static_cast<size_t>(size) < sizeof small) {
    va_end(again);
    return std::string(small, static_cast<size_t>(size));
  }
  text.resize(static_cast<size_t>(size));
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}
