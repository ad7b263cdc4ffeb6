#!/usr/bin/env bash
# A joiner the lobby has listed and then never hears from again (its socket left open,
# tests/net/silent_joiner.py) does not count: the host drops it after 10 s of silence, as the
# match does, and a match for three machines waits for two that are there.
source "$(dirname "$0")/instances.sh"
here=$(dirname "$0")

host_keys='Enter Right Enter "Cy" Enter "x" Space wait:20000 Space wait:20000 Esc Down Enter wait:30000 Space Esc wait:3000 "x" wait:3000 Esc'
folder Cy; folder Di; folder Ed
run Cy "$host_keys" --host $port --machines 3 --seats 0,1,2
said Cy "Hosting on port"
(timeout 90 python3 "$here/silent_joiner.py" 127.0.0.1 $port >"$work/silent.out" 2>&1) &
said silent listed
said Cy "Machine 1: Lea"
said Cy "A joiner was dropped: Lea was not heard from for 10 s\."
said silent closed
run Di '"Di" Enter Space wait:20000 Space wait:20000' --join 127.0.0.1:$port
said Cy "Machine 1: Di"
run Ed '"Ed" Enter Space wait:20000 Space wait:20000' --join 127.0.0.1:$port
wait
for m in Cy Di Ed; do [ "$(status $m)" = "status 0" ] || fail "$m did not end well"; done
grep -q "^The match starts with 3 machines\.$" "$work/Cy.out" || fail "the match did not start with the three machines there"
cmp "$work/Cy/replays/last.bgr" "$work/Di/replays/last.bgr" || fail "the replays differ (Di)"
cmp "$work/Cy/replays/last.bgr" "$work/Ed/replays/last.bgr" || fail "the replays differ (Ed)"
echo "the silent joiner was dropped from the lobby; the match waited for two machines that were there"
