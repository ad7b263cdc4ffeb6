#!/usr/bin/env python3
"""One load process of bench/server_load.sh: ROOMS rooms of MACHINES honest machines each
(tests/front/rooms.py), each room from a loopback address of its own, so that the server's limits
per address hold as they would for people at home.

    server_load.py URL FIRST ROOMS MACHINES SECONDS KEYS_PER_SECOND READY GO OUT

It opens its rooms (a few at a time), writes READY, waits for the file GO, then every room plays
for SECONDS: its machines take turns typing keys at KEYS_PER_SECOND. OUT gets, as JSON, the
delays from a key's sending to its arrival at each other machine (its percentiles), the keys
sent, the rooms whose machines did not get every key, and this process's own CPU time.
"""
import asyncio
import json
import os
import random
import resource
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "front"))
import rooms  # noqa: E402

url, first, count, machines = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
seconds, per_second = float(sys.argv[5]), float(sys.argv[6])
ready_file, go_file, out_file = sys.argv[7:10]


def address(i):
    """Room i's loopback address: 127.1.0.1, 127.1.0.2, ... (never .0 or .255)."""
    return f"127.1.{i // 250}.{i % 250 + 1}"


async def main():
    rng = random.Random(first)
    opening = asyncio.Semaphore(8)

    delays = []

    async def open_one(i):
        async with opening:
            _, everyone, _ = await rooms.open_room(url, machines, None, address(i), rng)
        # Its machines read (and answer pings) from now on; they type once every room is open.
        return rooms.Match(everyone, random.Random(i), delays)

    matches = await asyncio.gather(*(open_one(first + i) for i in range(count)))
    with open(ready_file, "w") as f:
        f.write("ready\n")
    while not os.path.exists(go_file):
        await asyncio.sleep(0.05)
    cpu0 = resource.getrusage(resource.RUSAGE_SELF)

    async def play(m):
        # Rooms start their turns at different moments, as real ones would.
        await asyncio.sleep(rng.uniform(0, 1))
        return await m.type_for(seconds - 1, per_second, turn_seconds=5)

    # How late this process's own loop runs: a load process that lags is not measuring the server.
    lags = []

    async def watch():
        while True:
            t = asyncio.get_running_loop().time()
            await asyncio.sleep(0.1)
            lags.append(asyncio.get_running_loop().time() - t - 0.1)

    watcher = asyncio.create_task(watch())
    played = await asyncio.gather(*(play(m) for m in matches))
    watcher.cancel()
    settled = await asyncio.gather(*(m.settle(20) for m in matches))
    cpu1 = resource.getrusage(resource.RUSAGE_SELF)
    delays.sort()

    def pct(p):
        return round(delays[min(len(delays) - 1, int(p / 100 * len(delays)))] * 1000, 2) if delays else None

    result = {
        "keys sent": sum(len(reads) for m in matches for reads in m.sent.values()),
        "keys received": len(delays),
        "rooms ended early": sum(1 for m in matches if m.ended),
        "marks before their keys": sum(len(m.overtaken) for m in matches),
        "rooms short": sum(1 for p, s in zip(played, settled) if not (p and s)),
        "client ms p50": pct(50), "client ms p99": pct(99), "client ms p99.9": pct(99.9),
        "loop lag ms max": round(max(lags, default=0) * 1000, 1),
        "cpu seconds": round(cpu1.ru_utime + cpu1.ru_stime - cpu0.ru_utime - cpu0.ru_stime, 2),
    }
    with open(out_file, "w") as f:
        json.dump(result, f)
    for m in matches:
        await m.close()


asyncio.run(main())
