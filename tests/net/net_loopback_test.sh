#!/usr/bin/env bash
# Matches across headless instances on this machine, over loopback: each instance types only its
# own seats' keys from its own key script. Two and three machines end with the same replay, which
# checks alone, also beside a computer seat the host runs; a build that differs is refused with
# both values shown; a machine whose checksum is made wrong on purpose leaves with its report
# while the others play on; hostile peers (tests/net/hostile_peer.py) are dropped while the match goes on.
source "$(dirname "$0")/instances.sh"

# The host types the menus, the first name and seat 1; each joiner its own seat's name and shots.
# Bo throws the overlay's switch (F2) on and off and Ann never does: the machines may differ in it.
two_host='Enter Enter "Ann" Enter "x" Up Left Space wait:20000 PgDn Space wait:20000 Esc Down Enter wait:30000 Space Esc wait:3000 "x" wait:3000 Esc'
two_join='"Bo" Enter Space wait:20000 Space wait:20000'
two_join_f2='"Bo" Enter F2 Space F2 wait:20000 F2 Space wait:20000'

# ---- two machines ----
folder Ann; folder Bo
BRUNOK_NET_SEATS=0,1 run Ann "$two_host" --host $port
sleep 0.3
run Bo "$two_join_f2" --join 127.0.0.1:$port --name Bo
wait
[ "$(status Ann)" = "status 0" ] && [ "$(status Bo)" = "status 0" ] || fail "two machines did not end well"
cmp "$work/Ann/replays/last.bgr" "$work/Bo/replays/last.bgr" || fail "two machines' replays differ"
[ "$(grep -c '^c ' "$work/Ann/replays/last.bgr")" = 4 ] || fail "four shots were to be checked"
(cd "$work/Ann" && ./brunok --replay replays/last.bgr --check) | grep -q "replay matches: 1 round, 4 shots" ||
  fail "the shared match's replay does not check alone"
echo "two machines, one with the overlay thrown: same replay, 4 checksums, checks alone"

# ---- three machines: seat 1 the host's, 2 and 3 the joiners' ----
port=$(free_port)
folder Cy; folder Di; folder Ed
three_host='Enter Right Enter "Cy" Enter "x" Space wait:20000 Space wait:20000 Esc Down Enter wait:30000 Space Esc wait:3000 "x" wait:3000 Esc'
three_a='"Di" Enter Space wait:20000 Space wait:20000'
three_b='"Ed" Enter Space wait:20000 Space wait:20000'
# The lobby's switches in place of the environment.
run Cy "$three_host" --host $port --machines 3 --seats 0,1,2
sleep 0.3
run Di "$three_a" --join 127.0.0.1:$port
sleep 0.3
run Ed "$three_b" --join localhost:$port
wait
for m in Cy Di Ed; do [ "$(status $m)" = "status 0" ] || fail "$m did not end well"; done
cmp "$work/Cy/replays/last.bgr" "$work/Di/replays/last.bgr" || fail "three machines' replays differ (Di)"
cmp "$work/Cy/replays/last.bgr" "$work/Ed/replays/last.bgr" || fail "three machines' replays differ (Ed)"
(cd "$work/Ed" && ./brunok --replay replays/last.bgr --check) | grep -q "replay matches" ||
  fail "the three machines' replay does not check alone"
# The lobby as every joiner saw it: each machine, its round-trip time, its build agreeing; Di,
# the first in, saw Ed come.
for m in Di Ed; do
  grep -q "^Machine 0: Cy, the host\.$" "$work/$m.out" &&
    grep -q "^Machine 1: Di, [0-9]* ms, build and data agree\.$" "$work/$m.out" &&
    grep -q "^Machine 2: Ed, [0-9]* ms, build and data agree\.$" "$work/$m.out" ||
    fail "$m's lobby did not show the three machines"
done
echo "three machines: same replay, checks alone, the lobby shown on every machine"

# ---- a computer seat run by the host: seat 3 is c, and the host makes it a computer (Tab) ----
port=$(free_port)
folder Ma; folder Ni
seat_host='Enter Right Enter "Ma" Enter Tab Enter "x" Space wait:20000 Space wait:20000 Esc Down Enter wait:30000 Space Esc wait:3000 "x" wait:3000 Esc'
run Ma "$seat_host" --host $port --seats 0,1,c
sleep 0.3
run Ni "$two_join" --join 127.0.0.1:$port
wait
for m in Ma Ni; do [ "$(status $m)" = "status 0" ] || fail "$m did not end well beside a computer seat"; done
cmp "$work/Ma/replays/last.bgr" "$work/Ni/replays/last.bgr" || fail "the replays differ beside a computer seat"
grep -q '^seat 3 computer:' "$work/Ni/replays/last.bgr" || fail "seat 3 was not the computer's"
[ "$(grep -c '^c ' "$work/Ni/replays/last.bgr")" = 6 ] || fail "six shots were to be checked beside a computer seat"
(cd "$work/Ni" && ./brunok --replay replays/last.bgr --check) | grep -q "replay matches: 1 round, 6 shots" ||
  fail "the match with a computer seat does not check alone"
echo "a computer seat run by the host: same replay, checks alone"

# ---- the lobby's switches refuse what they cannot take ----
for bad in "--host 7315 --machines 9" "--host --seats 0,x" "--join 127.0.0.1 --seats 0,1" "--host --name"; do
  (cd "$work/Cy" && BRUNOK_VIDEO=headless ./brunok $bad >"$work/bad.out" 2>&1)
  [ $? = 1 ] && grep -q -- "--machines\|--seats\|usage" "$work/bad.out" || fail "brunok $bad was not refused"
done
echo "the lobby's switches refuse what they cannot take"

# ---- a build that differs ----
port=$(free_port)
folder Fa; folder Go; folder Gu
run Fa 'Esc' --host $port --machines 3
said Fa "Hosting on port"
run Go '' --join 127.0.0.1:$port
said Fa "Machine 1: Go"
BRUNOK_BUILD_ID="other-build" run Gu '' --join 127.0.0.1:$port
said Gu "^status"
said Go "^Refused Gu"
grep -q "Refused Gu: its build other-build" "$work/Fa.out" || fail "the host did not name the joiner's build"
grep -q "the host's build differs: the host's build .*; ours: build other-build" "$work/Gu.out" ||
  fail "the joiner did not show both builds"
[ "$(status Gu)" = "status 1" ] || fail "a refused joiner ends with status 1"
grep -q "^Refused Gu: its build or data differ\.$" "$work/Go.out" || fail "the lobby did not show the refusal"
kill "$(cat "$work/Fa.pid")" "$(cat "$work/Go.pid")"  # both still in the lobby
wait
echo "a differing build is refused with both values shown"

# ---- the released program's build check cannot be switched off ----
# The game itself (build/game/brunok, as installed) reads none of the tests' faults: told it is
# "other-build" as well, it still refuses a joiner that claims to be.
port=$(free_port)
folder Rel; folder Rej
ln -sf "$game/brunok" "$work/Rel/brunok"
BRUNOK_BUILD_ID="other-build" run Rel 'Esc' --host $port
said Rel "Hosting on port"
BRUNOK_BUILD_ID="other-build" run Rej '' --join 127.0.0.1:$port
said Rej "^status"
grep -q "Refused Rej: its build other-build" "$work/Rel.out" || fail "the released program took the tests' build id"
[ "$(status Rej)" = "status 1" ] || fail "the joiner claiming another build was not refused by the released program"
kill "$(cat "$work/Rel.pid")"
wait
echo "the released program's build check holds whatever its environment says"

# ---- a checksum made wrong on one machine: that machine leaves, the others play on ----
# Three machines, the third holding no seat: it leaves with its report at shot 2, and the host and
# the second machine play the match to its end. Links planted at the names of the seat token's and
# the report's new files are never followed.
port=$(free_port)
folder Hi; folder Ev; folder Jo
echo precious >"$work/victim"
ln -s "$work/victim" "$work/Ev/brunok.token.new"
mkdir -p "$work/Jo/replays"
ln -s "$work/victim" "$work/Jo/replays/differs-shot-2-machine-2.json.new"
BRUNOK_NET_MACHINES=3 BRUNOK_NET_SEATS=0,1 run Hi "$two_host" --host $port
sleep 0.3
run Ev "$two_join" --join 127.0.0.1:$port
sleep 0.3
BRUNOK_NET_WRONG_CHECKSUM=2 run Jo '' --join 127.0.0.1:$port
wait
[ "$(status Jo)" = "status 1" ] || fail "the machine that differed went on"
grep -q "machine 2 (Jo) disagreed with the host at shot 2; it leaves the match" "$work/Jo.out" ||
  fail "the machine that differed did not say so"
[ "$(grep -c '^c ' "$work/Jo/replays/last.bgr")" = 2 ] || fail "Jo's replay does not end at shot 2"
[ -s "$work/Jo/replays/differs-shot-2-machine-2.json" ] || fail "Jo kept no state"
grep -q "machine 2 (Jo) dropped: its checksum of shot 2 differs from the host's" "$work/Hi.out" ||
  fail "the host did not drop the machine that differed"
for m in Hi Ev; do [ "$(status $m)" = "status 0" ] || fail "$m did not play on after Jo differed"; done
cmp "$work/Hi/replays/last.bgr" "$work/Ev/replays/last.bgr" || fail "the replays differ after Jo left"
(cd "$work/Hi" && ./brunok --replay replays/last.bgr --check) | grep -q "replay matches: 1 round, 4 shots" ||
  fail "the match Jo left does not check alone"
[ "$(cat "$work/victim")" = precious ] || fail "a planted link was followed"
[ -s "$work/Ev/brunok.token" ] || fail "the token was not kept beside the planted link"
echo "a wrong checksum: that machine left with its report at shot 2, the others played on"

# A joiner that holds a seat and differs has dropped: the host is asked at its next turn.
port=$(free_port)
folder Hu; folder Jy
BRUNOK_NET_SEATS=0,1 run Hu 'Enter Enter "Ann" Enter "x" Up Left Space wait:20000 PgDn Space wait:20000 "e"' --host $port
sleep 0.3
BRUNOK_NET_WRONG_CHECKSUM=2 run Jy "$two_join" --join 127.0.0.1:$port
wait
[ "$(status Jy)" = "status 1" ] || fail "the seat's machine that differed went on"
grep -q "Jy has dropped: W wait, C computer, E end" "$work/Hu.out" ||
  fail "the host was not asked about the seat of the machine that differed"
[ "$(grep -c '^c ' "$work/Hu/replays/last.bgr")" = 3 ] || fail "the host did not play on to shot 3"
echo "a wrong checksum from a seat's machine: it dropped, the host was asked"

# ---- a host whose settings ask for a mode this game does not have: the joiner says it is the host's ----
port=$(free_port)
folder Mo; folder No
sed -i 's/Resolution=[0-9]*/Resolution=99/' "$work/Mo/brunok.cfg"
run Mo "$two_host" --host $port
sleep 0.3
run No "$two_join" --join 127.0.0.1:$port
wait
[ "$(status No)" = "status 1" ] || fail "the joiner went on with the host's unknown mode"
grep -q "^network: the host asks for unknown mode 99$" "$work/No.out" || fail "the joiner did not say the mode was the host's"
grep -q "brunok.cfg" "$work/No.out" && fail "the joiner blamed its own settings file"
echo "a host's unknown mode: the joiner names it as the host's"

# ---- hostile peers: each misbehaves once; it is dropped and the match goes on ----
# Machine 1 is an honest joiner with seat 2; six hostile peers hold no seat; one more is turned
# away in the lobby for its name.
port=$(free_port)
folder Ka; folder Lu
here=$(dirname "$0")
BRUNOK_NET_MACHINES=8 BRUNOK_NET_SEATS=0,1 run Ka "$two_host" --host $port
sleep 0.3
run Lu "$two_join" --join 127.0.0.1:$port
sleep 0.6
ways="name unknown size frames keys keycode length"
for way in $ways; do
  (timeout 90 python3 "$here/hostile_peer.py" 127.0.0.1 $port "Bad $way" $way >"$work/hostile-$way.out" 2>&1
   echo "status $?" >>"$work/hostile-$way.out") &
  sleep 0.2
done
wait
for m in Ka Lu; do [ "$(status $m)" = "status 0" ] || fail "$m did not end well beside the hostile peers"; done
cmp "$work/Ka/replays/last.bgr" "$work/Lu/replays/last.bgr" || fail "the replays differ beside hostile peers"
(cd "$work/Ka" && ./brunok --replay replays/last.bgr --check) | grep -q "replay matches: 1 round, 4 shots" ||
  fail "the match beside hostile peers does not check alone"
for way in $ways; do
  grep -q '^closed$' "$work/hostile-$way.out" || fail "the host kept the peer that did '$way'"
done
# why: each as the host says it
for why in "an unknown message type 99" "a message of type 5 of the wrong size" \
  "it sent too much in one second" "a key no keyboard gives" "a frame length of 1025 bytes"; do
  grep -q "dropped: .*$why" "$work/Ka.out" || fail "the host did not drop a peer for: $why"
done
[ "$(grep -c 'dropped: it sent too much in one second' "$work/Ka.out")" = 2 ] ||
  fail "both floods (frames, keys) were to be dropped"
grep -q "A joiner was dropped: it sent a name the name entry would refuse" "$work/Ka.out" ||
  fail "the lobby kept a name the name entry refuses"
echo "hostile peers: all dropped, the match went on to the same replay"

# ---- a machine without a seat that answers every ping but sends no checksum ----
# It holds the others for 10 s after the host's own checksum of the first shot, no longer: it is
# dropped as a silent machine is, and the match goes on to the same replay.
port=$(free_port)
folder Ra; folder Si
BRUNOK_NET_MACHINES=3 BRUNOK_NET_SEATS=0,1 run Ra "$two_host" --host $port
sleep 0.3
run Si "$two_join" --join 127.0.0.1:$port
sleep 0.3
(timeout 90 python3 "$here/hostile_peer.py" 127.0.0.1 $port "Mute" nocheck >"$work/mute.out" 2>&1
 echo "status $?" >>"$work/mute.out") &
wait
for m in Ra Si; do [ "$(status $m)" = "status 0" ] || fail "$m did not end well beside the mute machine"; done
grep -q "dropped: it sent no checksum of shot 1 within 10 s" "$work/Ra.out" ||
  fail "the host did not drop the machine that sent no checksum"
grep -q '^closed$' "$work/mute.out" || fail "the host kept the machine that sent no checksum"
cmp "$work/Ra/replays/last.bgr" "$work/Si/replays/last.bgr" || fail "the replays differ beside the mute machine"
(cd "$work/Ra" && ./brunok --replay replays/last.bgr --check) | grep -q "replay matches: 1 round, 4 shots" ||
  fail "the match beside the mute machine does not check alone"
echo "a machine that sends no checksum: dropped after 10 s, the match went on"
