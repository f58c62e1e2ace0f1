# Command-line checks the scripts share, sourced by them: every word is
# checked before any work (setup, configure, build, run), so a mistyped
# option costs nothing and says what is wrong.
#
#   check_words NAME "FLAGS" "VALUED" "OPTIONAL" WORD...
#     FLAGS     options that stand alone
#     VALUED    options followed by a value: "-L LABEL", or "--opt=VALUE" for a
#               long one when EQUALS_OK is set; "--out:folder" names what the
#               value is ("--out needs a folder")
#     OPTIONAL  options whose value may follow or be left out (a number: "-j 4", "-j")
#   Prints "NAME: unknown option X" or "NAME: X needs a value" on standard error
#   and returns 2 for the first word it cannot take; returns 0 otherwise.
#   A value is missing when the option is last, is followed by another option
#   (a word starting with "-" that is no number: "--night -0.1" has its value,
#   for check_numbers to judge) or by an empty word.  A word that is no option
#   is refused too ("NAME: unexpected word X").
#
#   EQUALS_OK=1     long options may carry their value after "=" (ctest, Google Benchmark)
#   EQUALS_ONLY=1   with EQUALS_OK: a valued option takes its value only after "="
#                   ("--benchmark_filter=REGEX"; the next word is never its value)
#   FLAG_VALUES=1   with EQUALS_OK: a flag may carry a truth value after "="
#                   (true, false, yes, no, on, off, 1, 0: Google Benchmark's)
#   VALUE_DASH=1    a value may itself start with one "-" (a regular expression for ctest)
#   PLAIN_WORDS=N   up to N words that are no option are the script's own (a flight's name)

av_word_in() {
  local word=$1 list=$2 item
  for item in $list; do [ "$item" = "$word" ] && return 0; done
  return 1
}

av_option_word() {
  [ "${1#-}" != "$1" ] && [ "$1" != - ] && ! [[ "$1" =~ ^-([0-9]+(\.[0-9]*)?|\.[0-9]+)$ ]]
}

check_words() {
  local name=$1 flags=$2 valued=$3 optional=$4 plain=${PLAIN_WORDS:-0}
  shift 4
  while [ "$#" -gt 0 ]; do
    local word=$1
    shift
    if [ "${EQUALS_OK:-}" = 1 ] && [ "${word#--}" != "$word" ] && [ "${word#*=}" != "$word" ]; then
      local key=${word%%=*} value=${word#*=}
      if av_word_in "$key" "$flags"; then
        if [ "${FLAG_VALUES:-}" = 1 ] && av_word_in "$value" "true false yes no on off 1 0"; then continue; fi
        if [ "${FLAG_VALUES:-}" = 1 ]; then
          echo "$name: $key takes true or false (or nothing), not \"$value\"" >&2
        else
          echo "$name: $key takes no value, not \"$value\"" >&2
        fi
        return 2
      fi
      if av_word_in "$key" "$valued $optional"; then
        [ -n "$value" ] && continue
        echo "$name: $key needs a value after \"=\"" >&2
        return 2
      fi
      echo "$name: unknown option $key" >&2
      return 2
    fi
    if av_word_in "$word" "$flags"; then continue; fi
    if [ "${EQUALS_ONLY:-}" = 1 ] && av_word_in "$word" "$valued"; then
      echo "$name: $word needs a value: $word=VALUE" >&2
      return 2
    fi
    local noun=""
    if av_word_in "$word" "$valued"; then noun=value
    else
      local item
      for item in $valued; do [ "${item%%:*}" = "$word" ] && [ "$item" != "$word" ] && noun=${item#*:}; done
    fi
    if [ -n "$noun" ]; then
      if [ "$#" -eq 0 ] || [ -z "$1" ] || { [ "${VALUE_DASH:-}" != 1 ] && av_option_word "$1"; } ||
         [ "${1#--}" != "$1" ]; then
        echo "$name: $word needs a $noun" >&2
        return 2
      fi
      shift
      continue
    fi
    if av_word_in "$word" "$optional"; then
      case "${1:-}" in ''|*[!0-9]*) ;; *) shift ;; esac
      continue
    fi
    if [ "${word#-}" = "$word" ] && [ -n "$word" ] && [ "$plain" -gt 0 ]; then
      plain=$((plain - 1))
      continue
    fi
    case "$word" in
      -*) echo "$name: unknown option $word" >&2 ;;
      *) echo "$name: unexpected word $word" >&2 ;;
    esac
    return 2
  done
  return 0
}

# av_option_values NAME CHECK "SPEC ..." WORD...
#   For each WORD that is an option named by a SPEC ("OPTION:..."), with its
#   value (the next word, or what follows "=" in "--opt=VALUE"), runs
#   CHECK NAME SPEC VALUE and returns 2 at the first check that fails.
av_option_values() {
  local name=$1 check=$2 specs=$3
  shift 3
  while [ "$#" -gt 0 ]; do
    local word=$1 spec
    shift
    for spec in $specs; do
      local option=${spec%%:*} value
      if [ "$word" = "$option" ]; then value=${1-}; shift
      elif [ "${word%%=*}" = "$option" ] && [ "${word#*=}" != "$word" ]; then value=${word#*=}
      else continue
      fi
      "$check" "$name" "$spec" "$value" || return 2
      break
    done
  done
  return 0
}

# av_checked_values CHECK NAME "SPEC ..." WORD...: av_option_values with
# the check first (the checks below are each this with their own).
av_checked_values() {
  local check=$1 name=$2 specs=$3
  shift 3
  av_option_values "$name" "$check" "$specs" "$@"
}

#   check_numbers NAME "OPTION:KIND:LOW:HIGH ..." WORD...
#     The values of the options named (KIND "whole" for a whole number, "number"
#     for a decimal one) must be numbers within LOW and HIGH.  Prints
#     "NAME: OPTION takes ... from LOW to HIGH, not VALUE" on standard error and
#     returns 2 for the first one that is not; returns 0 otherwise.  Run after
#     check_words, which has made sure every such option has its value.
av_number_value() {
  local name=$1 spec=$2 value=$3
  local option=${spec%%:*} rest=${spec#*:}
  local kind=${rest%%:*} bounds=${rest#*:}
  local low=${bounds%%:*} high=${bounds#*:}
  local pattern='^-?[0-9]+$' what="a whole number"
  if [ "$kind" = number ]; then pattern='^-?([0-9]+(\.[0-9]*)?|\.[0-9]+)$'; what="a number"; fi
  if ! [[ "$value" =~ $pattern ]] || [ "${#value}" -gt 18 ] ||
     ! awk -v v="$value" -v lo="$low" -v hi="$high" 'BEGIN { exit !(v + 0 >= lo + 0 && v + 0 <= hi + 0) }'; then
    echo "$name: $option takes $what from $low to $high, not \"$value\"" >&2
    return 2
  fi
}
check_numbers() { av_checked_values av_number_value "$@"; }

#   check_paths NAME "OPTION:KIND ..." WORD...
#     The values of the options named (KIND "folder" or "file") must name a
#     folder or a regular file that is there, relative paths against the
#     current folder.  Prints "NAME: OPTION takes a folder that is there, not
#     "VALUE"" on standard error and returns 2 for the first one that does not;
#     returns 0 otherwise.  Run after check_words.
av_path_value() {
  local name=$1 spec=$2 value=$3
  local option=${spec%%:*} kind=${spec#*:}
  if { [ "$kind" = folder ] && [ ! -d "$value" ]; } || { [ "$kind" = file ] && [ ! -f "$value" ]; }; then
    echo "$name: $option takes a $kind that is there, not \"$value\"" >&2
    return 2
  fi
}
check_paths() { av_checked_values av_path_value "$@"; }

#   check_choices NAME "OPTION:ONE|TWO|... ..." WORD...
#     The values of the options named must be one of the choices.  Prints
#     "NAME: OPTION takes ONE, TWO or ..., not "VALUE"" on standard error and
#     returns 2 for the first one that is not; returns 0 otherwise.
av_choice_value() {
  local name=$1 spec=$2 value=$3
  local option=${spec%%:*} choices=${spec#*:} choice
  local IFS='|'
  for choice in $choices; do [ "$value" = "$choice" ] && return 0; done
  local listed=${choices//|/, }
  echo "$name: $option takes ${listed%, *} or ${listed##*, }, not \"$value\"" >&2
  return 2
}
check_choices() { av_checked_values av_choice_value "$@"; }

#   check_pattern NAME OPTION REGEX WHAT WORD...
#     The values of OPTION must match the extended regular expression REGEX
#     (whole); prints "NAME: OPTION takes WHAT, not "VALUE"" and returns 2
#     for the first one that does not.
av_pattern_option='' av_pattern_regex='' av_pattern_what=''
av_pattern_value() {
  local name=$1 value=$3
  [[ "$value" =~ ^($av_pattern_regex)$ ]] && return 0
  echo "$name: $av_pattern_option takes $av_pattern_what, not \"$value\"" >&2
  return 2
}
check_pattern() {
  local name=$1
  av_pattern_option=$2 av_pattern_regex=$3 av_pattern_what=$4
  shift 4
  av_option_values "$name" av_pattern_value "$av_pattern_option:" "$@"
}

#   help_asked "VALUED" WORD...
#     Returns 0 when -h or --help stands among the words, wherever it
#     stands (also where an option of VALUED, "OPTION" or "OPTION:noun",
#     would take its value: "--out --help" asks for help); the other words
#     after such an option are its value ("-R help" names tests).
help_asked() {
  local valued=$1 item
  shift
  while [ "$#" -gt 0 ]; do
    case "$1" in -h|--help) return 0 ;; esac
    for item in $valued; do
      if [ "${item%%:*}" = "$1" ]; then
        case "${2:-}" in -h|--help) ;; *) shift ;; esac
        break
      fi
    done
    [ "$#" -gt 0 ] && shift
  done
  return 1
}
