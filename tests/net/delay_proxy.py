#!/usr/bin/env python3
"""A TCP proxy that delays every byte: what arrives on one side is written to the other side a fixed
time later, in the order it came. It stands in for a slow network between two machines of a match.

    delay_proxy.py [--listen [ADDR:]PORT] --to HOST:PORT [--delay-ms MS] [--up-ms MS] [--down-ms MS]

--delay-ms sets both ways (default 100); --up-ms (client to server) and --down-ms (server to client)
set one way each. With PORT 0 a free port is taken. Once listening, it prints "listening on PORT"
on standard output. Each accepted connection gets its own connection to the server; when one side
closes, the other side's writing half is shut once the delayed bytes before it are out.
Standard library only.
"""
import argparse
import heapq
import itertools
import selectors
import socket
import sys
import time


class Way:
    """One direction of one proxied connection: bytes read from src are written to dst later."""

    def __init__(self, src, dst, delay):
        self.src, self.dst, self.delay = src, dst, delay
        self.waiting = []          # (due, bytes or None for the end), in arrival order
        self.out = bytearray()     # due bytes that the socket has not taken yet
        self.ended = False         # src has closed
        self.out_end = False       # ... and that end is due: shut dst's writing half once out
        self.closed = False


class Proxy:
    def __init__(self, listen, target, up, down):
        self.target, self.up, self.down = target, up, down
        self.sel = selectors.DefaultSelector()
        self.server = socket.create_server(listen, reuse_port=False)
        self.server.setblocking(False)
        self.sel.register(self.server, selectors.EVENT_READ, None)
        self.ways = {}             # socket -> the Way that reads it
        self.writers = {}          # socket -> the Way that writes it
        self.timers = []           # heap of (due, seq, way)
        self.seq = itertools.count()

    def port(self):
        return self.server.getsockname()[1]

    def accept(self):
        try:
            client, _ = self.server.accept()
        except BlockingIOError:
            return
        try:
            server = socket.create_connection(self.target, timeout=5)
        except OSError as e:
            print(f"cannot reach {self.target[0]}:{self.target[1]}: {e}", file=sys.stderr, flush=True)
            client.close()
            return
        for s in (client, server):
            s.setblocking(False)
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        a, b = Way(client, server, self.up), Way(server, client, self.down)
        self.ways[client], self.ways[server] = a, b
        self.writers[server], self.writers[client] = a, b
        self.sel.register(client, selectors.EVENT_READ, None)
        self.sel.register(server, selectors.EVENT_READ, None)

    def events_for(self, s):
        ev = 0
        way = self.ways.get(s)
        if way and not way.ended:
            ev |= selectors.EVENT_READ
        w = self.writers.get(s)
        if w and w.out:
            ev |= selectors.EVENT_WRITE
        return ev

    def update(self, s):
        if s.fileno() < 0:
            return
        ev = self.events_for(s)
        try:
            if ev:
                self.sel.modify(s, ev, None)
            else:
                self.sel.unregister(s)
        except KeyError:
            if ev:
                self.sel.register(s, ev, None)

    def read(self, s):
        way = self.ways[s]
        try:
            data = s.recv(65536)
        except BlockingIOError:
            return
        except OSError:
            data = b""
        due = time.monotonic() + way.delay
        if not data:
            way.ended = True
            way.waiting.append((due, None))
        else:
            way.waiting.append((due, data))
        if len(way.waiting) == 1:
            heapq.heappush(self.timers, (due, next(self.seq), way))
        self.update(s)

    def release(self, now):
        """Moves bytes that are due into their way's output."""
        while self.timers and self.timers[0][0] <= now:
            _, _, way = heapq.heappop(self.timers)
            while way.waiting and way.waiting[0][0] <= now:
                _, data = way.waiting.pop(0)
                if data is None:
                    way.out_end = True
                else:
                    way.out += data
            if way.waiting:
                heapq.heappush(self.timers, (way.waiting[0][0], next(self.seq), way))
            self.write(way)

    def write(self, way):
        if way.closed:
            return
        if way.out:
            try:
                n = way.dst.send(way.out)
                del way.out[:n]
            except BlockingIOError:
                pass
            except OSError:
                self.close(way)
                return
        if not way.out and way.out_end:
            try:
                way.dst.shutdown(socket.SHUT_WR)
            except OSError:
                pass
            way.closed = True
            other = self.ways.get(way.dst)
            if other is None or other.closed:
                self.close(way)
                return
        self.update(way.dst)

    def close(self, way):
        for s in (way.src, way.dst):
            for table in (self.ways, self.writers):
                w = table.pop(s, None)
                if w:
                    w.closed = True
            try:
                self.sel.unregister(s)
            except (KeyError, ValueError):
                pass
            s.close()

    def run(self):
        print(f"listening on {self.port()}", flush=True)
        while True:
            timeout = None
            if self.timers:
                timeout = max(0.0, self.timers[0][0] - time.monotonic())
            for key, ev in self.sel.select(timeout):
                s = key.fileobj
                if s is self.server:
                    self.accept()
                    continue
                if ev & selectors.EVENT_READ and s in self.ways:
                    self.read(s)
                if ev & selectors.EVENT_WRITE and s in self.writers:
                    self.write(self.writers[s])
            self.release(time.monotonic())


def address(text, default_host):
    host, _, port = text.rpartition(":")
    return (host or default_host, int(port))


def main():
    p = argparse.ArgumentParser(description="A TCP proxy that delays every byte, keeping order.")
    p.add_argument("--listen", default="127.0.0.1:0", help="[ADDR:]PORT to listen on")
    p.add_argument("--to", required=True, help="HOST:PORT to forward to")
    p.add_argument("--delay-ms", type=float, default=100.0, help="delay each way")
    p.add_argument("--up-ms", type=float, help="delay from client to server")
    p.add_argument("--down-ms", type=float, help="delay from server to client")
    a = p.parse_args()
    up = a.delay_ms if a.up_ms is None else a.up_ms
    down = a.delay_ms if a.down_ms is None else a.down_ms
    proxy = Proxy(address(a.listen, "127.0.0.1"), address(a.to, "127.0.0.1"), up / 1000.0, down / 1000.0)
    try:
        proxy.run()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
