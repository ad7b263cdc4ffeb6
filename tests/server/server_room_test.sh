#!/usr/bin/env bash
# Rooms of the match server (brunok-server) on loopback: two headless machines make and join a
# room by its code and play a match to the end with one replay that checks alone; an
# off-the-shelf WebSocket client (Debian's python3-websockets) speaks the game's frames to it
# (tests/server/room_client_test.py); SIGTERM ends the server's rooms, saying so on the machines.
# Usage: server_room_test.sh GAME_DIR SERVER_PROGRAM
source "$(dirname "$0")/../net/instances.sh"
server_program=$2
here=$(cd "$(dirname "$0")" && pwd)

# start_server: a server on a free port of loopback, its output in server.out. Its rooms' luck is
# fixed (BRUNOK_SERVER_LUCK), so that a scripted match is the same match every run.
start_server() {
  sport=$(free_port)
  BRUNOK_SERVER_LUCK=${LUCK:-1} "$server_program" --listen 127.0.0.1:$sport --stats "$work/stats" >"$work/server.out" 2>&1 &
  spid=$!
  for _ in $(seq 100); do grep -q listening "$work/server.out" 2>/dev/null && return; sleep 0.05; done
  fail "the server did not start"
}
# wait_for NAME...: until each instance has ended (its timeout ends it at the latest).
wait_for() {
  for n in "$@"; do
    for _ in $(seq 3000); do grep -q '^status' "$work/$n.out" 2>/dev/null && break; sleep 0.1; done
  done
}
# code_of NAME: the code of the room NAME made, once it says it.
code_of() {
  for _ in $(seq 600); do
    sed -n 's/^Made room \([A-Z-]*\) on.*/\1/p' "$work/$1.out" 2>/dev/null | grep . && return
    sleep 0.05
  done
  fail "$1 made no room"
}

/usr/bin/python3 -c 'import websockets' 2>/dev/null || {
  [ "${CI:-}" = true ] && fail "python3-websockets is not installed"
  echo "SKIP: python3-websockets is not installed"; exit 77; }

# ---- the game's frames from an off-the-shelf client ----
start_server
/usr/bin/python3 "$here/room_client_test.py" "$sport" || fail "the WebSocket client's cases failed"
# A connection that never asks for a room is still open when the server's last moment after
# SIGTERM ends its loop: the server must end cleanly all the same (the sanitizer build says so).
exec 3<>"/dev/tcp/127.0.0.1/$sport"
sleep 0.2
kill "$spid"; wait "$spid"
[ $? = 0 ] || fail "the server did not end with 0 on SIGTERM"
exec 3>&-
! grep -q "Sanitizer\|malloc" "$work/server.out" || fail "the server's end went wrong: $(cat "$work/server.out")"
grep -q "^rooms 0 (most [1-9]" "$work/stats" || fail "the figures were not written at the end"

# ---- two machines in a room, a match to the end ----
start_server
make_keys='Enter Enter "Ann" Enter "x" Up Left Space wait:20000 PgDn Space wait:20000 Esc Down Enter wait:30000 Space Esc wait:3000 "x" wait:3000 Esc'
join_keys='"Bo" Enter Space wait:20000 Space wait:20000'
folder Ann; folder Bo
BRUNOK_NET_SEATS=0,1 run Ann "$make_keys" --create-room --server 127.0.0.1:$sport
code=$(code_of Ann)
# The code as a person types it: small letters, no dashes.
run Bo "$join_keys" --room "$(tr -d - <<<"$code" | tr A-Z a-z)" --server 127.0.0.1:$sport
wait_for Ann Bo
[ "$(status Ann)" = "status 0" ] && [ "$(status Bo)" = "status 0" ] || fail "the room's machines did not end well"
cmp "$work/Ann/replays/last.bgr" "$work/Bo/replays/last.bgr" || fail "the room's replays differ"
(cd "$work/Bo" && ./brunok --replay replays/last.bgr --check) | grep -q "replay matches: 1 round, 4 shots" ||
  fail "the room's replay does not check alone"
grep -q "^Machine 1: Bo, [0-9]* ms, build and data agree\.$" "$work/Ann.out" || fail "the maker's lobby did not list Bo"
grep -q "^The page joins it at https://brunok.example.org/?room=[A-Z]*&server=127.0.0.1:$sport$" "$work/Ann.out" ||
  fail "a link to a page on another host did not name the server"
echo "two machines in a room: same replay, checks alone"

# ---- three machines: the maker leaves right after its last keys, which still reach the others ----
folder Ka; folder Lu; folder Mo
# Ka's page is served where the server is (as behind one nginx): its link names no server.
BRUNOK_NET_PAGE="http://127.0.0.1:$sport/" run Ka 'Enter Right Enter "Ka" Enter "x" Space wait:20000 Space wait:20000 Esc Down Enter wait:30000 Space Esc wait:3000 "x" wait:3000 Esc' \
  --create-room --server 127.0.0.1:$sport --machines 3
code=$(code_of Ka)
for _ in $(seq 100); do grep -q "^The page joins it at" "$work/Ka.out" && break; sleep 0.05; done
grep -q "^The page joins it at http://127.0.0.1:$sport/?room=$(tr -d - <<<"$code")$" "$work/Ka.out" ||
  fail "a link to the server's own page named the server"
run Lu '"Lu" Enter Space wait:20000 Space wait:20000' --room "$code" --server 127.0.0.1:$sport
for _ in $(seq 100); do grep -q "^Machine 1: Lu" "$work/Ka.out" && break; sleep 0.1; done
run Mo '"Mo" Enter Space wait:20000 Space wait:20000' --room "$code" --server 127.0.0.1:$sport
wait_for Ka Lu Mo
for m in Ka Lu Mo; do [ "$(status $m)" = "status 0" ] || fail "$m did not end well in a room of three"; done
cmp "$work/Ka/replays/last.bgr" "$work/Lu/replays/last.bgr" && cmp "$work/Ka/replays/last.bgr" "$work/Mo/replays/last.bgr" ||
  fail "the replays of a room of three differ"
echo "three machines in a room: same replay"

# ---- a wrong code, and the server's end said on a machine in a room ----
folder Cy
run Cy '' --room BAKO-TIRU-MESA --server 127.0.0.1:$sport
wait_for Cy
[ "$(status Cy)" = "status 1" ] && grep -q "no room of that code" "$work/Cy.out" || fail "a wrong code was not refused in words"
# Ed holds seat 2 and falls silent in the middle of its name (BRUNOK_NET_STOP_AFTER_KEYS), so the
# maker Di and Fa, which holds no seat, wait for it. Then the server stops.
folder Di; folder Ed; folder Fa
BRUNOK_NET_SEATS=0,1 run Di 'Enter Enter "Di" Enter' --create-room --server 127.0.0.1:$sport --machines 3
code=$(code_of Di)
BRUNOK_NET_STOP_AFTER_KEYS=1 run Ed '"E"' --room "$code" --server 127.0.0.1:$sport
for _ in $(seq 100); do grep -q "^Machine 1: Ed" "$work/Di.out" && break; sleep 0.1; done
run Fa '' --room "$code" --server 127.0.0.1:$sport
for _ in $(seq 600); do grep -q "Waiting for Ed" "$work/Di.out" && break; sleep 0.1; done
grep -q "Waiting for Ed" "$work/Di.out" || fail "the maker did not wait for Ed"
kill -TERM "$spid"; wait "$spid"
[ $? = 0 ] || fail "the server did not end with 0 on SIGTERM in a match"
wait_for Di Fa
for m in Di Fa; do
  [ "$(status $m)" = "status 1" ] &&
    grep -q "^network: the match server has ended this room; the match ends$" "$work/$m.out" ||
    fail "$m did not say that the server ended its room"
done
# Ed, stopped, is ended by its id.
for p in $(pgrep -P "$(cat "$work/Ed.pid")"); do kill -KILL "$p"; done
echo "a wrong code refused; SIGTERM ends the rooms, and each machine says so"
