#!/usr/bin/env python3
"""Writes the seed corpus of the RTP fuzz target: datagrams as the test delivery server's script
sender builds them (tests/support/delivery_server.py, rtp_packet), each behind its 16-bit
length.  usage: make_rtp_seeds.py"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
from delivery_server import rtp_packet  # noqa: E402


def seed(name, specs):
    data = b"".join(struct.pack(">H", len(p)) + p for p in map(rtp_packet, specs))
    with open(os.path.join(HERE, "corpus_rtp", name), "wb") as out:
        out.write(data)


def run(first, last, **extra):
    return [dict(seq=s & 0xFFFF, ts=1000 + s * 1152, **extra) for s in range(first, last + 1)]


os.makedirs(os.path.join(HERE, "corpus_rtp"), exist_ok=True)
seed("in_order", run(1, 20))
seed("gap_and_marker", run(1, 45) + run(52, 60) + [dict(seq=61, ts=99999, marker=True)])
seed("wrap", run(65530, 65540))
seed("headers", [dict(seq=1, ts=5, csrc=3), dict(seq=2, ts=6, ext=2), dict(seq=3, ts=7, csrc=15, ext=0)])
seed("malformed", [dict(seq=1, ts=1, padding=True), dict(seq=2, ts=1, version=1), dict(seq=3, second=200),
                   dict(raw="8064000400000001000000"), dict(seq=4, csrc_count=4, size=12),
                   dict(seq=5, ext=0, ext_words=3, size=8)])
seed("two_sources", run(1, 5) + run(6, 10, ssrc=0xB0B))
