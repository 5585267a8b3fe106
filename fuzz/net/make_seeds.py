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


def session_requests(value1=0, value2=0):
    connect = struct.pack(">IHHHHIII", 0x7F000001, 7000, 0, 0, 13, 7, 20, 5) + b"\x00\x08Tavoro/1"
    return frame(1, connect) + frame(8, struct.pack(">II", value1, value2))


def partial_session_file(chunks, capacity, cut, locator=b"qvvs://127.0.0.1:7000/5/song"):
    """A session's partial file as the player writes it, cut to its first `cut` bytes."""
    text = locator + b"\0"
    data = bytearray(b"TvQT" + struct.pack(">IIII", 0, 1, 0, capacity)) + bytes(12 * capacity)
    data += b"QVVS" + struct.pack(">IIII", 0, 1, 0, len(text)) + text
    for i, (chunk_type, sub, chunk) in enumerate(chunks):
        at = (len(data) + 3) & ~3
        data += bytes(at - len(data)) + chunk
        struct.pack_into(">IHHI", data, 20 + 12 * i, at, chunk_type, sub, len(chunk))
    return bytes(data[:cut])


def requests(download=False):
    connect = struct.pack(">IHHHHIII", 0x7F000001, 7000, 0, 0, 9, 7, 20, 5) + b"\x04song\x08Tavoro/1"
    out = frame(1, connect) + frame(5)
    if download:
        return out + frame(6, struct.pack(">II", 4096, 0x00010003))
    return out + frame(3, struct.pack(">I", 1)) + frame(2, struct.pack(">I", 0))


def capture(scripts, port_index=0, head=b"", download=False, sent=None):
    server = subprocess.Popen([sys.executable, SERVER, "--lifetime", "20", "--close-at-end", "--media-bytes", "9000",
                               "--frame-bytes", "1500"] + scripts, stdout=subprocess.PIPE)
    ports = server.stdout.readline().split()[1::2]
    received = bytearray()
    with socket.create_connection(("127.0.0.1", int(ports[port_index]))) as connection:
        connection.settimeout(1.5)
        connection.sendall(head + (sent if sent is not None else requests(download)))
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
    write("corpus_frames", "session", 6, capture(["--media-bytes", "3000", "--session-piece", "700"],
                                                 sent=session_requests()))
    write("corpus_frames", "session_resumed", 8, capture(["--media-bytes", "3000"], sent=session_requests(1, 1000)))
    chunks = [(1, 5, b"\x00\x03\x00\x05Title"), (2, 0, bytes(range(24))), (4, 2, bytes(88) + bytes(range(256)) * 8)]
    whole = partial_session_file(chunks, 3, None)
    os.makedirs(os.path.join(HERE, "corpus_session_files"), exist_ok=True)
    for name, cut in (("whole", len(whole)), ("song_cut", len(whole) - 700), ("no_song_data", len(whole) - 2136),
                      ("locator_only", 20 + 36 + 20 + 29), ("header_only", 20)):
        with open(os.path.join(HERE, "corpus_session_files", name), "wb") as out:
            out.write(whole[:cut])
    with open(os.path.join(HERE, "corpus_session_files", "spare_capacity"), "wb") as out:
        out.write(partial_session_file(chunks, 6, 900))
    write("corpus_status", "front_end_ok", 0, capture([], port_index=1, head=get)[:3000])
    write("corpus_status", "front_end_404", 1, capture(["--http-status", "404"], port_index=1, head=get))
    write("corpus_status", "short_line", 2, capture(["--http-line", "HTTP/1.0 200\\n"], port_index=1, head=get)[:3000])
    write("corpus_status", "bare_line_feed", 3, capture(["--http-line", "HTTP/1.0 200 OK\\n"], port_index=1, head=get)[:3000])


if __name__ == "__main__":
    main()
