#!/usr/bin/env bash
# Every option value of every program is checked before any work: a value
# out of its range, no number, negative, huge or empty, or missing, is
# refused with the reason and the usage on standard error and exit 2, and
# nothing else is done (no instance taken, no window, no file written).  A
# value within range passes; a screenshot of a tool leaves the registry
# store as it was; simhost ends at a stop signal within a frame's time at
# its longest frame.
#
# Then a table over every option of every program and script that takes a
# value: each bad value alone, before a good one and after it, and the
# option given no value before another option, is refused naming the option
# with the reason, and nothing runs (no file written, no build started).
#
#   option_values_test.sh SIMHOST FLY NAVCOMPUTER CDU_SCRIPT TOOL_FOLDER SIMROOT FLIGHTGEN
set -uo pipefail
simhost=$1 fly=$2 navcomputer=$3 cdu_script=$4 tools=$5 simroot=$6 flightgen=$7
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export AV_NAMESPACE=optvals-$$ QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
module="$simroot/Gauges/Gaugepack.gau"
touch "$work/keys.cdu" "$work/flight.txt"

failed=0 passed=0
fail() { echo "FAIL $1"; failed=$((failed + 1)); }

# refused WANT PROGRAM ARGS...: exit 2, the reason (WANT) and a usage line on
# standard error, nothing on standard output.
refused() {
  local want=$1
  shift
  timeout 30 "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  local call="${*##*/}"
  if [ "$rc" -ne 2 ]; then fail "$call: exit $rc, not 2"; head -n 3 "$work/err"; return; fi
  grep -q -- "$want" "$work/err" || { fail "$call: no \"$want\" on standard error: $(head -n 1 "$work/err")"; return; }
  grep -q "^usage: " "$work/err" || { fail "$call: no usage on standard error"; return; }
  [ ! -s "$work/out" ] || { fail "$call wrote to standard output"; return; }
  passed=$((passed + 1))
}

# simhost: numbers out of range, no numbers, negative, huge, empty; every
# option that takes a value, empty or missing.
for v in abc 7 nan inf -0.5 1e3 "" 0.5x " 1"; do
  refused "night" "$simhost" --module "$module" --aircraft "Aircraft\\ATR 72-500 Aerovane Pro" --night "$v"
done
for v in fast -5 0 1001 99999999999 1.5 "" 2147483648; do
  refused "frame-ms" "$simhost" --module "$module" --aircraft "Aircraft\\ATR 72-500 Aerovane Pro" --frame-ms "$v"
done
for o in --list-gauges --module --panel --aircraft --scenario --frame-ms --screenshot --night --airport --runway --simroot; do
  refused "$o needs a value" "$simhost" "$o" ""
  refused "$o needs a value" "$simhost" --trace "$o"
  refused "$o needs a value" "$simhost" "$o" --trace
done
refused "night" "$simhost" --night=abc --list-gauges "$module"
# In range they pass the check (the gauge table is listed).
if timeout 60 "$simhost" --night 0.8 --frame-ms 1000 --list-gauges "$module" >"$work/out" 2>"$work/err" &&
   grep -q "^slot " "$work/out"; then
  passed=$((passed + 1))
else
  fail "simhost --night 0.8 --frame-ms 1000 --list-gauges: $(head -n 2 "$work/err")"
fi

# fly, the key-script runner, Navcomputer's own option.
for o in --simroot --out; do
  refused "$o needs a folder" "$fly" "$work/flight.txt" "$o" ""
  refused "$o needs a folder" "$fly" "$work/flight.txt" "$o"
done
for o in --simroot --out --png-dir --batch; do
  refused "$o needs a value" "$cdu_script" "$work/keys.cdu" "$o" ""
  refused "$o needs a value" "$cdu_script" "$work/keys.cdu" "$o"
done
refused "--simroot needs a folder" "$navcomputer" /fs --simroot ""
# The key-script runner's failures and errors: on standard error, each
# naming the script's file and its line (the screens keep their own record).
printf 'expect line 1 nothing\nscreen one\nno-such-command here\n' >"$work/faults.cdu"
timeout 120 "$cdu_script" "$work/faults.cdu" >"$work/out" 2>"$work/err"
rc=$?
if [ "$rc" -eq 2 ] && grep -qF "$work/faults.cdu:1: FAIL line 1 is" "$work/err" &&
   grep -qF "$work/faults.cdu:3: ERROR unknown command: no-such-command" "$work/err"; then
  passed=$((passed + 1))
else
  fail "cdu_script faults.cdu: exit $rc, standard error: $(head -n 2 "$work/err" | tr '\n' ' ')"
fi
refused "--simroot needs a folder" "$navcomputer" --simroot

# The tools: every option empty or missing, the missing value named.
# The simulator root's store, its folder named outright ("%ROOT%" is the
# store's own folder).
sed "s|%ROOT%|$simroot|" "$simroot/registry.ini" >"$work/registry.ini"
for tool in Paxcargo Setupdesk Tripsheet; do
  for o in --simroot --registry --screenshot --drive; do
    refused "$o needs a value" "$tools/$tool" --registry "$work/registry.ini" "$o" ""
    refused "$o needs a value" "$tools/$tool" --registry "$work/registry.ini" "$o"
  done
  # A screenshot changes nothing in the registry store.
  before=$(cat "$work/registry.ini")
  if (cd "$tools" && timeout 60 "./$tool" --simroot "$simroot" --registry "$work/registry.ini" \
        --screenshot "$work/$tool.png" >/dev/null 2>"$work/err") && [ -s "$work/$tool.png" ] &&
     [ "$before" = "$(cat "$work/registry.ini")" ]; then
    passed=$((passed + 1))
  else
    fail "$tool --screenshot: no picture, or the registry store changed: $(diff <(echo "$before") "$work/registry.ini" | head -n 3)"
  fi
done

# A stop signal ends simhost within its longest frame (1000 ms) and a
# little: serving the module with no scenario and no window.
"$simhost" --simroot "$simroot" --module "$module" --aircraft "Aircraft\\ATR 72-500 Aerovane Pro" --model \
  --frame-ms 1000 >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 1 100); do grep -q "flight starts" "$work/err" && break; sleep 0.2; done
sleep 2
kill -TERM "$pid"
ended=""
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
if [ -n "$ended" ]; then
  passed=$((passed + 1))
else
  fail "simhost --frame-ms 1000 still runs 5 s after SIGTERM"
  kill -KILL "$pid"
fi
wait "$pid" 2>/dev/null

# The table: PROGRAM|OPTION|GOOD|BAD... (bad values blank-separated, "''"
# an empty one).  Each program line's base words come first (BASE_<name>);
# a run on a refused value would write $work/ran, which must not appear.
aircraft="Aircraft\\ATR 72-500 Aerovane Pro"
printf 'frames 1\n' >"$work/ok.scn"
printf 'close\n' >"$work/steps.txt"
mkdir -p "$work/folder"
for_program() {  # NAME: the program and its base words into "cmd"
  case "$1" in
    simhost) cmd=("$simhost" --simroot "$simroot" --module "$module" --aircraft "$aircraft" --screenshot "$work/ran") ;;
    fly) cmd=("$fly" "$work/flight.txt" --simroot "$simroot" --out "$work/ran") ;;
    flightgen) cmd=("$flightgen" --seed 1 --count 1 --simroot "$simroot" --out "$work/ran") ;;
    Navcomputer) cmd=("$navcomputer" /fs) ;;
    cdu_script) cmd=("$cdu_script" "$work/keys.cdu" --out "$work/ran") ;;
    Paxcargo|Setupdesk|Tripsheet) cmd=("$tools/$1" --registry "$work/registry.ini" --screenshot "$work/ran") ;;
  esac
}
# refused_everywhere NAME OPTION GOOD BAD: alone, before and after GOOD.
refused_everywhere() {
  local name=$1 option=$2 good=$3 bad=$4 form
  for_program "$name"
  for form in alone before after; do
    local words=()
    case $form in
      alone) words=("$option" "$bad") ;;
      before) words=("$option" "$bad" "$option" "$good") ;;
      after) words=("$option" "$good" "$option" "$bad") ;;
    esac
    rm -rf "$work/ran"
    refused "$option" "${cmd[@]}" "${words[@]}"
    [ ! -e "$work/ran" ] || fail "$name $option \"$bad\" ($form): ran"
  done
}
while IFS='|' read -r name option good bads; do
  [ -n "$name" ] || continue
  eval "bad_values=($bads)"
  for bad in "${bad_values[@]}"; do refused_everywhere "$name" "$option" "$good" "$bad"; done
  # No value before another option: the option is named, not the next one taken.
  for_program "$name"
  rm -rf "$work/ran"
  refused "$option needs a" "${cmd[@]}" "$option" --simroot "$simroot"
  [ ! -e "$work/ran" ] || fail "$name $option with no value: ran"
done <<TABLE
simhost|--frame-ms|20|0 abc 1001 ''
simhost|--night|0.2|nan 3 -0.1 ''
simhost|--module|$module|$work/none.gau $work
simhost|--panel|$simroot/$aircraft/panel/panel.cfg|$work/none.cfg
simhost|--scenario|$work/ok.scn|$work/none.scn
simhost|--simroot|$simroot|$work/none $work/ok.scn
simhost|--list-gauges|$module|$work/none.gau
fly|--simroot|$simroot|$work/none ''
flightgen|--seed|4|abc -1 99999999999999999999
flightgen|--count|3|0 -3 10001
flightgen|--first|2|abc 1000001
flightgen|--simroot|$simroot|$work/none
Navcomputer|--simroot|$simroot|$work/none $work/ok.scn
cdu_script|--simroot|$simroot|$work/none
Paxcargo|--simroot|$simroot|$work/none
Paxcargo|--drive|$work/steps.txt|$work/none.txt $work
Setupdesk|--simroot|$simroot|$work/none
Setupdesk|--drive|$work/steps.txt|$work/none.txt
Tripsheet|--simroot|$simroot|$work/none
Tripsheet|--drive|$work/steps.txt|$work/none.txt
TABLE
# Options whose values are judged for what they name (the database's
# airports, the root's aircraft): each value given, the bad one named.
for_program simhost
while IFS='|' read -r bad option good order; do
  [ -n "$bad" ] || continue
  rm -rf "$work/ran"
  if [ "$order" = before ]; then words=("$option" "$bad" "$option" "$good"); else words=("$option" "$good" "$option" "$bad"); fi
  timeout 60 "${cmd[@]}" "${words[@]}" >"$work/out" 2>"$work/err"
  rc=$?
  if [ "$rc" -ne 0 ] && grep -q -- "$option" "$work/err" && grep -qF -- "$bad" "$work/err" && [ ! -e "$work/ran" ]; then
    passed=$((passed + 1))
  else
    fail "simhost ${words[*]}: exit $rc, ran $([ -e "$work/ran" ] && echo yes): $(head -n 1 "$work/err")"
  fi
done <<TABLE
ZZZZ|--airport|EDDH|before
ZZZZ|--airport|EDDH|after
99X|--runway|23|before
99X|--runway|23|after
Aircraft\None|--aircraft|$aircraft|before
Aircraft\None|--aircraft|$aircraft|after
TABLE

# The scripts, on stand-ins of the tools that would do their work: every
# value checked wherever it stands, nothing set up, configured or built.
mkdir -p "$work/bin"
for t in cmake ctest apt-get dpkg-query sudo ninja Xvfb; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 1\n' "$t" "$work" >"$work/bin/$t"
  chmod +x "$work/bin/$t"
done
script_refused() {  # WANT SCRIPT WORDS...
  local want=$1 script=$2
  shift 2
  rm -f "$work/called"
  PATH="$work/bin:$PATH" timeout 20 bash "$repo/scripts/$script" "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  if [ "$rc" -ne 2 ] || [ -e "$work/called" ] || ! grep -q -- "$want" "$work/err" || [ -s "$work/out" ]; then
    fail "scripts/$script $*: exit $rc, ran: $(head -n 1 "$work/called" 2>/dev/null), said: $(head -n 1 "$work/err")"
  else
    passed=$((passed + 1))
  fi
}
while IFS='|' read -r script lead option good bads; do
  [ -n "$script" ] || continue
  eval "bad_values=($bads)"
  eval "lead_words=($lead)"
  for bad in "${bad_values[@]}"; do
    script_refused "$option" "$script" "${lead_words[@]}" "$option" "$bad"
    script_refused "$option" "$script" "${lead_words[@]}" "$option" "$bad" "$option" "$good"
    script_refused "$option" "$script" "${lead_words[@]}" "$option" "$good" "$option" "$bad"
  done
  script_refused "$option needs a" "$script" "${lead_words[@]}" "$option" --verbose
done <<TABLE
run||--night|0.5|-0.1 nan 3 abc ''
run||--frame-ms|20|0 abc -5 1001 ''
run||--airport|EDDH|''
run||--runway|23|''
fly|short|--out|$work/x|''
fly-generated||--seed|4|abc -1 1.5 ''
fly-generated||--count|3|0 -3 abc ''
fly-generated||--jobs|2|0 abc ''
fly-generated||--out|$work/x|''
tool|paxcargo|--simroot|$work|$work/none ''
tool|tripsheet|--drive|$work/keys.cdu|$work/none.txt ''
tool|setupdesk|--registry|reg.ini|''
tool|paxcargo|--screenshot|p.png|''
cdu-script|$work/keys.cdu|--simroot|$work|$work/none ''
cdu-script|$work/keys.cdu|--out|x.txt|''
cdu-script|$work/keys.cdu|--png-dir|pics|''
test||--timeout|60|abc -5 ''
test||--max-width|80|0 abc ''
test||--repeat|until-fail:2|bogus until-fail:0 until-fail: 3 ''
test||--test-output-truncation|tail|bogus ''
test||--no-tests|error|maybe ''
test||-I|1,5|abc ''
TABLE
# The benchmarks' options, their values after "=" only.
while IFS='|' read -r option good bads; do
  [ -n "$option" ] || continue
  eval "bad_values=($bads)"
  for bad in "${bad_values[@]}"; do
    script_refused "$option" bench "$option=$bad"
    script_refused "$option" bench "$option=$bad" "$option=$good"
    script_refused "$option" bench "$option=$good" "$option=$bad"
  done
  script_refused "$option needs a value" bench "$option"
  script_refused "$option needs a value" bench "$option=$good" "$option"
  script_refused "$option needs a value" bench "$option" "$good"
done <<TABLE
--benchmark_repetitions|3|abc 0 ''
--benchmark_min_time|0.5|x 0.5s -1 ''
--benchmark_min_warmup_time|1|x ''
--benchmark_filter|Cycle|''
--benchmark_format|json|xml ''
--benchmark_out_format|csv|xml ''
--benchmark_time_unit|ms|h ''
--benchmark_color|auto|maybe ''
--benchmark_context|a=b|nokey ''
--benchmark_out|out.json|''
--v|1|abc 11 ''
TABLE

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
