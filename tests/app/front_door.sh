#!/usr/bin/env bash
# The game's front door: `zorbatek --help` lists the options, a bad value names its option and
# valid range, and without a display ./play's start (scripts/run-game) runs the real game on SDL's
# off-screen driver, game flags and all, rendering a real picture.
#   front_door.sh <run-game> <zorbatek> <zb-image-check> <work dir>
set -euo pipefail
run=$1; game=$2; check=$3; work=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work"

"$game" --help | grep -q -- '--screenshot FILE' || fail "zorbatek --help does not list the options"
"$game" --gait --help | grep -q -- '--motion M' || fail "zorbatek --gait --help does not list the gait options"
for bad in "--msaa 16|a whole number from 1 to 8" "--width 10|a whole number of pixels from 64 to 8192" \
           "--frames|a whole number from 1 to 1000000, got nothing" "--render-scale 9|a number from 0.1 to 2" \
           "--cascades 0|1 or 2" "--gait --thrust 1e30|an acceleration from 0 to 1000"; do
  args=${bad%%|*}; want=${bad#*|}
  set +e
  # shellcheck disable=SC2086  # options and values are separate words
  err=$("$game" $args 2>&1 >/dev/null); rc=$?
  set -e
  [ $rc -eq 2 ] || fail "$args should be a usage error (2), got $rc"
  opt=${args##--gait }; opt=${opt%% *}
  grep -qF -- "$opt needs $want" <<<"$err" || fail "$args: the error lacks the option and its range: $err"
done
set +e
"$game" --bogus 2>/dev/null; rc=$?
set -e
[ $rc -eq 2 ] || fail "an unknown option should exit 2, got $rc"

shot="$work/play.png"
rm -f "$shot"
# Its own data folder: the game saves progress, which must not land in the user's.
env -u DISPLAY -u WAYLAND_DISPLAY "$run" "$game" --width 360 --height 640 --screenshot "$shot" --frames 10 \
  --data-dir "$work/data"
"$check" "$shot" 64
echo ok
