#!/usr/bin/env bash
# The most memory the program holds (maximum resident set size, from /usr/bin/time) when it
# starts, shows the main menu for a while and quits: headless, and in a real SDL window on Xvfb
# at 640x480 and at 1280x1024 (the software path the game chooses), and at 640x480 once more
# with SDL's OpenGL renderer for comparison (on Xvfb that is Mesa's llvmpipe, whose libraries
# alone are most of the resident size). (The peak of a whole headless match is in
# bench/match_cpu.sh.)
# Usage: bench/peak_memory.sh [BUILD_DIR]   (default: build)
# Prints key=value lines in KiB: headless_menu_kib, sdl_menu_640_kib, sdl_menu_1280_kib,
# sdl_menu_640_gl_kib, or
# <key>_reason when one cannot be measured.
set -uo pipefail

build=${1:-build}
game=$(cd "$build/game" 2>/dev/null && pwd) || { echo "reason=no game folder at $build/game"; exit 1; }
[ -x "$game/brunok" ] || { echo "reason=no program at $game/brunok"; exit 1; }
[ -x /usr/bin/time ] || { echo "reason=no /usr/bin/time"; exit 1; }

work=$(mktemp -d /tmp/brunok-memory.XXXXXX)
trap 'rm -rf "$work"' EXIT
for res in 2 6; do
  cp -r "$game" "$work/game$res"
  sed -i "s/^Resolution=.*/Resolution=$res/" "$work/game$res/brunok.cfg"
done

# Headless: the menu, then Esc.
echo "state:$work/menu.json Esc" > "$work/headless.keys"
(cd "$work/game2" && BRUNOK_VIDEO=headless BRUNOK_KEYS="$work/headless.keys" \
   /usr/bin/time -o "$work/headless.time" -f "%M" ./brunok > /dev/null 2>&1)
status=$?
if [ "$status" = 0 ] && [ -f "$work/menu.json" ]; then
  echo "headless_menu_kib=$(tail -n 1 "$work/headless.time")"
else
  echo "headless_menu_kib_reason=exit status $status"
fi

if ! command -v xvfb-run > /dev/null || [ -n "${BENCH_NO_DISPLAY:-}" ]; then
  echo "sdl_menu_640_kib_reason=no display (no xvfb-run, or BENCH_NO_DISPLAY)"
  echo "sdl_menu_1280_kib_reason=no display (no xvfb-run, or BENCH_NO_DISPLAY)"
  echo "sdl_menu_640_gl_kib_reason=no display (no xvfb-run, or BENCH_NO_DISPLAY)"
  exit 0
fi
# Under SDL: two seconds on the menu, a screenshot to show it got there, then Esc.
export MEMORY_WORK=$work
xvfb-run -a -n $((200 + RANDOM % 700)) -s "-screen 0 ${BENCH_XVFB_SCREEN:-1920x1080x24}" bash -c '
  work=$MEMORY_WORK
  for run in 2 6 2gl; do
    res=${run%gl}
    extra=()
    [ "$run" = 2gl ] && extra=(SDL_RENDER_DRIVER=opengl SDL_FRAMEBUFFER_ACCELERATION=1)
    printf "shot:%s wait:2000 Esc\n" "$work/sdl$run.png" > "$work/sdl$run.keys"
    (cd "$work/game$res" && env -u BRUNOK_VIDEO "${extra[@]}" BRUNOK_KEYS="$work/sdl$run.keys" \
       timeout 30 /usr/bin/time -o "$work/sdl$run.time" -f "%M" ./brunok > /dev/null 2>&1 \
       < /dev/null)
    echo $? > "$work/sdl$run.status"
  done
' > /dev/null 2>&1
for run in 2 6 2gl; do
  case $run in 2) key=sdl_menu_640_kib ;; 6) key=sdl_menu_1280_kib ;; *) key=sdl_menu_640_gl_kib ;; esac
  status=$(cat "$work/sdl$run.status" 2> /dev/null || echo none)
  if [ "$status" = 0 ] && [ -f "$work/sdl$run.png" ]; then
    echo "$key=$(tail -n 1 "$work/sdl$run.time")"
  else
    echo "${key}_reason=no menu under xvfb-run (exit status $status)"
  fi
done
exit 0
