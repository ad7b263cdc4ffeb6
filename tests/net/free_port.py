"""Prints a TCP port nobody listens on now, outside the range the kernel hands out to sockets of
its own choosing: a port it chose (bind to 0) could go to another test's outgoing connection
before the host here binds it, and under load that happens."""
import random
import socket

try:
    with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
        low, high = (int(x) for x in f.read().split())
except OSError:
    low, high = 32768, 60999
ports = [p for p in range(10000, 65536) if not low <= p <= high]
random.shuffle(ports)
for port in ports:
    s = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
    try:
        s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
        s.bind(("::", port))
    except OSError:
        continue
    finally:
        s.close()
    print(port)
    break
