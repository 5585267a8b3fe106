#!/usr/bin/env python3
# Draws the 16x16 icons of the organizer's image buttons as 32-bit icon files with alpha:
# button_scan.ico (a magnifying glass), button_play.ico (a green triangle pointing right),
# button_delete.ico (a red cross), button_new.ico (a sheet with a green plus), button_record.ico
# (a red recording dot), button_finalize.ico (a disc with a check mark) and organizer.ico (the
# organizer window's small icon: a track list with a note). Run from this folder;
# the files go to icons/.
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


def new(x, y):
    if 10 <= x <= 16 and 9 <= y <= 15 and (abs(x - 13) <= 1 or abs(y - 12) <= 1):
        return (30, 150, 40)
    if 2 <= x <= 11 and 1 <= y <= 14:
        edge = x < 3 or x > 10 or y < 2 or y > 13
        return (90, 90, 90) if edge else (250, 250, 250)
    return None


def record(x, y):
    distance = math.hypot(x - 8, y - 8)
    if distance <= 5.0:
        return (220, 30, 30)
    if distance <= 6.2:
        return (120, 10, 10)
    return None


def finalize(x, y):
    # The check mark over the disc: a short stroke down to the right, a long one up to the right.
    if abs((y - 11) + (x - 7)) <= 1.2 and 8 <= x <= 15 and y >= 3:
        return (20, 120, 30)
    if abs((y - 11) - (x - 7)) <= 1.2 and 3 <= x <= 7:
        return (20, 120, 30)
    distance = math.hypot(x - 7, y - 8)
    if distance <= 1.8:
        return None
    if distance <= 2.6 or 5.8 < distance <= 6.6:
        return (80, 80, 90)
    if distance <= 5.8:
        return (190, 195, 205)
    return None


icon('button_scan.ico', scan)
icon('button_play.ico', play)
icon('button_delete.ico', delete)
icon('button_new.ico', new)
icon('button_record.ico', record)
icon('button_finalize.ico', finalize)


def organizer(x, y):
    # The organizer's window: a list of tracks (lines on a sheet) with a blue note in its corner.
    note_head = math.hypot((x - 11.5) / 1.3, y - 12.5) <= 1.6
    note_stem = 12.6 <= x <= 13.8 and 5 <= y <= 12.5
    note_flag = 13.8 <= x <= 15.5 and 5 <= y <= 7 and y - 5 <= (x - 13.8) * 1.2 + 0.5
    if note_head or note_stem or note_flag:
        return (30, 70, 170)
    if 1 <= x <= 12 and 2 <= y <= 14:
        if x < 2 or x > 11 or y < 3 or y > 13:
            return (80, 80, 90)
        if int(y) in (5, 8, 11) and 3 <= x <= 10:
            return (120, 130, 150)
        return (250, 250, 250)
    return None


icon('organizer.ico', organizer)
