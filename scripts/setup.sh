#!/usr/bin/env bash
# Installs what the build needs from Debian's packages (only what is missing), then configures
# and builds one build folder. Used by ./play, ./test and scripts/fuzz.sh.
#
#   scripts/setup.sh [--asan | --fuzz] [arguments for cmake --build]
#   scripts/setup.sh --window-tools
#
#   (none)   build/       the game folder build/game/ and the tests
#   --asan   build-asan/  the same, with the address and undefined-behaviour checkers (gcc)
#   --fuzz   build-fuzz/  the libFuzzer targets of fuzz/ (clang, installed when missing)
#   --window-tools        builds nothing: installs what the tests of the real window need
#                         (Xvfb, xdotool and evilwm, a small window manager; ./test does this)
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=plain
case ${1:-} in
  --asan) flavour=asan; shift ;;
  --fuzz) flavour=fuzz; shift ;;
  --window-tools) flavour=window-tools; shift ;;
esac

# True when clang can build and link a libFuzzer target.
fuzz_toolchain_works() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer,address "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
  local ok=$?
  rm -rf "$probe"
  return $ok
}

# Installs the Debian packages named that are not installed yet.
install_missing() {
  local missing=() p sudo=""
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}"
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

if [ "$flavour" = window-tools ]; then
  install_missing xvfb xdotool evilwm
  exit 0
fi

packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libgtest-dev libwslay-dev
  libboost-dev)
# The match server's tests: nginx in front of it, a WebSocket client, a certificate.
packages+=(nginx openssl python3-websockets)
# clang and its libFuzzer runtime are needed by the fuzz build only.
if [ "$flavour" = fuzz ] && ! fuzz_toolchain_works; then
  packages+=(clang libclang-rt-dev)
fi
install_missing "${packages[@]}"

case $flavour in
  plain)
    dir=build
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${BRUNOK_CMAKE_FLAGS:-} >/dev/null
    ;;
  asan)
    # Warnings are the plain build's business: gcc's checks under the sanitizers warn falsely.
    dir=build-asan
    san="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$san" \
      -DCMAKE_CXX_FLAGS="$san" -DCMAKE_EXE_LINKER_FLAGS="$san" >/dev/null
    ;;
  fuzz)
    if ! fuzz_toolchain_works; then
      # Under CI (CI=true) nothing that should be built or run may be left out.
      if [ "${CI:-}" = true ]; then
        echo "The fuzz build cannot be made: clang cannot build a libFuzzer target here." >&2
        exit 1
      fi
      echo "The fuzz build is skipped: clang cannot build a libFuzzer target here."
      exit 0
    fi
    dir=build-fuzz
    cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DBRUNOK_FUZZ=ON >/dev/null
    [ $# -eq 0 ] && set -- --target fuzz_targets
    ;;
esac
cmake --build "$dir" -j"${BRUNOK_JOBS:-$(nproc)}" "$@"
