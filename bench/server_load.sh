#!/usr/bin/env bash
# One match server process under load: ROOMS rooms of four machines each playing at once, every
# room's machines taking turns typing keys at a quick person's pace (8 a second, never two within
# 40 ms), played by PROCS Python processes of honest machines (bench/server_load.py on
# tests/front/rooms.py, Debian's python3-websockets), each room from a loopback address of its own.
# Prints, as Markdown rows:
#   - the server's own figures (--stats): the delay from a key received to the key passed on, its
#     percentiles over the keys of the measured stretch only (the rooms are opened first);
#   - the server's CPU over that stretch (cores: CPU seconds / wall seconds, from /proc);
#   - its memory: resident size with every room started and nothing typed, less the same before the
#     first room, a room; and what the stretch's stream added, a room;
#   - the load processes' own side: their CPU and the delay a key took from its author's process to
#     another machine's (client send to client receive, so an upper bound on the server's part).
# Usage: bench/server_load.sh [BUILD_DIR] [ROOMS] [SECONDS] [PROCS]   (build 2000 60 8)
# SERVER_LOAD_KEEP=1 keeps the work folder (the figures, every process's output).
set -uo pipefail
build=$(cd "${1:-build}" && pwd) || exit 1
rooms=${2:-2000}
seconds=${3:-60}
procs=${4:-8}
machines=4
keys_per_second=8
here=$(cd "$(dirname "$0")" && pwd)
server=$build/brunok-server
[ -x "$server" ] || { echo "no $server: build it first"; exit 1; }
/usr/bin/python3 -c 'import websockets' 2>/dev/null || { echo "needs Debian's python3-websockets"; exit 1; }
work=$(mktemp -d /tmp/brunok-server-load.XXXXXX)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; [ -n "${SERVER_LOAD_KEEP:-}" ] || rm -rf "$work"' EXIT

# Every machine is a connection and a file, on both sides of loopback.
ulimit -n "$(ulimit -Hn)" 2>/dev/null
want=$(( rooms * machines + 1000 ))
if [ "$(ulimit -n)" != unlimited ] && [ "$(ulimit -n)" -lt "$want" ]; then
  ulimit -Hn "$want" 2>/dev/null && ulimit -n "$want" ||
    { echo "needs $want open files (ulimit -n is $(ulimit -n))"; exit 1; }
fi

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$server" --listen 127.0.0.1:$port --stats "$work/stats" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
pids+=($server_pid)
for _ in $(seq 100); do grep -q listening "$work/server.out" 2>/dev/null && break; sleep 0.1; done

rss_kib() { awk '/^VmRSS:/ { print $2 }' /proc/$server_pid/status; }
cpu_ticks() { awk '{ print $14 + $15 }' /proc/$server_pid/stat; }
idle_rss=$(rss_kib)

echo "opening $rooms rooms of $machines machines with $procs load processes ..." >&2
per=$(( (rooms + procs - 1) / procs ))
for ((p = 0; p < procs; p++)); do
  first=$(( p * per ))
  count=$(( rooms - first < per ? rooms - first : per ))
  [ $count -gt 0 ] || break
  /usr/bin/python3 "$here/server_load.py" ws://127.0.0.1:$port $first $count $machines $seconds \
    $keys_per_second "$work/ready.$p" "$work/go" "$work/client.$p.json" >"$work/client.$p.out" 2>&1 &
  pids+=($!)
  started=$(( p + 1 ))
done
for _ in $(seq 1200); do
  [ "$(ls "$work"/ready.* 2>/dev/null | wc -l)" -eq $started ] && break
  kill -0 $server_pid 2>/dev/null || { echo "the server ended: $(tail -3 "$work/server.err")"; exit 1; }
  sleep 0.5
done
[ "$(ls "$work"/ready.* 2>/dev/null | wc -l)" -eq $started ] ||
  { echo "the rooms did not all open: $(tail -n 3 "$work"/client.*.out)"; exit 1; }
sleep 2  # the lobbies' last pings answered
ready_rss=$(rss_kib)
kill -USR1 $server_pid; sleep 0.5; cp "$work/stats" "$work/stats.ready"

echo "playing for $seconds s ..." >&2
ticks0=$(cpu_ticks); t0=$(date +%s.%N)
touch "$work/go"
for p in "${pids[@]:1}"; do wait "$p"; done
ticks1=$(cpu_ticks); t1=$(date +%s.%N)
played_rss=$(rss_kib)
kill -USR1 $server_pid; sleep 0.5
cp "$work/stats" "$work/stats.played"
kill -TERM $server_pid; wait $server_pid

hz=$(getconf CLK_TCK)
/usr/bin/python3 - "$work" "$rooms" "$seconds" "$idle_rss" "$ready_rss" "$played_rss" \
  "$(( ticks1 - ticks0 ))" "$hz" "$t0" "$t1" <<'EOF'
import glob, json, re, sys
work, rooms, seconds = sys.argv[1], int(sys.argv[2]), sys.argv[3]
idle, ready, played, ticks, hz = (int(v) for v in sys.argv[4:9])
wall = float(sys.argv[10]) - float(sys.argv[9])
stats = open(f"{work}/stats.played").read()
before = open(f"{work}/stats.ready").read()
keys = int(re.search(r"keys passed on (\d+)", stats)[1]) - int(re.search(r"keys passed on (\d+)", before)[1])
delay = dict(re.findall(r"(p50|p90|p99\.9|p99|max) (\d+)", stats))
conns = re.search(r"connections \d+ \(most (\d+)", stats)[1]
clients = [json.load(open(f)) for f in sorted(glob.glob(f"{work}/client.*.json"))]
short = sum(c["rooms short"] for c in clients)
ended = sum(c["rooms ended early"] for c in clients)
overtaken = sum(c["marks before their keys"] for c in clients)
sent = sum(c["keys sent"] for c in clients)
print(f"| rooms of 4 machines playing at once | {rooms} ({conns} connections at most) |")
print(f"| keys typed / passed on by the server in {wall:.0f} s | {sent} / {keys} |")
print(f"| server: key received -> passed on, p50 / p90 / p99 / p99.9 / max | "
      f"{delay['p50']} / {delay['p90']} / {delay['p99']} / {delay['p99.9']} / {delay['max']} µs |")
print(f"| server CPU while playing | {ticks / hz / wall:.2f} cores |")
print(f"| server memory a room (started, nothing typed) | {(ready - idle) / rooms:.1f} KiB |")
print(f"| server memory a room for its stream of the stretch | {(played - ready) / rooms:.1f} KiB |")
print(f"| load processes: CPU, each (at most) / their loops' longest lag | "
      f"{max(c['cpu seconds'] for c in clients) / wall:.2f} cores / {max(c['loop lag ms max'] for c in clients)} ms |")
worst = lambda k: max((c[k] for c in clients if c[k] is not None), default="n/a")
print(f"| key from author to another machine, client to client, p50 / p99 / p99.9 | "
      f"{worst('client ms p50')} / {worst('client ms p99')} / {worst('client ms p99.9')} ms "
      "(worst process) |")
print(f"| rooms that ended early / whose machines missed a key or got a mark before its key | "
      f"{ended} / {short} ({overtaken} such marks) |")
EOF
