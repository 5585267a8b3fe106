#!/usr/bin/env python3
"""Writes faceplate files for the reader's tests, independently of the program.

Usage: fpt_writer.py DESCRIPTION.json OUT.fpt
       fpt_writer.py --gif IMAGE.json OUT.gif   (one image alone, IMAGE as "gif" below)

DESCRIPTION: {"version": 2, "second": 0, "reserved": 0, "count": N (optional, else the number of
entries), "reverse_data": bool (data laid out in reverse table order), "entries": [...]}.
An entry: {"id": 0, "type": 0} with one of "text" (Latin-1), "hex", "gif" ({"width", "height",
"colors": [[r, g, b], ...] (a power of two, at least 2), "pixels": [...], "transparent": index})
or "fill" ({"byte": b, "length": n}); "offset" and "size" override what goes in its record.
"""
import json
import struct
import sys


def lzw_codes(pixels, min_size):
    # A clear code before every pixel keeps the table empty, so every code has min_size + 1 bits.
    clear, end = 1 << min_size, (1 << min_size) + 1
    codes = []
    for p in pixels:
        codes += [clear, p]
    codes += [clear, end]
    width = min_size + 1
    out, acc, nbits = bytearray(), 0, 0
    for c in codes:
        acc |= c << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif(image):
    w, h, colors, pixels = image["width"], image["height"], image["colors"], image["pixels"]
    assert len(pixels) == w * h and len(colors) >= 2 and len(colors) & (len(colors) - 1) == 0
    bits = len(colors).bit_length() - 1
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", w, h, 0x80 | (bits - 1), 0, 0)
    for r, g, b in colors:
        out += bytes([r, g, b])
    if "transparent" in image:
        out += bytes([0x21, 0xF9, 4, 1, 0, 0, image["transparent"], 0])
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0)
    min_size = max(2, bits)
    data = lzw_codes(pixels, min_size)
    out.append(min_size)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out += b"\x00\x3b"
    return bytes(out)


def entry_data(entry):
    if "text" in entry:
        return entry["text"].encode("latin-1")
    if "hex" in entry:
        return bytes.fromhex(entry["hex"])
    if "gif" in entry:
        return gif(entry["gif"])
    if "fill" in entry:
        return bytes([entry["fill"]["byte"]]) * entry["fill"]["length"]
    return b""


def main():
    if sys.argv[1] == "--gif":
        with open(sys.argv[2]) as f, open(sys.argv[3], "wb") as out:
            out.write(gif(json.load(f)))
        return
    with open(sys.argv[1]) as f:
        description = json.load(f)
    entries = description.get("entries", [])
    datas = [entry_data(e) for e in entries]
    table_end = 12 + 12 * len(entries)
    offsets = [0] * len(entries)
    position = table_end
    order = list(range(len(entries)))
    if description.get("reverse_data"):
        order.reverse()
    for i in order:
        offsets[i] = position
        position += len(datas[i])
    out = bytearray(struct.pack(">HHII", description.get("version", 2), description.get("second", 0),
                                description.get("reserved", 0), description.get("count", len(entries))))
    for e, data, offset in zip(entries, datas, offsets):
        out += struct.pack(">HHII", e["id"], e.get("type", 0), e.get("size", len(data)),
                           e.get("offset", offset))
    for i in order:
        out += datas[i]
    with open(sys.argv[2], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
