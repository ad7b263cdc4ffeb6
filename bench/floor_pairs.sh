#!/usr/bin/env bash
# The game against SDL alone (bench/sdl_floor.c), in pairs on one Xvfb, the two taking turns to
# go first: the start to the first picture, and the memory at the menu.
# Usage: bench/floor_pairs.sh BUILD [PAIRS]   (default 7 pairs)
#
# Start-up: from the exec (the launcher's clock just before it) to the first picture sent, the
# game with Fading=false and no key script (BRUNOK_TRACE_START=1 makes it say when), SDL alone with
# `sdl_floor first` (a 1280x960 window, as the game's 640x480 at scale 2). "own" is the game's
# time less SDL's, pair by pair. Memory: the resident size (VmRSS) half a second after the first
# picture, the game at 640x480 and at 1280x1024 against `sdl_floor hold` with the same window.
# Prints key=value lines, each value "min median max" over the pairs: startup_floor_ms,
# startup_game_ms, startup_own_ms, startup_floor_cpu_ms, startup_game_cpu_ms, rss_640_floor_kib,
# rss_640_game_kib, rss_640_over_kib, rss_1280_floor_kib, rss_1280_game_kib, rss_1280_over_kib;
# reason=... when it cannot run.
set -uo pipefail

build=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "reason=no build folder ${1:-build}"; exit 0; }
pairs=${2:-7}
game=$(cd "$build/game" 2>/dev/null && pwd -P) || { echo "reason=no game folder at $build/game"; exit 0; }
[ -x "$game/brunok" ] || { echo "reason=no program at $game/brunok"; exit 0; }
command -v xvfb-run >/dev/null || { echo "reason=no xvfb-run"; exit 0; }
[ -z "${BENCH_NO_DISPLAY:-}" ] || { echo "reason=BENCH_NO_DISPLAY"; exit 0; }

work=$(mktemp -d /tmp/brunok-floor.XXXXXX)
trap 'rm -rf "$work"' EXIT
floor=$build/bench/sdl_floor
if [ ! -x "$floor" ]; then
  floor=$work/sdl_floor
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  # shellcheck disable=SC2046
  cc -O2 "$here/sdl_floor.c" -o "$floor" $(pkg-config --cflags --libs sdl2) 2>/dev/null ||
    { echo "reason=cannot build sdl_floor.c"; exit 0; }
fi
for res in 2 6; do
  cp -r "$game" "$work/game$res"
  sed -i -e 's/^Fading=.*/Fading=false/' -e "s/^Resolution=.*/Resolution=$res/" "$work/game$res/brunok.cfg"
done

export FLOOR=$floor WORK=$work PAIRS=$pairs
xvfb-run -a -n $((200 + RANDOM % 700)) -s "-screen 0 ${BENCH_XVFB_SCREEN:-1920x1080x24}" bash -c '
  set -u
  now() { date +%s%N; }
  rss() { sed -n "s/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$1/status" 2>/dev/null; }
  # The game in folder game$1 until its first picture; prints "ms cpu_ms rss_kib" (rss with $2).
  game() {
    local trace=$WORK/trace.txt t0 pid line at cpu kib=""
    rm -f "$trace"
    t0=$(now)
    (cd "$WORK/game$1" && exec env -u BRUNOK_KEYS -u BRUNOK_VIDEO BRUNOK_TRACE_START=1 ./brunok \
       > /dev/null 2> "$trace" < /dev/null) &
    pid=$!
    for ((w = 0; w < 1500; ++w)); do
      grep -q "^first frame" "$trace" 2> /dev/null && break
      sleep 0.002
    done
    line=$(grep "^first frame" "$trace" 2> /dev/null)
    if [ -n "${2:-}" ] && [ -n "$line" ]; then sleep 0.5; kib=$(rss $pid); fi
    kill $pid 2> /dev/null; wait $pid 2> /dev/null
    [ -n "$line" ] || return 0
    at=$(echo "$line" | sed -n "s/.* at \([0-9.]*\) ms$/\1/p")
    cpu=$(echo "$line" | sed -n "s/^first frame: \([0-9.]*\) ms CPU.*/\1/p")
    awk -v at="$at" -v t0="$t0" -v cpu="$cpu" -v kib="$kib" \
      "BEGIN { printf \"%.2f %.2f %s\n\", at - t0 / 1e6, cpu, kib }"
  }
  # SDL alone: "ms cpu_ms" to its first picture.
  first() {
    local t0 out at cpu
    t0=$(now)
    out=$("$FLOOR" first)
    at=$(echo "$out" | sed -n "s/.* at \([0-9.]*\) ms$/\1/p")
    cpu=$(echo "$out" | sed -n "s/.*, \([0-9.]*\) ms CPU.*/\1/p")
    [ -n "$at" ] && awk -v at="$at" -v t0="$t0" -v cpu="$cpu" \
      "BEGIN { printf \"%.2f %.2f\n\", at - t0 / 1e6, cpu }"
  }
  hold() {  # W H: the floor resident half a second after its first picture
    local pid kib
    "$FLOOR" hold "$1" "$2" 2000 > /dev/null &
    pid=$!
    sleep 0.6
    kib=$(rss $pid)
    kill $pid 2> /dev/null; wait $pid 2> /dev/null
    echo "$kib"
  }
  for ((i = 0; i < PAIRS; ++i)); do
    if ((i % 2 == 0)); then f=$(first); g=$(game 2); else g=$(game 2); f=$(first); fi
    [ -n "$f" ] && [ -n "$g" ] && echo "startup $f $g" >> "$WORK/raw.txt"
    for res in 2 6; do
      [ $res = 2 ] && size="1280 960" || size="1280 1024"
      if ((i % 2 == 0)); then fk=$(hold $size); gk=$(game $res rss); else gk=$(game $res rss); fk=$(hold $size); fi
      gk=${gk##* }
      [ -n "$fk" ] && [ -n "$gk" ] && echo "rss$res $fk $gk" >> "$WORK/raw.txt"
    done
  done
' > /dev/null 2>&1

[ -s "$work/raw.txt" ] || { echo "reason=neither program showed a picture under xvfb-run"; exit 0; }
# min median max of a column of the lines that start with a tag, optionally as a difference.
stats() {  # tag expression-over-$2.. (awk)
  awk -v tag="$1" "\$1 == tag { print $2 }" "$work/raw.txt" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR) printf "%s %s %s\n", v[1], v[int((NR + 1) / 2)], v[NR] }'
}
echo "pairs=$(awk '$1 == "startup"' "$work/raw.txt" | wc -l)"
echo "startup_floor_ms=$(stats startup '$2')"
echo "startup_game_ms=$(stats startup '$4')"
echo "startup_own_ms=$(stats startup '$4 - $2')"
echo "startup_floor_cpu_ms=$(stats startup '$3')"
echo "startup_game_cpu_ms=$(stats startup '$5')"
for res in 2 6; do
  [ $res = 2 ] && key=640 || key=1280
  echo "rss_${key}_floor_kib=$(stats rss$res '$2')"
  echo "rss_${key}_game_kib=$(stats rss$res '$3')"
  echo "rss_${key}_over_kib=$(stats rss$res '$3 - $2')"
done
exit 0
