"""What the test peers (hostile_peer.py, ws_peer.py) say on the wire, whichever way it travels: our
frames, the hello, and the honest machine's part up to the start of the match. A link is anything
with send(bytes), frames(seconds) yielding (type, payload), and `ended` once the host has closed."""
import struct
import sys

HELLO, REFUSE, START, KEY, MARK, PING, PONG = 1, 2, 3, 4, 5, 10, 11


def frame(kind, payload=b""):
    body = bytes([kind]) + payload
    return struct.pack("<H", len(body)) + body


def text(s):
    return bytes([len(s)]) + s


def hello(build, data_hash, name):
    return frame(HELLO, bytes([1]) + struct.pack("<Q", data_hash) + text(build) + text(name))


def read_hello(payload):
    """The build id and data hash of a Hello."""
    n = payload[9]
    return payload[10:10 + n], struct.unpack("<Q", payload[1:9])[0]


def join(link, build, data_hash, name):
    """Says hello and answers the lobby's pings like an honest machine; this machine's number once
    the match has started (the program ends if it is refused or nothing starts within 60 s)."""
    link.send(hello(build, data_hash, name))
    for kind, payload in link.frames(60):
        if kind == PING:
            link.send(frame(PONG, payload))
        elif kind == REFUSE:
            sys.exit("refused")
        elif kind == START:
            return payload[0]
    sys.exit("the match did not start")


def closed_within(link, seconds):
    """Whether the host closes the link within `seconds` (pings answered meanwhile)."""
    for kind, payload in link.frames(seconds):
        if kind == PING:
            try:
                link.send(frame(PONG, payload))
            except OSError:
                return True
    return link.ended
