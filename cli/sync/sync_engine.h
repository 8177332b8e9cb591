// The two-way sync between the list and a folder of vCards, as pure logic over plain data:
// what the list holds now, what the folder holds now and what both held after the last
// sync go in; the changes to make on each side and the new state come out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/formats/contact.h"

// What the sync compares of a person: the three texts as the list's ISO-8859-2 bytes and
// the date (the bytes after each text's length are not part of it), as a card carries them.
using PersonFields = ListPerson;

struct SyncPerson {
  uint32_t number;  // the window's number, from 1
  PersonFields fields;
};

// A readable card of the folder with at most one BDAY. Cards without one take part only
// as the other side of a pair whose birthday was taken away.
struct SyncContact {
  std::string file;             // its name in the folder, "UID.vcf"
  ContactFields fields;         // as the card spells them, UTF-8
  PersonFields asPerson;        // the same, as the list would hold them
  bool transliterated = false;  // asPerson lost letters or length on the way
  bool hasBirthday = true;
  bool holdsMore = false;  // properties beyond VERSION UID PRODID REV FN N NICKNAME BDAY
};

// One pair as the last sync left it: the person (its number then, or 0 when the person is
// gone and the card still waits to lose its birthday) and the card's fields.
struct SyncPair {
  uint32_t number = 0;
  PersonFields person;
  std::string file;
  ContactFields contact;

  bool operator==(const SyncPair&) const = default;
};

// What the last syncs remember of the list beyond its pairs, to tell an older copy of it
// put back (a backup) from changes made in the window.
struct ListSighting {
  uint64_t found = 0;  // the list's fingerprint (ListFingerprint) as a sync found it
  uint64_t left = 0;   // and as it left it
  bool operator==(const ListSighting&) const = default;
};
// A person's version that the list held and a sync saw go (changed or deleted, on either
// side), under the card of its pair: the hash of its fields (FieldsHash).
struct RetiredVersion {
  std::string file;
  uint64_t hash = 0;
  bool operator==(const RetiredVersion&) const = default;
};
struct SyncHistory {
  std::vector<ListSighting> sightings;  // oldest first, the last sync's last
  std::vector<RetiredVersion> retired;  // oldest first
  bool operator==(const SyncHistory&) const = default;
};

// How the folder's listing went: its cards are all there only when it is kComplete.
enum class FolderListing {
  kComplete,    // listed to the end
  kMissing,     // no such folder
  kUnreadable,  // it cannot be opened
  kCut,         // the listing failed part way: what it holds is not known
};

struct SyncInput {
  std::vector<SyncPerson> people;      // the whole list, in order
  std::vector<SyncContact> contacts;   // the readable cards, in any order
  std::vector<std::string> heldFiles;  // cards that are bad input or unreadable: never changed
  std::vector<SyncPair> last;          // the state of the last sync
  SyncHistory history;                 // what the last syncs saw of the list
  FolderListing listing = FolderListing::kComplete;
};

struct NewContact {
  std::string file;
  std::string uid;
  ContactFields fields;
  PersonFields person;  // the person it is made for, whose texts it carries exactly
};

// A card to rewrite: only the properties whose fields differ from what it holds change.
struct ContactRewrite {
  std::string file;
  ContactFields fields;  // as the card will spell the person
  PersonFields person;   // the person it is rewritten to
};

enum class SyncEvent {
  kPersonAdded,      // list: a person appended from a card
  kPersonChanged,    // list: a person rewritten from its card
  kPersonDeleted,    // list: a person whose card was removed, into the kept-deleted file
  kContactAdded,     // folder: a new card for a person
  kContactChanged,   // folder: a card rewritten from its person
  kContactRemoved,   // folder: the card of a deleted person
  kBirthdayRemoved,  // folder: the card of a deleted person holds more, so it loses BDAY only
  kConflict,         // both sides changed: both versions kept on both sides
  kKeptPersonEdit,   // a person changed while its card was removed: the person gets a new card
  kKeptContactEdit,  // a card changed while its person was deleted: the card comes back
  kHeld,             // the pair's card is bad input: nothing done until it is mended
  kUnsyncable,       // a person whose date no card can carry: left out
  kEditPaired,       // a person gone and one new taken as one edited: the only one that fits
  kEditDoubtful,     // more than one could be the edit: taken as a delete and an add
  kReverted,         // a person back at a version that a later sync saw go: an older list
};

struct SyncNote {
  SyncEvent event;
  uint32_t number = 0;    // the person's number in the list before the sync (0: none)
  std::string file;       // the card's file (empty: none)
  PersonFields person;    // the person's version
  ContactFields contact;  // the card's version
  bool transliterated = false;
  PersonFields was;       // kEditPaired, kEditDoubtful, kReverted: the version the state had
  size_t candidates = 0;  // kEditDoubtful: how many people could be its edit
};

// Why the sync must not act on what it found: a side that looks emptied, gone or put back
// from an older copy, or a deletion of most people at once. Nothing is changed on either
// side; the person says whether the change is meant.
enum class SyncRefusal {
  kNone,
  kFolderMissing,     // the folder is gone, while the state pairs people with its cards
  kFolderUnreadable,  // it cannot be opened, while the state pairs people with its cards
  kFolderCut,         // its listing failed part way (never passed: nothing is known)
  kFolderEmptied,     // it holds none of the paired cards
  kListEmptied,       // the list holds none of the paired people
  kOlderList,         // the list looks like an older copy put back
  kMassDeleteList,    // the plan deletes most of the paired people from the list
  kMassDeleteFolder,  // the plan removes most of the paired cards or their birthdays
};

// A mass deletion deletes more than half of one side's paired people, and more than this.
constexpr size_t kDeletesAlwaysAllowed = 5;

struct SyncPlan {
  std::vector<std::pair<uint32_t, PersonFields>> overwrites;  // number, new fields
  std::vector<uint32_t> deletes;                              // numbers, ascending
  std::vector<PersonFields> appends;                          // in this order
  std::vector<NewContact> creates;
  std::vector<ContactRewrite> rewrites;
  std::vector<std::string> removes;        // files to remove
  std::vector<std::string> dropBirthdays;  // files that lose their BDAY
  std::vector<SyncNote> notes;             // the report, in order
  std::vector<SyncPair> next;              // the state after the plan is carried out
  SyncHistory history;                     // the history after the plan is carried out
  SyncRefusal refusal = SyncRefusal::kNone;
  size_t pairedBefore = 0;        // the pairs of the last state with a person
  size_t pairedCardsPresent = 0;  // the cards of the last state's pairs still there
  size_t pairedPeopleFound = 0;   // the people of the last state's pairs still there
};

// A refusal that --allow-deletes passes: every one but a folder listed only in part.
inline bool PassedByAllowDeletes(SyncRefusal refusal) { return refusal != SyncRefusal::kFolderCut; }

// The whole list in one number: the fields of its people in order.
uint64_t ListFingerprint(const std::vector<SyncPerson>& people);
// One person's fields in one number.
uint64_t FieldsHash(const PersonFields& person);

// How many sightings and retired versions the history keeps: the newest.
constexpr size_t kSightingsKept = 32;
constexpr size_t kRetiredKept = 4096;

// A person's date that a vCard can carry: a date that exists in its year (29 February only
// in a leap year or with the year unknown), a year of at most four digits (0: unknown).
bool Syncable(const PersonFields& person);

// The people of an earlier list found again in a list now: each old one is the same person
// as one now of equal content (in order on both sides), or as one edited (only where that
// is certain, as the sync pairs an edit), or gone.
struct PeopleMatch {
  std::vector<long> now;         // for each old one: the index now, or -1 when gone
  std::vector<bool> edited;      // for each old one: found as an edit
  std::vector<size_t> doubtful;  // for each old one gone: how many could have been its edit
};
PeopleMatch MatchPeople(const std::vector<const PersonFields*>& old,
                        const std::vector<const PersonFields*>& now);

// The person's texts in UTF-8, as a new card spells them.
ContactFields ContactFieldsOf(const PersonFields& person);

// newUid gives a fresh unique identifier for each new card.
SyncPlan PlanSync(const SyncInput& input, const std::function<std::string()>& newUid);
