#!/usr/bin/env python3
# Draws the 16x16 icons of the organizer's image buttons as 32-bit icon files with alpha:
# button_scan.ico (a magnifying glass), button_play.ico (a green triangle pointing right) and
# button_delete.ico (a red cross). Run from this folder; the files go to icons/.
import math
import struct

SIZE = 16


def icon(name, paint):
    pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            colour = paint(x + 0.5, y + 0.5)
            if colour:
                pixels[y][x] = colour + (255,)
    xor = b''.join(struct.pack('<BBBB', b, g, r, a) for row in reversed(pixels) for (r, g, b, a) in row)
    # The AND mask: a set bit is transparent; rows padded to 32 bits.
    mask = b''
    for row in reversed(pixels):
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits |= 0x8000 >> x
        mask += struct.pack('>H', bits) + b'\0\0'
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 22)
    with open('icons/' + name, 'wb') as out:
        out.write(directory + image)


def scan(x, y):
    distance = math.hypot(x - 6.5, y - 6.5)
    if 3.2 <= distance <= 5.0:
        return (40, 60, 120)
    if distance < 3.2:
        return (200, 225, 250)
    # The handle, along the diagonal down to the right.
    along, across = (x + y - 20) / math.sqrt(2), (x - y) / math.sqrt(2)
    if -1.5 <= along <= 3.8 and abs(across) <= 1.3:
        return (110, 70, 30)
    return None


def play(x, y):
    if 4 <= x <= 13 and abs(y - 8) <= (13 - x) * 0.6:
        return (30, 150, 40)
    return None


def delete(x, y):
    if 2 <= x <= 14 and 2 <= y <= 14 and (abs(x - y) <= 1.5 or abs(x + y - 16) <= 1.5):
        return (200, 30, 30)
    return None


icon('button_scan.ico', scan)
icon('button_play.ico', play)
icon('button_delete.ico', delete)
