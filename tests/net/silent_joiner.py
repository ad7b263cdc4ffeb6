"""A joiner that answers the lobby's first ping and is then never heard from again, its connection
left open (its machine stopped, its line cut without a word). Prints "listed" once the host has
its answer and "closed" when the host lets it go (or "open" after 60 s).
    silent_joiner.py HOST PORT"""
import sys
import time

from hostile_peer import Link, host_build
from peer_wire import PING, PONG, frame, hello

host, port = sys.argv[1], int(sys.argv[2])
build, data_hash = host_build(host, port)
link = Link(host, port)
link.send(hello(build, data_hash, b"Lea"))
for kind, payload in link.frames(30):
    if kind == PING:
        link.send(frame(PONG, payload))
        break
print("listed", flush=True)
end = time.time() + 60
while time.time() < end and not link.ended:
    for _ in link.frames(1):
        pass  # read and left unanswered
print("closed" if link.ended else "open", flush=True)
