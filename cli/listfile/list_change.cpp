// One change of the list that adds people at its end, from the lock to the undo.
#include "cli/listfile/list_change.h"

#include <unistd.h>

#include <optional>
#include <utility>

#include "cli/listfile/list_write.h"
#include "cli/listfile/lock.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/side_files.h"

struct ListChange::State {
  State(std::string listPath, Mode mode)
      : path(std::move(listPath)), dryRun(mode == Mode::kDryRun) {}
  // Unless the change was committed: the append puts the list back as it ends, and the cut
  // record's bytes, which the list then still holds itself, need no side file.
  ~State() {
    append.reset();
    if (!done && !keptCut.empty()) unlink(keptCut.c_str());
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  std::string path;
  bool dryRun;
  std::optional<FolderLock> lock;  // released last, after the undo
  ListScan scan;
  std::unique_ptr<ListAppend> append;
  std::string keptCut;
  bool cutKept = false;
  uint64_t counted = 0;  // a dry run's records, which go nowhere
  bool done = false;
};

ListChange::ListChange(std::unique_ptr<State> state) : state_(std::move(state)) {}
ListChange::ListChange(ListChange&&) noexcept = default;
ListChange& ListChange::operator=(ListChange&&) noexcept = default;
ListChange::~ListChange() = default;

Result<ListChange> ListChange::Open(const std::string& listPath, Mode mode, const Visit& visit) {
  auto state = std::make_unique<State>(listPath, mode);
  Result<std::optional<FolderLock>> lock = FolderLock::TakeIf(!state->dryRun, listPath);
  if (!lock) return lock.error();
  if (lock->has_value()) state->lock.emplace(std::move(**lock));
  Result<ListScan> scan = ScanList(listPath, [&](uint32_t number, RecordBytes bytes) {
    if (visit) visit(number, bytes);
  });
  if (!scan) return scan.error();
  state->scan = *scan;
  return ListChange(std::move(state));
}

const std::string& ListChange::Path() const { return state_->path; }
const ListScan& ListChange::Scan() const { return state_->scan; }
bool ListChange::DryRun() const { return state_->dryRun; }
const std::string& ListChange::KeptCut() const { return state_->keptCut; }

Status ListChange::KeepCut() {
  State& s = *state_;
  if (s.dryRun || s.cutKept || s.scan.trailingBytes == 0) return Done{};
  // Mended: a cut record's bytes at the list's end go to a side file before the append writes over them.
  Result<std::string> kept = KeepCutRecord(s.path, s.scan.records, s.scan.trailingBytes);
  if (!kept) return kept.error();
  s.keptCut = *kept;
  s.cutKept = true;
  return Done{};
}

Status ListChange::Add(std::span<const uint8_t, kRecordSize> record) {
  State& s = *state_;
  if (s.dryRun) {
    ++s.counted;
    return Done{};
  }
  if (!s.append) {
    if (Status kept = KeepCut(); !kept) return kept;
    Result<std::unique_ptr<ListAppend>> opened = ListAppend::Open(s.path);
    if (!opened) return opened.error();
    s.append = std::move(*opened);
  }
  return s.append->Add(record);
}

Status ListChange::Append(std::span<const BirthdayRecord> records) {
  uint8_t bytes[kRecordSize];
  for (const BirthdayRecord& record : records) {
    EncodeRecord(record, bytes);
    if (Status added = Add(std::span<const uint8_t, kRecordSize>(bytes)); !added) return added;
  }
  return Done{};
}

Status ListChange::AppendBytes(std::span<const uint8_t> bytes) {
  for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize)
    if (Status added = Add(bytes.subspan(at).first<kRecordSize>()); !added) return added;
  return Done{};
}

uint64_t ListChange::Added() const {
  return state_->dryRun ? state_->counted : state_->append ? state_->append->Added() : 0;
}

Status ListChange::Commit() {
  State& s = *state_;
  if (s.append)
    if (Status written = s.append->Commit(); !written) return written;
  s.done = true;
  return Done{};
}

Status ListChange::CommitRewrite(Output& output) {
  Status finished = output.Finish();
  if (output.InPlace()) state_->done = true;  // the new list stands: the side file is its only copy
  return finished;
}

void ListChange::WarnCut() const { WarnCutRecord(state_->path, state_->scan, state_->keptCut); }
