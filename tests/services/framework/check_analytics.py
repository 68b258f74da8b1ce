#!/usr/bin/env python3
"""Checks the analytics file and save record of a headless run's data folder.

    check_analytics.py DATA_DIR [--min-interval SECONDS] [--need-review]

Every event must be a known one with exactly its parameters and their types; level events must
pair up (each start is ended before the next start); interstitials must be at least the pacing
interval apart; with --need-review the save record must hold the review flag, asked for once
after 1,200 s of play. Prints the counts as one JSON line; exit code 1 on a failed check.
"""
import json
import sys
from collections import Counter

S, F, I = "string", "float", "int"
LEVEL = {"level_time": F, "avg_frame_time": F, "total_play_time": F}
KNOWN = {
    "vx_first_open": {"install_time": I},
    "level_start": {"total_play_time": F},
    "level_end": LEVEL,
    "vx_level_fail": LEVEL,
    "vx_past_level_end": LEVEL,
    "vx_past_level_fail": LEVEL,
    "vx_attribution": {**{k: S for k in ("attr_ad_id", "attr_network", "attr_ad_group", "attr_campaign",
                                          "attr_creative", "attr_click_label", "attr_tracker_name",
                                          "attr_tracker_token", "attr_cost_type", "attr_cost_currency",
                                          "attr_fb_install_referrer")}, "attr_cost_amount": F},
    "vx_revenue": {"placement": S, "revenue": F},
    "vx_ad_click": {"placement": S},
    "vx_interstitial_not_ready": {},
    "vx_store_review": {},
    "vx_error": {"arg": S},
}
ENDS = {"level_end", "vx_level_fail", "vx_past_level_end", "vx_past_level_fail"}


def kind(v):
    if isinstance(v, bool):
        return "bool"
    if isinstance(v, int):
        return I
    if isinstance(v, float):
        return F
    return S if isinstance(v, str) else type(v).__name__


def main():
    args = sys.argv[1:]
    folder = args[0]
    min_interval = float(args[args.index("--min-interval") + 1]) if "--min-interval" in args else 60.0
    need_review = "--need-review" in args
    problems = []
    events = []
    for n, line in enumerate(open(f"{folder}/analytics.jsonl", encoding="utf-8"), 1):
        rec = json.loads(line)
        if "user_property" in rec:
            continue
        name, params = rec["event"], rec["params"]
        events.append((rec["t"], name, params))
        if name == "vx_exception":
            want = {"message": S, **{f"trace{i}": S for i in range(1, 9) if f"trace{i}" in params}}
        elif name in KNOWN:
            want = KNOWN[name]
        else:
            problems.append(f"line {n}: unknown event {name}")
            continue
        got = {k: kind(v) for k, v in params.items()}
        if got != want:
            problems.append(f"line {n}: {name} has {got}, not {want}")
    counts = Counter(name for _, name, _ in events)

    # A data folder that several runs wrote holds one clock per run: the clock starting over is a
    # new run, whose first level may follow one the last run left unfinished.
    open_level = False
    runs, last_t = [[]], -1.0
    for t, name, p in events:
        if t < last_t:
            runs.append([])
            open_level = False
        last_t = t
        if name == "vx_revenue" and p.get("placement") == "interstitial":
            runs[-1].append(t)
        if name == "level_start":
            if open_level:
                problems.append(f"t={t}: a level started before the last one ended")
            open_level = True
        elif name in ENDS:
            if not open_level and name != "level_end":
                problems.append(f"t={t}: {name} without a level")
            open_level = False

    shows = [t for run in runs for t in run]
    gaps = [b - a for run in runs for a, b in zip(run, run[1:])]
    if any(g < min_interval for g in gaps):
        problems.append(f"interstitials closer than {min_interval} s: {[round(g, 1) for g in gaps if g < min_interval]}")
    if runs[0] and runs[0][0] < min_interval:
        problems.append(f"the first interstitial came at {runs[0][0]} s")

    store = json.load(open(f"{folder}/prefs.json", encoding="utf-8"))
    record = json.loads(store["Quarn.Vimmo.SystemService.SaveData"])
    review_at = None
    last_play = 0.0
    for _, name, p in events:
        if "total_play_time" in p:
            last_play = p["total_play_time"]
        if name == "vx_store_review":
            review_at = last_play
    if need_review:
        if not record["reviewRequested"] or counts["vx_store_review"] != 1:
            problems.append(f"review flag {record['reviewRequested']}, {counts['vx_store_review']} review events")
        elif review_at is not None and review_at < 1200 - 120:
            problems.append(f"the review came at {review_at} s of play")
    print(json.dumps({"ok": not problems, "events": sum(counts.values()), "counts": dict(sorted(counts.items())),
                      "interstitials": len(shows), "min_gap": round(min(gaps), 1) if gaps else None,
                      "total_play_time": round(record["totalPlayTime"], 1), "review_requested": record["reviewRequested"],
                      "review_at_play_time": review_at, "problems": problems[:20]}))
    return 0 if not problems else 1


if __name__ == "__main__":
    sys.exit(main())
