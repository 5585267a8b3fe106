#!/usr/bin/env python3
"""A name server for tests: answers A queries on 127.0.0.1:53 over UDP, late or never.

usage: name_server.py [--answer NAME=ADDRESS]... [--delay-ms N] [--log FILE] [--lifetime S]

A name given with --answer gets its address after --delay-ms; any other name gets no answer at
all, as from a server that has gone away. Other query types of an answered name get an empty
answer. Each query is appended to --log as "QUERY NAME TYPE". Prints "ready" once listening, or
"busy" and exits 1 when the port cannot be had.
"""
import argparse
import socket
import struct
import sys
import threading
import time


def parse_question(packet):
    """The query's name, type and the end of its question; None for a packet that is not one."""
    if len(packet) < 12:
        return None
    labels = []
    at = 12
    while True:
        if at >= len(packet):
            return None
        length = packet[at]
        at += 1
        if length == 0:
            break
        if length > 63 or at + length > len(packet):
            return None
        labels.append(packet[at:at + length].decode("ascii", "replace"))
        at += length
    if at + 4 > len(packet):
        return None
    qtype = struct.unpack(">H", packet[at:at + 2])[0]
    return ".".join(labels).lower(), qtype, at + 4


def answer(packet, question_end, address):
    header = packet[:2] + struct.pack(">HHHHH", 0x8180, 1, 1 if address else 0, 0, 0)
    reply = header + packet[12:question_end]
    if address:
        reply += struct.pack(">HHHIH", 0xC00C, 1, 1, 0, 4) + socket.inet_aton(address)
    return reply


def main():
    options = argparse.ArgumentParser()
    options.add_argument("--answer", action="append", default=[])
    options.add_argument("--delay-ms", type=int, default=0)
    options.add_argument("--log")
    options.add_argument("--lifetime", type=float, default=120)
    args = options.parse_args()
    names = dict(entry.split("=", 1) for entry in args.answer)

    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        server.bind(("127.0.0.1", 53))
    except OSError:
        print("busy", flush=True)
        return 1
    print("ready", flush=True)
    log_lock = threading.Lock()
    deadline = time.monotonic() + args.lifetime
    server.settimeout(0.5)
    while time.monotonic() < deadline:
        try:
            packet, peer = server.recvfrom(4096)
        except socket.timeout:
            continue
        question = parse_question(packet)
        if not question:
            continue
        name, qtype, end = question
        if args.log:
            with log_lock, open(args.log, "a") as log:
                log.write("QUERY %s %d\n" % (name, qtype))
        if name not in names:
            continue
        reply = answer(packet, end, names[name] if qtype == 1 else None)
        timer = threading.Timer(args.delay_ms / 1000.0, server.sendto, (reply, peer))
        timer.daemon = True
        timer.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
