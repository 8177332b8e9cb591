// Reading a contact file a piece at a time: vCards, or whole CSV rows, exactly as
// ReadVCardsAndCut and ReadCsv find them in the whole text (same cards and rows, same lines, same
// problems), so that what is held is bounded by the largest contact, not by the file.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/formats/csv_read.h"
#include "cli/formats/vcard_read.h"
#include "cli/listfile/file_io.h"
#include "cli/result.h"

// What the readers could not read, each "line N: ..." numbered in the whole file: the
// first ones kept, the rest counted. "line N: " is the readers' own mark, parsed here to
// number a piece's problems in the whole file, and never shown: ProblemText says it.
struct ContactProblems {
  explicit ContactProblems(size_t keepFirst) : keep(keepFirst) {}
  void Add(std::string problem);

  size_t keep;
  std::vector<std::string> kept;
  size_t more = 0;
};

// A kept problem as a person reads it: "line N: what" in the user's language.
std::string ProblemText(std::string_view problem);

class ContactFile {
 public:
  // The file opened for reading (a pipe too); 66 naming it and the reason when it cannot be
  // read or is a folder.
  static Result<std::unique_ptr<ContactFile>> Open(const std::string& path);

  // Its beginning: through its first line and through 11 bytes past its first byte that is
  // not a blank or a line end (after a byte-order mark), or all of it when it is shorter.
  Result<std::string_view> Head();

  // Each vCard (a cut one too, marked so) and the line of its BEGIN, in order. A failure of visit ends the reading
  // with that failure; otherwise the number of vCards.
  Result<size_t> ForEachVCard(ContactProblems* problems,
                              const std::function<Status(size_t line, const VCard& card)>& visit);
  // Each row, the header first, with its line; the number of rows.
  Result<size_t> ForEachCsvRow(ContactProblems* problems,
                               const std::function<Status(const CsvRow& row)>& visit);

 private:
  explicit ContactFile(std::string path) : path_(std::move(path)) {}
  // At least count more bytes read into the window, fewer only at the end of the file.
  Status Read(size_t count);
  // The window's first count bytes dropped, their lines counted.
  void Drop(size_t count);
  std::string_view Window() const { return {data_.get(), size_}; }

  std::string path_;
  Descriptor file_;
  std::unique_ptr<char[]> data_;  // the window: the file's bytes from a whole contact on
  size_t size_ = 0, capacity_ = 0;
  size_t firstLine_ = 1;    // the window's first line in the file
  bool atStart_ = true;     // the window starts the file
  bool end_ = false;        // the window runs to the end of the file
  bool cardLines_ = false;  // lines end as in vCards (a lone CR too), not as in CSV
};
