// sync: the list kept in step both ways with a folder of vCards (a vdir), and through it,
// with vdirsyncer, with any CardDAV address book.
#include <limits.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/commands.h"
#include "cli/file_io.h"
#include "cli/list_delete.h"
#include "cli/list_file.h"
#include "cli/list_write.h"
#include "cli/lock.h"
#include "cli/names.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/paths.h"
#include "cli/side_files.h"
#include "cli/sync_engine.h"
#include "cli/sync_state.h"
#include "cli/text.h"
#include "cli/vcard_edit.h"
#include "cli/vcard_read.h"
#include "cli/vcard_write.h"
#include "cli/vdir.h"

namespace {

constexpr OptionSpec kOptions[] = {{"--vdir", true}, {"--dry-run", false}, {"--file", true}};

std::string Text(const ShortText& text) { return std::string(reinterpret_cast<const char*>(text.chars), text.length); }

PersonFields FieldsOf(const BirthdayRecord& record) {
  return PersonFields{Text(record.firstName), Text(record.lastName), Text(record.nickname),
                      record.day, record.month, record.year};
}

BirthdayRecord RecordOf(const PersonFields& person) {
  BirthdayRecord record{};
  for (auto [text, slot] : {std::pair{&person.firstName, &record.firstName},
                            std::pair{&person.lastName, &record.lastName},
                            std::pair{&person.nickname, &record.nickname}}) {
    slot->length = static_cast<uint8_t>(std::min<size_t>(text->size(), kShortTextMax));
    std::copy_n(text->data(), slot->length, slot->chars);
  }
  record.day = person.day;
  record.month = person.month;
  record.year = person.year;
  return record;
}

// A card of the folder as the sync needs it: its text and what was read of it.
struct FolderCard {
  std::string text;
  VCard card;
  std::vector<std::string> changes;  // what the list could not keep of its texts
};

struct Folder {
  std::map<std::string, FolderCard> cards;  // the readable ones, by file name
  std::vector<SyncContact> contacts;
  std::vector<std::string> held;
  std::vector<std::string> problems;  // "NAME: why", each left alone
};

Result<Folder> ReadFolder(const std::string& folder) {
  Folder out;
  Result<std::vector<VdirFile>> files = ReadVdir(folder, &out.problems);
  if (!files) return files.error();
  std::unordered_map<std::string, std::vector<std::string>> byUid;
  for (VdirFile& file : *files) {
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
    ContactReading reading = ContactFromVCard(card);
    SyncContact contact{.file = file.name, .fields = reading.contact, .asPerson = {}};
    contact.hasBirthday = birthdays == 1;
    contact.holdsMore = HoldsMoreThanABirthday(card);
    FolderCard kept{std::move(file.text), card, {}};
    if (contact.hasBirthday) {
      if (!reading.skipReason.empty()) {
        leftAlone(reading.skipReason);
        continue;
      }
      Result<RecordConversion> conversion = RecordFromContact(reading.contact);
      if (!conversion || !Syncable(FieldsOf(conversion->record))) {
        leftAlone("its birthday is no date the list can hold");
        continue;
      }
      contact.asPerson = FieldsOf(conversion->record);
      contact.transliterated = !conversion->changes.empty();
      kept.changes = conversion->changes;
    }
    if (const VCardProperty* uid = card.Find("UID"); uid != nullptr && !uid->value.empty())
      byUid[uid->value].push_back(contact.file);
    out.cards.emplace(contact.file, std::move(kept));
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

// The report's lines: the list's changes, the folder's, then what needs a person's eye.
std::string Report(const SyncPlan& plan, const Folder& folder, const std::string& keptPath) {
  std::string listLines, folderLines, otherLines;
  std::string* last = &otherLines;  // where the last line went: its details go after it
  auto line = [&](const std::string& text) {
    last = text.rfind("list: ", 0) == 0 ? &listLines : text.rfind("folder: ", 0) == 0 ? &folderLines : &otherLines;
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
        line("folder: changed " + note.file + " to " + Who(note.contact) + " from " + number(note.number));
        break;
      case SyncEvent::kContactRemoved:
        line("folder: removed " + note.file + " (" + Who(note.contact) + "): its person was deleted");
        break;
      case SyncEvent::kBirthdayRemoved:
        line("folder: took the birthday out of " + note.file + " (" + Who(note.contact) +
             "): its person was deleted, and the card holds more than a birthday");
        break;
      case SyncEvent::kConflict:
        line("conflict: " + number(note.number) + Who(note.person) + " and " + note.file + " (" +
             Who(note.contact) + ") were both changed; both versions are kept on both sides: "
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
        line("left out: " + number(note.number) + Who(note.person) + ": no card can carry that date");
        break;
    }
    if ((note.event == SyncEvent::kPersonAdded || note.event == SyncEvent::kPersonChanged ||
         note.event == SyncEvent::kKeptContactEdit) && note.transliterated)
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
         n(folder.problems.size()) + " files left alone" + (dryRun ? " (dry run: nothing changed)" : "") + "\n";
}

// The new texts of the cards the plan writes: new cards, rewritten ones, and cards that
// lose their birthday.
std::vector<VdirFile> CardsToWrite(const SyncPlan& plan, const Folder& folder,
                                   const std::unordered_map<std::string, const SyncContact*>& contacts) {
  std::string rev = RevisionNow();
  std::vector<VdirFile> writes;
  for (const NewContact& made : plan.creates)
    writes.push_back({made.file, WriteVCard(made.fields, made.uid, VCardVersion::k40)});
  for (const ContactRewrite& rewrite : plan.rewrites) {
    const FolderCard& card = folder.cards.at(rewrite.file);
    writes.push_back({rewrite.file, RewriteCard(card.text, card.card, contacts.at(rewrite.file)->fields,
                                                rewrite.fields, rev)});
  }
  for (const std::string& file : plan.dropBirthdays) {
    const FolderCard& card = folder.cards.at(file);
    writes.push_back({file, WithoutBirthday(card.text, card.card, rev)});
  }
  return writes;
}

// The state keeps each written card as the next sync will read it, which is not always
// what was meant (a person with only a nickname reads back with it as the first name, a
// name's blanks at either end are taken off): otherwise the next sync would take that
// difference for a change on the card and rewrite the person.
void KeepAsRead(const std::vector<VdirFile>& writes, std::vector<SyncPair>* next) {
  std::unordered_map<std::string, ContactFields> read;
  for (const VdirFile& file : writes) {
    std::vector<std::string> problems;
    std::vector<VCard> cards = ReadVCards(file.text, &problems);
    if (cards.size() == 1) read.emplace(file.name, ContactFromVCard(cards[0]).contact);
  }
  for (SyncPair& pair : *next)
    if (auto it = read.find(pair.file); it != read.end()) pair.contact = it->second;
}

// The list's side: rewrites in place, then deletes, then appends, each all or nothing.
Status ChangeList(const std::string& list, const SyncPlan& plan) {
  for (const auto& [number, fields] : plan.overwrites) {
    Status written = OverwriteRecord(list, number - 1, RecordOf(fields));
    if (!written) return written;
  }
  std::vector<uint32_t> indices;
  for (uint32_t number : plan.deletes) indices.push_back(number - 1);
  Status deleted = DeleteRecords(list, indices);
  if (!deleted) return deleted;
  std::vector<BirthdayRecord> records;
  for (const PersonFields& fields : plan.appends) records.push_back(RecordOf(fields));
  return AppendRecords(list, records);
}

}  // namespace

Result<int> RunSync(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kOptions);
  if (!options) return options.error();
  if (!options->positional.empty()) return UsageError("sync takes no words besides its options");
  std::string dir = options->Get("--vdir");
  if (dir.empty()) return UsageError("sync needs --vdir DIR, the folder of vCards");
  bool dryRun = options->Has("--dry-run");
  Result<std::string> list = ListPath(options->Get("--file"));
  if (!list) return list.error();

  Result<std::optional<FolderLock>> lock = FolderLock::TakeIf(!dryRun, *list);
  if (!lock) return lock.error();
  SyncInput input;
  Result<ListScan> scan = ScanList(*list, [&](uint32_t number, RecordBytes bytes) {
    BirthdayRecord record;
    DecodeRecord(bytes.data(), &record);
    input.people.push_back({number, FieldsOf(record)});
  });
  if (!scan) return scan.error();
  if (!dryRun) {
    Status made = MakeFolders(dir);
    if (!made) return made.error();
    RemoveLeftovers(dir);
  }
  char real[PATH_MAX];
  std::string folderName = realpath(dir.c_str(), real) != nullptr ? std::string(real) : dir;
  Result<Folder> folder = ReadFolder(dir);
  if (!folder) return folder.error();
  std::string statePath = SyncStatePath(*list, folderName);
  Result<std::vector<SyncPair>> last = ReadSyncState(statePath);
  if (!last) return last.error();
  input.contacts = folder->contacts;
  input.heldFiles = folder->held;
  input.last = std::move(*last);

  SyncPlan plan = PlanSync(input, NewCardUid);
  std::string report = Report(plan, *folder, KeptDeletedPath(*list));
  std::string keptCut;
  if (!dryRun && !plan.appends.empty() && scan->trailingBytes > 0) {
    // Mended: a cut record's bytes at the list's end go to a side file before the append writes over them.
    Result<std::string> kept = KeepCutRecord(*list, scan->records, scan->trailingBytes);
    if (!kept) return kept.error();
    keptCut = *kept;
  }
  WarnCutRecord(*list, *scan, keptCut);
  if (!dryRun) {
    std::unordered_map<std::string, const SyncContact*> contacts;
    for (const SyncContact& contact : input.contacts) contacts.emplace(contact.file, &contact);
    // Each step is safe to repeat, and the state is written last: a sync stopped anywhere
    // is finished by the next one.
    std::vector<VdirFile> writes = CardsToWrite(plan, *folder, contacts);
    KeepAsRead(writes, &plan.next);
    Status done = WriteVdirFiles(dir, writes);
    if (done) done = RemoveVdirFiles(dir, plan.removes);
    if (done) done = ChangeList(*list, plan);
    if (done) done = WriteSyncState(statePath, folderName, plan.next);
    if (!done) return done.error();
  }
  report += TotalsLine(plan, *folder, dryRun);
  if (Status said = WriteOut(report); !said) return said.error();
  return exit_status::kOk;
}
