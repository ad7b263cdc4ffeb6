#!/usr/bin/env bash
# One complete match of the real program, headless, and the CPU and memory it takes.
# Usage: bench/match_cpu.sh [BUILD_DIR] [RESOLUTION] [PLAYERS] [ROUNDS] [SHOTS]
#        (defaults: build, 2, 8, 10, 2)
# In a copy of BUILD_DIR/game with brunok.cfg set to PLAYERS and ROUNDS (and the resolution
# setting, 2 640x480 ... 6 1280x1024), a key script plays every round: each player fires SHOTS
# times (Space, then time for the shot), the pause menu's Mass kill ends the round, Esc leaves
# the statistics, Esc "y" the shop, a key the next banner; after the last round a key leaves the
# winner screen and Esc on the menu quits. Prints key=value lines:
#   user_s sys_s cpu_s maxrss_kib wall_s status rounds_played match_over shots (from the state)
#   replay_bytes (the size of the match's replay; 0 when BRUNOK_NO_REPLAY=1 turned recording off)
# MATCH_AIM_KEYS=N adds N aiming keys (Up, Left, keypad 8, ...) before every shot, as a player
# types them, for the size of a replay with a player's keys in it.
# MATCH_KEEP=1 keeps the folder in /tmp (key script, state files, output) to look at.
set -uo pipefail

build=${1:-build}
resolution=${2:-2}
players=${3:-8}
rounds=${4:-10}
shots=${5:-2}

game=$(cd "$build/game" 2>/dev/null && pwd) || { echo "reason=no game folder at $build/game"; exit 1; }
[ -x "$game/brunok" ] || { echo "reason=no program at $game/brunok"; exit 1; }
[ -x /usr/bin/time ] || { echo "reason=no /usr/bin/time"; exit 1; }

work=$(mktemp -d /tmp/brunok-match.XXXXXX)
[ -n "${MATCH_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
# A copy of the files themselves: a game folder of links must not be written through.
mkdir -p "$work/game"
cp -rL "$game/." "$work/game/"
cd "$work/game" || { echo "reason=cannot enter $work/game"; exit 1; }
# The lines end in CR LF: the CR stays.
sed -i -e "s/^Players=[^\r]*/Players=$players/" -e "s/^Rounds=[^\r]*/Rounds=$rounds/" \
       -e "s/^Resolution=[^\r]*/Resolution=$resolution/" brunok.cfg

{
  echo "; Start Game, the setup screen as the settings file has it"
  echo "Enter Enter"
  for ((p = 1; p <= players; ++p)); do echo "\"P$p\" Enter"; done
  for ((r = 1; r <= rounds; ++r)); do
    echo "; round $r: the banner, then every player fires"
    echo "\"x\""
    for ((s = 1; s <= players * shots; ++s)); do
      aim=""
      for ((k = 0; k < ${MATCH_AIM_KEYS:-0}; ++k)); do
        case $((k % 4)) in 0) aim+="Up " ;; 1) aim+="Left " ;; 2) aim+="\"8\" " ;; 3) aim+="Down " ;; esac
      done
      echo "${aim}Space wait:20000"
    done
    echo "Esc Down Enter wait:30000"     # the pause menu's Mass kill ends the round
    echo "state:round$r.json Space Esc wait:3000"  # the statistics
    if ((r < rounds)); then echo "Esc \"y\" wait:3000"; fi  # the shop, finished for everybody
  done
  echo "\"x\" wait:3000 state:menu.json Esc"  # the winner screen, then quit from the menu
} > match.keys

start=$(date +%s.%N)
BRUNOK_VIDEO=headless BRUNOK_KEYS=match.keys \
  /usr/bin/time -o time.txt -f "%U %S %M" ./brunok > out.txt 2> err.txt
status=$?
end=$(date +%s.%N)
read -r user sys maxrss < <(tail -n 1 time.txt)

played=0
for ((r = 1; r <= rounds; ++r)); do
  [ -f "round$r.json" ] && grep -q "\"CurrentRound\":$r," "round$r.json" && played=$r
done
over=false
grep -q '"MatchOver":true' menu.json 2>/dev/null && over=true
total_shots=n/a
if command -v jq >/dev/null && [ -f menu.json ]; then
  total_shots=$(jq '[.PlayerTable[].MatchStats.Shots] | add' menu.json)
fi

echo "status=$status"
echo "user_s=$user"
echo "sys_s=$sys"
echo "cpu_s=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')"
echo "maxrss_kib=$maxrss"
echo "wall_s=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')"
echo "rounds_played=$played"
echo "match_over=$over"
echo "shots=$total_shots"
replay_bytes=0
[ -f replays/last.bgr ] && replay_bytes=$(wc -c < replays/last.bgr)
echo "replay_bytes=$replay_bytes"
if [ "$status" != 0 ]; then echo "reason=exit status $status: $(tail -n 1 err.txt)"; fi
exit 0
