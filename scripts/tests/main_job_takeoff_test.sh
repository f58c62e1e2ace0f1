#!/usr/bin/env bash
# The main job's own command takes off: scripts/run, as written, runs in a
# copy of the repository's layout whose release build is the tree under test
# (simhost and the laid-out simulator root), with the set-up and the build
# stood in for, and headless, so that it runs its scenario file.  That
# scenario is the pilot's take-off: the control stand opened, both power
# levers dragged from ground idle to the ramp on the stand's picture, the
# brakes let go as the levers pass 0.2, and the aircraft rolls (80 kt after
# 15 s), rotates, lifts off and climbs away.
#   main_job_takeoff_test.sh SIMHOST SIMROOT
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
simhost=$1 simroot=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts" "$work/bin" "$work/build/release/simhost"
cp "$repo/scripts/run" "$repo"/scripts/*.bash "$work/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/scripts/setup"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
chmod +x "$work/bin/cmake"
ln -s "$simhost" "$work/build/release/simhost/simhost"
ln -s "$simroot" "$work/build/release/simroot"
cat >"$work/scripts/demo.scenario" <<'SCENARIO'
frames 10
wait 2000
open 21
frames 5
print var airspeed
expect var on_ground == 1
# Both power levers (the area between their grips moves the pair) taken at
# their grips at ground idle and carried to full travel, as a drag on the
# stand: 432 pixels of the hand are the whole of the levers' travel.
press CSTD 320 554
move 320 400
move 320 250
move 320 120
release
wait 15000
print var airspeed
expect var airspeed > 80
wait 25000
print var airspeed
print var height_above_ground
expect var on_ground == 0
expect var height_above_ground > 30
wait 20000
print var height_above_ground
expect var height_above_ground > 300
SCENARIO

cd "$work"
PATH="$work/bin:$PATH" AV_HEADLESS=1 bash scripts/run >"$work/out" 2>"$work/err"
rc=$?
cat "$work/out"
if [ "$rc" -ne 0 ]; then
  echo "FAIL scripts/run ended with $rc"
  cat "$work/err"
  exit 1
fi
echo "the main job took off"
