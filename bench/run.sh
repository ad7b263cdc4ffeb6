#!/usr/bin/env bash
# The whole benchmark suite in one table.
# Usage: bench/run.sh [BUILD_DIR]   (default: build)
# BUILD_DIR is a build configured with -DCMAKE_BUILD_TYPE=Release -DBRUNOK_BENCH=ON and built
# (cmake --build BUILD_DIR). The table (Markdown) goes to standard output, progress to standard
# error. A row that cannot be measured says "n/a" and why; the script always exits 0.
# Environment:
#   BENCH_LOAD_PROCS  busy-loop processes for the "under load" delay rows (default 1; use
#                     $(( $(nproc) - 1 )) to keep all cores but one busy)
#   BENCH_IDLE_SECONDS  how long idle_cpu.sh watches the menu (default 10)
#   BENCH_XVFB_SCREEN   the Xvfb screen (default 1920x1080x24)
#   BENCH_NO_DISPLAY    when set, no Xvfb is started (the rows that need one say n/a)
#   BENCH_RUNS          runs of the side-by-side rows (present at every layout, start-up and
#                       memory against SDL alone), interleaved; default 5
set -u
set -o pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-build}" 2>/dev/null && pwd) || build=${1:-build}
bin=$build/bench
load_procs=${BENCH_LOAD_PROCS:-1}
idle_seconds=${BENCH_IDLE_SECONDS:-10}
screen=${BENCH_XVFB_SCREEN:-1920x1080x24}
runs=${BENCH_RUNS:-5}

work=$(mktemp -d /tmp/brunok-bench.XXXXXX)
busy_pids=()
cleanup() {
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 0' INT TERM

say() { echo "[bench] $*" >&2; }

have_xvfb=false
command -v xvfb-run >/dev/null && command -v Xvfb >/dev/null && have_xvfb=true
[ -n "${BENCH_NO_DISPLAY:-}" ] && have_xvfb=false
on_display() {  # command...: runs it on a fresh Xvfb server
  # A server number of our own: other programs on the machine may be starting servers too.
  xvfb-run -a -n $((200 + RANDOM % 700)) -s "-screen 0 $screen" "$@"
}
# A benchmark program on a display, writing JSON to the file; run once more when it lost its
# display on the way (a server that someone else's run took down, say).
bench_on_display() {  # file program args...
  local file=$1
  shift
  for _ in 1 2; do
    on_display "$@" --benchmark_out="$file" --benchmark_out_format=json \
      >/dev/null 2>>"$work/errors.txt"
    grep -q '"error_message": "no display' "$file" 2>/dev/null || return 0
    say "lost the display, once more"
  done
}

# --- reading results ---------------------------------------------------------------------------

# A field of the first benchmark whose name starts with the prefix, from a Google Benchmark
# JSON file; empty when it is not there. "error" gives the error message of a skipped one.
bench_field() {  # file prefix field
  local file=$1 prefix=$2 field=$3
  [ -s "$file" ] || return 0
  if command -v jq >/dev/null; then
    if [ "$field" = error ]; then
      jq -r --arg p "$prefix" \
        '[.benchmarks[] | select(.name | startswith($p))][0] | .error_message // empty' "$file"
    else
      jq -r --arg p "$prefix" --arg f "$field" \
        '[.benchmarks[] | select(.name | startswith($p))][0]
         | if .error_occurred then empty else (.[$f] // empty) end' "$file"
    fi
  elif command -v python3 >/dev/null; then
    python3 - "$file" "$prefix" "$field" <<'EOF'
import json, sys
path, prefix, field = sys.argv[1:]
for b in json.load(open(path)).get("benchmarks", []):
    if b["name"].startswith(prefix):
        if field == "error":
            print(b.get("error_message", ""))
        elif not b.get("error_occurred") and field in b:
            print(b[field])
        break
EOF
  fi
}

kv() { sed -n "s/^$2=//p" "$1" 2>/dev/null | head -n 1; }  # file key: value of a key=value line

fmt() { awk -v v="$1" -v f="$2" 'BEGIN { printf f, v }'; }  # number printf-format

# --- the table ---------------------------------------------------------------------------------

rows=()
row() { rows+=("| $1 | $2 | $3 | $4 |"); }  # measurement result target verdict
na() { row "$1" "n/a ($2)" "$3" "n/a"; }
# ok or MISSED when value < limit (or the value's absolute value, with "abs").
verdict() {  # value limit [abs]
  awk -v v="$1" -v l="$2" -v a="${3:-}" 'BEGIN { if (a != "") v = v < 0 ? -v : v
                                                 print (v < l ? "ok" : "**MISSED**") }'
}
# ok or MISSED when value <= limit.
verdict_at_most() {  # value limit
  awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l ? "ok" : "**MISSED**") }'
}

cpu_model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
load_start=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null)
started=$(date '+%Y-%m-%d %H:%M %Z')

if [ ! -x "$bin/bench_delay" ]; then
  say "no benchmarks in $bin: configure with -DCMAKE_BUILD_TYPE=Release -DBRUNOK_BENCH=ON and build"
fi
$have_xvfb || say "no display (no xvfb-run, or BENCH_NO_DISPLAY): the rows that need one say n/a"

# --- Delay accuracy ----------------------------------------------------------------------------

delay_filter='BM_Delay/|BM_DelayWhileFading/'
run_delay() {  # output file
  if $have_xvfb; then
    bench_on_display "$1" "$bin/bench_delay" --benchmark_filter="$delay_filter"
  else
    "$bin/bench_delay" --benchmark_filter='BM_Delay/' \
      --benchmark_out="$1" --benchmark_out_format=json >/dev/null 2>>"$work/errors.txt"
  fi
}
delay_rows() {  # file condition limit
  local file=$1 cond=$2 limit=$3 bench what ms mean worst reason
  for bench in BM_Delay BM_DelayWhileFading; do
    for ms in 1 2; do
      if [ "$bench" = BM_Delay ]; then what="1000 x Delay($ms), $cond"
      else what="1000 x Delay($ms) while fading in an SDL window, $cond"; fi
      mean=$(bench_field "$file" "$bench/$ms/" mean_error_pct)
      worst=$(bench_field "$file" "$bench/$ms/" worst_error_pct)
      if [ -n "$worst" ]; then
        row "$what" "mean $(fmt "$mean" '%+.2f') %, worst $(fmt "$worst" '%.2f') % (3 runs)" \
            "within $limit %" "$(verdict "$worst" "$limit" abs)"
      else
        reason=$(bench_field "$file" "$bench/$ms/" error)
        [ -n "$reason" ] || { $have_xvfb || [ "$bench" = BM_Delay ] || reason="no display"; }
        [ -x "$bin/bench_delay" ] || reason="bench_delay not built"
        na "$what" "${reason:-not measured}" "within $limit %"
      fi
    done
  done
}
if [ -x "$bin/bench_delay" ]; then
  say "Delay accuracy, idle"
  run_delay "$work/delay_idle.json"
  say "Delay accuracy, with $load_procs busy-loop process(es)"
  for ((i = 0; i < load_procs; ++i)); do
    sh -c 'while :; do :; done' &
    busy_pids+=($!)
  done
  run_delay "$work/delay_load.json"
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  busy_pids=()
fi
delay_rows "$work/delay_idle.json" "idle" 2
delay_rows "$work/delay_load.json" "$load_procs core(s) busy" 3

# --- Presenting a frame ------------------------------------------------------------------------

modes=(2 3 4 6)
size_of() { case $1 in 2) echo 640x480 ;; 3) echo 800x600 ;; 4) echo 1024x768 ;; 6) echo 1280x1024 ;; esac; }
frame_target() { [ "$1" = 6 ] && echo "< 3 ms" || echo "-"; }
frame_verdict() { [ "$1" = 6 ] && verdict "$2" 3 || echo "-"; }
if [ -x "$bin/bench_present" ]; then
  say "ConvertFrame at every resolution"
  "$bin/bench_present" --benchmark_filter='BM_ConvertFrame' \
    --benchmark_out="$work/convert.json" --benchmark_out_format=json >/dev/null 2>>"$work/errors.txt"
  if $have_xvfb; then
    say "present through the SDL host on Xvfb, as the game starts it (software path)"
    bench_on_display "$work/present.json" "$bin/bench_present" --benchmark_filter='BM_PresentFrame'
    say "present through the SDL host on Xvfb, SDL's OpenGL renderer"
    SDL_RENDER_DRIVER=opengl SDL_FRAMEBUFFER_ACCELERATION=1 \
      bench_on_display "$work/present_sw.json" "$bin/bench_present" --benchmark_filter='BM_PresentFrame' 
  fi
fi
for m in "${modes[@]}"; do
  t=$(bench_field "$work/convert.json" "BM_ConvertFrame/$m" real_time)
  if [ -n "$t" ]; then
    row "ConvertFrame $(size_of "$m")" "$(fmt "$(awk -v t="$t" 'BEGIN { print t / 1000 }')" '%.3f') ms" \
        "$(frame_target "$m")" "$(frame_verdict "$m" "$(awk -v t="$t" 'BEGIN { print t / 1000 }')")"
  else
    na "ConvertFrame $(size_of "$m")" "bench_present not built" "$(frame_target "$m")"
  fi
done
present_rows() {  # file what [compare: the row is for comparison, with no target]
  local file=$1 what=$2 compare=${3:-} m mean worst label reason target
  for m in "${modes[@]}"; do
    target=$(frame_target "$m")
    [ -n "$compare" ] && target="-"
    mean=$(bench_field "$file" "BM_PresentFrame/$m/" mean_ms)
    if [ -n "$mean" ]; then
      worst=$(bench_field "$file" "BM_PresentFrame/$m/" worst_ms)
      label=$(bench_field "$file" "BM_PresentFrame/$m/" label)
      cpu=$(bench_field "$file" "BM_PresentFrame/$m/" cpu_ms)
      median=$(bench_field "$file" "BM_PresentFrame/$m/" median_ms)
      [ -n "$median" ] || median=$mean
      # The aims: a whole 1280x1024 frame in 0.7 ms of CPU, 640x480 at scale 2 in 0.7 ms wall.
      v="-"
      if [ -z "$compare" ]; then
        case $m in
          6) target="CPU <= 0.7 ms"; v=$(verdict "$cpu" 0.7001) ;;
          2) target="wall <= 0.7 ms (median frame)"; v=$(verdict "$median" 0.7001) ;;
        esac
      fi
      row "Present a whole $(size_of "$m") frame through the SDL host, $what (${label#* })" \
          "$(fmt "$mean" '%.2f') ms wall (median $(fmt "$median" '%.2f') ms), $(fmt "$cpu" '%.2f') ms CPU (worst $(fmt "$worst" '%.1f') ms, 300 frames)" \
          "$target" "$v"
    else
      reason=$(bench_field "$file" "BM_PresentFrame/$m/" error)
      $have_xvfb || reason="no display"
      [ -x "$bin/bench_present" ] || reason="bench_present not built"
      na "Present $(size_of "$m") through the SDL host, $what" "${reason:-not measured}" \
         "$target"
    fi
  done
}
present_rows "$work/present.json" "as the game starts it (software path)"
present_rows "$work/present_sw.json" "SDL's OpenGL renderer (Mesa llvmpipe here), for comparison" compare

# --- Every layout against a 1280x1024 frame ------------------------------------------------------

# Whole frames (a DAC change each), in a window and filling the screen, on two screens: 1920x1080
# (640x480 at scale 2, 800x600 and 1024x768 smoothed to 1440x1080 when filling it) and 1600x1200
# (800x600 at scale 2). The runs alternate between the screens; each run's 1280x1024 window frame
# is the bar for that run's other frames.
screens=(1920x1080x24 1600x1200x24)
if [ -x "$bin/bench_present" ] && $have_xvfb; then
  say "whole presents at every layout, $runs runs on ${screens[*]}"
  for ((i = 1; i <= runs; ++i)); do
    for sc in "${screens[@]}"; do
      for _ in 1 2; do
        xvfb-run -a -n $((200 + RANDOM % 700)) -s "-screen 0 $sc" "$bin/bench_present" \
          --benchmark_filter='BM_PresentFrame/./1/' --benchmark_out="$work/layout_${sc}_$i.json" \
          --benchmark_out_format=json >/dev/null 2>>"$work/errors.txt"
        grep -q '"error_message": "no display' "$work/layout_${sc}_$i.json" 2>/dev/null || break
      done
    done
  done
fi
# "min median max" of numbers, one a line.
spread() { sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "%s %s %s\n", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
three() { awk -v f="$2" '{ printf f " / " f " / " f, $1, $2, $3 }' <<<"$1"; }  # "a b c" format
layout_row() {  # screen mode fullscreen what
  local sc=$1 m=$2 full=$3 what=$4 i cpu bar label ratios cpus bars
  cpus="" bars="" ratios=""
  for ((i = 1; i <= runs; ++i)); do
    cpu=$(bench_field "$work/layout_${sc}_$i.json" "BM_PresentFrame/$m/1/$full/" cpu_ms)
    bar=$(bench_field "$work/layout_${sc}_$i.json" "BM_PresentFrame/6/1/0/" cpu_ms)
    [ -n "$cpu" ] && [ -n "$bar" ] || continue
    label=$(bench_field "$work/layout_${sc}_$i.json" "BM_PresentFrame/$m/1/$full/" label)
    cpus+="$cpu"$'\n'; bars+="$bar"$'\n'
    ratios+=$(awk -v a="$cpu" -v b="$bar" 'BEGIN { printf "%.3f", a / b }')$'\n'
  done
  if [ -z "$cpus" ]; then
    na "Present a whole $(size_of "$m") frame, $what, Xvfb ${sc%x24}" "not measured" "CPU ≤ 0.5 ms and ≤ the 1280x1024 frame's"
    return
  fi
  local c r b
  c=$(printf '%s' "$cpus" | spread); r=$(printf '%s' "$ratios" | spread); b=$(printf '%s' "$bars" | spread)
  local med ratio
  med=$(awk '{ print $2 }' <<<"$c"); ratio=$(awk '{ print $2 }' <<<"$r")
  local v
  # A 1280x1024 frame is its own bar; a screen larger than it only adds the black around it.
  [ "$m" = 6 ] && ratio=0
  v=$(awk -v c="$med" -v r="$ratio" 'BEGIN { print (c <= 0.5 && r <= 1.0 ? "ok" : "**MISSED**") }')
  row "Present a whole $(size_of "$m") frame, $what, Xvfb ${sc%x24} (${label#* })" \
      "CPU $(three "$c" '%.3f') ms (min / median / max of $runs); the 1280x1024 window frame $(three "$b" '%.3f') ms; ratio $(three "$r" '%.2f')" \
      "CPU ≤ 0.5 ms and ≤ the 1280x1024 frame's" "$v"
}
for m in 2 3 4 6; do layout_row 1920x1080x24 $m 1 "filling the screen"; done
layout_row 1920x1080x24 2 0 "in a window"
layout_row 1600x1200x24 3 0 "in a window"
for m in 2 4 6; do layout_row 1600x1200x24 $m 1 "filling the screen"; done

# --- The ground --------------------------------------------------------------------------------

if [ -x "$bin/bench_settle" ]; then
  say "DrawLand and SettleLand at every resolution"
  "$bin/bench_settle" --benchmark_out="$work/settle.json" --benchmark_out_format=json \
    >/dev/null 2>>"$work/errors.txt"
fi
ground_rows() {  # benchmark what target-at-1280 (ms)
  local bench=$1 what=$2 limit=$3 m mean worst target v
  for m in "${modes[@]}"; do
    target="-"; v="-"
    mean=$(bench_field "$work/settle.json" "$bench/$m/" mean_ms)
    if [ "$m" = 6 ] && [ -n "$limit" ]; then target="≤ $limit ms"; fi
    if [ -n "$mean" ]; then
      worst=$(bench_field "$work/settle.json" "$bench/$m/" worst_ms)
      [ "$target" = "-" ] || v=$(verdict_at_most "$mean" "$limit")
      row "$what $(size_of "$m")" "$(fmt "$mean" '%.2f') ms (worst $(fmt "$worst" '%.2f') ms)" \
          "$target" "$v"
    else
      na "$what $(size_of "$m")" "bench_settle not built" "$target"
    fi
  done
}
ground_rows BM_DrawLand "DrawLand of a generated battlefield," 5
ground_rows BM_DrawLandDeepest "DrawLand of the deepest ground (flat at row 75)," 10
ground_rows BM_SettleCrater "SettleLand under a 200-pixel crater," 5
ground_rows BM_SettleEveryColumn "SettleLand with every column marked," ""

# --- The pace of a shot ------------------------------------------------------------------------

if [ -x "$bin/bench_flight" ]; then
  say "a 2000-step flight on the real clock"
  "$bin/bench_flight" --benchmark_filter='BM_Flight2000Steps/' --benchmark_out="$work/flight.json" \
    --benchmark_out_format=json >/dev/null 2>>"$work/errors.txt"
  if $have_xvfb; then
    bench_on_display "$work/flight_window.json" "$bin/bench_flight" \
      --benchmark_filter='BM_Flight2000StepsWindowOpen'
  fi
fi
flight_row() {  # file benchmark what
  local mean worst reason
  mean=$(bench_field "$1" "$2" mean_s)
  worst=$(bench_field "$1" "$2" worst_error_pct)
  if [ -n "$mean" ]; then
    row "$3" "$(fmt "$mean" '%.4f') s, worst error $(fmt "$worst" '%.3f') % (3 runs)" \
        "4.0 s within 3 %" "$(verdict "$worst" 3 abs)"
  else
    reason=$(bench_field "$1" "$2" error)
    [ -x "$bin/bench_flight" ] || reason="bench_flight not built"
    na "$3" "${reason:-not measured}" "4.0 s within 3 %"
  fi
}
flight_row "$work/flight.json" "BM_Flight2000Steps" "2000 projectile steps at 2 ms, real clock"
flight_row "$work/flight_window.json" "BM_Flight2000StepsWindowOpen" \
  "2000 projectile steps at 2 ms, real clock, presenting in an SDL window"

# --- Predicting a shot ----------------------------------------------------------------------

if [ -x "$bin/bench_prediction" ]; then
  say "one shot predicted at 1280x1024"
  "$bin/bench_prediction" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/prediction.json" --benchmark_out_format=json >/dev/null 2>>"$work/errors.txt"
fi
prediction_row() {  # benchmark what target-in-ms (empty: for comparison)
  local t ms label target="-" v="-"
  [ -n "$3" ] && target="< $3 ms"
  t=$(bench_field "$work/prediction.json" "$1_mean" real_time)
  if [ -n "$t" ]; then
    ms=$(awk -v t="$t" 'BEGIN { print t / 1000 }')
    label=$(bench_field "$work/prediction.json" "$1_mean" label)
    [ -n "$3" ] && v=$(verdict "$ms" "$3")
    row "$2${label:+ ($label)}" "$(fmt "$ms" '%.3f') ms (mean of 3 runs)" "$target" "$v"
  else
    na "$2" "bench_prediction not built" "$target"
  fi
}
prediction_row BM_PredictMissile "One shot predicted, 1280x1024, a plain missile" 1
prediction_row BM_PredictMultishot "One shot predicted, 1280x1024, a two-shot multishot" ""
prediction_row BM_PredictRoller "One shot predicted, 1280x1024, a roller" ""
prediction_row BM_RehearsalOnly "The screen copied into a prediction's canvas and the rehearsal ended, 1280x1024" ""

# --- A whole headless match --------------------------------------------------------------------

match_row() {  # resolution
  local res=$1 file=$work/match$1.txt what cpu played over reason
  what="Headless match, 8 players, 10 rounds, 2 shots each a round, $(size_of "$res"): CPU user+sys"
  say "a whole headless match at $(size_of "$res")"
  "$here/match_cpu.sh" "$build" "$res" 8 10 2 > "$file" 2>>"$work/errors.txt"
  cpu=$(kv "$file" cpu_s)
  played=$(kv "$file" rounds_played)
  over=$(kv "$file" match_over)
  reason=$(kv "$file" reason)
  if [ -z "$cpu" ] || [ -n "$reason" ]; then
    na "$what" "${reason:-match_cpu.sh failed}" "≤ 0.25 s"
  elif [ "$played" != 10 ] || [ "$over" != true ]; then
    row "$what" "$cpu s, but only $played rounds played" "≤ 0.25 s" "**MISSED**"
  else
    row "$what" "$cpu s ($(kv "$file" user_s) + $(kv "$file" sys_s); wall $(kv "$file" wall_s) s; 10 rounds, $(kv "$file" shots) shots)" \
        "≤ 0.25 s" "$(verdict_at_most "$cpu" 0.25)"
  fi
}
match_row 2
match_row 6

# --- What recording costs ----------------------------------------------------------------------

say "the headless match with recording off and on, and its replay's size"
"$here/replay_cost.sh" "$build" 5 12 > "$work/replay.txt" 2>>"$work/errors.txt"
what="Headless match, 8 players, 10 rounds, CPU with recording off / on (median of 5 each)"
if [ -n "$(kv "$work/replay.txt" ratio)" ] && [ -z "$(kv "$work/replay.txt" reason)" ]; then
  row "$what" "$(kv "$work/replay.txt" off_cpu_s) s / $(kv "$work/replay.txt" on_cpu_s) s (ratio $(kv "$work/replay.txt" ratio))" \
      "no measurable cost" "-"
else
  na "$what" "$(kv "$work/replay.txt" reason)" "no measurable cost"
fi
for key in replay_bytes replay_aim_bytes; do
  case $key in
    replay_bytes) what="Replay of that match (Space only)" ;;
    replay_aim_bytes) what="Replay of that match with $(kv "$work/replay.txt" aim_keys) aiming keys before every shot" ;;
  esac
  v=$(kv "$work/replay.txt" $key)
  if [ -n "$v" ] && [ "$v" != 0 ]; then
    row "$what" "$(fmt "$(awk -v b="$v" 'BEGIN { print b / 1024 }')" '%.1f') KiB" "< 64 KiB" "$(verdict "$(awk -v b="$v" 'BEGIN { print b / 1024 }')" 64)"
  else
    na "$what" "replay_cost.sh failed" "< 64 KiB"
  fi
done

# --- Start-up ----------------------------------------------------------------------------------

say "start-up to the first menu frame"
"$here/startup_time.sh" "$build" 5 > "$work/startup.txt" 2>>"$work/errors.txt"
startup_row() {  # key what [at most this many ms]
  local v reason target=${3:+≤ $3 ms}
  v=$(kv "$work/startup.txt" "$1")
  reason=$(kv "$work/startup.txt" "$1_reason")
  [ -n "$reason" ] || reason=$(kv "$work/startup.txt" reason)
  if [ -n "$v" ] && [ -n "${3:-}" ]; then
    row "$2" "$v ms (median of 5)" "$target" "$(verdict_at_most "$v" "$3")"
  elif [ -n "$v" ]; then row "$2" "$v ms (median of 5)" "-" "-"
  else na "$2" "${reason:-startup_time.sh failed}" "${target:--}"; fi
}
startup_row headless_ms "Start to the first menu frame, headless (wall time of the whole run)"
startup_row sdl_ms "Start to the first menu frame, SDL on Xvfb, with the menu's fade-in"
startup_row sdl_nofade_ms "Start to the first menu frame, SDL on Xvfb, Fading=false (the game's own waits: none)" 30

# --- Against SDL alone: the first picture and the menu's memory ----------------------------------

if $have_xvfb; then
  say "the first picture and the menu's memory against SDL alone, $runs pairs"
  "$here/floor_pairs.sh" "$build" "$runs" > "$work/floor.txt" 2>>"$work/errors.txt"
fi
floor_reason=$(kv "$work/floor.txt" reason)
$have_xvfb || floor_reason="no display"
floor_row() {  # what game-key floor-key over-key unit target limit(of the over's median)
  local g f o v
  g=$(kv "$work/floor.txt" "$2"); f=$(kv "$work/floor.txt" "$3"); o=$(kv "$work/floor.txt" "$4")
  if [ -z "$g" ] || [ -z "$f" ]; then na "$1" "${floor_reason:-not measured}" "$6"; return; fi
  v="-"
  [ -n "$7" ] && v=$(verdict_at_most "$(awk '{ print $2 }' <<<"$o")" "$7")
  row "$1" "game $(three "$g" '%.1f') $5, SDL alone $(three "$f" '%.1f') $5, the game's own $(three "$o" '%.1f') $5 (min / median / max of $(kv "$work/floor.txt" pairs) pairs)" "$6" "$v"
}
floor_row "From the exec to the first picture (Fading=false), against bench/sdl_floor.c first" \
  startup_game_ms startup_floor_ms startup_own_ms ms "the game's own ≤ 2 ms (median)" 2
if [ -n "$(kv "$work/floor.txt" startup_game_cpu_ms)" ]; then
  g=$(kv "$work/floor.txt" startup_game_cpu_ms); f=$(kv "$work/floor.txt" startup_floor_cpu_ms)
  row "CPU from the exec to the first picture, against bench/sdl_floor.c first" \
      "game $(three "$g" '%.1f') ms, SDL alone $(three "$f" '%.1f') ms" "-" "-"
fi
kib_to_mib() { awk '{ printf "%.2f %.2f %.2f", $1 / 1024, $2 / 1024, $3 / 1024 }' <<<"$1"; }
for res in 640 1280; do
  g=$(kv "$work/floor.txt" "rss_${res}_game_kib"); f=$(kv "$work/floor.txt" "rss_${res}_floor_kib")
  o=$(kv "$work/floor.txt" "rss_${res}_over_kib")
  [ $res = 640 ] && what="640x480 (a 1280x960 window)" || what="1280x1024"
  target="-"; [ $res = 640 ] && target="within 2 MiB of SDL alone (median)"
  if [ -z "$g" ]; then na "RSS at the menu, $what, against bench/sdl_floor.c hold" "${floor_reason:-not measured}" "$target"; continue; fi
  v="-"; [ $res = 640 ] && v=$(verdict_at_most "$(awk '{ print $2 }' <<<"$o")" 2048)
  row "RSS at the menu, $what, against bench/sdl_floor.c hold with the same window" \
      "game $(three "$(kib_to_mib "$g")" '%.2f') MiB, SDL alone $(three "$(kib_to_mib "$f")" '%.2f') MiB, over $(three "$(kib_to_mib "$o")" '%.2f') MiB (min / median / max of $(kv "$work/floor.txt" pairs) pairs)" \
      "$target" "$v"
done

# --- Scenes of a match in a window --------------------------------------------------------------

if $have_xvfb; then
  for scene in turn shot fireworks fade; do
    say "CPU in a scene: $scene"
    "$here/scene_cpu.sh" "$build" "$scene" 6 > "$work/scene_$scene.txt" 2>>"$work/errors.txt"
  done
fi
scene_row() {  # scene what limit
  local pct reason
  pct=$(kv "$work/scene_$1.txt" cpu_pct)
  reason=$(kv "$work/scene_$1.txt" reason)
  $have_xvfb || reason="no display"
  if [ -n "$pct" ]; then
    if [ -n "$3" ]; then row "$2" "$pct % of one core" "<= $3 %" "$(verdict "$pct" "$3.0001")"
    else row "$2" "$pct % of one core" "-" "-"; fi
  else na "$2" "${reason:-not measured}" "${3:+<= $3 %}"; fi
}
scene_row turn "CPU while waiting on a turn (the blinking marker), SDL window 1280x960, over 6 s" 0.5
scene_row shot "CPU during a shot, SDL window 1280x960, the 6 s from Space" ""
scene_row fireworks "CPU of the winner screen's fireworks, SDL window 1280x960, over 6 s" 3
fade=$(kv "$work/scene_fade.txt" fade_cpu_ms)
if [ -n "$fade" ]; then
  row "CPU of the menu's fade-in, SDL window 1280x960 (start to the menu with it, less without)" \
      "$fade ms ($(kv "$work/scene_fade.txt" cpu_ms) - $(kv "$work/scene_fade.txt" nofade_cpu_ms) ms)" "-" "-"
else
  na "CPU of the menu's fade-in, SDL window" "$(kv "$work/scene_fade.txt" reason)" "-"
fi

# --- Idle CPU on the menu ----------------------------------------------------------------------

what="Idle CPU on the menu, SDL window on Xvfb, over $idle_seconds s"
if $have_xvfb; then
  say "idle CPU on the menu"
  "$here/idle_cpu.sh" "$build" "$idle_seconds" > "$work/idle.txt" 2>>"$work/errors.txt"
  pct=$(sed -n 's/^cpu (scheduler): .* = \([0-9.]*\) % of one core$/\1/p' "$work/idle.txt")
  if [ -n "$pct" ]; then
    row "$what" "$pct % of one core" "< 1 %" "$(verdict "$pct" 1)"
  else
    na "$what" "idle_cpu.sh: $(tail -n 1 "$work/errors.txt" 2>/dev/null)" "< 1 %"
  fi
else
  na "$what" "no display" "< 1 %"
fi

# --- Peak memory -------------------------------------------------------------------------------

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
memory_row() {  # what kib reason [compare] [at most this many MiB, instead of under 64]
  if [ -n "${4:-}" ] && [ -n "$2" ]; then row "$1" "$(mib "$2") MiB" "-" "-"
  elif [ -n "${5:-}" ] && [ -n "$2" ]; then
    row "$1" "$(mib "$2") MiB" "≤ $5 MiB" "$(verdict_at_most "$(mib "$2")" "$5")"
  elif [ -n "${5:-}" ]; then na "$1" "${3:-not measured}" "≤ $5 MiB"
  elif [ -n "$2" ]; then row "$1" "$(mib "$2") MiB" "< 64 MiB" "$(verdict "$(mib "$2")" 64)"
  else na "$1" "${3:-not measured}" "< 64 MiB"; fi
}
for res in 2 6; do
  memory_row "Peak memory (max RSS), the headless match at $(size_of "$res")" \
    "$(kv "$work/match$res.txt" maxrss_kib)" "$(kv "$work/match$res.txt" reason)"
done
say "peak memory on the menu"
"$here/peak_memory.sh" "$build" > "$work/memory.txt" 2>>"$work/errors.txt"
for key in headless_menu sdl_menu_640 sdl_menu_1280 sdl_menu_640_gl; do
  case $key in
    headless_menu) what="Peak memory (max RSS), headless, start to the menu and quit" ;;
    sdl_menu_640) what="Peak memory (max RSS), SDL on Xvfb, 2 s on the menu at 640x480" ;;
    sdl_menu_1280) what="Peak memory (max RSS), SDL on Xvfb, 2 s on the menu at 1280x1024" ;;
    sdl_menu_640_gl) what="Peak memory (max RSS), SDL on Xvfb, menu at 640x480, with SDL's OpenGL renderer, for comparison" ;;
  esac
  reason=$(kv "$work/memory.txt" "${key}_kib_reason")
  [ -n "$reason" ] || reason=$(kv "$work/memory.txt" reason)
  compare="" limit=""
  [ "$key" = sdl_menu_640_gl ] && compare=yes
  [ "$key" = sdl_menu_1280 ] && limit=18
  memory_row "$what" "$(kv "$work/memory.txt" "${key}_kib")" "$reason" "$compare" "$limit"
done

# --- Out ---------------------------------------------------------------------------------------

load_end=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null)
echo "Brunok Gorvex benchmarks, $started"
echo "Machine: $(nproc) CPUs, ${cpu_model:-unknown CPU}; load average $load_start at the start, $load_end at the end"
echo "Build: $build"
echo
echo "| Measurement | Result | Target | Verdict |"
echo "|---|---|---|---|"
printf '%s\n' "${rows[@]}"

# What recording costs and how large a recording is, when that script is here.
if [ -x "$here/recording.sh" ]; then
  say "recording (bench/recording.sh)"
  echo
  echo "Recording (bench/recording.sh):"
  echo
  "$here/recording.sh" "$build" 2>>"$work/errors.txt"
fi
exit 0
