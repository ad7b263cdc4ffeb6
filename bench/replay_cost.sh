#!/usr/bin/env bash
# What recording costs: the headless match of match_cpu.sh (8 players, 10 rounds, 2 shots each a
# round) with recording off (BRUNOK_NO_REPLAY=1) and on, alternately, RUNS times each, and the
# size of its replay, also with AIM aiming keys before every shot.
# Usage: bench/replay_cost.sh [BUILD_DIR] [RUNS] [AIM]   (defaults: build, 5, 12)
# Prints key=value lines: off_cpu_s on_cpu_s (medians), ratio, replay_bytes, replay_aim_bytes.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-build}
runs=${2:-5}
aim=${3:-12}
work=$(mktemp -d /tmp/brunok-replay-cost.XXXXXX)
trap 'rm -rf "$work"' EXIT
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
for ((i = 0; i < runs; ++i)); do
  BRUNOK_NO_REPLAY=1 "$here/match_cpu.sh" "$build" 2 8 10 2 > "$work/off$i.txt"
  "$here/match_cpu.sh" "$build" 2 8 10 2 > "$work/on$i.txt"
done
off=$(for f in "$work"/off*.txt; do sed -n 's/^cpu_s=//p' "$f"; done | median)
on=$(for f in "$work"/on*.txt; do sed -n 's/^cpu_s=//p' "$f"; done | median)
reason=$(cat "$work"/*.txt | sed -n 's/^reason=//p' | head -n 1)
[ -n "$reason" ] && echo "reason=$reason"
echo "off_cpu_s=$off"
echo "on_cpu_s=$on"
echo "ratio=$(awk -v a="$on" -v b="$off" 'BEGIN { if (b > 0) printf "%.3f", a / b }')"
echo "replay_bytes=$(sed -n 's/^replay_bytes=//p' "$work/on0.txt")"
MATCH_AIM_KEYS=$aim "$here/match_cpu.sh" "$build" 2 8 10 2 > "$work/aim.txt"
echo "replay_aim_bytes=$(sed -n 's/^replay_bytes=//p' "$work/aim.txt")"
echo "aim_keys=$aim"
echo "shots=$(sed -n 's/^shots=//p' "$work/aim.txt")"
