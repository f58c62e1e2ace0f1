#!/usr/bin/env bash
# Every program's output goes only where it can land, and output that is
# lost fails the run.  A table over every program and every kind of place in
# an output's stead (a regular file where a folder is due, a folder where a
# file is, a FIFO, a device such as /dev/full, a file in a missing folder or
# under a file): each is refused before any work with its reason and exit 2,
# and none waits (a FIFO is never opened).  Standard output on /dev/full
# fails the run (exit 1) with the reason, --help included; so do the key
# screens Navcomputer cannot write to their file.  An AV_NAMESPACE
# that is refused stops the program (exit 1) with the refusal told once,
# naming no other namespace.
#
#   output_places_test.sh SIMHOST FLY NAVCOMPUTER CDU_SCRIPT TOOL_FOLDER SIMROOT FLIGHTGEN
set -uo pipefail
simhost=$1 fly=$2 navcomputer=$3 cdu_script=$4 tools=$5 simroot=$6 flightgen=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export AV_NAMESPACE=outplaces-$$ QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
module="$simroot/Gauges/Gaugepack.gau"
aircraft="Aircraft\\ATR 72-500 Aerovane Pro"
printf 'cycles 1\n' >"$work/keys.cdu"
printf 'screen\n' >"$work/screen.cdu"
printf 'keys keys.cdu\nstart 53.61823 9.96371 50.2 53\nend time 60\n' >"$work/t.flight"
touch "$work/file"
mkdir -p "$work/folder"
mkfifo "$work/fifo"
ln -s "$work/fifo" "$work/link-to-fifo"

failed=0 passed=0
fail() { echo "FAIL $1"; failed=$((failed + 1)); }

# ends WANT_EXIT WANT_TEXT PROGRAM ARGS...: the run ends within 20 s with that
# exit status and WANT_TEXT on standard error.
ends() {
  local want_rc=$1 want=$2
  shift 2
  local start=$SECONDS
  timeout -k 5 20 "$@" >"$work/out" 2>"$work/err" </dev/null
  local rc=$? call="${*##*/}"
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then fail "$call: still running after 20 s"; return; fi
  if [ "$rc" -ne "$want_rc" ]; then fail "$call: exit $rc, not $want_rc: $(head -n 2 "$work/err")"; return; fi
  grep -qF -- "$want" "$work/err" || { fail "$call: no \"$want\" on standard error: $(head -n 2 "$work/err")"; return; }
  passed=$((passed + 1))
  : $((SECONDS - start))
}

# The table: PLACE|AS A FOLDER|AS A FILE, what each kind of output refuses
# there (empty: the place is taken).
places=(
  "$work/file|is a regular file, not a folder|"
  "$work/folder||is a folder, not a regular file"
  "$work/fifo|is a FIFO, not a folder|is a FIFO, not a regular file"
  "$work/link-to-fifo|is a FIFO, not a folder|is a FIFO, not a regular file"
  "/dev/full|is a device, not a folder|is a device, not a regular file"
  "$work/missing/out||lies in a folder that is not there"
  "$work/file/out|which is a regular file, not a folder|which is a regular file, not a folder"
  "$work/fifo/out|which is a FIFO, not a folder|which is a FIFO, not a folder"
)
# Output folders: fly's and flightgen's --out, simhost's --screenshot; output
# files: cdu_script's --out, a tool's --screenshot, the screens of the key
# script Navcomputer plays at its start (AV_CDU_KEYS_OUT) and its cycle trace
# (AV_NC_TRACE).
for program in fly flightgen simhost cdu_script Paxcargo Setupdesk Tripsheet Navcomputer Navcomputer-trace; do
  kind=2
  case $program in
    Navcomputer) base=(env AV_CDU_KEYS="$work/keys.cdu" "$navcomputer" AV_CDU_KEYS_OUT) kind=3 ;;
    Navcomputer-trace) base=(env AV_CDU_KEYS= "$navcomputer" AV_NC_TRACE) kind=3 ;;
    fly) base=("$fly" "$work/t.flight" --simroot "$simroot" --out) ;;
    flightgen) base=("$flightgen" --seed 1 --count 1 --simroot "$simroot" --out) ;;
    simhost) base=("$simhost" --simroot "$simroot" --module "$module" --aircraft "$aircraft" --screenshot) ;;
    cdu_script) base=("$cdu_script" "$work/keys.cdu" --out) kind=3 ;;
    *) base=("$tools/$program" --simroot "$simroot" --screenshot) kind=3 ;;
  esac
  for row in "${places[@]}"; do
    place=${row%%|*}
    why=$(cut -d'|' -f"$kind" <<<"$row")
    [ -n "$why" ] || continue
    [[ $why == is* ]] && why="${base[-1]} \"$place\" $why"
    if [[ $program == Navcomputer* ]]; then
      ends 2 "$why" "${base[@]:0:2}" "${base[3]}=$place" "${base[2]}"
    else
      ends 2 "$why" "${base[@]}" "$place"
    fi
  done
done
[ ! -e "$work/missing" ] || fail "a refused output made its folder"

# Standard output lost: the run fails with the reason.
full() {  # full WANT_EXIT PROGRAM ARGS...: standard output on /dev/full
  local want_rc=$1
  shift
  timeout -k 5 60 "$@" >/dev/full 2>"$work/err" </dev/null
  local rc=$? call="${*##*/}"
  if [ "$rc" -ne "$want_rc" ]; then fail "$call >/dev/full: exit $rc, not $want_rc: $(head -n 2 "$work/err")"; return; fi
  grep -q "cannot write the standard output" "$work/err" ||
    { fail "$call >/dev/full: no reason on standard error: $(head -n 2 "$work/err")"; return; }
  passed=$((passed + 1))
}
for program in "$simhost" "$fly" "$flightgen" "$cdu_script" "$tools/Paxcargo" "$tools/Setupdesk" "$tools/Tripsheet"; do
  full 1 "$program" --help
done
full 1 "$simhost" --list-gauges "$module"
full 1 "$cdu_script" "$work/screen.cdu"
full 1 "$cdu_script" "$work/screen.cdu" --unlinked
full 1 "$flightgen" --seed 1 --count 1 --simroot "$simroot" --out "$work/gen"

# A flight's record that cannot be written (a folder where its log goes):
# the verdict, last, says so and the run fails.
mkdir -p "$work/flown/t.csv"
timeout -k 5 240 "$fly" "$work/t.flight" --simroot "$simroot" --out "$work/flown" >"$work/out" 2>"$work/err" </dev/null
rc=$?
if [ "$rc" -ne 1 ] || ! tail -n 1 "$work/out" | grep -q "^fly t: FAIL cannot write \"$work/flown/t.csv\": "; then
  fail "fly with a folder in its log's place: exit $rc, not 1: $(tail -n 2 "$work/out") $(head -n 2 "$work/err")"
else
  passed=$((passed + 1))
fi

# The key script's screens lost on the way to their file (past the largest
# file this run may write, 700 KiB: the program's own state takes 640):
# Navcomputer ends, failed, saying why.
printf 'screen\n%.0s' $(seq 1 2500) >"$work/screens.cdu"
AV_CDU_KEYS="$work/screens.cdu" AV_CDU_KEYS_OUT="$work/screens.txt" timeout -k 5 60 \
  bash -c 'ulimit -f 700 && trap "" XFSZ && exec "$0" /fs' "$navcomputer" >"$work/out" 2>"$work/err" </dev/null
rc=$?
if [ "$rc" -ne 1 ] || ! grep -q "cannot write AV_CDU_KEYS_OUT \"$work/screens.txt\": " "$work/err"; then
  fail "Navcomputer's key screens past the file size limit: exit $rc, not 1: $(head -n 2 "$work/err")"
else
  passed=$((passed + 1))
fi

# A refused namespace stops every program at once, told once.
for program in cdu_script simhost Navcomputer Tripsheet; do
  case $program in
    cdu_script) cmd=("$cdu_script" "$work/keys.cdu") ;;
    simhost) cmd=("$simhost" --simroot "$simroot") ;;
    Navcomputer) cmd=("$navcomputer" /fs) ;;
    Tripsheet) cmd=("$tools/Tripsheet" --simroot "$simroot") ;;
  esac
  AV_NAMESPACE='bad name' timeout -k 5 20 "${cmd[@]}" >"$work/out" 2>"$work/err" </dev/null
  rc=$?
  if [ "$rc" -ne 1 ]; then fail "$program in namespace 'bad name': exit $rc, not 1: $(head -n 2 "$work/err")"; continue; fi
  if [ "$(grep -c 'AV_NAMESPACE "bad name"' "$work/err")" -ne 1 ] || grep -q '#' "$work/err" || [ "$(wc -l <"$work/err")" -ne 1 ]; then
    fail "$program in namespace 'bad name': not one refusal naming it: $(cat "$work/err")"
    continue
  fi
  passed=$((passed + 1))
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
