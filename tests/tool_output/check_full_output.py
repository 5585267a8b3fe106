#!/usr/bin/env python3
"""Runs each tool whose answer is its standard output with that output on a full file system:
a 64 KB tmpfs filled to the last block (mounted in a user and mount namespace of its own), or
/dev/full where no namespace can be made. Each must say so on standard error and exit non-zero;
the same run into a file that has room exits 0 with its output.
Usage: check_full_output.py --catalogue PATH --trackinfo PATH [--fptinfo PATH]"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
ROOT = os.path.join(HERE, "..", "..")
TOOLS = {}

# Mounts a 64 KB tmpfs at $1, fills it, then runs the rest with standard output on a new file
# there. 97: no tmpfs could be mounted.
FULL_TMPFS = ('mnt=$1; shift; mount -t tmpfs -o size=64k tmpfs "$mnt" 2>/dev/null || exit 97; '
              'cat /dev/zero > "$mnt/fill" 2>/dev/null; exec "$@" > "$mnt/out"')
NO_TMPFS = 97


def full_tmpfs_available():
    if shutil.which("unshare") is None:
        return False
    with tempfile.TemporaryDirectory() as mnt:
        run = subprocess.run(["unshare", "-rm", "sh", "-c", FULL_TMPFS, "sh", mnt, "true"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        return run.returncode == 0


class ToolOutput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tavoro-output-")
        cls.env = dict(os.environ, TAVORO_REGISTRY_DIR=os.path.join(cls.work, "registry"))
        cls.tmpfs = full_tmpfs_available()
        print("full output on", "a filled 64 KB tmpfs" if cls.tmpfs else "/dev/full", file=sys.stderr)
        songs = os.path.join(cls.work, "SongList")
        os.makedirs(songs)
        wav = os.path.join(cls.work, "tone.wav")
        shutil.copy(os.path.join(DATA, "wav", "sine_s16_stereo_44100.wav"), wav)
        added = subprocess.run([TOOLS["catalogue"], songs, "add", wav], env=cls.env, capture_output=True, timeout=60)
        assert added.returncode == 0, added.stderr
        cls.runs = [
            ("catalogue list", [TOOLS["catalogue"], songs, "list"]),
            ("trackinfo", [TOOLS["trackinfo"], wav, os.path.join(ROOT, "resources", "Welcome.qv1")]),
        ]
        if "fptinfo" in TOOLS:
            cls.runs.append(("fptinfo", [TOOLS["fptinfo"], os.path.join(ROOT, "resources", "faceplates", "TavoroMusicPlayer.fpt")]))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def run_full(self, command):
        if self.tmpfs:
            mnt = tempfile.mkdtemp(dir=self.work)
            return subprocess.run(["unshare", "-rm", "sh", "-c", FULL_TMPFS, "sh", mnt] + command, env=self.env,
                                  stderr=subprocess.PIPE, timeout=60)
        with open("/dev/full", "wb") as full:
            return subprocess.run(command, env=self.env, stdout=full, stderr=subprocess.PIPE, timeout=60)

    def test_output_that_has_room_is_written_and_the_tool_succeeds(self):
        for name, command in self.runs:
            with self.subTest(name):
                run = subprocess.run(command, env=self.env, capture_output=True, timeout=60)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertTrue(run.stdout, "the tool printed nothing")

    def test_output_on_a_full_disk_is_a_failure_said_on_standard_error(self):
        for name, command in self.runs:
            with self.subTest(name):
                run = self.run_full(command)
                self.assertNotEqual(run.returncode, NO_TMPFS if self.tmpfs else None)
                self.assertNotEqual(run.returncode, 0, "the tool said it succeeded")
                self.assertIn(b"cannot write standard output", run.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for tool in ("catalogue", "trackinfo", "fptinfo"):
        parser.add_argument("--" + tool)
    known, rest = parser.parse_known_args()
    TOOLS.update({k: v for k, v in vars(known).items() if v})
    unittest.main(argv=[sys.argv[0]] + rest)
