#!/bin/sh
# The long soak: random headless matches through the real program (200 by default), run in
# parallel shards (one per processor, or BRUNOK_SOAK_JOBS). Uses the sanitizer build when it
# exists, so a report there fails the match. Every recording a match leaves is checked alone.
#   scripts/soak.sh [matches] [build-dir]
set -eu
cd "$(dirname "$0")/.."
matches=${1:-200}
build=${2:-}
if [ -z "$build" ]; then
  if [ -x build-asan/tests/brunok_tests ]; then build=build-asan; else build=build; fi
fi
[ -x "$build/tests/brunok_tests" ] || { echo "no test program in $build; run ./test first" >&2; exit 1; }
shards=${BRUNOK_SOAK_JOBS:-$(nproc)}
log=$(mktemp -d)
i=0
while [ "$i" -lt "$shards" ]; do
  BRUNOK_SOAK_MATCHES=$matches GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
    "$build/tests/brunok_tests" --gtest_filter='Matches/Soak.*' >"$log/shard$i.txt" 2>&1 &
  i=$((i + 1))
done
wait || true
run=$(cat "$log"/shard*.txt | grep -c '^\[ soak \] match' || true)
keys=$(cat "$log"/shard*.txt | sed -n 's/^\[ soak \] match [0-9]*: \([0-9]*\) keys.*/\1/p' |
  awk '{s += $1} END {print s + 0}')
rounds=$(cat "$log"/shard*.txt | sed -n 's/^\[ soak \] match .*, round \([0-9]*\), .*/\1/p' |
  awk '{ if ($1 > 1) past++; if ($1 > most) most = $1 } END { printf "%d reached round 2 or later (at most round %d)", past, most }')
recordings=$(cat "$log"/shard*.txt | sed -n 's/^\[ soak \] match .*, \([0-9]*\) recordings$/\1/p' |
  awk '{s += $1; if ($1 > 1) more++} END {printf "%d recordings checked alone (%d runs played more than one match)", s, more}')
failed=$(cat "$log"/shard*.txt | grep '^\[  FAILED  \] Matches/Soak' | sed 's/ (.*//' | sort -u | wc -l)
echo "soak ($build): $run matches run, $keys keys sent, $failed failures; $rounds; $recordings"
if [ "$failed" -gt 0 ]; then
  cat "$log"/shard*.txt | grep '^\[  FAILED  \] Matches/Soak' | sed 's/ (.*//' | sort -u
  echo "logs in $log"
  exit 1
fi
rm -rf "$log"
