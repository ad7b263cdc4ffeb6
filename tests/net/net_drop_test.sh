#!/usr/bin/env bash
# A joiner killed in the middle of its turn, and the host's choice. NOT YET PASSING, so not among
# the tests: the kill, the host's question, the computer taking seat 2 at the same read on every
# machine and the replay's seat event all happen, but the remaining joiner disagrees at the
# computer's first shot (shot 5). Run: tests/net/net_drop_test.sh build/game
set -uo pipefail
game=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.out; do echo "--- $f"; tail -n 5 "$f"; done; exit 1; }
port=$((20000 + RANDOM % 20000))

# folder NAME: a game folder of its own, one round per match.
folder() {
  mkdir -p "$work/$1"
  for f in "$game"/*; do ln -s "$f" "$work/$1/"; done
  rm "$work/$1/brunok.cfg"
  sed 's/Rounds=[0-9]*/Rounds=1/' "$game/brunok.cfg" >"$work/$1/brunok.cfg"
}
# run NAME KEYS ARGS...: an instance in the background, its output in NAME.out.
run() {
  local name=$1 keys=$2
  shift 2
  printf '%s' "$keys" >"$work/$name.keys"
  (cd "$work/$name" && BRUNOK_VIDEO=headless BRUNOK_KEYS="$work/$name.keys" BRUNOK_NET_NAME=$name \
    timeout 120 ./brunok "$@" >"$work/$name.out" 2>&1; echo "status $?" >>"$work/$name.out") &
}
status() { tail -n 1 "$work/$1.out"; }

# The host types the menus, the first name and seat 1; each joiner its own seat's name and shots.
two_host='Enter Enter "Ann" Enter "x" Up Left Space wait:20000 PgDn Space wait:20000 Esc Down Enter wait:30000 Space Esc wait:3000 "x" wait:3000 Esc'
two_join='"Bo" Enter Space wait:20000 Space wait:20000'

three_b='"Ed" Enter Space wait:20000 Space wait:20000'

# ---- a joiner killed in the middle of its turn: the host chooses ----
# Di (machine 1, seat 2) vanishes after its name, its first shot and two keys of its second turn.
# The others go on to its last mark; there the host is asked and its key script answers.
drop_case() {
  local choice=$1
  port=$((port + 1))
  folder "H$choice"; folder "D$choice"; folder "E$choice"
  local host="Enter Right Enter \"Cy\" Enter \"x\" Space wait:20000 Space wait:20000 $2 Esc Down Enter wait:30000 Space Esc wait:3000 \"x\" wait:3000 Esc"
  BRUNOK_NET_MACHINES=3 BRUNOK_NET_SEATS=0,1,2 run "H$choice" "$host" --host $port
  sleep 0.3
  BRUNOK_NET_KILL_AFTER_KEYS=6 run "D$choice" '"Di" Enter Space wait:20000 Left Left Left' --join 127.0.0.1:$port
  sleep 0.3
  run "E$choice" "$three_b" --join 127.0.0.1:$port
  wait
  grep -q "has dropped: W wait, C computer, E end" "$work/H$choice.out" || fail "the host was not asked ($choice)"
}

# C: the computer takes seat 2 at the host; both machines left end alike, and the replay shows it.
drop_case c '"c"'
for m in Hc Ec; do [ "$(status $m)" = "status 0" ] || fail "$m did not end well with the computer on seat 2"; done
[ "$(status Dc)" = "status 137" ] || fail "Di was to be killed"
cmp "$work/Hc/replays/last.bgr" "$work/Ec/replays/last.bgr" || fail "the replays differ after the computer took over"
grep -q '^p [0-9]* 2 computer:2$' "$work/Hc/replays/last.bgr" || fail "the replay does not show the computer taking seat 2"
(cd "$work/Hc" && ./brunok --replay replays/last.bgr --check) | grep -q "replay matches" ||
  fail "the match the computer finished does not check alone"
echo "a joiner killed mid-turn, C: the computer plays its seat to the end, the replay shows it"
