#!/usr/bin/env bash
# The meta game around the levels, headless: from the avatar and ranking levels at the end of the
# table, the bot's run shows ranking views, wins skins and gathers avatar points, and the summary
# reads them back from the saved record. The level tables name a small test crowd here.
set -euo pipefail
sim=$1; top=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work/res/LevelTables" "$work/data"
cp -r "$top/tests/data/progression/loop/ChallengerProfileTables" "$work/res/"
for t in "$top"/assets/Resources/LevelTables/LevelTable_*.json; do
  sed -E 's/("challengerProfileTableName":[[:space:]]*)"[^"]*"/\1"ChallengerProfileTable_Loop"/' "$t" >"$work/res/LevelTables/$(basename "$t")"
done
# A record that starts at the first avatar level (index 14), as if the listed levels were played.
python3 - "$work/data/prefs.json" <<'PY'
import json, sys
env = {"testGroupAssigned": True, "testGroupValues": ["LevelTable_0"], "userData": json.dumps({"levelIndex": 14})}
json.dump({"Quarn.Vimmo.SystemService.SaveData": json.dumps(env)}, open(sys.argv[1], "w"))
PY
out=$("$sim" play --levels 60 --bot seek --seed 3 --level-seconds 60 --json --data-dir "$work/data" \
      --resources "$work/res" 2>"$work/stderr")
summary=$(tail -n 1 <<<"$out")
python3 - "$summary" <<'PY' || fail "meta summary: $summary"
import json, sys
s = json.loads(sys.argv[1])["summary"]
m = s["meta"]
assert s["ok"], s
assert m["read_from_save"], m
assert m["ranking_views_shown"] >= 1 and m["skins_won"] >= 1 and m["avatar_points_gained"] >= 1, m
assert m["ranking_score"] > 0, m
PY
echo ok
