# fish completion for solberiantus: its commands, their options and the values they take.
# Installed as share/fish/vendor_completions.d/solberiantus.fish.

set -l commands upcoming remind autostart export import recode check deleted restore sync \
    sync-conflict list find add edit remove
complete -c solberiantus -f
complete -c solberiantus -n "not __fish_seen_subcommand_from $commands" -l help -d 'the commands'
complete -c solberiantus -n "not __fish_seen_subcommand_from $commands" -l version -d 'the version'

# the commands
for row in 'upcoming\tthe birthdays of the coming days' \
    'remind\ta desktop notification of the coming birthdays' \
    'autostart\tremind at every login, or no longer, or say whether' \
    'export\tthe birthdays as iCalendar, vCards or CSV' \
    'import\tpeople from vCards or a CSV contact export' \
    'recode\tnames typed under a DOS code page into ISO-8859-2' \
    'check\ta damaged list: cut records, impossible dates, duplicates' \
    'deleted\tthe people that the window deleted' \
    'restore\ta deleted person back into the list' \
    'sync\tthe list and a folder of vCards in step' \
    'sync-conflict\tthe conflict command of vdirsyncer' \
    'list\tthe people in the list' 'find\tpeople by name' 'add\ta person added to the list' \
    'edit\ta person of the list changed' 'remove\ta person taken out of the list'
    complete -c solberiantus -n "not __fish_seen_subcommand_from $commands" -a (string unescape -- $row)
end

# the options of each command, and the values they take
set -l with_file upcoming remind autostart export import recode check deleted restore sync list find add edit remove
complete -c solberiantus -n "__fish_seen_subcommand_from $commands" -l help -d 'the command\'s help'
complete -c solberiantus -n "__fish_seen_subcommand_from $with_file" -l file -r -F -d 'the list'
complete -c solberiantus -n '__fish_seen_subcommand_from upcoming remind' -l days -x -d 'days after today'
complete -c solberiantus -n '__fish_seen_subcommand_from upcoming remind' -l date -x -d 'today instead (YYYY-MM-DD)'
complete -c solberiantus -n '__fish_seen_subcommand_from upcoming remind' -l leap-day -x -a 'feb28 mar1' -d '29 February in common years'
complete -c solberiantus -n '__fish_seen_subcommand_from upcoming remind autostart' -l name-days -x -a 'all main off' -d 'name days beside birthdays'
complete -c solberiantus -n '__fish_seen_subcommand_from export' -l name-days -x -a 'main off' -d 'with ics: name days too'
complete -c solberiantus -n '__fish_seen_subcommand_from upcoming list find' -l json -d 'one JSON array'
complete -c solberiantus -n '__fish_seen_subcommand_from add edit' -l nick -x -d 'the nickname'
complete -c solberiantus -n '__fish_seen_subcommand_from add edit' -l born -x -d 'the birthday (YYYY-MM-DD, or --MM-DD)'
complete -c solberiantus -n '__fish_seen_subcommand_from edit' -l first -x -d 'the first name'
complete -c solberiantus -n '__fish_seen_subcommand_from edit' -l last -x -d 'the last name'
complete -c solberiantus -n '__fish_seen_subcommand_from autostart; and not __fish_seen_subcommand_from on off status' -a 'on off status'
complete -c solberiantus -n '__fish_seen_subcommand_from export' -l format -x -a 'ics vcf csv' -d 'the format'
complete -c solberiantus -n '__fish_seen_subcommand_from export' -l vcard-version -x -a '3.0 4.0' -d 'the vCard version'
complete -c solberiantus -n '__fish_seen_subcommand_from export' -s o -r -F -d 'the output file'
complete -c solberiantus -n '__fish_seen_subcommand_from import' -l format -x -a 'vcf csv' -d 'the format'
complete -c solberiantus -n '__fish_seen_subcommand_from import' -l charset -x -a 'UTF-8 UTF-16 windows-1250 ISO-8859-2' -d 'the character set of a CSV file'
complete -c solberiantus -n '__fish_seen_subcommand_from import sync-conflict' -F
complete -c solberiantus -n '__fish_seen_subcommand_from import recode sync' -l dry-run -d 'write nothing'
complete -c solberiantus -n '__fish_seen_subcommand_from recode' -l from -x -a 'cp852 mazovia' -d 'the code page'
complete -c solberiantus -n '__fish_seen_subcommand_from import recode' -l force -d 'even a list that looks otherwise'
complete -c solberiantus -n '__fish_seen_subcommand_from check' -l repair -d 'move a cut record aside'
complete -c solberiantus -n '__fish_seen_subcommand_from sync sync-conflict' -l vdir -x -a '(__fish_complete_directories)' -d 'the folder of vCards'
complete -c solberiantus -n '__fish_seen_subcommand_from sync' -l allow-deletes -d 'the deletes are meant'
complete -c solberiantus -n '__fish_seen_subcommand_from sync' -l merge -d 'pair both sides anew'
