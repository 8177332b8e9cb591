// Changing a card in place: its own lines replaced by range, the rest copied.
#include "cli/vcard_edit.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "cli/text.h"
#include "cli/vcard_write.h"

namespace {

// One range of the card's text and what goes there instead.
struct Edit {
  size_t begin, end;
  std::string text;
};

bool IsOurs(std::string_view name) {
  for (std::string_view ours : {"VERSION", "UID", "PRODID", "REV", "FN", "N", "NICKNAME", "BDAY"})
    if (name == ours) return true;
  return false;
}

// A line as PersonContentLines folded it, put in group and folded again, with the card's
// line ends.
std::string Placed(const std::string& folded, const std::string& group, bool crlf) {
  std::string unfolded;
  for (size_t at = 0; at < folded.size(); ++at) {
    if (folded.compare(at, 3, "\r\n ") == 0) {
      at += 2;
      continue;
    }
    if (folded.compare(at, 2, "\r\n") == 0) break;
    unfolded += folded[at];
  }
  std::string line = FoldContentLine(group.empty() ? unfolded : group + "." + unfolded);
  if (crlf) return line;
  std::string lf;
  for (char c : line)
    if (c != '\r') lf += c;
  return lf;
}

class CardEditor {
 public:
  CardEditor(std::string_view text, const VCard& card)
      : text_(text), card_(card), crlf_(text.find("\r\n") != std::string_view::npos) {
    insertAt_ = card.properties.empty() ? text.find('\n', card.rawBegin) + 1 : card.properties.back().rawEnd;
    const VCardProperty* version = card.Find("VERSION");
    version_ = version != nullptr && TrimBlanks(version->value) == "4.0" ? VCardVersion::k40 : VCardVersion::k30;
  }

  VCardVersion version() const { return version_; }

  // The first property called name gets line (empty: taken out); without one, line is added.
  void Set(std::string_view name, const std::string& line) {
    if (const VCardProperty* property = card_.Find(name)) {
      edits_.push_back({property->rawBegin, property->rawEnd, line.empty() ? "" : Placed(line, property->group, crlf_)});
    } else if (!line.empty()) {
      edits_.push_back({insertAt_, insertAt_, Placed(line, "", crlf_)});
    }
  }
  void RemoveAll(std::string_view name) {
    for (const VCardProperty& property : card_.properties)
      if (property.name == name) edits_.push_back({property.rawBegin, property.rawEnd, ""});
  }

  std::string Result() {
    std::stable_sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::string out;
    size_t at = 0;
    for (const Edit& edit : edits_) {
      out.append(text_.substr(at, edit.begin - at));
      out += edit.text;
      at = edit.end;
    }
    out.append(text_.substr(at));
    return out;
  }

 private:
  std::string_view text_;
  const VCard& card_;
  bool crlf_;
  size_t insertAt_;
  VCardVersion version_;
  std::vector<Edit> edits_;
};

}  // namespace

bool HoldsMoreThanABirthday(const VCard& card) {
  return std::any_of(card.properties.begin(), card.properties.end(),
                     [](const VCardProperty& property) { return !IsOurs(property.name); });
}

std::string RewriteCard(std::string_view text, const VCard& card, const ContactFields& was,
                        const ContactFields& now, std::string_view rev) {
  CardEditor editor(text, card);
  PersonLines lines = PersonContentLines(now, editor.version());
  bool names = was.firstName != now.firstName || was.lastName != now.lastName;
  if (names || (was.nickname != now.nickname && now.firstName.empty() && now.lastName.empty()))
    editor.Set("FN", lines.fn);
  if (names) editor.Set("N", lines.n);
  if (was.nickname != now.nickname) {
    if (now.nickname.empty())
      editor.RemoveAll("NICKNAME");  // a later one would be read as the nickname then
    else
      editor.Set("NICKNAME", lines.nickname);
  }
  if (was.day != now.day || was.month != now.month || was.year != now.year) editor.Set("BDAY", lines.bday);
  editor.Set("REV", FoldContentLine("REV:" + std::string(rev)));
  return editor.Result();
}

std::string WithoutBirthday(std::string_view text, const VCard& card, std::string_view rev) {
  CardEditor editor(text, card);
  editor.RemoveAll("BDAY");
  editor.Set("REV", FoldContentLine("REV:" + std::string(rev)));
  return editor.Result();
}

std::string RevisionNow() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}
