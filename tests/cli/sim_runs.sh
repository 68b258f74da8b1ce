#!/usr/bin/env bash
# The headless runner: a seeded run repeats exactly, another seed differs, the last line of a
# --json run is the summary, --template reports the tree, refused and missing content fail cleanly,
# a data folder that cannot hold the log and a body that blows up fail the run, and a bad option
# value is a usage error naming the option and its valid range.
set -euo pipefail
sim=$1; top=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
summary() { "$sim" --data-dir "$data" --json "$@" | tail -n 1; }
hash_of() { sed -n 's/.*"state_hash":"\([0-9a-f]*\)".*/\1/p'; }

a=$(summary --seed 7 --seconds 3)
b=$(summary --seed 7 --seconds 3)
c=$(summary --seed 8 --seconds 3)
[[ $a == '{"summary":'* ]] || fail "last line is not the summary: $a"
[ "$(hash_of <<<"$a")" = "$(hash_of <<<"$b")" ] || fail "same seed, different end state"
[ "$(hash_of <<<"$a")" != "$(hash_of <<<"$c")" ] || fail "another seed gave the same end state"
grep -q '"frames":180' <<<"$a" || fail "3 s should be 180 frames: $a"

out=$("$sim" --data-dir "$data" --json --frames 200)
grep -q '"text":"Beacon on"' <<<"$out" || fail "routine-driven log lines are reported as events"
[ -s "$data/zorbatek-sim.log" ] || fail "the log file is written to the data folder"

tree=$("$sim" --data-dir "$data" --json --frames 0 --template Sim/Default | grep '"event":"template"')
grep -q '"type":"Beacon"' <<<"$tree" && grep -q '"interval":1.5' <<<"$tree" || fail "template tree lacks fields: $tree"

for bad in ../etc/passwd /etc/passwd Sim/NoSuchThing; do
  set +e
  out=$("$sim" --data-dir "$data" --json --frames 1 --template "$bad")
  rc=$?
  set -e
  [ $rc -eq 1 ] || fail "template $bad should fail with 1, got $rc"
  tail -n 1 <<<"$out" | grep -q '"ok":false' || fail "no failing summary for $bad"
done

set +e
"$sim" --bogus 2>/dev/null; rc=$?
set -e
[ $rc -eq 2 ] || fail "an unknown option should exit 2, got $rc"
"$sim" --help | grep -q -- '--data-dir DIR' || fail "--help does not list the options"
for bad in "--frames -3|a whole number from 0 to 600000000" "--frames|a whole number from 0 to 600000000, got nothing" \
           "--seconds 1e30|a number of seconds from 0 to 10000000" "--seed -1|a whole number from 0 to 18446744073709551615" \
           "--resources /etc/passwd|an existing folder" "--template |a template path"; do
  args=${bad%%|*}; want=${bad#*|}
  set +e
  # shellcheck disable=SC2086  # the option and its value are two words
  err=$("$sim" --data-dir "$data" --frames 1 $args 2>&1 >/dev/null); rc=$?
  set -e
  [ $rc -eq 2 ] || fail "$args should be a usage error (2), got $rc"
  opt=${args%% *}
  grep -qF -- "$opt needs $want" <<<"$err" || fail "$args: the error lacks the option and its range: $err"
done

set +e
out=$("$sim" --data-dir /etc/passwd --json --frames 3 2>/dev/null); rc=$?
set -e
[ $rc -eq 1 ] || fail "a data folder that is a file should fail with 1, got $rc"
tail -n 1 <<<"$out" | grep -q '"ok":false' || fail "a data folder that is a file reports ok false: $out"

# A body 20 km out (no level reaches that far) fails the run: a blow-up is no success.
set +e
out=$("$sim" --data-dir "$data" --json --frames 60 --resources "$top/tests/data/runner" --template Runner/Stray); rc=$?
set -e
[ $rc -eq 1 ] || fail "a body out of range should fail the run with 1, got $rc"
tail -n 1 <<<"$out" | grep -q '"error":"Far Ball left the sane range' || fail "the summary does not say why: $(tail -n 1 <<<"$out")"
tail -n 1 <<<"$out" | grep -q '"ok":false' || fail "ok should be false: $(tail -n 1 <<<"$out")"
grep -q '"ok":true' <<<"$a" || fail "the default run should hold: $a"
echo ok
