"""An independent writer of Sealtone marks for the checks: DSA over SHA-1 in plain Python with
the project's Sealtone test keys (read from their PEM files), certificates, chains, entries, the
include/skip digest and whole mark blocks, each with knobs for the faults the checks need."""
import base64
import hashlib
import os
import secrets
import struct


def _der(data, at=0):
    """(tag, body, next offset) of the DER element at `at`."""
    tag, length = data[at], data[at + 1]
    at += 2
    if length & 0x80:
        n = length & 0x7F
        length = int.from_bytes(data[at:at + n], "big")
        at += n
    return tag, data[at:at + length], at + length


def _items(body):
    at = 0
    while at < len(body):
        tag, value, at = _der(body, at)
        yield tag, value


class DsaKey:
    """A DSA private key from a PKCS #8 PEM file (p, q, g in the algorithm parameters, x inside)."""

    def __init__(self, pem_path):
        with open(pem_path) as f:
            der = base64.b64decode("".join(l for l in f.read().splitlines() if not l.startswith("-----")))
        _, outer, _ = _der(der)
        parts = list(_items(outer))
        algorithm = list(_items(parts[1][1]))
        self.p, self.q, self.g = (int.from_bytes(v, "big") for _, v in _items(algorithm[1][1]))
        _, x, _ = _der(parts[2][1])
        self.x = int.from_bytes(x, "big")
        self.y = pow(self.g, self.x, self.p)

    def blob(self):
        return (self.q.to_bytes(20, "big") + self.p.to_bytes(128, "big") + self.g.to_bytes(128, "big") +
                self.y.to_bytes(128, "big"))

    def sign(self, message, width=20):
        h = int.from_bytes(hashlib.sha1(message).digest(), "big")
        while True:
            k = secrets.randbelow(self.q - 1) + 1
            r = pow(self.g, k, self.p) % self.q
            s = pow(k, -1, self.q) * (h + self.x * r) % self.q
            if r and s:
                return r.to_bytes(width, "big") + s.to_bytes(width, "big")


def load_test_keys(folder):
    return {name: DsaKey(os.path.join(folder, "test_sealtone_%s_key.pem" % name)) for name in ("root", "authority", "label")}


def certificate(name, identifier, key_blob, issuer, field1=b"F1", field3=b"", trailing=b"", signature=None, trailer=b""):
    """One certificate signed by `issuer` (a DsaKey); `signature` replaces the signature bytes."""
    name_bytes = name.encode() + b"\0" if isinstance(name, str) else name
    head = bytearray(48)
    struct.pack_into(">H", head, 26, len(field1))
    struct.pack_into(">I", head, 28, identifier)
    struct.pack_into(">HHH", head, 38, len(name_bytes), len(field3), len(key_blob))
    struct.pack_into(">H", head, 46, len(trailing))
    signed = bytes(head) + field1 + name_bytes + field3 + key_blob + trailing
    sig = issuer.sign(signed) if signature is None else signature
    return signed + struct.pack(">HH", len(sig), len(trailer)) + sig + trailer


def chain(keys, names=("Python TEST Authority", "Python TEST Label")):
    """The chain root -> authority -> label of the test keys."""
    a = certificate(names[0], 7001, keys["authority"].blob(), keys["root"])
    b = certificate(names[1], 7002, keys["label"].blob(), keys["authority"])
    return a + b


def pattern_ranges(length, start=0, include=0, skip=0, repeat=0, gap=0):
    """The (first, end) byte ranges an include/skip pattern digests, walked from its description."""
    ranges = []
    position, remaining = start, length - start
    if include == 0 and repeat == 0:
        return [(start, length)]
    if repeat == 0:
        while remaining > 0:
            piece = min(include, remaining)
            ranges.append((position, position + piece))
            if include + skip >= remaining:
                break
            position += include + skip
            remaining -= include + skip
        return ranges
    while remaining > 0:
        for _ in range(repeat):
            if remaining == 0:
                break
            piece = min(include, remaining)
            ranges.append((position, position + piece))
            if include + skip >= remaining:
                remaining = 0
                break
            position += include + skip
            remaining -= include + skip
        if gap >= remaining:
            break
        position += gap
        remaining -= gap
    return ranges


def audio_entry(audio, codec, kbps, preferred=True, pattern=(0, 0, 0, 0, 0), digest=None, body_length=80):
    if digest is None:
        sha = hashlib.sha1()
        for first, end in pattern_ranges(len(audio), *pattern):
            sha.update(audio[first:end])
        digest = sha.digest()
    body = struct.pack(">II", 0, 1 if preferred else 0) + struct.pack(">II", 0, kbps) + b"\0" * 24 + digest
    body += struct.pack(">IIIII", *pattern)
    body = body[:body_length]
    return struct.pack(">IHHHHIB3x", 1, 1, codec, 0, 0, len(body), 0) + body


def text_entry(field, text, encoding=1, tail=b""):
    raw = text.encode() if isinstance(text, str) else text
    return struct.pack(">IHHHHIB3x", 0, 2, encoding, field, 0, len(raw), len(tail)) + raw + tail


def mark_block(entries, chain_bytes, signer, count=None, trailer=b"", signature=None, word4=0):
    head = b"STM!" + struct.pack(">H", word4) + b"\0" * 6 + struct.pack(">I", len(entries) if count is None else count)
    head += b"\0" * 4 + struct.pack(">H", len(chain_bytes)) + b"\0\0"
    signed = head + b"".join(entries) + chain_bytes
    sig = signer.sign(signed) if signature is None else signature
    return signed + struct.pack(">HH", len(sig), len(trailer)) + sig + trailer
