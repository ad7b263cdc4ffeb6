#!/usr/bin/env bash
# Checks every include of src/ against the layer table of HACKING.md ("## The layers"): a file
# may include headers of its own layer, of base, and of the layers its row lists under "uses";
# no include climbs out of a folder with "../"; and the platform's headers stand only where
# they belong: SDL in src/screen/host/, Emscripten in src/screen/host/ and src/net/transport.cpp,
# sockets in src/net/. Every folder of src/ must have a row. Run by ./test (through ctest).
# Usage: scripts/check_layers.sh [ROOT]   (the checkout, by default the one holding this script)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# The table: "| `layer` | what | uses (besides base) |", up to the next heading.
declare -A uses
while IFS= read -r row; do
  layer=$(sed -E 's/^\| `([a-z_]+)` \|.*/\1/' <<<"$row")
  list=$(sed -E 's/.*\| ([^|]*) \|[[:space:]]*$/\1/' <<<"$row")
  [ "$list" = "nothing" ] && list=""
  uses[$layer]=" base $layer ${list//,/ } "
done < <(sed -n '/^## The layers/,/^## /p' HACKING.md | grep -E '^\| `[a-z_]+` \|')
if [ ${#uses[@]} -eq 0 ]; then
  echo "HACKING.md: no layer table under '## The layers'"
  exit 1
fi

status=0
fail() {
  echo "$1"
  status=1
}

for dir in src/*/; do
  dir=${dir#src/}
  dir=${dir%/}
  [ -n "${uses[$dir]+x}" ] || fail "src/$dir: a folder without a row in HACKING.md's layer table"
done

# One pass over every include line ("src/FILE:LINE:TEXT"), the table handed to awk.
table=""
for layer in "${!uses[@]}"; do table+="$layer=${uses[$layer]};"; done
problems=$(grep -rnE '^[[:space:]]*#[[:space:]]*include' src --include='*.cpp' --include='*.h' |
  sort | awk -v table="$table" '
  BEGIN {
    n = split(table, rows, ";")
    for (i = 1; i <= n; i++) if (rows[i] != "") { split(rows[i], kv, "="); uses[kv[1]] = kv[2] }
  }
  {
    split($0, part, ":")
    file = part[1]; line = part[2]
    text = substr($0, length(file) + length(line) + 3)
    path = substr(file, 5)  # without "src/"
    own = path; sub(/\/.*/, "", own)
    if (!(own in uses)) next
    where = file ":" line
    if (text ~ /#[ \t]*include[ \t]*[<"][^>"]*\.\.\//) { print where ": an include with ../: " text; next }
    if (text ~ /[<"](SDL2\/)?SDL[^>"]*[>"]/ && path !~ /^screen\/host\//)
      print where ": only src/screen/host/ may include SDL: " text
    if (text ~ /[<"]emscripten/ && path !~ /^screen\/host\// && path != "net/transport.cpp")
      print where ": only src/screen/host/ and src/net/transport.cpp may include Emscripten: " text
    if (text ~ /<(sys\/socket|netinet\/|arpa\/|netdb)/ && path !~ /^net\//)
      print where ": only src/net/ may include the sockets: " text
    if (match(text, /"[a-z_]+\//)) {
      used = substr(text, RSTART + 1, RLENGTH - 2)
      if ((used in uses) && index(uses[own], " " used " ") == 0)
        print where ": " own " includes " used ", which its row in HACKING.md does not list: " text
    }
  }')
[ -z "$problems" ] || fail "$problems"

if [ $status -eq 0 ]; then
  echo "layers: every include is one HACKING.md's layer table allows (${!uses[*]})"
fi
exit $status
