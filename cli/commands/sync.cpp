// sync: the list kept in step both ways with a folder of vCards (a vdir), and through it,
// with vdirsyncer, with any CardDAV address book.
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/commands.h"
#include "cli/formats/display_name.h"
#include "cli/formats/vcard_edit.h"
#include "cli/formats/vcard_read.h"
#include "cli/formats/vcard_write.h"
#include "cli/listfile/file_io.h"
#include "cli/listfile/list_change.h"
#include "cli/listfile/list_file.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/listfile/side_files.h"
#include "cli/options.h"
#include "cli/sync/sync_engine.h"
#include "cli/sync/sync_state.h"
#include "cli/sync/vdir.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"

namespace {

constexpr OptionSpec kOptions[] = {{"--vdir", true},
                                   {"--dry-run", false},
                                   {"--file", true},
                                   {"--allow-deletes", false},
                                   {"--merge", false}};

PersonFields FieldsOf(const BirthdayRecord& record) { return ListPersonFromRecord(record); }

// A card of the folder as the sync needs it: the file as read and what was read of it.
struct FolderCard {
  VdirFile file;
  VCard card;
  std::vector<std::string> changes;  // what the list could not keep of its texts
};

struct Folder {
  std::map<std::string, FolderCard> cards;  // the readable ones, by file name
  std::vector<SyncContact> contacts;
  std::vector<std::string> held;
  std::vector<std::string> problems;  // "NAME: why", each left alone
  FolderListing listing = FolderListing::kComplete;
  int error = 0;
};

Folder ReadFolder(const std::string& folder) {
  Folder out;
  VdirListing listing = ReadVdir(folder);
  out.listing = listing.end;
  out.error = listing.error;
  // Mended: an unreadable card (its permissions, its size) deleted its person; it is held now.
  for (auto& [name, why] : listing.unreadable) {
    out.problems.push_back(name);
    out.problems.back().append(": ").append(why);
    out.held.push_back(name);
  }
  std::unordered_map<std::string, std::vector<std::string>> byUid;
  for (VdirFile& file : listing.files) {
    auto leftAlone = [&](const std::string& why) {
      out.problems.push_back(file.name + ": " + why);
      out.held.push_back(file.name);
    };
    std::vector<std::string> ignored;
    std::vector<VCard> cards = ReadVCards(file.text, &ignored);
    if (cards.empty()) {
      leftAlone(_("not a vCard"));
      continue;
    }
    if (cards.size() > 1) {
      leftAlone(
          Printf(ngettext("holds %zu vCards, not one", "holds %zu vCards, not one", cards.size()),
                 cards.size()));
      continue;
    }
    const VCard& card = cards[0];
    size_t birthdays = BirthdayCount(card);
    if (birthdays > 1) {
      leftAlone(Printf(ngettext("has %zu birthdays (BDAY)", "has %zu birthdays (BDAY)", birthdays),
                       birthdays));
      continue;
    }
    CardReading reading = ListPersonFromVCard(card);
    SyncContact contact{.file = file.name, .fields = reading.readable.contact, .asPerson = {}};
    contact.hasBirthday = birthdays == 1;
    contact.holdsMore = HoldsMoreThanABirthday(card);
    std::vector<std::string> changes;
    if (contact.hasBirthday) {
      if (!reading.readable.skipReason.empty()) {
        leftAlone(reading.readable.skipReason);
        continue;
      }
      if (!Syncable(reading.person)) {
        leftAlone(_("its birthday is no date the list can hold"));
        continue;
      }
      contact.asPerson = reading.person;
      contact.transliterated = !reading.changes.empty();
      changes = reading.changes;
    }
    if (const VCardProperty* uid = card.Find("UID"); uid != nullptr && !uid->value.empty())
      byUid[uid->value].push_back(contact.file);
    std::string name = file.name;
    out.cards.emplace(name, FolderCard{std::move(file), card, std::move(changes)});
    out.contacts.push_back(std::move(contact));
  }
  // Two files with one UID: neither is the card, so both are left alone.
  for (const auto& [uid, names] : byUid) {
    if (names.size() < 2) continue;
    for (const std::string& name : names) {
      out.problems.push_back(name + ": " + _("its UID is also in another file"));
      out.held.push_back(name);
      out.cards.erase(name);
    }
  }
  std::erase_if(out.contacts, [&](const SyncContact& c) { return out.cards.count(c.file) == 0; });
  return out;
}

std::string Who(const ContactFields& contact) {
  std::string name = DisplayName(contact);
  return (name.empty() ? _("(no name)") : name) + ", " + BirthdayText(contact, "-");
}

std::string Who(const PersonFields& person) { return Who(ContactFieldsOf(person)); }

// Why no card can carry the person's date.
std::string WhyNoCardDate(const PersonFields& person) {
  if (person.year > 9999) return _("a year of more than four digits");
  if (person.month < 1 || person.month > 12) return Printf(_("month %u"), unsigned{person.month});
  if (person.day < 1) return _("day 0");
  if (person.day == 29 && person.month == 2) return _("29 February of a common year");
  return Printf(_("day %u of month %u"), unsigned{person.day}, unsigned{person.month});
}

// The report's lines start with a tag, the kind of the line, which stays as it is in every
// language; what follows it is for people, in theirs. Each tag, and who reads it:
//   list:, folder:      the changes of each side; Report sorts the lines by them, the totals
//                       line starts with them, and scripts (tests/cli/sync/*.sh among them)
//                       find a side's changes and the totals by them.
//   older:              named by the refusal of a list put back from an older copy, which
//                       sends the reader to those lines.
//   stopped:            how a script (a systemd unit's log) tells a sync that failed part
//                       way, and what it had changed.
//   conflict:, kept:, held:, paired:, not paired:, left out:, left alone:, waiting:
//                       the lines that want a person's eye, which the README names so that
//                       a script can pick them out of a report; sync_carddav.sh finds the
//                       conflicts by theirs.
std::string Tagged(const char* tag, const std::string& text) { return std::string(tag) + text; }

// The report's line for a note of what needs a person's eye (empty for a change).
std::string NoticeLine(const SyncNote& note) {
  std::string person = Who(note.person), contact = Who(note.contact), was = Who(note.was);
  const char* file = note.file.c_str();
  switch (note.event) {
    case SyncEvent::kConflict:
      return Tagged("conflict: ", Printf(_("%u %s and %s (%s) were both changed; both versions "
                                           "are kept on both sides: delete the one you do not "
                                           "want"),
                                         note.number, person.c_str(), file, contact.c_str()));
    case SyncEvent::kKeptPersonEdit:
      return Tagged("kept: ", Printf(_("%u %s was changed while its card was removed; it gets "
                                       "the new card %s"),
                                     note.number, person.c_str(), file));
    case SyncEvent::kKeptContactEdit:
      return Tagged("kept: ", Printf(_("%s (%s) was changed while its person was deleted; it "
                                       "comes back to the list"),
                                     file, contact.c_str()));
    case SyncEvent::kHeld:
      return Tagged("held: ",
                    note.number != 0
                        ? Printf(_("%s is left alone, so %u %s waits until it can be read again"),
                                 file, note.number, person.c_str())
                        : Printf(_("%s is left alone, so its deleted person waits until it can "
                                   "be read again"),
                                 file));
    case SyncEvent::kUnsyncable:
      return Tagged("left out: ", Printf(_("%u %s: no card can carry that date (%s)"), note.number,
                                         person.c_str(), WhyNoCardDate(note.person).c_str()));
    case SyncEvent::kEditPaired:
      return Tagged("paired: ",
                    Printf(_("%u %s is taken as the edit of %s (%s): the only one that fits"),
                           note.number, person.c_str(), was.c_str(), file));
    case SyncEvent::kEditDoubtful:
      return Tagged("not paired: ",
                    Printf(ngettext("%s (%s) could have become any of %zu people: it is taken "
                                    "as deleted, and they as new people",
                                    "%s (%s) could have become any of %zu people: it is taken "
                                    "as deleted, and they as new people",
                                    note.candidates),
                           was.c_str(), file, note.candidates));
    case SyncEvent::kReverted:
      return Tagged("older: ",
                    Printf(_("%u %s is back to a version that a sync saw go (%s was %s)"),
                           note.number, person.c_str(), file, was.c_str()));
    case SyncEvent::kPersonAdded:
    case SyncEvent::kPersonChanged:
    case SyncEvent::kPersonDeleted:
    case SyncEvent::kContactAdded:
    case SyncEvent::kContactChanged:
    case SyncEvent::kContactRemoved:
    case SyncEvent::kBirthdayRemoved: break;  // changes: NoteLine's
  }
  return {};
}

// The report's line for a note: a change of the list or of the folder, or a notice.
std::string NoteLine(const SyncNote& note, const std::string& keptPath) {
  std::string person = Who(note.person), contact = Who(note.contact);
  const char* file = note.file.c_str();
  switch (note.event) {
    case SyncEvent::kPersonAdded:
      return Tagged("list: ", Printf(_("added %s from %s"), person.c_str(), file));
    case SyncEvent::kPersonChanged:
      return Tagged("list: ",
                    Printf(_("changed %u %s from %s"), note.number, person.c_str(), file));
    case SyncEvent::kPersonDeleted:
      return Tagged("list: ", Printf(_("deleted %u %s: %s is gone or has no birthday; kept in %s"),
                                     note.number, person.c_str(), file, keptPath.c_str()));
    case SyncEvent::kContactAdded:
      return Tagged("folder: ", Printf(_("added %s for %u %s"), file, note.number, person.c_str()));
    case SyncEvent::kContactChanged:
      // The line has always ended in a blank after the number, and still does.
      return Tagged(
          "folder: ",
          Printf(_("changed %s to %s from %u"), file, contact.c_str(), note.number) + " ");
    case SyncEvent::kContactRemoved:
      return Tagged("folder: ",
                    Printf(_("removed %s (%s): its person was deleted"), file, contact.c_str()));
    case SyncEvent::kBirthdayRemoved:
      return Tagged("folder: ", Printf(_("took the birthday out of %s (%s): its person was "
                                         "deleted, and the card holds more than a birthday"),
                                       file, contact.c_str()));
    default: return NoticeLine(note);
  }
}

// Whether the note's person came from a card whose texts the list could not keep as they
// are: the report then says what became of them.
bool TellsTransliteration(const SyncNote& note) {
  return (note.event == SyncEvent::kPersonAdded || note.event == SyncEvent::kPersonChanged ||
          note.event == SyncEvent::kKeptContactEdit) &&
         note.transliterated;
}

// The report's lines: the list's changes, the folder's, then what needs a person's eye.
std::string Report(const SyncPlan& plan, const Folder& folder, const std::string& keptPath) {
  std::string listLines, folderLines, otherLines;
  std::string* last = &otherLines;  // where the last line went: its details go after it
  auto line = [&](const std::string& text) {
    last = text.rfind("list: ", 0) == 0     ? &listLines
           : text.rfind("folder: ", 0) == 0 ? &folderLines
                                            : &otherLines;
    *last += PrintableUtf8(text) + "\n";
  };
  for (const SyncNote& note : plan.notes) {
    line(NoteLine(note, keptPath));
    if (TellsTransliteration(note))
      if (auto it = folder.cards.find(note.file); it != folder.cards.end())
        for (const std::string& change : it->second.changes)
          *last += PrintableUtf8("  " + note.file + ": " + change) + "\n";
  }
  for (const std::string& problem : folder.problems) line(Tagged("left alone: ", problem));
  return listLines + folderLines + otherLines;
}

// What the plan changes on each side, counted from the changes themselves (a conflict
// adds a person and a card too), then the conflicts and the files left alone.
std::string TotalsLine(const SyncPlan& plan, const Folder& folder, bool dryRun) {
  size_t conflicts = 0;
  for (const SyncNote& note : plan.notes) conflicts += note.event == SyncEvent::kConflict;
  size_t problems = folder.problems.size();
  return Tagged("list: ", Printf(_("%zu added, %zu changed, %zu deleted"), plan.appends.size(),
                                 plan.overwrites.size(), plan.deletes.size())) +
         "; " +
         Tagged("folder: ", Printf(_("%zu added, %zu changed, %zu removed, %zu without birthday"),
                                   plan.creates.size(), plan.rewrites.size(), plan.removes.size(),
                                   plan.dropBirthdays.size())) +
         "; " + Printf(ngettext("%zu conflicts", "%zu conflicts", conflicts), conflicts) + ", " +
         Printf(ngettext("%zu files left alone", "%zu files left alone", problems), problems) +
         (dryRun ? _(" (dry run: nothing changed)") : "") + "\n";
}

// The new texts of the cards the plan writes: new cards, rewritten ones, and cards that
// lose their birthday; each written only while its file is still as read.
std::vector<CardWrite> CardsToWrite(
    const SyncPlan& plan, const Folder& folder,
    const std::unordered_map<std::string, const SyncContact*>& contacts) {
  std::string rev = RevisionNow();
  std::vector<CardWrite> writes;
  for (const NewContact& made : plan.creates)
    writes.push_back({made.file, WriteVCard(made.person, made.uid, VCardVersion::k40), nullptr});
  for (const ContactRewrite& rewrite : plan.rewrites) {
    const FolderCard& card = folder.cards.at(rewrite.file);
    writes.push_back({rewrite.file,
                      RewriteCard(card.file.text, card.card, contacts.at(rewrite.file)->asPerson,
                                  rewrite.person, rev),
                      &card.file});
  }
  for (const std::string& file : plan.dropBirthdays) {
    const FolderCard& card = folder.cards.at(file);
    writes.push_back({file, WithoutBirthday(card.file.text, card.card, rev), &card.file});
  }
  return writes;
}

// The state keeps each written card as the next sync will read it, which is not always
// what was meant (a person with only a nickname reads back with it as the first name, a
// name's blanks at either end are taken off): otherwise the next sync would take that
// difference for a change on the card and rewrite the person.
void KeepAsRead(const std::vector<CardWrite>& writes, std::vector<SyncPair>* next) {
  std::unordered_map<std::string, ContactFields> read;
  for (const CardWrite& file : writes) {
    std::vector<std::string> problems;
    std::vector<VCard> cards = ReadVCards(file.text, &problems);
    if (cards.size() == 1) read.emplace(file.name, ContactFromVCard(cards[0]).contact);
  }
  for (SyncPair& pair : *next)
    if (auto it = read.find(pair.file); it != read.end()) pair.contact = it->second;
}

// A card that another program changed while the sync ran was left as it is: its pair goes
// into the state as the last sync left it, so that the next sync sees both sides' changes.
void LeaveForNextSync(const ChangedMeanwhile& waiting, const std::vector<SyncPair>& last,
                      std::vector<SyncPair>* next) {
  for (const std::string& file : waiting) {
    auto was =
        std::find_if(last.begin(), last.end(), [&](const SyncPair& p) { return p.file == file; });
    auto now =
        std::find_if(next->begin(), next->end(), [&](const SyncPair& p) { return p.file == file; });
    if (was == last.end()) {
      if (now != next->end()) next->erase(now);  // a new card's name taken: made again next time
      continue;
    }
    if (now == next->end()) {
      next->push_back(*was);
      next->back().number = 0;  // its person is gone: the card waits to be settled
    } else {
      now->person = was->person;
      now->contact = was->contact;
    }
  }
}

// The list's records as the plan leaves them, written to output (the people it appends
// aside): the bytes of those it deletes come back. The list must still be as the sync read it.
Result<std::vector<uint8_t>> WriteKeptRecords(const ListChange& change, const SyncPlan& plan,
                                              Output& output) {
  std::unordered_map<uint32_t, const PersonFields*> overwrites;
  for (const auto& [number, fields] : plan.overwrites) overwrites.emplace(number, &fields);
  std::vector<uint8_t> deleted;
  size_t nextDelete = 0;
  uint8_t encoded[kRecordSize];
  Result<ListScan> again = ScanList(change.Path(), [&](uint32_t number, RecordBytes bytes) {
    const uint8_t* put = bytes.data();
    if (nextDelete < plan.deletes.size() && plan.deletes[nextDelete] == number) {
      deleted.insert(deleted.end(), bytes.begin(), bytes.end());
      ++nextDelete;
      return;
    }
    if (auto it = overwrites.find(number); it != overwrites.end()) {
      EncodeRecord(RecordFromListPerson(*it->second), encoded);
      put = encoded;
    }
    output.Write(std::string_view(reinterpret_cast<const char*>(put), kRecordSize));
  });
  if (!again) return again.error();
  if (again->records != change.Scan().records || nextDelete != plan.deletes.size())
    return Failure{exit_status::kIoError,
                   Printf(_("%s: it changed while the sync ran"), change.Path().c_str())};
  return deleted;
}

// The list as the plan leaves it, written once beside it and renamed over it: a kill at
// any point leaves the old list or the new one. The people it deletes are kept first (once,
// however often an interrupted sync comes back to them). A cut record at the end stays
// there, unless people are appended: then it was kept in a side file before.
Status ChangeList(ListChange& change, const SyncPlan& plan) {
  if (plan.overwrites.empty() && plan.deletes.empty() && plan.appends.empty()) return Done{};
  const std::string& list = change.Path();
  const ListScan& scan = change.Scan();
  Result<std::unique_ptr<Output>> output = Output::Open(list);
  if (!output) return output.error();
  Result<std::vector<uint8_t>> deleted = WriteKeptRecords(change, plan, **output);
  if (!deleted) return deleted.error();
  if (scan.trailingBytes > 0 && plan.appends.empty()) {
    Result<std::string> tail = ReadCutRecord(list, scan.records, scan.trailingBytes);
    if (!tail) return tail.error();
    (*output)->Write(*tail);
  }
  uint8_t encoded[kRecordSize];
  for (const PersonFields& fields : plan.appends) {
    EncodeRecord(RecordFromListPerson(fields), encoded);
    (*output)->Write(std::string_view(reinterpret_cast<const char*>(encoded), kRecordSize));
  }
  Status kept = KeepDeletedOnce(list, *deleted);
  if (!kept) return kept;
  return change.CommitRewrite(**output);
}

// What a refused sync says: what it found, what to check, and how to go on when it is meant.
std::string RefusalMessage(const SyncPlan& plan, const Folder& folder, const std::string& dir,
                           const std::string& list) {
  size_t paired = plan.pairedBefore;
  switch (plan.refusal) {
    case SyncRefusal::kFolderMissing:
      return Printf(ngettext("%s is gone, and the last sync paired %zu people with its cards: "
                             "check that it is mounted and that its name is right; nothing was "
                             "changed (--merge makes their cards anew, --allow-deletes deletes "
                             "them from the list)",
                             "%s is gone, and the last sync paired %zu people with its cards: "
                             "check that it is mounted and that its name is right; nothing was "
                             "changed (--merge makes their cards anew, --allow-deletes deletes "
                             "them from the list)",
                             paired),
                    dir.c_str(), paired);
    case SyncRefusal::kFolderUnreadable:
      return Printf(ngettext("%s: cannot read the folder (%s), and the last sync paired %zu "
                             "people with its cards: check its permissions; nothing was changed",
                             "%s: cannot read the folder (%s), and the last sync paired %zu "
                             "people with its cards: check its permissions; nothing was changed",
                             paired),
                    dir.c_str(), std::strerror(folder.error), paired);
    case SyncRefusal::kFolderCut:
      return Printf(_("%s: listing the folder failed part way (%s), so what it holds is not "
                      "known: check the disk and sync again; nothing was changed"),
                    dir.c_str(), std::strerror(folder.error));
    case SyncRefusal::kFolderEmptied:
      return Printf(ngettext("%s holds none of the %zu cards that the last sync paired with "
                             "people: was it emptied, or is it another address book's folder? "
                             "nothing was changed (--merge keeps everyone on both sides, "
                             "--allow-deletes deletes those people from the list)",
                             "%s holds none of the %zu cards that the last sync paired with "
                             "people: was it emptied, or is it another address book's folder? "
                             "nothing was changed (--merge keeps everyone on both sides, "
                             "--allow-deletes deletes those people from the list)",
                             paired),
                    dir.c_str(), paired);
    case SyncRefusal::kListEmptied:
      return Printf(ngettext("%s holds none of the %zu people that the last sync paired with "
                             "cards: was it emptied, or is it another list? nothing was changed "
                             "(--merge brings them back from the cards, --allow-deletes removes "
                             "their cards)",
                             "%s holds none of the %zu people that the last sync paired with "
                             "cards: was it emptied, or is it another list? nothing was changed "
                             "(--merge brings them back from the cards, --allow-deletes removes "
                             "their cards)",
                             paired),
                    list.c_str(), paired);
    case SyncRefusal::kOlderList:
      // TRANSLATORS: "older:" is the tag of the report's lines, which stays in English.
      return Printf(_("%s looks like an older copy put back (the lines starting \"older:\" show "
                      "who is back at an earlier version): nothing was changed; --merge keeps "
                      "every version on both sides, --allow-deletes makes every side as this "
                      "list is"),
                    list.c_str());
    case SyncRefusal::kMassDeleteList:
      return Printf(ngettext("the sync would delete %zu of the %zu paired people from the list, "
                             "since their cards are gone from %s: nothing was changed; check the "
                             "folder, and sync with --allow-deletes if that is meant",
                             "the sync would delete %zu of the %zu paired people from the list, "
                             "since their cards are gone from %s: nothing was changed; check the "
                             "folder, and sync with --allow-deletes if that is meant",
                             paired),
                    plan.deletes.size(), paired, dir.c_str());
    case SyncRefusal::kMassDeleteFolder:
      return Printf(ngettext("the sync would take %zu of the %zu paired cards, or their "
                             "birthdays, out of %s, since their people are gone from the list "
                             "(an older copy put back?): nothing was changed; check the list, "
                             "and sync with --allow-deletes if that is meant",
                             "the sync would take %zu of the %zu paired cards, or their "
                             "birthdays, out of %s, since their people are gone from the list "
                             "(an older copy put back?): nothing was changed; check the list, "
                             "and sync with --allow-deletes if that is meant",
                             paired),
                    plan.removes.size() + plan.dropBirthdays.size(), paired, dir.c_str());
    case SyncRefusal::kNone: break;
  }
  return {};
}

// How far a sync that failed got: what stands changed and what does not.
struct Progress {
  size_t cardsWritten = 0, cardsToWrite = 0, cardsRemoved = 0, cardsToRemove = 0;
  bool listChanged = false, listToChange = false;
};

std::string ProgressLine(const Progress& done) {
  const char* list = !done.listToChange ? _("the list needed no change")
                     : done.listChanged ? _("the list was changed")
                                        : _("the list is as it was");
  return Tagged("stopped: ", Printf(ngettext("%zu of %zu cards written, %zu of %zu removed; %s; "
                                             "the state is as it was: the next sync finishes "
                                             "the work",
                                             "%zu of %zu cards written, %zu of %zu removed; %s; "
                                             "the state is as it was: the next sync finishes "
                                             "the work",
                                             done.cardsToWrite),
                                    done.cardsWritten, done.cardsToWrite, done.cardsRemoved,
                                    done.cardsToRemove, list)) +
         "\n";
}

// One sync: what it was asked, then what it read of the folder and of the last sync.
struct SyncRun {
  std::string dir, list;
  bool dryRun = false, allowDeletes = false, merge = false;
  std::string folderName, statePath;
  Folder folder;
  SyncInput input;
};

// Carries the plan out: the cards, the list, then the state. Each step is safe to repeat
// and the state is written last, so a sync stopped anywhere is finished by the next one.
Status CarryOut(const SyncRun& run, ListChange& change, SyncPlan* plan, ChangedMeanwhile* waiting,
                Progress* done) {
  std::unordered_map<std::string, const SyncContact*> byFile;
  for (const SyncContact& contact : run.input.contacts) byFile.emplace(contact.file, &contact);
  std::vector<CardWrite> writes = CardsToWrite(*plan, run.folder, byFile);
  KeepAsRead(writes, &plan->next);
  std::vector<const VdirFile*> removes;
  for (const std::string& file : plan->removes) removes.push_back(&run.folder.cards.at(file).file);
  done->cardsToWrite = writes.size();
  done->cardsToRemove = removes.size();
  done->listToChange =
      !plan->overwrites.empty() || !plan->deletes.empty() || !plan->appends.empty();

  if (!writes.empty() || !removes.empty()) {
    Status made = MakeFolders(run.dir);
    if (!made) return made;
  }
  Result<ChangedMeanwhile> written = WriteCards(run.dir, writes, &done->cardsWritten);
  if (!written) return written.error();
  *waiting = *written;
  Result<ChangedMeanwhile> removed = RemoveCards(run.dir, removes, &done->cardsRemoved);
  if (!removed) return removed.error();
  waiting->insert(waiting->end(), removed->begin(), removed->end());
  if (done->listToChange) {
    Status changed = ChangeList(change, *plan);
    if (!changed) return changed;
    done->listChanged = true;
  }
  LeaveForNextSync(*waiting, run.input.last, &plan->next);
  return WriteSyncState(run.statePath, run.folderName, SyncState{plan->next, plan->history});
}

// The plan carried out: the report then names the cards that wait for the next sync, or,
// when the sync fails part way, says on standard output what stands changed.
Status CarryOutReported(const SyncRun& run, ListChange& change, SyncPlan* plan,
                        std::string* report) {
  ChangedMeanwhile waiting;
  Progress done;
  Status carried = CarryOut(run, change, plan, &waiting, &done);
  if (!carried) {
    // Mended: a sync that failed part way said nothing of what it had already changed.
    Status said = WriteOut(*report + ProgressLine(done));
    (void)said;  // the failure itself is what the caller must hear
    return carried;
  }
  for (const std::string& file : waiting)
    *report += PrintableUtf8(Tagged("waiting: ", Printf(_("%s was changed by another program "
                                                          "while the sync ran; the next sync "
                                                          "takes it up"),
                                                        file.c_str()))) +
               "\n";
  return Done{};
}

Result<SyncRun> ReadRequest(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kOptions);
  if (!options) return options.error();
  if (!options->positional.empty()) return UsageError(_("sync takes no words besides its options"));
  SyncRun run;
  run.dir = options->Get("--vdir");
  if (run.dir.empty()) return UsageError(_("sync needs --vdir DIR, the folder of vCards"));
  run.dryRun = options->Has("--dry-run");
  run.allowDeletes = options->Has("--allow-deletes");
  run.merge = options->Has("--merge");
  Result<std::string> list = ListPath(options->Get("--file"));
  if (!list) return list.error();
  run.list = *list;
  if (!run.dryRun)
    if (Status started = StartListIfNone(options->Get("--file"), run.list); !started)
      return started.error();
  return run;
}

// The list locked (unless this is a dry run) and its people read.
Result<ListChange> ReadList(SyncRun* run) {
  return ListChange::Open(run->list,
                          run->dryRun ? ListChange::Mode::kDryRun : ListChange::Mode::kWrite,
                          [&](uint32_t number, RecordBytes bytes) {
                            BirthdayRecord record;
                            DecodeRecord(bytes.data(), &record);
                            run->input.people.push_back({number, FieldsOf(record)});
                          });
}

// The folder's cards and the last sync's state, beside the list's people.
Status ReadFolderAndState(SyncRun* run) {
  if (!run->dryRun) RemoveLeftovers(run->dir);
  char real[PATH_MAX];
  run->folderName = realpath(run->dir.c_str(), real) != nullptr ? std::string(real) : run->dir;
  run->folder = ReadFolder(run->dir);
  run->statePath = SyncStatePath(run->list, run->folderName);
  Result<SyncState> last = ReadSyncState(run->statePath);
  if (!last) return last.error();
  run->input.contacts = run->folder.contacts;
  run->input.heldFiles = run->folder.held;
  run->input.listing = run->folder.listing;
  run->input.history = last->history;
  // --merge: the pairs of the last sync are forgotten, and people and cards pair by their
  // content as in a first sync; whatever is on one side only comes to the other.
  if (!run->merge) run->input.last = last->pairs;
  return Done{};
}

}  // namespace

Result<int> RunSync(CommandArgs args) {
  Result<SyncRun> run = ReadRequest(args);
  if (!run) return run.error();
  Result<ListChange> change = ReadList(&*run);
  if (!change) return change.error();
  if (Status read = ReadFolderAndState(&*run); !read) return read.error();
  SyncPlan plan = PlanSync(run->input, NewCardUid);
  if (plan.refusal == SyncRefusal::kNone && run->folder.listing == FolderListing::kUnreadable)
    return SystemFailure(exit_status::kNoInput, run->dir, _("cannot read the folder"),
                         run->folder.error);
  std::string report = Report(plan, run->folder, KeptDeletedPath(run->list));
  if (plan.refusal != SyncRefusal::kNone &&
      !(run->allowDeletes && PassedByAllowDeletes(plan.refusal))) {
    report += TotalsLine(plan, run->folder, run->dryRun);
    if (Status said = WriteOut(report); !said) return said.error();
    return Failure{exit_status::kRefused, RefusalMessage(plan, run->folder, run->dir, run->list)};
  }
  if (!plan.appends.empty())
    if (Status kept = change->KeepCut(); !kept) return kept.error();
  change->WarnCut();
  if (!run->dryRun)
    if (Status carried = CarryOutReported(*run, *change, &plan, &report); !carried)
      return carried.error();
  report += TotalsLine(plan, run->folder, run->dryRun);
  if (Status said = WriteOut(report); !said) return said.error();
  return exit_status::kOk;
}
