#!/usr/bin/env bash
# The CPU the game uses while it waits on the main menu, in a real SDL window on Xvfb.
# Usage: bench/idle_cpu.sh [BUILD_DIR] [SECONDS]   (defaults: build, 10)
# Starts BUILD_DIR/game/brunok from inside its game folder, lets it reach the menu, measures its
# CPU time over SECONDS and prints it as a share of one core (the aim: under 1 %).
set -euo pipefail

build=${1:-build}
seconds=${2:-10}
game=$(cd "$build/game" && pwd)
[ -x "$game/brunok" ] || { echo "no program at $game/brunok" >&2; exit 1; }

export IDLE_GAME=$game IDLE_SECONDS=$seconds IDLE_SETTLE=${IDLE_SETTLE:-4}
exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  set -u
  cd "$IDLE_GAME"
  env -u BRUNOK_KEYS -u BRUNOK_VIDEO ./brunok >/dev/null 2>&1 </dev/null &
  pid=$!
  # User plus system time of all its threads, in clock ticks.
  ticks() { sed "s/^.*) //" "/proc/$pid/stat" | awk "{ print \$12 + \$13 }"; }
  # Time on the CPU of all its threads, in nanoseconds.
  runtime() { cat /proc/$pid/task/*/schedstat | awk "{ s += \$1 } END { print s }"; }
  sleep "$IDLE_SETTLE"   # start-up, loading and the menu fade-in
  if ! kill -0 "$pid" 2>/dev/null; then echo "the program ended before the menu" >&2; exit 1; fi
  t0=$(ticks); r0=$(runtime); s0=$(date +%s.%N)
  sleep "$IDLE_SECONDS"
  t1=$(ticks); r1=$(runtime); s1=$(date +%s.%N)
  state=$(sed "s/^.*) //" "/proc/$pid/stat" | cut -d" " -f1)
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
  hz=$(getconf CLK_TCK)
  awk -v t="$((t1 - t0))" -v r="$((r1 - r0))" -v a="$s0" -v b="$s1" -v hz="$hz" -v st="$state" "BEGIN {
    wall = b - a
    printf \"idle on the menu for %.2f s (process state %s)\n\", wall, st
    printf \"cpu (utime+stime): %.3f s = %.3f %% of one core\n\", t / hz, t / hz / wall * 100
    printf \"cpu (scheduler):   %.4f s = %.3f %% of one core\n\", r / 1e9, r / 1e9 / wall * 100
  }"
'
