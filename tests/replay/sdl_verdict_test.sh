#!/usr/bin/env bash
# A replay watched in the real SDL window on Xvfb says how it ended in the window and waits for a
# key: a file whose first checksum differs (exit 1), a file cut off after its first shot (exit 0),
# a file that is not there (exit 1). Each line is the terminal's too. Exit 77 (skipped) without
# Xvfb or xdotool. SHOTS=FOLDER keeps a picture of each verdict there (xwd).
#   sdl_verdict_test.sh GAME_DIR GOLDEN_REPLAY
set -uo pipefail
game_dir=$1
golden=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
tools=$(cd "$(dirname "$0")/.." && pwd)
export WINDOW_KEYS=$(cd "$(dirname "$0")/.." && pwd)/window_keys.sh
source "$WINDOW_KEYS"
needs_window_tools
work=$(mktemp -d /tmp/brunok-sdl-verdict.XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cp -r "$game_dir" "$work/game"
rm -rf "$work/game/replays"
cd "$work/game" || exit 1
# Without their digests the checksum lines can be changed and the file still reads.
awk '$1=="c"&&NF==6{NF=5} $1=="e"&&NF==5{NF=4} {print}' "$golden" >plain.bgr
awk '$1=="c"&&!done{$5="0000000000000000";done=1} {print}' plain.bgr >differs.bgr
awk '{print} $1=="c"{exit}' "$golden" >cut.bgr

cat >drive.sh <<'DRIVE'
#!/usr/bin/env bash
# On the Xvfb display: the replay in its window; once it has said its line, it must still be
# there waiting, then a key ends it.
file=$1 line=$2 shot=${3:-}
SDL_AUDIODRIVER=dummy timeout 120 ./brunok --replay "$file" >out.txt 2>err.txt &
pid=$!
source "$WINDOW_KEYS"
find_window "$pid"
for _ in $(seq 900); do grep -qF "$line" out.txt err.txt && break; sleep 0.1; done
grep -qF "$line" out.txt err.txt || { echo "never said: $line"; kill "$pid"; exit 1; }
sleep 2
kill -0 "$pid" 2>/dev/null || { echo "the window did not wait for a key"; wait "$pid"; exit 1; }
[ -n "$shot" ] && xwd -id "$win" -silent >"$shot.xwd"
key x 0.2
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "a key did not end it"; kill "$pid"; }
wait "$pid"
echo "status $?"
DRIVE
chmod +x drive.sh

# case FILE STATUS LINE: the verdict in the window, then the status after a key.
check() {
  local file=$1 status=$2 line=$3 shot=
  [ -n "${SHOTS:-}" ] && shot=$work/${file%.bgr}
  xvfb-run -a -n $((300 + RANDOM % 600)) -s "-screen 0 1024x768x24" ./drive.sh "$file" "$line" "$shot" \
    >drive.txt 2>&1
  if [ "$(tail -n 1 drive.txt)" != "status $status" ]; then
    echo "FAIL: $file: expected \"$line\" in the window and status $status"
    cat drive.txt
    tail -n 3 out.txt err.txt
    exit 1
  fi
  if [ -n "$shot" ] && [ -f "$shot.xwd" ]; then
    mkdir -p "$SHOTS" && python3 "$tools/xwd_to_png.py" "$shot.xwd" "$SHOTS/verdict-${file%.bgr}.png"
  fi
  echo "$file: \"$line\" in the window until a key, status $status"
}
check differs.bgr 1 "replay differs from the recorded match before its first shot"
check cut.bgr 0 "replay cut off after shot 1 of round 1"
check missing.bgr 1 "missing.bgr: cannot be read"
