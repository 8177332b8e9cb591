# bash completion for solberiantus: its commands, their options and the values they take.
# Installed as share/bash-completion/completions/solberiantus, loaded on first use.

_solberiantus() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local commands="upcoming remind autostart export import recode check deleted restore sync
                  sync-conflict list find add edit remove"
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
    return
  fi
  local command=${COMP_WORDS[1]} options
  case $command in
    upcoming) options="--days --date --leap-day --name-days --json --file" ;;
    remind) options="--days --date --leap-day --name-days --file" ;;
    autostart) options="--name-days --file" ;;
    export) options="--format --vcard-version --name-days -o --file" ;;
    import) options="--format --charset --dry-run --force --file" ;;
    recode) options="--from --dry-run --force --file" ;;
    check) options="--repair --file" ;;
    sync) options="--vdir --dry-run --allow-deletes --merge --file" ;;
    sync-conflict) options="--vdir" ;;
    deleted | restore | remove) options="--file" ;;
    list | find) options="--json --file" ;;
    add) options="--nick --born --file" ;;
    edit) options="--first --last --nick --born --file" ;;
    *) return ;;
  esac
  # the value of the option before the cursor
  case $prev in
    --format)
      if [[ $command == import ]]; then
        mapfile -t COMPREPLY < <(compgen -W "vcf csv" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -W "ics vcf csv" -- "$cur")
      fi
      return ;;
    --leap-day) mapfile -t COMPREPLY < <(compgen -W "feb28 mar1" -- "$cur"); return ;;
    --name-days) mapfile -t COMPREPLY < <(compgen -W "all main off" -- "$cur"); return ;;
    --from) mapfile -t COMPREPLY < <(compgen -W "cp852 mazovia" -- "$cur"); return ;;
    --vcard-version) mapfile -t COMPREPLY < <(compgen -W "3.0 4.0" -- "$cur"); return ;;
    --file | -o) compopt -o filenames; mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    --vdir) compopt -o filenames; mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
    --days | --date | --born | --first | --last | --nick) return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options --help" -- "$cur")
    return
  fi
  case $command in
    autostart) ((COMP_CWORD == 2)) && mapfile -t COMPREPLY < <(compgen -W "on off status" -- "$cur") ;;
    import | sync-conflict) compopt -o filenames; mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
  esac
}
complete -F _solberiantus solberiantus
