#!/usr/bin/env bash
# The gait report's short subset: every goal of it is met, and it prints the same table twice
# (its runs repeat from their seeds).
set -euo pipefail
sim=$1; top=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
report() { "$top/scripts/gait-report" --quick --jobs 4 --sim "$sim"; }
set +e
first=$(report); rc=$?
set -e
[ $rc -eq 0 ] || fail "the short gait report misses a goal:"$'\n'"$first"
grep -q '^all goals met$' <<<"$first" || fail "no verdict line: $first"
! grep -q MISS <<<"$first" || fail "a row missed: $first"
[ "$(report)" = "$first" ] || fail "the report changed between two runs"
set +e
"$top/scripts/gait-report" --quick --sim /nonexistent >/dev/null 2>&1
[ $? -ne 0 ] || fail "a missing runner should fail the report"
set -e
echo ok
