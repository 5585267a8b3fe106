#!/usr/bin/env python3
"""Writes song lists and track-link documents with its own encoder, runs trackinfo on them and
checks what it prints. Usage: check_trackinfo.py PATH-TO-TRACKINFO"""
import hashlib
import json
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest

TRACKINFO = None
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


def field(b):
    return b"%d|%s|" % (len(b), b)


def entry(version, kind=b"local", path=b"/music/a.vqt", title=b"Title", artist=b"Artist", album=b"Album",
          duration=1234, genre=b"Genre", action=b"stream", volume=b"Vol", extra=b"0", blob=None):
    t = kind + b"|" + field(path) + field(title) + field(artist) + field(album) + b"%d|" % duration
    t += field(genre) + field(action)
    if version == 4:
        t += field(volume)
    if version == 5:
        t += field(extra)
    t += (b"1|" + field(blob) if blob else b"0|0||") + b"0"
    return t


def count(n):
    return struct.pack("<H", n) if n < 0xFFFF else struct.pack("<HI", 0xFFFF, n)


def text(b):
    n = len(b)
    if n < 0xFF:
        return bytes([n]) + b
    if n < 0xFFFE:
        return b"\xff" + struct.pack("<H", n) + b
    return b"\xff\xff\xff" + struct.pack("<I", n) + b


def song_list(magic, entries, name=b"List", extension=b""):
    out = name.ljust(40, b"\0") + magic + struct.pack("<I", len(entries)) + extension
    out += count(len(entries)) + b"".join(struct.pack("<H", len(e)) for e in entries)
    out += count(len(entries)) + b"".join(text(e) for e in entries)
    return out


class TrackInfo(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, data):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("latin-1"))
        return path

    def run_tool(self, *paths, locale=None):
        env = dict(os.environ)
        if locale:
            env.update(LANG=locale, LC_ALL=locale)
        done = subprocess.run([TRACKINFO, *paths], capture_output=True, timeout=120, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.decode("utf-8").splitlines()
        self.assertEqual(len(lines), len(paths))
        return [json.loads(line) for line in lines], done.stderr.decode("utf-8")

    def info(self, path):
        return self.run_tool(path)[0][0]

    def test_version5_texts_print_as_utf8_or_windows1252(self):
        entries = [entry(5, title="日本".encode("utf-8"), artist=b"Caf\xe9 \x80\x81\x9d", extra=b"x|y"),
                   entry(5, kind=b"remote", path=b"qvv://h:1/2/n", blob=b"http://p:8080/x</proxy>h:1|2|n"),
                   entry(5, title=b"")]
        out = self.info(self.write("v5.QSL", song_list(b"sls5", entries, name=b"Caf\xe9")))
        self.assertEqual((out["kind"], out["result"], out["version"], out["count"]), ("songlist", 0, 5, 3))
        self.assertEqual(out["name"], "Café")
        self.assertIsNone(out["extension"])
        first, remote, cut = out["entries"]
        self.assertEqual(first, {"complete": True, "kind": 1, "path": "/music/a.vqt", "title": "日本",
                                 "artist": "Café €\u0081\u009d", "album": "Album", "duration": 1234,
                                 "genre": "Genre", "action": "stream", "volume_name": "Volume Name Unknown",
                                 "extra": "x|y", "blob_count": 0, "blob": ""})
        self.assertEqual((remote["kind"], remote["blob_count"], remote["blob"]),
                         (2, 1, "http://p:8080/x</proxy>h:1|2|n"))
        self.assertEqual((cut["complete"], cut["path"], cut["title"], cut["artist"]), (False, "/music/a.vqt", "", ""))

    def test_names_in_every_script_under_a_utf8_locale(self):
        # The path argument and every text in Czech, Polish, Greek, Russian and Japanese; an
        # earlier build's Windows-1252 list reads the same in a UTF-8 locale as in a legacy one.
        scripts = ["Dvořák", "Łódź", "Καλημέρα", "Москва", "東京"]
        entries = [entry(5, path=("/music/%s.vqt" % s).encode("utf-8"), title=s.encode("utf-8")) for s in scripts]
        name = " ".join(scripts)
        path = self.write(name + ".qsl", song_list(b"sls5", entries, name="Łódź 東京".encode("utf-8")))
        lines, _ = self.run_tool(path, locale="C.UTF-8")
        out = lines[0]
        self.assertEqual((out["result"], out["count"], out["name"]), (0, 5, "Łódź 東京"))
        self.assertEqual([e["title"] for e in out["entries"]], scripts)
        self.assertEqual([e["path"] for e in out["entries"]], ["/music/%s.vqt" % s for s in scripts])
        earlier = self.write("earlier.qsl", song_list(b"sls5", [entry(5, title=b"Caf\xe9 M\xfcller \x80")], name=b"Caf\xe9"))
        for locale in ("C.UTF-8", "en_US"):
            out = self.run_tool(earlier, locale=locale)[0][0]
            self.assertEqual((out["name"], out["entries"][0]["title"]), ("Café", "Café Müller €"), locale)

    def test_version4_keeps_its_extension(self):
        ext = struct.pack("<I", 4000000000) + b"ext text".ljust(64, b"\0")
        out = self.info(self.write("v4.qsi", song_list(b"sls4", [entry(4)], extension=ext)))
        self.assertEqual(out["version"], 4)
        self.assertEqual(out["extension"], {"value": 4000000000, "text": "ext text"})
        self.assertEqual(out["entries"][0]["volume_name"], "Vol")

    def test_version3_is_read_as_version5(self):
        out = self.info(self.write("v3.qsl", song_list(b"sls3", [entry(3, kind=b"remote", path=b"qvvs://h:1/2/n")])))
        self.assertEqual((out["result"], out["version"]), (0, 5))
        self.assertEqual((out["entries"][0]["complete"], out["entries"][0]["extra"]), (True, "0"))

    def test_escaped_count_and_full_capacity(self):
        big = [entry(5, path=b"/m/%d.vqt" % i) for i in range(65535)]
        out = self.info(self.write("big.qsl", song_list(b"sls5", big)))
        self.assertEqual(out["count"], 65535)
        self.assertEqual(out["entries"][-1]["path"], "/m/65534.vqt")
        full = entry(5, path=b"p" * 511, title=b"t" * 63, artist=b"a" * 63, album=b"l" * 63, genre=b"g" * 63,
                     action=b"c" * 63, extra=b"x" * 63, blob=b"b" * 515, duration=-2147483648)
        over = entry(5, title=b"t" * 64)
        out = self.info(self.write("full.qsl", song_list(b"sls5", [full, over], name=b"n" * 39)))
        self.assertEqual(out["name"], "n" * 39)
        e = out["entries"][0]
        self.assertTrue(e["complete"])
        self.assertEqual((len(e["path"]), len(e["title"]), len(e["blob"]), e["duration"]), (511, 63, 515, -2147483648))
        self.assertEqual((out["entries"][1]["complete"], out["entries"][1]["title"]), (False, ""))

    def test_cut_and_refused_files(self):
        good = song_list(b"sls5", [entry(5, path=b"/m/%d" % i) for i in range(3)])
        for cut in (10, 47, 48, 60, len(good) - 1):
            out = self.info(self.write("cut.qsl", good[:cut]))
            self.assertEqual(out["result"], 1, cut)
        out = self.info(self.write("cut.qsl", good[:-1]))
        self.assertEqual(out["count"], 2, "the two entries read whole are kept")
        out, err = self.run_tool(self.write("old.qsl", song_list(b"sls2", [b"x"])))
        self.assertEqual(out[0]["result"], 1)
        self.assertIn("This Track List file is obsolete and cannot be opened.", err)
        missing = os.path.join(self.folder.name, "missing.qsl")
        self.assertEqual(self.info(missing)["result"], 1)
        self.assertFalse(os.path.exists(missing), "trackinfo creates no file")
        other = self.info(self.write("track.xyz", b"whatever"))
        self.assertEqual((other["kind"], other["result"]), (None, 1))

    def test_track_link_document(self):
        doc = ('qvvs://srv:5555/7/first\r\n<qvvl version="1.0">\r\n<title>My%20Shop</title>\r\n'
               '<merchant>Shop &amp; Co</merchant>\r\n<track>\r\n<url>qvvs://srv:5555/7/Song</url>\r\n'
               '<title>T\xe9</title>\r\n<duration>1000</duration>\r\n<size>77</size>\r\n<action>buy</action>\r\n'
               '<proxy>http://px/gate</proxy>\r\n</track>\r\n<track>\r\n<url>http://bad</url>\r\n</track>\r\n</qvvl>\r\n')
        path = self.write("doc.QVVS", doc)
        out = self.info(path)
        self.assertEqual((out["kind"], out["result"], out["first_line"], out["single_locator"]),
                         ("tracklink", 0, "qvvs://srv:5555/7/first", False))
        self.assertEqual((out["title"], out["merchant"], out["error_url"], out["track_count"]),
                         ("My Shop", "Shop &amp; Co", None, 2))
        t = out["tracks"][0]
        self.assertEqual((t["url"], t["title"], t["genre"], t["action"], t["duration"], t["size"]),
                         ("qvvs://srv:5555/7/Song", "Té", "0", "buy", 1000, 77))
        self.assertEqual(t["proxy"], "dhttp://px/gate</proxy>srv:5555|7|Song")
        self.assertEqual(t["url_locator"], {"scheme": 2, "parsed": {
            "host": "srv", "port": 5555, "media_number": 7, "media_name": "Song", "proxy_url": "",
            "server_host": "", "server_port": 0}})
        self.assertEqual(t["proxy_locator"]["parsed"]["proxy_url"], "http://px:80/gate")
        self.assertEqual(t["proxy_locator"]["parsed"]["port"], 80)
        self.assertEqual(out["tracks"][1]["url_locator"], {"scheme": 4, "parsed": False})
        self.assertEqual((out["list"]["name"], out["list"]["count"]), ("My Shop", 2))
        self.assertEqual(out["list"]["entries"][0]["blob"], t["proxy"])
        with open(path, "rb") as f:
            self.assertEqual(f.read(), doc.encode("latin-1"), "trackinfo never wipes a document")

    def test_single_locator_error_url_and_refusals(self):
        out = self.info(self.write("one.qvv", "QVV://h:80/3/name\n"))
        self.assertEqual((out["single_locator"], out["track_count"], out["tracks"][0]["url"]),
                         (True, 1, "QVV://h:80/3/name"))
        self.assertEqual(out["tracks"][0]["url_locator"]["parsed"]["media_name"], "name")
        out = self.info(self.write("err.qvv", 'qvv://h:1/2/n\n<qvvl version="1.0">\n<error_url>http://e/x</error_url>\n'))
        self.assertEqual((out["error_url"], out["track_count"], out["tracks"][0]["url"]), ("http://e/x", 1, "http://e/x"))
        for doc in ("", "not a locator\n", 'qvv://h:1/2/n\n<qvvl version="1.1">\n'):
            self.assertEqual(self.info(self.write("bad.qvv", doc)), {"path": os.path.join(self.folder.name, "bad.qvv"),
                                                                     "kind": "tracklink", "result": 1})

    def test_bookmark_store_records_lookups_and_damaged_tails(self):
        def record(position, name):
            return struct.pack("<ii", position, len(name)) + name
        good = (record(1500, b"/music/A.qv1") + record(-3, b"") + record(2 ** 31 - 1, b"caf\xe9 | \x80.mp3")
                + record(42, b"/MUSIC/a.QV1"))
        out = self.info(self.write("QVBookmarks.BMK", good))
        self.assertEqual((out["kind"], out["result"], out["trailing_bytes"]), ("bookmarks", 0, 0))
        self.assertEqual(out["records"], [
            {"name": "/music/A.qv1", "position": 1500, "lookup": 1500},
            {"name": "", "position": -3, "lookup": -3},
            {"name": "café | €.mp3", "position": 2 ** 31 - 1, "lookup": 2 ** 31 - 1},
            # A name in another case is another file's (neither file is there to be one).
            {"name": "/MUSIC/a.QV1", "position": 42, "lookup": 42}])
        tails = {"cut head": b"\x01\x02\x03", "negative length": struct.pack("<ii", 7, -1) + b"hidden",
                 "length past the end": struct.pack("<ii", 7, 100) + b"short"}
        for what, tail in tails.items():
            path = self.write("damaged.bmk", good + tail)
            out = self.info(path)
            self.assertEqual((out["result"], len(out["records"]), out["trailing_bytes"]), (0, 4, len(tail)), what)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), good + tail, "trackinfo changes no store")
        empty = self.info(self.write("empty.bmk", b""))
        self.assertEqual((empty["result"], empty["records"], empty["trailing_bytes"]), (0, [], 0))
        missing = os.path.join(self.folder.name, "missing.bmk")
        self.assertEqual(self.info(missing), {"path": missing, "kind": "bookmarks", "result": 1})
        self.assertFalse(os.path.exists(missing))


class ReadOnly(unittest.TestCase):
    """trackinfo describes files and never writes one, whatever it is given."""

    def test_every_fixture_under_a_read_only_copy_is_left_as_it_was(self):
        with tempfile.TemporaryDirectory() as folder:
            root = os.path.join(folder, "data")
            shutil.copytree(DATA, root)
            # A song list of the oldest format: the player converts it when it loads it.
            wav = os.path.join(root, "wav", sorted(os.listdir(os.path.join(root, "wav")))[0]).encode()
            with open(os.path.join(root, "oldest.qsl"), "wb") as f:
                f.write(b"Old".ljust(40, b"\0") + b"slst" + struct.pack("<I", 2) +
                        struct.pack("<I", len(wav)) + wav + struct.pack("<I", 8) + b"/nowhere")
            files = sorted(os.path.join(d, n) for d, _, names in os.walk(root) for n in names)

            def digests():
                found = sorted(os.path.join(d, n) for d, _, names in os.walk(root) for n in names)
                out = {}
                for path in found:
                    with open(path, "rb") as f:
                        out[path] = (hashlib.sha256(f.read()).hexdigest(), os.stat(path).st_mtime_ns)
                return out

            for d, _, names in os.walk(root):
                for n in names:
                    os.chmod(os.path.join(d, n), stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
            try:
                before = digests()
                done = subprocess.run([TRACKINFO, *files], capture_output=True, timeout=300)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(len(done.stdout.decode("utf-8").splitlines()), len(files))
                after = digests()
            finally:
                for d, _, names in os.walk(root):
                    for n in names:
                        os.chmod(os.path.join(d, n), stat.S_IRUSR | stat.S_IWUSR)
            self.assertEqual(sorted(after), sorted(before), "no file is made or removed")
            changed = [path for path in before if before[path] != after[path]]
            self.assertEqual(changed, [], "trackinfo changed files")
            old = json.loads(subprocess.run([TRACKINFO, os.path.join(root, "oldest.qsl")], capture_output=True,
                                            timeout=60).stdout.decode("utf-8"))
            self.assertEqual((old["result"], old["count"], old["name"]), (0, 2, "Old"))


if __name__ == "__main__":
    TRACKINFO = sys.argv.pop(1)
    unittest.main()
