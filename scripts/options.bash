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
      local key=${word%%=*}
      if av_word_in "$key" "$valued $optional $flags"; then continue; fi
      echo "$name: unknown option $key" >&2
      return 2
    fi
    if av_word_in "$word" "$flags"; then continue; fi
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
check_numbers() {
  local name=$1 specs=$2
  shift 2
  av_option_values "$name" av_number_value "$specs" "$@"
}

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
check_paths() {
  local name=$1 specs=$2
  shift 2
  av_option_values "$name" av_path_value "$specs" "$@"
}
