// The birthday file "urodziny.dat": the composite operations, each a run of the runtime's
// primitives between an open and a close, traced by name before the open.
#include "store/birthday_file.h"

#include <algorithm>
#include <vector>

#include "platform/trace.h"
#include "store/store_sites.h"

void ReadRecordAt(uint32_t index, BirthdayRecord* record) {
  Trace("ReadRecordAt", static_cast<long>(index));
  OpenBirthdayFile(At(kSiteReadAtOpen));
  SeekRecord(index, At(kSiteReadAtSeek));
  ReadRecord(record, At(kSiteReadAtRead));
  CloseBirthdayFile(At(kSiteReadAtClose));
}

void OverwriteRecordAt(uint32_t index, const BirthdayRecord& record) {
  Trace("OverwriteRecordAt", static_cast<long>(index));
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

// Design note. The delete moves every later record one place down in ascending order, as
// the old program did record by record, but a block of 1 MiB of whole records at a time: at
// every moment each record is in the file at least once. A block is read with the record
// before it, whose bytes are what the block's first record writes over, so that a failed
// write can put back what it changed without reading again. Each moved record is written
// as the old program's decoding and encoding wrote it (zeros after its texts), and a
// failure ends the delete where the old one would have stopped: a read after the records
// before it are moved, a write with the records before the failing one moved.
static constexpr uint32_t kMoveRecords = kBlockRecords;  // 1 MiB of whole records a block

void DeleteRecordAt(uint32_t index, BirthdayRecord* mover) {
  Trace("DeleteRecordAt", static_cast<long>(index));
  OpenBirthdayFile(At(kSiteDeleteOpen));
  RequireFittingPositions(FileBytes(At(kSiteDeleteEnd)), At(kSiteDeleteWrite));
  // Mended: the record is kept aside first (restore), so one wrong Enter loses nobody.
  CopyRecordToFile(index, kKeptDeletedFileName, At(kSiteDeleteWrite));
  static std::vector<uint8_t> read(size_t{kMoveRecords + 1} *
                                   kRecordSize);  // record j - 1, then the block
  static std::vector<uint8_t> moved(size_t{kMoveRecords} * kRecordSize);
  uint32_t j = index + 1;  // the next record to move
  uint32_t count = 0;      // in the last block moved
  for (;;) {
    SeekRecord(j - 1, At(kSiteDeleteSeek));
    int failure = 0;
    uint32_t got = ReadRecords(read.data(), kMoveRecords + 1, &failure, At(kSiteDeleteRead));
    // Record j - 1 missing or cut short: record j is past the end, and the old scan stopped.
    if (got == 0 && failure == kErrorShortRead) break;
    uint32_t n = got == 0 ? 0 : got - 1;
    if (n > 0) {
      std::copy(read.begin() + kRecordSize, read.begin() + static_cast<long>(got) * kRecordSize,
                moved.begin());
      for (uint32_t k = 0; k < n; ++k) NormalizeRecord(moved.data() + size_t{k} * kRecordSize);
      SeekRecord(j - 1, At(kSiteDeleteSeekDown));
      WriteRecords(moved.data(), read.data(), n, At(kSiteDeleteWrite));
      j += n;
      count = n;
    }
    if (failure != 0) FileError(failure, At(kSiteDeleteRead));
    if (got < kMoveRecords + 1) break;  // the end of the whole records
  }
  if (count > 0)
    DecodeRecord(moved.data() + size_t{count - 1} * kRecordSize, mover);  // as the old loop left it
  SeekRecord(j - 1, At(kSiteDeleteSeekLast));
  TruncateAtPosition(At(kSiteDeleteTruncate));
  CloseBirthdayFile(At(kSiteDeleteClose));
}
