// The two-way sync as pure logic: pairs, changes on each side, conflicts.
//
// Design note. A person has no identity in the list, only a place, and places move when a
// person before them is deleted. So the people of the last state are found again in three
// steps: first by equal content, each value's old people taken in order against its current
// people in order; then only the longest run of those matches that keeps the order on both
// sides stays (the anchors); last, between two anchors, the old people not found and the
// current people not matched are paired as edits, in order when their counts are equal,
// otherwise by how many fields they share, but only where the two share a name or the day
// of the year. An edit in the window (one gone, one new at the same number) thus stays one
// person, also when deletes before it moved it.
//
// Every step that makes something new (a card for a person, a person for a card) first
// looks for an unpaired one on the other side with the same content and takes it instead,
// so a sync that was interrupted after making it and before writing its state is finished
// by the next sync without doubling anybody.
#include "cli/sync/sync_engine.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "calendar/calendar.h"
#include "cli/text/latin2.h"
#include "record/fnv_hash.h"

namespace {

void AppendDate(std::string* key, uint16_t day, uint16_t month, uint16_t year) {
  for (uint16_t value : {day, month, year}) {
    key->push_back(static_cast<char>(value & 0xFF));
    key->push_back(static_cast<char>(value >> 8));
  }
}

// One string that two equal fields and only they share: lengths keep the texts apart.
std::string KeyOf(const std::string& a, const std::string& b, const std::string& c, uint16_t day,
                  uint16_t month, uint16_t year) {
  std::string key;
  for (const std::string* text : {&a, &b, &c}) {
    key += std::to_string(text->size());
    key += ':';
    key += *text;
  }
  AppendDate(&key, day, month, year);
  return key;
}

std::string KeyOf(const PersonFields& p) {
  return KeyOf(p.firstName, p.lastName, p.nickname, p.day, p.month, p.year);
}

std::string KeyOf(const ContactFields& c) {
  return KeyOf(c.firstName, c.lastName, c.nickname, c.day, c.month, c.year);
}

// Whether b can be an edit of a: they share a name that is not empty, or the whole date of
// birth (a day of the year alone two people of a list share by chance). One retyped into another's place in every one of them is somebody else, and
// taking that for an edit would give the first one's card, with its phone and e-mail, to
// the second.
bool MayBeEdit(const PersonFields& a, const PersonFields& b) {
  return (!a.firstName.empty() && a.firstName == b.firstName) ||
         (!a.lastName.empty() && a.lastName == b.lastName) ||
         (!a.nickname.empty() && a.nickname == b.nickname) ||
         (a.day == b.day && a.month == b.month && a.year == b.year);
}

bool Agree(const PersonFields& person, const SyncContact& contact) {
  return contact.asPerson == person || contact.fields == ContactFieldsOf(person);
}

// The card's fields after its person changed to person: a text that the person did not
// change keeps the card's own spelling, also where the list could not hold it.
ContactFields Rewritten(const PersonFields& person, const SyncContact& contact) {
  ContactFields out = ContactFieldsOf(person);
  if (contact.asPerson.firstName == person.firstName) out.firstName = contact.fields.firstName;
  if (contact.asPerson.lastName == person.lastName) out.lastName = contact.fields.lastName;
  if (contact.asPerson.nickname == person.nickname) out.nickname = contact.fields.nickname;
  return out;
}

// Whether a and b differ in one thing only: a name, the nickname or the date.
bool DifferInOne(const PersonFields& a, const PersonFields& b) {
  bool sameDate = a.day == b.day && a.month == b.month && a.year == b.year;
  return (a.firstName != b.firstName) + (a.lastName != b.lastName) + (a.nickname != b.nickname) +
             !sameDate <=
         1;
}

// More people than this sharing a name or a day with one that is gone: any pairing among
// them would be a guess.
constexpr size_t kMaxCandidates = 1024;

struct GapPairing {
  std::vector<long> edit;          // for each gone one: the index into added, or -1
  std::vector<size_t> candidates;  // for each one left unpaired: how many left may be its edit
};

// Pairs gone[i] with added[j] as an edit only where that is certain: first among the pairs
// that differ in one thing only, then among those that share a name or the day, each time
// only where each of the two is the other's one candidate left. Everything else is a
// delete and an add: a wrong pairing gives one person's card, with its phone and e-mail,
// to somebody else, while a delete and an add lose nothing but the pairing.
GapPairing PairGap(const std::vector<const PersonFields*>& gone,
                   const std::vector<const PersonFields*>& added) {
  GapPairing out{std::vector<long>(gone.size(), -1), std::vector<size_t>(gone.size(), 0)};
  if (gone.empty() || added.empty()) return out;
  std::unordered_map<std::string, std::vector<size_t>> byName;  // "f:", "l:", "n:", "d:" keys
  auto keys = [](const PersonFields& p) {
    std::vector<std::string> k;
    if (!p.firstName.empty()) k.push_back("f:" + p.firstName);
    if (!p.lastName.empty()) k.push_back("l:" + p.lastName);
    if (!p.nickname.empty()) k.push_back("n:" + p.nickname);
    k.push_back("d:" + std::to_string(p.day) + "." + std::to_string(p.month) + "." +
                std::to_string(p.year));
    return k;
  };
  for (size_t j = 0; j < added.size(); ++j)
    for (std::string& key : keys(*added[j])) byName[key].push_back(j);
  std::vector<std::vector<size_t>> fits(gone.size());  // the candidates of each gone one
  std::vector<std::vector<size_t>> fitsBack(added.size());
  std::vector<size_t> seenFor(added.size(), SIZE_MAX);
  for (size_t i = 0; i < gone.size(); ++i) {
    bool tooMany = false;
    for (const std::string& key : keys(*gone[i])) {
      auto it = byName.find(key);
      if (it == byName.end()) continue;
      if (it->second.size() > kMaxCandidates) tooMany = true;
      for (size_t j : it->second) {
        if (tooMany) break;
        if (seenFor[j] == i || !MayBeEdit(*gone[i], *added[j])) continue;
        seenFor[j] = i;
        fits[i].push_back(j);
      }
    }
    out.candidates[i] = tooMany ? kMaxCandidates : fits[i].size();
    if (tooMany) fits[i].clear();
    for (size_t j : fits[i]) fitsBack[j].push_back(i);
  }
  std::vector<bool> addedTaken(added.size(), false);
  // Each pass pairs those that are the one candidate left of each other.
  auto pass = [&](bool closeOnly) {
    bool paired = false;
    auto only = [&](const std::vector<size_t>& list, auto free, auto close) {
      long found = -1;
      for (size_t x : list) {
        if (!free(x) || !close(x)) continue;
        if (found >= 0) return -1L;
        found = static_cast<long>(x);
      }
      return found;
    };
    for (size_t i = 0; i < gone.size(); ++i) {
      if (out.edit[i] >= 0) continue;
      long j = only(
          fits[i], [&](size_t x) { return !addedTaken[x]; },
          [&](size_t x) { return !closeOnly || DifferInOne(*gone[i], *added[x]); });
      if (j < 0) continue;
      long back = only(
          fitsBack[static_cast<size_t>(j)], [&](size_t y) { return out.edit[y] < 0; },
          [&](size_t y) {
            return !closeOnly || DifferInOne(*gone[y], *added[static_cast<size_t>(j)]);
          });
      if (back != static_cast<long>(i)) continue;
      out.edit[i] = j;
      addedTaken[static_cast<size_t>(j)] = true;
      paired = true;
    }
    return paired;
  };
  while (pass(true)) {
  }
  while (pass(false)) {
  }
  // What is left doubtful: the candidates that no certain pairing took.
  for (size_t i = 0; i < gone.size(); ++i)
    if (out.edit[i] < 0 && out.candidates[i] < kMaxCandidates)
      out.candidates[i] = static_cast<size_t>(
          std::count_if(fits[i].begin(), fits[i].end(), [&](size_t j) { return !addedTaken[j]; }));
  return out;
}

}  // namespace

PeopleMatch MatchPeople(const std::vector<const PersonFields*>& old,
                        const std::vector<const PersonFields*>& now) {
  PeopleMatch match{std::vector<long>(old.size(), -1), std::vector<bool>(old.size(), false),
                    std::vector<size_t>(old.size(), 0)};
  // Equal content, in order on both sides.
  std::unordered_map<std::string, std::deque<size_t>> waiting;  // content -> old positions
  for (size_t a = 0; a < old.size(); ++a) waiting[KeyOf(*old[a])].push_back(a);
  std::vector<std::pair<size_t, size_t>> candidates;  // (old position, now position), by now
  for (size_t p = 0; p < now.size(); ++p) {
    auto it = waiting.find(KeyOf(*now[p]));
    if (it == waiting.end() || it->second.empty()) continue;
    candidates.emplace_back(it->second.front(), p);
    it->second.pop_front();
  }
  // The longest run increasing on both sides (patience sorting, with the way back kept).
  std::vector<size_t> tails;  // candidate index ending each length
  std::vector<long> before(candidates.size(), -1);
  for (size_t c = 0; c < candidates.size(); ++c) {
    auto it = std::lower_bound(tails.begin(), tails.end(), candidates[c].first,
                               [&](size_t t, size_t a) { return candidates[t].first < a; });
    if (it != tails.begin()) before[c] = static_cast<long>(*(it - 1));
    if (it == tails.end())
      tails.push_back(c);
    else
      *it = c;
  }
  std::vector<std::pair<size_t, size_t>> anchors;
  for (long c = tails.empty() ? -1 : static_cast<long>(tails.back()); c >= 0; c = before[c])
    anchors.push_back(candidates[static_cast<size_t>(c)]);
  std::reverse(anchors.begin(), anchors.end());
  anchors.emplace_back(old.size(), now.size());  // the end closes the last gap

  size_t a = 0, p = 0;
  for (const auto& [anchorA, anchorP] : anchors) {
    std::vector<size_t> goneAt, addedAt;
    std::vector<const PersonFields*> gone, added;
    for (; a < anchorA; ++a) {
      goneAt.push_back(a);
      gone.push_back(old[a]);
    }
    for (; p < anchorP; ++p) {
      addedAt.push_back(p);
      added.push_back(now[p]);
    }
    GapPairing edits = PairGap(gone, added);
    for (size_t i = 0; i < edits.edit.size(); ++i) {
      if (edits.edit[i] < 0) {
        match.doubtful[goneAt[i]] = edits.candidates[i];
        continue;
      }
      match.now[goneAt[i]] = static_cast<long>(addedAt[static_cast<size_t>(edits.edit[i])]);
      match.edited[goneAt[i]] = true;
    }
    if (anchorA < old.size()) {
      match.now[anchorA] = static_cast<long>(anchorP);
      a = anchorA + 1;
      p = anchorP + 1;
    }
  }
  return match;
}

namespace {

// Where a pair's person will be once the plan is carried out.
struct PersonRef {
  enum Kind { kExisting, kAppended, kPending } kind;
  size_t index;  // into the people, or into the appends
};

class Planner {
 public:
  Planner(const SyncInput& input, const std::function<std::string()>& newUid)
      : in_(input),
        newUid_(newUid),
        personUsed_(input.people.size(), false),
        contactUsed_(input.contacts.size(), false) {}

  SyncPlan Run();

 private:
  enum class PersonState { kSame, kEdited, kGone };
  enum class ContactState { kSame, kChanged, kRemoved, kHeld };

  struct Found {
    PersonState state = PersonState::kGone;
    size_t person = 0;  // the index of the person now, unless gone
  };

  std::vector<Found> FindPeople(const std::vector<size_t>& active);
  void BuildPools();
  struct CardNow {
    ContactState state = ContactState::kRemoved;
    const SyncContact* contact = nullptr;  // the card, unless it is gone or held
  };
  CardNow CardOf(const SyncPair& last) const;
  void Settle(const SyncPair& last, const Found& found);
  void SettleHeld(const SyncPair& last, const Found& found);
  void SettleSame(const SyncPair& last, size_t person, const CardNow& card);
  void SettleEdited(const SyncPair& last, size_t person, const CardNow& card);
  void SettleUnsyncable(const SyncPair& last, size_t person, const CardNow& card);
  void SettleGone(const SyncPair& last, const CardNow& card);
  void PairNewOnes();
  std::vector<size_t> FreeContacts() const;

  std::pair<std::string, ContactFields> ClaimContactFor(const PersonFields& person);
  std::pair<PersonRef, PersonFields> ClaimPersonFor(const SyncContact& contact);
  PersonRef Existing(size_t person) { return {PersonRef::kExisting, person}; }
  void Pair(PersonRef ref, const PersonFields& person, const std::string& file,
            const ContactFields& contact) {
    pairs_.push_back({ref, SyncPair{0, person, file, contact}});
  }
  SyncNote& Note(SyncEvent event, uint32_t number, const std::string& file,
                 const PersonFields& person, const ContactFields& contact,
                 bool transliterated = false) {
    return plan_.notes.emplace_back(
        SyncNote{event, number, file, person, contact, transliterated, {}, 0});
  }
  uint32_t NumberOf(size_t person) const { return in_.people[person].number; }
  void FinishNumbers();
  void KeepHistory(const std::vector<size_t>& active, const std::vector<Found>& found);
  SyncRefusal Refusal() const;
  bool ListSeenBefore() const;

  const SyncInput& in_;
  const std::function<std::string()>& newUid_;
  SyncPlan plan_;
  std::vector<bool> personUsed_;
  std::vector<bool> contactUsed_;
  std::unordered_map<std::string, size_t> contactByFile_;
  std::unordered_set<std::string> held_;
  // Unpaired people and cards by content, oldest first.
  std::unordered_map<std::string, std::deque<size_t>> peopleByFields_, peopleByUtf8_;
  std::unordered_map<std::string, std::deque<size_t>> contactsByPerson_, contactsByFields_;
  std::vector<std::pair<PersonRef, SyncPair>> pairs_;
  // The versions that earlier syncs saw go: by card and hash, and by hash alone.
  std::unordered_set<std::string> retiredByFile_;
  std::unordered_set<uint64_t> retiredAny_;
  std::vector<RetiredVersion> overwritten_;  // the versions that cards' changes replace
  size_t reverted_ = 0;     // people edited back to a version of theirs that a sync saw go
  size_t broughtBack_ = 0;  // new people that are a version a sync saw go
};

std::vector<Planner::Found> Planner::FindPeople(const std::vector<size_t>& active) {
  std::vector<const PersonFields*> old, now;
  for (size_t a : active) old.push_back(&in_.last[a].person);
  for (const SyncPerson& person : in_.people) now.push_back(&person.fields);
  PeopleMatch match = MatchPeople(old, now);
  std::vector<Found> found(active.size());
  for (size_t a = 0; a < active.size(); ++a) {
    const SyncPair& was = in_.last[active[a]];
    if (match.now[a] < 0) {
      if (match.doubtful[a] > 0) {
        SyncNote& note = Note(SyncEvent::kEditDoubtful, 0, was.file, was.person, was.contact);
        note.was = was.person;
        note.candidates = match.doubtful[a];
      }
      continue;
    }
    size_t person = static_cast<size_t>(match.now[a]);
    found[a] = {match.edited[a] ? PersonState::kEdited : PersonState::kSame, person};
    personUsed_[person] = true;
    if (match.edited[a])
      Note(SyncEvent::kEditPaired, NumberOf(person), was.file, in_.people[person].fields,
           was.contact)
          .was = was.person;
  }
  return found;
}

// The contacts with a birthday that are neither paired yet nor held, by file name.
std::vector<size_t> Planner::FreeContacts() const {
  std::vector<size_t> free;
  for (size_t c = 0; c < in_.contacts.size(); ++c)
    if (!contactUsed_[c] && in_.contacts[c].hasBirthday && !held_.count(in_.contacts[c].file))
      free.push_back(c);
  std::sort(free.begin(), free.end(),
            [&](size_t x, size_t y) { return in_.contacts[x].file < in_.contacts[y].file; });
  return free;
}

void Planner::BuildPools() {
  for (size_t p = 0; p < in_.people.size(); ++p) {
    if (personUsed_[p] || !Syncable(in_.people[p].fields)) continue;
    peopleByFields_[KeyOf(in_.people[p].fields)].push_back(p);
    peopleByUtf8_[KeyOf(ContactFieldsOf(in_.people[p].fields))].push_back(p);
  }
  for (size_t c : FreeContacts()) {
    contactsByPerson_[KeyOf(in_.contacts[c].asPerson)].push_back(c);
    contactsByFields_[KeyOf(in_.contacts[c].fields)].push_back(c);
  }
}

// The first entry of a pool that is still free, taken.
template <class Used>
std::optional<size_t> Take(std::unordered_map<std::string, std::deque<size_t>>& pool,
                           const std::string& key, Used& used) {
  auto it = pool.find(key);
  if (it == pool.end()) return std::nullopt;
  while (!it->second.empty()) {
    size_t index = it->second.front();
    it->second.pop_front();
    if (!used[index]) {
      used[index] = true;
      return index;
    }
  }
  return std::nullopt;
}

std::pair<std::string, ContactFields> Planner::ClaimContactFor(const PersonFields& person) {
  std::optional<size_t> c = Take(contactsByPerson_, KeyOf(person), contactUsed_);
  if (!c) c = Take(contactsByFields_, KeyOf(ContactFieldsOf(person)), contactUsed_);
  if (c) return {in_.contacts[*c].file, in_.contacts[*c].fields};
  NewContact made{
      .file = {}, .uid = newUid_(), .fields = ContactFieldsOf(person), .person = person};
  made.file = made.uid + ".vcf";
  plan_.creates.push_back(made);
  return {made.file, made.fields};
}

std::pair<PersonRef, PersonFields> Planner::ClaimPersonFor(const SyncContact& contact) {
  std::optional<size_t> p = Take(peopleByFields_, KeyOf(contact.asPerson), personUsed_);
  if (!p) p = Take(peopleByUtf8_, KeyOf(contact.fields), personUsed_);
  if (p) return {Existing(*p), in_.people[*p].fields};
  plan_.appends.push_back(contact.asPerson);
  return {PersonRef{PersonRef::kAppended, plan_.appends.size() - 1}, contact.asPerson};
}

// What became of a pair's card since the last sync.
Planner::CardNow Planner::CardOf(const SyncPair& last) const {
  CardNow card;
  if (held_.count(last.file)) {
    card.state = ContactState::kHeld;
  } else if (auto it = contactByFile_.find(last.file); it != contactByFile_.end()) {
    card.contact = &in_.contacts[it->second];
    if (card.contact->hasBirthday)
      card.state =
          card.contact->fields == last.contact ? ContactState::kSame : ContactState::kChanged;
  }
  return card;
}

void Planner::Settle(const SyncPair& last, const Found& found) {
  CardNow card = CardOf(last);
  if (card.state == ContactState::kHeld) return SettleHeld(last, found);
  switch (found.state) {
    case PersonState::kSame: return SettleSame(last, found.person, card);
    case PersonState::kEdited: return SettleEdited(last, found.person, card);
    case PersonState::kGone: return SettleGone(last, card);
  }
}

// The card is bad input: the pair waits for it to be mended, as things were.
void Planner::SettleHeld(const SyncPair& last, const Found& found) {
  bool gone = found.state == PersonState::kGone;
  Pair(gone ? PersonRef{PersonRef::kPending, 0} : Existing(found.person), last.person, last.file,
       last.contact);
  if (found.state != PersonState::kSame)
    Note(SyncEvent::kHeld, gone ? 0 : NumberOf(found.person), last.file,
         gone ? last.person : in_.people[found.person].fields, last.contact);
}

// The person as the last sync left it: the card's change, if any, comes to the list.
void Planner::SettleSame(const SyncPair& last, size_t person, const CardNow& card) {
  const PersonFields& now = in_.people[person].fields;
  uint32_t number = NumberOf(person);
  const SyncContact* contact = card.contact;
  if (card.state == ContactState::kSame) {
    Pair(Existing(person), now, last.file, last.contact);
  } else if (card.state == ContactState::kChanged) {
    if (contact->asPerson != now) {
      plan_.overwrites.emplace_back(number, contact->asPerson);
      overwritten_.push_back({last.file, FieldsHash(now)});
      Note(SyncEvent::kPersonChanged, number, last.file, contact->asPerson, contact->fields,
           contact->transliterated);
    }
    Pair(Existing(person), contact->asPerson, last.file, contact->fields);
  } else {
    plan_.deletes.push_back(number);
    Note(SyncEvent::kPersonDeleted, number, last.file, now, last.contact);
  }
}

// The person edited in the window: the edit goes to the card, unless the card changed too.
void Planner::SettleEdited(const SyncPair& last, size_t person, const CardNow& card) {
  const PersonFields& now = in_.people[person].fields;
  uint32_t number = NumberOf(person);
  const SyncContact* contact = card.contact;
  if (retiredByFile_.count(last.file + '\n' + std::to_string(FieldsHash(now)))) {
    ++reverted_;
    Note(SyncEvent::kReverted, number, last.file, now, last.contact).was = last.person;
  }
  if (!Syncable(now)) return SettleUnsyncable(last, person, card);
  if (card.state == ContactState::kSame) {
    ContactFields fields = Rewritten(now, *contact);
    if (fields != contact->fields) {
      plan_.rewrites.push_back({last.file, fields, now});
      Note(SyncEvent::kContactChanged, number, last.file, now, fields);
    }
    Pair(Existing(person), now, last.file, fields);
  } else if (card.state == ContactState::kChanged) {
    if (Agree(now, *contact)) {  // the same change on both sides
      Pair(Existing(person), now, last.file, contact->fields);
      return;
    }
    auto [file, fields] = ClaimContactFor(now);
    Pair(Existing(person), now, file, fields);
    auto [ref, personFields] = ClaimPersonFor(*contact);
    Pair(ref, personFields, last.file, contact->fields);
    Note(SyncEvent::kConflict, number, last.file, now, contact->fields);
  } else {
    auto [file, fields] = ClaimContactFor(now);
    Pair(Existing(person), now, file, fields);
    Note(SyncEvent::kKeptPersonEdit, number, file, now, fields);
  }
}

// The person edited to a date that no card can carry: the pair stays as it was until the
// date is one a card can carry; a changed card comes in as a person of its own.
void Planner::SettleUnsyncable(const SyncPair& last, size_t person, const CardNow& card) {
  const PersonFields& now = in_.people[person].fields;
  uint32_t number = NumberOf(person);
  Note(SyncEvent::kUnsyncable, number, last.file, now, last.contact);
  if (card.state == ContactState::kSame) {
    Pair(Existing(person), last.person, last.file, last.contact);
  } else if (card.state == ContactState::kChanged) {
    auto [ref, fields] = ClaimPersonFor(*card.contact);
    Pair(ref, fields, last.file, card.contact->fields);
    Note(SyncEvent::kConflict, number, last.file, now, card.contact->fields);
  }
}

// The person deleted in the window: the card goes, or loses its birthday, unless it changed.
void Planner::SettleGone(const SyncPair& last, const CardNow& card) {
  const SyncContact* contact = card.contact;
  if (card.state == ContactState::kSame) {
    if (contact->holdsMore) {
      plan_.dropBirthdays.push_back(last.file);
      Note(SyncEvent::kBirthdayRemoved, 0, last.file, last.person, contact->fields);
    } else {
      plan_.removes.push_back(last.file);
      Note(SyncEvent::kContactRemoved, 0, last.file, last.person, contact->fields);
    }
  } else if (card.state == ContactState::kChanged) {
    auto [ref, fields] = ClaimPersonFor(*contact);
    Pair(ref, fields, last.file, contact->fields);
    Note(SyncEvent::kKeptContactEdit, 0, last.file, fields, contact->fields,
         contact->transliterated);
  }
}

void Planner::PairNewOnes() {
  for (size_t p = 0; p < in_.people.size(); ++p) {
    if (personUsed_[p]) continue;
    const PersonFields& person = in_.people[p].fields;
    if (!Syncable(person)) {
      Note(SyncEvent::kUnsyncable, NumberOf(p), {}, person, {});
      continue;
    }
    personUsed_[p] = true;
    broughtBack_ += retiredAny_.count(FieldsHash(person));
    size_t made = plan_.creates.size();
    auto [file, fields] = ClaimContactFor(person);
    Pair(Existing(p), person, file, fields);
    if (plan_.creates.size() > made)
      Note(SyncEvent::kContactAdded, NumberOf(p), file, person, fields);
  }
  for (size_t c : FreeContacts()) {
    const SyncContact& contact = in_.contacts[c];
    contactUsed_[c] = true;
    plan_.appends.push_back(contact.asPerson);
    Pair(PersonRef{PersonRef::kAppended, plan_.appends.size() - 1}, contact.asPerson, contact.file,
         contact.fields);
    Note(SyncEvent::kPersonAdded, 0, contact.file, contact.asPerson, contact.fields,
         contact.transliterated);
  }
}

void Planner::FinishNumbers() {
  std::sort(plan_.deletes.begin(), plan_.deletes.end());
  uint32_t kept = static_cast<uint32_t>(in_.people.size() - plan_.deletes.size());
  for (auto& [ref, pair] : pairs_) {
    if (ref.kind == PersonRef::kPending) {
      pair.number = 0;
    } else if (ref.kind == PersonRef::kAppended) {
      pair.number = kept + static_cast<uint32_t>(ref.index) + 1;
    } else {
      uint32_t number = NumberOf(ref.index);
      auto deletedBefore = std::lower_bound(plan_.deletes.begin(), plan_.deletes.end(), number) -
                           plan_.deletes.begin();
      pair.number = number - static_cast<uint32_t>(deletedBefore);
    }
    plan_.next.push_back(std::move(pair));
  }
  std::stable_sort(plan_.next.begin(), plan_.next.end(), [](const SyncPair& x, const SyncPair& y) {
    return (x.number == 0 ? UINT32_MAX : x.number) < (y.number == 0 ? UINT32_MAX : y.number);
  });
}

SyncPlan Planner::Run() {
  for (size_t c = 0; c < in_.contacts.size(); ++c) contactByFile_.emplace(in_.contacts[c].file, c);
  held_.insert(in_.heldFiles.begin(), in_.heldFiles.end());

  // Pairs of the last state: one a card (a state file edited by hand may repeat one).
  std::vector<size_t> active, pending;
  std::unordered_set<std::string> seen;
  for (size_t e = 0; e < in_.last.size(); ++e) {
    if (!seen.insert(in_.last[e].file).second) continue;
    (in_.last[e].number == 0 ? pending : active).push_back(e);
    if (auto it = contactByFile_.find(in_.last[e].file); it != contactByFile_.end())
      contactUsed_[it->second] = true;
  }
  std::stable_sort(active.begin(), active.end(),
                   [&](size_t x, size_t y) { return in_.last[x].number < in_.last[y].number; });

  for (const RetiredVersion& version : in_.history.retired) {
    retiredByFile_.insert(version.file + '\n' + std::to_string(version.hash));
    retiredAny_.insert(version.hash);
  }

  std::vector<Found> found = FindPeople(active);
  BuildPools();
  for (size_t a = 0; a < active.size(); ++a) Settle(in_.last[active[a]], found[a]);
  for (size_t e : pending) Settle(in_.last[e], Found{});
  PairNewOnes();
  FinishNumbers();

  plan_.pairedBefore = active.size();
  for (size_t a = 0; a < active.size(); ++a) {
    const std::string& file = in_.last[active[a]].file;
    plan_.pairedCardsPresent += contactByFile_.count(file) + held_.count(file) > 0;
    plan_.pairedPeopleFound += found[a].state != PersonState::kGone;
  }
  KeepHistory(active, found);
  plan_.refusal = Refusal();
  return std::move(plan_);
}

// The history after the plan: this sync's sighting of the list, and the versions of people
// that it saw go (changed in the window or from a card, or deleted on either side).
void Planner::KeepHistory(const std::vector<size_t>& active, const std::vector<Found>& found) {
  plan_.history = in_.history;
  std::vector<RetiredVersion>& retired = plan_.history.retired;
  for (size_t a = 0; a < active.size(); ++a)
    if (found[a].state != PersonState::kSame)
      retired.push_back({in_.last[active[a]].file, FieldsHash(in_.last[active[a]].person)});
  std::vector<SyncPerson> after = in_.people;
  retired.insert(retired.end(), overwritten_.begin(), overwritten_.end());
  for (const auto& [number, fields] : plan_.overwrites) after[number - 1].fields = fields;
  for (auto it = plan_.deletes.rbegin(); it != plan_.deletes.rend(); ++it)
    after.erase(after.begin() + (*it - 1));
  for (const PersonFields& fields : plan_.appends) after.push_back({0, fields});
  plan_.history.sightings.push_back({ListFingerprint(in_.people), ListFingerprint(after)});
  auto keepNewest = [](auto& list, size_t kept) {
    if (list.size() > kept) list.erase(list.begin(), list.end() - static_cast<long>(kept));
  };
  keepNewest(plan_.history.sightings, kSightingsKept);
  keepNewest(retired, kRetiredKept);
}

// Whether what the sync found looks like a side emptied, gone or put back, or the plan
// deletes most people at once.
SyncRefusal Planner::Refusal() const {
  if (in_.listing == FolderListing::kCut) return SyncRefusal::kFolderCut;
  size_t paired = plan_.pairedBefore;
  if (paired == 0) return SyncRefusal::kNone;
  if (in_.listing == FolderListing::kMissing) return SyncRefusal::kFolderMissing;
  if (in_.listing == FolderListing::kUnreadable) return SyncRefusal::kFolderUnreadable;
  if (plan_.pairedCardsPresent == 0) return SyncRefusal::kFolderEmptied;
  if (plan_.pairedPeopleFound == 0) return SyncRefusal::kListEmptied;
  if (reverted_ > 0 || (ListSeenBefore() && broughtBack_ > 0)) return SyncRefusal::kOlderList;
  auto most = [paired](size_t deleted) {
    return deleted > kDeletesAlwaysAllowed && 2 * deleted > paired;
  };
  if (most(plan_.deletes.size())) return SyncRefusal::kMassDeleteList;
  if (most(plan_.removes.size() + plan_.dropBirthdays.size()))
    return SyncRefusal::kMassDeleteFolder;
  return SyncRefusal::kNone;
}

// Whether the list is as one of the syncs before the last found or left it, and not as
// the last one left it.
bool Planner::ListSeenBefore() const {
  const std::vector<ListSighting>& seen = in_.history.sightings;
  if (seen.size() < 2) return false;
  uint64_t now = ListFingerprint(in_.people);
  if (now == seen.back().left) return false;
  return std::any_of(seen.begin(), seen.end() - 1,
                     [now](const ListSighting& s) { return s.found == now || s.left == now; });
}

}  // namespace

uint64_t FieldsHash(const PersonFields& person) { return Fnv1a64(KeyOf(person)); }

uint64_t ListFingerprint(const std::vector<SyncPerson>& people) {
  uint64_t hash = kFnvOffset;
  for (const SyncPerson& person : people) hash = Fnv1aMix(hash, KeyOf(person.fields));
  return hash;
}

bool Syncable(const PersonFields& person) {
  // Mended: 29 February of a common year went out as BDAY:19850229, a date no calendar has.
  return DateExists(person.day, person.month, person.year) && person.year <= 9999;
}

ContactFields ContactFieldsOf(const PersonFields& person) { return ContactFromListPerson(person); }

SyncPlan PlanSync(const SyncInput& input, const std::function<std::string()>& newUid) {
  return Planner(input, newUid).Run();
}
