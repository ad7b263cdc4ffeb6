#!/usr/bin/env bash
# A joiner that the host closes before listing it (over a lossy line its hello or its answer to
# the ping may come after the host gave up on it) tries again, three times in all; one that was
# already listed does not, since the host then ended its lobby or its match.
source "$(dirname "$0")/instances.sh"
here=$(dirname "$0")

for way in unlisted listed; do
  python3 "$here/closing_host.py" $port $way >"$work/host-$way.log" 2>&1 &
  hostpid=$!
  for _ in $(seq 50); do grep -q listening "$work/host-$way.log" && break; sleep 0.1; done
  folder "Di$way"
  OUT=$way run "Di$way" '"Di" Enter' --join 127.0.0.1:$port
  wait $hostpid
  wait
  expected=1; tries=0
  [ $way = unlisted ] && { expected=3; tries=2; }
  grep -q "^connections $expected$" "$work/host-$way.log" ||
    fail "$way: the joiner came $(cat "$work/host-$way.log" | tail -n 1), not $expected times"
  said=$(grep -c "trying again" "$work/$way.out")
  [ "$said" = $tries ] || fail "$way: the joiner said it tries again $said times, not $tries"
  [ "$(status $way)" = "status 1" ] || fail "$way: the joiner did not end with an error"
  grep -q "the host closed the connection" "$work/$way.out" || fail "$way: the joiner did not say why it ends"
  [ $expected = 1 ] && times=once || times="$expected times"
  echo "closed $way: the joiner came $times and then said the host closed the connection"
  port=$(free_port)
done
