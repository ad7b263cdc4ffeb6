#!/usr/bin/env bash
# Matches between two network namespaces joined by a veth pair, the host in one and the joiner in
# the other, each a headless instance typing its own seats from a key script:
#   - 100 ms each way, through tests/net/delay_proxy.py running beside the host;
#   - 20 % of the packets lost: an nftables rule on each namespace's input drops every packet
#     whose random number modulo 100 is below 20 (this kernel has no netem).
# Each match ends on both machines, with byte-identical replays (and so the same checksum list),
# and the replay checks alone. Needs root, ip netns and nft (nftables is installed when missing);
# exit 77 (skipped) with the reason otherwise.
#   net_netns_test.sh GAME_DIR
set -uo pipefail
game=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../skip.sh"  # skip REASON: skipped here, a failure under CI

[ "$(id -u)" = 0 ] || skip "network namespaces need root"
command -v ip >/dev/null || skip "ip (iproute2) is not installed"
command -v python3 >/dev/null || skip "python3 is not installed"
if ! command -v nft >/dev/null; then
  echo "Installing nftables"
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nftables; } >/dev/null 2>&1
  command -v nft >/dev/null || skip "nft (nftables) is not installed and could not be installed"
fi

id=$$
a=bgA$id b=bgB$id
net=10.$((100 + id % 100)).$((id / 100 % 250)).  # one /24 of our own
work=$(mktemp -d)
cleanup() {
  kill $(jobs -p) 2>/dev/null
  wait 2>/dev/null
  ip netns del $a 2>/dev/null
  ip netns del $b 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.out; do echo "--- $f"; tail -n 5 "$f"; done; exit 1; }

ip netns add $a 2>/dev/null || skip "ip netns add fails here (no namespaces?)"
ip netns add $b || fail "cannot make a second namespace"
ip link add va$id type veth peer name vb$id || skip "no veth pairs here"
ip link set va$id netns $a
ip link set vb$id netns $b
ip -n $a addr add ${net}1/24 dev va$id
ip -n $b addr add ${net}2/24 dev vb$id
for ns in $a $b; do
  ip -n $ns link set lo up
done
ip -n $a link set va$id up
ip -n $b link set vb$id up

# folder NAME: a game folder of its own, one round per match.
folder() {
  mkdir -p "$work/$1"
  for f in "$game"/*; do ln -s "$f" "$work/$1/"; done
  rm "$work/$1/brunok.cfg"
  sed -e 's/Rounds=[0-9]*/Rounds=1/' -e 's/Players=[0-9]*/Players=2/' "$game/brunok.cfg" >"$work/$1/brunok.cfg"
}
# run NS NAME KEYS ARGS...: an instance in namespace NS in the background, its output in NAME.out.
run() {
  local ns=$1 name=$2 keys=$3
  shift 3
  printf '%s' "$keys" >"$work/$name.keys"
  (cd "$work/$name" && ip netns exec $ns env BRUNOK_VIDEO=headless BRUNOK_KEYS="$work/$name.keys" \
    BRUNOK_NET_NAME=$name timeout 100 ./brunok "$@" >"$work/$name.out" 2>&1
   echo "status $?" >>"$work/$name.out") &
}
status() { tail -n 1 "$work/$1.out"; }
host_keys='Enter Enter "Ann" Enter "x" Up Left Space wait:20000 PgDn Space wait:20000 Esc Down Enter wait:30000 Space Esc wait:3000 "x" wait:3000 Esc'
join_keys='"Bo" Enter Space wait:20000 Space wait:20000'

# match LABEL HOST JOINER ADDRESS: the two-machine match, checked.
match() {
  local label=$1 h=$2 j=$3 address=$4
  wait_for_host $h
  run $b $j "$join_keys" --join "$address"
  wait $hostpid $!
  [ "$(status $h)" = "status 0" ] && [ "$(status $j)" = "status 0" ] || fail "$label: the match did not end well"
  cmp "$work/$h/replays/last.bgr" "$work/$j/replays/last.bgr" || fail "$label: the two replays differ"
  # The host's clock draws the seeds: a shot may end the round early, so the count varies.
  local shots
  shots=$(grep -c '^c ' "$work/$h/replays/last.bgr")
  [ "$shots" -ge 1 ] || fail "$label: no shot was checked"
  [ "$shots" = 1 ] && shots="1 shot" || shots="$shots shots"
  (cd "$work/$h" && BRUNOK_VIDEO=headless ./brunok --replay replays/last.bgr --check) |
    grep -q "replay matches: 1 round, $shots" || fail "$label: the replay does not check alone"
  echo "$label: same replay and checksums ($shots) on both machines, checks alone"
}
wait_for_host() {
  for _ in $(seq 50); do grep -q "Hosting on port" "$work/$1.out" 2>/dev/null && return; sleep 0.1; done
  fail "the host did not start"
}
port=$((20000 + RANDOM % 20000))

# ---- 100 ms each way: the joiner reaches the host through the proxy in the host's namespace ----
folder Ann; folder Bo
BRUNOK_NET_SEATS=0,1 run $a Ann "$host_keys" --host $port
hostpid=$!
ip netns exec $a python3 "$here/delay_proxy.py" --listen ${net}1:$((port + 1)) --to 127.0.0.1:$port \
  --delay-ms 100 >"$work/proxy.log" 2>&1 &
for _ in $(seq 50); do grep -q listening "$work/proxy.log" && break; sleep 0.1; done
start=$(date +%s.%N)
match "100 ms each way" Ann Bo ${net}1:$((port + 1))
echo "  ($(awk "BEGIN {printf \"%.1f\", $(date +%s.%N) - $start}") s)"

# ---- 20 % of the packets lost on each side's input ----
for ns in $a $b; do
  ip netns exec $ns nft -f - <<'NFT' || fail "nft does not take the loss rule"
table inet brunokloss {
  chain input {
    type filter hook input priority 0; policy accept;
    counter
    numgen random mod 100 < 20 counter drop
  }
}
NFT
done
port=$((port + 2))
folder Cy; folder Di
BRUNOK_NET_SEATS=0,1 run $a Cy "$host_keys" --host $port
hostpid=$!
start=$(date +%s.%N)
match "20 % packet loss" Cy Di ${net}1:$port
echo "  ($(awk "BEGIN {printf \"%.1f\", $(date +%s.%N) - $start}") s)"
for ns in $a $b; do
  counts=($(ip netns exec $ns nft list table inet brunokloss | sed -n 's/.*counter packets \([0-9]*\).*/\1/p'))
  echo "  $ns: ${counts[1]:-?} of ${counts[0]:-?} packets in dropped"
  [ "${counts[1]:-0}" -gt 0 ] || fail "the loss rule in $ns dropped nothing"
done
