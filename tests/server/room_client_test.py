"""The match server as an off-the-shelf WebSocket client (python3-websockets) sees it, speaking
the game's own frames: a room made and joined by its code, a taken code and a wrong one, the
lobby, the start, keys passed on, checksums judged, and a client that breaks the protocol
dropped while its room goes on. Usage: room_client_test.py PORT"""
import asyncio
import struct
import sys

import websockets

from frames import *

PORT = int(sys.argv[1])
CODE = "BAKO-TIRU-MESA"


def url(code, create=False):
    return f"ws://127.0.0.1:{PORT}/?room={code}" + ("&create=1" if create else "")


class Machine:
    def __init__(self, ws):
        self.ws = ws
        self.frames = []

    @classmethod
    async def open(cls, code, create=False):
        return cls(await websockets.connect(url(code, create), subprotocols=["binary"]))

    async def next(self, kind, seconds=5):
        """The next frame of `kind` (pings are answered on the way); others are kept."""
        async def wait():
            while True:
                for i, (k, p) in enumerate(self.frames):
                    if k == kind:
                        del self.frames[i]
                        return p
                for k, p in split(await self.ws.recv()):
                    if k == PING:
                        await self.ws.send(pong(struct.unpack("<I", p)[0]))
                    self.frames.append((k, p))
        return await asyncio.wait_for(wait(), seconds)

    async def send(self, *frames):
        await self.ws.send(b"".join(frames))


def check_case(ok, what):
    if not ok:
        print("FAIL:", what)
        sys.exit(1)
    print("ok:", what)


async def main():
    maker = await Machine.open(CODE, create=True)
    check_case((await maker.next(ROOM))[1:] == CODE.encode(), "the maker is told its room's code")
    again = await Machine.open(CODE.lower().replace("-", ""), create=True)
    check_case((await again.next(REFUSE)) == bytes([REFUSE_TAKEN]), "a code in use is taken")
    wrong = await Machine.open("DUPA-LIMO-SEKE")
    check_case((await wrong.next(REFUSE)) == bytes([REFUSE_NO_ROOM]), "a code of no room is refused")

    await maker.send(hello("Ann"))
    h = await maker.next(HELLO)
    check_case(b"test-build native" in h, "the room answers with its maker's build")
    # A person thinking in the lobby sends nothing for a while: the room keeps it until 10 s of
    # silence, and no shorter idle time of the connection closes it first.
    await asyncio.sleep(5)
    joiner = await Machine.open(CODE)
    await joiner.next(ROOM)
    await joiner.send(hello("Bo"))
    await joiner.next(HELLO)
    lines = [await joiner.next(LOBBY), await joiner.next(LOBBY)]
    check_case(lines[0][0] == 0 and lines[0].endswith(b"Ann") and lines[1][0] == 1 and
               lines[1].endswith(b"Bo"), "the lobby lists the maker first, then the joiner")
    async def hears_bo():
        while not (await maker.next(LOBBY)).endswith(b"Bo"):
            pass
    await asyncio.wait_for(hears_bo(), 5)
    check_case(True, "a maker quiet for 5 s is still in its room and hears the joiner")

    # A client that breaks the protocol (a frame longer than any) is dropped; the room goes on.
    rogue = await Machine.open(CODE)
    await rogue.next(ROOM)
    await rogue.ws.send(b"\xff\xff\x01garbage")
    try:
        await asyncio.wait_for(rogue.ws.wait_closed(), 5)
        closed = True
    except asyncio.TimeoutError:
        closed = False
    check_case(closed, "a client that breaks the protocol is closed")

    # The maker starts: seat 1 its own, seat 2 the joiner's, the rest in turn.
    await maker.send(begin([0, 1] + [IN_TURN] * 6, list(range(17))))
    start = await joiner.next(START)
    machine, machines = start[0], start[1]
    seats = list(start[2:10])
    settings = list(struct.unpack_from("<17h", start, 10))
    check_case((machine, machines) == (1, 2) and seats == [0, 1, 0, 1, 0, 1, 0, 1] and
               settings == list(range(17)), "the start gives the maker's seats and settings")
    token = await joiner.next(TOKEN)
    check_case(len(token) == 8 and token != bytes(8), "the joiner is given a seat token")
    seeds = split(b"".join(frame(k, p) for k, p in [(HISTORY, await joiner.next(HISTORY))]))
    check_case(seeds[0][1][0] == 32, "the seeds come ahead of the match")

    # Keys and marks of the maker reach the joiner as they were sent, in order.
    await maker.send(key(0, 3, ord("x")), key(0, 3, 13), mark(0, 3))
    got = [await joiner.next(KEY), await joiner.next(KEY), await joiner.next(MARK)]
    check_case(got == [key(0, 3, ord("x"))[3:], key(0, 3, 13)[3:], mark(0, 3)[3:]],
               "the maker's keys and mark are passed on")
    await joiner.send(key(0, 4, 13))  # a key in another machine's name
    try:
        await asyncio.wait_for(joiner.ws.wait_closed(), 5)
        spoofed = True
    except asyncio.TimeoutError:
        spoofed = False
    check_case(spoofed, "a key in another machine's name drops its sender")
    dropped = await maker.next(DROPPED)
    check_case(dropped[0] == 1, "the maker hears that machine 1 dropped")

    # It comes back with its token: the stream so far, then it is live again.
    back = await Machine.open(CODE)
    await back.next(ROOM)
    await back.send(hello("Bo"), frame(REJOIN, token))
    resume = await back.next(RESUME)
    again_start = await back.next(START)
    history = await back.next(HISTORY)
    check_case(again_start[0] == 1 and struct.unpack("<Q", resume)[0] == 0 and history[0] > 32,
               "a machine that comes back is sent the seeds and the stream so far")

    # Checksums: the same passes everywhere; another than the maker's is told to its machine.
    await maker.send(check(0, 1, 99))
    await back.send(check(1, 1, 99))
    check_case((await back.next(VERDICT)) == bytes([0xFF]) + struct.pack("<I", 1),
               "the same checksum is agreed")
    await maker.send(check(0, 2, 5))
    await back.send(check(1, 2, 6))
    check_case((await back.next(VERDICT)) == bytes([1]) + struct.pack("<I", 2),
               "a checksum that differs from the maker's is named")


asyncio.run(main())
