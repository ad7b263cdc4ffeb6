#!/usr/bin/env bash
# Browsers on the host's port, played by a small WebSocket client (tests/net/ws_peer.py): the
# handshake names the binary subprotocol and gives the accept value of the peer's key, a knock over
# WebSocket is answered with the host's Hello and a refusal, and requests without the binary
# subprotocol or over 4 KiB are turned away in the lobby. Browsers that join the match and then
# send a text message, a message over 4 KiB, an unmasked frame, a frame of ours of an unknown type
# or a flood of pings are dropped while the match between the host and a native joiner goes on to
# the same replay.
here=$(cd "$(dirname "$0")" && pwd)
FAIL_LINES=8
source "$here/instances.sh"

# peer WAY: a WebSocket client in the background, its output in ws-WAY.out.
peer() {
  (timeout 90 python3 "$here/ws_peer.py" 127.0.0.1 $port "Web $1" "$1" >"$work/ws-$1.out" 2>&1
   echo "status $?" >>"$work/ws-$1.out") &
}

# The host types the menus, the first name and seat 1; the native joiner its own seat.
host_keys='Enter Enter "Ann" Enter "x" Up Left Space wait:20000 PgDn Space wait:20000 Esc Down Enter wait:30000 Space Esc wait:3000 "x" wait:3000 Esc'
join_keys='"Bo" Enter Space wait:20000 Space wait:20000'

folder Ann; folder Bo
in_match="text long unmasked unknown pings"
BRUNOK_NET_MACHINES=7 BRUNOK_NET_SEATS=0,1 run Ann "$host_keys" --host $port
sleep 0.3
for way in knock nobinary bigrequest; do peer $way; sleep 0.2; done
run Bo "$join_keys" --join 127.0.0.1:$port
sleep 0.5
for way in $in_match; do peer $way; sleep 0.2; done
wait

for m in Ann Bo; do [ "$(status $m)" = "status 0" ] || fail "$m did not end well beside the browsers"; done
cmp "$work/Ann/replays/last.bgr" "$work/Bo/replays/last.bgr" || fail "the replays differ beside the browsers"
(cd "$work/Ann" && ./brunok --replay replays/last.bgr --check) | grep -q "replay matches: 1 round, 4 shots" ||
  fail "the match beside the browsers does not check alone"

# The handshake and the knock.
[ "$(status ws-knock)" = "status 0" ] || fail "the WebSocket handshake or the knock went wrong"
grep -q "^host build: .* native$" "$work/ws-knock.out" || fail "the knock did not get the host's build id"
grep -q "Refused Knock: its build knock" "$work/Ann.out" || fail "the host did not name the knock's build"
# Turned away in the lobby.
for way in nobinary bigrequest $in_match; do
  [ "$(status ws-$way)" = "status 0" ] || fail "the browser that did '$way' was kept"
  grep -q '^closed$' "$work/ws-$way.out" || fail "the host kept the browser that did '$way'"
done
grep -q "A joiner was dropped: it sent an upgrade request that does not offer the binary subprotocol" \
  "$work/Ann.out" || fail "the lobby took a request without the binary subprotocol"
grep -q "A joiner was dropped: it sent an upgrade request over 4096 bytes" "$work/Ann.out" ||
  fail "the lobby took a request over 4 KiB"
# Dropped from the match, each for its reason.
for why in "a text message" "a message over 4096 bytes" "a WebSocket frame the protocol does not allow" \
  "an unknown message type 99" "it sent too much in one second"; do
  grep -q "(Web [a-z]*) dropped: .*$why" "$work/Ann.out" || fail "the host did not drop a browser for: $why"
done
echo "browsers: the handshake names binary, bad requests are turned away, misbehaving browsers are dropped and the match goes on"
