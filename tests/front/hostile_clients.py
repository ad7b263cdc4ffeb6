#!/usr/bin/env python3
"""Hostile clients at one match server process while a room of honest machines plays beside them.

    hostile_clients.py URL [CERT]

URL is ws://HOST:PORT of a server, or wss://localhost:PORT of nginx in front of servers (with the
certificate to trust). The honest room's machines connect from 127.0.1.1; each kind of stranger
from a loopback address of its own:

    garbage     bytes that are no HTTP at all, and random bytes in a binary message after a
                proper upgrade: both connections closed
    oversized   a binary message of 1 MiB, and one of our frames whose length field says 60 KiB:
                both closed
    dribble     an upgrade request one byte a second: closed before it is whole
    crowd       400 connections at once from one address, each making a room: most are refused
                or closed, and machines from another address still make and play a room
    codes       300 knocks with codes nobody made: not one reaches a room, and before long the
                address is told to wait

Meanwhile the honest room types on; at the end every one of its machines has every key of the
others. Prints one line per finding; exit status 0 when all held.
"""
import asyncio
import os
import struct
import sys
import time
import urllib.parse

import websockets

import rooms

url = sys.argv[1]
tls = rooms.tls_trusting(sys.argv[2]) if len(sys.argv) > 2 else None
where = urllib.parse.urlparse(url)
host, port = where.hostname, where.port
failures = []


def check(ok, finding):
    print(("ok: " if ok else "FAIL: ") + finding, flush=True)
    if not ok:
        failures.append(finding)


async def closed_within(reader, seconds):
    """Whether the other side closes the stream within `seconds` (whatever it says before)."""
    deadline = time.monotonic() + seconds
    try:
        while time.monotonic() < deadline:
            data = await asyncio.wait_for(reader.read(65536), deadline - time.monotonic())
            if not data:
                return True
    except (asyncio.TimeoutError, TimeoutError):
        return False
    except OSError:
        return True
    return False


async def raw(local):
    ssl_args = {"ssl": tls, "server_hostname": "localhost"} if tls else {}
    return await asyncio.open_connection(host, port, local_addr=(local, 0), **ssl_args)


async def garbage():
    reader, writer = await raw("127.0.2.1")
    writer.write(os.urandom(3000))
    await writer.drain()
    plain = await closed_within(reader, 30)
    writer.close()
    m = await rooms.Machine.connect(url, rooms.draw_code(), True, "Garbage", tls, "127.0.2.1")
    await m.until({rooms.ROOM})
    try:
        await m.ws.send(b"\xff\xfe" + os.urandom(500))
        while True:
            await m.next(30)
    except (rooms.Gone, websockets.ConnectionClosed):
        inside = True
    except asyncio.TimeoutError:
        inside = False
    check(plain and inside, "garbage before and after the upgrade: both connections closed")


async def oversized():
    closed = []
    for payload in (os.urandom(1 << 20), struct.pack("<H", 60000) + b"\x04" + bytes(59999)):
        m = await rooms.Machine.connect(url, rooms.draw_code(), True, "Big", tls, "127.0.2.2")
        await m.until({rooms.ROOM})
        try:
            await m.ws.send(payload)
            while True:
                await m.next(30)
        except (rooms.Gone, websockets.ConnectionClosed):
            closed.append(True)
        except asyncio.TimeoutError:
            closed.append(False)
    check(all(closed), "a 1 MiB message and a 60 KiB frame: both connections closed")


async def dribble():
    reader, writer = await raw("127.0.2.3")
    request = (f"GET /?room=BAKOTIRUMESA HTTP/1.1\r\nHost: {host}\r\nUpgrade: websocket\r\n"
               "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n").encode()
    start = time.monotonic()
    cut = False
    for i in range(len(request)):
        try:
            writer.write(request[i:i + 1])
            await writer.drain()
        except OSError:
            cut = True
            break
        if await closed_within(reader, 1):
            cut = True
            break
    writer.close()
    check(cut, f"an upgrade one byte a second: closed after {time.monotonic() - start:.0f} s, "
               f"before its {len(request)} bytes were in")


async def crowd():
    async def one(i):
        try:
            m = await rooms.Machine.connect(url, rooms.draw_code(), True, "Crowd", tls,
                                            "127.0.2.4")
        except (OSError, websockets.InvalidHandshake, asyncio.TimeoutError):
            return None
        try:
            kind, _ = await m.next(15)
            return m if kind == rooms.ROOM else m.ws
        except (rooms.Gone, asyncio.TimeoutError):
            return m.ws
    got = await asyncio.gather(*(one(i) for i in range(400)))
    held = [m for m in got if isinstance(m, rooms.Machine)]
    # Another address still gets in while the crowd holds what it was given.
    code, everyone, _ = await rooms.open_room(url, 2, tls, "127.0.1.9")
    match = rooms.Match(everyone)
    typed = await match.type_for(1)
    fine = typed and await match.settle()
    await match.close()
    for m in got:
        if m is not None:
            await (m.ws if isinstance(m, rooms.Machine) else m).close()
    check(len(held) < 400 and fine,
          f"400 connections from one address: {len(held)} let in, and another address still plays")


async def codes():
    reached = 0
    refused = {}
    for _ in range(300):
        try:
            m = await rooms.Machine.connect(url, rooms.draw_code(), False, "Guess", tls,
                                            "127.0.2.5")
        except (OSError, websockets.InvalidHandshake, asyncio.TimeoutError) as e:
            refused[type(e).__name__] = refused.get(type(e).__name__, 0) + 1
            continue
        try:
            kind, p = await m.next(15)
            if kind == rooms.ROOM:
                reached += 1
            else:
                refused[f"refuse {p[0]}"] = refused.get(f"refuse {p[0]}", 0) + 1
        except (rooms.Gone, asyncio.TimeoutError):
            refused["closed"] = refused.get("closed", 0) + 1
        await m.ws.close()
    # Past a few wrong codes the address is told to wait (Busy, or nginx's 429 in front).
    stopped = refused.get(f"refuse {rooms.REFUSE_BUSY}", 0) + refused.get("InvalidStatusCode", 0)
    check(reached == 0 and stopped > 0,
          f"300 codes nobody made: none reached a room, and the address was stopped ({refused})")


async def main():
    code, everyone, _ = await rooms.open_room(url, 4, tls, "127.0.1.1")
    match = rooms.Match(everyone)
    typing = asyncio.create_task(match.type_for(3600))
    for attack in (garbage, oversized, dribble, crowd, codes):
        await attack()
        check(not match.ended, f"the honest room plays on after '{attack.__name__}'")
    match.stopped = True
    check(await typing and await match.settle(), "the honest room's machines got every key of the others")
    await match.close()


asyncio.run(main())
sys.exit(1 if failures else 0)
