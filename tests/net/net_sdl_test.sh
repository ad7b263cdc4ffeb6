#!/usr/bin/env bash
# A match across two instances: the host in a real SDL window on Xvfb, typed into by xdotool at
# uneven moments of real time, and a headless joiner typing seat 2 from a key script. Both must
# end with the same replay (so the same checksums), and that replay must check alone. Exit 77
# (skipped) without Xvfb or xdotool.
#   net_sdl_test.sh GAME_DIR
set -uo pipefail
game=$(cd "$1" && pwd)
export WINDOW_KEYS=$(cd "$(dirname "$0")/.." && pwd)/window_keys.sh FREE_PORT=$(cd "$(dirname "$0")" && pwd)/free_port.py
source "$WINDOW_KEYS"
needs_window_tools
work=$(mktemp -d /tmp/brunok-net-sdl.XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
for m in host join; do
  mkdir -p "$work/$m"
  for f in "$game"/*; do ln -s "$f" "$work/$m/"; done
  rm "$work/$m/brunok.cfg"
  sed -e 's/^Players=.*/Players=2\r/' -e 's/^Rounds=.*/Rounds=1\r/' -e 's/^Resolution=.*/Resolution=2\r/' \
    "$game/brunok.cfg" >"$work/$m/brunok.cfg"
done
# The window's host is the tests' build, its luck fixed (BRUNOK_NET_LUCK): a window's clock is the
# wall's, and its match would be another at every run, in which a shot may end the round before
# the joiner's last turn.
rm "$work/host/brunok"
ln -s "$game/../net-test/brunok" "$work/host/brunok"
# The joiner fires at each of its turns ("turn" holds the script until the game reads for its
# seat's turn, whatever its other reads and however long the window takes) and then holds for a
# turn that never comes: it ends with the host's match, not its script.
printf '%s' '"Bo" Enter turn Space turn Space turn' >"$work/join.keys"

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
# On the Xvfb display: the host's window, the headless joiner, then the host's keys by xdotool.
cd "$1" || exit 1
port=$(python3 "$FREE_PORT")
(cd host && SDL_AUDIODRIVER=dummy BRUNOK_NET_TRACE=moments BRUNOK_NET_NAME=Ann BRUNOK_NET_SEATS=0,1 \
  BRUNOK_NET_LUCK=${LUCK:-1} exec timeout 100 \
  ./brunok --host $port >../host.out 2>../host.err) &
pid=$!
for _ in $(seq 50); do grep -q "Hosting on port" host.out 2>/dev/null && break; sleep 0.1; done
(cd join && BRUNOK_VIDEO=headless BRUNOK_KEYS=../join.keys BRUNOK_NET_NAME=Bo timeout 100 \
  ./brunok --join 127.0.0.1:$port >../join.out 2>&1; echo "status $?" >>../join.out) &
source "$WINDOW_KEYS"
find_window "$pid"
# The window shows the lobby first; the match's keys are typed once it has started.
for _ in $(seq 300); do grep -q "The match starts" host.out && break; sleep 0.1; done
# after_shot N: waits until the window's game has checked shot N (the joiner's shot, watched),
# then until its own turn has begun (a read it types, author 0, after that shot), however long a
# loaded machine takes to get there.
after_shot() {
  for _ in $(seq 300); do
    awk -v n="$1" '$1 == "net-at" && $3 == "shot" && $4 == n { s = 1 }
                   s && $1 == "net-at" && $3 == "read" && $5 == 0 { f = 1 } END { exit !f }' host.err && break
    sleep 0.1
  done
  sleep 0.5
}
sleep 1.3
key Return 0.9      # Start Game
key Return 0.4      # the setup screen
key a 0.07; key n 0.31; key n 0.12; key Return 1.5  # seat 1's name; the joiner names seat 2
key x 1.1           # the banner
key Up 0.05; key Up 0.21; key Left 0.4
key space 0.5; after_shot 2  # seat 1's shot flies, then the joiner's
key Left 0.6; key Next 0.11
key space 0.5; after_shot 4  # seat 1's second shot, and the joiner's
key Escape 0.6; key Down 0.35; key Return 4.5  # Mass kill
key space 1.2; key Escape 2.5                  # the statistics
key x 3.5                                      # the winner screen
key Escape 1.5                                 # Quit
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null
wait "$pid"
echo "the window's game ended: status $?"
wait
DRIVE
chmod +x "$work/drive.sh"
drive() {
  rm -rf "$work/host/replays" "$work/join/replays" "$work"/*.out "$work"/*.err
  xvfb-run -a -n $((300 + RANDOM % 600)) -s "-screen 0 1280x1024x24" "$work/drive.sh" "$work" >"$work/drive.txt" 2>&1
  cat "$work/drive.txt"
}
drive
fail() {
  echo "FAIL: $*"
  for f in host.err join.out; do echo "--- $f"; tail -n 5 "$work/$f"; done
  exit 1
}
grep -q "Thank you for playing" "$work/host.out" || fail "the window's game did not end with Quit"
[ "$(tail -n 1 "$work/join.out")" = "status 0" ] || fail "the headless joiner did not end well"
replay=$work/host/replays/last.bgr
[ -f "$replay" ] && grep -q '^e ' "$replay" || fail "the window's match wrote no finished replay"
cmp "$replay" "$work/join/replays/last.bgr" || fail "the two machines' replays differ"
shots=$(grep -c '^c ' "$replay")
[ "$shots" -ge 1 ] || fail "no shot was checked"
[ "$shots" = 1 ] && expected="replay matches: 1 round, 1 shot" || expected="replay matches: 1 round, $shots shots"
result=$(cd "$work/host" && BRUNOK_VIDEO=headless ./brunok --replay replays/last.bgr --check 2>&1 | tail -n 1)
echo "$result"
[ "$result" = "$expected" ] || fail "expected \"$expected\""
echo "the window and the headless joiner: the same replay, $shots checksums, checks alone"
