#!/usr/bin/env python3
"""Writes the seed corpora of the delivery-protocol fuzz targets from what the test delivery
server sends (tests/support/delivery_server.py) under several of its scripts. Each seed begins
with the byte that picks the fuzz target's piece sizes.  usage: make_seeds.py"""
import os
import socket
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SERVER = os.path.join(ROOT, "tests", "support", "delivery_server.py")
TRACK = os.path.join(ROOT, "resources", "Welcome.qv1")


def frame(message_type, payload=b""):
    return struct.pack(">BBHI", 1, 2, message_type, len(payload)) + payload


def requests(download=False):
    connect = struct.pack(">IHHHHIII", 0x7F000001, 7000, 0, 0, 9, 7, 20, 5) + b"\x04song\x08Tavoro/1"
    out = frame(1, connect) + frame(5)
    if download:
        return out + frame(6, struct.pack(">II", 4096, 0x00010003))
    return out + frame(3, struct.pack(">I", 1)) + frame(2, struct.pack(">I", 0))


def capture(scripts, port_index=0, head=b"", download=False):
    server = subprocess.Popen([sys.executable, SERVER, "--lifetime", "20", "--close-at-end", "--media-bytes", "9000",
                               "--frame-bytes", "1500"] + scripts, stdout=subprocess.PIPE)
    ports = server.stdout.readline().split()[1::2]
    received = bytearray()
    with socket.create_connection(("127.0.0.1", int(ports[port_index]))) as connection:
        connection.settimeout(1.5)
        connection.sendall(head + requests(download))
        try:
            while True:
                data = connection.recv(65536)
                if not data:
                    break
                received += data
        except socket.timeout:
            pass
    server.kill()
    server.wait()
    return bytes(received)


def write(folder, name, selector, data):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, name), "wb") as out:
        out.write(bytes([selector]) + data)


def main():
    get = b"GET /track HTTP/1.0\r\nPragma: no-cache\r\n\r\n\0"
    write("corpus_frames", "made_up_stream", 0, capture([]))
    write("corpus_frames", "sample_track_stream", 7, capture(["--track", TRACK])[:20000])
    write("corpus_frames", "download", 3, capture(["--media-bytes", "3000"], download=True))
    write("corpus_frames", "refusal", 1, capture(["--refuse", "16"]))
    write("corpus_frames", "bad_marker", 2, capture(["--bad-marker"]))
    write("corpus_frames", "bad_length", 5, capture(["--bad-length"]))
    write("corpus_frames", "status", 9, capture(["--status", "29"]))
    write("corpus_frames", "cut", 4, capture(["--drop-after", "150"]))
    write("corpus_status", "front_end_ok", 0, capture([], port_index=1, head=get)[:3000])
    write("corpus_status", "front_end_404", 1, capture(["--http-status", "404"], port_index=1, head=get))
    write("corpus_status", "short_line", 2, capture(["--http-line", "HTTP/1.0 200\\n"], port_index=1, head=get)[:3000])
    write("corpus_status", "bare_line_feed", 3, capture(["--http-line", "HTTP/1.0 200 OK\\n"], port_index=1, head=get)[:3000])


if __name__ == "__main__":
    main()
