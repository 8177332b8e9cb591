// One change of the list that adds people at its end: the folder's lock, the scan of the
// list, the bytes of a cut last record kept aside, the append after the last whole record,
// and the undo. Every command that adds people to the list goes through it.
//
// How a caller uses it:
//
//   Result<ListChange> change = ListChange::Open(list);  // the lock taken, the list scanned
//   if (!change) return change.error();                  // 75 held by a window, 66 unreadable
//   ... decide from change->Scan() (whole records, trailing bytes) what to add ...
//   if (Status added = change->Append(records); !added) return added.error();
//   if (Status done = change->Commit(); !done) return done.error();
//   change->WarnCut();  // the one warning for a cut last record, when there was one
//   ... report; change->KeptCut() names the side file holding its bytes (empty: none) ...
//
// Nothing is done until Commit succeeds: a write or a flush that fails, or a ListChange that
// ends without a Commit, puts the list back to its former size and bytes and removes the
// side file it made. A dry run (Mode::kDryRun) takes no lock and writes nothing: its Add
// only counts. Open's visit sees each whole record as the scan reads it, numbered from 1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "cli/listfile/list_file.h"
#include "cli/result.h"
#include "record/record.h"

class Output;  // cli/listfile/output_file.h

class ListChange {
 public:
  enum class Mode { kWrite, kDryRun };
  using Visit = std::function<void(uint32_t number, RecordBytes bytes)>;

  // Takes the lock of the list's folder (75 when a window program has it; none for a dry
  // run), then reads the list through once (66 when it cannot be read).
  static Result<ListChange> Open(const std::string& listPath, Mode mode = Mode::kWrite,
                                 const Visit& visit = {});
  ListChange(ListChange&&) noexcept;
  ListChange& operator=(ListChange&&) noexcept;
  ListChange(const ListChange&) = delete;
  ListChange& operator=(const ListChange&) = delete;
  ~ListChange();  // undoes the change unless it was committed

  const std::string& Path() const;
  const ListScan& Scan() const;  // what Open read: whole records, bytes after them
  bool DryRun() const;

  // One record in its disk form, written after the last whole record (a block at a time).
  // The first one keeps a cut record's bytes aside first (KeepCut). A failure puts the list
  // back (74).
  Status Add(std::span<const uint8_t, kRecordSize> record);
  // Records encoded, or already in their disk form and kept byte for byte (whole records).
  Status Append(std::span<const BirthdayRecord> records);
  Status AppendBytes(std::span<const uint8_t> bytes);
  uint64_t Added() const;  // records added so far

  // The bytes of a cut last record copied into a dated side file (urodziny.dat.cut-...),
  // once, before anything writes over them; nothing for a dry run or a list without one.
  Status KeepCut();
  // Writes the rest and flushes: only then is the change done, and the side file stays.
  Status Commit();
  // For a change that writes the whole list anew instead of appending (sync): output, the
  // new list, is finished (renamed over the list); once it stands, even if a flush after
  // the rename failed, the change is done and the side file stays.
  Status CommitRewrite(Output& output);

  const std::string& KeptCut() const;  // the side file's path, empty when none was made
  // The warning for a cut last record: kept in the side file and written over, or left out.
  void WarnCut() const;

 private:
  struct State;
  explicit ListChange(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};
