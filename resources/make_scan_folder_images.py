#!/usr/bin/env python3
# Draws scan_folder_images.bmp, the images of the "Scan for Tracks" combo: three images of
# 17x16 pixels side by side (0 a folder, 1 an open folder, 2 a drive) on pure blue, the colour
# the image list takes as transparent. Run from this folder.
import struct

WIDTH, HEIGHT = 51, 16
pixels = [[(0, 0, 255)] * WIDTH for _ in range(HEIGHT)]


def fill(x0, y0, x1, y1, colour):
    for y in range(y0, y1):
        for x in range(x0, x1):
            pixels[y][x] = colour


yellow, dark, grey, dark_grey, green = (230, 190, 60), (120, 90, 20), (180, 180, 180), (80, 80, 80), (40, 200, 40)
for left in (0, 17):
    fill(left + 1, 3, left + 7, 5, yellow)
    fill(left + 1, 5, left + 16, 14, yellow)
    fill(left + 1, 13, left + 16, 14, dark)
    fill(left + 15, 5, left + 16, 14, dark)
left = 34
fill(left + 1, 5, left + 16, 12, grey)
fill(left + 1, 11, left + 16, 12, dark_grey)
fill(left + 15, 5, left + 16, 12, dark_grey)
fill(left + 12, 8, left + 14, 10, green)

row = (WIDTH * 3 + 3) & ~3
data = b''
for y in range(HEIGHT - 1, -1, -1):
    line = b''.join(bytes((b, g, r)) for (r, g, b) in pixels[y])
    data += line + b'\0' * (row - len(line))
header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 54)
header += struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
with open('scan_folder_images.bmp', 'wb') as out:
    out.write(header + data)
