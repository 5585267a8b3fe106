#!/usr/bin/python3
# Reference decodes for the image tests: for each GIF named, writes NAME.pil holding
# "WIDTH HEIGHT\n" and the first image's RGB bytes as PIL decodes them, or "error\n".
import sys

from PIL import Image

for path in sys.argv[1:]:
    try:
        with Image.open(path) as image:
            image.seek(0)
            rgb = image.convert("RGB")
            data = b"%d %d\n" % rgb.size + rgb.tobytes()
    except Exception as error:  # a decoder refusal is a result the test compares
        data = b"error\n"
    with open(path + ".pil", "wb") as out:
        out.write(data)
