// Reading a contact file in pieces. A piece is parsed with the readers of the whole text;
// of what they find, only the contacts that end before the piece does (and for vCards, with
// a byte after them, which tells whether a folded line goes on) are taken, and the next
// piece starts right after them, where the whole text's reading is at the start of a line
// outside any contact. The readers' line numbers are counted from the piece's first line.
#include "cli/formats/contact_stream.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "cli/text/translate.h"

static constexpr size_t kPiece = 1 << 20;
static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void ContactProblems::Add(std::string problem) {
  if (kept.size() < keep)
    kept.push_back(std::move(problem));
  else
    ++more;
}

// "line N: ..." read as N, or 0.
static size_t LineOfProblem(std::string_view problem) {
  size_t line = 0;
  if (problem.starts_with("line "))
    std::from_chars(problem.data() + 5, problem.data() + problem.size(), line);
  return line;
}

// What the problem says after its "line N: ".
static std::string_view WhatOfProblem(std::string_view problem) {
  size_t colon = problem.find(": ");
  return colon == std::string_view::npos ? problem : problem.substr(colon + 2);
}

// The problem with its line N (of a piece) as the file's line.
static std::string Renumbered(std::string_view problem, size_t line) {
  return "line " + std::to_string(line) + ": " + std::string(WhatOfProblem(problem));
}

std::string ProblemText(std::string_view problem) {
  std::string what(WhatOfProblem(problem));
  return Printf(_("line %zu: %s"), LineOfProblem(problem), what.c_str());
}

static size_t CountLines(std::string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The line ends in text as the vCard reader counts them: LF, CRLF and a lone CR (text ends
// at the start of a line, so a CR at its end is no CRLF's first half).
static size_t CountCardLines(std::string_view text) {
  size_t lines = 0;
  for (size_t i = 0; i < text.size(); ++i)
    lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  return lines;
}

Result<std::unique_ptr<ContactFile>> ContactFile::Open(const std::string& path) {
  std::unique_ptr<ContactFile> file(new ContactFile(path));
  do file->file_.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (file->file_.fd < 0 && errno == EINTR);
  if (file->file_.fd < 0) return Failure{exit_status::kNoInput, path + ": " + std::strerror(errno)};
  struct stat info;
  if (fstat(file->file_.fd, &info) != 0)
    return Failure{exit_status::kNoInput, path + ": " + std::strerror(errno)};
  if (S_ISDIR(info.st_mode))
    return Failure{exit_status::kNoInput, path + ": " + std::strerror(EISDIR)};
  return file;
}

Status ContactFile::Read(size_t count) {
  if (end_) return Done{};
  if (size_ + count > capacity_) {
    size_t capacity = std::max(size_ + count, 2 * capacity_);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  size_t got = 0;
  if (!ReadAll(file_.fd, data_.get() + size_, count, &got))
    return Failure{exit_status::kNoInput, path_ + ": " + std::strerror(errno)};
  size_ += got;
  end_ = got < count;
  return Done{};
}

void ContactFile::Drop(size_t count) {
  std::string_view dropped = Window().substr(0, count);
  firstLine_ += cardLines_ ? CountCardLines(dropped) : CountLines(dropped);
  std::memmove(data_.get(), data_.get() + count, size_ - count);
  size_ -= count;
  atStart_ = false;
}

Result<std::string_view> ContactFile::Head() {
  for (;;) {
    std::string_view text = Window();
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    size_t first = text.find_first_not_of(" \t\r\n");
    if (end_ || (text.find_first_of("\r\n") != std::string_view::npos &&
                 first != std::string_view::npos && first + 11 <= text.size()))
      return Window();
    if (Status read = Read(std::max(kPiece, size_)); !read) return read.error();
  }
}

Result<size_t> ContactFile::ForEachVCard(ContactProblems* problems,
                                         const std::function<Status(size_t, const VCard&)>& visit) {
  size_t cards = 0;
  size_t want = kPiece;
  cardLines_ = true;
  for (;;) {
    if (size_ < want)
      if (Status read = Read(want - size_); !read) return read.error();
    // A byte-order mark means one only at the start of the file: elsewhere it is a line's
    // first bytes, so a blank line before it keeps the reader from taking it off.
    size_t padding = !atStart_ && Window().starts_with(kByteOrderMark) ? 1 : 0;
    std::string padded;
    std::string_view text = Window();
    if (padding != 0) text = padded = "\n" + std::string(text);
    std::vector<std::string> found;
    std::vector<VCard> read = ReadVCardsAndCut(text, &found);
    size_t take = read.size(), cut = text.size();
    if (!end_) {
      take = 0;
      for (size_t i = 0; i < read.size(); ++i)
        if (read[i].rawEnd < text.size()) take = i + 1, cut = read[i].rawEnd;
      if (take == 0) {
        want = 2 * std::max(size_, want);  // no whole vCard yet: a larger piece
        continue;
      }
    }
    size_t cutLine = 1 + CountCardLines(text.substr(0, cut));  // the piece's line after the cut
    size_t base = firstLine_ - 1 - padding;  // the file's line before the piece's first
    for (const std::string& problem : found) {
      size_t line = LineOfProblem(problem);
      if (end_ || line < cutLine) problems->Add(Renumbered(problem, base + line));
    }
    size_t at = 0, line = 1;
    for (size_t i = 0; i < take; ++i) {
      line += CountCardLines(text.substr(at, read[i].rawBegin - at));
      at = read[i].rawBegin;
      if (Status visited = visit(base + line, read[i]); !visited) return visited.error();
    }
    cards += take;
    if (end_) return cards;
    Drop(cut - padding);
    want = kPiece;
  }
}

Result<size_t> ContactFile::ForEachCsvRow(ContactProblems* problems,
                                          const std::function<Status(const CsvRow&)>& visit) {
  size_t rows = 0;
  size_t want = kPiece;
  char separator = ',';
  for (;;) {
    if (size_ < want)
      if (Status read = Read(want - size_); !read) return read.error();
    // After the file's first piece, a first line that makes the reader choose the header's
    // separator: an empty one (a blank row, left out) for ',', ";" for ';' (a row dropped).
    std::string_view lead = atStart_ ? "" : separator == ';' ? ";\n" : "\n";
    std::string text = std::string(lead) + std::string(Window());
    size_t cut = text.size();
    std::vector<std::string> found;
    CsvTable table;
    auto parse = [&](size_t length) {
      found.clear();
      table = ReadCsv(std::string_view(text).substr(0, length), &found);
      return found.empty();  // no quoted field left open: the rows end at length
    };
    if (end_) {
      parse(cut);
    } else {
      size_t lastLine = text.rfind('\n');
      bool whole =
          lastLine != std::string::npos && lastLine + 1 > lead.size() && parse(cut = lastLine + 1);
      if (!whole && !found.empty()) {
        // Cut where the open row starts, when an earlier line end ends a row.
        size_t open = LineOfProblem(found[0]), at = 0;
        for (size_t line = 1; line < open && at != std::string::npos; ++line)
          at = text.find('\n', at) + 1;
        whole = open > 1 && at > lead.size() && parse(cut = at);
      }
      if (!whole) {
        want = 2 * std::max(size_, want);  // no whole row yet: a larger piece
        continue;
      }
    }
    size_t base = firstLine_ - 1 - CountLines(lead);
    for (size_t i = separator == ';' && !atStart_ ? 1 : 0; i < table.rows.size(); ++i) {
      CsvRow& row = table.rows[i];
      row.line += base;
      if (Status visited = visit(row); !visited) return visited.error();
      ++rows;
    }
    for (const std::string& problem : found)
      problems->Add(Renumbered(problem, base + LineOfProblem(problem)));
    if (atStart_) separator = table.separator;
    if (end_) return rows;
    Drop(cut - lead.size());
    want = kPiece;
  }
}
