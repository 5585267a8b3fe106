#!/usr/bin/env python3
"""Writes track files with its own encoder (first layout, and second-layout downloads in progress),
reads files that trackgen signed with its own parser, runs trackinfo on both and checks what it
prints. Usage: check_track_files.py TRACKINFO TRACKGEN DATA-FOLDER"""
import hashlib
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

TRACKINFO = TRACKGEN = DATA = None


def text_chunk(encoding, raw):
    return struct.pack(">HH", encoding, len(raw)) + raw


def pcm_song(rate=8000, channels=1, frames=800, clip=False):
    """A linear PCM song file: record, extra offset 0, seek table of three points, the samples."""
    data = bytes((i * 7) & 0xFF for i in range(frames * channels * 2))
    seek_at = 92
    audio_at = seek_at + 3 * 8
    points = [(audio_at, 0), (audio_at + len(data) // 2, frames // 2 * 1000 // rate), (audio_at + len(data), frames * 1000 // rate)]
    flags = (1 if clip else 0) | 0x8000
    record = b"\0" * 64 + struct.pack(">IIIBBHII", rate * channels * 16 // 1000, len(data), rate, channels, 2, flags, 3, seek_at)
    record += struct.pack(">I", 0)
    return record + b"".join(struct.pack(">II", o, t) for o, t in points) + data


def layout1(chunks):
    out = bytearray(16)
    out[0:4] = b"Vorq"
    out[6:8] = struct.pack(">H", 2)
    placed = []
    for ctype, sub, payload in chunks:
        out += b"\0" * (-len(out) % 4)
        placed.append((ctype, sub, len(payload), len(out)))
        out += payload
    out += b"\0" * (-len(out) % 4)
    out[8:12] = struct.pack(">I", len(out))
    out += struct.pack(">HH", 0, len(placed))
    for ctype, sub, length, offset in placed:
        out += struct.pack(">HHII", ctype, sub, length, offset)
    return bytes(out)


def layout2_partial(chunks, locator, reserved=2, cut=0):
    count = len(chunks) + reserved
    head_len = 20 + count * 12 + 20 + len(locator) + 1
    body = bytearray(head_len)
    directory = b""
    for ctype, sub, payload in chunks:
        body += b"\0" * (-len(body) % 4)
        directory += struct.pack(">IHHI", len(body), ctype, sub, len(payload))
        body += payload
    directory += b"\0" * (12 * reserved)
    head = b"TvQT" + struct.pack(">IIHHI", 0, 1, 0, 0, count) + directory
    head += b"QVVS" + struct.pack(">IIII", 0, 99, 0, len(locator) + 1) + locator + b"\0"
    body[0:len(head)] = head
    return bytes(body[:len(body) - cut])


class TrackInfoChecks(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, data):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def info(self, path):
        out = subprocess.run([TRACKINFO, path], check=True, capture_output=True).stdout.decode()
        return json.loads(out)

    def test_first_layout_from_this_writer(self):
        chunks = [(1, 5, text_chunk(3, "Fête".encode())), (1, 7, text_chunk(2, b"Caf\x8e")),
                  (1, 6, text_chunk(4, "Été".encode("utf-16-le"))), (2, 0, struct.pack(">IIHHIIHH", 0, 0, 5, 6, 10, 50, 7, 8)),
                  (5, 1, struct.pack(">HH", 1, 0) + b"GIF89a"), (4, 1, pcm_song(clip=True)), (4, 1, pcm_song(16000, 2, 3200)),
                  (11, 0, b"skipped")]
        out = self.info(self.write("a.VQT", layout1(chunks)))
        t = out["track"]
        self.assertEqual((out["kind"], t["result"], t["layout"], t["partial"], t["resume"]), ("track", 0, 1, False, None))
        self.assertEqual([(x["key"], x["encoding"], x["value"]) for x in t["texts"]],
                         [(5, 3, "Fête"), (7, 2, "Café"), (6, 4, "Été")])
        self.assertEqual(t["pictures"], [{"kind": 1, "bytes": 6}])
        self.assertEqual(t["song_files"], [
            {"codec": 1, "sample_rate": 8000, "channels": 1, "bit_rate": 128, "duration_ms": 100, "kind": "clip", "seek_points": 3},
            {"codec": 1, "sample_rate": 16000, "channels": 2, "bit_rate": 512, "duration_ms": 200, "kind": "entire song",
             "seek_points": 3}])
        self.assertEqual((t["chosen"], t["duration_ms"], t["header_digest"], t["signature"], t["chain"]), (1, 200, "none", "none", []))

    def test_download_in_progress_from_this_writer(self):
        chunks = [(1, 5, text_chunk(3, b"Half")), (4, 1, pcm_song())]
        out = self.info(self.write("p.qvd", layout2_partial(chunks, b"qvp://srv/7", cut=40)))
        t = out["track"]
        self.assertEqual((t["result"], t["partial"], t["chosen"], t["texts"][0]["value"]), (-57, True, None, "Half"))
        self.assertEqual(t["resume"]["text"], "qvp://srv/7")
        self.assertEqual((t["resume"]["state"], t["resume"]["download_value"]), (1, 99))
        out = self.info(self.write("q.qvd", layout2_partial(chunks, b"qvp://srv/7")))
        self.assertEqual((out["track"]["resume"]["state"], out["track"]["resume"]["bytes_present"]), (3, 0))
        damaged = bytearray(layout2_partial(chunks, b"x"))
        damaged[20 + 4 * 12] ^= 1  # the trailer's magic
        self.assertEqual(self.info(self.write("d.qvd", bytes(damaged)))["result"], -7)

    def test_files_signed_by_trackgen(self):
        path = os.path.join(self.folder.name, "s.qv1")
        subprocess.run([TRACKGEN, "--text", "5=Signed", "--song", os.path.join(DATA, "aac/sine_mono_8000.aac"), path], check=True)
        with open(path, "rb") as f:
            data = f.read()
        count = struct.unpack(">I", data[16:20])[0]
        head = data[:20 + 12 * count]
        self.assertEqual(hashlib.sha1(head).digest(), data[len(head):len(head) + 20])
        types = [struct.unpack(">H", data[24 + 12 * i:26 + 12 * i])[0] for i in range(count)]
        self.assertEqual(types, [1, 4, 7, 8])
        t = self.info(path)["track"]
        self.assertEqual((t["result"], t["header_digest"], t["signature"], t["layout"]), (0, "ok", "ok", 2))
        self.assertEqual([c.split("CN=")[-1] for c in t["chain"]], ["Tavoro TEST Intermediate", "Tavoro TEST Track Signer"])
        unsigned = os.path.join(self.folder.name, "u.qv1")
        subprocess.run([TRACKGEN, "--unsigned", "--song", os.path.join(DATA, "aac/sine_mono_8000.aac"), unsigned], check=True)
        t = self.info(unsigned)["track"]
        self.assertEqual((t["result"], t["header_digest"], t["signature"]), (-7, "ok", "bad"))
        damaged = bytearray(data)
        damaged[21] ^= 1
        t = self.info(self.write("h.qv1", bytes(damaged)))["track"]
        self.assertEqual((t["result"], t["header_digest"]), (-7, "bad"))


if __name__ == "__main__":
    TRACKINFO, TRACKGEN, DATA = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main()
