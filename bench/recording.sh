#!/usr/bin/env bash
# What recording a match costs, side by side: the headless match of match_cpu.sh (8 players, 10
# rounds, every player firing twice a round with Space, the pause menu's Mass kill ending each
# round) with recording off (BRUNOK_NO_REPLAY=1) and on, RUNS pairs interleaved (the order turns
# every pair), the CPU of each run (user + system, from the kernel's accounting of the child);
# then the size of a recording in bytes a shot, for that match and for computers-only matches of
# 8 seats and 10 rounds at each level and at mixed levels.
# Usage: bench/recording.sh [BUILD_DIR] [RUNS]   (defaults: build, 7)
# Prints key=value lines: off_ms / on_ms as min/median/max (and their system time alone),
# pair_ratio min/median/max (on/off of each pair), cost_pct (median on over median off),
# cost_of_least_pct (least over least), the system calls of one recorded run (write, fdatasync;
# when strace is there), and bytes, shots and bytes_a_shot of each recording.
set -uo pipefail

build=${1:-build}
runs=${2:-7}
game=$(cd "$build/game" 2>/dev/null && pwd) || { echo "reason=no game folder at $build/game"; exit 1; }
[ -x "$game/brunok" ] || { echo "reason=no program at $game/brunok"; exit 1; }
work=$(mktemp -d /tmp/brunok-recording.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A game folder of its own (the files themselves, never links into the build) with SETTINGS
# (KEY=VALUE ...) in its brunok.cfg, whose lines end in CR LF.
folder() {
  local dir=$1
  shift
  mkdir -p "$dir"
  cp -rL "$game/." "$dir/"
  for kv in "$@"; do sed -i "s/^${kv%%=*}=[^\r]*/$kv/" "$dir/brunok.cfg"; done
}

folder "$work/space" Players=8 Rounds=10 Resolution=2
{
  echo "Enter Enter"
  for ((p = 1; p <= 8; ++p)); do echo "\"P$p\" Enter"; done
  for ((r = 1; r <= 10; ++r)); do
    echo "\"x\""
    for ((s = 1; s <= 16; ++s)); do echo "Space wait:20000"; done
    echo "Esc Down Enter wait:30000"
    echo "Space Esc wait:3000"
    if ((r < 10)); then echo "Esc \"y\" wait:3000"; fi
  done
  echo "\"x\" wait:3000 Esc"
} > "$work/space/match.keys"

python3 - "$work/space" "$runs" <<'EOF'
import os, statistics, subprocess, sys
folder, runs = sys.argv[1], int(sys.argv[2])

def run(recording):
    env = dict(os.environ, BRUNOK_VIDEO="headless", BRUNOK_KEYS="match.keys")
    if recording:
        env.pop("BRUNOK_NO_REPLAY", None)
    else:
        env["BRUNOK_NO_REPLAY"] = "1"
    subprocess.run(["rm", "-rf", os.path.join(folder, "replays")])
    p = subprocess.Popen(["./brunok"], cwd=folder, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        print("reason=the match ended with status %d" % (status >> 8))
    return 1000.0 * usage.ru_utime, 1000.0 * usage.ru_stime

off, on, sys_off, sys_on = [], [], [], []
for i in range(runs):
    for recording in ((False, True) if i % 2 == 0 else (True, False)):
        user, system = run(recording)
        (on if recording else off).append(user + system)
        (sys_on if recording else sys_off).append(system)

def spread(values, digits=1):
    f = "%%.%df" % digits
    return "/".join(f % v for v in (min(values), statistics.median(values), max(values)))

print("runs=%d" % runs)
print("off_ms=%s" % spread(off))
print("on_ms=%s" % spread(on))
print("off_sys_ms=%s" % spread(sys_off))
print("on_sys_ms=%s" % spread(sys_on))
print("pair_ratio=%s" % spread([b / a for a, b in zip(off, on)], 3))
print("cost_pct=%.1f" % (100.0 * (statistics.median(on) / statistics.median(off) - 1)))
# The least of each side is the run least disturbed by the rest of the machine.
print("cost_of_least_pct=%.1f" % (100.0 * (min(on) / min(off) - 1)))
EOF

# The system calls of one recorded run.
if command -v strace > /dev/null; then
  rm -rf "$work/space/replays"
  (cd "$work/space" && BRUNOK_VIDEO=headless BRUNOK_KEYS=match.keys \
     strace -f -c -o "$work/strace.txt" -e trace=write,fdatasync,fsync ./brunok > /dev/null 2>&1)
  for call in write fdatasync fsync; do
    echo "calls_$call=$(awk -v c="$call" '$NF == c { print $4 }' "$work/strace.txt" | head -n 1)"
  done
else
  rm -rf "$work/space/replays"
  (cd "$work/space" && BRUNOK_VIDEO=headless BRUNOK_KEYS=match.keys ./brunok > /dev/null 2>&1)
fi

# Bytes a shot of a recording: every shot is one line that begins "c ".
size() {
  local name=$1 file=$2
  local bytes shots
  bytes=$(wc -c < "$file")
  shots=$(grep -c '^c ' "$file")
  echo "$name: bytes=$bytes shots=$shots bytes_a_shot=$(awk -v b="$bytes" -v s="$shots" \
    'BEGIN { if (s > 0) printf "%.1f", b / s }')"
}
size space "$work/space/replays/last.bgr"

# Computers only: LEVELS, one level a seat, Tab that many times on the setup.
computers() {
  local name=$1 levels=$2
  local dir="$work/$name"
  folder "$dir" Players=8 Rounds=10 Resolution=2 SoundOn=false CommentDelay=0
  {
    printf 'Enter Enter'
    for level in $levels; do
      for ((t = 0; t < level; ++t)); do printf ' Tab'; done
      printf ' Enter'
    done
    echo
  } > "$dir/match.keys"
  (cd "$dir" && BRUNOK_VIDEO=headless BRUNOK_SEED=7919 BRUNOK_KEYS=match.keys ./brunok \
     > /dev/null 2>&1)
  size "$name" "$dir/replays/last.bgr"
  rm -rf "$dir"
}
computers novices "1 1 1 1 1 1 1 1"
computers gunners "2 2 2 2 2 2 2 2"
computers marksmen "3 3 3 3 3 3 3 3"
computers sharpshooters "4 4 4 4 4 4 4 4"
computers mixed "1 2 3 4 4 3 2 1"
