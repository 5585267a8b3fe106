#!/usr/bin/env python3
"""Writes a certificate chain block from DER certificates, in chain order (the first is issued
by the player's root).

Block layout (big-endian): u32 byte count of the rest; per certificate a u32 word
pad << 24 | length, the DER bytes and `pad` zero bytes that bring the item to a multiple of 4.

usage: make_chain_block.py OUT.bin [CERT.der ...]
"""
import struct
import sys


def chain_block(certificates):
    body = b""
    for der in certificates:
        if len(der) >= 1 << 24:
            raise ValueError("certificate too long for a chain block")
        pad = (4 - len(der) % 4) % 4
        body += struct.pack(">I", pad << 24 | len(der)) + der + b"\0" * pad
    return struct.pack(">I", len(body)) + body


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    certificates = []
    for path in argv[2:]:
        with open(path, "rb") as f:
            certificates.append(f.read())
    with open(argv[1], "wb") as f:
        f.write(chain_block(certificates))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
