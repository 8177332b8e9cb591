// A CSV contact export's bytes made ready for the CSV reader: the character set found (or
// named), and the text, when it is not already UTF-8 with LF or CRLF line ends, converted
// into an unnamed temporary file, a piece at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/listfile/file_io.h"
#include "cli/result.h"

struct CsvSource {
  std::string path;     // what to read: the file itself, a pipe's copy or the converted text
  std::string charset;  // what its bytes were read as
  bool converted = false;
  std::unique_ptr<Descriptor>
      text;  // the converted text or a pipe's copy (unnamed files), held open
};

// The file at path to be read: the file itself, or a pipe's bytes copied into an unnamed
// temporary file, since a CSV export is read more than once. 66 when it cannot be read or
// is a folder, 73 or 74 when the copy fails.
Result<CsvSource> ReadableSource(const std::string& path);

// Whether bytes start with the byte-order mark of UTF-16, little- or big-endian: text that
// must be converted before any reader looks at it, vCards too.
bool HasUtf16Mark(std::string_view bytes);

// The source read as charset when one is given (a name of letters, digits and "-_.:", 64
// when it is no set that can be read), otherwise by its bytes: UTF-16 little- or
// big-endian after their byte-order mark, UTF-8 (with a byte-order mark or without) when
// every byte is, and windows-1250, as a Polish Windows saves CSV, when some are not. A lone
// CR ends a line, as old Macs wrote. When the text is not already UTF-8 with LF or CRLF
// line ends, source then reads it converted. 65 naming path when the bytes are not in the
// set, 66 when they cannot be read, 73 or 74 when the temporary file fails.
Status ConvertCsvSource(const std::string& path, std::string_view charset, CsvSource* source);
