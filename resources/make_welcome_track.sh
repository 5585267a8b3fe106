#!/bin/sh
# Makes the player's sample track resources/Welcome.qv1: a three-second chime synthesised here
# (a rising triad of bell-like partials with a soft decay), encoded as 64 kbit/s AAC without
# noise substitution (which MPEG-2 AAC lacks) and written
# by trackgen with its texts, signed with the project's test keys.
# usage: make_welcome_track.sh PATH-TO-TRACKGEN
set -eu
here=$(cd "$(dirname "$0")" && pwd)
trackgen=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/chime.wav" <<'PY'
import math, struct, sys
rate, seconds = 22050, 3.0
notes = [(0.0, 523.25), (0.35, 659.25), (0.7, 783.99), (1.05, 1046.5)]
frames = int(rate * seconds)
out = bytearray()
for i in range(frames):
    t = i / rate
    v = 0.0
    for start, f in notes:
        if t >= start:
            d = t - start
            env = math.exp(-2.2 * d) * min(1.0, d * 200)
            v += env * (math.sin(2 * math.pi * f * d) + 0.3 * math.sin(2 * math.pi * 2.76 * f * d))
    out += struct.pack("<h", int(max(-1.0, min(1.0, 0.22 * v)) * 32767))
head = b"RIFF" + struct.pack("<I", 36 + len(out)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
open(sys.argv[1], "wb").write(head + b"data" + struct.pack("<I", len(out)) + out)
PY
ffmpeg -loglevel error -y -i "$work/chime.wav" -c:a aac -profile:a aac_low -aac_pns 0 -b:a 64k -f adts "$work/chime.aac"
"$trackgen" --text 5=Welcome --text 7="Tavoro Player" --text 6="Tavoro Player Samples" --text 2=2026 \
  --stream-info 0,500,0,3000,0,500 --song "$work/chime.aac" "$here/Welcome.qv1"
