#!/usr/bin/env bash
# The browser build computes with the software real (base/real80.h); here the same game built with
# it natively (brunok_soft_real) must give the native real's checksums both ways: every golden
# replay, recorded by the native build, checks out with it; and the match typed again from the
# golden's key script writes the very replay the native build writes from it (all but its date line
# and the digests).
#   soft_real_replay_test.sh GAME_DIR GOLDEN_DIR
set -uo pipefail
game_dir=$(cd "$1" && pwd)
golden_dir=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/brunok-soft-real.XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
for bgr in "$golden_dir"/*.bgr; do
  name=$(basename "$bgr" .bgr)
  rm -rf "$work/game"
  cp -r "$game_dir" "$work/game"
  rm -rf "$work/game/replays"
  line=$(cd "$work/game" && ./brunok_soft_real --replay "$bgr" --check 2>&1 | tail -n 1)
  case $line in
    "replay matches"*) echo "$name: played back with the software real: $line" ;;
    *) echo "FAIL $name: played back with the software real: $line"; status=1 ;;
  esac
  # The settings the golden was recorded with are in its cfg lines.
  sed -n 's/^cfg \([A-Za-z]*\) \(.*\)$/\1=\2\r/p' "$bgr" > "$work/game/brunok.cfg"
  seed=$(sed -n 's/.*BRUNOK_SEED=\([0-9]*\).*/\1/p' "$golden_dir/$name.keys" | head -n 1)
  # The same keys typed natively and with the software real: the very same recording.
  rm -rf "$work/native" && cp -r "$work/game" "$work/native"
  for program in brunok_soft_real brunok; do
    folder=$work/game
    [ $program = brunok ] && folder=$work/native
    (cd "$folder" && BRUNOK_VIDEO=headless BRUNOK_KEYS="$golden_dir/$name.keys" \
       BRUNOK_SEED=$seed ./$program > /dev/null 2>&1)
  done
  if [ ! -f "$work/game/replays/last.bgr" ] || [ ! -f "$work/native/replays/last.bgr" ]; then
    echo "FAIL $name: the match typed again wrote no replay"; status=1; continue
  fi
  # The digests at the ends of the lines cover the date line too.
  strip='/^started /d; s/ ![0-9A-Za-z_-]*$//'
  if diff <(sed "$strip" "$work/native/replays/last.bgr") \
       <(sed "$strip" "$work/game/replays/last.bgr") > "$work/diff"; then
    echo "$name: recorded with the software real: the native build's replay"
  else
    echo "FAIL $name: the software real recorded another replay:"; head -n 20 "$work/diff"; status=1
  fi
done
exit $status
