// The companion's side of the shared file mechanics (fileio/): its folders made, and a
// failed call as a failure with its exit status.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/result.h"
#include "fileio/file_io.h"

// The folder and any missing parents, new ones mode 0700; status 73 when one cannot be made
// or is not a folder.
Status MakeFolders(const std::string& folder);

// "PATH: WHAT: the system's reason", with status.
Failure SystemFailure(int status, const std::string& path, const std::string& what, int error);
