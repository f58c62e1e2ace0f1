#!/usr/bin/env bash
# A stop of a script ends the programs it started.  Each script runs in a
# planted copy of the tree whose build holds stand-ins (each starts a child
# of its own and waits: a flight, a simhost, the tests, a fuzzer, a
# benchmark, the build itself); a SIGTERM, SIGINT or SIGHUP to the script while a stand-in runs
# ends the script within seconds with 128 + the signal, and no process it
# started is left.
#
#   script_stops_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo

# The planted tree: the scripts as they are, the setup, the check of the
# tree and the build tools as stand-ins that do nothing.
mkdir -p "$repo/scripts" "$repo/gaugepack/gauges/tests" "$work/bin"
for s in fly fly-generated run test bench cockpit-pictures options.bash children.bash; do
  cp "$source_dir/scripts/$s" "$repo/scripts/"
done
printf '#!/usr/bin/env bash\nexit 0\n' >"$repo/scripts/setup"
cp "$repo/scripts/setup" "$repo/scripts/check-self-contained"
touch "$repo/gaugepack/gauges/tests/cockpit.scn" "$work/t.flight"
cat >"$work/stand-in" <<'STANDIN'
#!/usr/bin/env bash
# A program of the build: it starts a child and waits (a flight under way);
# flightgen names two flights, the build tools do nothing (the build waits
# too with STOPS_BUILD_WAITS set).
case ${0##*/} in
  cmake) [ -n "${STOPS_BUILD_WAITS:-}" ] && [ "$1" = --build ] || exit 0 ;;
  ctest) [ -z "${STOPS_CTEST_PASSES:-}" ] || exit 0 ;;
  flightgen)
    while [ "$#" -gt 0 ] && [ "$1" != --out ]; do shift; done
    touch "$2/g_1.flight" "$2/g_1.cdu" "$2/g_2.flight" "$2/g_2.cdu"
    printf 'g_1\ng_2\n'
    exit 0 ;;
esac
echo "${0##*/}" >>"$STOPS_DIR/started"
sleep 1000 &
sleep 1000
STANDIN
chmod +x "$work/stand-in"
ln -s "$work/stand-in" "$work/bin/cmake"
ln -s "$work/stand-in" "$work/bin/ctest"
for p in dev/simhost/fly release/simhost/fly release/simhost/flightgen release/simhost/simhost dev/simhost/simhost \
         release/benchmarks/bench_one fuzz/fuzzers/fuzz_one fuzz/fuzzers/fuzz_two; do
  mkdir -p "$(dirname "$repo/build/$p")"
  ln -s "$work/stand-in" "$repo/build/$p"
done
export PATH="$work/bin:$PATH" STOPS_DIR=$work JOBS=2 AV_JOBS=1 AV_HEADLESS=1 AV_STOP_GRACE=5
unset DISPLAY

failed=0 passed=0
fail() { echo "FAIL $1"; failed=$((failed + 1)); }

# The processes of this user whose environment bears the mark $1.
marked() {
  grep -lsxz "STOPS_MARK=$1" /proc/[0-9]*/environ | sed 's|^/proc/\([0-9]*\)/environ$|\1|'
}

# stops SIGNAL STAND-IN SCRIPT ARGS...: the script, once the stand-in runs,
# is sent the signal; it ends with 128 + the signal and leaves nothing.
stops() {
  local signal=$1 standin=$2 script=$3 mark="stops-$$-$RANDOM"
  shift 3
  local call="$script $* (SIG$signal)"
  : >"$work/started"
  # Started as a job of its own: a script started in the background of
  # another would take no SIGINT.
  set -m
  STOPS_MARK=$mark bash "$repo/scripts/$script" "$@" </dev/null >"$work/out" 2>&1 &
  local pid=$!
  set +m
  local i
  for i in $(seq 1 200); do grep -qx "$standin" "$work/started" && break; sleep 0.1; done
  if ! grep -qx "$standin" "$work/started"; then
    fail "$call: $standin never started: $(tail -n 3 "$work/out")"
    kill -KILL $(marked "$mark") "$pid" 2>/dev/null
    return
  fi
  sleep 0.5
  kill "-$signal" "$pid"
  local ended=""
  for i in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
  if [ -z "$ended" ]; then
    fail "$call: the script still runs 20 s after the signal"
    kill -KILL $(marked "$mark") "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return
  fi
  wait "$pid"
  local rc=$? want=$((128 + $(kill -l "$signal")))
  local left
  left=$(marked "$mark")
  if [ -n "$left" ]; then
    fail "$call: left running: $(ps -o pid=,args= -p "$(paste -sd, <<<"$left")" | paste -sd';')"
    kill -KILL $left 2>/dev/null
  elif [ "$rc" -ne "$want" ]; then
    fail "$call: exit $rc, not $want: $(tail -n 3 "$work/out")"
  else
    passed=$((passed + 1))
  fi
}

for signal in TERM INT HUP; do stops "$signal" fly fly "$work/t.flight"; done
stops TERM fly fly-generated --count 2 --jobs 2 --out "$work/generated"
stops TERM simhost run
stops TERM simhost cockpit-pictures
stops TERM bench_one bench
stops TERM ctest test -R anything
STOPS_BUILD_WAITS=1 stops TERM cmake fly "$work/t.flight"
STOPS_BUILD_WAITS=1 stops INT cmake fly-generated --count 2 --out "$work/generated"
STOPS_BUILD_WAITS=1 stops TERM cmake test
STOPS_CTEST_PASSES=1 stops INT fuzz_one test

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
