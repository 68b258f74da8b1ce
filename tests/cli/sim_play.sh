#!/usr/bin/env bash
# `zorbatek-sim play`: the game itself headless. One line per level start and end and a summary
# with the run's figures; a level that does not end is moved on as "timeout"; bad values are
# usage errors.
#   sim_play.sh <zorbatek-sim> <source dir>
set -euo pipefail
sim=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

out=$("$sim" play --levels 2 --bot none --level-seconds 2 --seed 3 --json --data-dir "$work/a")
grep -q '"event":"level_start".*"index":0.*"name":"Level_001"' <<<"$out" || fail "no start of the first level: $out"
[ "$(grep -c '"event":"level_end"' <<<"$out")" -eq 2 ] || fail "two level ends expected: $out"
grep -q '"outcome":"timeout"' <<<"$out" || fail "an untouched level should time out: $out"
summary=$(tail -n 1 <<<"$out")
for key in levels cleared failed mean_seconds nan_events max_step_ms; do
  grep -q "\"$key\":" <<<"$summary" || fail "the summary lacks $key: $summary"
done
grep -q '"levels":2' <<<"$summary" || fail "two levels expected: $summary"
grep -q '"nan_events":0' <<<"$summary" || fail "NaN events: $summary"

# The progress is saved: a second run goes on from the saved index.
out=$("$sim" play --levels 1 --bot none --level-seconds 1 --json --data-dir "$work/a")
grep -q '"event":"level_start".*"index":2' <<<"$out" || fail "the second run should start at index 2: $out"

for bad in "--bot walk|seek or none" "--levels 0|a whole number from 1 to 100000" "--level-seconds 0|a number of seconds from 1 to 100000"; do
  args=${bad%%|*}; want=${bad#*|}
  set +e
  # shellcheck disable=SC2086
  err=$("$sim" play $args 2>&1 >/dev/null); rc=$?
  set -e
  [ $rc -eq 2 ] || fail "$args should be a usage error (2), got $rc"
  grep -qF -- "needs $want" <<<"$err" || fail "$args: $err"
done
echo ok
