// The birthday file "urodziny.dat": the composite operations that the list screens make,
// each on top of the file runtime (platform/dos_file.h).
#pragma once

#include <cstdint>

#include "platform/dos_file.h"

// Each opens the file, does its work and closes it; every failure ends the program.
void ReadRecordAt(uint32_t index, BirthdayRecord* record);
void OverwriteRecordAt(uint32_t index, const BirthdayRecord& record);
void AppendRecord(const BirthdayRecord& record);
void DeleteRecordAt(uint32_t index, BirthdayRecord* mover);
