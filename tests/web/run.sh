#!/usr/bin/env bash
# The browser tests: builds build-web/ (installing Debian's emscripten when missing), installs
# Debian's chromium and puppeteer-core (pinned in package.json, no browser download) when missing,
# then drives the page in headless chromium (web_test.mjs; touch_test.mjs: a phone's touch and a
# game pad). When emscripten, chromium, npm or puppeteer-core cannot be installed they cannot run:
# skipped here, saying why, and a failure under CI (CI=true). BRUNOK_CHROMIUM names another
# chromium. Arguments go to web_test.mjs (--measure adds the figures that take long).
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
chromium=${BRUNOK_CHROMIUM:-/usr/bin/chromium}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# Ends the browser tests that cannot run here, saying why: a loud skip, or under CI a failure.
cannot_run() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: the browser tests cannot run: $* (under CI a test that cannot run fails)." >&2
    exit 1
  fi
  echo "The browser tests are SKIPPED: $*."
  exit 0
}

# The Debian packages of the tool chain and the browser that are not there.
missing_packages() {
  command -v emcmake >/dev/null 2>&1 || echo emscripten
  [ -x "$chromium" ] || echo chromium
  command -v npm >/dev/null 2>&1 || echo npm
}
mapfile -t missing < <(missing_packages)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"; } ||
    true
  mapfile -t missing < <(missing_packages)
  [ ${#missing[@]} -eq 0 ] || cannot_run "${missing[*]} could not be installed"
fi

scripts/setup-web.sh >/dev/null
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent) ||
    cannot_run "puppeteer-core could not be installed from npm"
fi
echo "Running the browser tests in headless chromium"
status=0
node tests/web/web_test.mjs build-web/site build/game "$@" || status=1
# The page on a phone by touch, and a game pad in the page; the phone pictures in build-web/shots.
node tests/web/touch_test.mjs build-web/site build/game build-web/shots || status=1
# A room made by the page on a match server on loopback, joined by one native machine, then two.
for natives in 1 2; do
  node tests/server/room_page_test.mjs build-web/site build/game build/brunok-server $natives || status=1
done
# The site as ./play --web serves it: packed for a browser that takes gzip, within 1 MiB.
python3 tests/web/serve_test.py build-web/site || status=1
exit $status
