// Messages in the user's language: gettext's catalogues of the text domain "solberiantus"
// (po/pl.po, po/en.po). The message ids are English; under C or POSIX they are what is said.
//
// Include this in .cpp files only: _ is a macro, and a header that spread it would clash
// with other uses of the name (gmock's testing::_).
//
//   Warn(_("no notification service is reachable"));
//   return Failure{exit_status::kNoInput,
//                  Printf(_("%s: is a folder, not a birthday list"), path.c_str())};
//   Printf(ngettext("%u entry was left out", "%u entries were left out", n), n);
//
// Paths, names and numbers never go into a message id: they are printf arguments, which a
// translator may move (%2$s before %1$s). The compiler checks each call's arguments against
// the English id, and msgfmt --check each translation against its id.
#pragma once

#include <libintl.h>

#include <string>

// The message in the user's language: the catalogue's translation, or msgid itself.
#define _(msgid) gettext(msgid)
// A message id marked for the catalogue where no call can translate it (a table's row); it
// is translated where it is used, with _(row.text).
#define N_(msgid) msgid
// Plurals: ngettext(singular, plural, n) from libintl.h, which picks the form by the
// catalogue's Plural-Forms (Polish has three: 1 rok, 2 lata, 5 lat).

inline constexpr const char* kTextDomain = "solberiantus";

// Picks the user's language (setlocale must have been called) and binds the text domain to
// the catalogues: those msgfmt made in the build folder when this program runs from it,
// otherwise the installed ones, found from this program's own place under any prefix. Every
// translation comes out in UTF-8, whatever the locale's character set. Called once, by main.
void StartTranslations();

// The folder StartTranslations binds the domain to.
std::string CatalogueFolder();

// printf into a string, for a translated format: Printf(_("%s: cannot read it"), path.c_str()).
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
