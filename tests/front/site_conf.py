#!/usr/bin/env python3
"""The shipped nginx site (packaging/brunok-server.nginx) made into a whole nginx configuration for
a plain nginx process in a folder of its own: the same upstream hash, limits and WebSocket hand-off,
with the test's ports, certificate and folders in place of a real machine's.

    site_conf.py SITE PREFIX TLS_PORT PLAIN_PORT CERT KEY UPSTREAM_PORT...

The access log (PREFIX/access.log) gives each request's room code, the server process nginx sent
it to and the answer: "room=CODE upstream=ADDR status=N".
"""
import getpass
import grp
import os
import re
import sys

site_path, prefix, listen, plain, cert, key = sys.argv[1:7]
upstreams = sys.argv[7:]
site = open(site_path).read()

site = re.sub(r"\n\s*listen \[::\]:(80|443 ssl);", "", site)
site, n = re.subn(r"listen 443 ssl;", f"listen 127.0.0.1:{listen} ssl;", site)
assert n == 1, "the site has no TLS listener"
site, n = re.subn(r"listen 80;", f"listen 127.0.0.1:{plain};", site)
assert n == 1, "the site has no plain listener"
servers = "".join(f"    server 127.0.0.1:{p};\n" for p in upstreams)
site, n = re.subn(r"(hash \$arg_room consistent;\n)(\s*server 127\.0\.0\.1:\d+;\n)+",
                  lambda m: m.group(1) + servers, site)
assert n == 1, "the site has no consistent hash of the room code"
site, n = re.subn(r"ssl_certificate .*;", f"ssl_certificate {cert};", site)
site = re.sub(r"ssl_certificate_key .*;", f"ssl_certificate_key {key};", site)
site = re.sub(r"root /var/www/brunok;", f"root {prefix}/www;", site)
site = re.sub(r"server_name [^;]*;", "server_name localhost;", site)

user = ""
if os.geteuid() == 0:  # the workers keep the test's user, so they read its files
    user = f"user {getpass.getuser()} {grp.getgrgid(os.getegid()).gr_name};\n"
conf = f"""{user}worker_processes 2;
pid {prefix}/nginx.pid;
error_log {prefix}/error.log info;
events {{ worker_connections 4096; }}
http {{
    log_format rooms 'room=$arg_room upstream=$upstream_addr status=$status';
    access_log {prefix}/access.log rooms;
    client_body_temp_path {prefix}/tmp/body;
    proxy_temp_path {prefix}/tmp/proxy;
    fastcgi_temp_path {prefix}/tmp/fastcgi;
    uwsgi_temp_path {prefix}/tmp/uwsgi;
    scgi_temp_path {prefix}/tmp/scgi;
{site}
}}
"""
os.makedirs(f"{prefix}/tmp", exist_ok=True)
os.makedirs(f"{prefix}/www", exist_ok=True)
with open(f"{prefix}/www/index.html", "w") as f:
    f.write("<!doctype html><title>Brunok Gorvex</title>\n")
with open(f"{prefix}/nginx.conf", "w") as f:
    f.write(conf)
