// The identities that an export to a file gave out, kept beside the list, so that the next
// export to that file gives each person found again (as the sync finds people: unchanged,
// or edited in the window where that is certain) the same UID, and a calendar updates the
// event instead of doubling it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/result.h"
#include "cli/sync/sync_engine.h"

struct RememberedIdentity {
  std::string uid;
  PersonFields person;
  bool operator==(const RememberedIdentity&) const = default;
};

// Beside the list, named after it and the output's absolute path:
// urodziny.dat.export-0123456789abcdef.
std::string ExportIdentitiesPath(const std::string& listPath, const std::string& outputPath);

// The file's text: a header, the output, then one line a person in the list's order.
std::string FormatExportIdentities(const std::string& outputPath,
                                   const std::vector<RememberedIdentity>& entries);
// Its identities; none when there is no file yet; status 65 when it is damaged.
Result<std::vector<RememberedIdentity>> ParseExportIdentities(std::string_view text,
                                                              const std::string& path);
Result<std::vector<RememberedIdentity>> ReadExportIdentities(const std::string& path);
// Written whole beside path and renamed over it, mode 0600; temporary files that a killed
// export left beside it are removed first.
Status WriteExportIdentities(const std::string& path, const std::string& outputPath,
                             const std::vector<RememberedIdentity>& entries);

// The UIDs of the people now, in order: the remembered one of each person found again,
// else fresh(index); never one UID twice (a fresh one already in use is asked again).
std::vector<std::string> IdentitiesFor(const std::vector<PersonFields>& now,
                                       const std::vector<RememberedIdentity>& before,
                                       const std::function<std::string(size_t)>& fresh);
