#!/usr/bin/env bash
# Hostile clients (hostile_clients.py: garbage, oversized frames, an upgrade one byte a second, a
# crowd of connections from one address, wrong room codes in a loop) refused while a room of honest
# machines plays on beside them: at one server process directly, or through nginx in front of it
# as packaging/brunok-server.nginx sets it up.
#   hostile_clients_test.sh BRUNOK_SERVER direct|nginx
set -uo pipefail
server=$1
way=$2
work=$(mktemp -d)
fail() { echo "FAIL: $*"; for f in "$work"/*.out "$work"/nginx/error.log; do echo "--- $f"; tail -n 8 "$f"; done; exit 1; }
source "$(dirname "$0")/front.sh"
trap 'front_cleanup; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
needs_tools

start_server server
case $way in
  direct) args=(ws://127.0.0.1:$server_port) ;;
  nginx) start_nginx $server_port; args=(wss://localhost:$front_port "$cert") ;;
  *) fail "direct or nginx, not $way" ;;
esac
timeout 240 $PY "$front_dir/hostile_clients.py" "${args[@]}" >"$work/hostile.out" 2>&1
status=$?
cat "$work/hostile.out"
[ $status -eq 0 ] || fail "the server ($way) did not hold against the hostile clients (status $status)"
# The server says why it dropped each that broke the protocol.
grep -q "left: it broke the protocol: " "$work/server.out" || fail "no reason given for the garbage"
grep -q "left: its connection failed: The WebSocket message exceeded" "$work/server.out" ||
  fail "no reason given for the oversized message"
echo "hostile clients ($way): refused, and the room beside them played on"
