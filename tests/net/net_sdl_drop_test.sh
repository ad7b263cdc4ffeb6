#!/usr/bin/env bash
# A match across machines begun from the game's screens and its drop prompt answered, both in real
# SDL windows on Xvfb. Host and joiner are started without switches: N on the game setup, H on
# the host, J and the address on the joiner, the lobby, the host's Enter; a shot each, and the
# joiner is killed in the middle of its first. The host is asked "NAME has dropped: W wait,
# C computer, E end" while it waits for network events, and its window's key, typed by xdotool,
# is the answer: C (the computer plays seat 2 to the end, the match ends with Quit and its replay
# checks alone) or E (the host ends with status 1 and keeps its replay). Exit 77 (skipped)
# without Xvfb or xdotool. SHOTS=FOLDER keeps a picture of the drop prompt there.
#   net_sdl_drop_test.sh GAME_DIR [c|e ...]   (both by default)
set -uo pipefail
game=$(cd "$1" && pwd)
shift
answers=${*:-c e}
here=$(cd "$(dirname "$0")/.." && pwd)
export WINDOW_KEYS=$here/window_keys.sh XWD_TO_PNG=$here/xwd_to_png.py SHOTS=${SHOTS:-} \
  FREE_PORT=$here/net/free_port.py
source "$WINDOW_KEYS"
needs_window_tools
work=$(mktemp -d /tmp/brunok-net-sdl-drop.XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
# On the Xvfb display: two windows, the host's and the joiner's. Their menus, the network
# panel, their names and their first shots come from key scripts (each token is taken at that
# machine's own reads, whatever the load; the host's lobby takes its Enter only once a machine
# has joined); then the host's keyboard is the window's, and xdotool types each key once the
# host has said that its moment has come.
cd "$1" || exit 1
answer=$2
port=$(python3 "$FREE_PORT")
printf '%s' 'Enter "n" "h" Enter Enter Enter Enter "An" Enter "x" Space' >host.keys
printf '%s' "Enter \"n\" \"j\" Enter \"127.0.0.1:$port\" Enter \"Bo\" Enter Space Left" >join.keys
(cd host && SDL_AUDIODRIVER=dummy BRUNOK_KEYS=../host.keys BRUNOK_NET_TRACE=moments BRUNOK_NET_NAME=Ann \
  BRUNOK_NET_PORT=$port exec ./brunok >../host.out 2>../host.err) &
pid=$!
for _ in $(seq 100); do grep -q "Hosting on port" host.out 2>/dev/null && break; sleep 0.1; done
# The joiner vanishes at its fifth key of the match: "Bo", Enter, Space and the Left in its flight.
(cd join && SDL_AUDIODRIVER=dummy BRUNOK_KEYS=../join.keys BRUNOK_NET_NAME=Bo BRUNOK_NET_KILL_AFTER_KEYS=5 \
  timeout 150 ./brunok >../join.out 2>&1; echo "status $?" >>../join.out) &
( sleep 150; kill "$pid" 2>/dev/null ) &
watchdog=$!
source "$WINDOW_KEYS"
find_window_of "$pid"
# said TEXT: waits (up to 60 s) until the host has said it on standard error.
said() {
  for _ in $(seq 600); do grep -q "$1" host.err && return 0; sleep 0.1; done
  echo "the host never said: $1"
  return 1
}
# after_shot N: the host has checked shot N; its next turn begins a moment later.
after_shot() { said "^net-at [0-9]* shot $1 " && sleep 2.5; }
said "has dropped: W wait, C computer, E end" && sleep 0.7
[ -n "$SHOTS" ] && xwd -id "$win" -silent >prompt.xwd && python3 "$XWD_TO_PNG" prompt.xwd "$SHOTS/drop-prompt.png"
key "$answer" 0.5
if [ "$answer" = c ]; then
  said "the computer plays machine 1 (Bo)'s seats" && after_shot 2
  key Escape 0.6; key Down 0.35; key Return 4.5  # Mass kill
  key space 1.2; key Escape 2.5                  # the statistics
  key x 3.5                                      # the winner screen
  key Escape 1.5                                 # Quit
fi
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null
wait "$pid"
echo "status $?" >>host.out
kill "$watchdog" 2>/dev/null
wait
DRIVE
chmod +x "$work/drive.sh"

for answer in $answers; do
  run=$work/$answer
  for m in host join; do
    mkdir -p "$run/$m"
    for f in "$game"/*; do ln -s "$f" "$run/$m/"; done
    rm "$run/$m/brunok.cfg" "$run/$m/brunok"
    ln -s "$game/../net-test/brunok" "$run/$m/brunok"  # the tests' build: the joiner is killed
    sed -e 's/^Players=.*/Players=2\r/' -e 's/^Rounds=.*/Rounds=1\r/' -e 's/^Resolution=.*/Resolution=2\r/' \
      "$game/brunok.cfg" >"$run/$m/brunok.cfg"
  done
  xvfb-run -a -n $((300 + RANDOM % 600)) -s "-screen 0 1280x1024x24" "$work/drive.sh" "$run" "$answer" \
    >"$run/drive.txt" 2>&1
  fail() {
    echo "FAIL ($answer): $*"
    cat "$run/drive.txt"
    for f in host.err host.out join.out; do echo "--- $f"; grep -v '^net-at' "$run/$f" | tail -n 8; done
    exit 1
  }
  [ "$(tail -n 1 "$run/join.out")" = "status 137" ] || fail "the joiner was to be killed"
  grep -q "Machine 1: Bo, [0-9]* ms, build and data agree." "$run/host.out" || fail "the lobby did not list the joiner"
  replay=$run/host/replays/last.bgr
  [ -f "$replay" ] || fail "the host kept no replay"
  if [ "$answer" = c ]; then
    [ "$(tail -n 1 "$run/host.out")" = "status 0" ] || fail "the host did not end well"
    grep -q "Thank you for playing" "$run/host.out" || fail "the window's game did not end with Quit"
    grep -q '^p [0-9]* 2 computer:[0-9]*$' "$replay" || fail "the replay does not show the computer taking seat 2"
    grep -q '^e ' "$replay" || fail "the match the computer finished has no end in its replay"
    result=$(cd "$run/host" && BRUNOK_VIDEO=headless ./brunok --replay replays/last.bgr --check 2>&1 | tail -n 1)
    [[ "$result" = "replay matches: "* ]] || fail "the replay does not check alone: $result"
    echo "C in the window: the computer played the killed joiner's seat to the end; $result"
  else
    [ "$(tail -n 1 "$run/host.out")" = "status 1" ] || fail "the host did not end with status 1 after E"
    grep -q "the host ends the match after machine 1 (Bo) dropped" "$run/host.err" || fail "the host did not say why"
    [ "$(grep -c '^c ' "$replay")" = 1 ] || fail "the host's replay does not hold the first shot"
    echo "E in the window: the host ended the match and kept its replay"
  fi
done
