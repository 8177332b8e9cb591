// A CSV export's bytes made UTF-8: a pass over the bytes to find their set and their line
// ends, then, when they need it, a second pass that writes them converted.
#include "cli/formats/csv_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cli/text/latin2.h"
#include "cli/text/translate.h"

namespace {

constexpr size_t kPiece = 1 << 20;
constexpr std::string_view kUtf16LeMark = "\xFF\xFE", kUtf16BeMark = "\xFE\xFF";

// Checks UTF-8 a piece at a time: a character cut at a piece's end is finished by the next.
class Utf8Check {
 public:
  void Add(std::string_view bytes) {
    for (char c : bytes) {
      auto b = static_cast<uint8_t>(c);
      if (more_ > 0) {
        if ((b & 0xC0) != 0x80 || (first_ && (b < low_ || b > high_))) valid_ = false;
        first_ = false;
        --more_;
        continue;
      }
      if (b < 0x80) continue;
      first_ = true, low_ = 0x80, high_ = 0xBF;
      if (b >= 0xC2 && b <= 0xDF)
        more_ = 1;
      else if (b >= 0xE0 && b <= 0xEF)
        more_ = 2, low_ = b == 0xE0 ? 0xA0 : 0x80, high_ = b == 0xED ? 0x9F : 0xBF;
      else if (b >= 0xF0 && b <= 0xF4)
        more_ = 3, low_ = b == 0xF0 ? 0x90 : 0x80, high_ = b == 0xF4 ? 0x8F : 0xBF;
      else
        valid_ = false;
    }
  }
  bool Valid() const { return valid_ && more_ == 0; }

 private:
  bool valid_ = true, first_ = false;
  int more_ = 0;
  uint8_t low_ = 0x80, high_ = 0xBF;
};

Result<int> TemporaryFile() {
  const char* folder = std::getenv("TMPDIR");
  std::string where = folder != nullptr && folder[0] == '/' ? folder : "/tmp";
  int fd;
  do fd = open(where.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return SystemFailure(exit_status::kCantCreate, where,
                         _("cannot keep the converted text in a temporary file"), errno);
  return fd;
}

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

Failure ReadFailure(const std::string& path, int error) {
  return Failure{exit_status::kNoInput, path + ": " + std::strerror(error)};
}

// Every piece of the file from its start, in order; false from visit stops.
template <typename Visit>
Status ForEachPiece(int fd, const std::string& path, Visit visit) {
  if (lseek(fd, 0, SEEK_SET) != 0) return ReadFailure(path, errno);
  std::string piece(kPiece, '\0');
  for (bool start = true;; start = false) {
    size_t got = 0;
    if (!ReadAll(fd, piece.data(), kPiece, &got)) return ReadFailure(path, errno);
    bool last = got < kPiece;
    if (Status visited = visit(std::string_view(piece).substr(0, got), start, last); !visited)
      return visited;
    if (last) return Done{};
  }
}

}  // namespace

bool HasUtf16Mark(std::string_view bytes) {
  return bytes.starts_with(kUtf16LeMark) || bytes.starts_with(kUtf16BeMark);
}

Result<CsvSource> ReadableSource(const std::string& path) {
  CsvSource source;
  Descriptor raw;
  do raw.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (raw.fd < 0 && errno == EINTR);
  if (raw.fd < 0) return ReadFailure(path, errno);
  struct stat info;
  if (fstat(raw.fd, &info) != 0) return ReadFailure(path, errno);
  if (S_ISDIR(info.st_mode)) return ReadFailure(path, EISDIR);
  source.path = path;
  if (S_ISREG(info.st_mode)) return source;
  // A pipe is read once: its bytes are kept in a temporary file and read from there.
  Result<int> copy = TemporaryFile();
  if (!copy) return copy.error();
  source.text = std::make_unique<Descriptor>();
  source.text->fd = *copy;
  std::string piece(kPiece, '\0');
  for (size_t got = kPiece; got == kPiece;) {
    if (!ReadAll(raw.fd, piece.data(), kPiece, &got)) return ReadFailure(path, errno);
    if (!WriteAll(source.text->fd, piece.data(), got))
      return SystemFailure(exit_status::kIoError, path, _("cannot keep a copy in a temporary file"),
                           errno);
  }
  source.path = FdPath(source.text->fd);
  return source;
}

Status ConvertCsvSource(const std::string& path, std::string_view charset, CsvSource* source) {
  std::string ignored;
  if (!charset.empty() && !CharsetToUtf8(charset, "", &ignored))
    return UsageError(Printf(_("--charset: no character set named '%s' can be read"),
                             PrintableUtf8(charset).c_str()));
  Descriptor raw;
  do raw.fd = open(source->path.c_str(), O_RDONLY | O_CLOEXEC);
  while (raw.fd < 0 && errno == EINTR);
  if (raw.fd < 0) return ReadFailure(path, errno);
  int bytes = raw.fd;

  // The first pass: the byte-order mark, whether every byte is UTF-8, a CR without its LF.
  std::string head;
  Utf8Check utf8;
  bool loneCr = false, crAtEnd = false;
  Status scanned =
      ForEachPiece(bytes, path, [&](std::string_view piece, bool start, bool) -> Status {
        if (start) head = piece.substr(0, 3);
        utf8.Add(piece);
        if (crAtEnd && !piece.empty() && piece[0] != '\n') loneCr = true;
        for (size_t at = piece.find('\r'); at != std::string_view::npos && !loneCr;
             at = piece.find('\r', at + 1))
          if (at + 1 < piece.size() && piece[at + 1] != '\n') loneCr = true;
        crAtEnd = !piece.empty() && piece.back() == '\r';
        return Done{};
      });
  if (!scanned) return scanned.error();
  size_t skip = 0;
  bool utf16Mark = HasUtf16Mark(head);
  std::string set(charset);
  if (set.empty() ||
      (utf16Mark && (SameIgnoringCase(set, "UTF-16") || SameIgnoringCase(set, "UCS-2")))) {
    if (utf16Mark)
      set = head.starts_with(kUtf16LeMark) ? "UTF-16LE" : "UTF-16BE", skip = 2;
    else if (!set.empty()) {
    } else if (utf8.Valid())
      set = "UTF-8";
    else
      set = "windows-1250";
  }
  bool asUtf8 = SameIgnoringCase(set, "UTF-8") || SameIgnoringCase(set, "UTF8");
  if (asUtf8 && !utf8.Valid())
    return Failure{
        exit_status::kDataError,
        Printf(_("%s: the bytes are not UTF-8 (give --charset with their set)"), path.c_str())};
  source->charset = set;
  if (asUtf8 && !loneCr) return Done{};

  // The second pass: the text converted a piece at a time (a character cut at a piece's end
  // waits for the next), every line end a LF or a CRLF.
  Result<int> out = TemporaryFile();
  if (!out) return out.error();
  auto converted = std::make_unique<Descriptor>();
  converted->fd = *out;
  std::string carry, utf8Text, written;
  bool heldCr = false;
  Status done =
      ForEachPiece(bytes, path, [&](std::string_view piece, bool start, bool last) -> Status {
        if (start) piece.remove_prefix(std::min(skip, piece.size()));
        carry += piece;
        size_t length = carry.size();
        bool ok = asUtf8 ? (utf8Text = carry, true) : CharsetToUtf8(set, carry, &utf8Text);
        // A character whose bytes the piece's end cuts in two is left for the next piece.
        for (size_t back = 1; !ok && !last && back <= 3 && back < carry.size(); ++back)
          ok = CharsetToUtf8(set, std::string_view(carry).substr(0, length = carry.size() - back),
                             &utf8Text);
        if (!ok)
          return Failure{exit_status::kDataError,
                         Printf(_("%s: the bytes are not %s text (give --charset with their set)"),
                                path.c_str(), PrintableUtf8(set).c_str())};
        carry.erase(0, length);
        written.clear();
        for (char c : utf8Text) {
          // A CR ends a line: alone it becomes a LF, before a LF it is dropped.
          if (heldCr) {
            written += '\n';
            heldCr = false;
            if (c == '\n') continue;
          }
          if (c == '\r')
            heldCr = true;
          else
            written += c;
        }
        if (last && heldCr) written += '\n', heldCr = false;
        if (!WriteAll(converted->fd, written.data(), written.size()))
          return SystemFailure(exit_status::kIoError, path,
                               _("cannot keep the converted text in a temporary file"), errno);
        return Done{};
      });
  if (!done) return done.error();
  source->converted = true;
  source->text = std::move(converted);
  source->path = FdPath(source->text->fd);
  return Done{};
}
