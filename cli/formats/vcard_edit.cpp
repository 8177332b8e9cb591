// Changing a card in place: its own lines replaced by range, the rest copied.
#include "cli/formats/vcard_edit.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "cli/formats/vcard_write.h"
#include "cli/text/latin2.h"

namespace {

// One range of the card's text and what goes there instead.
struct Edit {
  size_t begin, end;
  std::string text;
};

bool IsOurs(std::string_view name) {
  static constexpr std::string_view kOurs[] = {
      "VERSION", "UID", "PRODID", "REV", "FN", "N", "NICKNAME", "BDAY", kListTextsProperty};
  for (std::string_view ours : kOurs)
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
    insertAt_ = card.properties.empty() ? text.find('\n', card.rawBegin) + 1
                                        : card.properties.back().rawEnd;
    const VCardProperty* version = card.Find("VERSION");
    version_ = version != nullptr && TrimBlanks(version->value) == "4.0" ? VCardVersion::k40
                                                                         : VCardVersion::k30;
  }

  VCardVersion version() const { return version_; }

  // The first property called name gets line (empty: taken out); without one, line is added.
  void Set(std::string_view name, const std::string& line) {
    if (const VCardProperty* property = card_.Find(name)) {
      edits_.push_back({property->rawBegin, property->rawEnd,
                        line.empty() ? "" : Placed(line, property->group, crlf_)});
    } else if (!line.empty()) {
      edits_.push_back({insertAt_, insertAt_, Placed(line, "", crlf_)});
    }
  }
  void RemoveAll(std::string_view name) { RemoveAfter(name, 0); }
  // The properties called name past the first count of them taken out.
  void RemoveAfter(std::string_view name, size_t count) {
    for (const VCardProperty& property : card_.properties) {
      if (property.name != name) continue;
      if (count > 0)
        --count;
      else
        edits_.push_back({property.rawBegin, property.rawEnd, ""});
    }
  }

  std::string Result() {
    std::stable_sort(edits_.begin(), edits_.end(),
                     [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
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

namespace {

// The parts of the person that a rewrite changes on the card.
struct Changes {
  bool first = false, last = false, nickname = false, date = false;
};

// Between two people of either side (the card's texts, the list's).
template <class Person>
Changes ChangesBetween(const Person& was, const Person& now) {
  return {was.firstName != now.firstName, was.lastName != now.lastName,
          was.nickname != now.nickname,
          was.day != now.day || was.month != now.month || was.year != now.year};
}

enum class ListTexts { kKeep, kRemove, kSet };

struct Rewrite {
  ContactFields now;  // the names as the card is to spell them
  Changes changed;
  bool wholeNames = false;  // N's given and additional names replaced by the first name alone
  ListTexts texts = ListTexts::kKeep;
  ListPerson list;  // kSet: the texts the card carries
};

bool HasNoBlankAtTheEnds(std::string_view text) {
  return !text.empty() && text == TrimBlanks(text);
}

// The given and additional names of N (components 1 and 2, escaped) made to read as first,
// keeping whichever of the two the first name still holds.
void PutFirstName(const std::string& first, bool whole, std::vector<std::string>* parts) {
  std::string given = ComponentText((*parts)[1]), additional = ComponentText((*parts)[2]);
  std::string both = additional.empty() ? given
                     : given.empty()    ? additional
                                        : given + " " + additional;
  // NOLINTNEXTLINE(bugprone-branch-clone): the first and the last case both write the whole name.
  if (whole || given.empty()) {
    (*parts)[1] = EscapeText(first);
    (*parts)[2].clear();
  } else if (first == both) {
    // the card says it already
  } else if (!additional.empty() && first.ends_with(" " + additional) &&
             HasNoBlankAtTheEnds(
                 std::string_view(first).substr(0, first.size() - additional.size() - 1))) {
    (*parts)[1] = EscapeText(first.substr(0, first.size() - additional.size() - 1));
  } else if (first == given) {
    (*parts)[2].clear();
  } else if (first.starts_with(given + " ") &&
             HasNoBlankAtTheEnds(std::string_view(first).substr(given.size() + 1))) {
    (*parts)[2] = EscapeText(first.substr(given.size() + 1));
  } else {
    (*parts)[1] = EscapeText(first);
    (*parts)[2].clear();
  }
}

// The card's N with the names that changed put in, its other components as they were;
// five of them at least, as the RFCs have it.
std::string NameLine(const VCardProperty& n, const Rewrite& rewrite) {
  // Mended: a changed name rewrote all of N, and the card lost its prefix, suffix and additional names.
  std::vector<std::string> parts;
  for (std::string_view part : SplitEscapedValue(n.value, ';')) parts.emplace_back(part);
  if (parts.size() < 5) parts.resize(5);
  // Mended: a card read by its FN (N naming no one) lost the name that did not change.
  bool namesNoOne = ComponentText(parts[0]).empty() && ComponentText(parts[1]).empty() &&
                    ComponentText(parts[2]).empty();
  if (rewrite.changed.last || namesNoOne) parts[0] = EscapeText(rewrite.now.lastName);
  if (rewrite.changed.first || namesNoOne)
    PutFirstName(rewrite.now.firstName, rewrite.wholeNames, &parts);
  std::string line = "N:";
  for (size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? "" : ";") + parts[i];
  return FoldContentLine(line);
}

std::string Rewritten(std::string_view text, const VCard& card, const Rewrite& rewrite,
                      std::string_view rev) {
  CardEditor editor(text, card);
  const ContactFields& now = rewrite.now;
  const Changes& changed = rewrite.changed;
  PersonLines lines = PersonContentLines(now, editor.version());
  bool names = changed.first || changed.last;
  if (names || (changed.nickname && now.firstName.empty() && now.lastName.empty()))
    editor.Set("FN", lines.fn);
  if (names) {
    const VCardProperty* n = card.Find("N");
    editor.Set("N", n == nullptr ? lines.n : NameLine(*n, rewrite));
  }
  if (changed.nickname) {
    if (now.nickname.empty())
      editor.RemoveAll("NICKNAME");  // a later one would be read as the nickname then
    else
      editor.Set("NICKNAME", lines.nickname);
  }
  if (changed.date) editor.Set("BDAY", lines.bday);
  const VCardProperty* texts = card.Find(kListTextsProperty);
  if (rewrite.texts == ListTexts::kRemove) {
    editor.RemoveAll(kListTextsProperty);
  } else if (rewrite.texts == ListTexts::kSet && (card.Count(kListTextsProperty) != 1 ||
                                                  texts->value != ListTextsValue(rewrite.list))) {
    editor.Set(kListTextsProperty, ListTextsLine(rewrite.list));
    editor.RemoveAfter(kListTextsProperty, 1);
  }
  editor.Set("REV", FoldContentLine("REV:" + std::string(rev)));
  return editor.Result();
}

bool ReadsBack(const std::string& text, const ListPerson& person) {
  std::vector<std::string> problems;
  std::vector<VCard> cards = ReadVCards(text, &problems);
  return cards.size() == 1 && ReadsBackAs(ListPersonFromVCard(cards[0]), person);
}

}  // namespace

std::string RewriteCard(std::string_view text, const VCard& card, const ContactFields& was,
                        const ContactFields& now, std::string_view rev) {
  Rewrite rewrite{.now = now,
                  .changed = ChangesBetween(was, now),
                  .wholeNames = false,
                  .texts = ListTexts::kKeep,
                  .list = {}};
  if (rewrite.changed.first || rewrite.changed.last || rewrite.changed.nickname)
    rewrite.texts = ListTexts::kRemove;
  return Rewritten(text, card, rewrite, rev);
}

std::string RewriteCard(std::string_view text, const VCard& card, const ListPerson& was,
                        const ListPerson& now, std::string_view rev) {
  Rewrite rewrite{.now = ContactFromListPerson(now),
                  .changed = ChangesBetween(was, now),
                  .wholeNames = false,
                  .texts = ListTexts::kRemove,
                  .list = now};
  std::string out = Rewritten(text, card, rewrite, rev);
  if (ReadsBack(out, now)) return out;
  rewrite.texts = ListTexts::kSet;
  out = Rewritten(text, card, rewrite, rev);
  if (ReadsBack(out, now)) return out;
  // The card's own spelling of a name that did not change reads as other texts than the
  // list's, which the list's texts then cannot stand for: every name from the list.
  rewrite.changed.first = rewrite.changed.last = rewrite.changed.nickname = true;
  rewrite.wholeNames = true;
  return Rewritten(text, card, rewrite, rev);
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
