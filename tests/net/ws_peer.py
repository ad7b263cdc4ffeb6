#!/usr/bin/env python3
"""A browser's side of the host's port, written small: the WebSocket handshake and masked binary
messages that carry our frames, then one way of misbehaving, to see what the host does.

    ws_peer.py HOST PORT NAME WAY

Every way first checks the handshake: the host answers 101 with the Sec-WebSocket-Accept of our
key and the `binary` subprotocol, and a knock with a build id no build has is answered (inside
binary messages) with the host's Hello and a Refuse. Then:

    knock       nothing more: prints the host's build id
    nobinary    a handshake without the binary subprotocol: the host answers 400 and closes
    bigrequest  an upgrade request over 4 KiB: the host closes
    text        joins the match, then sends a text message
    long        joins the match, then a binary message over 4 KiB
    unmasked    joins the match, then an unmasked binary message
    unknown     joins the match, then one of our frames of an unknown type inside a binary message
    pings       joins the match, then 250 WebSocket pings at once

It prints "closed" once the host has closed the connection and "open" if the host kept it for
10 s; exit status 0 when it was closed (knock: when the handshake and the refusal were right).
"""
import base64
import hashlib
import os
import socket
import struct
import sys
import time

from peer_wire import HELLO, PING, REFUSE, closed_within, frame, hello, join, read_hello

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def ws_frame(opcode, payload, mask=True):
    head = bytes([0x80 | opcode])
    bit = 0x80 if mask else 0
    n = len(payload)
    if n < 126:
        head += bytes([bit | n])
    elif n < 65536:
        head += bytes([bit | 126]) + struct.pack(">H", n)
    else:
        head += bytes([bit | 127]) + struct.pack(">Q", n)
    if not mask:
        return head + payload
    key = os.urandom(4)
    return head + key + bytes(b ^ key[i % 4] for i, b in enumerate(payload))


def request(key, protocol="binary", pad=0):
    lines = ["GET / HTTP/1.1", "Host: 127.0.0.1", "Upgrade: websocket", "Connection: Upgrade",
             "Sec-WebSocket-Key: " + key, "Sec-WebSocket-Version: 13"]
    if protocol:
        lines.append("Sec-WebSocket-Protocol: " + protocol)
    if pad:
        lines.append("X-Pad: " + "y" * pad)
    return ("\r\n".join(lines) + "\r\n\r\n").encode()


class Link:
    """A browser's connection: the handshake, then our frames in binary messages both ways."""

    def __init__(self, host, port):
        self.sock = socket.create_connection((host, port), timeout=10)
        self.wire = b""     # bytes from the host not yet read as WebSocket frames
        self.stream = b""   # our frames, out of the host's binary messages
        self.ended = False  # the host closed the connection (TCP or a close frame)
        self.reply = b""

    def handshake(self, protocol="binary", pad=0):
        """Sends the upgrade request; the host's answer head (up to the blank line)."""
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(request(key, protocol, pad))
        while b"\r\n\r\n" not in self.wire:
            data = self.recv(10)
            if not data:
                break
        head, _, self.wire = self.wire.partition(b"\r\n\r\n")
        self.reply = head.decode("latin1")
        accept = base64.b64encode(hashlib.sha1(key.encode() + GUID).digest()).decode()
        return self.reply, accept

    def recv(self, seconds):
        self.sock.settimeout(max(0.01, seconds))
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            return None
        except OSError:
            self.ended = True
            return b""
        if not data:
            self.ended = True
        self.wire += data
        return data

    def send(self, frames):
        self.sock.sendall(ws_frame(0x2, frames))

    def ws_frames(self):
        """Whole WebSocket frames out of what came in: (opcode, payload)."""
        while len(self.wire) >= 2:
            b0, b1 = self.wire[0], self.wire[1]
            n, at = b1 & 0x7F, 2
            if n == 126:
                if len(self.wire) < 4:
                    return
                n, at = struct.unpack(">H", self.wire[2:4])[0], 4
            elif n == 127:
                if len(self.wire) < 10:
                    return
                n, at = struct.unpack(">Q", self.wire[2:10])[0], 10
            if b1 & 0x80:
                sys.exit("the host masked a frame")
            if len(self.wire) < at + n:
                return
            payload, self.wire = self.wire[at:at + n], self.wire[at + n:]
            yield b0 & 0x0F, payload

    def frames(self, seconds):
        """Our frames received within `seconds`; stops early at the end of the connection."""
        end = time.time() + seconds
        while time.time() < end:
            for opcode, payload in self.ws_frames():
                if opcode == 0x2:
                    self.stream += payload
                elif opcode == 0x8:
                    self.ended = True
                elif opcode == 0x1:
                    sys.exit("the host sent a text message")
            while len(self.stream) >= 2:
                n = struct.unpack("<H", self.stream[:2])[0]
                if len(self.stream) < 2 + n:
                    break
                body, self.stream = self.stream[2:2 + n], self.stream[2 + n:]
                yield body[0], body[1:]
            if self.ended:
                return
            self.recv(end - time.time())


def check_handshake(link):
    reply, accept = link.handshake()
    lines = reply.split("\r\n")
    if not lines[0].startswith("HTTP/1.1 101 "):
        sys.exit("the host did not switch protocols: " + lines[0])
    headers = {k.strip().lower(): v.strip() for k, _, v in (line.partition(":") for line in lines[1:])}
    if headers.get("sec-websocket-accept") != accept:
        sys.exit("wrong Sec-WebSocket-Accept: " + headers.get("sec-websocket-accept", "(none)"))
    if headers.get("sec-websocket-protocol") != "binary":
        sys.exit("the host did not name the binary subprotocol")


def host_build(host, port):
    """The host's build id and data hash, from its reply to a knock with a wrong build."""
    link = Link(host, port)
    check_handshake(link)
    link.send(hello(b"knock", 0, b"Knock"))
    build, refused = None, False
    for kind, payload in link.frames(5):
        if kind == HELLO:
            build = read_hello(payload)
        elif kind == REFUSE:
            refused = True
            break
    if build is None or not refused:
        sys.exit("the host did not answer the knock with its Hello and a Refuse")
    return build


def report(closed):
    print("closed" if closed else "open", flush=True)
    return 0 if closed else 1


def main():
    host, port, name, way = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode(), sys.argv[4]
    if way == "nobinary":
        link = Link(host, port)
        reply, _ = link.handshake(protocol="")
        if not reply.startswith("HTTP/1.1 400 "):
            sys.exit("the host did not answer 400: " + reply.split("\r\n")[0])
        return report(closed_within(link, 10))
    if way == "bigrequest":
        link = Link(host, port)
        link.handshake(pad=5000)
        return report(closed_within(link, 10))
    build, data_hash = host_build(host, port)
    if way == "knock":
        print("host build: " + build.decode(), flush=True)
        return 0
    link = Link(host, port)
    check_handshake(link)
    me = join(link, build, data_hash, name)
    try:
        if way == "text":
            link.sock.sendall(ws_frame(0x1, b"hello"))
        elif way == "long":
            link.sock.sendall(ws_frame(0x2, frame(PING, b"\0\0\0\0") * 700))
        elif way == "unmasked":
            link.sock.sendall(ws_frame(0x2, frame(PING, b"\0\0\0\0"), mask=False))
        elif way == "unknown":
            link.send(frame(99, b"\0\0\0\0"))
        elif way == "pings":
            link.sock.sendall(b"".join(ws_frame(0x9, b"") for _ in range(250)))
        else:
            sys.exit("unknown way " + way)
    except OSError:
        pass
    return report(closed_within(link, 10))


if __name__ == "__main__":
    sys.exit(main())
