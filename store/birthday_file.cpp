// The birthday file "urodziny.dat": the composite operations, each a run of the runtime's
// primitives between an open and a close, traced by name before the open.
#include "store/birthday_file.h"

#include "platform/trace.h"
#include "store/store_sites.h"

static constexpr const char* kKeptDeletedName = "urodziny-usuniete.dat";  // beside the list

void ReadRecordAt(uint32_t index, BirthdayRecord* record) {
  Trace("ReadRecordAt", {static_cast<long>(index)});
  OpenBirthdayFile(At(kSiteReadAtOpen));
  SeekRecord(index, At(kSiteReadAtSeek));
  ReadRecord(record, At(kSiteReadAtRead));
  CloseBirthdayFile(At(kSiteReadAtClose));
}

void OverwriteRecordAt(uint32_t index, const BirthdayRecord& record) {
  Trace("OverwriteRecordAt", {static_cast<long>(index)});
  OpenBirthdayFile(At(kSiteOverwriteOpen));
  SeekRecord(index, At(kSiteOverwriteSeek));
  WriteRecord(record, At(kSiteOverwriteWrite));
  CloseBirthdayFile(At(kSiteOverwriteClose));
}

void AppendRecord(const BirthdayRecord& record) {
  Trace("AppendRecord");
  OpenBirthdayFile(At(kSiteAppendOpen));
  uint64_t size = FileBytes(At(kSiteAppendSeek));
  // Kept on purpose: the first place at or past the end, so a 1000-byte file gets place 2.
  SeekRecord(static_cast<uint32_t>((size + kRecordSize - 1) / kRecordSize), At(kSiteAppendSeek));
  WriteRecord(record, At(kSiteAppendWrite));
  CloseBirthdayFile(At(kSiteAppendClose));
}

void DeleteRecordAt(uint32_t index, BirthdayRecord* mover) {
  Trace("DeleteRecordAt", {static_cast<long>(index)});
  OpenBirthdayFile(At(kSiteDeleteOpen));
  RequireFittingPositions(FileBytes(At(kSiteDeleteEnd)), At(kSiteDeleteWrite));
  // Mended: the record is kept aside first (restore), so one wrong Enter loses nobody.
  CopyRecordToFile(index, kKeptDeletedName, At(kSiteDeleteWrite));
  uint32_t j = index + 1;
  for (;; ++j) {  // every later record one place down, in ascending order
    SeekRecord(j, At(kSiteDeleteSeek));
    if (AtEndOfFile(At(kSiteDeleteEnd))) break;
    ReadRecord(mover, At(kSiteDeleteRead));
    SeekRecord(j - 1, At(kSiteDeleteSeekDown));
    WriteRecord(*mover, At(kSiteDeleteWrite));
  }
  SeekRecord(j - 1, At(kSiteDeleteSeekLast));
  TruncateAtPosition(At(kSiteDeleteTruncate));
  CloseBirthdayFile(At(kSiteDeleteClose));
}
