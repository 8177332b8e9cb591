// solberiantus-cli: the terminal companion of the birthday reminder. One binary with
// subcommands; every failure comes back here as a value, is printed as one line and
// picks the exit status.
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/text/translate.h"
#include "cli/warn.h"

// One row a command, in the order the usage lists them.
static constexpr CommandInfo kCommands[] = {
    {"upcoming",
     "upcoming [--days N] [--date YYYY-MM-DD] [--leap-day feb28|mar1] [--name-days all|main|off] "
     "[--json]",
     N_("The birthdays from today (or --date) through N days later (0 to 366, default 14),\n"
        "by date, then by place in the list; --json prints them as one JSON array. Name days\n"
        "come beside them: the main date of each known first name or diminutive\n"
        "(--name-days all: every date; off: none).\n"
        "29 February is reminded on 28 February in a common year (--leap-day mar1: 1 March).\n"
        "\nexample:\n"
        "  $ solberiantus upcoming --days 7\n"
        "  today         Jan \"Janek\" Kowalski, turns 40\n"
        "  tomorrow      Anna Nowak, turns 22\n"
        "  Friday 27.12  Łucja Żółć\n"),
     RunUpcoming},
    {"remind",
     "remind [--days N] [--date YYYY-MM-DD] [--leap-day feb28|mar1] [--name-days all|main|off]",
     N_("For login: one desktop notification of the birthdays from today through N days later\n"
        "(default 7), with upcoming's lines; nothing due, nothing shown. Without a notification\n"
        "service the lines are printed; on a terminal they are printed too.\n"
        "\nexample (no notification service reachable):\n"
        "  $ solberiantus remind --days 3\n"
        "  solberiantus: no notification (no notification service is reachable); the reminder is "
        "printed\n"
        "  Sunday 15.09  Jan \"Janek\" Kowalski, turns 54\n"),
     RunRemind},
    {"autostart",
     "autostart on [--name-days all|main|off] [--file LIST] | autostart off | autostart status",
     N_("on: writes ~/.config/autostart/solberiantus-remind.desktop (under $XDG_CONFIG_HOME\n"
        "when set), which runs solberiantus remind at login, of LIST (as a full path) when\n"
        "--file names one; off: removes it.\n"
        "\nexample:\n"
        "  $ solberiantus autostart on\n"
        "  solberiantus remind runs at login: "
        "/home/ola/.config/autostart/solberiantus-remind.desktop\n"),
     RunAutostart},
    {"export",
     "export --format ics|vcf|csv [--vcard-version 3.0] [--name-days main] [-o FILE] [--file LIST]",
     N_("Writes every birthday with a real date, in UTF-8, to standard output or to FILE (made\n"
        "whole beside it, then renamed over it). Records with impossible dates are left out\n"
        "and counted on standard error.\n"
        "\n"
        "  --format ics           iCalendar: an all-day yearly event a person, for calendars\n"
        "  --format vcf           vCards 4.0, one after another\n"
        "  --vcard-version 3.0    vCards 3.0, for older phones\n"
        "  --format csv           CSV with First Name,Last Name,Nickname,Birthday\n"
        "  --name-days main       with ics: the main name day of each person as an event too\n"
        "  -o FILE                write FILE instead of standard output\n"
        "  --file LIST            the list to read (default: the launcher's)\n"
        "\nexample:\n"
        "  $ solberiantus export --format ics -o ~/urodziny.ics\n"),
     RunExport},
    {"import",
     "import FILE [--format vcf|csv] [--charset NAME] [--dry-run] [--force] [--file LIST]",
     N_("Appends the people of a phone's vCards (2.1, 3.0, 4.0) or a contact export's CSV\n"
        "to the list, each with a birthday; the format is found from the content. Letters\n"
        "that the list's ISO-8859-2 lacks are transliterated, and people already in the\n"
        "list (same names and date) are skipped. Prints a line for each entry, then totals.\n"
        "\n"
        "  --format vcf|csv   read FILE as this format\n"
        "  --dry-run          print what would be done, write nothing\n"
        "  --force            import even into a list that looks typed under a DOS code page\n"
        "  --file LIST        the list to add to (default: the launcher's)\n"
        "\nexample:\n"
        "  $ solberiantus import ~/Downloads/contacts.vcf --dry-run\n"
        "  line 1: taken: Ewa Lis, 1970-04-03\n"
        "  1 taken, 0 changed, 0 skipped: nothing written (dry run)\n"),
     RunImport},
    {"recode", "recode --from cp852|mazovia [--dry-run] [--force] [--file LIST]",
     N_("Rewrites the three texts of every person from a DOS code page into the ISO-8859-2\n"
        "that the window draws, for a list typed on a DOS machine under code page 852 or\n"
        "the Mazovia code. Dates and every other byte stay; the old list is kept beside it\n"
        "as LIST.recode-YYYYMMDD-HHMMSS. --dry-run says whether the list looks typed under\n"
        "either, and what would change. Refused (75) while a window has the list, and (65)\n"
        "when the names do not look typed under the page given, unless --force.\n"
        "\n"
        "  --from cp852|mazovia   the code page the names were typed under\n"
        "  --dry-run              print what would change, write nothing\n"
        "  --force                recode even a list that does not look typed under it\n"
        "  --file LIST            the list to rewrite (default: the launcher's)\n"
        "\nexample:\n"
        "  $ solberiantus recode --from cp852 --dry-run\n"
        "  person 1: Łucja Żółć\n"
        "  the names look typed under code page 852: 3 of their bytes are control codes in "
        "ISO-8859-2, "
        "and 5 of 5 bytes above 0x7F are Polish letters there (solberiantus recode --from cp852 "
        "mends "
        "them)\n"
        "  1 of 1 people would change: nothing written (dry run)\n"),
     RunRecode},
    {"check", "check [--repair] [--file LIST]",
     N_("Reports, with each person's number in the window's list: a cut record at the end (its\n"
        "size), impossible dates (day 0, month 0 or over 12, a day past its month's end; 29\n"
        "February is fine), unknown years (0) and exact duplicates (all three texts and the\n"
        "date), then the totals. Status 0 for a clean list, 1 when it found something, 66 when\n"
        "the list cannot be read.\n"
        "  --repair     also move a cut record at the end into a side file beside the list\n"
        "               (LIST.cut-YYYYMMDD-HHMMSS) and cut the list to its whole records;\n"
        "               the rest is for you to mend in the window. Refused (75) while a\n"
        "               window has the list.\n"
        "  --file LIST  the list to check\n"
        "\nexample:\n"
        "  $ solberiantus check\n"
        "  person 3 (Jan \"Janek\" Kowalski): the same as person 1\n"
        "  3 people: 1 duplicate\n"),
     RunCheck},
    {"deleted", "deleted [--file LIST]",
     N_("Lists the people that the window's delete kept in urodziny-usuniete.dat beside the\n"
        "list, newest last, with the numbers that restore takes.\n"
        "\nexample:\n"
        "  $ solberiantus deleted\n"
        "  kept in /home/ola/.local/share/solberiantus/urodziny-usuniete.dat, newest last:\n"
        "     1  27.12.1985  Łucja Żółć\n"),
     RunDeleted},
    {"restore", "restore N [--file LIST]",
     N_("Puts deleted person N (as deleted numbers them) back at the end of the list, byte for\n"
        "byte, and takes it out of urodziny-usuniete.dat. Refused (75) while a window has the "
        "list.\n"
        "\nexample:\n"
        "  $ solberiantus restore 1\n"
        "  restored Łucja Żółć as person 4 of the list\n"),
     RunRestore},
    {"sync", "sync --vdir DIR [--dry-run] [--allow-deletes] [--merge] [--file LIST]",
     N_("Keeps the list and DIR, a folder of vCard files (one contact a file, as vdirsyncer\n"
        "keeps them), in step both ways: new, changed and deleted people and contacts go\n"
        "across; when both sides changed one person, both versions are kept on both sides.\n"
        "Contacts without a birthday are never touched. The state of the last sync is kept\n"
        "beside the list. --dry-run prints the report and changes nothing. Refused (75) while\n"
        "a window has the list. When a side looks emptied, gone or put back from an older\n"
        "copy, or most people would be deleted at once, it changes nothing and ends with 3:\n"
        "--allow-deletes says the change is meant, --merge pairs both sides anew by content\n"
        "and keeps everyone.\n"
        "\nexample:\n"
        "  $ solberiantus sync --vdir ~/.local/share/vdirsyncer/contacts/birthdays\n"
        "  list: added Ewa Lis, 1970-04-03 from ewa.vcf\n"
        "  list: 1 added, 0 changed, 0 deleted; folder: 0 added, 0 changed, 0 removed, 0 without "
        "birthday; 0 conflicts, 0 files left alone\n"),
     RunSync},
    {"sync-conflict", "sync-conflict --vdir DIR A B",
     N_("vdirsyncer's conflict command, for a card changed both in DIR and on the server between\n"
        "two of its runs: A and B are the two versions that vdirsyncer hands over (A the\n"
        "folder's). Both files are left holding A, which vdirsyncer then writes to both sides,\n"
        "and B is added to DIR as a card of its own under a new UID, which vdirsyncer's next\n"
        "run uploads; the next sync keeps both people. A leading ~ in DIR is your home. When\n"
        "it cannot keep both, it fails, and vdirsyncer leaves the card as it was.\n"
        "\nexample (in ~/.config/vdirsyncer/config, pair section):\n"
        "  conflict_resolution = [\"command\", \"solberiantus\", \"sync-conflict\",\n"
        "                         \"--vdir\", \"~/.local/share/vdirsyncer/birthdays\"]\n"
        "  which, for one card, prints:\n"
        "  folder: added 5f0c3d3e-8a2b-4c1d-9e7f-2a6b1c0d9e8f.vcf for the other version of ewa-lis "
        "(Ewa Lis); both versions are kept: delete the one you do not want\n"),
     RunSyncConflict},
    {"list", "list [--json] [--file LIST]",
     N_("Every person of the list with the number that the window's list shows, the date as\n"
        "stored (DD.MM.YYYY, or DD.MM when the year is not known) and the name; --json prints\n"
        "one JSON array, an object a line (number, first_name, last_name, nickname, day, month,\n"
        "born), as upcoming --json names them.\n"
        "\nexample:\n"
        "  $ solberiantus list\n"
        "     1  24.12.1984  Jan \"Janek\" Kowalski\n"
        "     2  03.04       Ewa Lis\n"
        "     3  27.12.2019  Łucja Żółć\n"),
     RunList},
    {"find", "find TEXT [--json] [--file LIST]",
     N_("The people whose first name, last name or nickname holds TEXT, whatever its case and\n"
        "accents (l finds ł, z finds Ż), as list prints them.\n"
        "\nexample:\n"
        "  $ solberiantus find zolc\n"
        "     3  27.12.2019  Łucja Żółć\n"),
     RunFind},
    {"add", "add FIRST LAST [--nick NICK] --born YYYY-MM-DD|--MM-DD [--file LIST]",
     N_("Appends a person to the list, as the window's editor adds one (\"\" for an empty name).\n"
        "--born --MM-DD: the year is not known (stored as 0). Letters that the list's\n"
        "ISO-8859-2 lacks are written as the nearest it has, and said. Refused (64) for a date\n"
        "that no calendar has or a name longer than 255 bytes; (75) while a window has the list.\n"
        "\nexample:\n"
        "  $ solberiantus add Łucja Żółć --nick Lusia --born 2019-12-27\n"
        "  added Łucja \"Lusia\" Żółć, 27.12.2019 as person 4 of the list\n"),
     RunAdd},
    {"edit",
     "edit N [--first FIRST] [--last LAST] [--nick NICK] [--born YYYY-MM-DD|--MM-DD] "
     "[--file LIST]",
     N_("Changes person N (as list numbers them) where it stands, as the window's editor saves\n"
        "it: the fields given, the others as they were. Refused (64) for a number that is not\n"
        "in the list, a date that no calendar has or a name too long; (75) while a window has\n"
        "the list.\n"
        "\nexample:\n"
        "  $ solberiantus edit 2 --born 1970-04-03\n"
        "  person 2 is now Ewa Lis, 03.04.1970 (was Ewa Lis, 03.04)\n"),
     RunEdit},
    {"remove", "remove N [--file LIST]",
     N_("Takes person N (as list numbers them) out of the list as the window's delete does,\n"
        "the people after it a place up; it is kept in urodziny-usuniete.dat beside the list,\n"
        "and restore brings it back. Refused (75) while a window has the list.\n"
        "\nexample:\n"
        "  $ solberiantus remove 2\n"
        "  removed person 2, Ewa Lis, 03.04.1970; kept in "
        "/home/ola/.local/share/solberiantus/urodziny-usuniete.dat as deleted person 1 "
        "(solberiantus restore 1 brings it back)\n"),
     RunRemove},
};

static void Print(FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// A row's help in the user's language: the table's texts are whole literals, each a message
// id of the catalogue.
static std::string_view Help(const CommandInfo& command) { return _(command.help.data()); }

static std::string Usage() {
  std::string usage =
      _("usage: solberiantus                  start the window program\n"
        "       solberiantus COMMAND [options] [--file LIST]\n"
        "       solberiantus COMMAND --help\n"
        "       solberiantus --help | --version\n"
        "\ncommands:\n");
  for (const CommandInfo& command : kCommands) {
    usage += "  ";
    usage += command.synopsis;
    usage += "\n";
  }
  usage +=
      _("\nThe list is $XDG_DATA_HOME/solberiantus/urodziny.dat (~/.local/share/...) unless\n"
        "--file names another.\n");
  return usage;
}

static int Run(int argc, char** argv) {
  // Mended: past the file-size limit a write fails (EFBIG) and is undone, not cut short by SIGXFSZ.
  std::signal(SIGXFSZ, SIG_IGN);
  // The language of the messages, as LANGUAGE, LC_ALL, LC_MESSAGES and LANG choose it.
  std::setlocale(LC_ALL, "");
  StartTranslations();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    Print(stdout, Usage());
    return exit_status::kOk;
  }
  if (args.size() == 1 && args[0] == "--version") {
    Print(stdout, "solberiantus " SOL_VERSION "\n");
    return exit_status::kOk;
  }
  const CommandInfo* command = nullptr;
  if (!args.empty())
    for (const CommandInfo& candidate : kCommands)
      if (candidate.name == args[0]) command = &candidate;
  if (command == nullptr) {
    if (!args.empty())
      Warn(Printf(_("unknown command or option: %s"), std::string(args[0]).c_str()));
    Print(stderr, Usage());
    return exit_status::kUsage;
  }
  CommandArgs rest(args.data() + 1, args.size() - 1);
  if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
    Print(stdout, Printf(_("usage: solberiantus %s\n"), std::string(command->synopsis).c_str()) +
                      std::string(Help(*command)));
    return exit_status::kOk;
  }
  Result<int> outcome = command->run(rest);
  if (!outcome) {
    Warn(outcome.error().message);
    if (outcome.error().status == exit_status::kUsage)
      Print(stderr, Printf(_("usage: solberiantus %s\n"), std::string(command->synopsis).c_str()));
    return outcome.error().status;
  }
  // Mended: a report lost to a full disk was a success (check writes its lines as it goes).
  bool flushed = std::fflush(stdout) == 0;
  if (!flushed || std::ferror(stdout)) {
    Warn(Printf(_("cannot write to standard output: %s"),
                flushed ? _("a write failed") : std::strerror(errno)));
    return exit_status::kIoError;
  }
  return *outcome;
}

int main(int argc, char** argv) {
  // Mended: a failed allocation ended in an abort and a core dump, not in a message and a status.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "solberiantus: %s\n", _("out of memory"));
    return exit_status::kOsError;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "solberiantus: %s\n", failure.what());
    return exit_status::kOsError;
  }
}
