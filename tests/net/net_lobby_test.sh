#!/usr/bin/env bash
# The lobby sheds what it does not need. At the usual limit of 1,024 open files, 2,000 connections
# that say nothing useful (nothing at all, half a browser's request, one with bare LF line ends,
# half a frame; tests/net/idle_peers.py) knock while two honest joiners come in, one at once and
# one seconds later: both get in, the match is played to the same replay, and every idle
# connection has been closed by the host.
source "$(dirname "$0")/instances.sh"
here=$(dirname "$0")
ulimit -Sn 1024  # the host's; the idle peers raise their own

# until_said FILE TEXT: waits (up to 30 s) until the file says it.
until_said() {
  for _ in $(seq 300); do grep -q "$2" "$work/$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "$1 never said: $2"
}

host_keys='Enter Right Enter "Cy" Enter "x" Space wait:20000 Space wait:20000 Esc Down Enter wait:30000 Space Esc wait:3000 "x" wait:3000 Esc'
folder Cy; folder Di; folder Ed
run Cy "$host_keys" --host $port --machines 3 --seats 0,1,2
sleep 0.3
(timeout 120 python3 "$here/idle_peers.py" 127.0.0.1 $port 2000 8 >"$work/idle.out" 2>&1
 echo "status $?" >>"$work/idle.out") &
until_said idle.out ready
run Di '"Di" Enter Space wait:20000 Space wait:20000' --join 127.0.0.1:$port
sleep 6
run Ed '"Ed" Enter Space wait:20000 Space wait:20000' --join 127.0.0.1:$port
wait
for m in Cy Di Ed; do [ "$(status $m)" = "status 0" ] || fail "$m did not end well beside the idle connections"; done
grep -q "^The match starts with 3 machines\.$" "$work/Cy.out" || fail "the honest joiners did not both get in"
cmp "$work/Cy/replays/last.bgr" "$work/Di/replays/last.bgr" || fail "the replays differ (Di)"
cmp "$work/Cy/replays/last.bgr" "$work/Ed/replays/last.bgr" || fail "the replays differ (Ed)"
(cd "$work/Cy" && ./brunok --replay replays/last.bgr --check) | grep -q "replay matches" ||
  fail "the match beside the idle connections does not check alone"
grep -q "^opened 2000, still open 0$" "$work/idle.out" || fail "the host kept idle connections: $(head -n 2 "$work/idle.out" | tail -n 1)"
grep -q "A joiner was dropped: it did not say who it is within 5 s\." "$work/Cy.out" ||
  fail "the host did not say why it closed an idle connection"
echo "2000 idle connections shed at 1024 open files; both honest joiners got in: $(grep opened "$work/idle.out")"
