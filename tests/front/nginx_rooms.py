#!/usr/bin/env python3
"""Rooms through nginx (TLS, a consistent hash of the room code) over three server processes.

    nginx_rooms.py FRONT_PORT PLAIN_PORT CERT PORT:PID PORT:PID PORT:PID

Rooms of three honest machines (tests/front/rooms.py) are made and joined through nginx over
wss://, each room's machines from a loopback address of their own, until every process holds at
least two. Then:
  - each room lives on one process: asked directly, that one knows the code and the others do not;
  - every further connection with the code through nginx reaches that process, over TLS as the
    page connects and over plain HTTP as the native game does;
  - the rooms play; the process holding the most is killed (SIGKILL) mid-match: its rooms' machines
    all see their connection end, while every other room plays on and gets every key;
  - a second process is stopped with SIGTERM: its rooms' machines are each told so with a Bye
    before the end, while the last process's rooms still play on;
  - a plain request for the room's link gets the page, not a server.
Prints one line per finding; exit status 0 when all held.
"""
import asyncio
import os
import random
import signal
import ssl
import sys
import urllib.request

import rooms

front_port, plain_port, cert = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
processes = [tuple(map(int, a.split(":"))) for a in sys.argv[4:]]  # (port, pid)
url = f"wss://localhost:{front_port}"
tls = rooms.tls_trusting(cert)
rng = random.Random()
failures = []


def check(ok, finding):
    print(("ok: " if ok else "FAIL: ") + finding, flush=True)
    if not ok:
        failures.append(finding)


async def knock(code, base, tls_context=None, local="127.0.3.1"):
    """What a fresh machine asking to join `code` hears first: "room", "noroom" or "refused N"."""
    m = await rooms.Machine.connect(base, code, False, "Knock", tls_context, local)
    try:
        kind, p = await m.next(10)
        if kind == rooms.ROOM:
            return "room"
        if kind == rooms.REFUSE:
            return "noroom" if p[0] == rooms.REFUSE_NO_ROOM else f"refused {p[0]}"
        return f"type {kind}"
    except rooms.Gone:
        return "closed"
    finally:
        await m.ws.close()


async def holder(code, n):
    """The ports of the processes that know the code, asked directly (from an address of the
    n-th room's own: two of three answers are wrong codes, which a server counts)."""
    answers = [await knock(code, f"ws://127.0.0.1:{port}", None, f"127.0.4.{n + 1}")
               for port, _ in processes]
    return [port for (port, _), a in zip(processes, answers) if a == "room"], answers


async def main():
    by_port = {port: [] for port, _ in processes}  # port -> [(code, Match)]
    made = 0
    while min(len(v) for v in by_port.values()) < 2 and made < 60:
        code, everyone, _ = await rooms.open_room(url, 3, tls, f"127.0.1.{made + 1}", rng)
        made += 1
        ports, answers = await holder(code, made)
        if len(ports) != 1:
            check(False, f"room {code} is known to one process alone (answers: {answers})")
            return
        by_port[ports[0]].append((code, rooms.Match(everyone, rng)))
    check(min(len(v) for v in by_port.values()) >= 2,
          f"{made} rooms made through nginx spread over all three processes "
          f"({', '.join(str(len(v)) for v in by_port.values())})")

    # Every connection with a room's code reaches the process that holds it: a stranger knocking
    # there during the match is refused as one (it started), never told there is no such room.
    wrong = []
    for n, (code, _) in enumerate(c for held in by_port.values() for c in held):
        for way in (url, url, url, f"ws://localhost:{plain_port}"):
            answer = await knock(code, way, tls if way == url else None, f"127.0.3.{n + 2}")
            if answer != "room":
                wrong.append((code, way, answer))
    check(not wrong, f"every knock through nginx reached its room's process {wrong[:3]}")

    everything = [match for held in by_port.values() for _, match in held]
    played = await asyncio.gather(*(m.type_for(3) for m in everything))
    settled = await asyncio.gather(*(m.settle() for m in everything))
    check(all(played) and all(settled), "every room's machines got every key of the others")

    # SIGKILL mid-match: the process with the most rooms.
    killed = max(processes, key=lambda p: len(by_port[p[0]]))
    others = [p for p in processes if p != killed]
    doomed = [m for _, m in by_port[killed[0]]]
    living = [m for p in others for _, m in by_port[p[0]]]
    typing = [asyncio.create_task(m.type_for(6)) for m in doomed + living]
    await asyncio.sleep(1.5)
    os.kill(killed[1], signal.SIGKILL)
    ends = await asyncio.gather(*(m.all_ended(15) for m in doomed))
    check(all(ends), f"all {len(doomed)} rooms of the killed process saw their connections end")
    results = await asyncio.gather(*typing)
    kept = results[len(doomed):]
    settled = await asyncio.gather(*(m.settle() for m in living))
    check(all(kept) and all(settled) and not any(m.ended for m in living),
          f"the {len(living)} rooms of the other processes played on and got every key")

    # SIGTERM: the process says Bye to each of its machines, through nginx, before it closes.
    stopped, last = others
    doomed = [m for _, m in by_port[stopped[0]]]
    living = [m for _, m in by_port[last[0]]]
    typing = [asyncio.create_task(m.type_for(5)) for m in living]
    await asyncio.sleep(1)
    os.kill(stopped[1], signal.SIGTERM)
    ends = await asyncio.gather(*(m.all_ended(15) for m in doomed))
    byes = [mach.bye for m in doomed for mach in m.everyone]
    check(all(ends) and all(b == rooms.BYE_SERVER_ENDS for b in byes),
          f"every machine of the stopped process was told so before its end (Byes: {byes})")
    results = await asyncio.gather(*typing)
    settled = await asyncio.gather(*(m.settle() for m in living))
    check(all(results) and all(settled), f"the last process's {len(living)} rooms played on")
    for m in living:
        await m.close()

    # The link itself is the page's address: without an upgrade nginx serves the page.
    context = ssl.create_default_context(cafile=cert)
    with urllib.request.urlopen(f"https://localhost:{front_port}/?room=BAKO-TIRU-MESA",
                                context=context, timeout=10) as page:
        check(page.status == 200 and b"Brunok Gorvex" in page.read(),
              "a plain request for a room's link gets the page")


asyncio.run(main())
sys.exit(1 if failures else 0)
