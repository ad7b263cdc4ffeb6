#!/usr/bin/env bash
# Records the golden replays of tests/replays/ anew: four whole matches driven headless through
# the program of build/ (one per resolution; 2, 3, 5 and 8 players; every weapon class fired,
# purchases and sales, Mass kill and End game). Run it only when a change of the game's
# behaviour is intended; the changed .bgr files then belong in the same commit as the change.
#
#   scripts/record_golden.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -d "$build" ] || scripts/setup.sh
cmake --build "$build" -j8 --target record_golden brunok >/dev/null
"$build"/tests/record_golden tests/replays
for f in tests/replays/*.bgr; do
  printf '%s: ' "$f"
  (cd "$build/game" && ./brunok --replay "$OLDPWD/$f" --check | tail -n 1)
done
