#!/usr/bin/env bash
# Every option value of every program is checked before any work: a value
# out of its range, no number, negative, huge or empty, or missing, is
# refused with the reason and the usage on standard error and exit 2, and
# nothing else is done (no instance taken, no window, no file written).  A
# value within range passes; a screenshot of a tool leaves the registry
# store as it was; simhost ends at a stop signal within a frame's time at
# its longest frame.
#
#   option_values_test.sh SIMHOST FLY NAVCOMPUTER CDU_SCRIPT TOOL_FOLDER SIMROOT
set -uo pipefail
simhost=$1 fly=$2 navcomputer=$3 cdu_script=$4 tools=$5 simroot=$6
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
for o in --simroot --out --png-dir; do
  refused "$o needs a value" "$cdu_script" "$work/keys.cdu" "$o" ""
  refused "$o needs a value" "$cdu_script" "$work/keys.cdu" "$o"
done
refused "--simroot needs a folder" "$navcomputer" /fs --simroot ""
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

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
