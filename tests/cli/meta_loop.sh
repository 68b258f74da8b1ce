#!/usr/bin/env bash
# The meta game around the levels, headless: from the levels after the first fourteen (avatar and
# ranking levels among them), the bot's run shows ranking views, wins skins and gathers avatar points, and the summary
# reads them back from the saved record. The level tables name a small test crowd here. Then, on the
# shipped tables, a bot that takes the avatar gauge's rewarded offer unlocks an avatar at once.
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
# A record that starts after the first fourteen levels (index 14), as if they were played.
python3 - "$work/data/prefs.json" <<'PY'
import json, sys
env = {"testGroupAssigned": True, "testGroupValues": ["LevelTable_0"], "userData": json.dumps({"levelIndex": 14})}
json.dump({"Quarn.Vimmo.SystemService.SaveData": json.dumps(env)}, open(sys.argv[1], "w"))
PY
cp "$work/data/prefs.json" "$work/start.json"
out=$("$sim" play --levels 60 --bot seek --seed 3 --level-seconds 60 --json --data-dir "$work/data" \
      --resources "$work/res" 2>"$work/stderr")
summary=$(tail -n 1 <<<"$out")
python3 - "$out" "$top/tests/data/progression/loop/ChallengerProfileTables/ChallengerProfileTable_Loop.json" <<'PY' || fail "meta summary: $summary"
import json, re, sys
lines = [json.loads(l) for l in sys.argv[1].splitlines()]
s = lines[-1]["summary"]
m = s["meta"]
# The challengers' rivals are members of the ranking's crowd, named from the table's names.
names = json.loads(re.sub(r"^\s*//.*$", "", open(sys.argv[2]).read(), flags=re.M))["names"]
rivals = [e["rival"] for e in lines[:-1] if e.get("event") == "level_start" and e.get("challenger")]
assert rivals and all(r["id"] >= 1 and re.sub(r"\d+$", "", r["name"]) in names for r in rivals), rivals
assert s["ok"], s
assert m["read_from_save"], m
assert m["ranking_views_shown"] >= 1 and m["skins_won"] >= 1 and m["avatar_points_gained"] >= 1, m
assert m["ranking_score"] > 0, m
PY
mkdir -p "$work/rewarded"
cp "$work/start.json" "$work/rewarded/prefs.json"
out=$("$sim" play --levels 12 --bot seek --seed 2 --level-seconds 60 --json --take-rewarded \
      --data-dir "$work/rewarded" 2>"$work/stderr")
python3 - "$out" <<'PY' || fail "rewarded unlock: $(tail -n 1 <<<"$out")"
import json, sys
lines = [json.loads(l) for l in sys.argv[1].splitlines()]
s = lines[-1]["summary"]
m = s["meta"]
assert s["ok"] and m["read_from_save"], s
# An avatar level cleared once gives one point of at least two: only the ad can have unlocked it.
assert s["ads"]["rewarded_shown"] >= 1 and m["avatars_unlocked"] >= 1, s
assert m["avatars_unlocked"] <= s["ads"]["rewarded_shown"], s
PY
echo ok
