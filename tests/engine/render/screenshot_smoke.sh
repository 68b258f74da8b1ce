#!/usr/bin/env bash
# Renders the demo scene for a few frames under a virtual X display with Mesa's software
# renderer and checks that the screenshot is a real picture.
#   screenshot_smoke.sh <zorbatek> <zb-image-check> <work dir>
set -euo pipefail
game=$1; check=$2; work=$3
mkdir -p "$work"
shot="$work/demo.png"
rm -f "$shot"
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$game" --demo --width 540 --height 960 --screenshot "$shot" --frames 20
"$check" "$shot" 64
