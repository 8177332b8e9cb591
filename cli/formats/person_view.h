// A person of the list as list and find show one, and as the writers name one in their
// reports: the window's number, the date as stored, the name as the month view composes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cli/result.h"
#include "record/record.h"

// The stored date: "24.12.1984", or "24.12" when the year is unknown (0). The numbers are
// as stored, even when no calendar has the date ("00.13.1990").
std::string StoredDateText(const BirthdayRecord& record);

// The name as the month view composes it, in UTF-8 with control bytes as U+FFFD, or
// "(no name)" when all three texts are empty.
std::string PersonName(const BirthdayRecord& record);

// «Jan "Janek" Kowalski, 24.12.1984»: the name and the stored date.
std::string PersonText(const BirthdayRecord& record);

// One line of list and find, without its line break: the number right-aligned in four
// columns, the date in ten, the name («   3  24.12.1984  Jan "Janek" Kowalski»).
std::string PersonLine(uint32_t number, const BirthdayRecord& record);

// One JSON object on one line, with upcoming's keys for the same things: number,
// first_name, last_name, nickname (UTF-8 strings), day and month (as stored), born (the
// stored year, or null when it is 0).
std::string PersonJson(uint32_t number, const BirthdayRecord& record);

// The people of the list (--file's, or the default one) that keep takes, in list order, on
// standard output as they are read: a PersonLine each, or (json) one JSON array, a
// PersonJson a line. A default list not made yet says so on standard error and lists
// nobody; the warning of a cut record at the end goes there too. 66 when the list cannot be
// read, 74 when standard output cannot be written.
Status PrintPeople(const std::string& fileOption, bool json,
                   const std::function<bool(const BirthdayRecord& record)>& keep);
