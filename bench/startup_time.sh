#!/usr/bin/env bash
# The time from starting the program to its first menu frame: the moment the menu, drawn and
# faded in, first asks for a key. A key script whose first token is shot: writes the screen at
# that moment.
# Usage: bench/startup_time.sh [BUILD_DIR] [RUNS]   (defaults: build, 5)
# Headless: the script holds the shot alone, so the program ends there (exit status 3) and the
# wall time of the whole run is the measurement. Under SDL on Xvfb (when xvfb-run is there): the
# script is the shot, a wait and Esc; the time is taken when the shot file appears, with the
# fade-in as the settings file has it and once more without it. Prints key=value lines (times
# in ms, the median of RUNS): headless_ms, headless_min_ms, sdl_ms, sdl_nofade_ms, or
# <key>_reason when one cannot be measured.
set -uo pipefail

build=${1:-build}
runs=${2:-5}

game=$(cd "$build/game" 2>/dev/null && pwd) || { echo "reason=no game folder at $build/game"; exit 1; }
[ -x "$game/brunok" ] || { echo "reason=no program at $game/brunok"; exit 1; }

work=$(mktemp -d /tmp/brunok-startup.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$game" "$work/game"
cp -r "$game" "$work/nofade"
sed -i 's/^Fading=.*/Fading=false/' "$work/nofade/brunok.cfg"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "n/a" }'; }
now_ns() { date +%s%N; }

# Headless.
: > "$work/headless.txt"
echo "shot:$work/first.png" > "$work/first.keys"
for ((i = 0; i < runs; ++i)); do
  rm -f "$work/first.png"
  t0=$(now_ns)
  (cd "$work/game" && BRUNOK_VIDEO=headless BRUNOK_KEYS="$work/first.keys" ./brunok \
     > /dev/null 2> "$work/err.txt")
  status=$?
  t1=$(now_ns)
  if [ "$status" != 3 ] || [ ! -f "$work/first.png" ]; then
    echo "headless_ms_reason=exit status $status, shot $( [ -f "$work/first.png" ] && echo written || echo missing)"
    break
  fi
  echo $(( (t1 - t0) / 1000000 )) >> "$work/headless.txt"
done
if [ -s "$work/headless.txt" ]; then
  echo "headless_ms=$(median < "$work/headless.txt")"
  echo "headless_min_ms=$(sort -n "$work/headless.txt" | head -n 1)"
fi

# Under SDL on Xvfb. The Xvfb start is not counted: one server for all the runs.
if ! command -v xvfb-run > /dev/null || [ -n "${BENCH_NO_DISPLAY:-}" ]; then
  echo "sdl_ms_reason=no display (no xvfb-run, or BENCH_NO_DISPLAY)"
  echo "sdl_nofade_ms_reason=no display (no xvfb-run, or BENCH_NO_DISPLAY)"
  exit 0
fi
export STARTUP_WORK=$work STARTUP_RUNS=$runs
xvfb-run -a -n $((200 + RANDOM % 700)) -s "-screen 0 ${BENCH_XVFB_SCREEN:-1920x1080x24}" bash -c '
  set -u
  work=$STARTUP_WORK
  one() {  # folder: prints the ms until the shot file appeared, or nothing
    local folder=$1 shot=$work/sdl.png
    rm -f "$shot"
    printf "shot:%s wait:1000 Esc\n" "$shot" > "$work/sdl.keys"
    local t0 t1
    t0=$(date +%s%N)
    (cd "$folder" && env -u BRUNOK_VIDEO BRUNOK_KEYS="$work/sdl.keys" ./brunok \
       > /dev/null 2>&1 < /dev/null) &
    local pid=$! waited=0
    while [ ! -e "$shot" ] && kill -0 "$pid" 2> /dev/null && ((waited < 3000)); do
      sleep 0.002; waited=$((waited + 1))
    done
    t1=$(date +%s%N)
    [ -e "$shot" ] && echo $(( (t1 - t0) / 1000000 ))
    if ! wait "$pid"; then :; fi
  }
  for ((i = 0; i < STARTUP_RUNS; ++i)); do one "$work/game" >> "$work/sdl.txt"; done
  for ((i = 0; i < STARTUP_RUNS; ++i)); do one "$work/nofade" >> "$work/sdl_nofade.txt"; done
' > /dev/null 2>&1
for key in sdl sdl_nofade; do
  if [ -s "$work/$key.txt" ]; then
    echo "${key}_ms=$(median < "$work/$key.txt")"
  else
    echo "${key}_ms_reason=the program showed no menu under xvfb-run"
  fi
done
exit 0
