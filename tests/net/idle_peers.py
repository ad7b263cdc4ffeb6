#!/usr/bin/env python3
"""Connections that knock on a host's lobby and then say nothing useful, to see that it sheds them.

    idle_peers.py HOST PORT COUNT SECONDS

Opens COUNT connections from the loopback addresses 127.0.0.2 ... 127.0.0.5 (never 127.0.0.1,
where the honest joiner comes from), each in one of four ways: nothing at all, half a browser's
request, a request with bare LF line ends that never ends, half a frame. It keeps opening new
ones as the host closes them until COUNT have been opened, then waits SECONDS and prints
"opened N, still open M" (M of them the host has not closed), and "ready" on its first line once
the first hundred are open.
"""
import resource
import selectors
import socket
import sys
import time

WAYS = [
    b"",
    b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n",
    b"GET / HTTP/1.1\nHost: 127.0.0.1\nUpgrade: websocket\nConnection: Upgrade\n",
    b"\x64\x00\x01\x01\x00",  # a hello frame of 100 bytes, 3 of them sent
]


def main():
    host, port, count, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, count + 100), hard))
    sel = selectors.DefaultSelector()
    opened = 0
    live = set()
    said_ready = False
    deadline = time.time() + 120
    while opened < count and time.time() < deadline:
        while opened < count and len(live) < 1500:
            s = socket.socket()
            s.bind(("127.0.0.%d" % (2 + opened % 4), 0))
            s.setblocking(False)
            try:
                s.connect((host, port))
            except BlockingIOError:
                pass
            except OSError:
                s.close()
                continue
            sel.register(s, selectors.EVENT_READ | selectors.EVENT_WRITE, WAYS[opened % 4])
            live.add(s)
            opened += 1
        if not said_ready and opened >= 100:
            print("ready", flush=True)
            said_ready = True
        for key, events in sel.select(0.05):
            s = key.fileobj
            if events & selectors.EVENT_WRITE:
                if key.data:
                    try:
                        s.send(key.data)
                    except OSError:
                        pass
                sel.modify(s, selectors.EVENT_READ, b"")
            elif events & selectors.EVENT_READ:
                try:
                    gone = not s.recv(4096)
                except (ConnectionError, OSError):
                    gone = True
                if gone:
                    sel.unregister(s)
                    s.close()
                    live.discard(s)
    end = time.time() + seconds
    while time.time() < end:
        for key, events in sel.select(0.1):
            s = key.fileobj
            try:
                gone = not s.recv(4096)
            except (ConnectionError, OSError):
                gone = True
            if gone:
                sel.unregister(s)
                s.close()
                live.discard(s)
    print("opened %d, still open %d" % (opened, len(live)), flush=True)


if __name__ == "__main__":
    main()
