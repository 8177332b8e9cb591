// The sync's rules as a table: each case is a list, a folder and a last state, with the
// changes the sync must make. Every case is also carried out on a small model of both sides
// and synced again (nothing left to do), and carried out in part, as a killed sync leaves
// it, then finished by a full sync: the same people on both sides, nobody lost or doubled.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/sync/sync_engine.h"

namespace {

PersonFields P(std::string first, std::string last, std::string nick, uint16_t day, uint16_t month,
               uint16_t year) {
  return PersonFields{std::move(first), std::move(last), std::move(nick), day, month, year};
}

ContactFields C(std::string first, std::string last, std::string nick, uint16_t day, uint16_t month,
                uint16_t year) {
  return ContactFields{std::move(first), std::move(last), std::move(nick), day, month, year};
}

// The test's own conversion to the list's letters: the few that the cases use.
std::string ToLatin2(const std::string& utf8, bool* lost) {
  static const std::map<std::string, std::string> kLetters = {
      {"\xC5\x82", "\xB3"}, {"\xC5\xBB", "\xAF"}, {"\xC3\xB3", "\xF3"},  // ł Ż ó
      {"\xC4\x87", "\xE6"}, {"\xC4\x99", "\xEA"}, {"\xC4\x85", "\xB1"},  // ć ę ą
      {"\xC3\xAB", "e"},                                                 // ë (lacking)
  };
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    bool matched = false;
    for (const auto& [from, to] : kLetters) {
      if (utf8.compare(at, from.size(), from) != 0) continue;
      out += to;
      at += from.size();
      matched = true;
      if (from == "\xC3\xAB") *lost = true;
      break;
    }
    if (!matched) out += utf8[at++];
  }
  return out;
}

struct Card {
  ContactFields fields;
  bool hasBirthday = true;
  bool holdsMore = false;
  bool held = false;
};

SyncContact ContactOf(const std::string& file, const Card& card) {
  SyncContact contact{.file = file, .fields = card.fields, .asPerson = {}};
  contact.asPerson = P(ToLatin2(card.fields.firstName, &contact.transliterated),
                       ToLatin2(card.fields.lastName, &contact.transliterated),
                       ToLatin2(card.fields.nickname, &contact.transliterated), card.fields.day,
                       card.fields.month, card.fields.year);
  contact.hasBirthday = card.hasBirthday;
  contact.holdsMore = card.holdsMore;
  return contact;
}

// Both sides and the state, as files and a list would hold them.
struct Model {
  std::vector<PersonFields> list;
  std::map<std::string, Card> folder;
  std::vector<SyncPair> state;
};

// What the state keeps besides the pairs, and how the folder's listing went.
struct Memory {
  SyncHistory history;
  FolderListing listing = FolderListing::kComplete;
  bool allowDeletes = false;  // as --allow-deletes
};

SyncInput InputOf(const Model& model, const Memory* memory = nullptr) {
  SyncInput input;
  for (size_t i = 0; i < model.list.size(); ++i)
    input.people.push_back({static_cast<uint32_t>(i + 1), model.list[i]});
  for (const auto& [file, card] : model.folder) {
    if (card.held)
      input.heldFiles.push_back(file);
    else
      input.contacts.push_back(ContactOf(file, card));
  }
  input.last = model.state;
  if (memory != nullptr) {
    input.history = memory->history;
    input.listing = memory->listing;
  }
  return input;
}

enum Part { kFolder = 1, kList = 2, kState = 4, kAll = 7 };

void Apply(const SyncPlan& plan, int parts, Model* model, Memory* memory = nullptr) {
  if (parts & kFolder) {
    for (const NewContact& made : plan.creates) model->folder[made.file] = Card{made.fields};
    for (const ContactRewrite& rewrite : plan.rewrites)
      model->folder[rewrite.file].fields = rewrite.fields;
    for (const std::string& file : plan.removes) model->folder.erase(file);
    for (const std::string& file : plan.dropBirthdays) model->folder[file].hasBirthday = false;
  }
  if (parts & kList) {
    for (const auto& [number, fields] : plan.overwrites) model->list[number - 1] = fields;
    for (auto it = plan.deletes.rbegin(); it != plan.deletes.rend(); ++it)
      model->list.erase(model->list.begin() + (*it - 1));
    for (const PersonFields& fields : plan.appends) model->list.push_back(fields);
  }
  if (parts & kState) {
    model->state = plan.next;
    if (memory != nullptr) memory->history = plan.history;
  }
}

// A new identifier each call, from a counter of the test's own.
struct Uids {
  int next = 0;
  std::string operator()() { return "u" + std::to_string(++next); }
};

SyncPlan Sync(Model* model, Uids* uids, int parts = kAll, Memory* memory = nullptr) {
  SyncPlan plan = PlanSync(InputOf(*model, memory), [uids] { return (*uids)(); });
  // A refused plan is carried out by nobody: nothing changes on either side. The rules'
  // table, without a memory, syncs as --allow-deletes does: its guards are tested apart.
  bool allowed = memory == nullptr || (memory->allowDeletes && PassedByAllowDeletes(plan.refusal));
  if (plan.refusal == SyncRefusal::kNone || allowed) Apply(plan, parts, model, memory);
  return plan;
}

std::string Text(const PersonFields& p) {
  return p.firstName + "|" + p.lastName + "|" + p.nickname + "|" + std::to_string(p.day) + "." +
         std::to_string(p.month) + "." + std::to_string(p.year);
}
std::string Text(const ContactFields& c) {
  return Text(P(c.firstName, c.lastName, c.nickname, c.day, c.month, c.year));
}

const char* EventName(SyncEvent event) {
  switch (event) {
    case SyncEvent::kPersonAdded: return "person-added";
    case SyncEvent::kPersonChanged: return "person-changed";
    case SyncEvent::kPersonDeleted: return "person-deleted";
    case SyncEvent::kContactAdded: return "card-added";
    case SyncEvent::kContactChanged: return "card-changed";
    case SyncEvent::kContactRemoved: return "card-removed";
    case SyncEvent::kBirthdayRemoved: return "birthday-removed";
    case SyncEvent::kConflict: return "conflict";
    case SyncEvent::kKeptPersonEdit: return "kept-person-edit";
    case SyncEvent::kKeptContactEdit: return "kept-card-edit";
    case SyncEvent::kHeld: return "held";
    case SyncEvent::kUnsyncable: return "unsyncable";
    case SyncEvent::kEditPaired: return "edit-paired";
    case SyncEvent::kEditDoubtful: return "edit-doubtful";
    case SyncEvent::kReverted: return "reverted";
  }
  return "?";
}

// The plan as lines: the changes on each side, the report's events, then the state.
std::vector<std::string> Describe(const SyncPlan& plan) {
  std::vector<std::string> lines;
  for (const auto& [number, fields] : plan.overwrites)
    lines.push_back("list ~" + std::to_string(number) + " " + Text(fields));
  for (uint32_t number : plan.deletes) lines.push_back("list -" + std::to_string(number));
  for (const PersonFields& fields : plan.appends) lines.push_back("list + " + Text(fields));
  for (const NewContact& made : plan.creates)
    lines.push_back("card + " + made.file + " " + Text(made.fields));
  for (const ContactRewrite& rewrite : plan.rewrites)
    lines.push_back("card ~ " + rewrite.file + " " + Text(rewrite.fields));
  for (const std::string& file : plan.removes) lines.push_back("card - " + file);
  for (const std::string& file : plan.dropBirthdays) lines.push_back("card -BDAY " + file);
  for (const SyncNote& note : plan.notes)
    lines.push_back(std::string("event ") + EventName(note.event) + " " +
                    std::to_string(note.number) + " " + note.file);
  for (const SyncPair& pair : plan.next)
    lines.push_back("pair " + std::to_string(pair.number) + " " + pair.file);
  return lines;
}

// The people of both sides, without their places and file names.
std::vector<std::string> Contents(const Model& model) {
  std::vector<std::string> out;
  for (const PersonFields& p : model.list) out.push_back("list " + Text(p));
  for (const auto& [file, card] : model.folder)
    out.push_back("card " + Text(card.fields) + (card.hasBirthday ? "" : " no-bday"));
  std::sort(out.begin(), out.end());
  return out;
}

struct SyncCase {
  const char* name;
  Model before;
  std::vector<std::string> expected;
};
void PrintTo(const SyncCase& c, std::ostream* out) { *out << c.name; }

const PersonFields kJan = P("Jan", "Kowalski", "Janek", 15, 3, 1980);
const PersonFields kJanMoved = P("Jan", "Kowalski", "Janek", 16, 3, 1980);
const PersonFields kJanRenamed = P("Jan", "Nowak", "Janek", 15, 3, 1980);
const PersonFields kAnna = P("Anna", "Nowak", "", 29, 2, 0);
const PersonFields kOla = P("Ola", "Wilk", "", 1, 1, 2001);
const ContactFields kJanCard = C("Jan", "Kowalski", "Janek", 15, 3, 1980);
const ContactFields kJanCardMoved = C("Jan", "Kowalski", "Janek", 16, 3, 1980);
const ContactFields kAnnaCard = C("Anna", "Nowak", "", 29, 2, 0);
const ContactFields kOlaCard = C("Ola", "Wilk", "", 1, 1, 2001);

SyncPair Paired(uint32_t number, const PersonFields& person, const std::string& file,
                const ContactFields& contact) {
  return SyncPair{number, person, file, contact};
}

const SyncCase kCases[] = {
    {"FirstSyncPairsEqualPeople",
     {{kJan, kAnna}, {{"a.vcf", {kAnnaCard}}, {"j.vcf", {kJanCard}}}, {}},
     {"pair 1 j.vcf", "pair 2 a.vcf"}},
    {"FirstSyncMakesCardsAndPeople",
     {{kJan}, {{"a.vcf", {kAnnaCard}}}, {}},
     {"list + Anna|Nowak||29.2.0", "card + u1.vcf Jan|Kowalski|Janek|15.3.1980",
      "event card-added 1 u1.vcf", "event person-added 0 a.vcf", "pair 1 u1.vcf", "pair 2 a.vcf"}},
    {"CardWithoutBirthdayIsNeverTouched", {{}, {{"a.vcf", {kAnnaCard, false, true}}}, {}}, {}},
    {"CardChangedRewritesPerson",
     {{kOla, kJan},
      {{"j.vcf", {kJanCardMoved}}, {"o.vcf", {kOlaCard}}},
      {Paired(1, kOla, "o.vcf", kOlaCard), Paired(2, kJan, "j.vcf", kJanCard)}},
     {"list ~2 Jan|Kowalski|Janek|16.3.1980", "event person-changed 2 j.vcf", "pair 1 o.vcf",
      "pair 2 j.vcf"}},
    {"PersonEditedInTheWindowRewritesCard",
     {{kOla, kJanMoved},
      {{"j.vcf", {kJanCard}}, {"o.vcf", {kOlaCard}}},
      {Paired(1, kOla, "o.vcf", kOlaCard), Paired(2, kJan, "j.vcf", kJanCard)}},
     {"card ~ j.vcf Jan|Kowalski|Janek|16.3.1980", "event edit-paired 2 j.vcf",
      "event card-changed 2 j.vcf", "pair 1 o.vcf", "pair 2 j.vcf"}},
    {"EditAfterADeleteBeforeItIsStillAnEdit",
     {{kJanRenamed, kAnna},
      {{"a.vcf", {kAnnaCard}}, {"j.vcf", {kJanCard}}, {"o.vcf", {kOlaCard}}},
      {Paired(1, kOla, "o.vcf", kOlaCard), Paired(2, kJan, "j.vcf", kJanCard),
       Paired(3, kAnna, "a.vcf", kAnnaCard)}},
     {"card ~ j.vcf Jan|Nowak|Janek|15.3.1980", "card - o.vcf", "event edit-paired 1 j.vcf",
      "event card-removed 0 o.vcf", "event card-changed 1 j.vcf", "pair 1 j.vcf", "pair 2 a.vcf"}},
    {"CardRemovedDeletesPerson",
     {{kOla, kJan, kAnna},
      {{"a.vcf", {kAnnaCard}}, {"o.vcf", {kOlaCard}}},
      {Paired(1, kOla, "o.vcf", kOlaCard), Paired(2, kJan, "j.vcf", kJanCard),
       Paired(3, kAnna, "a.vcf", kAnnaCard)}},
     {"list -2", "event person-deleted 2 j.vcf", "pair 1 o.vcf", "pair 2 a.vcf"}},
    {"BirthdayTakenFromCardDeletesPerson",
     {{kJan}, {{"j.vcf", {kJanCard, false, true}}}, {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"list -1", "event person-deleted 1 j.vcf"}},
    {"PersonDeletedRemovesPlainCard",
     {{kAnna},
      {{"a.vcf", {kAnnaCard}}, {"j.vcf", {kJanCard}}},
      {Paired(1, kJan, "j.vcf", kJanCard), Paired(2, kAnna, "a.vcf", kAnnaCard)}},
     {"card - j.vcf", "event card-removed 0 j.vcf", "pair 1 a.vcf"}},
    {"PersonDeletedCardWithPhoneLosesOnlyBirthday",
     {{}, {{"j.vcf", {kJanCard, true, true}}}, {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"card -BDAY j.vcf", "event birthday-removed 0 j.vcf"}},
    {"BothChangedKeepsBothVersionsOnBothSides",
     {{kJanMoved},
      {{"j.vcf", {C("Jan", "Kowalski", "Kuba", 15, 3, 1980)}}},
      {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"list + Jan|Kowalski|Kuba|15.3.1980", "card + u1.vcf Jan|Kowalski|Janek|16.3.1980",
      "event edit-paired 1 j.vcf", "event conflict 1 j.vcf", "pair 1 u1.vcf", "pair 2 j.vcf"}},
    {"BothMadeTheSameChange",
     {{kJanMoved}, {{"j.vcf", {kJanCardMoved}}}, {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"event edit-paired 1 j.vcf", "pair 1 j.vcf"}},
    {"PersonEditedWhileCardRemovedGetsNewCard",
     {{kJanMoved}, {}, {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"card + u1.vcf Jan|Kowalski|Janek|16.3.1980", "event edit-paired 1 j.vcf",
      "event kept-person-edit 1 u1.vcf", "pair 1 u1.vcf"}},
    {"CardEditedWhilePersonDeletedComesBack",
     {{}, {{"j.vcf", {kJanCardMoved}}}, {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"list + Jan|Kowalski|Janek|16.3.1980", "event kept-card-edit 0 j.vcf", "pair 1 j.vcf"}},
    {"NewOnBothSidesArePaired",
     {{kJan, kAnna},
      {{"a.vcf", {kAnnaCard}}, {"j.vcf", {kJanCard}}},
      {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"pair 1 j.vcf", "pair 2 a.vcf"}},
    {"BadCardHoldsItsPair",
     {{kJanMoved},
      {{"j.vcf", {kJanCard, true, false, true}}},
      {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"event edit-paired 1 j.vcf", "event held 1 j.vcf", "pair 1 j.vcf"}},
    {"BadCardHoldsItsDeletedPerson",
     {{}, {{"j.vcf", {kJanCard, true, false, true}}}, {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"event held 0 j.vcf", "pair 0 j.vcf"}},
    {"BadCardIsNeverNew", {{}, {{"j.vcf", {kJanCard, true, false, true}}}, {}}, {}},
    {"DateNoCardCarriesIsLeftOut",
     {{P("Ewa", "Lis", "", 0, 5, 1990), P("Ewa", "Lis", "", 31, 4, 1990),
       P("Ewa", "Lis", "", 29, 2, 1985), P("Ewa", "Lis", "", 29, 2, 1900),
       P("Ewa", "Lis", "", 1, 13, 1990)},
      {},
      {}},
     {"event unsyncable 1 ", "event unsyncable 2 ", "event unsyncable 3 ", "event unsyncable 4 ",
      "event unsyncable 5 "}},
    {"TwentyNinthOfFebruaryOfALeapYearOrNoYearGoesOut",
     {{P("Ewa", "Lis", "", 29, 2, 1984), P("Ola", "Lis", "", 29, 2, 2000),
       P("Iza", "Lis", "", 29, 2, 0)},
      {},
      {}},
     {"card + u1.vcf Ewa|Lis||29.2.1984", "card + u2.vcf Ola|Lis||29.2.2000",
      "card + u3.vcf Iza|Lis||29.2.0", "event card-added 1 u1.vcf", "event card-added 2 u2.vcf",
      "event card-added 3 u3.vcf", "pair 1 u1.vcf", "pair 2 u2.vcf", "pair 3 u3.vcf"}},
    {"EditToADateNoCardCarriesHoldsThePair",
     {{P("Jan", "Kowalski", "Janek", 15, 13, 1980)},
      {{"j.vcf", {kJanCard}}},
      {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"event edit-paired 1 j.vcf", "event unsyncable 1 j.vcf", "pair 1 j.vcf"}},
    {"SpellingTheListCannotHoldStaysOnTheCard",
     {{P("Zoe", "Kowalska", "", 2, 2, 1990)},
      {{"z.vcf", {C("Zo\xC3\xAB", "Kowalska", "", 1, 2, 1990)}}},
      {Paired(1, P("Zoe", "Kowalska", "", 1, 2, 1990), "z.vcf",
              C("Zo\xC3\xAB", "Kowalska", "", 1, 2, 1990))}},
     {"card ~ z.vcf Zo\xC3\xAB|Kowalska||2.2.1990", "event edit-paired 1 z.vcf",
      "event card-changed 1 z.vcf", "pair 1 z.vcf"}},
    {"NameEditedInTheListReplacesTheSpelling",
     {{P("Zosia", "Kowalska", "", 1, 2, 1990)},
      {{"z.vcf", {C("Zo\xC3\xAB", "Kowalska", "", 1, 2, 1990)}}},
      {Paired(1, P("Zoe", "Kowalska", "", 1, 2, 1990), "z.vcf",
              C("Zo\xC3\xAB", "Kowalska", "", 1, 2, 1990))}},
     {"card ~ z.vcf Zosia|Kowalska||1.2.1990", "event edit-paired 1 z.vcf",
      "event card-changed 1 z.vcf", "pair 1 z.vcf"}},
    {"TransliteratedCardPairsWithItsPerson",
     {{P("Zoe", "\xAF\xF3\xB3\xE6", "", 1, 2, 1990)},
      {{"z.vcf", {C("Zo\xC3\xAB", "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "", 1, 2, 1990)}}},
      {}},
     {"pair 1 z.vcf"}},
    {"TwinPeopleGetACardEach",
     {{kJan, kJan}, {{"j.vcf", {kJanCard}}}, {}},
     {"card + u1.vcf Jan|Kowalski|Janek|15.3.1980", "event card-added 2 u1.vcf", "pair 1 j.vcf",
      "pair 2 u1.vcf"}},
    {"DeleteOfOneTwinDeletesOneCard",
     {{kJan, kAnna},
      {{"a.vcf", {kAnnaCard}}, {"j.vcf", {kJanCard}}, {"k.vcf", {kJanCard}}},
      {Paired(1, kJan, "j.vcf", kJanCard), Paired(2, kJan, "k.vcf", kJanCard),
       Paired(3, kAnna, "a.vcf", kAnnaCard)}},
     {"card - k.vcf", "event card-removed 0 k.vcf", "pair 1 j.vcf", "pair 2 a.vcf"}},
    {"DeleteAndEditInOneGapPairsTheLikelierOne",
     {{kOla, kJanMoved, kAnna},
      {{"a.vcf", {kAnnaCard}},
       {"e.vcf", {C("Ewa", "Lis", "", 3, 4, 1970)}},
       {"j.vcf", {kJanCard}},
       {"o.vcf", {kOlaCard}}},
      {Paired(1, kOla, "o.vcf", kOlaCard),
       Paired(2, P("Ewa", "Lis", "", 3, 4, 1970), "e.vcf", C("Ewa", "Lis", "", 3, 4, 1970)),
       Paired(3, kJan, "j.vcf", kJanCard), Paired(4, kAnna, "a.vcf", kAnnaCard)}},
     {"card ~ j.vcf Jan|Kowalski|Janek|16.3.1980", "card - e.vcf", "event edit-paired 2 j.vcf",
      "event card-removed 0 e.vcf", "event card-changed 2 j.vcf", "pair 1 o.vcf", "pair 2 j.vcf",
      "pair 3 a.vcf"}},
    {"SomebodyElseTypedOverAPersonIsNoEdit",
     {{P("Ewa", "Lis", "", 3, 4, 1970)},
      {{"j.vcf", {kJanCard, true, true}}},
      {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"card + u1.vcf Ewa|Lis||3.4.1970", "card -BDAY j.vcf", "event birthday-removed 0 j.vcf",
      "event card-added 1 u1.vcf", "pair 1 u1.vcf"}},
    // A person deleted, another's year changed and a third added in one window session:
    // only the certain pairing is made, and the deleted one's card keeps its phone.
    {"OnlyTheCertainEditIsPaired",
     {{P("Zofia", "Mr\xF3z", "", 3, 5, 1986), P("Zofia",
                                                "D\xB1"
                                                "browska",
                                                "", 9, 9, 1990)},
      {{"m.vcf", {C("Ma\xC5\x82gorzata", "Mr\xC3\xB3z", "", 1, 2, 1960), true, true}},
       {"z.vcf", {C("Zofia", "Mr\xC3\xB3z", "", 3, 5, 1985), true, true}}},
      {Paired(1, P("Ma\xB3gorzata", "Mr\xF3z", "", 1, 2, 1960), "m.vcf",
              C("Ma\xC5\x82gorzata", "Mr\xC3\xB3z", "", 1, 2, 1960)),
       Paired(2, P("Zofia", "Mr\xF3z", "", 3, 5, 1985), "z.vcf",
              C("Zofia", "Mr\xC3\xB3z", "", 3, 5, 1985))}},
     {"card + u1.vcf Zofia|D\xC4\x85"
      "browska||9.9.1990",
      "card ~ z.vcf Zofia|Mr\xC3\xB3z||3.5.1986", "card -BDAY m.vcf", "event edit-paired 1 z.vcf",
      "event birthday-removed 0 m.vcf", "event card-changed 1 z.vcf", "event card-added 2 u1.vcf",
      "pair 1 z.vcf", "pair 2 u1.vcf"}},
    {"TwoPeopleThatCouldBeTheEditAreNeither",
     {{P("Jan", "Kowalski", "Janek", 15, 3, 1981), P("Jan", "Kowalski", "Janek", 15, 3, 1982)},
      {{"j.vcf", {kJanCard, true, true}}},
      {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"card + u1.vcf Jan|Kowalski|Janek|15.3.1981", "card + u2.vcf Jan|Kowalski|Janek|15.3.1982",
      "card -BDAY j.vcf", "event edit-doubtful 0 j.vcf", "event birthday-removed 0 j.vcf",
      "event card-added 1 u1.vcf", "event card-added 2 u2.vcf", "pair 1 u1.vcf", "pair 2 u2.vcf"}},
    {"AnUnreadableCardKeepsItsPersonWhenTheOthersGo",
     {{kOla, kJan},
      {{"j.vcf", {kJanCard, true, false, true}}, {"o.vcf", {kOlaCard}}},
      {Paired(1, kOla, "o.vcf", kOlaCard), Paired(2, kJan, "j.vcf", kJanCard)}},
     {"pair 1 o.vcf", "pair 2 j.vcf"}},
    {"EditAndAppendAtTheEnd",
     {{kJanMoved, kAnna}, {{"j.vcf", {kJanCard}}}, {Paired(1, kJan, "j.vcf", kJanCard)}},
     {"card + u1.vcf Anna|Nowak||29.2.0", "card ~ j.vcf Jan|Kowalski|Janek|16.3.1980",
      "event edit-paired 1 j.vcf", "event card-changed 1 j.vcf", "event card-added 2 u1.vcf",
      "pair 1 j.vcf", "pair 2 u1.vcf"}},
};

class SyncRules : public testing::TestWithParam<SyncCase> {};

TEST_P(SyncRules, PlansTheChanges) {
  const SyncCase& c = GetParam();
  Model model = c.before;
  Uids uids;
  EXPECT_EQ(Describe(Sync(&model, &uids)), c.expected);
}

// Carried out whole, the plan leaves nothing for the next sync to do.
TEST_P(SyncRules, SecondSyncHasNothingToDo) {
  Model model = GetParam().before;
  Uids uids;
  Sync(&model, &uids);
  SyncPlan again = Sync(&model, &uids);
  std::vector<std::string> left;
  for (const std::string& line : Describe(again))
    if (line.rfind("pair ", 0) != 0 && line.rfind("event held", 0) != 0 &&
        line.rfind("event unsyncable", 0) != 0 && line.rfind("event edit-paired", 0) != 0)
      left.push_back(line);
  EXPECT_EQ(left, std::vector<std::string>{});
}

// Killed after the folder, after the list, or after both but before the state: the next
// sync, started from the old state, ends where one whole sync ends.
TEST_P(SyncRules, InterruptedSyncIsFinishedByTheNext) {
  Model whole = GetParam().before;
  Uids wholeUids;
  Sync(&whole, &wholeUids);
  for (int parts : {0, int(kFolder), int(kList), kFolder | kList}) {
    SCOPED_TRACE(parts);
    Model model = GetParam().before;
    Uids uids;
    Sync(&model, &uids, parts);
    Sync(&model, &uids);
    EXPECT_EQ(Contents(model), Contents(whole));
    SyncPlan again = Sync(&model, &uids);
    EXPECT_TRUE(again.creates.empty() && again.appends.empty() && again.rewrites.empty() &&
                again.overwrites.empty() && again.deletes.empty() && again.removes.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncRules, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SyncCase>& param) {
                           return param.param.name;
                         });

}  // namespace

// The guards: a side that has emptied or gone, an older list put back, most people deleted
// at once. Each is set up from a first sync of a few people, then changed as it happens in
// life; a refused sync changes nothing, and --allow-deletes passes all but a cut listing.
namespace guards {

const char* RefusalName(SyncRefusal refusal) {
  switch (refusal) {
    case SyncRefusal::kNone: return "none";
    case SyncRefusal::kFolderMissing: return "folder-missing";
    case SyncRefusal::kFolderUnreadable: return "folder-unreadable";
    case SyncRefusal::kFolderCut: return "folder-cut";
    case SyncRefusal::kFolderEmptied: return "folder-emptied";
    case SyncRefusal::kListEmptied: return "list-emptied";
    case SyncRefusal::kOlderList: return "older-list";
    case SyncRefusal::kMassDeleteList: return "mass-delete-list";
    case SyncRefusal::kMassDeleteFolder: return "mass-delete-folder";
  }
  return "?";
}

PersonFields Person(int i) {
  return P("Imi\xEA" + std::to_string(i), "Nazwisko" + std::to_string(i), "",
           static_cast<uint16_t>(1 + i % 28), static_cast<uint16_t>(1 + i % 12),
           static_cast<uint16_t>(1950 + i));
}

// n people on both sides, paired by a first sync.
struct Synced {
  Model model;
  Memory memory;
  Uids uids;
};
Synced SyncedWith(int n) {
  Synced s;
  for (int i = 0; i < n; ++i) s.model.list.push_back(Person(i));
  Sync(&s.model, &s.uids, kAll, &s.memory);
  return s;
}

struct GuardCase {
  const char* name;
  int people;
  void (*change)(Synced*);
  SyncRefusal refusal;
};
void PrintTo(const GuardCase& c, std::ostream* out) { *out << c.name; }

const GuardCase kGuards[] = {
    {"FolderGone", 3,
     [](Synced* s) {
       s->model.folder.clear();
       s->memory.listing = FolderListing::kMissing;
     },
     SyncRefusal::kFolderMissing},
    {"FolderUnreadable", 3,
     [](Synced* s) {
       s->model.folder.clear();
       s->memory.listing = FolderListing::kUnreadable;
     },
     SyncRefusal::kFolderUnreadable},
    {"FolderListedInPart", 3,
     [](Synced* s) {
       s->model.folder.erase(s->model.folder.begin());
       s->memory.listing = FolderListing::kCut;
     },
     SyncRefusal::kFolderCut},
    {"FolderEmptied", 3, [](Synced* s) { s->model.folder.clear(); }, SyncRefusal::kFolderEmptied},
    {"AnotherBooksFolder", 3,
     [](Synced* s) {
       s->model.folder = {{"x.vcf", {kAnnaCard}}, {"y.vcf", {kOlaCard}}};
     },
     SyncRefusal::kFolderEmptied},
    {"OnlyCardLeftUnreadable", 3,
     [](Synced* s) {
       for (auto& [file, card] : s->model.folder) card.held = true;
     },
     SyncRefusal::kNone},
    {"ListEmptied", 3, [](Synced* s) { s->model.list.clear(); }, SyncRefusal::kListEmptied},
    {"AnotherList", 3,
     [](Synced* s) {
       s->model.list = {kAnna, kJan};
     },
     SyncRefusal::kListEmptied},
    {"FiveCardsOfEightGoAtOnce", 8,
     [](Synced* s) {
       for (int i = 0; i < 5; ++i) s->model.folder.erase(s->model.folder.begin());
     },
     SyncRefusal::kNone},
    {"SixCardsOfEightGoAtOnce", 8,
     [](Synced* s) {
       for (int i = 0; i < 6; ++i) s->model.folder.erase(s->model.folder.begin());
     },
     SyncRefusal::kMassDeleteList},
    {"SixCardsOfThirteenGoAtOnce", 13,
     [](Synced* s) {
       for (int i = 0; i < 6; ++i) s->model.folder.erase(s->model.folder.begin());
     },
     SyncRefusal::kNone},
    {"SevenPeopleOfTenDeletedAtOnce", 10,
     [](Synced* s) { s->model.list.erase(s->model.list.begin(), s->model.list.begin() + 7); },
     SyncRefusal::kMassDeleteFolder},
};

class SyncGuards : public testing::TestWithParam<GuardCase> {};

TEST_P(SyncGuards, RefuseWhatLooksWrongAndPassWhatIsMeant) {
  const GuardCase& c = GetParam();
  Synced s = SyncedWith(c.people);
  c.change(&s);
  Model before = s.model;
  SyncPlan plan = Sync(&s.model, &s.uids, kAll, &s.memory);
  EXPECT_STREQ(RefusalName(plan.refusal), RefusalName(c.refusal));
  if (c.refusal == SyncRefusal::kNone) return;
  EXPECT_EQ(Contents(s.model), Contents(before)) << "a refused sync changed a side";
  s.memory.allowDeletes = true;
  Sync(&s.model, &s.uids, kAll, &s.memory);
  if (c.refusal == SyncRefusal::kFolderCut) {
    EXPECT_EQ(Contents(s.model), Contents(before)) << "a cut listing must never be passed";
  } else {
    EXPECT_NE(Contents(s.model), Contents(before)) << "--allow-deletes did not pass";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncGuards, testing::ValuesIn(kGuards),
                         [](const testing::TestParamInfo<GuardCase>& p) { return p.param.name; });

// A card that cannot be read for a while keeps its person, and comes back as the same one.
TEST(SyncGuards, UnreadableCardWaitsAndComesBackOnce) {
  Synced s = SyncedWith(4);
  std::string file = s.model.folder.begin()->first;
  s.model.folder[file].held = true;
  Sync(&s.model, &s.uids, kAll, &s.memory);
  EXPECT_EQ(s.model.list.size(), 4u);
  s.model.folder[file].held = false;
  Sync(&s.model, &s.uids, kAll, &s.memory);
  EXPECT_EQ(s.model.list.size(), 4u);
  EXPECT_EQ(s.model.folder.size(), 4u);
}

// A backup put back: the list as it was two syncs ago, before a phone changed one person and
// added another. The sync stops and changes nothing; --merge keeps every version on both sides.
TEST(SyncGuards, OlderListPutBackIsRefused) {
  Synced s = SyncedWith(4);
  std::vector<PersonFields> backup = s.model.list;
  auto card = s.model.folder.begin();
  card->second.fields.year =
      static_cast<uint16_t>(card->second.fields.year + 1);  // the phone's edit
  s.model.folder["new.vcf"] = Card{kOlaCard};               // and a new one
  Sync(&s.model, &s.uids, kAll, &s.memory);
  ASSERT_EQ(s.model.list.size(), 5u);
  Sync(&s.model, &s.uids, kAll, &s.memory);

  s.model.list = backup;
  Model before = s.model;
  SyncPlan plan = Sync(&s.model, &s.uids, kAll, &s.memory);
  EXPECT_STREQ(RefusalName(plan.refusal), "older-list");
  EXPECT_TRUE(std::any_of(plan.notes.begin(), plan.notes.end(),
                          [](const SyncNote& n) { return n.event == SyncEvent::kReverted; }));
  EXPECT_EQ(Contents(s.model), Contents(before));

  s.model.state.clear();  // --merge: pairs forgotten, people and cards paired by content
  plan = Sync(&s.model, &s.uids, kAll, &s.memory);
  EXPECT_STREQ(RefusalName(plan.refusal), "none");
  EXPECT_EQ(s.model.list.size(), 6u);  // the four, the phone's new version and its new person
  EXPECT_EQ(s.model.folder.size(), 6u);
}

// Edited in the window back and forth is no older list: only a version that a sync saw go
// counts, and one the list itself just left is the last sync's, not an older one's.
TEST(SyncGuards, UndoingAWindowEditOnceIsAnEdit) {
  Synced s = SyncedWith(3);
  PersonFields was = s.model.list[1];
  s.model.list[1].year = 1999;
  EXPECT_STREQ(RefusalName(Sync(&s.model, &s.uids, kAll, &s.memory).refusal), "none");
  s.model.list.push_back(kAnna);
  EXPECT_STREQ(RefusalName(Sync(&s.model, &s.uids, kAll, &s.memory).refusal), "none");
  s.model.list.pop_back();  // a person added, synced, then deleted again
  EXPECT_STREQ(RefusalName(Sync(&s.model, &s.uids, kAll, &s.memory).refusal), "none");
  (void)was;
}

}  // namespace guards
