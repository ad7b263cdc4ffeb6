#!/usr/bin/env bash
# Rooms spread over three match server processes by nginx, as packaging/brunok-server.nginx sets
# it up (TLS with a self-signed certificate, a consistent hash of the room code), every process and
# nginx a plain process in a temporary folder: see nginx_rooms.py for what is played and checked.
#   nginx_rooms_test.sh BRUNOK_SERVER
set -uo pipefail
server=$1
work=$(mktemp -d)
fail() { echo "FAIL: $*"; for f in "$work"/*.out "$work"/nginx/error.log; do echo "--- $f"; tail -n 8 "$f"; done; exit 1; }
source "$(dirname "$0")/front.sh"
trap 'front_cleanup; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
needs_tools

processes=()
ports=()
for name in one two three; do
  start_server $name
  processes+=("$server_port:$server_pid")
  ports+=("$server_port")
done
start_nginx "${ports[@]}"
timeout 240 $PY "$front_dir/nginx_rooms.py" $front_port $plain_port "$cert" "${processes[@]}" >"$work/rooms.out" 2>&1
status=$?
cat "$work/rooms.out"
[ $status -eq 0 ] || fail "the rooms behind nginx did not play as they should (status $status)"

# nginx's own account agrees: every request with a room's code went to one process.
awk '/^room=[A-Z]+ upstream=127/ { split($2, u, "="); if ($1 in seen && seen[$1] != u[2]) bad = bad " " $1; seen[$1] = u[2] }
     END { if (bad) { print "codes sent to two processes:" bad; exit 1 } }' "$work/nginx/access.log" ||
  fail "nginx sent one room's connections to different processes"
echo "nginx: rooms by code over three processes, one killed and one stopped mid-match"
