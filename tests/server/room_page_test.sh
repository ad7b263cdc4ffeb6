#!/usr/bin/env bash
# The browser's side of rooms (tests/server/room_page_test.mjs) on the page of build-web/site:
# skipped (77) without the browser build, chromium or puppeteer-core. ctest's run comes before ./test
# builds the page; tests/web/run.sh runs the same test after it, failing under CI when it cannot.
# Usage: room_page_test.sh SOURCE_DIR GAME_DIR SERVER_PROGRAM [NATIVES]
set -uo pipefail
root=$1
site=$root/build-web/site
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -f "$site/brunok.wasm" ] || [ ! -x /usr/bin/chromium ] || ! command -v node >/dev/null ||
   [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
  echo "SKIP: no browser build (scripts/setup-web.sh), chromium or puppeteer-core (tests/web/run.sh)"
  exit 77
fi
exec node "$root/tests/server/room_page_test.mjs" "$site" "${@:2}"
