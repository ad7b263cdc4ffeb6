#!/usr/bin/env bash
# The installed game, as a player meets it: install_test.sh prefix BUILD_DIR installs the build
# with cmake --install into a temporary prefix; install_test.sh deb BUILD_DIR makes the Debian
# package with cpack and unpacks it into a temporary root. Then the launcher is run headless
# with key scripts, in temporary homes. Every path has a blank in it, on purpose.
# Exit status 0 passed, 77 skipped (no dpkg-deb for the package; under CI a failure, see
# tests/skip.sh), anything else failed.
set -euo pipefail
source "$(dirname "$0")/../skip.sh"

mode=${1:?prefix or deb}
build=$(cd "${2:?build folder}" && pwd)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/brunok install test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
contains() {  # contains FILE TEXT
  grep -qF -- "$2" "$1" || fail "$1 does not contain '$2':"$'\n'"$(cat "$1")"
}

case $mode in
  prefix)
    cmake --install "$build" --prefix "$tmp/pre fix" >"$tmp/install.log" || fail "cmake --install: $(cat "$tmp/install.log")"
    prefix="$tmp/pre fix"
    share_path="$prefix/share/brunok"
    ;;
  deb)
    if ! command -v dpkg-deb >/dev/null || ! command -v cpack >/dev/null; then
      skip "dpkg-deb or cpack is missing: the package is not tried"
    fi
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
      fail "cpack: $(cat "$tmp/cpack.log")"
    debs=("$tmp"/pkg/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
    deb=${debs[0]}
    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in libsdl2-2.0-0 libwslay1; do
      [[ $depends == *"$lib"* ]] || fail "the package does not depend on $lib: $depends"
    done
    [ "$(dpkg-deb -f "$deb" Package)" = brunok ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
    dpkg-deb -c "$deb" >"$tmp/contents.txt"
    grep -q '^-rwxr-xr-x .* \./usr/bin/brunok$' "$tmp/contents.txt" || fail "no executable /usr/bin/brunok in the package"
    dpkg-deb -x "$deb" "$tmp/root dir"
    prefix="$tmp/root dir/usr"
    share_path=/usr/share/brunok  # where the package puts its data once installed
    ;;
  *) fail "unknown mode $mode" ;;
esac

# ---- What the install holds ----
for f in bin/brunok lib/brunok/brunok; do
  [ -x "$prefix/$f" ] || fail "$f is missing or not executable"
done
head -n 1 "$prefix/bin/brunok" | grep -qx '#!/bin/sh' || fail "the launcher is not a sh script"
sh -n "$prefix/bin/brunok" || fail "the launcher does not parse as sh"
for f in svga256.bgi wep.etx type.etx item.etx brunok.cfg Gfx/game.pal Gfx/menu.pal Gfx/menutop.pcx; do
  [ -s "$prefix/share/brunok/$f" ] || fail "share/brunok/$f is missing"
done
desktop="$prefix/share/applications/brunok.desktop"
contains "$desktop" "Exec=brunok"
contains "$desktop" "Icon=brunok"
for size in 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x$size/apps/brunok.png"
  [ -s "$icon" ] || fail "no ${size}x$size icon"
  # The PNG signature, then the IHDR chunk with the width and height as 32-bit big-endian numbers.
  header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
  printf -v want '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size"
  [ "$header" = "$want" ] || fail "the ${size}x$size icon is not a ${size}x$size PNG: $header"
done
man="$prefix/share/man/man6/brunok.6.gz"
[ -s "$man" ] || man="$prefix/share/man/man6/brunok.6"
[ -s "$man" ] || fail "no manual page"
page=$(if [[ $man == *.gz ]]; then gzip -dc "$man"; else cat "$man"; fi)
[[ $page == *"$share_path"* ]] || fail "the manual page does not name $share_path"
[[ $page != *@* ]] || fail "the manual page has a placeholder left: $(grep -o '@[A-Z_]*@' <<<"$page" | head -1)"
[[ $page == *-m4* && $page == *XDG_DATA_HOME* ]] || fail "the manual page lacks the switches or the files"

# The match server: its program, a hardened unit for each of its processes naming that program
# where this install puts it, and the nginx site in front of them.
server_path=${share_path%/share/brunok}/bin/brunok-server
[ -x "$prefix/bin/brunok-server" ] || fail "bin/brunok-server is missing or not executable"
unit="$prefix/lib/systemd/system/brunok-server@.service"
[ -s "$unit" ] || fail "no systemd unit brunok-server@.service"
contains "$unit" "ExecStart=\"$server_path\" --listen 127.0.0.1:%i "
for line in DynamicUser=yes NoNewPrivileges=yes ProtectSystem=strict CapabilityBoundingSet= KillSignal=SIGTERM; do
  grep -qx "$line" "$unit" || fail "the unit lacks $line"
done
! grep -q '@[A-Z_]*@' "$unit" || fail "the unit has a placeholder left: $(grep -o '@[A-Z_]*@' "$unit" | head -1)"
if [ "$mode" = prefix ] && command -v systemd-analyze >/dev/null; then
  cp "$unit" "$tmp/brunok-server@7421.service"
  systemd-analyze verify --man=no "$tmp/brunok-server@7421.service" >"$tmp/verify.log" 2>&1 ||
    fail "systemd-analyze verify: $(cat "$tmp/verify.log")"
fi
site="$prefix/share/brunok-server/brunok-server.nginx"
[ -s "$site" ] || fail "no nginx site for the match server"
contains "$site" 'hash $arg_room consistent;'

# ---- Playing ----
home="$tmp/home dir"
work="$tmp/work dir"
mkdir -p "$home" "$work"
folder="$home/.local/share/brunok"

# run NAME KEYS [ARGS...]: the launcher from the work folder, headless, with the key script
# given by a relative name (the launcher must still find it after changing folders).
run() {
  local name=$1 keys=$2
  shift 2
  printf '%s\n' "$keys" >"$work/$name keys.txt"
  local environment=(-u XDG_DATA_HOME HOME="$home" BRUNOK_VIDEO=headless BRUNOK_KEYS="$name keys.txt")
  [ -n "$XDG" ] && environment+=(XDG_DATA_HOME="$XDG")
  set +e
  (cd "$work" && env "${environment[@]}" "$launcher" "$@") >"$tmp/$name.out" 2>"$tmp/$name.err"
  status=$?
  set -e
}
XDG=
launcher="$prefix/bin/brunok"
farewell="Thank you for playing Brunok Gorvex v1.0"
physical_share=$(cd "$prefix/share/brunok" && pwd -P)

run first 'state:first.json Down Down Down Enter'
[ $status -eq 0 ] || fail "first start: exit status $status; $(cat "$tmp/first.err")"
contains "$tmp/first.out" "$farewell"
[ -f "$folder/brunok.cfg" ] && [ ! -L "$folder/brunok.cfg" ] || fail "no brunok.cfg of the player's own"
cmp -s "$folder/brunok.cfg" "$prefix/share/brunok/brunok.cfg" || fail "the first brunok.cfg is not the default"
for name in svga256.bgi wep.etx type.etx item.etx Gfx; do
  [ -L "$folder/$name" ] || fail "$name is not a link in the player's folder"
  [ "$(readlink "$folder/$name")" = "$physical_share/$name" ] || fail "$name points to $(readlink "$folder/$name")"
done
[ -s "$folder/first.json" ] || fail "the game did not run in the player's folder (no first.json there)"
contains "$folder/first.json" '"Rounds":5'

# The player's settings survive the next start, and the game reads them.
sed -i 's/^Rounds=5/Rounds=7/' "$folder/brunok.cfg"
run second 'state:second.json Esc'
[ $status -eq 0 ] || fail "second start: exit status $status; $(cat "$tmp/second.err")"
contains "$tmp/second.out" "$farewell"
contains "$folder/brunok.cfg" "Rounds=7"
contains "$folder/second.json" '"Rounds":7'

# Settings saved by the options screen (Economy one step up, Enter saves) stay the player's too.
run options 'Down Enter Down Down Right Enter wait:1000 Esc'
[ $status -eq 0 ] || fail "options: exit status $status; $(cat "$tmp/options.err")"
contains "$folder/brunok.cfg" "Economy=3"
contains "$folder/brunok.cfg" "Rounds=7"
run after 'state:after.json Esc'
[ $status -eq 0 ] || fail "start after the options: exit status $status"
contains "$folder/after.json" '"Economy":3'

# Arguments reach the game: a resolution switch, the help text.
run mode 'state:mode.json Esc' -m2
[ $status -eq 0 ] || fail "-m2: exit status $status"
contains "$tmp/mode.out" "800x600."
contains "$folder/mode.json" '"width":800'
# One argument with a blank in it stays one argument: "-m2 x" is a resolution switch to the
# game, while "-m2" and "x" would be two arguments and no switch at all.
run spaced 'state:spaced.json Esc' '-m2 x'
[ $status -eq 0 ] || fail "'-m2 x': exit status $status"
contains "$tmp/spaced.out" "800x600."
run help '' -h
[ $status -eq 0 ] || fail "-h: exit status $status"
contains "$tmp/help.out" "Having trouble with the graphics driver?"
run usage '' --help
[ $status -eq 0 ] || fail "--help: exit status $status"
contains "$tmp/usage.out" "Usage: brunok"
# The usage and the version need no game folder, so not even a home.
set +e
(cd "$work" && env -u HOME -u XDG_DATA_HOME "$launcher" --version) >"$tmp/version.out" 2>&1
status=$?
set -e
[ $status -eq 0 ] || fail "--version without a home: exit status $status; $(cat "$tmp/version.out")"
[ "$(cat "$tmp/version.out")" = "Brunok Gorvex 1.0" ] || fail "--version printed: $(cat "$tmp/version.out")"

# Settings kept elsewhere behind a link (a dotfiles folder, say): the launcher leaves the link,
# the options screen writes through it, and the file keeps its mode.
mkdir -p "$tmp/dotfiles"
mv "$folder/brunok.cfg" "$tmp/dotfiles/brunok.cfg"
chmod 600 "$tmp/dotfiles/brunok.cfg"
ln -s "$tmp/dotfiles/brunok.cfg" "$folder/brunok.cfg"
run linked 'Down Enter Down Down Right Enter wait:1000 Esc'
[ $status -eq 0 ] || fail "with brunok.cfg a link: exit status $status; $(cat "$tmp/linked.err")"
[ -L "$folder/brunok.cfg" ] || fail "the linked brunok.cfg was replaced by a file"
contains "$tmp/dotfiles/brunok.cfg" "Economy=4"
[ "$(stat -c %a "$tmp/dotfiles/brunok.cfg")" = 600 ] || fail "the linked settings lost their mode"
[ "$(ls -A "$tmp/dotfiles")" = brunok.cfg ] || fail "the save left files beside the linked settings"
rm "$folder/brunok.cfg"
mv "$tmp/dotfiles/brunok.cfg" "$folder/brunok.cfg"

# A file the player put in place of a link is theirs: kept and used.
rm "$folder/svga256.bgi"
cp "$prefix/share/brunok/svga256.bgi" "$folder/svga256.bgi"
run own 'Esc'
[ $status -eq 0 ] || fail "with the player's own driver file: exit status $status"
[ -f "$folder/svga256.bgi" ] && [ ! -L "$folder/svga256.bgi" ] || fail "the player's own svga256.bgi was replaced"

# XDG_DATA_HOME names the folder's parent; a relative one is not valid and is ignored.
XDG="$tmp/xdg data"
run xdg 'Esc'
[ $status -eq 0 ] || fail "with XDG_DATA_HOME: exit status $status"
[ -f "$XDG/brunok/brunok.cfg" ] || fail "no game folder under XDG_DATA_HOME"
XDG="relative/data"
run relative 'Esc'
[ $status -eq 0 ] || fail "with a relative XDG_DATA_HOME: exit status $status"
[ ! -e "$work/relative" ] || fail "a relative XDG_DATA_HOME was used"
XDG=

# The game's exit status comes through the launcher: a settings file that does not read is 1.
XDG="$tmp/broken data"
run broken 'Esc'
printf 'Rounds=abc\r\n' >"$XDG/brunok/brunok.cfg"
run broken 'Esc'
[ $status -eq 1 ] || fail "with a broken brunok.cfg: exit status $status"
contains "$tmp/broken.out" "Error reading file: tank.cfg"
XDG=

# Started through a link on the PATH, as a player's ~/bin might hold it.
mkdir -p "$tmp/link bin"
ln -s "$launcher" "$tmp/link bin/brunok"
set +e
(cd "$work" && PATH="$tmp/link bin:$PATH" HOME="$home" BRUNOK_VIDEO=headless brunok -h) >"$tmp/path.out" 2>&1
status=$?
set -e
[ $status -eq 0 ] || fail "through a link on the PATH: exit status $status; $(cat "$tmp/path.out")"
contains "$tmp/path.out" "Having trouble with the graphics driver?"

# The install moves: the links follow it, the settings stay.
moved="$tmp/moved install"
mv "$prefix" "$moved"
launcher="$moved/bin/brunok"
run moved 'Esc'
[ $status -eq 0 ] || fail "after the move: exit status $status; $(cat "$tmp/moved.err")"
contains "$tmp/moved.out" "$farewell"
[ "$(readlink "$folder/wep.etx")" = "$(cd "$moved/share/brunok" && pwd -P)/wep.etx" ] ||
  fail "wep.etx still points to $(readlink "$folder/wep.etx") after the move"
contains "$folder/brunok.cfg" "Rounds=7"

# A launcher without the rest of the install says so instead of starting.
mkdir -p "$tmp/alone/bin"
cp "$moved/bin/brunok" "$tmp/alone/bin/brunok"
launcher="$tmp/alone/bin/brunok"
run alone 'Esc'
[ $status -eq 1 ] || fail "a launcher alone: exit status $status"
contains "$tmp/alone.err" "not installed completely"

echo "install test ($mode) passed"
