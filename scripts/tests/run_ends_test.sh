#!/usr/bin/env bash
# Nothing a simhost run started outlives it, and every wait obeys a stop.
# The FMC gauge's click starts Navcomputer; when the run ends (its scenario
# done, SIGTERM inside a long "wait" or "hold", or simhost killed outright)
# every program of the run's namespace ends within a few seconds, and a
# command substitution of simhost returns as simhost ends.  A "hold" or
# "wait" past its range is refused before anything runs, with the range.
#
#   run_ends_test.sh SIMHOST SIMROOT
set -uo pipefail
simhost=$1 simroot=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
module="$simroot/Gauges/Gaugepack.gau"
aircraft="Aircraft\\ATR 72-500 Aerovane Pro"

failed=0 passed=0
fail() { echo "FAIL $1"; failed=$((failed + 1)); }
ok() { passed=$((passed + 1)); }

# The processes of this user that run in namespace $1 (their environment
# names it), this script's own shells aside.
in_namespace() {
  local ns=$1 pid
  for pid in $(pgrep -u "$(id -u)" -f "^$simhost|^$simroot/"); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "AV_NAMESPACE=$ns" && echo "$pid"
  done
}

# Waits up to $2 tenths of a second for namespace $1 to hold no program.
namespace_empties() {
  for _ in $(seq 1 "$2"); do
    [ -z "$(in_namespace "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to 30 s for the Navcomputer of namespace $1 to run.
navcomputer_runs() {
  local pid
  for _ in $(seq 1 300); do
    for pid in $(in_namespace "$1"); do
      { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -q Navcomputer && return 0
    done
    sleep 0.1
  done
  return 1
}

host() {  # host SCENARIO: simhost's command line on that scenario
  cmd=("$simhost" --simroot "$simroot" --module "$module" --aircraft "$aircraft" --scenario "$1")
}

# 1. The scenario ends: the run's Navcomputer ends with it, and a command
# substitution returns as simhost ends.
printf 'frames 2\nclick FMC 60 15\nframes 60\nprint var altitude\n' >"$work/click.scn"
export AV_NAMESPACE=runends-a-$$
host "$work/click.scn"
start=$SECONDS
out=$(timeout -k 5 90 "${cmd[@]}" 2>"$work/err")
rc=$?
took=$((SECONDS - start))
if [ "$rc" -ne 0 ] || ! grep -q altitude <<<"$out"; then
  fail "scenario with the FMC click: exit $rc: $(tail -n 3 "$work/err")"
elif [ "$took" -gt 60 ]; then
  fail "the command substitution of simhost took $took s"
else
  ok
fi
namespace_empties "$AV_NAMESPACE" 50 && ok || { fail "after the scenario, still running: $(in_namespace "$AV_NAMESPACE")"; kill -KILL $(in_namespace "$AV_NAMESPACE") 2>/dev/null; }

# 2. SIGTERM inside a long wait or hold: simhost ends by its own road within
# seconds, and so does its Navcomputer.  3. simhost killed outright: its
# Navcomputer ends all the same.
for step in "wait 100000000" "hold FMC 60 15 100000000" "kill wait 100000000"; do
  signal=TERM
  [[ $step == kill* ]] && signal=KILL step=${step#kill }
  printf 'frames 2\nclick FMC 60 15\n%s\n' "$step" >"$work/long.scn"
  export AV_NAMESPACE=runends-b-$RANDOM-$$
  host "$work/long.scn"
  "${cmd[@]}" >"$work/out" 2>"$work/err" &
  pid=$!
  if ! navcomputer_runs "$AV_NAMESPACE"; then
    fail "$step: no Navcomputer started: $(tail -n 3 "$work/err")"
    kill -KILL "$pid"
    continue
  fi
  sleep 2
  kill "-$signal" "$pid"
  ended=""
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
  if [ -z "$ended" ]; then
    fail "$step: simhost still runs 10 s after SIG$signal"
    kill -KILL "$pid"
  else
    ok
  fi
  wait "$pid" 2>/dev/null
  namespace_empties "$AV_NAMESPACE" 100 && ok || {
    fail "$step: after SIG$signal to simhost, still running: $(in_namespace "$AV_NAMESPACE")"
    kill -KILL $(in_namespace "$AV_NAMESPACE") 2>/dev/null
  }
done

# 4. A step past its range is refused before anything runs, naming it.
export AV_NAMESPACE=runends-c-$$
for step in "hold FMC 60 15 9223372036854775807" "hold FMC 60 15 100000001" "wait 100000001" "frames 100000001" \
            "hold FMC 60 15 -1"; do
  printf 'frames 1\n%s\n' "$step" >"$work/range.scn"
  host "$work/range.scn"
  timeout -k 5 60 "${cmd[@]}" >"$work/out" 2>"$work/err"
  rc=$?
  if [ "$rc" -ne 1 ] || ! grep -q "line 2: .*(.*0 to 100000000)" "$work/err" || [ -s "$work/out" ]; then
    fail "\"$step\": exit $rc, $(head -n 2 "$work/err")"
  else
    ok
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
