#!/usr/bin/env bash
# Checks that every file of src/ includes only headers of its own layer or of layers below it,
# and that SDL is included in src/screen/host/ alone. Run by ./test (through ctest).
#
# The layers, from the bottom up (a folder may use the folders listed before it):
#   base         the game state, its texts and the small arithmetic every layer shares
#   screen       pictures, palettes, panels and the platform (screen/host: SDL, headless, page)
#   data         the list files and the settings file
#   replay       recorded matches: the format, the checksum, recording and playback
#   net          one match across machines: the wire format, the connections, the shared key
#                stream (it feeds the game through the replay's tap, and the match sets whose
#                keys are read through screen/)
#   battlefield  land, tanks, status bars, round banner, weapon list
#   shot         the shot: flight, explosions, damage, commentary, pause menu, prediction
#   between      scoring, statistics, the shop and its rules
#   computer     the computer players: aiming and shopping with the game's own rules
#   match        game setup, round set-up, the match driver, the winner screen
#   options      the options screen and the video mode change
#   shell        start-up, the main menu, the state dump and the program's entry
set -euo pipefail
cd "$(dirname "$0")/../src"
layers=(base screen data replay net battlefield shot between computer match options shell)

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

status=0
for dir in */; do
  dir=${dir%/}
  if [ -z "${rank[$dir]+x}" ]; then
    echo "src/$dir: a folder that is not in the layer list of scripts/check_layers.sh"
    status=1
  fi
done

while IFS= read -r file; do
  own=${file%%/*}
  [ -n "${rank[$own]+x}" ] || continue
  while IFS=: read -r line text; do
    used=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_]+)\/.*/\1/' <<<"$text")
    [ -n "${rank[$used]+x}" ] || continue
    if [ "${rank[$used]}" -gt "${rank[$own]}" ]; then
      echo "src/$file:$line: $own includes $used, a layer above it: $text"
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$file" || true)
  case $file in
    screen/host/*) ;;
    *)
      if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2/)?SDL[^>"]*[>"]' "$file"; then
        echo "src/$file: only src/screen/host/ may include SDL"
        status=1
      fi
      ;;
  esac
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort)

if [ $status -eq 0 ]; then
  echo "layers: every include goes down (${layers[*]})"
fi
exit $status
