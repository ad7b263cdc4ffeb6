#!/usr/bin/env bash
# Builds the libFuzzer targets (installing clang when it is missing) and runs each one for the
# given number of seconds, then prints the executions and the crashes of every target.
#
#   scripts/fuzz.sh SECONDS [TARGET...]     targets: list_files settings pcx palette keyscript replay net_frames
#                                           net_websocket
#
# The corpus of each target grows in build-fuzz/corpus/TARGET across runs; inputs that crash
# are kept in build-fuzz/crashes/TARGET/ (replay one with build-fuzz/fuzz/fuzz_TARGET FILE).
# Targets run side by side, as many at a time as there are processors.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: scripts/fuzz.sh SECONDS [TARGET...]" >&2
  exit 2
fi
shift
all=(list_files settings pcx palette keyscript replay net_frames net_websocket server_room)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
for t in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $t "* ]] || { echo "unknown target $t (known: ${all[*]})" >&2; exit 2; }
done

scripts/setup.sh --fuzz
if [ ! -x build-fuzz/fuzz/fuzz_keyscript ]; then
  echo "No fuzz targets were built." >&2
  exit 1
fi
# The game folder of the fuzz build gives seeds: pictures, palettes, stored lists.
cmake --build build-fuzz --target game_files -j"$(nproc)" >/dev/null

root=$PWD/build-fuzz
game=$root/game

# seed TARGET FILE...: copies the files into the target's corpus (kept ones are not replaced).
seed() {
  local target=$1
  shift
  mkdir -p "$root/corpus/$target"
  local f
  for f in "$@"; do
    [ -f "$f" ] && cp -n "$f" "$root/corpus/$target/seed-$(basename "$f")"
  done
  return 0
}
seed list_files assets/wep.txt assets/type.txt assets/item.txt "$game"/*.etx
seed settings assets/brunok.cfg
seed palette "$game"/Gfx/*.pal
seed keyscript fuzz/seeds/keyscript/*
seed replay fuzz/seeds/replay/* tests/replays/*.bgr
seed net_websocket fuzz/seeds/net_websocket/*
seed net_frames fuzz/seeds/net_frames/*
for t in "${targets[@]}"; do mkdir -p "$root/corpus/$t"; done  # a target without seeds starts empty
# The picture target reads two bytes of drawing area before the file: 64 columns and 64 rows.
mkdir -p "$root/corpus/pcx"
for f in tests/fixtures/pcx/*.pcx "$game"/Gfx/{l_arrow,r_arrow,guibar,w01,w02,i01}.pcx; do
  [ -f "$f" ] || continue
  out="$root/corpus/pcx/seed-$(basename "$f")"
  [ -e "$out" ] || { printf '\x41\x41'; cat "$f"; } >"$out"
done

max_len() {
  case $1 in
    pcx) echo 65536 ;;
    list_files) echo 32768 ;;
    replay) echo 131072 ;;  # long files, and rows of one key
    *) echo 4096 ;;
  esac
}

run_target() {
  local t=$1
  local crashes=$root/crashes/$t
  mkdir -p "$crashes"
  local args=("$root/corpus/$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10
              -rss_limit_mb=2048 -max_len="$(max_len "$t")" -artifact_prefix="$crashes/")
  [ -f "fuzz/dict/$t.dict" ] && args+=(-dict="$PWD/fuzz/dict/$t.dict")
  "$root/fuzz/fuzz_$t" "${args[@]}" >"$root/fuzz_$t.log" 2>&1 || true
}

echo "Fuzzing ${targets[*]} for $seconds s each"
start_mark=$(mktemp)
jobs_max=$(nproc)
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  run_target "$t" &
done
wait

status=0
printf '%-12s %14s %8s  %s\n' target executions crashes "new crash inputs"
for t in "${targets[@]}"; do
  log=$root/fuzz_$t.log
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  mapfile -t found < <(find "$root/crashes/$t" -type f -newer "$start_mark" | sort)
  printf '%-12s %14s %8s  %s\n' "$t" "${execs:-?}" "${#found[@]}" "${found[*]:-}"
  if [ ${#found[@]} -gt 0 ] || [ -z "$execs" ]; then
    status=1
    echo "---- $log (end) ----"
    tail -n 40 "$log"
  fi
done
rm -f "$start_mark"
exit $status
