#!/usr/bin/env bash
# Two builds measured side by side in one run, in turn (A B A B ...), on the figures of the
# faster-where-a-player-feels-it work: the scenes in a window, the whole presents, DrawLand, the
# menu's memory, the first menu frame, the Delay totals, the idle menu and the headless match.
# Usage: bench/side_by_side.sh BUILD_A BUILD_B [ROUNDS]   (default 3 rounds)
# Both builds configured with -DCMAKE_BUILD_TYPE=Release -DBRUNOK_BENCH=ON and built; BUILD_B may
# be an older commit's build (its own bench programs are used, this folder's scripts). Needs
# xvfb-run and jq. Prints a Markdown table of medians over the rounds (min-max after them), raw
# lines on standard error.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
a=$(cd "${1:?BUILD_A}" && pwd) || exit 1
b=$(cd "${2:?BUILD_B}" && pwd) || exit 1
rounds=${3:-3}
for tool in xvfb-run jq; do command -v $tool >/dev/null || { echo "needs $tool" >&2; exit 1; }; done
work=$(mktemp -d /tmp/brunok-sbs.XXXXXX)
trap 'rm -rf "$work"' EXIT
raw=$work/raw.txt
xv() { xvfb-run -a -n $((200 + RANDOM % 700)) -s "-screen 0 ${BENCH_XVFB_SCREEN:-1920x1080x24}" "$@"; }
put() { echo "$1 $2 $3" | tee -a "$raw" >&2; }  # build key value

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
for ((r = 1; r <= rounds; ++r)); do
  for tag in A B; do
    [ $tag = A ] && build=$a || build=$b
    for scene in turn shot fireworks; do
      put $tag $scene "$("$here/scene_cpu.sh" "$build" $scene 6 2>/dev/null | sed -n 's/^cpu_pct=//p')"
    done
    put $tag fade "$("$here/scene_cpu.sh" "$build" fade 2>/dev/null | sed -n 's/^fade_cpu_ms=//p')"
    put $tag first_frame "$("$here/startup_time.sh" "$build" 3 2>/dev/null | sed -n 's/^sdl_nofade_ms=//p')"
    put $tag rss_1280 "$("$here/peak_memory.sh" "$build" 2>/dev/null | sed -n 's/^sdl_menu_1280_kib=//p' | awk '{ printf "%.1f", $1 / 1024 }')"
    xv "$build/bench/bench_present" --benchmark_filter='BM_PresentFrame/(2|6)/1' \
      --benchmark_out="$work/p.json" --benchmark_out_format=json >/dev/null 2>&1
    put $tag present_1280_cpu "$(jq -r '.benchmarks[] | select(.name | startswith("BM_PresentFrame/6/1/")) | .cpu_ms' "$work/p.json")"
    put $tag present_640x2_wall "$(jq -r '.benchmarks[] | select(.name | startswith("BM_PresentFrame/2/1/")) | .median_ms // .mean_ms' "$work/p.json")"
    put $tag present_640x2_mean "$(jq -r '.benchmarks[] | select(.name | startswith("BM_PresentFrame/2/1/")) | .mean_ms' "$work/p.json")"
    "$build/bench/bench_settle" --benchmark_filter='BM_DrawLand(Deepest)?/6/' \
      --benchmark_out="$work/s.json" --benchmark_out_format=json >/dev/null 2>&1
    put $tag drawland "$(jq -r '.benchmarks[] | select(.name | startswith("BM_DrawLand/6/")) | .mean_ms' "$work/s.json")"
    put $tag drawland_deepest "$(jq -r '.benchmarks[] | select(.name | startswith("BM_DrawLandDeepest/6/")) | .mean_ms' "$work/s.json")"
    xv "$build/bench/bench_delay" --benchmark_filter='BM_DelayWhileFading/' \
      --benchmark_out="$work/d.json" --benchmark_out_format=json >/dev/null 2>&1
    put $tag delay_fading_worst "$(jq -r '[.benchmarks[].worst_error_pct | fabs] | max' "$work/d.json")"
    put $tag idle "$("$here/idle_cpu.sh" "$build" 5 2>/dev/null | sed -n 's/^cpu (scheduler): .* = \([0-9.]*\) % of one core$/\1/p')"
    for res in 2 6; do
      put $tag match_$res "$("$here/match_cpu.sh" "$build" $res 8 10 2 2>/dev/null | sed -n 's/^cpu_s=//p')"
    done
  done
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

stat() {  # build key: "median (min-max)"
  awk -v t="$1" -v k="$2" '$1 == t && $2 == k && $3 != "" { v[++n] = $3 }
    END { if (!n) { print "n/a"; exit }
          for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { x = v[i]; v[i] = v[j]; v[j] = x }
          printf "%s (%s-%s)", v[int((n + 1) / 2)], v[1], v[n] }' "$raw"
}
echo "Side by side, $rounds rounds, $(date '+%Y-%m-%d %H:%M %Z'); $(nproc) CPUs; load average $load_start at the start, $load_end at the end"
echo "A: $a"
echo "B: $b"
echo
echo "| figure | B | A |"
echo "|---|---|---|"
while IFS='|' read -r key what; do
  echo "| $what | $(stat B "$key") | $(stat A "$key") |"
done <<'ROWS'
turn|CPU while waiting on a turn (blinking marker), SDL window 1280x960, % of a core
present_1280_cpu|present one whole 1280x1024 frame, CPU, ms
present_640x2_wall|present one whole 640x480 frame at scale 2, wall of the median frame, ms
present_640x2_mean|the same, mean wall of the 300 frames, ms
drawland|DrawLand 1280x1024, generated land, ms
drawland_deepest|DrawLand 1280x1024, deepest ground, ms
rss_1280|RSS at the menu, 1280x1024 window, MiB
first_frame|first menu frame, Fading=false (no waits of the game's own), ms
fireworks|winner screen fireworks, CPU, % of a core
match_2|a whole headless 8-player 10-round match, 640x480, CPU s
match_6|the same at 1280x1024, CPU s
shot|a shot in a window, CPU over the 6 s from Space, % of a core
fade|the menu's fade-in, CPU (start to the menu with it, less without), ms
idle|idle on the menu, CPU, % of a core
delay_fading_worst|Delay totals while fading in a window, worst error, %
ROWS
