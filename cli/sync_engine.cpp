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
#include "cli/sync_engine.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "cli/text.h"

namespace {

std::string Utf8Of(const std::string& latin2) {
  return Latin2ToUtf8(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(latin2.data()), latin2.size()));
}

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

int SharedFields(const PersonFields& a, const PersonFields& b) {
  return (a.firstName == b.firstName) + (a.lastName == b.lastName) + (a.nickname == b.nickname) +
         (a.day == b.day) + (a.month == b.month) + (a.year == b.year);
}

// Whether b can be an edit of a: they share a name that is not empty, or the day of the
// year. One retyped into another's place in every one of them is somebody else, and
// taking that for an edit would give the first one's card, with its phone and e-mail, to
// the second.
bool MayBeEdit(const PersonFields& a, const PersonFields& b) {
  return (!a.firstName.empty() && a.firstName == b.firstName) ||
         (!a.lastName.empty() && a.lastName == b.lastName) ||
         (!a.nickname.empty() && a.nickname == b.nickname) || (a.day == b.day && a.month == b.month);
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

// Gaps larger than this are paired in order: the table of their pairings would be too big.
constexpr size_t kMaxPairingCells = 1 << 16;

// Pairs gone[i] with added[j] as edits, keeping the order on both sides; result[i] is the
// index into added, or -1.
std::vector<long> PairGap(const std::vector<const PersonFields*>& gone,
                          const std::vector<const PersonFields*>& added) {
  size_t g = gone.size(), h = added.size();
  std::vector<long> result(g, -1);
  if (g == h || g * h > kMaxPairingCells) {
    for (size_t i = 0; i < std::min(g, h); ++i)
      if (MayBeEdit(*gone[i], *added[i])) result[i] = static_cast<long>(i);
    return result;
  }
  // Most pairs first (each is worth more than all shared fields), then most shared fields.
  constexpr int kPairWorth = 10;
  std::vector<int> score((g + 1) * (h + 1), 0);
  auto at = [h](size_t i, size_t j) { return i * (h + 1) + j; };
  auto pair = [&](size_t i, size_t j) {  // the worth of pairing gone[i - 1] with added[j - 1]
    const PersonFields& a = *gone[i - 1];
    const PersonFields& b = *added[j - 1];
    return MayBeEdit(a, b) ? kPairWorth + SharedFields(a, b) : -1;
  };
  for (size_t i = 1; i <= g; ++i)
    for (size_t j = 1; j <= h; ++j)
      score[at(i, j)] = std::max({score[at(i - 1, j)], score[at(i, j - 1)],
                                  pair(i, j) < 0 ? 0 : score[at(i - 1, j - 1)] + pair(i, j)});
  for (size_t i = g, j = h; i > 0 && j > 0;) {
    if (score[at(i, j)] == score[at(i - 1, j)]) {
      --i;
    } else if (score[at(i, j)] == score[at(i, j - 1)]) {
      --j;
    } else {
      result[i - 1] = static_cast<long>(j - 1);
      --i;
      --j;
    }
  }
  return result;
}

// Where a pair's person will be once the plan is carried out.
struct PersonRef {
  enum Kind { kExisting, kAppended, kPending } kind;
  size_t index;  // into the people, or into the appends
};

class Planner {
 public:
  Planner(const SyncInput& input, const std::function<std::string()>& newUid)
      : in_(input), newUid_(newUid), personUsed_(input.people.size(), false),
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
  void Settle(const SyncPair& last, const Found& found);
  void PairNewOnes();
  std::vector<size_t> FreeContacts() const;

  std::pair<std::string, ContactFields> ClaimContactFor(const PersonFields& person);
  std::pair<PersonRef, PersonFields> ClaimPersonFor(const SyncContact& contact);
  PersonRef Existing(size_t person) { return {PersonRef::kExisting, person}; }
  void Pair(PersonRef ref, const PersonFields& person, const std::string& file,
            const ContactFields& contact) {
    pairs_.push_back({ref, SyncPair{0, person, file, contact}});
  }
  void Note(SyncEvent event, uint32_t number, const std::string& file, const PersonFields& person,
            const ContactFields& contact, bool transliterated = false) {
    plan_.notes.push_back({event, number, file, person, contact, transliterated});
  }
  uint32_t NumberOf(size_t person) const { return in_.people[person].number; }
  void FinishNumbers();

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
};

std::vector<Planner::Found> Planner::FindPeople(const std::vector<size_t>& active) {
  std::vector<Found> found(active.size());
  // Equal content, in order on both sides.
  std::unordered_map<std::string, std::deque<size_t>> waiting;  // content → active positions
  for (size_t a = 0; a < active.size(); ++a) waiting[KeyOf(in_.last[active[a]].person)].push_back(a);
  std::vector<std::pair<size_t, size_t>> candidates;  // (active position, person), by person
  for (size_t p = 0; p < in_.people.size(); ++p) {
    auto it = waiting.find(KeyOf(in_.people[p].fields));
    if (it == waiting.end() || it->second.empty()) continue;
    candidates.emplace_back(it->second.front(), p);
    it->second.pop_front();
  }
  // The longest run increasing on both sides (patience sorting, with the way back kept).
  std::vector<size_t> tails;                            // candidate index ending each length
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
  anchors.emplace_back(active.size(), in_.people.size());  // the end closes the last gap

  size_t a = 0, p = 0;
  for (const auto& [anchorA, anchorP] : anchors) {
    std::vector<size_t> goneAt, addedAt;
    std::vector<const PersonFields*> gone, added;
    for (; a < anchorA; ++a) {
      goneAt.push_back(a);
      gone.push_back(&in_.last[active[a]].person);
    }
    for (; p < anchorP; ++p) {
      addedAt.push_back(p);
      added.push_back(&in_.people[p].fields);
    }
    std::vector<long> edits = PairGap(gone, added);
    for (size_t i = 0; i < edits.size(); ++i) {
      if (edits[i] < 0) continue;
      size_t person = addedAt[static_cast<size_t>(edits[i])];
      found[goneAt[i]] = {PersonState::kEdited, person};
      personUsed_[person] = true;
    }
    if (anchorA < active.size()) {
      found[anchorA] = {PersonState::kSame, anchorP};
      personUsed_[anchorP] = true;
      a = anchorA + 1;
      p = anchorP + 1;
    }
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
  NewContact made{.file = {}, .uid = newUid_(), .fields = ContactFieldsOf(person)};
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

void Planner::Settle(const SyncPair& last, const Found& found) {
  ContactState state = ContactState::kRemoved;
  const SyncContact* contact = nullptr;
  if (held_.count(last.file)) {
    state = ContactState::kHeld;
  } else if (auto it = contactByFile_.find(last.file); it != contactByFile_.end()) {
    contact = &in_.contacts[it->second];
    if (contact->hasBirthday)
      state = contact->fields == last.contact ? ContactState::kSame : ContactState::kChanged;
  }
  const PersonFields* now =
      found.state == PersonState::kGone ? nullptr : &in_.people[found.person].fields;
  uint32_t number = found.state == PersonState::kGone ? 0 : NumberOf(found.person);

  if (state == ContactState::kHeld) {  // wait for the card to be mended, as things were
    PersonRef ref = found.state == PersonState::kGone ? PersonRef{PersonRef::kPending, 0}
                                                      : Existing(found.person);
    Pair(ref, last.person, last.file, last.contact);
    if (found.state != PersonState::kSame)
      Note(SyncEvent::kHeld, number, last.file, now ? *now : last.person, last.contact);
    return;
  }
  switch (found.state) {
    case PersonState::kSame:
      if (state == ContactState::kSame) {
        Pair(Existing(found.person), *now, last.file, last.contact);
      } else if (state == ContactState::kChanged) {
        if (contact->asPerson != *now) {
          plan_.overwrites.emplace_back(number, contact->asPerson);
          Note(SyncEvent::kPersonChanged, number, last.file, contact->asPerson, contact->fields,
               contact->transliterated);
        }
        Pair(Existing(found.person), contact->asPerson, last.file, contact->fields);
      } else {
        plan_.deletes.push_back(number);
        Note(SyncEvent::kPersonDeleted, number, last.file, *now, last.contact);
      }
      return;
    case PersonState::kEdited:
      if (!Syncable(*now)) {  // keep the pair as it was until the date is one a card can carry
        Note(SyncEvent::kUnsyncable, number, last.file, *now, last.contact);
        if (state == ContactState::kSame) {
          Pair(Existing(found.person), last.person, last.file, last.contact);
        } else if (state == ContactState::kChanged) {
          auto [ref, fields] = ClaimPersonFor(*contact);
          Pair(ref, fields, last.file, contact->fields);
          Note(SyncEvent::kConflict, number, last.file, *now, contact->fields);
        }
        return;
      }
      if (state == ContactState::kSame) {
        ContactFields fields = Rewritten(*now, *contact);
        if (fields != contact->fields) {
          plan_.rewrites.push_back({last.file, fields});
          Note(SyncEvent::kContactChanged, number, last.file, *now, fields);
        }
        Pair(Existing(found.person), *now, last.file, fields);
      } else if (state == ContactState::kChanged) {
        if (Agree(*now, *contact)) {  // the same change on both sides
          Pair(Existing(found.person), *now, last.file, contact->fields);
          return;
        }
        auto [file, fields] = ClaimContactFor(*now);
        Pair(Existing(found.person), *now, file, fields);
        auto [ref, personFields] = ClaimPersonFor(*contact);
        Pair(ref, personFields, last.file, contact->fields);
        Note(SyncEvent::kConflict, number, last.file, *now, contact->fields);
      } else {
        auto [file, fields] = ClaimContactFor(*now);
        Pair(Existing(found.person), *now, file, fields);
        Note(SyncEvent::kKeptPersonEdit, number, file, *now, fields);
      }
      return;
    case PersonState::kGone:
      if (state == ContactState::kSame) {
        if (contact->holdsMore) {
          plan_.dropBirthdays.push_back(last.file);
          Note(SyncEvent::kBirthdayRemoved, 0, last.file, last.person, contact->fields);
        } else {
          plan_.removes.push_back(last.file);
          Note(SyncEvent::kContactRemoved, 0, last.file, last.person, contact->fields);
        }
      } else if (state == ContactState::kChanged) {
        auto [ref, fields] = ClaimPersonFor(*contact);
        Pair(ref, fields, last.file, contact->fields);
        Note(SyncEvent::kKeptContactEdit, 0, last.file, fields, contact->fields,
             contact->transliterated);
      }
      return;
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
    size_t made = plan_.creates.size();
    auto [file, fields] = ClaimContactFor(person);
    Pair(Existing(p), person, file, fields);
    if (plan_.creates.size() > made) Note(SyncEvent::kContactAdded, NumberOf(p), file, person, fields);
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

  std::vector<Found> found = FindPeople(active);
  BuildPools();
  for (size_t a = 0; a < active.size(); ++a) Settle(in_.last[active[a]], found[a]);
  for (size_t e : pending) Settle(in_.last[e], Found{});
  PairNewOnes();
  FinishNumbers();
  return std::move(plan_);
}

}  // namespace

bool Syncable(const PersonFields& person) {
  return IsRealBirthday(person.day, person.month, person.year) && person.year <= 9999;
}

ContactFields ContactFieldsOf(const PersonFields& person) {
  return ContactFields{Utf8Of(person.firstName), Utf8Of(person.lastName), Utf8Of(person.nickname),
                       person.day, person.month, person.year};
}

SyncPlan PlanSync(const SyncInput& input, const std::function<std::string()>& newUid) {
  return Planner(input, newUid).Run();
}
