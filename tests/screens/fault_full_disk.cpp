// Fault: a full disk during a save. The runner runs under a file-size limit (RLIMIT_FSIZE,
// with SIGXFSZ at its default, which the program must ignore itself), so a write that
// grows the data file past it fails: the save must end
// the program with error 101 and leave the file exactly as it was, while saves that need
// no room still succeed under the same limit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/screens/fault_run.h"

namespace {

Bytes People(int count) {
  Bytes file;
  for (int i = 1; i <= count; ++i) {
    Bytes one = RecordBytes("Imie" + std::to_string(i), "Nazw" + std::to_string(i), "",
                            static_cast<uint16_t>(i % 28 + 1), static_cast<uint16_t>(i % 12 + 1),
                            static_cast<uint16_t>(1950 + i));
    file.insert(file.end(), one.begin(), one.end());
  }
  return file;
}

const std::string kTypeAla =
    " enter \"Ala\" enter ";  // item 1 of the editor: the first name gets "Ala"
const std::string kAppendKeys = kKeysToList + " enter" + kTypeAla + kKeysEditorToOk + " enter";
const std::string kOverwriteKeys =
    kKeysToList + " down enter enter" + kTypeAla + kKeysEditorToOk + " enter";
const std::string kDeleteKeys = kKeysToList + " down down enter enter";

enum class Errand { kAppend, kOverwrite, kDelete };

struct DiskCase {
  const char* name;
  int records;    // in the data file at the start
  long room;      // bytes the limit allows past the file's size
  Errand errand;  // what the keys save
  int status;     // 101, or 250 when the save fits
};

static constexpr DiskCase kDiskCases[] = {
    // name                          records  room  errand              status
    {"AppendWithNoRoom", 21, 0, Errand::kAppend, 101},
    {"AppendWithRoomForPartOfIt", 21, 500, Errand::kAppend, 101},
    {"AppendWithOneByteTooFew", 21, 773, Errand::kAppend, 101},
    {"FirstAppendWithNoRoom", 0, 0, Errand::kAppend, 101},
    {"FirstAppendWithRoomForPart", 0, 100, Errand::kAppend, 101},
    {"AppendWithRoomForExactlyIt", 21, 774, Errand::kAppend, 250},
    {"OverwriteNeedsNoRoom", 21, 0, Errand::kOverwrite, 250},
    {"DeleteNeedsNoRoom", 21, 0, Errand::kDelete, 250},
};

// Cases print as their names in test listings.
void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.name; }

class FullDisk : public ::testing::TestWithParam<DiskCase> {};

TEST_P(FullDisk, SaveIsAllOrNothing) {
  const DiskCase& c = GetParam();
  const Bytes start = People(c.records);
  const std::string dir = FaultDir(start);
  const std::string keys = c.errand == Errand::kAppend      ? kAppendKeys
                           : c.errand == Errand::kOverwrite ? kOverwriteKeys
                                                            : kDeleteKeys;
  FaultRun run{
      dir, {"--keys", keys, "--today", "2024-09-15"}, static_cast<rlim_t>(start.size() + c.room)};
  FaultOutcome outcome = RunWithFault(run);
  const Bytes file = ReadBytes(dir + "/urodziny.dat");

  EXPECT_EQ(outcome.errors, "");
  ASSERT_EQ(outcome.status, c.status) << outcome.output;
  const char* storeLine = c.errand == Errand::kAppend      ? "AppendRecord"
                          : c.errand == Errand::kOverwrite ? "OverwriteRecordAt 0"
                                                           : "DeleteRecordAt 0";
  EXPECT_GE(FindLine(outcome.trace, storeLine), 0) << "the keys never reached the save";
  if (c.status == 101) {
    EXPECT_EQ(outcome.output, Report(101, "0C02:010B"));  // the append's write
    EXPECT_EQ(outcome.trace.back(), "Exit 101");
    EXPECT_EQ(file, start) << "a failed save changed the file";
    return;
  }
  EXPECT_EQ(outcome.output, "");
  Bytes expected = start;
  if (c.errand == Errand::kAppend) {
    Bytes ala = RecordBytes("Ala", "", "", 1, 1, 0);
    expected.insert(expected.end(), ala.begin(), ala.end());
  } else if (c.errand == Errand::kOverwrite) {
    Bytes first = RecordBytes("Imie1Ala", "Nazw1", "", 2, 2, 1951);
    std::copy(first.begin(), first.end(), expected.begin());
  } else {
    expected.erase(expected.begin(), expected.begin() + 774);
  }
  EXPECT_EQ(file, expected);
}

INSTANTIATE_TEST_SUITE_P(Fault, FullDisk, ::testing::ValuesIn(kDiskCases),
                         [](const ::testing::TestParamInfo<DiskCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
