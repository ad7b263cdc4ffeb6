#!/usr/bin/env bash
# The CPU the game uses in one scene of a match, in a real SDL window on Xvfb.
# Usage: bench/scene_cpu.sh [BUILD_DIR] SCENE [SECONDS]   (defaults: build, -, 6)
# Scenes, each with 2 players and 1 round at 640x480 (the window at scale 2):
#   turn       waiting on the first player's turn (the blinking marker)
#   shot       the first shot, from Space for SECONDS
#   fireworks  the winner screen after a round ended by the pause menu's Mass kill
#   fade       the start to the menu's first frame, with the fade-in and without it; the
#              difference is the fade-in's CPU
# A key script writes a shot file when the scene starts (shot:FILE); from then the scheduler's
# run time of all the program's threads is read over SECONDS (after SCENE_SETTLE, default 1 s).
# Prints key=value lines: cpu_pct (share of one core), or for fade fade_ms cpu_ms nofade_cpu_ms
# fade_cpu_ms; reason=... when it cannot be measured.
set -uo pipefail

build=${1:-build}
scene=${2:?scene: turn, shot, fireworks or fade}
seconds=${3:-6}

game=$(cd "$build/game" 2>/dev/null && pwd) || { echo "reason=no game folder at $build/game"; exit 1; }
[ -x "$game/brunok" ] || { echo "reason=no program at $game/brunok"; exit 1; }
command -v xvfb-run >/dev/null || { echo "reason=no xvfb-run"; exit 1; }

work=$(mktemp -d /tmp/brunok-scene.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$game" "$work/game"
sed -i -e 's/^Players=.*/Players=2/' -e 's/^Rounds=.*/Rounds=1/' -e 's/^Resolution=.*/Resolution=2/' \
  "$work/game/brunok.cfg"
cp -r "$work/game" "$work/nofade"
sed -i 's/^Fading=.*/Fading=false/' "$work/nofade/brunok.cfg"

mark=$work/mark.png
start='Enter Enter "P1" Enter "P2" Enter "x"'
case $scene in
  turn) keys="$start shot:$mark wait:60000" ;;
  shot) keys="$start wait:1000 shot:$mark Space wait:60000" ;;
  fireworks) keys="$start Esc Down Enter wait:8000 Space Esc wait:3000 shot:$mark wait:60000" ;;
  fade) keys="shot:$mark wait:60000" ;;
  *) echo "reason=unknown scene $scene"; exit 1 ;;
esac
echo "$keys" > "$work/scene.keys"

export SCENE_WORK=$work SCENE_SECONDS=$seconds SCENE_SETTLE=${SCENE_SETTLE:-1} SCENE=$scene
xvfb-run -a -n $((200 + RANDOM % 700)) -s "-screen 0 ${BENCH_XVFB_SCREEN:-1920x1080x24}" bash -c '
  set -u
  work=$SCENE_WORK
  runtime() { cat /proc/$1/task/*/schedstat 2>/dev/null | awk "{ s += \$1 } END { print s + 0 }"; }
  one() {  # folder: starts the program, waits for the mark; prints "pid ns_to_mark"
    rm -f "$work/mark.png"
    local t0=$(date +%s%N)
    (cd "$1" && exec env -u BRUNOK_VIDEO BRUNOK_KEYS="$work/scene.keys" ./brunok \
       > /dev/null 2>&1 < /dev/null) &
    pid=$!
    local waited=0
    while [ ! -e "$work/mark.png" ] && kill -0 "$pid" 2> /dev/null && ((waited < 30000)); do
      sleep 0.002; waited=$((waited + 1))
    done
    mark_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
    [ -e "$work/mark.png" ]
  }
  stop() { kill -TERM "$pid" 2> /dev/null; wait "$pid" 2> /dev/null; }
  if [ "$SCENE" = fade ]; then
    one "$work/game" || { echo "reason=no menu"; stop; exit 0; }
    a=$(runtime "$pid"); fade_ms=$mark_ms; stop
    one "$work/nofade" || { echo "reason=no menu"; stop; exit 0; }
    b=$(runtime "$pid"); stop
    echo "fade_ms=$fade_ms"
    awk -v a="$a" -v b="$b" "BEGIN { printf \"cpu_ms=%.1f\nnofade_cpu_ms=%.1f\nfade_cpu_ms=%.1f\n\", a / 1e6, b / 1e6, (a - b) / 1e6 }"
    exit 0
  fi
  one "$work/game" || { echo "reason=the scene did not start"; stop; exit 0; }
  sleep "$SCENE_SETTLE"
  r0=$(runtime "$pid"); s0=$(date +%s.%N)
  sleep "$SCENE_SECONDS"
  r1=$(runtime "$pid"); s1=$(date +%s.%N)
  alive=yes; kill -0 "$pid" 2> /dev/null || alive=no
  stop
  [ "$alive" = yes ] || { echo "reason=the program ended during the scene"; exit 0; }
  awk -v r="$((r1 - r0))" -v a="$s0" -v b="$s1" "BEGIN { printf \"cpu_pct=%.3f\n\", r / 1e9 / (b - a) * 100 }"
'
exit 0
