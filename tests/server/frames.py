# The game's frames as the tests write and read them: a 16-bit little-endian length, the type
# byte and the payload (src/net/protocol.h).
import struct

HELLO, REFUSE, START, KEY, MARK, SEED, CHECK, VERDICT, BYE, PING, PONG, LOBBY = range(1, 13)
DROPPED, COMPUTER, TOKEN, REJOIN, RESUME, HISTORY, ROOM, BEGIN = range(13, 21)
REFUSE_TAKEN, REFUSE_NO_ROOM, REFUSE_BUSY = 5, 6, 7
BYE_SERVER_ENDS = 5
IN_TURN = 0xFD


def frame(kind, payload=b""):
    return struct.pack("<HB", len(payload) + 1, kind) + payload


def text(s):
    return bytes([len(s)]) + s.encode()


def hello(name, build="test-build native", data=7):
    return frame(HELLO, struct.pack("<BQ", 1, data) + text(build) + text(name))


def pong(token):
    return frame(PONG, struct.pack("<I", token))


def begin(seats, settings=None):
    settings = settings or [0] * 17
    return frame(BEGIN, bytes(seats) + struct.pack("<17h", *settings))


def key(machine, at, code):
    return frame(KEY, struct.pack("<BQBB", machine, at, code, 0))


def mark(machine, at):
    return frame(MARK, struct.pack("<BQ", machine, at))


def check(machine, shot, value):
    return frame(CHECK, struct.pack("<BIQ", machine, shot, value))


def split(data):
    """The (type, payload) of every frame in a message."""
    out = []
    while data:
        n = struct.unpack_from("<H", data)[0]
        out.append((data[2], data[3:2 + n]))
        data = data[2 + n:]
    return out
