# Sourced by the tests that type into the game's real SDL window on Xvfb with xdotool: the outer
# test calls needs_window_tools; the script run on the display (it finds this file as
# $WINDOW_KEYS) calls find_window and then key.

# The checkers' build (build-asan/): a window's D-Bus allocation at SDL's start is not the game's.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/window_leaks.supp}

source "$(dirname "${BASH_SOURCE[0]}")/skip.sh"

# needs_window_tools [TOOL...]: without xvfb-run, Xvfb, xdotool or a tool named the test cannot
# run (see skip.sh).
needs_window_tools() {
  for tool in xvfb-run Xvfb xdotool "$@"; do
    command -v "$tool" >/dev/null ||
      skip "$tool is not installed (./test installs it: scripts/setup.sh --window-tools)"
  done
}

# window_manager: on the display, starts evilwm (the small window manager ./test installs; a
# desktop has one, which frames, places and focuses the game's window) and returns once it
# manages the screen; it ends with the display. Its font is the cursor font, which every X server
# has. The outer test calls needs_window_tools evilwm.
window_manager() {
  evilwm -fn cursor >/dev/null 2>&1 &
  for _ in $(seq 100); do
    xdotool get_desktop >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the window manager did not start"
  exit 1
}

# find_window PID: sets win to the game's window once it is open (up to 10 s) and gives it the
# keyboard; without one it says so, ends PID and the script.
find_window() {
  win=
  for _ in $(seq 100); do
    win=$(xdotool search --name "Brunok Gorvex" 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "no window"; kill "$1"; exit 1; }
  xdotool windowfocus --sync "$win" 2>/dev/null
}

# key NAME SECONDS: one key, then a pause of its own length.
key() { xdotool key --window "$win" "$1"; sleep "$2"; }

# find_window_of PID: as find_window, for the window of program PID itself (its _NET_WM_PID)
# where several of the game's windows are open.
find_window_of() {
  win=
  for _ in $(seq 100); do
    win=$(xdotool search --all --pid "$1" --name "Brunok Gorvex" 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "no window of $1"; kill "$1"; exit 1; }
  xdotool windowfocus --sync "$win" 2>/dev/null
}
