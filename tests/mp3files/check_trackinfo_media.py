#!/usr/bin/env python3
"""Runs trackinfo on the MP3 fixtures and on WAV files written by Python's wave module, and
checks what it prints against what this script reads from the files itself and the lengths
mpg123 decoded (lengths.txt). Usage: check_trackinfo_media.py PATH-TO-TRACKINFO DATA-FOLDER"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import wave

TRACKINFO = None
DATA = None

RATES = {3: (44100, 48000, 32000), 2: (22050, 24000, 16000), 0: (11025, 12000, 8000)}
VERSIONS = {3: "1", 2: "2", 0: "2.5"}


def run(*paths):
    out = subprocess.run([TRACKINFO, *paths], check=True, capture_output=True).stdout.decode()
    return [json.loads(line) for line in out.splitlines()]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def id3v2_end(data):
    if data[:3] != b"ID3":
        return 0
    size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
    return 10 + size


def lengths():
    table = {}
    with open(os.path.join(DATA, "mp3file", "lengths.txt")) as f:
        for line in f:
            name, samples, rate, channels = line.split()
            table[name] = (int(samples), int(rate), int(channels))
    return table


class Mp3Reports(unittest.TestCase):
    def test_every_fixture(self):
        table = lengths()
        folder = os.path.join(DATA, "mp3file")
        names = sorted(table)
        reports = run(*[os.path.join(folder, n + ".mp3") for n in names])
        for name, report in zip(names, reports):
            with self.subTest(name=name):
                data = read(os.path.join(folder, name + ".mp3"))
                samples, rate, channels = table[name]
                self.assertEqual(report["kind"], "mp3")
                self.assertEqual(report["result"], 0)
                start = id3v2_end(data)
                self.assertEqual(report["audio_start"], start)
                header = data[start:start + 4]
                version_bits = (header[1] >> 3) & 3
                self.assertEqual(report["version"], VERSIONS[version_bits])
                self.assertEqual(report["sample_rate"], rate)
                self.assertEqual(RATES[version_bits][(header[2] >> 2) & 3], rate)
                self.assertEqual(report["channels"], channels)
                self.assertEqual(report["duration_ms"], samples // rate * 1000)
                per_frame = 1152 if version_bits == 3 else 576
                self.assertEqual(report["frames"], samples // per_frame)
                self.assertEqual(report["vbr"], name.startswith("vbr_"))
                tagged = data[-128:-125] == b"TAG"
                self.assertEqual(report["tags"]["id3v1"], tagged)
                self.assertEqual(report["tags"]["id3v2"], start > 0)
                lyrics = data.rfind(b"LYRICSBEGIN")
                self.assertEqual(report["tags"]["lyrics3"], tagged and lyrics >= 0)
                end = lyrics if tagged and lyrics >= 0 else len(data) - (128 if tagged else 0)
                self.assertEqual(report["audio_end"], end)
                # bits per second over the audio: the first frame's for CBR, the average for VBR
                seconds = samples / rate
                if report["vbr"]:
                    self.assertAlmostEqual(report["bit_rate"], (end - start) * 8 / seconds, delta=1000)

    def test_texts_and_any_case(self):
        folder = tempfile.mkdtemp()
        try:
            path = os.path.join(folder, "Song.Mp3")
            shutil.copy(os.path.join(DATA, "mp3file", "cbr_m1_44k_128.mp3"), path)
            [report] = run(path)
            self.assertEqual(report["kind"], "mp3")
            self.assertEqual(report["texts"], {"title": "Title", "artist": "Artist", "album": "Album",
                                               "year": "2001", "comment": "Comment"})
            self.assertEqual(report["bit_rate"], 128000)
            # A Windows-1252 title prints as UTF-8.
            data = bytearray(read(path))
            data[-125:-125 + 5] = b"Caf\xe9\0"
            with open(path, "wb") as f:
                f.write(data)
            [report] = run(path)
            self.assertEqual(report["texts"]["title"], "Café")
            # Not MP3, and missing.
            with open(os.path.join(folder, "text.mp3"), "wb") as f:
                f.write(b"no frames here" * 100)
            bad, missing = run(os.path.join(folder, "text.mp3"), os.path.join(folder, "missing.MP3"))
            self.assertEqual((bad["kind"], bad["result"]), ("mp3", -7))
            self.assertEqual(missing["result"], -6)
        finally:
            shutil.rmtree(folder)


class WavReports(unittest.TestCase):
    def test_shapes(self):
        folder = tempfile.mkdtemp()
        try:
            cases = [(1, 1, 8000, 4000), (2, 2, 44100, 22050), (2, 1, 22050, 100), (1, 2, 11025, 0)]
            for width, channels, rate, frames in cases:
                path = os.path.join(folder, "w%d_%d_%d.WAV" % (width, channels, rate))
                with wave.open(path, "wb") as w:
                    w.setsampwidth(width)
                    w.setnchannels(channels)
                    w.setframerate(rate)
                    w.writeframes(bytes(frames * channels * width))
                [report] = run(path)
                with self.subTest(path=path):
                    self.assertEqual(report["kind"], "wav")
                    self.assertEqual(report["result"], 0)
                    self.assertEqual(report["format_tag"], 1)
                    self.assertEqual(report["channels"], channels)
                    self.assertEqual(report["sample_rate"], rate)
                    self.assertEqual(report["bits"], 8 * width)
                    self.assertEqual(report["data_bytes"], frames * channels * width)
                    self.assertEqual(report["duration_ms"], frames * 1000 // rate)
            with open(os.path.join(folder, "bad.wav"), "wb") as f:
                f.write(b"RIFF\x04\0\0\0WAVE")
            [bad] = run(os.path.join(folder, "bad.wav"))
            self.assertEqual((bad["kind"], bad["result"]), ("wav", -7))
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    TRACKINFO, DATA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
