#!/usr/bin/env bash
# Network play over a slow link: two instances of the game in real SDL windows on one Xvfb display,
# the joiner reaching the host through tests/net/delay_proxy.py, each typing its own seats' keys
# from a key script at a person's pace (waits in real time). BRUNOK_NET_TRACE=moments has both
# write the steady-clock moment of every read's end, every key typed at its keyboard, every key
# taken from the stream and every shot's end; bench/net_moments.py pairs them up and prints:
#   - typed -> shown: from a key entering the author's game to the watcher putting it into its
#     own key buffer (both processes share the machine's steady clock), by kind of typing;
#   - the flights: the longest gap between the watcher's keyboard reads during each shot's flight
#     (the flight reads the keyboard at every step, for steering), beside the author's own.
# Each delay is a run of its own, side by side (0 ms is the same match through the proxy).
# Usage: bench/net_latency.sh [BUILD_DIR] [DELAY_MS ...]   (defaults: build, 0 100)
# NET_KEEP=1 keeps the folder in /tmp (scripts, traces, replays).
set -uo pipefail
build=${1:-build}
shift
delays=("$@")
[ ${#delays[@]} -gt 0 ] || delays=(0 100)
here=$(cd "$(dirname "$0")" && pwd)
game=$(cd "$build/game" 2>/dev/null && pwd) || { echo "no game folder at $build/game"; exit 1; }
for tool in xvfb-run python3; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 0; }
done
work=$(mktemp -d /tmp/brunok-net-latency.XXXXXX)
[ -n "${NET_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

folder() {
  mkdir -p "$1"
  for f in "$game"/*; do ln -s "$f" "$1/"; done
  rm "$1/brunok.cfg"
  sed -e 's/^Rounds=[0-9]*/Rounds=1/' -e 's/^Players=[0-9]*/Players=2/' "$game/brunok.cfg" >"$1/brunok.cfg"
}

# The host types the menus, seat 1's name and turns and the end; the joiner seat 2's. Keys come at
# a person's pace; one run of 20 keys 33 ms apart is a held arrow key (30 a second, a usual
# repeat rate), one of 5 keys 60 ms apart fast typing. Every aim change is undone before the shot,
# so the shots land where the plain match's do.
cat >"$work/host.keys" <<'KEYS'
wait:1500 Enter wait:700 Enter wait:600
"A" wait:110 "n" wait:90 "n" wait:240 Enter wait:1200
"x" wait:900
; turn 1: aiming at a person's pace, a held key, fast typing, then the shot
Up wait:180 Up wait:150 Down wait:210 Down wait:170 Left wait:160 Right wait:240
Up wait:33 Up wait:33 Up wait:33 Up wait:33 Up wait:33 Up wait:33 Up wait:33 Up wait:33 Up wait:33 Up wait:33
Down wait:33 Down wait:33 Down wait:33 Down wait:33 Down wait:33 Down wait:33 Down wait:33 Down wait:33 Down wait:33 Down wait:33
wait:800
Left wait:60 Left wait:60 Right wait:60 Right wait:60 Up wait:400
Left wait:300 Space wait:6000
; turn 2
Right wait:200 Left wait:190 PgDn wait:350 Space wait:6000
; the pause menu's Mass kill, the statistics, the winner, Quit
Esc wait:600 Down wait:350 Enter wait:5000 Space wait:1200 Esc wait:2500 "x" wait:3000 Esc
KEYS
cat >"$work/join.keys" <<'KEYS'
wait:400 "B" wait:130 "o" wait:260 Enter
wait:1200 Left wait:170 Right wait:200 Up wait:150 Down wait:230 Space wait:6000
wait:900 Right wait:140 Left wait:260 Space wait:6000
KEYS

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
# On the Xvfb display: the proxy, the host, the joiner through the proxy; waits for both.
set -u
delay=$1 dir=$2 here=$3
port=$((20000 + RANDOM % 20000))
python3 "$here/../tests/net/delay_proxy.py" --listen 127.0.0.1:0 --to 127.0.0.1:$port \
  --delay-ms "$delay" >"$dir/proxy.out" 2>&1 &
proxy=$!
for _ in $(seq 50); do grep -q listening "$dir/proxy.out" && break; sleep 0.1; done
via=$(awk '/listening/ {print $3}' "$dir/proxy.out")
(cd "$dir/host" && SDL_AUDIODRIVER=dummy BRUNOK_NET_TRACE=moments BRUNOK_NET_SEATS=0,1 \
  BRUNOK_NET_NAME=Ann BRUNOK_KEYS=../../host.keys timeout 150 ./brunok --host $port \
  >../host.out 2>../host.err; echo "status $?" >>../host.out) &
sleep 0.5
(cd "$dir/join" && SDL_AUDIODRIVER=dummy BRUNOK_NET_TRACE=moments BRUNOK_NET_NAME=Bo \
  BRUNOK_KEYS=../../join.keys timeout 150 ./brunok --join 127.0.0.1:$via \
  >../join.out 2>../join.err; echo "status $?" >>../join.out) &
wait %2 %3
kill $proxy 2>/dev/null
DRIVE
chmod +x "$work/drive.sh"

for d in "${delays[@]}"; do
  dir="$work/delay-$d"
  mkdir -p "$dir"
  (cd "$dir" && folder host && folder join)
  xvfb-run -a -n $((300 + RANDOM % 600)) -s "-screen 0 1600x1200x24" \
    "$work/drive.sh" "$d" "$dir" "$here" >"$dir/drive.out" 2>&1
  if ! cmp -s "$dir/host/replays/last.bgr" "$dir/join/replays/last.bgr"; then
    echo "delay $d ms: the two replays differ or are missing; see $(tail -n 1 "$dir/host.out"), $(tail -n 1 "$dir/join.out")"
    continue
  fi
  echo "== $d ms each way: both replays the same, $(grep -c '^c ' "$dir/host/replays/last.bgr") shots"
  python3 "$here/net_moments.py" "$dir/host.err" "$dir/join.err"
done
