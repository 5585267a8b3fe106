#!/usr/bin/env python3
"""Writes first-layout track files carrying Sealtone marks made by an independent writer (DSA in
plain Python with the project's Sealtone test keys), runs trackinfo on them and checks its
"sealtone" report: chains, blocks, entries, patterns and texts, with the faults each check must
catch; and its report of MP3 files whose marks another writer put in data frames.
Usage: check_sealtone_marks.py TRACKINFO KEYS-FOLDER DATA-FOLDER"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tracks"))
from check_track_files import layout1, pcm_song  # noqa: E402
import sealtone_writer as st  # noqa: E402

TRACKINFO = KEYS = DATA = None
FIELDS = ("title", "artist", "album", "copyright", "record_label", "artist_site")

# The PCM song file of pcm_song(): 8000 Hz mono, 128 kbit/s, codec 1, audio at offset 116.
SONG = pcm_song()
AUDIO = SONG[116:]


class SealtoneMarkChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.keys = st.load_test_keys(KEYS)
        cls.chain = st.chain(cls.keys)

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def sealtone(self, *blocks, keys=None):
        """trackinfo's sealtone report of a track with the song and these mark blocks (key 0)."""
        chunks = [(12, 0 if keys is None else keys[i], b) for i, b in enumerate(blocks)] + [(4, 1, SONG)]
        path = os.path.join(self.folder.name, "m.qv1")
        with open(path, "wb") as f:
            f.write(layout1(chunks))
        out = subprocess.run([TRACKINFO, path], check=True, capture_output=True, timeout=60).stdout.decode()
        report = json.loads(out)
        self.assertEqual(report["result"], 0)
        return report["track"]["sealtone"]

    def mark(self, entries, chain=None, **options):
        return st.mark_block(entries, self.chain if chain is None else chain, self.keys["label"], **options)

    def audio(self, **options):
        return st.audio_entry(AUDIO, 1, 128, **options)

    def test_a_mark_of_this_writer_validates_audio_and_texts(self):
        texts = [st.text_entry(1, "Fête"), st.text_entry(4, "Ann"), st.text_entry(2, "Album"), st.text_entry(3, "(c) 2026"),
                 st.text_entry(5, "Label"), st.text_entry(6, "http://example.org/"), st.text_entry(9, "no field")]
        s = self.sealtone(self.mark([self.audio()] + texts))
        self.assertEqual((s["has_marks"], s["valid"], s["audio_validated"]), (True, True, True))
        self.assertEqual([s["texts"][f]["value"] for f in FIELDS],
                         ["Fête", "Ann", "Album", "(c) 2026", "Label", "http://example.org/"])
        self.assertTrue(all(s["texts"][f]["validated"] for f in FIELDS))
        self.assertEqual(s["items"], [{"certificates": ["Python TEST Authority", "Python TEST Label"],
                                       "validated": list(FIELDS) + ["audio"]}])

    def test_no_marks_and_marks_that_do_not_verify(self):
        chunks = [(4, 1, SONG)]
        path = os.path.join(self.folder.name, "n.qv1")
        with open(path, "wb") as f:
            f.write(layout1(chunks))
        s = json.loads(subprocess.run([TRACKINFO, path], check=True, capture_output=True).stdout)["track"]["sealtone"]
        self.assertEqual((s["has_marks"], s["valid"], s["audio_validated"], s["items"]), (False, False, False, []))
        self.assertTrue(all(s["texts"][f] == {"value": None, "validated": False} for f in FIELDS))
        s = self.sealtone(self.mark([st.text_entry(1, "T")], signature=b"\0" * 40))
        self.assertEqual((s["has_marks"], s["valid"], s["texts"]["title"]["value"]), (True, False, None))

    def test_patterns_of_this_writer(self):
        patterns = [(100, 1000, 500, 0, 0), (0, 10, 5, 2, 100), (3, 0, 0, 0, 0), (0, 1, 1, 0, 0), (50, 7, 0, 3, 11),
                    (0, 0, 9, 4, 3), (0, 1600, 0, 0, 0)]
        for pattern in patterns:
            s = self.sealtone(self.mark([self.audio(pattern=pattern)]))
            self.assertEqual((s["valid"], s["audio_validated"]), (True, True), pattern)
        # A pattern that never advances fails its digest (and ends): the mark is not loaded.
        s = self.sealtone(self.mark([self.audio(pattern=(0, 0, 0, 3, 0), digest=b"\0" * 20)]))
        self.assertFalse(s["valid"])
        # The digest of another pattern does not match.
        other = st.audio_entry(AUDIO, 1, 128, pattern=(0, 10, 5, 0, 0))
        wrong = other[:20 + 60] + st.audio_entry(AUDIO, 1, 128, pattern=(0, 10, 6, 0, 0))[20 + 60:]
        self.assertFalse(self.sealtone(self.mark([wrong]))["valid"])

    def test_entries_for_other_streams_and_of_the_other_mode(self):
        # (codec, kbit/s, preferred): an entry for another stream or of the other mark mode is not
        # compared, so the mark verifies without validating the audio.
        for codec, kbps, preferred in [(1, 64, True), (4, 128, True), (1, 128, False)]:
            s = self.sealtone(self.mark([st.audio_entry(AUDIO, codec, kbps, preferred=preferred)]))
            self.assertEqual((s["valid"], s["audio_validated"]), (True, False), (codec, kbps, preferred))
        s = self.sealtone(self.mark([st.audio_entry(AUDIO, 1, 128, preferred=False), self.audio()]))
        self.assertEqual((s["valid"], s["audio_validated"]), (True, True))

    def test_chains(self):
        k = self.keys
        one = st.certificate("Only", 1, k["label"].blob(), k["root"])
        label_signs = lambda chain_bytes: self.mark([st.text_entry(1, "T")], chain=chain_bytes)
        self.assertTrue(self.sealtone(label_signs(one))["valid"])
        self.assertEqual(self.sealtone(label_signs(one))["items"][0]["certificates"], ["Only"])
        # One name byte changed after signing.
        changed = bytearray(one)
        changed[48 + 2] ^= 0x20
        self.assertFalse(self.sealtone(label_signs(bytes(changed)))["valid"])
        # The second certificate signed by the root instead of the first certificate's key.
        by_root = st.certificate("A", 1, k["authority"].blob(), k["root"]) + st.certificate("B", 2, k["label"].blob(), k["root"])
        self.assertFalse(self.sealtone(label_signs(by_root))["valid"])
        # A first certificate whose key field is 400 bytes cannot sign the next.
        short_key = st.certificate("A", 1, k["authority"].blob()[:400], k["root"])
        self.assertFalse(self.sealtone(label_signs(short_key + st.certificate("B", 2, k["label"].blob(), k["authority"])))["valid"])
        # Ten certificates are allowed, eleven are not (the label key signs its own certificates).
        ten = st.certificate("C0", 0, k["label"].blob(), k["root"]) + b"".join(
            st.certificate("C%d" % i, i, k["label"].blob(), k["label"]) for i in range(1, 10))
        self.assertEqual(len(self.sealtone(label_signs(ten))["items"][0]["certificates"]), 10)
        eleven = ten + st.certificate("C10", 10, k["label"].blob(), k["label"])
        self.assertFalse(self.sealtone(label_signs(eleven))["valid"])
        # A 41-byte signature is read as r and s of 20 bytes; a trailer and the other fields are kept.
        signed = st.certificate("S", 1, k["label"].blob(), k["root"])
        sig_at = len(signed) - 40
        odd = signed[:sig_at - 4] + b"\0\x29\0\x03" + signed[sig_at:] + b"\x55" + b"TRL"
        self.assertTrue(self.sealtone(label_signs(odd))["valid"])
        fields = st.certificate("F", 1, k["label"].blob(), k["root"], field1=b"", field3=b"x" * 12, trailing=b"tt")
        self.assertTrue(self.sealtone(label_signs(fields))["valid"])
        # The mark signed by a key other than the last certificate's.
        self.assertFalse(self.sealtone(st.mark_block([st.text_entry(1, "T")], self.chain, k["authority"]))["valid"])

    def test_blocks_with_lengths_past_their_bytes_and_other_faults(self):
        t = [st.text_entry(1, "T")]
        cases = {
            "more entries than the block holds": (dict(count=2), [self.audio()], False),
            "an active entry too short for its fields": ({}, [self.audio(body_length=79)], False),
            "a text entry with a tail": ({}, [st.text_entry(1, "Tail", tail=b"xyz")], True),
            "word 4 not zero": (dict(word4=1), t, False),
            "a trailer": (dict(trailer=b"trailer bytes"), t, True),
            "r and s of 21 bytes": (dict(signature=None), t, True),
        }
        for name, (options, entries, valid) in cases.items():
            block = self.mark(entries, **options)
            if name == "r and s of 21 bytes":
                sig = self.keys["label"].sign(block[:-44], width=21)
                block = block[:-44] + b"\0\x2a\0\0" + sig
            self.assertEqual(self.sealtone(block)["valid"], valid, name)
        # A trailer byte changed still verifies; a signature byte changed does not.
        block = bytearray(self.mark(t, trailer=b"abc"))
        block[-1] ^= 1
        self.assertTrue(self.sealtone(bytes(block))["valid"])
        block[-10] ^= 1
        self.assertFalse(self.sealtone(bytes(block))["valid"])
        # r = 0 and s = q are refused by DSA.
        q = self.keys["label"].q.to_bytes(20, "big")
        self.assertFalse(self.sealtone(self.mark(t, signature=b"\0" * 20 + q))["valid"])

    def test_mark_keys(self):
        a = self.mark([st.text_entry(1, "Zero")])
        b = self.mark([st.text_entry(4, "One")])
        # Marks of key 1 are checked after those of key 0 when the last mark chunk is a verified
        # one of key 0; a run passes over the chunks of the other key.
        s = self.sealtone(b, a, keys=[1, 0])
        self.assertEqual((s["texts"]["title"]["value"], s["texts"]["artist"]["value"], len(s["items"])), ("Zero", "One", 2))
        s = self.sealtone(a, b, keys=[0, 1])
        self.assertEqual((s["texts"]["title"]["value"], s["texts"]["artist"]["value"], len(s["items"])), ("Zero", None, 1))
        s = self.sealtone(b, keys=[1])
        self.assertFalse(s["valid"])


    def test_mp3_files(self):
        def report(path):
            return json.loads(subprocess.run([TRACKINFO, path], check=True, capture_output=True, timeout=60).stdout)
        for name in ("m1_stereo.mp3", "m2_mono.mp3", "id3v2_info.mp3", "m25_lyrics3.mp3"):
            out = report(os.path.join(DATA, "sealtone", name))
            s = out["sealtone"]
            self.assertEqual((out["kind"], out["result"], s["has_marks"], s["valid"], s["audio_validated"]),
                             ("mp3", 0, True, True, True), name)
            self.assertEqual((s["texts"]["title"]["value"], s["texts"]["artist_site"]["value"]), ("Python MP3", name))
            self.assertEqual(s["items"], [{"certificates": ["Python TEST Authority", "Python TEST Label"],
                                           "validated": ["title", "artist_site", "audio"]}])
        s = report(os.path.join(DATA, "mp3", "m1_44k_dual_sine.mp3"))["sealtone"]
        self.assertEqual((s["has_marks"], s["valid"], s["audio_validated"], s["items"]), (False, False, False, []))


if __name__ == "__main__":
    TRACKINFO, KEYS, DATA = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main()
