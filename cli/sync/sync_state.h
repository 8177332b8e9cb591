// The state of the last sync between a list and a vCard folder: a text file beside the
// list, one per folder, written whole and renamed into place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/result.h"
#include "cli/sync/sync_engine.h"

// Beside the list, named after it and the folder's absolute path, so that one list can be
// kept in step with several folders: urodziny.dat.sync-0123456789abcdef.
std::string SyncStatePath(const std::string& listPath, std::string_view folder);
// The same for any state kept beside the list: LIST.KIND-HASH, HASH of key (a path).
std::string StatePathBeside(const std::string& listPath, std::string_view kind,
                            std::string_view key);

struct SyncState {
  std::vector<SyncPair> pairs;
  SyncHistory history;
  bool operator==(const SyncState&) const = default;
};

// The state as the file holds it: the header, the folder, the history (a line for each
// sighting of the list, then one for each retired version), then one line a pair.
std::string FormatSyncState(std::string_view folder, const SyncState& state);
// The state of a file's text (of this version, or of version 1, which had no history);
// status 65 when it is not one.
Result<SyncState> ParseSyncState(std::string_view text, const std::string& path);

// The state of the file, empty when there is no file yet.
Result<SyncState> ReadSyncState(const std::string& path);
// Writes the state to a new file beside path, flushes it and renames it over path (a new
// one private to the user, mode 0600).
Status WriteSyncState(const std::string& path, std::string_view folder, const SyncState& state);
