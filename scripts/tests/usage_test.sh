#!/usr/bin/env bash
# Every script a person runs answers --help with its own usage on standard
# output and exit 0, and refuses a word it cannot use with its usage or the
# reason on standard error and exit 2, both without doing any of its job: no package
# install, no configure, no build, no test run.  The tools that would do the
# job are replaced by stand-ins that leave a mark when called.
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in cmake ctest apt-get dpkg-query sudo ninja Xvfb; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done

failed=0 passed=0
fail() { echo "FAIL $1"; failed=$((failed + 1)); }
for script in run test fly fly-generated cdu-script cockpit-pictures tool bench setup check-self-contained; do
  for call in "--help 0" "-h 0" "no-such-word 2"; do
    set -- $call
    word=$1 want=$2
    rm -f "$work/called"
    PATH="$work/bin:$PATH" timeout 20 bash "$repo/scripts/$script" "$word" >"$work/out" 2>"$work/err"
    rc=$?
    if [ "$rc" -ne "$want" ]; then fail "scripts/$script $word: exit $rc, not $want"; cat "$work/err"; continue; fi
    if [ -e "$work/called" ]; then fail "scripts/$script $word ran: $(cat "$work/called")"; continue; fi
    if [ "$want" -eq 0 ]; then
      head -n 1 "$work/out" | grep -q "^usage: scripts/$script" || { fail "scripts/$script $word: no usage on standard output"; continue; }
      [ ! -s "$work/err" ] || { fail "scripts/$script $word wrote to standard error"; continue; }
    else
      # The reason, naming the word, and the usage.
      grep -q "^[a-z-]*: .*$word" "$work/err" || { fail "scripts/$script $word: no reason naming it on standard error"; continue; }
      grep -q "^usage: scripts/$script" "$work/err" || { fail "scripts/$script $word: no usage on standard error"; continue; }
      [ ! -s "$work/out" ] || { fail "scripts/$script $word wrote to standard output"; continue; }
    fi
    passed=$((passed + 1))
  done
done

# Help wherever it is asked for: after the script's own words, after an
# option that waits for its value, after a word the script refuses.
touch "$work/keys.cdu"
while IFS='|' read -r script words; do
  [ -n "$script" ] || continue
  for help in --help -h; do
    rm -f "$work/called"
    # shellcheck disable=SC2086
    PATH="$work/bin:$PATH" timeout 20 bash "$repo/scripts/$script" $words $help >"$work/out" 2>"$work/err"
    rc=$?
    if [ "$rc" -eq 0 ] && [ ! -e "$work/called" ] && head -n 1 "$work/out" | grep -q "^usage: " && [ ! -s "$work/err" ]; then
      passed=$((passed + 1))
    else
      fail "scripts/$script $words $help: exit $rc, ran: $(head -n 1 "$work/called" 2>/dev/null), said: $(head -n 1 "$work/err")"
    fi
  done
done <<CASES
run|--night 0.5
run|--airport
test|-L navdata -j 4
test|--repeat bogus
test|-R
bench|--benchmark_filter=Cycle
bench|--benchmark_min_time=x
fly|short --verbose
fly-generated|--seed 3
fly-generated|--bogus
cdu-script|$work/keys.cdu --out x.txt
cdu-script|$work/keys.cdu --png-dir
cockpit-pictures|dev
cockpit-pictures|bogus
setup|bogus
check-self-contained|bogus
tool|paxcargo --registry reg.ini
CASES

# Options, long and short, and options with their value missing, are refused
# before any work too: those the script passes on to simhost, ctest, the
# benchmarks, a tool or the key-script runner included.
touch "$work/keys.cdu"
while IFS='|' read -r script words; do
  [ -n "$script" ] || continue
  rm -f "$work/called"
  # shellcheck disable=SC2086
  PATH="$work/bin:$PATH" timeout 20 bash "$repo/scripts/$script" $words >"$work/out" 2>"$work/err"
  rc=$?
  if [ "$rc" -ne 2 ]; then fail "scripts/$script $words: exit $rc, not 2"; continue; fi
  if [ -e "$work/called" ]; then fail "scripts/$script $words ran: $(cat "$work/called")"; continue; fi
  grep -q "scripts/$script\|^[a-z -]*: " "$work/err" || { fail "scripts/$script $words: nothing on standard error"; continue; }
  passed=$((passed + 1))
done <<CASES
run|--bogus
run|-Z
run|--airport
run|--night 0.5 --bogus
run|--airport LFBO stray
run|--night abc
run|--night 7
run|--night nan
run|--frame-ms fast
run|--frame-ms 0
run|--frame-ms 99999999999
run|--cold-and-dark --frame-ms 2.5
run|--screenshot out
run|--window
test|--bogus
test|-Z
test|-L
test|-L flight --no-such-ctest-option
test|-R x stray-word
bench|--bogus
bench|--benchmark_repetitions=abc
bench|--benchmark_repetitions=0
test|--timeout abc
test|--timeout=-5
test|--max-width 99999999999999999
bench|--benchmark_filter=x --benchmark_bogus=1
bench|-Z
fly|short --bogus
fly|short -Z
fly-generated|--seed
fly-generated|--seed x
fly-generated|--count 5 --bogus
tool|paxcargo --bogus
tool|tripsheet -Z
tool|setupdesk --drive
cdu-script|$work/keys.cdu --bogus
cdu-script|$work/keys.cdu --out
cockpit-pictures|dev --bogus
setup|--bogus
check-self-contained|-Z
test|--repeat bogus
test|--repeat until-fail:0
test|--test-output-truncation bogus
test|--no-tests=maybe
test|--stop-time tomorrow
test|-I abc
bench|--benchmark_filter
bench|--benchmark_filter=
bench|--benchmark_min_time=x
bench|--benchmark_min_time=0.5s
bench|--benchmark_format=xml
bench|--benchmark_time_unit=h
bench|--benchmark_list_tests=maybe
bench|--benchmark_context=nokey
bench|--benchmark_out
bench|--v
cockpit-pictures|preview
cockpit-pictures|dev release
cdu-script|--out x.txt
CASES

# Options a script takes pass its check (the stand-ins then refuse the work).
while IFS='|' read -r script words; do
  [ -n "$script" ] || continue
  # shellcheck disable=SC2086
  PATH="$work/bin:$PATH" timeout 20 bash "$repo/scripts/$script" $words >"$work/out" 2>"$work/err"
  if grep -q "unknown option\|needs a \|unexpected word\| takes " "$work/err"; then
    fail "scripts/$script $words refused: $(head -n 1 "$work/err")"
  else
    passed=$((passed + 1))
  fi
done <<CASES
run|--airport LFBO --runway 14R --cold-and-dark --night 0.8
test|-L navdata -j 4 --output-on-failure -E fuzz --timeout=60
test|-R ^fly -j
test|--repeat until-fail:3 --test-output-truncation middle --no-tests=ignore -I 1,5
bench|--benchmark_filter=Cycle --benchmark_repetitions=3 --benchmark_list_tests
bench|--benchmark_min_time=0.5 --benchmark_format=json --benchmark_list_tests=false --benchmark_context=a=b,c=d
tool|paxcargo --drive $work/keys.cdu --registry reg.ini
fly|short --out x --verbose --release
run|--night 0 --frame-ms 1000 --night 1
cdu-script|$work/keys.cdu --out x.txt --png-dir pics --unlinked
fly-generated|--seed 7 --count 3 --jobs 1 --out x
CASES

# A setting from the environment out of its range is refused the same way.
for setting in JOBS=abc JOBS=0 FUZZ_TOTAL_SECONDS=-1 FUZZ_MIN_SECONDS=1e9; do
  rm -f "$work/called"
  env "$setting" PATH="$work/bin:$PATH" timeout 20 bash "$repo/scripts/test" -L x >"$work/out" 2>"$work/err"
  rc=$?
  if [ "$rc" -eq 2 ] && [ ! -e "$work/called" ] && grep -q "^test: ${setting%%=*} takes" "$work/err"; then
    passed=$((passed + 1))
  else
    fail "$setting scripts/test: exit $rc"
  fi
done

# A tool's own usage after its name, without setting up or building it.
for tool in paxcargo tripsheet setupdesk; do
  rm -f "$work/called"
  PATH="$work/bin:$PATH" timeout 20 bash "$repo/scripts/tool" "$tool" --help >"$work/out" 2>"$work/err"
  rc=$?
  if [ "$rc" -eq 0 ] && [ ! -e "$work/called" ] && grep -qi "^usage: $tool \[--simroot DIR\]" "$work/out" && [ ! -s "$work/err" ]; then
    passed=$((passed + 1))
  else
    fail "scripts/tool $tool --help: exit $rc, ran: $(cat "$work/called" 2>/dev/null)"
  fi
done

# A flight's --out without its folder is refused, not an unbound variable.
PATH="$work/bin:$PATH" timeout 20 bash "$repo/scripts/fly" short --out >"$work/out" 2>"$work/err"
rc=$?
if [ "$rc" -eq 2 ] && grep -q -- "--out needs a folder" "$work/err"; then passed=$((passed + 1)); else fail "scripts/fly short --out: exit $rc"; fi

# scripts/tool hands the tool its words (a copy of the scripts in a tree of
# their own, with stand-ins that do the set-up and the build, and a tool
# that prints its folder and words and ends with its drive file's status):
# relative paths from the folder the script was started in, and without a
# display the drive file's steps run, with the picture after them, and the
# tool's exit status is the script's.
fake="$work/fake"
mkdir -p "$fake/scripts" "$fake/build/release/simroot/Aerovane Professional" "$fake/bin" "$work/here/sub"
cp "$repo/scripts/tool" "$repo/scripts/options.bash" "$repo/scripts/setup" "$fake/scripts/"
for t in cmake apt-get dpkg-query sudo; do printf '#!/bin/sh\nexit 0\n' >"$fake/bin/$t"; chmod +x "$fake/bin/$t"; done
for program in Paxcargo Tripsheet Setupdesk; do
  cat >"$fake/build/release/simroot/Aerovane Professional/$program" <<'TOOL'
#!/bin/sh
echo "in $PWD"
for a in "$@"; do echo "word $a"; done
while [ "$#" -gt 0 ]; do [ "$1" = --drive ] && exit "$(cat "$2")"; shift; done
exit 0
TOOL
  chmod +x "$fake/build/release/simroot/Aerovane Professional/$program"
done
echo 1 >"$work/here/sub/failing.txt"
echo 0 >"$work/here/sub/passing.txt"
for tool in paxcargo tripsheet setupdesk; do
  for steps in failing passing; do
    want=1
    [ "$steps" = passing ] && want=0
    (cd "$work/here" && env -u DISPLAY -u WAYLAND_DISPLAY AV_HEADLESS=1 PATH="$fake/bin:$PATH" \
       timeout 60 bash "$fake/scripts/tool" "$tool" --drive "sub/$steps.txt" --registry reg.ini >"$work/out" 2>"$work/err")
    rc=$?
    root="$fake/build/release/simroot"
    if [ "$rc" -eq "$want" ] && grep -qx "in $root/Aerovane Professional" "$work/out" &&
       grep -qx "word $work/here/sub/$steps.txt" "$work/out" && grep -qx "word $work/here/reg.ini" "$work/out" &&
       grep -qx "word $fake/build/release/screenshots/$tool.png" "$work/out"; then
      passed=$((passed + 1))
    else
      fail "AV_HEADLESS=1 scripts/tool $tool --drive sub/$steps.txt: exit $rc, not $want: $(tr '\n' ' ' <"$work/out")"
    fi
  done
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
