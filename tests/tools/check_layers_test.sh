#!/usr/bin/env bash
# The layer check refuses each kind of include it exists for, planted one at a time in a copy of
# the sources, and passes the copy as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
mkdir -p "$copy/src"
cp -r "$root/src/." "$copy/src/"
cp "$root/HACKING.md" "$copy/"

"$root/scripts/check_layers.sh" "$copy" >/dev/null || { echo "the clean copy fails"; exit 1; }

failed=0
# FILE LINE WHAT: the line appended to FILE must make the check fail, naming WHAT.
plant() {
  local file=$1 line=$2 what=$3
  cp "$copy/src/$file" "$copy/saved"
  echo "$line" >>"$copy/src/$file"
  if out=$("$root/scripts/check_layers.sh" "$copy"); then
    echo "not refused: $line in src/$file"
    failed=1
  elif ! grep -qF "$what" <<<"$out"; then
    echo "refused without saying why ($what): $out"
    failed=1
  fi
  mv "$copy/saved" "$copy/src/$file"
}
plant battlefield/land.cpp '#include "net/net_match.h"' "battlefield includes net"
plant base/seats.h '#include "../shell/startup.h"' "an include with ../"
plant computer/aiming.cpp '#include "match/match_driver.h"' "computer includes match"
# The platform's headers, outside the places HACKING's second table gives them.
plant replay/checksum.cpp '#include <sys/socket.h>' "may include the sockets"
plant net/shared_match.cpp '#include <poll.h>' "may include the sockets"
plant net/peers.cpp '#include <netinet/in.h>' "may include the sockets"
plant shot/flight.cpp '#include <SDL.h>' "only src/screen/host/ may include SDL"
plant screen/keyboard.cpp '#include <emscripten.h>' "Emscripten"
plant net/lobby_host.cpp '#include <emscripten/html5.h>' "Emscripten"
mkdir "$copy/src/gadgets"
if "$root/scripts/check_layers.sh" "$copy" >/dev/null; then
  echo "not refused: a folder without a row"
  failed=1
fi
exit $failed
