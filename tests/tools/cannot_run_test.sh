#!/usr/bin/env bash
# A test that cannot run on this machine is skipped here and fails under CI (CI=true), with its
# reason either way: the skip helper of the shell tests (tests/skip.sh), the window tests without
# Xvfb (tests/window_keys.sh), and the browser tests without their tool chain or without chromium
# (tests/web/run.sh), each made to miss its tool by a PATH without it and an apt-get that cannot
# install anything.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A PATH of the few plain tools the scripts need before they look for theirs, and an apt-get
# (and sudo) that fails as one without a network does.
bare=$work/bin
mkdir -p "$bare"
for tool in bash env dirname id cat; do ln -s "$(command -v "$tool")" "$bare/$tool"; done
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "E: the archive cannot be reached" >&2\nexit 100\n' >"$bare/$tool"
  chmod +x "$bare/$tool"
done

failed=0
# CASE CI EXPECTED_STATUS TEXT COMMAND...: the command run with CI set as given ("" for unset)
# ends with the status and says the text.
expect() {
  local what=$1 ci=$2 status=$3 text=$4
  shift 4
  local out code
  if [ -n "$ci" ]; then
    out=$(cd "$root" && env CI="$ci" "$@" 2>&1)
  else
    out=$(cd "$root" && env -u CI "$@" 2>&1)
  fi
  code=$?
  if [ "$code" != "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: $what (CI=${ci:-unset}): status $code, expected $status and \"$text\"; it said:"
    sed 's/^/  /' <<<"$out"
    failed=1
  fi
}

skip_line='source tests/skip.sh; skip "frobnicator is not installed"'
expect "the skip helper" true 1 "cannot run: frobnicator is not installed" bash -c "$skip_line"
expect "the skip helper" "" 77 "skipped: frobnicator is not installed" bash -c "$skip_line"
expect "the skip helper" false 77 "skipped: frobnicator is not installed" bash -c "$skip_line"

window_line='source tests/window_keys.sh; needs_window_tools; echo ran'
expect "the window tests without Xvfb" true 1 "cannot run: xvfb-run is not installed" \
  env PATH="$bare" "$bare/bash" -c "$window_line"
expect "the window tests without Xvfb" "" 77 "skipped: xvfb-run is not installed" \
  env PATH="$bare" "$bare/bash" -c "$window_line"

# run.sh stops before anything is built when its tools are missing and cannot be installed.
expect "the browser tests without emscripten" true 1 \
  "the browser tests cannot run: emscripten" env PATH="$bare" "$bare/bash" tests/web/run.sh
expect "the browser tests without emscripten" "" 0 \
  "The browser tests are SKIPPED: emscripten" env PATH="$bare" "$bare/bash" tests/web/run.sh
expect "the browser tests without chromium" true 1 \
  "the browser tests cannot run: chromium could not be installed" \
  env PATH="$bare:$PATH" BRUNOK_CHROMIUM="$work/no/chromium" bash tests/web/run.sh
expect "the browser tests without chromium" "" 0 \
  "The browser tests are SKIPPED: chromium could not be installed" \
  env PATH="$bare:$PATH" BRUNOK_CHROMIUM="$work/no/chromium" bash tests/web/run.sh
exit $failed
