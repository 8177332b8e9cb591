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
#include "cli/listfile/list_file.h"
#include "cli/listfile/lock.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/listfile/side_files.h"
#include "cli/options.h"
#include "cli/sync/sync_engine.h"
#include "cli/sync/sync_state.h"
#include "cli/sync/vdir.h"
#include "cli/text/latin2.h"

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
    out.problems.push_back(name + ": " + why);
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
      leftAlone("not a vCard");
      continue;
    }
    if (cards.size() > 1) {
      leftAlone("holds " + std::to_string(cards.size()) + " vCards, not one");
      continue;
    }
    const VCard& card = cards[0];
    size_t birthdays = BirthdayCount(card);
    if (birthdays > 1) {
      leftAlone("has " + std::to_string(birthdays) + " birthdays (BDAY)");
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
        leftAlone("its birthday is no date the list can hold");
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
      out.problems.push_back(name + ": its UID is also in another file");
      out.held.push_back(name);
      out.cards.erase(name);
    }
  }
  std::erase_if(out.contacts, [&](const SyncContact& c) { return out.cards.count(c.file) == 0; });
  return out;
}

std::string Who(const ContactFields& contact) {
  std::string name = DisplayName(contact);
  return (name.empty() ? "(no name)" : name) + ", " + BirthdayText(contact, "-");
}

std::string Who(const PersonFields& person) { return Who(ContactFieldsOf(person)); }

// Why no card can carry the person's date.
std::string WhyNoCardDate(const PersonFields& person) {
  if (person.year > 9999) return "a year of more than four digits";
  if (person.month < 1 || person.month > 12) return "month " + std::to_string(person.month);
  if (person.day < 1) return "day 0";
  if (person.day == 29 && person.month == 2) return "29 February of a common year";
  return "day " + std::to_string(person.day) + " of month " + std::to_string(person.month);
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
  auto number = [](uint32_t n) { return std::to_string(n) + " "; };
  for (const SyncNote& note : plan.notes) {
    switch (note.event) {
      case SyncEvent::kPersonAdded:
        line("list: added " + Who(note.person) + " from " + note.file);
        break;
      case SyncEvent::kPersonChanged:
        line("list: changed " + number(note.number) + Who(note.person) + " from " + note.file);
        break;
      case SyncEvent::kPersonDeleted:
        line("list: deleted " + number(note.number) + Who(note.person) + ": " + note.file +
             " is gone or has no birthday; kept in " + keptPath);
        break;
      case SyncEvent::kContactAdded:
        line("folder: added " + note.file + " for " + number(note.number) + Who(note.person));
        break;
      case SyncEvent::kContactChanged:
        line("folder: changed " + note.file + " to " + Who(note.contact) + " from " +
             number(note.number));
        break;
      case SyncEvent::kContactRemoved:
        line("folder: removed " + note.file + " (" + Who(note.contact) +
             "): its person was deleted");
        break;
      case SyncEvent::kBirthdayRemoved:
        line("folder: took the birthday out of " + note.file + " (" + Who(note.contact) +
             "): its person was deleted, and the card holds more than a birthday");
        break;
      case SyncEvent::kConflict:
        line("conflict: " + number(note.number) + Who(note.person) + " and " + note.file + " (" +
             Who(note.contact) +
             ") were both changed; both versions are kept on both sides: "
             "delete the one you do not want");
        break;
      case SyncEvent::kKeptPersonEdit:
        line("kept: " + number(note.number) + Who(note.person) +
             " was changed while its card was removed; it gets the new card " + note.file);
        break;
      case SyncEvent::kKeptContactEdit:
        line("kept: " + note.file + " (" + Who(note.contact) +
             ") was changed while its person was deleted; it comes back to the list");
        break;
      case SyncEvent::kHeld:
        line("held: " + note.file + " is left alone, so " +
             (note.number != 0 ? number(note.number) + Who(note.person) : "its deleted person") +
             " waits until it can be read again");
        break;
      case SyncEvent::kUnsyncable:
        line("left out: " + number(note.number) + Who(note.person) +
             ": no card can carry that date (" + WhyNoCardDate(note.person) + ")");
        break;
      case SyncEvent::kEditPaired:
        line("paired: " + number(note.number) + Who(note.person) + " is taken as the edit of " +
             Who(note.was) + " (" + note.file + "): the only one that fits");
        break;
      case SyncEvent::kEditDoubtful:
        line("not paired: " + Who(note.was) + " (" + note.file + ") could have become any of " +
             std::to_string(note.candidates) +
             " people: it is taken as deleted, and they as new people");
        break;
      case SyncEvent::kReverted:
        line("older: " + number(note.number) + Who(note.person) +
             " is back to a version that a sync saw go (" + note.file + " was " + Who(note.was) +
             ")");
        break;
    }
    if ((note.event == SyncEvent::kPersonAdded || note.event == SyncEvent::kPersonChanged ||
         note.event == SyncEvent::kKeptContactEdit) &&
        note.transliterated)
      if (auto it = folder.cards.find(note.file); it != folder.cards.end())
        for (const std::string& change : it->second.changes)
          *last += PrintableUtf8("  " + note.file + ": " + change) + "\n";
  }
  for (const std::string& problem : folder.problems) line("left alone: " + problem);
  return listLines + folderLines + otherLines;
}

// What the plan changes on each side, counted from the changes themselves (a conflict
// adds a person and a card too), then the conflicts and the files left alone.
std::string TotalsLine(const SyncPlan& plan, const Folder& folder, bool dryRun) {
  auto n = [](size_t count) { return std::to_string(count); };
  size_t conflicts = 0;
  for (const SyncNote& note : plan.notes) conflicts += note.event == SyncEvent::kConflict;
  return "list: " + n(plan.appends.size()) + " added, " + n(plan.overwrites.size()) + " changed, " +
         n(plan.deletes.size()) + " deleted; folder: " + n(plan.creates.size()) + " added, " +
         n(plan.rewrites.size()) + " changed, " + n(plan.removes.size()) + " removed, " +
         n(plan.dropBirthdays.size()) + " without birthday; " + n(conflicts) + " conflicts, " +
         n(folder.problems.size()) + " files left alone" +
         (dryRun ? " (dry run: nothing changed)" : "") + "\n";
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

// The list as the plan leaves it, written once beside it and renamed over it: a kill at
// any point leaves the old list or the new one. The people it deletes are kept first (once,
// however often an interrupted sync comes back to them). A cut record at the end stays
// there, unless people are appended: then it was kept in a side file before.
Status ChangeList(const std::string& list, const SyncPlan& plan, const ListScan& scan) {
  if (plan.overwrites.empty() && plan.deletes.empty() && plan.appends.empty()) return Done{};
  Result<std::unique_ptr<Output>> output = Output::Open(list);
  if (!output) return output.error();
  std::unordered_map<uint32_t, const PersonFields*> overwrites;
  for (const auto& [number, fields] : plan.overwrites) overwrites.emplace(number, &fields);
  std::vector<uint8_t> deleted;
  size_t nextDelete = 0;
  uint8_t encoded[kRecordSize];
  auto put = [&](const uint8_t* bytes, size_t size) {
    (*output)->Write(std::string_view(reinterpret_cast<const char*>(bytes), size));
  };
  Result<ListScan> again = ScanList(list, [&](uint32_t number, RecordBytes bytes) {
    if (nextDelete < plan.deletes.size() && plan.deletes[nextDelete] == number) {
      deleted.insert(deleted.end(), bytes.begin(), bytes.end());
      ++nextDelete;
    } else if (auto it = overwrites.find(number); it != overwrites.end()) {
      EncodeRecord(RecordFromListPerson(*it->second), encoded);
      put(encoded, kRecordSize);
    } else {
      put(bytes.data(), bytes.size());
    }
  });
  if (!again) return again.error();
  if (again->records != scan.records || nextDelete != plan.deletes.size())
    return Failure{exit_status::kIoError, list + ": it changed while the sync ran"};
  if (scan.trailingBytes > 0 && plan.appends.empty()) {
    Result<std::string> tail = ReadCutRecord(list, scan.records, scan.trailingBytes);
    if (!tail) return tail.error();
    (*output)->Write(*tail);
  }
  for (const PersonFields& fields : plan.appends) {
    EncodeRecord(RecordFromListPerson(fields), encoded);
    put(encoded, kRecordSize);
  }
  Status kept = KeepDeletedOnce(list, deleted);
  if (!kept) return kept;
  return (*output)->Finish();
}

// What a refused sync says: what it found, what to check, and how to go on when it is meant.
std::string RefusalMessage(const SyncPlan& plan, const Folder& folder, const std::string& dir,
                           const std::string& list) {
  std::string paired = std::to_string(plan.pairedBefore);
  const char* nothing = "nothing was changed";
  switch (plan.refusal) {
    case SyncRefusal::kFolderMissing:
      return dir + " is gone, and the last sync paired " + paired +
             " people with its cards: check that it is "
             "mounted and that its name is right; " +
             nothing +
             " (--merge makes their cards anew, "
             "--allow-deletes deletes them from the list)";
    case SyncRefusal::kFolderUnreadable:
      return dir + ": cannot read the folder (" + std::strerror(folder.error) +
             "), and the last sync paired " + paired +
             " people with its cards: check its permissions; " + nothing;
    case SyncRefusal::kFolderCut:
      return dir + ": listing the folder failed part way (" + std::strerror(folder.error) +
             "), so what it holds is not known: check the disk and sync again; " + nothing;
    case SyncRefusal::kFolderEmptied:
      return dir + " holds none of the " + paired +
             " cards that the last sync paired with people: was it "
             "emptied, or is it another address book's folder? " +
             nothing +
             " (--merge keeps everyone on "
             "both sides, --allow-deletes deletes those people from the list)";
    case SyncRefusal::kListEmptied:
      return list + " holds none of the " + paired +
             " people that the last sync paired with cards: was it "
             "emptied, or is it another list? " +
             nothing +
             " (--merge brings them back from the cards, "
             "--allow-deletes removes their cards)";
    case SyncRefusal::kOlderList:
      return list +
             " looks like an older copy put back (the lines starting \"older:\" show who is back "
             "at "
             "an earlier version): " +
             nothing +
             "; --merge keeps every version on both sides, "
             "--allow-deletes makes every side as this list is";
    case SyncRefusal::kMassDeleteList:
      return "the sync would delete " + std::to_string(plan.deletes.size()) + " of the " + paired +
             " paired people from the list, since their cards are gone from " + dir + ": " +
             nothing + "; check the folder, and sync with --allow-deletes if that is meant";
    case SyncRefusal::kMassDeleteFolder:
      return "the sync would take " +
             std::to_string(plan.removes.size() + plan.dropBirthdays.size()) + " of the " + paired +
             " paired cards, or their birthdays, out of " + dir +
             ", since their people are gone from the list (an older copy put back?): " + nothing +
             "; check the list, and sync with --allow-deletes if that is meant";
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
  auto n = [](size_t count) { return std::to_string(count); };
  std::string line = "stopped: " + n(done.cardsWritten) + " of " + n(done.cardsToWrite) +
                     " cards written, " + n(done.cardsRemoved) + " of " + n(done.cardsToRemove) +
                     " removed; the list " +
                     (!done.listToChange ? "needed no change"
                      : done.listChanged ? "was changed"
                                         : "is as it was") +
                     "; the state is as it was: the next sync finishes the work\n";
  return line;
}

// Carries the plan out: the cards, the list, then the state. Each step is safe to repeat
// and the state is written last, so a sync stopped anywhere is finished by the next one.
Status CarryOut(const std::string& dir, const std::string& list, const std::string& statePath,
                const std::string& folderName, const Folder& folder, const ListScan& scan,
                const std::vector<SyncPair>& last, const std::vector<SyncContact>& contacts,
                SyncPlan* plan, ChangedMeanwhile* waiting, Progress* done) {
  std::unordered_map<std::string, const SyncContact*> byFile;
  for (const SyncContact& contact : contacts) byFile.emplace(contact.file, &contact);
  std::vector<CardWrite> writes = CardsToWrite(*plan, folder, byFile);
  KeepAsRead(writes, &plan->next);
  std::vector<const VdirFile*> removes;
  for (const std::string& file : plan->removes) removes.push_back(&folder.cards.at(file).file);
  done->cardsToWrite = writes.size();
  done->cardsToRemove = removes.size();
  done->listToChange =
      !plan->overwrites.empty() || !plan->deletes.empty() || !plan->appends.empty();

  if (!writes.empty() || !removes.empty()) {
    Status made = MakeFolders(dir);
    if (!made) return made;
  }
  Result<ChangedMeanwhile> written = WriteCards(dir, writes, &done->cardsWritten);
  if (!written) return written.error();
  *waiting = *written;
  Result<ChangedMeanwhile> removed = RemoveCards(dir, removes, &done->cardsRemoved);
  if (!removed) return removed.error();
  waiting->insert(waiting->end(), removed->begin(), removed->end());
  if (done->listToChange) {
    Status changed = ChangeList(list, *plan, scan);
    if (!changed) return changed;
    done->listChanged = true;
  }
  LeaveForNextSync(*waiting, last, &plan->next);
  return WriteSyncState(statePath, folderName, SyncState{plan->next, plan->history});
}

}  // namespace

Result<int> RunSync(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kOptions);
  if (!options) return options.error();
  if (!options->positional.empty()) return UsageError("sync takes no words besides its options");
  std::string dir = options->Get("--vdir");
  if (dir.empty()) return UsageError("sync needs --vdir DIR, the folder of vCards");
  bool dryRun = options->Has("--dry-run");
  bool allowDeletes = options->Has("--allow-deletes");
  bool merge = options->Has("--merge");
  Result<std::string> list = ListPath(options->Get("--file"));
  if (!list) return list.error();
  if (!options->Has("--dry-run"))
    if (Status started = StartListIfNone(options->Get("--file"), *list); !started)
      return started.error();

  Result<std::optional<FolderLock>> lock = FolderLock::TakeIf(!dryRun, *list);
  if (!lock) return lock.error();
  SyncInput input;
  Result<ListScan> scan = ScanList(*list, [&](uint32_t number, RecordBytes bytes) {
    BirthdayRecord record;
    DecodeRecord(bytes.data(), &record);
    input.people.push_back({number, FieldsOf(record)});
  });
  if (!scan) return scan.error();
  if (!dryRun) RemoveLeftovers(dir);
  char real[PATH_MAX];
  std::string folderName = realpath(dir.c_str(), real) != nullptr ? std::string(real) : dir;
  Folder folder = ReadFolder(dir);
  std::string statePath = SyncStatePath(*list, folderName);
  Result<SyncState> last = ReadSyncState(statePath);
  if (!last) return last.error();
  input.contacts = folder.contacts;
  input.heldFiles = folder.held;
  input.listing = folder.listing;
  input.history = last->history;
  // --merge: the pairs of the last sync are forgotten, and people and cards pair by their
  // content as in a first sync; whatever is on one side only comes to the other.
  if (!merge) input.last = last->pairs;

  SyncPlan plan = PlanSync(input, NewCardUid);
  if (plan.refusal == SyncRefusal::kNone && folder.listing == FolderListing::kUnreadable)
    return SystemFailure(exit_status::kNoInput, dir, "cannot read the folder", folder.error);
  std::string report = Report(plan, folder, KeptDeletedPath(*list));
  if (plan.refusal != SyncRefusal::kNone && !(allowDeletes && PassedByAllowDeletes(plan.refusal))) {
    report += TotalsLine(plan, folder, dryRun);
    if (Status said = WriteOut(report); !said) return said.error();
    return Failure{exit_status::kRefused, RefusalMessage(plan, folder, dir, *list)};
  }
  std::string keptCut;
  if (!dryRun && !plan.appends.empty() && scan->trailingBytes > 0) {
    // Mended: a cut record's bytes at the list's end go to a side file before the append writes over them.
    Result<std::string> kept = KeepCutRecord(*list, scan->records, scan->trailingBytes);
    if (!kept) return kept.error();
    keptCut = *kept;
  }
  WarnCutRecord(*list, *scan, keptCut);
  if (!dryRun) {
    ChangedMeanwhile waiting;
    Progress done;
    Status carried = CarryOut(dir, *list, statePath, folderName, folder, *scan, input.last,
                              input.contacts, &plan, &waiting, &done);
    if (!carried) {
      // Mended: a sync that failed part way said nothing of what it had already changed.
      Status said = WriteOut(report + ProgressLine(done));
      (void)said;  // the failure itself is what the caller must hear
      return carried.error();
    }
    for (const std::string& file : waiting)
      report += PrintableUtf8("waiting: " + file +
                              " was changed by another program while the sync ran; "
                              "the next sync takes it up") +
                "\n";
  }
  report += TotalsLine(plan, folder, dryRun);
  if (Status said = WriteOut(report); !said) return said.error();
  return exit_status::kOk;
}
