// Rewriting the whole list: a new file renamed over it, the old bytes kept in a side file.
#include "cli/listfile/list_rewrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "cli/listfile/file_io.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/side_files.h"
#include "cli/text/translate.h"

Result<std::string> RewriteList(const std::string& listPath, std::span<const uint8_t> oldBytes,
                                std::span<const uint8_t> newBytes) {
  char resolved[PATH_MAX];
  if (realpath(listPath.c_str(), resolved) == nullptr)
    return SystemFailure(exit_status::kNoInput, listPath, _("cannot find the list"), errno);
  std::string target = resolved;  // a symbolic link stays: its target is what is replaced
  struct stat list;
  if (stat(target.c_str(), &list) != 0)
    return SystemFailure(exit_status::kNoInput, target, _("cannot read"), errno);
  if (!S_ISREG(list.st_mode))
    return Failure{exit_status::kNoInput, Printf(_("%s: is not a regular file"), target.c_str())};

  Result<std::unique_ptr<Output>> output = Output::Open(target);
  if (!output) return output.error();
  Result<std::string> side = WriteDatedSideFile(target, kRecodeSideKind, oldBytes);
  if (!side) return side.error();
  (*output)->Write(
      std::string_view(reinterpret_cast<const char*>(newBytes.data()), newBytes.size()));
  // Mended: a folder flush that failed after the rename was reported as done.
  if (Status finished = (*output)->Finish(); !finished) {
    if (!(*output)->InPlace()) unlink(side->c_str());  // the list is as it was: no copy needed
    return finished.error();
  }
  return side;
}
