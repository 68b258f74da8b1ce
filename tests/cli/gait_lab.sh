#!/usr/bin/env bash
# The gait lab: a short idle stand and sprint of Players/Player0 keep their footing, the summary
# carries its keys, a seeded run repeats exactly and another seed runs differently, sloped and
# bumpy ground carry the run, and bad options or content fail cleanly: a bad value names the
# option and its range, a body that blows up fails the run.
set -euo pipefail
sim=$1; top=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
summary() { "$sim" gait --json "$@" | tail -n 1; }
num() { sed -n "s/.*\"$1\":\([-0-9.e]*\).*/\1/p"; }

idle=$(summary --character Players/Player0 --motion Idle --seconds 3 --seed 4)
[[ $idle == '{"summary":'* ]] || fail "last line is not the summary: $idle"
for key in upright_fraction falls drift_m mean_speed pivot_switches_per_s mean_heading_error_deg \
           max_realign_s max_course_realign_s max_recovery_s; do
  grep -q "\"$key\":" <<<"$idle" || fail "summary lacks $key: $idle"
done
[ "$(num falls <<<"$idle")" = 0 ] || fail "idle fell: $idle"
[ "$(summary --character Players/Player0 --motion Idle --seconds 3 --seed 4)" = "$idle" ] || fail "same seed, different run"

# The seed draws the start's jitter, the turns and the hits: another seed is another run.
turns=(--motion Sprint --seconds 6 --turn-every 1-3 --push 40)
one=$(summary "${turns[@]}" --seed 1)
[ "$(summary "${turns[@]}" --seed 1)" = "$one" ] || fail "same seed, different sprint"
[ "$(summary "${turns[@]}" --seed 2 | sed 's/"seed":2/"seed":1/')" != "$one" ] || fail "seeds 1 and 2 ran alike: $one"
t=$(num turns <<<"$one")
[ "$t" -ge 2 ] && [ "$t" -le 6 ] || fail "a 1-3 s rhythm turned $t times in 6 s: $one"

# Sloped and bumpy ground: the ground is there (the body stands on it, no fall in a short stand).
for ground in "--slope 10" "--slope -10" "--ground bumpy"; do
  # shellcheck disable=SC2086  # the option and its value are two words
  out=$(summary --motion Idle --seconds 3 $ground)
  grep -q '"ok":true' <<<"$out" && [ "$(num falls <<<"$out")" = 0 ] || fail "idle on $ground: $out"
done

# Standing is measured from the ground under the hips: a sprint down a slope drops metres and
# still counts as upright.
down=$(summary --motion Sprint --seconds 4 --slope -10)
awk -v u="$(num upright_fraction <<<"$down")" 'BEGIN { exit !(u >= 0.5) }' || fail "downhill counted as fallen: $down"

sprint=$(summary --character Players/Player0 --motion Sprint --seconds 4 --turn-every 2)
[ "$(num falls <<<"$sprint")" = 0 ] || fail "sprint fell: $sprint"
awk -v s="$(num pivot_switches_per_s <<<"$sprint")" 'BEGIN { exit !(s >= 2) }' || fail "no alternating gait: $sprint"
awk -v v="$(num mean_speed <<<"$sprint")" 'BEGIN { exit !(v >= 3) }' || fail "sprint too slow: $sprint"

set +e
"$sim" gait --motion Walk >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown motion is a usage error"
out=$("$sim" gait --json --character Players/NoSuchOne --seconds 1)
rc=$?
set -e
[ $rc -eq 1 ] || fail "a missing character should fail with 1, got $rc"
grep -q '"ok":false' <<<"$out" || fail "a missing character reports ok false: $out"

"$sim" gait --help | grep -q -- '--thrust A' || fail "--help does not list the options"
range="a number of seconds from 0 to 3600 (0: never), or a range A-B of them with 0 < A <= B"
for bad in "--resources /etc/passwd|an existing folder" "--thrust 1e30|an acceleration from 0 to 1000" \
           "--push -1|an impulse from 0 to 1000" "--seconds 4000|a number of seconds from 0 to 3600" \
           "--turn-every x|a number of seconds from 0 to 3600" "--turn-every 0-2|$range" \
           "--turn-every 3-1|$range" "--turn-every 1-|$range" "--slope 31|an angle from -30 to 30" \
           "--ground hilly|flat or bumpy" "--motion|Idle or Sprint, got nothing"; do
  args=${bad%%|*}; want=${bad#*|}
  set +e
  # shellcheck disable=SC2086  # the option and its value are two words
  err=$("$sim" gait --seconds 1 $args 2>&1 >/dev/null); rc=$?
  set -e
  [ $rc -eq 2 ] || fail "$args should be a usage error (2), got $rc"
  grep -qF -- "${args%% *} needs $want" <<<"$err" || fail "$args: the error lacks the option and its range: $err"
done

# The player with a body 20 km out: the run fails, whatever its gait figures say.
set +e
out=$("$sim" gait --json --resources "$top/tests/data/runner" --character Players/Stray --seconds 1 | tail -n 1)
rc=$?
set -e
[ $rc -eq 1 ] || fail "a body out of range should fail the run with 1, got $rc"
grep -q '"ok":false' <<<"$out" && grep -q '"error":"Far Ball left the sane range' <<<"$out" || fail "no failing summary: $out"
grep -q '"ok":true' <<<"$idle" || fail "the idle run should hold: $idle"
echo ok
