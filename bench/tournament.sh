#!/bin/sh
# The computer levels against each other: seeded 4-seat matches of level k against level k-1
# (two seats each, alternating), played headless by the real program, and the share won by the
# higher level; beside it each level's hit rate (shots that damaged another tank) and its
# self-destructions per shot over all those matches.
# Usage: bench/tournament.sh [MATCHES] [BUILD]   (100 matches, build/ by default)
set -eu
matches=${1:-100}
build=${2:-build}
game=$(cd "$build/game" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$game/." "$work/"
cd "$work"
printf 'NoWind=false\r\nFastShot=true\r\nTracers=true\r\nTraceColAsTank=false\r\nSoundOn=false\r\nPlayers=4\r\nRounds=3\r\nLandComplex=20\r\nLandSmooth=8\r\nResolution=4\r\nCommentDelay=0\r\nStartOrder=1\r\nFStartOrder=false\r\nEconomy=2\r\nWinCondit=1\r\nPBut=false\r\nFading=false\r\n' > brunok.cfg
tabs() { i=0; s=""; while [ $i -lt "$1" ]; do s="$s Tab"; i=$((i + 1)); done; echo "$s"; }
printf '%-24s %8s %10s %10s %10s\n' "match-up" "matches" "higher won" "hit rate" "self-kills"
for k in 2 3 4; do
  low=$((k - 1))
  : > results.txt
  m=1
  while [ "$m" -le "$matches" ]; do
    # Seats alternate high, low, high, low; every other match the low level sits first.
    if [ $((m % 2)) -eq 0 ]; then a=$k; b=$low; else a=$low; b=$k; fi
    echo "Enter Enter $(tabs $a) Enter $(tabs $b) Enter $(tabs $a) Enter $(tabs $b) Enter state:end.json" > keys.txt
    BRUNOK_VIDEO=headless BRUNOK_SEED=$((m * 7919)) BRUNOK_KEYS=keys.txt "$work/brunok" > /dev/null 2>&1 || true
    [ -n "${TOURNAMENT_DEBUG:-}" ] && cat keys.txt && head -c 300 end.json
    python3 - "$k" >> results.txt <<'PY'
import json, sys
k = int(sys.argv[1])
d = json.load(open("end.json"))
players = d["PlayerTable"][:4]
best = max(p["MatchStats"]["RankPoints"] for p in players)
top = [p["Level"] for p in players if p["MatchStats"]["RankPoints"] == best]
won = sum(1.0 for l in top if l == k) / len(top)
for p in players:
    s = p["MatchStats"]
    print(p["Level"], s["Shots"], s["Shots"] - s["Misses"], max(0, -s["Frags"]), won)
PY
    m=$((m + 1))
  done
  python3 - "$k" "$matches" results.txt <<'PY'
import sys
k, n = int(sys.argv[1]), int(sys.argv[2])
rows = [l.split() for l in open(sys.argv[3])]
won = sum(float(r[4]) for r in rows) / 4 / n
for level in (k, k - 1):
    mine = [r for r in rows if int(r[0]) == level]
    shots = sum(int(r[1]) for r in mine); hits = sum(int(r[2]) for r in mine)
    kills = sum(int(r[3]) for r in mine)
    label = f"L{k} vs L{k-1}: L{level}"
    print(f"{label:<24} {n:8d} {100*won if level == k else 100*(1-won):9.0f}% {100*hits/max(shots,1):9.0f}% {100*kills/max(shots,1):9.1f}%")
PY
done
