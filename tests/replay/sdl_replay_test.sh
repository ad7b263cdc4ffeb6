#!/usr/bin/env bash
# A match played through the real SDL window, on Xvfb, with keys typed by xdotool at uneven
# moments of real time, under a window manager; then the replay it wrote must check. Exit 77
# (skipped; under CI a failure) without Xvfb, xdotool or evilwm.
#   sdl_replay_test.sh GAME_DIR
set -uo pipefail
game_dir=$1
export WINDOW_KEYS=$(cd "$(dirname "$0")/.." && pwd)/window_keys.sh
source "$WINDOW_KEYS"
needs_window_tools evilwm
work=$(mktemp -d /tmp/brunok-sdl-replay.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$game_dir" "$work/game"
rm -rf "$work/game/replays"
cd "$work/game" || exit 1
sed -i -e 's/^Players=.*/Players=2\r/' -e 's/^Rounds=.*/Rounds=1\r/' -e 's/^Resolution=.*/Resolution=2\r/' \
  brunok.cfg

cat > drive.sh <<'DRIVE'
#!/usr/bin/env bash
# Runs on the Xvfb display, under a window manager as on a desktop: starts the game, types a match
# into its window, waits for the end.
source "$WINDOW_KEYS"
window_manager
SDL_AUDIODRIVER=dummy ./brunok > out.txt 2> err.txt &
pid=$!
find_window "$pid"
sleep 1.3
key Return 0.9      # Start Game
key Return 0.4      # the setup screen
key a 0.07; key n 0.31; key Return 0.5
key b 0.13; key o 0.02; key Return 1.7
key x 1.1           # the banner
key Up 0.05; key Up 0.21; key Left 0.4
key space 7.3       # the first shot flies
key Left 0.6; key KP_8 0.11
key space 6.9       # the second shot
key Escape 0.6; key Down 0.35; key Return 4.5  # Mass kill
key space 1.2; key Escape 2.5                  # the statistics
key x 3.5                                      # the winner screen
key Escape 1.5                                 # Quit
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null
wait "$pid"
echo "game status $?"
DRIVE
chmod +x drive.sh
xvfb-run -a -n $((300 + RANDOM % 600)) -s "-screen 0 1280x1024x24" ./drive.sh > drive.txt 2>&1
cat drive.txt
if [ ! -f replays/last.bgr ]; then
  echo "FAIL: the window's match wrote no replay"; cat err.txt; exit 1
fi
grep -q '^e ' replays/last.bgr || { echo "FAIL: the replay has no end (the match did not finish)"; cat replays/last.bgr; exit 1; }
shots=$(grep -c '^c ' replays/last.bgr)
[ "$shots" -ge 1 ] || { echo "FAIL: no shot was recorded"; exit 1; }
[ "$shots" = 1 ] && expected="replay matches: 1 round, 1 shot" ||
  expected="replay matches: 1 round, $shots shots"
result=$(BRUNOK_VIDEO=headless ./brunok --replay replays/last.bgr --check 2>&1 | tail -n 1)
echo "$result"
[ "$result" = "$expected" ] || { echo "FAIL: expected \"$expected\""; exit 1; }
