"""Honest machines in a match server's rooms, written small on Debian's python3-websockets: our frames
in binary WebSocket messages, a room made or joined by its code in the address, and a match whose
machines take turns typing keys and marks, each checking that it gets every other machine's keys
in order and nothing else. Used by the server's tests (tests/front/) and its load benchmark.

    maker = await Machine.connect(url, code, make=True)   # then joiners with make=False
    await maker.hello(); ...; await maker.begin(); ...
"""
import asyncio
import bisect
import os
import random
import ssl
import struct
import sys
import time

import websockets

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server"))
from frames import (BYE, IN_TURN, KEY, LOBBY, MARK, PING, REFUSE,  # noqa: E402,F401
                    BYE_SERVER_ENDS, REFUSE_BUSY, REFUSE_NO_ROOM, REFUSE_TAKEN, ROOM, SEED, START, begin,
                    hello, key, mark, pong)

CONSONANTS, VOWELS = "BDFGHKLMNPRSTVZ", "AEIOU"


def draw_code(rng=random):
    """A fresh code as the game draws one: three groups of two consonant-vowel syllables."""
    letters = "".join(rng.choice(CONSONANTS) + rng.choice(VOWELS) for _ in range(6))
    return f"{letters[0:4]}-{letters[4:8]}-{letters[8:12]}"


def compact(code):
    return code.replace("-", "")


def tls_trusting(cert):
    """A TLS context that trusts the test's self-signed certificate (and nothing else)."""
    return ssl.create_default_context(cafile=cert)


class Gone(Exception):
    """The server closed the connection, with what it said last."""


class Machine:
    def __init__(self, ws, name):
        self.ws = ws
        self.name = name
        self.stream = b""
        self.number = None     # once the match has started
        self.machines = 0
        self.code = None       # from the server's Room message
        self.refused = None    # the reason of a Refuse
        self.bye = None        # the reason of a Bye
        self.lobby = {}        # machine number -> name, as the server lists them
        self.got = {}          # author -> keys received from it, in order: [(at, code)]
        self.marks = {}        # author -> its last mark received
        self.seeds = 0
        self.frames_in = 0

    @staticmethod
    async def connect(url, code, make, name="Peer", tls=None, local=None):
        query = f"?room={compact(code)}" + ("&create=1" if make else "")
        extra = {"local_addr": (local, 0)} if local else {}
        ws = await websockets.connect(url + "/" + query, ssl=tls, max_size=1 << 16,
                                      subprotocols=["binary"], open_timeout=20,
                                      ping_interval=None, compression=None, **extra)
        return Machine(ws, name)

    async def send(self, *frames):
        await self.ws.send(b"".join(frames))

    async def next(self, seconds=20):
        """The next frame from the server: (type, payload); Gone once it has closed."""
        deadline = time.monotonic() + seconds
        while True:
            if len(self.stream) >= 2:
                n = struct.unpack("<H", self.stream[:2])[0]
                if len(self.stream) >= 2 + n:
                    body, self.stream = self.stream[2:2 + n], self.stream[2 + n:]
                    self.frames_in += 1
                    return self.note(body[0], body[1:])
            left = deadline - time.monotonic()
            if left <= 0:
                raise asyncio.TimeoutError(f"{self.name!r} heard nothing within {seconds} s")
            try:
                # No timer for a reader that waits as long as the match lasts (the load benchmark's).
                data = await (self.ws.recv() if seconds >= 3600 else asyncio.wait_for(self.ws.recv(), left))
            except websockets.ConnectionClosed as closed:
                raise Gone(closed) from None
            if isinstance(data, str):
                raise AssertionError("the server sent a text message")
            self.stream += data

    def note(self, kind, p):
        """Keeps what a frame tells; answers nothing (see serve)."""
        if kind == ROOM:
            self.code = p[1:1 + p[0]].decode()
        elif kind == REFUSE:
            self.refused = p[0]
        elif kind == BYE:
            self.bye = p[0]
        elif kind == LOBBY:
            self.lobby[p[0]] = p[5:5 + p[4]]
        elif kind == START:
            self.number, self.machines = p[0], p[1]
        elif kind == SEED:
            self.seeds += 1
        elif kind == KEY:
            author, at = p[0], struct.unpack("<Q", p[1:9])[0]
            self.got.setdefault(author, []).append((at, p[9]))
        elif kind == MARK:
            self.marks[p[0]] = struct.unpack("<Q", p[1:9])[0]
        return kind, p

    async def until(self, wanted, seconds=20):
        """Frames up to one of the types in `wanted` (pings answered); that frame."""
        while True:
            kind, p = await self.next(seconds)
            if kind == PING:
                await self.send(pong(struct.unpack("<I", p)[0]))
            elif kind in wanted:
                return kind, p
            elif kind == REFUSE:
                raise Gone(f"refused, reason {p[0]}")

    async def hello(self):
        """The server's Room message, then this machine's Hello."""
        await self.until({ROOM})
        await self.send(hello(self.name))

    async def begin(self, joiners, seconds=30):
        """The maker, once `joiners` machines are listed: starts the match, seats in turn."""
        while len([m for m in self.lobby if m != 0]) < joiners:
            await self.until({LOBBY}, seconds)
        await self.send(begin([IN_TURN] * 8))

    async def started(self, seconds=30):
        await self.until({START}, seconds)



async def open_room(url, machines, tls=None, local=None, rng=random, names=None):
    """A room made by its first machine (drawing codes until one is free) and joined by the rest,
    its match started: (code, [Machine], draws the maker needed). `local` is the address the
    machines connect from."""
    names = names or [f"Machine {i}" for i in range(machines)]
    for draws in range(1, 21):
        code = draw_code(rng)
        maker = await Machine.connect(url, code, True, names[0], tls, local)
        try:
            await maker.hello()
            break
        except Gone:
            if maker.refused != REFUSE_TAKEN:
                raise
    else:
        raise AssertionError("twenty codes in a row were taken")
    joiners = []
    for name in names[1:]:
        j = await Machine.connect(url, code, False, name, tls, local)
        await j.hello()
        joiners.append(j)
    everyone = [maker] + joiners

    async def maker_side():
        await maker.begin(len(joiners))
        await maker.started()
    await asyncio.gather(maker_side(), *(j.started() for j in joiners))
    return code, everyone, draws


class Match:
    """A started room's machines playing: each reads its frames on its own (answering pings), and
    they take turns typing, each for turn_seconds: a key and its mark at every read, at about
    per_second a second, never two within 40 ms (a keyboard's pace). With `delays` a list, the time
    from a key's sending to its arrival at each other machine goes there, in seconds."""

    def __init__(self, everyone, rng=random, delays=None):
        self.everyone = everyone
        self.rng = rng
        self.delays = delays
        self.sent = {m.number: [] for m in everyone}  # reads typed, by machine number
        self.sent_at = {}
        self.at = 0
        self.turn = rng.randrange(len(everyone))
        self.ended = {}  # machine number -> monotonic time its connection ended
        self.stopped = False  # set to end type_for early
        self.overtaken = []  # (machine, author, read): a mark that came before its keys
        self.readers = [asyncio.create_task(self.listen(m)) for m in everyone]

    async def listen(self, m):
        try:
            while True:
                kind, p = await m.next(3600)
                if kind == PING:
                    await m.send(pong(struct.unpack("<I", p)[0]))
                elif kind == KEY and self.delays is not None:
                    t = self.sent_at.get((p[0], struct.unpack("<Q", p[1:9])[0]))
                    if t is not None:
                        self.delays.append(time.monotonic() - t)
                elif kind == MARK:
                    # A mark says its author has nothing more up to that read: every key it
                    # typed there must have come before it.
                    author, at = p[0], struct.unpack("<Q", p[1:9])[0]
                    typed = bisect.bisect_right(self.sent.get(author, []), at)
                    if len(m.got.get(author, [])) < typed:
                        self.overtaken.append((m.number, author, at))
        except (Gone, websockets.ConnectionClosed):
            pass
        self.ended[m.number] = time.monotonic()

    async def type_for(self, seconds, per_second=8.0, turn_seconds=3.0, held=False):
        """Typing until `seconds` have passed or a connection ends (then it returns False). A held
        key repeats every 40 ms, as fast as a keyboard's pace lets keys go."""
        stop = time.monotonic() + seconds
        while time.monotonic() < stop:
            author = self.everyone[self.turn % len(self.everyone)]
            turn_end = min(stop, time.monotonic() + turn_seconds)
            while time.monotonic() < turn_end:
                if self.ended or self.stopped:
                    return not self.ended
                if self.delays is not None:
                    self.sent_at[(author.number, self.at)] = time.monotonic()
                self.sent[author.number].append(self.at)  # before its frames can arrive
                try:
                    await author.send(key(author.number, self.at, ord("x")), mark(author.number, self.at))
                except websockets.ConnectionClosed:
                    return False
                self.at += 1
                await asyncio.sleep(0.04 if held else max(0.04, self.rng.expovariate(per_second)))
            self.turn += 1
        return True

    def complete(self):
        """Every machine got every other machine's keys, in order, each before the mark that
        closes its read, and none of its own."""
        return not self.overtaken and all([at for at, _ in m.got.get(a, [])] == (reads if a != m.number else [])
                   for m in self.everyone for a, reads in self.sent.items())

    async def settle(self, seconds=10):
        """Whether the last keys reach everyone within `seconds`."""
        deadline = time.monotonic() + seconds
        while not self.complete() and time.monotonic() < deadline and not self.ended:
            await asyncio.sleep(0.05)
        return self.complete()

    async def all_ended(self, seconds):
        """Whether every machine's connection ends within `seconds`."""
        deadline = time.monotonic() + seconds
        while len(self.ended) < len(self.everyone) and time.monotonic() < deadline:
            await asyncio.sleep(0.05)
        return len(self.ended) == len(self.everyone)

    async def close(self):
        for r in self.readers:
            r.cancel()
        await asyncio.gather(*(m.ws.close() for m in self.everyone), return_exceptions=True)
