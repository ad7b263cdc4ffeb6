#!/bin/sh
# The computer levels against each other: seeded 4-seat matches of level k against level k-1
# (two seats each, alternating), played headless by the real program, and the share won by the
# higher level; beside it each level's hit rate (the game's own count: every projectile of every
# leap is a shot, and one that damaged no other tank a miss) and its self-destructions per shot,
# over all those matches.
# Usage: bench/tournament.sh [MATCHES] [BUILD] [LEVELS]   (100 matches, build/, levels "2 3 4")
# TOURNAMENT_JOBS=n plays n matches at a time (4 by default); the seeds do not depend on it.
set -eu
if [ "${1:-}" = "--one" ]; then one=1; shift; else one=0; fi
if [ "$one" = 1 ]; then build=$3; else build=${2:-build}; fi
matches=${1:-100}
levels=${3:-2 3 4}
jobs=${TOURNAMENT_JOBS:-4}
game=$(cd "$build/game" && pwd)
tabs() { i=0; s=""; while [ $i -lt "$1" ]; do s="$s Tab"; i=$((i + 1)); done; echo "$s"; }

# One match in a folder of its own: match number, higher level; prints one line per seat.
play() {
  m=$1; k=$2; low=$((k - 1))
  dir="$work/m$k-$m"
  mkdir -p "$dir"
  cp -r "$game/." "$dir/"
  cd "$dir"
  printf 'NoWind=false\r\nFastShot=true\r\nTracers=true\r\nTraceColAsTank=false\r\nSoundOn=false\r\nPlayers=4\r\nRounds=3\r\nLandComplex=20\r\nLandSmooth=8\r\nResolution=4\r\nCommentDelay=0\r\nStartOrder=1\r\nFStartOrder=false\r\nEconomy=2\r\nWinCondit=1\r\nPBut=false\r\nFading=false\r\n' > brunok.cfg
  # Seats alternate high, low, high, low; every other match the low level sits first.
  if [ $((m % 2)) -eq 0 ]; then a=$k; b=$low; else a=$low; b=$k; fi
  echo "Enter Enter $(tabs $a) Enter $(tabs $b) Enter $(tabs $a) Enter $(tabs $b) Enter state:end.json" > keys.txt
  # A match that has not ended in ten minutes counts for nobody (the table says how many).
  BRUNOK_VIDEO=headless BRUNOK_SEED=$((m * 7919)) BRUNOK_KEYS=keys.txt timeout 600 ./brunok \
    > out.txt 2>&1 || true
  [ -f end.json ] || { tail -3 out.txt >&2; cd "$work"; rm -rf "$dir"; return; }
  python3 - "$k" "$m" > "$work/r$k-$m.txt" <<'PY'
import json, sys
k, m = int(sys.argv[1]), int(sys.argv[2])
d = json.load(open("end.json"))
players = d["PlayerTable"][:4]
best = max(p["MatchStats"]["RankPoints"] for p in players)
top = [p["Level"] for p in players if p["MatchStats"]["RankPoints"] == best]
won = sum(1.0 for l in top if l == k) / len(top)
for p in players:
    s = p["MatchStats"]
    print(p["Level"], s["Shots"], s["Shots"] - s["Misses"], max(0, -s["Frags"]), won, m)
PY
  cd "$work"
  rm -rf "$dir"
}

# Called back by xargs for one match: --one M K BUILD WORK.
if [ "$one" = 1 ]; then
  work=$4
  play "$1" "$2"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-24s %8s %10s %10s %10s %12s\n' "match-up" "matches" "higher won" "hit rate" "self-kills" "shots/match"
for k in $levels; do
  seq 1 "$matches" | xargs -P "$jobs" -I M sh "$0" --one M "$k" "$build" "$work"
  cat "$work"/r$k-*.txt > "$work/results.txt"
  python3 - "$k" "$matches" "$work/results.txt" <<'PY'
import sys
k, n = int(sys.argv[1]), int(sys.argv[2])
rows = [l.split() for l in open(sys.argv[3])]
played = len({r[5] for r in rows})
won = sum(float(r[4]) for r in rows) / 4 / max(played, 1)
shots_all = sum(int(r[1]) for r in rows)
for level in (k, k - 1):
    mine = [r for r in rows if int(r[0]) == level]
    shots = sum(int(r[1]) for r in mine); hits = sum(int(r[2]) for r in mine)
    kills = sum(int(r[3]) for r in mine)
    label = f"L{k} vs L{k-1}: L{level}"
    print(f"{label:<24} {played:8d} {100*won if level == k else 100*(1-won):9.0f}% {100*hits/max(shots,1):9.0f}% {100*kills/max(shots,1):9.1f}% {shots_all/max(played,1):12.1f}")
PY
done
