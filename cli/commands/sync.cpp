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

// "N ", a person's number as the report's lines put it before the person.
std::string Number(uint32_t number) { return std::to_string(number) + " "; }

// The report's line for a note of what needs a person's eye (empty for a change).
std::string NoticeLine(const SyncNote& note) {
  switch (note.event) {
    case SyncEvent::kConflict:
      return "conflict: " + Number(note.number) + Who(note.person) + " and " + note.file + " (" +
             Who(note.contact) +
             ") were both changed; both versions are kept on both sides: "
             "delete the one you do not want";
    case SyncEvent::kKeptPersonEdit:
      return "kept: " + Number(note.number) + Who(note.person) +
             " was changed while its card was removed; it gets the new card " + note.file;
    case SyncEvent::kKeptContactEdit:
      return "kept: " + note.file + " (" + Who(note.contact) +
             ") was changed while its person was deleted; it comes back to the list";
    case SyncEvent::kHeld:
      return "held: " + note.file + " is left alone, so " +
             (note.number != 0 ? Number(note.number) + Who(note.person) : "its deleted person") +
             " waits until it can be read again";
    case SyncEvent::kUnsyncable:
      return "left out: " + Number(note.number) + Who(note.person) +
             ": no card can carry that date (" + WhyNoCardDate(note.person) + ")";
    case SyncEvent::kEditPaired:
      return "paired: " + Number(note.number) + Who(note.person) + " is taken as the edit of " +
             Who(note.was) + " (" + note.file + "): the only one that fits";
    case SyncEvent::kEditDoubtful:
      return "not paired: " + Who(note.was) + " (" + note.file + ") could have become any of " +
             std::to_string(note.candidates) +
             " people: it is taken as deleted, and they as new people";
    case SyncEvent::kReverted:
      return "older: " + Number(note.number) + Who(note.person) +
             " is back to a version that a sync saw go (" + note.file + " was " + Who(note.was) +
             ")";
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
  switch (note.event) {
    case SyncEvent::kPersonAdded: return "list: added " + Who(note.person) + " from " + note.file;
    case SyncEvent::kPersonChanged:
      return "list: changed " + Number(note.number) + Who(note.person) + " from " + note.file;
    case SyncEvent::kPersonDeleted:
      return "list: deleted " + Number(note.number) + Who(note.person) + ": " + note.file +
             " is gone or has no birthday; kept in " + keptPath;
    case SyncEvent::kContactAdded:
      return "folder: added " + note.file + " for " + Number(note.number) + Who(note.person);
    case SyncEvent::kContactChanged:
      return "folder: changed " + note.file + " to " + Who(note.contact) + " from " +
             Number(note.number);
    case SyncEvent::kContactRemoved:
      return "folder: removed " + note.file + " (" + Who(note.contact) +
             "): its person was deleted";
    case SyncEvent::kBirthdayRemoved:
      return "folder: took the birthday out of " + note.file + " (" + Who(note.contact) +
             "): its person was deleted, and the card holds more than a birthday";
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
    return Failure{exit_status::kIoError, change.Path() + ": it changed while the sync ran"};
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
    *report += PrintableUtf8("waiting: " + file +
                             " was changed by another program while the sync ran; "
                             "the next sync takes it up") +
               "\n";
  return Done{};
}

Result<SyncRun> ReadRequest(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kOptions);
  if (!options) return options.error();
  if (!options->positional.empty()) return UsageError("sync takes no words besides its options");
  SyncRun run;
  run.dir = options->Get("--vdir");
  if (run.dir.empty()) return UsageError("sync needs --vdir DIR, the folder of vCards");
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
    return SystemFailure(exit_status::kNoInput, run->dir, "cannot read the folder",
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
