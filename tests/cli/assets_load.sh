#!/usr/bin/env bash
# Every authored JSON asset loads: a broken file, an unknown field or an unregistered type fails here.
# A root of broken fixtures fails cleanly: each bad asset named, a failing summary, exit 1.
set -euo pipefail
sim=$1; top=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
"$sim" --check-assets --data-dir "$data" --json | tail -n 1 | grep -q '"ok":true' || {
  "$sim" --check-assets --data-dir "$data"
  exit 1
}

set +e
out=$("$sim" --check-assets --data-dir "$data" --json --resources "$top/tests/data/resources" 2>"$data/stderr")
rc=$?
set -e
[ $rc -eq 1 ] || fail "a root with broken assets should fail with 1, got $rc: $(cat "$data/stderr")"
tail -n 1 <<<"$out" | grep -q '"ok":false' || fail "no failing summary: $(tail -n 1 <<<"$out")"
# A number literal beyond a double's range is one load error naming file, place and problem.
grep -q '"event":"asset_failed".*"path":"Chars/BadNumber"' <<<"$out" || fail "Chars/BadNumber is not named"
grep -q 'BadNumber.json): at line 2, column 48: malformed JSON: number overflow' "$data/stderr" ||
  fail "no load error for Chars/BadNumber: $(cat "$data/stderr")"
echo ok
