# Sourced by the network tests with the built game folder as $1: a work folder, a free port, game
# folders of their own and headless instances in the background. Every instance left at the end is
# ended by the id of its timeout (which ends the game, stopped or not). KEEP=1 keeps the work folder.
set -uo pipefail
game=$(cd "$1" && pwd)
# The network tests' build of the program (its faults are read from the environment:
# BRUNOK_NET_KILL_AFTER_KEYS ..., tests/net/net_test_hooks.cpp), beside the game folder.
program=$(cd "$game/../net-test" && pwd)/brunok
[ -x "$program" ] || { echo "FAIL: no $program (cmake --build builds it)"; exit 1; }
work=$(mktemp -d)
trap 'for p in "$work"/*.pid; do [ -f "$p" ] && kill "$(cat "$p")" 2>/dev/null; done; kill $(jobs -p) 2>/dev/null
      [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
# fail TEXT: says why, shows the last lines of every instance, and ends the test.
fail() { echo "FAIL: $*"; for f in "$work"/*.out; do echo "--- $f"; tail -n "${FAIL_LINES:-6}" "$f"; done; exit 1; }
# A port nobody listens on now (tests/net/free_port.py), so that runs side by side never meet.
netdir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
free_port() { python3 "$netdir/free_port.py"; }
port=$(free_port)

# folder NAME: a game folder of its own, one round per match.
folder() {
  mkdir -p "$work/$1"
  for f in "$game"/*; do ln -s "$f" "$work/$1/"; done
  rm "$work/$1/brunok.cfg" "$work/$1/brunok"
  ln -s "$program" "$work/$1/brunok"
  sed 's/Rounds=[0-9]*/Rounds=1/' "$game/brunok.cfg" >"$work/$1/brunok.cfg"
}
# run NAME KEYS ARGS...: an instance in folder NAME in the background, typing KEYS (a key script),
# its output in NAME.out (or $OUT.out) ending with "status N", the id of its timeout in NAME.pid.
# It is given RUN_SECONDS (120) to end.
run() {
  local name=$1 keys=$2 out=${OUT:-$1}
  shift 2
  printf '%s' "$keys" >"$work/$out.keys"
  (cd "$work/$name" || exit
   BRUNOK_VIDEO=headless BRUNOK_KEYS="$work/$out.keys" BRUNOK_NET_NAME=$name \
     timeout "${RUN_SECONDS:-120}" ./brunok "$@" >"$work/$out.out" 2>&1 &
   echo $! >"$work/$out.pid"
   wait $!
   s=$?
   rm -f "$work/$out.pid"
   echo "status $s" >>"$work/$out.out") &
}
# status NAME: the instance's "status N" line.
status() { tail -n 1 "$work/$1.out"; }
# said NAME TEXT: waits (up to 60 s) until the instance's output says it (a grep pattern).
said() {
  for _ in $(seq 600); do grep -q "$2" "$work/$1.out" 2>/dev/null && return 0; sleep 0.1; done
  fail "$1 never said: $2"
}
