#!/usr/bin/env bash
# Builds the browser version in build-web/ (installing Debian's emscripten when it is missing):
# build-web/site/ then holds index.html, brunok.js, brunok.wasm and brunok.data. The packed data
# comes from the native build's game folder, which is built first (scripts/setup.sh).
#
#   scripts/setup-web.sh            install what is missing, then build
#   scripts/setup-web.sh --check    only say (exit status) whether emscripten is there
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian's emscripten finds its JavaScript tools (acorn and the like) through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if [ "${1:-}" = --check ]; then
  command -v emcmake >/dev/null 2>&1
  exit
fi

if ! command -v emcmake >/dev/null 2>&1; then
  echo "Installing: emscripten"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq emscripten
fi

scripts/setup.sh --target game_files >/dev/null
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
  -DBRUNOK_GAME_DATA="$PWD/build/game" ${BRUNOK_CMAKE_FLAGS:-} >/dev/null
cmake --build build-web -j"${BRUNOK_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}" "$@"
