#!/usr/bin/env python3
"""The buffered debug log is complete however a run ends: a probe that gathers thousands of lines and
leaves by each road, and the real binary's normal end, failing commands and out-of-memory exit, each
against the same run with the log written line by line; rotation at the configured size."""
import os
import re
import subprocess
import tempfile
import e2ecase

import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

BIN = os.path.abspath(os.environ.get("RAV_BIN", simhost.BIN))
STAMP = re.compile(rb"^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d\.\d{3} \d{4} : ", re.M)
BLOCK = 32768  # bytes of one buffered block; the file gets an empty line after each


# An address a line logs ("pdListPtr_=f5c04cb0"): it differs from run to run.
ADDRESS = re.compile(rb"(Ptr_?=)[0-9a-f]+")


def masked(text):
    """The log's bytes with every time stamp and logged address replaced by the same text."""
    return ADDRESS.sub(rb"\1ADDR", STAMP.sub(b"T : ", text))


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Folder(e2ecase.Case):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ravcli-logroads-")
        self.cwd = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, *names):
        return os.path.join(self.cwd, *names)


class ProbeRoads(Folder):
    """Roads a whole run cannot be steered onto: leaving main without releasing the log, exit() from
    a nested call, an allocation that fails. Each log equals the one of a run that releases it."""

    LINES = 9000  # about 500 KB: written blocks, gathered blocks and a partial one at the end

    def probe(self, road, code):
        folder = os.path.join(self.cwd, road)
        os.mkdir(folder)
        env = dict(os.environ, ASAN_OPTIONS=simhost.asan_options("detect_leaks=1:allocator_may_return_null=1"))
        done = simhost.finished_process(subprocess.run([os.path.join(BIN, "exit_probe"), road, str(self.LINES)], cwd=folder, env=env,
                                                       stdin=subprocess.DEVNULL, capture_output=True, timeout=120))
        self.assertEqual(done.returncode, code, done.stderr[-500:])
        return masked(read(os.path.join(folder, "ravcli.log")))

    def test_every_road_writes_the_whole_log(self):
        reference = self.probe("release", 0)
        numbers = [int(n) for n in re.findall(rb"^T : probe line (\d+)", reference, re.M)]
        self.assertEqual(numbers, list(range(self.LINES)))
        self.assertTrue(reference.endswith(b"\n\n"))
        self.assertGreater(reference.count(b"\n\n"), len(reference) // BLOCK)
        for road, code in (("normal", 0), ("exit", 4), ("oom", 1)):
            with self.subTest(road=road):
                self.assertEqual(self.probe(road, code), reference)


class BinaryRoads(Folder):
    """The real binary, buffered (no configuration file) and line by line (a configuration file
    that sets nothing): the same lines, the buffered one with an empty line ending each block."""

    def host(self):
        drives = [simhost.drive(d, d, enclosure=252, state="online" if d < 8 else "unconfiguredGood")
                  for d in range(40)]
        first = simhost.controller(0, drives=drives, enclosures=[simhost.enclosure(252, slots=40)],
                                   arrays=[simhost.array(0, range(8))],
                                   logical_drives=[simhost.logical_drive(0, 0, primary=5)])
        second = simhost.controller(1, bus=0x5E, drives=[simhost.drive(d, d, enclosure=252) for d in range(24)],
                                    enclosures=[simhost.enclosure(252, slots=24)])
        return simhost.host(first, second)

    def ravcli(self, folder, words, state, env=()):
        os.makedirs(folder, exist_ok=True)
        state_path = os.path.join(folder, "state.json")
        simhost.write_state(state_path, state)
        driver = os.path.join(folder, "driver.json")
        simhost.write_state(driver, simhost.NO_ADAPTERS)
        environment = dict(os.environ, QUARRIX_SIM_STATE=state_path, QXDRV_SIM_STATE=driver,
                           ASAN_OPTIONS=simhost.asan_options("detect_leaks=0"))
        environment.update(env)
        return simhost.finished_process(subprocess.run([os.path.join(BIN, "ravcli")] + words, cwd=folder, env=environment,
                                                       stdin=subprocess.DEVNULL, capture_output=True, timeout=120))

    def both(self, name, words, state, env=()):
        """(buffered log, line-by-line log, buffered run, line-by-line run), time stamps masked."""
        buffered = self.ravcli(self.path(name, "buffered"), words, state, env)
        immediate_dir = self.path(name, "immediate")
        os.makedirs(immediate_dir)
        with open(os.path.join(immediate_dir, "ravcliconf.ini"), "w") as f:
            f.write("# no settings\n")
        immediate = self.ravcli(immediate_dir, words, state, env)
        return (masked(read(self.path(name, "buffered", "ravcli.log"))),
                masked(read(os.path.join(immediate_dir, "ravcli.log"))), buffered, immediate)

    def assertSameLines(self, buffered, immediate):
        """`buffered` is `immediate` with one empty line after each block of under 32 KB."""
        self.assertTrue(buffered.endswith(b"\n\n"), buffered[-200:])
        lines = immediate.split(b"\n")[:-1]
        at, block = 0, 0
        for line in buffered.split(b"\n")[:-1]:
            if at < len(lines) and line == lines[at]:
                at += 1
                block += len(line) + 1
                continue
            self.assertEqual(line, b"", "line %d of the line-by-line log: %r" % (at, lines[at:at + 1]))
            self.assertLess(block, BLOCK)
            block = 0
        self.assertEqual(at, len(lines), "lines missing from the buffered log")
        self.assertEqual(block, 0)

    def test_normal_and_failing_runs(self):
        cases = (
            ("report of every controller", ["/call", "show", "all", "J"], 0),
            ("controller that does not exist", ["/c5", "show", "J"], None),
            ("words no grammar takes", ["bogus", "words"], None),
        )
        for name, words, code in cases:
            with self.subTest(name):
                buffered, immediate, run, _ = self.both(name, words, self.host())
                if code is None:
                    self.assertNotEqual(run.returncode, 0)
                else:
                    self.assertEqual(run.returncode, code, run.stderr[-500:])
                self.assertIn(b"CtMain::main command completed with retcode=", buffered)
                self.assertSameLines(buffered, immediate)
        self.assertGreater(len(buffered), 0)

    def test_out_of_memory_exit(self):
        with open(os.path.join(BIN, "ravcli"), "rb") as f:
            if b"__asan_init" not in f.read():
                self.skipTest("the allocation limit needs the sanitizer's allocator")
        # The library reads the state file whole: a file of 3 MiB (padded with blanks) cannot be read
        # when no allocation may exceed 1 MiB, which ends the run through the out-of-memory exit.
        text = simhost.json.dumps(self.host())
        padded = text[:-1] + " " * (3 << 20) + text[-1]
        limit = {"ASAN_OPTIONS": simhost.asan_options("detect_leaks=0:allocator_may_return_null=1:"
                                                      "max_allocation_size_mb=1")}
        buffered, immediate, run, _ = self.both("oom", ["/call", "show", "all", "J"], padded, limit)
        self.assertEqual(run.returncode, 1, run.stderr[-500:])
        self.assertIn(b"Not enough memory to continue.", run.stdout)
        self.assertIn(b"CtMain::main processing for command=", buffered)
        self.assertSameLines(buffered, immediate)


class Rotation(BinaryRoads):
    def test_rotation_at_the_configured_size(self):
        cases = (
            ("default size reached", None, 3 << 20, True),
            ("default size not reached", None, (3 << 20) - 1, False),
            ("configured size reached", "ROTATELOGSIZE=64\n", 64 << 10, True),
            ("configured size not reached", "ROTATELOGSIZE=64\n", (64 << 10) - 1, False),
        )
        for name, config, size, rotated in cases:
            with self.subTest(name):
                folder = self.path(name)
                os.makedirs(folder)
                old = b"o" * (size - 1) + b"\n"
                with open(os.path.join(folder, "ravcli.log"), "wb") as f:
                    f.write(old)
                if config:
                    with open(os.path.join(folder, "ravcliconf.ini"), "w") as f:
                        f.write(config)
                run = self.ravcli(folder, ["/call", "show", "J"], self.host())
                self.assertEqual(run.returncode, 0, run.stderr[-500:])
                log = read(os.path.join(folder, "ravcli.log"))
                self.assertIn(b"CtMain::main command completed", log)
                if rotated:
                    self.assertEqual(read(os.path.join(folder, "ravcli.log.1")), old)
                    self.assertFalse(log.startswith(b"o"))
                else:
                    self.assertFalse(os.path.exists(os.path.join(folder, "ravcli.log.1")))
                    self.assertTrue(log.startswith(old))


if __name__ == "__main__":
    e2ecase.main()
