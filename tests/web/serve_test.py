#!/usr/bin/env python3
"""The site as ./play --web serves it (scripts/serve_web.py): to a browser that takes gzip every
large file comes packed and unpacks to the file itself, and the whole download stays within
1 MiB; to one that does not, the files come as they are.

Usage: serve_test.py SITE
"""
import gzip
import os
import subprocess
import sys
import urllib.request

FILES = ["index.html", "brunok.js", "brunok.wasm", "brunok.data", "brunok.png"]
BUDGET = 1 << 20


def main():
    site = sys.argv[1]
    root = os.path.dirname(os.path.abspath(__file__))
    server = subprocess.Popen(
        [sys.executable, os.path.join(root, "..", "..", "scripts", "serve_web.py"), site, "0"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    failed = False
    try:
        line = server.stdout.readline()
        base = line.split("on ", 1)[1].split()[0]
        total = 0
        for name in FILES:
            original = open(os.path.join(site, name), "rb").read()
            packed = urllib.request.urlopen(
                urllib.request.Request(base + name, headers={"Accept-Encoding": "gzip"}))
            body = packed.read()
            total += len(body)
            encoding = packed.headers.get("Content-Encoding")
            if encoding == "gzip":
                body = gzip.decompress(body)
            elif name not in ("index.html", "brunok.png"):
                print("%s: not packed for a browser that takes gzip" % name)
                failed = True
            if body != original:
                print("%s: what the browser unpacks is not the file" % name)
                failed = True
            plain = urllib.request.urlopen(base + name)
            if plain.headers.get("Content-Encoding") or plain.read() != original:
                print("%s: a browser without gzip does not get the file as it is" % name)
                failed = True
        print("the page's download, packed: %d bytes (%.2f MiB)" % (total, total / BUDGET))
        if total > BUDGET:
            print("more than 1 MiB")
            failed = True
    finally:
        server.terminate()
        server.wait()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
