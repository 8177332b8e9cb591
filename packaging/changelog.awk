# Turns NEWS.md into a Debian changelog on standard output: each "## VERSION (DATE)"
# heading an entry, each "- " item a "  * " item, lines indented by two blanks its
# continuation. Usage: awk -v package=NAME -v maintainer='Name <address>' -f changelog.awk NEWS.md
function finish() {
  if (version != "") printf "\n -- %s  %s\n", maintainer, stamp
}
/^## / {
  if (!match($0, /^## [0-9][0-9A-Za-z.+~]* \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/)) {
    print "changelog.awk: line " NR ": not '## VERSION (YYYY-MM-DD)': " $0 > "/dev/stderr"
    failed = 1
    exit 1
  }
  finish()
  if (version != "") print ""
  version = $2
  date = substr($3, 2, 10)
  # The date is digits and dashes only (checked above), so it is safe on date's command line.
  command = "date -u -R -d " date
  command | getline stamp
  close(command)
  printf "%s (%s) unstable; urgency=medium\n\n", package, version
  next
}
version == "" { next }  # the file's own heading and introduction
/^- / { print "  * " substr($0, 3); next }
/^  [^ ]/ { print "    " substr($0, 3); next }
/^$/ { next }
{
  print "changelog.awk: line " NR ": neither an item nor its continuation: " $0 > "/dev/stderr"
  failed = 1
  exit 1
}
END {
  if (failed) exit 1
  if (version == "") { print "changelog.awk: no version in " FILENAME > "/dev/stderr"; exit 1 }
  finish()
}
