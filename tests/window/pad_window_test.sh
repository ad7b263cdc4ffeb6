#!/usr/bin/env bash
# A round played with SDL's virtual game pad in the game's real window on Xvfb (pad_window_test
# plays it; see there): the game must end as a person's would, its replay must hold the keys the
# pad's buttons stand for and check. Exit 77 (skipped) without Xvfb, a failure under CI.
#   pad_window_test.sh PAD_WINDOW_TEST GAME_DIR
set -uo pipefail
program=$1
game_dir=$2
source "$(dirname "$0")/../skip.sh"
for tool in xvfb-run Xvfb; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (./test installs it: apt-get install xvfb)"
done
work=$(mktemp -d /tmp/brunok-pad-window.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$game_dir" "$work/game"
rm -rf "$work/game/replays"
cd "$work/game" || exit 1
sed -i -e 's/^Players=.*/Players=2\r/' -e 's/^Rounds=.*/Rounds=1\r/' -e 's/^Resolution=.*/Resolution=2\r/' \
  brunok.cfg

# Under the address checker: SDL's joysticks leave an allocation of the system's D-Bus library
# (libdbus) behind at the end, which is not the game's to free.
echo "leak:libdbus-1.so" > "$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"
# The time limit is the program's own (inside xvfb-run), so a stuck game is ended with it.
SDL_AUDIODRIVER=dummy xvfb-run -a -n $((300 + RANDOM % 600)) -s "-screen 0 1280x1024x24" \
  timeout -k 5 60 "$program" > out.txt 2> err.txt
status=$?
[ "$status" = 0 ] || { echo "FAIL: the game ended with status $status"; cat err.txt; grep 'pad step' out.txt | tail -3; exit 1; }
[ -f replays/last.bgr ] || { echo "FAIL: the pad's match wrote no replay"; cat err.txt; exit 1; }

# The keys of the replay, one a word (a repeat count written out); the Left held while the pad
# was pulled out counts once however long it was held before.
keys=$(./brunok --replay replays/last.bgr --lines |
  awk '$1 == "k" { n = 1; if ($4 ~ /^\*/) n = substr($4, 2); for (i = 0; i < n; ++i) printf "%s ", $3 }' |
  sed -e 's/\(Left \)\{2,\}/Left /g' -e 's/ $//')
# The setup (A takes: Enter), the names "M" and "K" typed with the arrows, the banner (Enter),
# d-pad Up, the right stick left (4), the left stick down, the left shoulder (PgUp), Y (Tab),
# Down and A in the list (Space), Left held, A fires (Space); unless the shot ended the round
# (the window's land is drawn from the clock), B (Esc), Down and A (Enter: Mass kill); the
# statistics (A is Space, B Esc) and the winner screen (Enter).
start="Enter Right Enter Left Enter Enter Up 4 Down PgUp Tab Down Space Left Space"
expected="$start Esc Down Enter Space Esc Enter"
grep -q "passed over" out.txt && expected="$start Space Esc Enter"
echo "keys: $keys"
[ "$keys" = "$expected" ] || { echo "FAIL: expected the keys: $expected"; exit 1; }

shots=$(grep -c '^c ' replays/last.bgr)
[ "$shots" = 1 ] || { echo "FAIL: expected one shot, the replay has $shots"; exit 1; }
result=$(BRUNOK_VIDEO=headless ./brunok --replay replays/last.bgr --check 2>&1 | tail -n 1)
echo "$result"
[ "$result" = "replay matches: 1 round, 1 shot" ] || { echo "FAIL: the replay does not check"; exit 1; }
