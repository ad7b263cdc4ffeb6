#!/usr/bin/env python3
"""Serves the browser version's site (build-web/site) on 127.0.0.1, as ./play --web does.

The build leaves a gzip copy beside each large file (brunok.js.gz, brunok.wasm.gz,
brunok.data.gz); a browser that accepts gzip gets that copy with "Content-Encoding: gzip", any
other gets the file itself. A plain static host that serves the folder as it is works too, only
with the larger download.

Usage: scripts/serve_web.py [SITE] [PORT]   (build-web/site, 8080)
"""
import http.server
import os
import sys

TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
         ".data": "application/octet-stream", ".png": "image/png"}


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        packed = path + ".gz"
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not (accepts and os.path.isfile(packed) and os.path.isfile(path)):
            return super().send_head()
        try:
            f = open(packed, "rb")
        except OSError:
            return super().send_head()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1],
                                                   "application/octet-stream"))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1]) or super().guess_type(path)


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build-web/site"
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit("no site in %s: build it first (scripts/setup-web.sh)" % site)
    handler = lambda *a, **k: Handler(*a, directory=site, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    print("Serving the game on http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
