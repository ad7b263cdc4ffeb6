#!/usr/bin/env bash
# Fails on any C or C++ file of the checkout that clang-format (with .clang-format) would change,
# naming each. The glyph tables of src/screen/font.cpp keep one row of a glyph a line between
# "clang-format off" and "on". Without clang-format it fails under CI (CI=true) and is skipped
# (77) elsewhere, saying so. Run by ./test (through ctest).
# Usage: scripts/check_format.sh [ROOT]
set -uo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root" || exit 1
if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is not installed (apt-get install clang-format)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
# Not the browser tests' npm packages (tests/web/node_modules, installed by ./test): not ours.
mapfile -t files < <(find src tests tools bench fuzz -path '*/node_modules' -prune -o -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print 2>/dev/null | sort)
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not as clang-format has it (clang-format -i FILE): %s\n' "${bad[@]}"
  exit 1
fi
echo "format: ${#files[@]} files as clang-format has them"
