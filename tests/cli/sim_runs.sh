#!/usr/bin/env bash
# The headless runner: a seeded run repeats exactly, another seed differs, the last line of a
# --json run is the summary, --template reports the tree, refused and missing content fail cleanly.
set -euo pipefail
sim=$1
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
"$sim" --frames -3 2>/dev/null; rc1=$?
"$sim" --bogus 2>/dev/null; rc2=$?
set -e
[ $rc1 -eq 2 ] && [ $rc2 -eq 2 ] || fail "bad options should exit 2 ($rc1, $rc2)"
echo ok
