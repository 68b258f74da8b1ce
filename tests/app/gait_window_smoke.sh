#!/usr/bin/env bash
# The windowed gait view under a virtual display: `zorbatek --gait` with the gait lab's options
# prints exactly what `zorbatek-sim gait` prints (every sample and the summary: the same run),
# and its screenshot is a real picture.
#   gait_window_smoke.sh <zorbatek> <zorbatek-sim> <zb-image-check> <work dir>
set -euo pipefail
game=$1; sim=$2; check=$3; work=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work"
shot="$work/gait.png"
rm -f "$shot"
# A turn, a hit with its limp spell, and the thrust ramp, in a short run.
opts=(--character Players/Player0 --motion Sprint --seconds 7.5 --turn-every 2 --push 60 --thrust 5 --seed 3 --json)

"$sim" gait "${opts[@]}" > "$work/sim.out"
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$game" --gait "${opts[@]}" --width 360 --height 640 --msaa 1 --screenshot "$shot" --frames 100000 \
  > "$work/window.out"
grep -q '"ok":true' <(tail -n 1 "$work/window.out") || fail "the windowed run did not end well: $(tail -n 1 "$work/window.out")"
grep -q '"pushes":1' <(tail -n 1 "$work/window.out") || fail "the run dealt no hit: $(tail -n 1 "$work/window.out")"
cmp -s "$work/sim.out" "$work/window.out" || {
  diff "$work/sim.out" "$work/window.out" | head -n 20 >&2
  fail "the window and the lab ran differently"
}
"$check" "$shot" 64

# A bad gait option is a usage error, before any window opens.
set +e
"$game" --gait --motion Walk >/dev/null 2>&1
rc=$?
set -e
[ $rc -eq 2 ] || fail "an unknown motion is a usage error, got $rc"
echo ok
