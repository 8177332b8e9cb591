# Shared by the scripts that give khal an export (sourced, not run as a test).

# khal_config FILE NAME FOLDER [NAME FOLDER ...]: a configuration of khal with those
# calendars, each a folder of events, the first the default; dates and times written as ISO
# 8601 says, in UTC.
khal_config() {
  local file=$1 default=$2
  shift
  {
    echo "[calendars]"
    while (($# >= 2)); do
      printf '[[%s]]\npath = %s\ntype = calendar\n' "$1" "$2"
      shift 2
    done
    cat <<'EOF'
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
local_timezone = UTC
default_timezone = UTC
EOF
    printf '[default]\ndefault_calendar = %s\n' "$default"
  } > "$file"
}
