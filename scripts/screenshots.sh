#!/usr/bin/env bash
# Makes the README's pictures with the game's own headless host: the main menu, a battlefield
# and the shop at 640x480, and a battlefield with the overlay (F2) at 640x480 and 1280x1024,
# into docs/images/. Run after a build (scripts/setup.sh).
#
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$PWD/docs/images
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/game" "$work/game"
cp assets/brunok.cfg "$work/game/brunok.cfg"
# Two players, Ann and Bob; the first turn aimed a little, one shot, then Mass kill, the
# statistics left with Esc, and the shop.
cat >"$work/keys" <<KEYS
wait:2000 shot:$out/menu.png
Enter wait:1000 Enter wait:500 "Ann" Enter wait:200 "Bob" Enter wait:3000 Space wait:1000
Up Up Left Left wait:500 shot:$out/battlefield.png
Space wait:20000 Esc wait:500 Down Enter wait:30000 Esc wait:3000 shot:$out/shop.png
KEYS
(cd "$work/game" && BRUNOK_VIDEO=headless BRUNOK_SEED=${BRUNOK_SEED:-1} BRUNOK_KEYS="$work/keys" \
  ./brunok >/dev/null 2>&1) || [ $? -eq 3 ]
# The overlay: four players at 640x480, six at 1280x1024; F2 after the round's banner, one shot
# of the first player's, then the picture on the next player's turn. Their seeds are ones whose
# shot hits, so that a strength is down.
overlay() {
  local mode=$1 seed=$2 more=$3 names=$4 file=$5
  cat >"$work/keys" <<KEYS
Enter wait:1000 $more Enter wait:500 $names wait:3000 Space wait:1000 F2
Up Up Left Left Space wait:20000 shot:$out/$file
KEYS
  (cd "$work/game" && BRUNOK_VIDEO=headless BRUNOK_SEED=$seed BRUNOK_KEYS="$work/keys" \
    ./brunok "$mode" >/dev/null 2>&1) || [ $? -eq 3 ]
}
overlay -m1 11 "Right Right" '"Ann" Enter "Bob" Enter "Marla Quint" Enter "Dee" Enter' \
  overlay-640x480.png
overlay -m4 16 "Right Right Right Right" \
  '"Ann" Enter "Bob" Enter "Marla Quint" Enter "Dee" Enter "Osric Vell" Enter "Fay" Enter' \
  overlay-1280x1024.png
ls -l "$out"/menu.png "$out"/battlefield.png "$out"/shop.png "$out"/overlay-*.png
