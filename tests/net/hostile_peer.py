#!/usr/bin/env python3
"""A peer that joins a hosted match and then misbehaves in one way, to see that the host drops it.

    hostile_peer.py HOST PORT NAME WAY

It first knocks with a build id no build has, so that the host's reply tells it the host's own
build id and data hash; then it joins again with those, answers the lobby's pings like an honest
machine, and once the match has started does WAY:

    unknown     a frame of a type no machine sends
    size        a mark one byte too long
    frames      more than 200 frames within a second (pings)
    keys        more than 30 keys within a second, each a key a keyboard gives
    keycode     a key no keyboard gives (code 200)
    name        (at joining) a name the name entry would refuse
    length      a length field over 1 KiB
    nocheck     answers every ping but never sends a shot's checksum (it holds no seat)

It prints "closed" once the host has closed the connection and "open" if the host kept it for
10 s; exit status 0 when it was closed.
"""
import socket
import struct
import sys
import time

from peer_wire import HELLO, KEY, MARK, PING, PONG, closed_within, frame, hello, join, read_hello


class Link:
    def __init__(self, host, port):
        self.sock = socket.create_connection((host, port), timeout=10)
        self.buf = b""
        self.ended = False  # the host closed the connection

    def send(self, data):
        self.sock.sendall(data)

    def frames(self, seconds):
        """Frames received within `seconds`; stops early at the end of the stream."""
        end = time.time() + seconds
        while time.time() < end:
            while len(self.buf) >= 2:
                n = struct.unpack("<H", self.buf[:2])[0]
                if len(self.buf) < 2 + n:
                    break
                body, self.buf = self.buf[2:2 + n], self.buf[2 + n:]
                yield body[0], body[1:]
            self.sock.settimeout(max(0.01, end - time.time()))
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                self.ended = True
                return
            if not data:
                self.ended = True
                return
            self.buf += data


def answers_pings_until_closed(link, seconds):
    """A machine that is heard from (it answers every ping) and sends nothing else."""
    end = time.time() + seconds
    while time.time() < end and not link.ended:
        for kind, payload in link.frames(1):
            if kind == PING:
                link.send(frame(PONG, payload))
    print("closed" if link.ended else "open", flush=True)
    return link.ended


def host_build(host, port):
    """The host's build id and data hash, from its reply to a knock with a wrong build."""
    link = Link(host, port)
    link.send(hello(b"knock", 0, b"Knock"))
    for kind, payload in link.frames(5):
        if kind == HELLO:
            return read_hello(payload)
    sys.exit("the host did not say hello")


def main():
    host, port, name, way = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode(), sys.argv[4]
    build, data_hash = host_build(host, port)
    link = Link(host, port)
    if way == "name":
        link.send(hello(build, data_hash, b"<script>"))
        closed = closed_within(link, 10)
        print("closed" if closed else "open", flush=True)
        return 0 if closed else 1
    me = join(link, build, data_hash, name)
    try:
        if way == "unknown":
            link.send(frame(99, b"\0\0\0\0"))
        elif way == "size":
            link.send(frame(MARK, bytes([me]) + struct.pack("<Q", 0) + b"\0"))
        elif way == "frames":
            link.send(b"".join(frame(PING, struct.pack("<I", i)) for i in range(250)))
        elif way == "keys":
            link.send(b"".join(frame(KEY, bytes([me]) + struct.pack("<Q", 1000 + i) + b"a\0")
                               for i in range(40)))
        elif way == "keycode":
            link.send(frame(KEY, bytes([me]) + struct.pack("<Q", 1000) + bytes([200, 0])))
        elif way == "length":
            link.send(struct.pack("<H", 1025) + bytes([KEY]) + b"\0" * 1024)
        elif way == "nocheck":
            return 0 if answers_pings_until_closed(link, 60) else 1
        else:
            sys.exit("unknown way " + way)
    except OSError:
        pass
    closed = closed_within(link, 10)
    print("closed" if closed else "open", flush=True)
    return 0 if closed else 1


if __name__ == "__main__":
    sys.exit(main())
