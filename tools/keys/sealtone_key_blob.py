#!/usr/bin/env python3
"""Reads a DSA private key in traditional DER form (SEQUENCE of version, p, q, g, y, x) and prints
or writes its parts. Usage:
  sealtone_key_blob.py KEY.der BLOB       writes the 404-byte public key blob: q (20 bytes),
                                          p (128), g (128), y (128), big-endian
The module's read_dsa_private_key is also used by the test writers of marks."""
import sys


def _der_items(data, at, end):
    while at < end:
        tag = data[at]
        length = data[at + 1]
        at += 2
        if length & 0x80:
            n = length & 0x7F
            length = int.from_bytes(data[at:at + n], "big")
            at += n
        yield tag, data[at:at + length]
        at += length


def read_dsa_private_key(der):
    """(p, q, g, y, x) of a traditional DSA private key."""
    (tag, body), = list(_der_items(der, 0, len(der)))
    if tag != 0x30:
        raise ValueError("not a DER sequence")
    numbers = [int.from_bytes(v, "big") for t, v in _der_items(body, 0, len(body)) if t == 0x02]
    if len(numbers) != 6:
        raise ValueError("not a DSA private key")
    return tuple(numbers[1:])


def public_blob(p, q, g, y):
    return q.to_bytes(20, "big") + p.to_bytes(128, "big") + g.to_bytes(128, "big") + y.to_bytes(128, "big")


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        p, q, g, y, _ = read_dsa_private_key(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(public_blob(p, q, g, y))
