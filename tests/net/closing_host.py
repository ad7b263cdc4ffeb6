#!/usr/bin/env python3
"""A host that closes every joiner after its hello, to see what the joiner does about it.

    closing_host.py PORT WAY

It answers each hello with the joiner's own build id and data hash (so the joiner takes it for
its host), and then, by WAY:

    unlisted    closes at once, before listing the joiner (as a host does whose joiner was late)
    listed      lists the joiner in its lobby first, then closes

It prints "listening" once it listens, and "connections N" when no joiner has come for 3 s.
"""
import socket
import struct
import sys

from peer_wire import HELLO, frame, hello, read_hello, text

LOBBY = 12


def read_frame(conn):
    head = b""
    while len(head) < 2:
        data = conn.recv(2 - len(head))
        if not data:
            return None, b""
        head += data
    n = struct.unpack("<H", head)[0]
    body = b""
    while len(body) < n:
        data = conn.recv(n - len(body))
        if not data:
            return None, b""
        body += data
    return body[0], body[1:]


def main():
    port, way = int(sys.argv[1]), sys.argv[2]
    server = socket.create_server(("127.0.0.1", port))
    server.settimeout(3)
    print("listening", flush=True)
    count = 0
    while True:
        try:
            conn, _ = server.accept()
        except socket.timeout:
            break
        count += 1
        conn.settimeout(5)
        kind, payload = read_frame(conn)
        if kind == HELLO:
            build, data_hash = read_hello(payload)
            conn.sendall(hello(build, data_hash, b"Host"))
            if way == "listed":
                name = payload[11 + payload[9]:]
                conn.sendall(frame(LOBBY, bytes([1]) + struct.pack("<H", 0) + bytes([1]) + text(name)))
        conn.close()
    print(f"connections {count}", flush=True)


main()
