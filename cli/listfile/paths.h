// Where things are: the default list and the user's folders, by the XDG base directory rules.
#pragma once

#include <string>
#include <string_view>

#include "cli/result.h"

// $XDG_DATA_HOME/solberiantus/urodziny.dat, the launcher's list; a relative XDG_DATA_HOME
// is ignored (~/.local/share). A failure only when neither it nor HOME is usable.
Result<std::string> DefaultListPath();
// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or relative.
Result<std::string> ConfigHome();
// The list named by --file, or the default one.
Result<std::string> ListPath(const std::string& fileOption);

// Whether path is the default list (no --file given) and does not exist yet: before the
// window's first start, or before anything was added from the terminal.
bool NoListYet(const std::string& fileOption, const std::string& path);
// For readers of a list not there yet: the line that says so and how to start one.
std::string NoListYetLine(const std::string& path);
// For writers: the default list made when it is not there yet, as the launcher makes it
// (the folder 0700, the list empty and 0600), said once on standard error. Nothing for a
// list given with --file, which must exist.
Status StartListIfNone(const std::string& fileOption, const std::string& path);

// The folder that holds path ("." for a bare name), and the last part of it.
std::string FolderOf(std::string_view path);
std::string BaseName(std::string_view path);

// path made absolute, its folder's links resolved (the file itself need not exist); as
// given when its folder cannot be resolved.
std::string AbsolutePath(const std::string& path);
