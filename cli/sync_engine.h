// The two-way sync between the list and a folder of vCards, as pure logic over plain data:
// what the list holds now, what the folder holds now and what both held after the last
// sync go in; the changes to make on each side and the new state come out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/contact.h"

// What the sync compares of a person: the three texts as the list's ISO-8859-2 bytes and
// the date. The bytes after each text's length are not part of it.
struct PersonFields {
  std::string firstName;
  std::string lastName;
  std::string nickname;
  uint16_t day = 0;
  uint16_t month = 0;
  uint16_t year = 0;

  bool operator==(const PersonFields&) const = default;
};

struct SyncPerson {
  uint32_t number;  // the window's number, from 1
  PersonFields fields;
};

// A readable card of the folder with at most one BDAY. Cards without one take part only
// as the other side of a pair whose birthday was taken away.
struct SyncContact {
  std::string file;       // its name in the folder, "UID.vcf"
  ContactFields fields;   // as the card spells them, UTF-8
  PersonFields asPerson;  // the same, as the list would hold them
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

struct SyncInput {
  std::vector<SyncPerson> people;      // the whole list, in order
  std::vector<SyncContact> contacts;   // the readable cards, in any order
  std::vector<std::string> heldFiles;  // cards that are bad input: never read or changed
  std::vector<SyncPair> last;          // the state of the last sync
};

struct NewContact {
  std::string file;
  std::string uid;
  ContactFields fields;
};

// A card to rewrite: only the properties whose fields differ from what it holds change.
struct ContactRewrite {
  std::string file;
  ContactFields fields;
};

enum class SyncEvent {
  kPersonAdded,        // list: a person appended from a card
  kPersonChanged,      // list: a person rewritten from its card
  kPersonDeleted,      // list: a person whose card was removed, into the kept-deleted file
  kContactAdded,       // folder: a new card for a person
  kContactChanged,     // folder: a card rewritten from its person
  kContactRemoved,     // folder: the card of a deleted person
  kBirthdayRemoved,    // folder: the card of a deleted person holds more, so it loses BDAY only
  kConflict,           // both sides changed: both versions kept on both sides
  kKeptPersonEdit,     // a person changed while its card was removed: the person gets a new card
  kKeptContactEdit,    // a card changed while its person was deleted: the card comes back
  kHeld,               // the pair's card is bad input: nothing done until it is mended
  kUnsyncable,         // a person whose date no card can carry: left out
};

struct SyncNote {
  SyncEvent event;
  uint32_t number = 0;       // the person's number in the list before the sync (0: none)
  std::string file;          // the card's file (empty: none)
  PersonFields person;       // the person's version
  ContactFields contact;     // the card's version
  bool transliterated = false;
};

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
};

// A person's date that a vCard can carry: a real date (29 February only in a leap year or
// with the year unknown), a year of at most four digits (0: unknown).
bool Syncable(const PersonFields& person);

// The person's texts in UTF-8, as a new card spells them.
ContactFields ContactFieldsOf(const PersonFields& person);

// newUid gives a fresh unique identifier for each new card.
SyncPlan PlanSync(const SyncInput& input, const std::function<std::string()>& newUid);
