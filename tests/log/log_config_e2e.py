#!/usr/bin/env python3
"""The debug log through the real binary: the configuration file's name and rotation limits, what
kinds of configuration file are read, masked secrets and escaped control characters."""
import os
import subprocess
import tempfile
import time

import e2ecase

import simhost
from classic_hosts import classic_driver

BIN = os.path.abspath(os.environ.get("RAV_BIN", "build/bin"))


class LogRun(e2ecase.Case):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.cwd = self.tmp.name
        self.state = os.path.join(self.cwd, "state.json")
        simhost.write_state(self.state, simhost.host(simhost.controller(0)))
        simhost.write_state(os.path.join(self.cwd, "qxdrvsim.json"), classic_driver())

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.cwd, name)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def ravcli(self, *words, timeout=30):
        env = dict(os.environ, ASAN_OPTIONS=simhost.asan_options("detect_leaks=0"), QUARRIX_SIM_STATE=self.state,
                   QUARRIX_SIM_TRACE=self.path("trace.txt"))
        done = simhost.finished_process(subprocess.run([os.path.join(BIN, "ravcli")] + list(words), cwd=self.cwd, env=env,
                                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                                       timeout=timeout))
        return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


class LogFileName(LogRun):
    def test_a_name_outside_the_working_directory_is_refused(self):
        outside = os.path.join(self.cwd, "x")
        os.mkdir(outside)
        target = os.path.join(outside, "f")
        for name in (target, "x/f", "..", "."):
            with open(target, "w") as f:
                f.write("keep")
            self.write("ravcliconf.ini", "LOGFILENAME=%s\nROTATELOGSIZE=0\nROTATELOGCOUNT=1\n" % name)
            code, _, err = self.ravcli("version")
            self.assertEqual(code, 0, name)
            self.assertEqual(err.count("\n"), 1, err)
            self.assertIn("LOGFILENAME", err)
            self.assertEqual(sorted(os.listdir(outside)), ["f"], name)
            with open(target) as f:
                self.assertEqual(f.read(), "keep", name)
            self.assertIn("Entering", self.read("ravcli.log"), name)

    def test_a_plain_name_is_used_and_rotated(self):
        self.write("own.log", "old")
        self.write("ravcliconf.ini", "LOGFILENAME=own.log\nROTATELOGSIZE=0\nROTATELOGCOUNT=1\n")
        code, _, err = self.ravcli("version")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(self.read("own.log.1"), "old")
        self.assertIn("Entering", self.read("own.log"))

    def test_a_huge_rotation_count_is_bounded(self):
        self.write("ravcli.log", "old")
        self.write("ravcliconf.ini", "ROTATELOGSIZE=0\nROTATELOGCOUNT=2147483647\n")
        started = time.monotonic()
        code, _, _ = self.ravcli("version")
        self.assertEqual(code, 0)
        self.assertLess(time.monotonic() - started, 20)
        self.assertEqual(self.read("ravcli.log.1"), "old")


class ConfigurationFileKinds(LogRun):
    def test_only_a_small_regular_file_is_read(self):
        settings = "DEBUGLEVEL=1\n"
        self.write("real.ini", settings)
        kinds = {
            "fifo": lambda p: os.mkfifo(p),
            "link to /dev/zero": lambda p: os.symlink("/dev/zero", p),
            "link to a regular file": lambda p: os.symlink(self.path("real.ini"), p),
            "too large": lambda p: self.write(p, "#" * 9000 + "\n" + settings),
            "folder": lambda p: os.mkdir(p),
        }
        for kind, make in kinds.items():
            conf = self.path("ravcliconf.ini")
            make(conf)
            code, _, err = self.ravcli("version", timeout=20)
            self.assertEqual(code, 0, kind)
            self.assertIn("ravcliconf.ini is not read", err, kind)
            # Not read: the default level 4 keeps the level-3 entering lines.
            self.assertIn("Entering VWCliRootCp", self.read("ravcli.log"), kind)
            os.remove(self.path("ravcli.log"))
            os.rmdir(conf) if kind == "folder" else os.remove(conf)
        self.write("ravcliconf.ini", settings)
        code, _, err = self.ravcli("version")
        self.assertEqual((code, err), (0, ""))
        self.assertNotIn("Entering VWCliRootCp", self.read("ravcli.log"))


class LoggedCommandLine(LogRun):
    def test_secrets_never_reach_the_log(self):
        lines = [
            ["/c0", "set", "\vsecuritykey=TopSecret1", "keyid=k1"],
            ["/c0", "set", "\fsecuritykey=TopSecret1", "keyid=k1"],
            ["/c0", "set", "\rsecuritykey=TopSecret1", "keyid=k1"],
            ["/c0", "set", "\nsecuritykey=TopSecret1", "keyid=k1"],
            ["/c0", "set", 'securitykey="Ab1"TopSecret1', "keyid=k1"],
            ["/c0", "set", "securitykey=TopSecret1", "keyid=k1"],
            ["/c0", "set", "SecurityKey", "=", "TopSecret1", "passphrase=TopSecret1"],
        ]
        for words in lines:
            self.ravcli(*words)
            log = self.read("ravcli.log")
            self.assertIn("processing for command=", log, words)
            self.assertNotIn("TopSecret1", log, words)
            self.assertNotIn("Ab1", log, words)
            os.remove(self.path("ravcli.log"))

    def test_a_line_break_in_an_argument_cannot_forge_a_log_line(self):
        forged = "Sat Jan  1 00:00:00.000 2000 : forged"
        self.ravcli("/c0", "show", "x\n" + forged, "\x1b[2J\t")
        log = self.read("ravcli.log")
        lines = log.split("\n")
        self.assertFalse([l for l in lines if l.startswith("Sat Jan")], log)
        command = [l for l in lines if "processing for command=" in l]
        self.assertEqual(len(command), 1, log)
        self.assertIn("x\\n" + forged + " \\x1B[2J\\t", command[0])


if __name__ == "__main__":
    e2ecase.main()
