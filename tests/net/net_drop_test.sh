#!/usr/bin/env bash
# Machines that drop in the middle of a match. A joiner killed in the middle of its turn, with each
# of the host's three answers: W (it comes back with its seat token, runs the match so far from the
# stream and types on; the match ends alike everywhere), C (the host's computer plays its seat to
# the end; the replay shows the seat event and checks alone), E (every machine ends with status
# 1 and keeps its replay). A stranger without a token is turned away meanwhile. The host killed
# in the middle of its turn: the joiners end and keep their replays.
RUN_SECONDS=60
source "$(dirname "$0")/instances.sh"
# until_said FILE TEXT: waits (up to 20 s) until the instance has said it.
until_said() {
  for _ in $(seq 200); do grep -q "$2" "$work/$1.out" 2>/dev/null && return 0; sleep 0.1; done
  fail "$1 never said: $2"
}
checks() { grep -c '^c ' "$work/$1/replays/last.bgr"; }

# Three machines: the host types the menus, the first name and seat 1, the joiners seats 2 and 3.
# Seat 2's machine vanishes after its name, its first shot and two keys of its second turn; the
# others go on to its last mark, where the host is asked and its key script answers ($2). Without
# a kill the match has six shots, and the host ends it in its third turn.
host_keys() {
  echo "Enter Right Enter \"H$1\" Enter \"x\" Space wait:20000 Space wait:20000 $2 Esc Down Enter wait:30000 Space Esc wait:3000 \"x\" wait:3000 Esc"
}
second_keys='"D" Enter Space wait:20000 Left Left Left'
third_keys='"E" Enter Space wait:20000 Space wait:20000'
start_three() {  # NAME-SUFFIX HOST-ANSWER [kill keys of the second machine]
  port=$(free_port)
  folder "H$1"; folder "D$1"; folder "E$1"
  BRUNOK_NET_MACHINES=3 BRUNOK_NET_SEATS=0,1,2 run "H$1" "$(host_keys "$1" "$2")" --host $port
  sleep 0.3
  BRUNOK_NET_KILL_AFTER_KEYS=${3:-5} run "D$1" "$second_keys" --join 127.0.0.1:$port
  sleep 0.3
  run "E$1" "$third_keys" --join 127.0.0.1:$port
}

# ---- W: the host waits; the machine comes back with its token and the match ends alike ----
start_three w '"w" wait:1000'
until_said Hw "the host waits for machine 1"
until_said Dw "status"
[ "$(status Dw)" = "status 137" ] || fail "the second machine was to be killed (W)"
[ -s "$work/Dw/brunok.token" ] || fail "the joiner kept no seat token"
# A stranger, and a machine with a token of no seat, are turned away; the match goes on.
folder Xw
run Xw '' --join 127.0.0.1:$port
BRUNOK_NET_TOKEN=0123456789abcdef OUT=Yw run Xw '' --join 127.0.0.1:$port
until_said Xw "status"
until_said Yw "status"
for s in Xw Yw; do
  grep -q "the match has started, and this machine has no seat token of it" "$work/$s.out" ||
    fail "a machine without this match's token was not turned away ($s)"
done
# The second machine comes back (its token in its game folder) and types the rest of its turn.
OUT=Dw2 run Dw 'Left Space wait:20000' --join 127.0.0.1:$port
wait
for m in Hw Dw2 Ew; do [ "$(status $m)" = "status 0" ] || fail "$m did not end well after the wait"; done
grep -q "caught up at read" "$work/Dw2.out" || fail "the machine that came back did not catch up"
cmp "$work/Hw/replays/last.bgr" "$work/Dw/replays/last.bgr" || fail "the replay of the machine that came back differs"
cmp "$work/Hw/replays/last.bgr" "$work/Ew/replays/last.bgr" || fail "the replays differ after the wait"
[ "$(checks Hw)" = 6 ] || fail "six shots were to be checked after the wait"
(cd "$work/Hw" && ./brunok --replay replays/last.bgr --check) | grep -q "replay matches" ||
  fail "the match that waited does not check alone"
echo "W: the killed joiner came back with its token, caught up and the replays are the same"

# ---- C: the computer takes seat 2 at the host; the replay shows it ----
start_three c '"c"'
wait
for m in Hc Ec; do [ "$(status $m)" = "status 0" ] || fail "$m did not end well with the computer on seat 2"; done
[ "$(status Dc)" = "status 137" ] || fail "the second machine was to be killed (C)"
cmp "$work/Hc/replays/last.bgr" "$work/Ec/replays/last.bgr" || fail "the replays differ after the computer took over"
grep -q '^p [0-9]* 2 computer:2$' "$work/Hc/replays/last.bgr" || fail "the replay does not show the computer taking seat 2"
[ "$(checks Hc)" = 6 ] || fail "six shots were to be checked with the computer on seat 2"
(cd "$work/Hc" && ./brunok --replay replays/last.bgr --check) | grep -q "replay matches" ||
  fail "the match the computer finished does not check alone"
echo "C: the computer played the killed joiner's seat to the end, the replay shows it and checks alone"

# ---- a joiner that falls silent in the middle of its turn counts as dropped after 10 s ----
port=$(free_port)
folder Hs; folder Ds; folder Es
BRUNOK_NET_MACHINES=3 BRUNOK_NET_SEATS=0,1,2 run Hs "$(host_keys s '"c"')" --host $port
sleep 0.3
BRUNOK_NET_STOP_AFTER_KEYS=5 run Ds "$second_keys" --join 127.0.0.1:$port
sleep 0.3
run Es "$third_keys" --join 127.0.0.1:$port
until_said Hs "status"
until_said Es "status"
kill "$(cat "$work/Ds.pid")"  # its timeout wakes it and ends it
wait
for m in Hs Es; do [ "$(status $m)" = "status 0" ] || fail "$m did not end well after a joiner fell silent"; done
grep -q "machine 1 (Ds) dropped: nothing was heard from it for 10 s" "$work/Hs.out" ||
  fail "the silent joiner was not dropped for its silence"
cmp "$work/Hs/replays/last.bgr" "$work/Es/replays/last.bgr" || fail "the replays differ after a joiner fell silent"
echo "a joiner silent for 10 s was dropped and the computer played its seat to the end"

# ---- E: the host ends the match; every machine ends with status 1 and keeps its replay ----
start_three e '"e"'
wait
for m in He Ee; do
  [ "$(status $m)" = "status 1" ] || fail "$m did not end with status 1 after E"
  [ "$(checks $m)" = 4 ] || fail "$m did not keep its replay to shot 4 after E"
done
grep -q "the host ends the match after machine 1 (De) dropped" "$work/He.out" || fail "the host did not say why it ended"
echo "E: the match ended on every machine, each kept its replay"

# ---- the host killed in the middle of its second turn: the joiners end and keep their replays ----
port=$(free_port)
folder Hk; folder Dk; folder Ek
BRUNOK_NET_MACHINES=3 BRUNOK_NET_SEATS=0,1,2 BRUNOK_NET_KILL_AFTER_KEYS=9 run Hk "$(host_keys k '')" --host $port
sleep 0.3
run Dk "$third_keys" --join 127.0.0.1:$port
sleep 0.3
run Ek "$third_keys" --join 127.0.0.1:$port
wait
[ "$(status Hk)" = "status 137" ] || fail "the host was to be killed"
for m in Dk Ek; do
  [ "$(status $m)" = "status 1" ] || fail "$m did not end when the host dropped"
  grep -q "the host has left; the match ends" "$work/$m.out" || fail "$m did not say the host left"
  [ "$(checks $m)" = 3 ] || fail "$m did not keep its replay to shot 3"
done
cmp "$work/Dk/replays/last.bgr" "$work/Ek/replays/last.bgr" || fail "the joiners' replays differ after the host dropped"
echo "the host killed: both joiners ended and kept the same replay"
