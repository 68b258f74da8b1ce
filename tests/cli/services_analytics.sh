#!/usr/bin/env bash
# A short headless run attaches the local services: the analytics file in the data folder holds
# only known events with their parameters, level events pair up, and the stored resolution was
# applied. Offline, the ads never load and the run still holds.
set -euo pipefail
sim=$1; top=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
"$sim" play --levels 4 --bot seek --seed 3 --level-seconds 30 --json --data-dir "$data/on" > "$data/on.jsonl" ||
  fail "the run did not hold: $(tail -n 1 "$data/on.jsonl")"
python3 "$top/tests/services/framework/check_analytics.py" "$data/on" > "$data/check.json" || fail "$(cat "$data/check.json")"
grep -q '"level_start": 4' "$data/check.json" || fail "not four level starts: $(cat "$data/check.json")"
grep -q 'SetReso: ' "$data/on/zorbatek-sim.log" || fail "the stored resolution was not applied"
"$sim" play --levels 2 --bot seek --seed 3 --level-seconds 30 --json --offline --data-dir "$data/off" > "$data/off.jsonl" ||
  fail "the offline run did not hold: $(tail -n 1 "$data/off.jsonl")"
grep -q '"interstitial_loads":0' "$data/off.jsonl" || fail "an offline run asked the network: $(tail -n 1 "$data/off.jsonl")"
grep -q 'Interstitial Load Failed: 1 t=2' "$data/off/zorbatek-sim.log" || fail "no offline retry in the log"
echo ok
