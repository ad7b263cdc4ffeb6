#!/usr/bin/env bash
# Checks every include of src/ against the tables of HACKING.md ("## The layers"): a file may
# include headers of its own layer, of base, and of the layers its row lists under "uses"; no
# include climbs out of a folder with "../"; and the platform's headers (the second table: SDL,
# Emscripten, the sockets) stand only in the files and folders their row names. Every folder of
# src/ must have a row. Run by ./test (through ctest).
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

# The platform's table: "| what | `header` ... | `place` ... |" after its "| platform |" heading;
# a header ending in * stands for every header it begins, a place ending in / for its folder.
# Handed to awk as "what=HEADER HEADER...=PLACE PLACE...;".
platform=$(sed -n '/^## The layers/,/^## /p' HACKING.md | sed -n '/^| platform |/,/^$/p' |
  grep -E '^\| [^-|][^|]* \| `' | while IFS='|' read -r _ what headers places _; do
    what=$(xargs <<<"$what")
    printf '%s=%s=%s;' "$what" "$(tr -d '`,' <<<"$headers" | xargs)" "$(tr -d '`,' <<<"$places" | xargs)"
  done)
if [ -z "$platform" ]; then
  echo "HACKING.md: no platform table (| platform | headers | only in |) under '## The layers'"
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
  sort | awk -v table="$table" -v platform="$platform" '
  BEGIN {
    n = split(table, rows, ";")
    for (i = 1; i <= n; i++) if (rows[i] != "") { split(rows[i], kv, "="); uses[kv[1]] = kv[2] }
    kinds = split(platform, prow, ";")
    for (i = 1; i <= kinds; i++) if (prow[i] != "") {
      split(prow[i], kv, "="); what[i] = kv[1]; headers[i] = kv[2]; places[i] = kv[3]
    }
  }
  # Whether header h is one of the (blank-separated) patterns.
  function among(h, patterns,   list, k, m, p) {
    m = split(patterns, list, " ")
    for (k = 1; k <= m; k++) {
      p = list[k]
      if (p ~ /\*$/) { if (index(h, substr(p, 1, length(p) - 1)) == 1) return 1 }
      else if (h == p) return 1
    }
    return 0
  }
  # Whether the file (src/...) is one of the places.
  function placed(path, list_text,   list, k, m, p) {
    m = split(list_text, list, " ")
    for (k = 1; k <= m; k++) {
      p = list[k]
      if (p ~ /\/$/) { if (index(path, p) == 1) return 1 }
      else if (path == p) return 1
    }
    return 0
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
    if (match(text, /[<"][^>"]+[>"]/)) {
      header = substr(text, RSTART + 1, RLENGTH - 2)
      for (i = 1; i <= kinds; i++) {
        if ((i in what) && among(header, headers[i]) && !placed(file, places[i]))
          print where ": only " places[i] " may include " what[i] ": " text
      }
    }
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
