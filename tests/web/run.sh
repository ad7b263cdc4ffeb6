#!/usr/bin/env bash
# The browser tests: builds build-web/ (installing Debian's emscripten when missing), installs
# Debian's chromium and puppeteer-core (pinned in package.json, no browser download) when missing,
# then drives the page in headless chromium (web_test.mjs; touch_test.mjs: a phone's touch and a
# game pad). Skipped, with the reason, when emscripten or chromium cannot be installed. Arguments
# go to web_test.mjs (--measure adds the figures that take long).
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

missing=()
command -v emcmake >/dev/null 2>&1 || missing+=(emscripten)
[ -x /usr/bin/chromium ] || missing+=(chromium)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"; }; then
    echo "The browser tests are skipped: ${missing[*]} could not be installed."
    exit 0
  fi
fi

scripts/setup-web.sh >/dev/null
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent)
fi
echo "Running the browser tests in headless chromium"
status=0
node tests/web/web_test.mjs build-web/site build/game "$@" || status=1
# The page on a phone by touch, and a game pad in the page; the phone pictures in build-web/shots.
node tests/web/touch_test.mjs build-web/site build/game build-web/shots || status=1
# The site as ./play --web serves it: packed for a browser that takes gzip, within 1 MiB.
python3 tests/web/serve_test.py build-web/site || status=1
exit $status
