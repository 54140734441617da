#!/usr/bin/env python3
"""The files a run appends to, through the real binary: the debug log, the IT and IR3 libraries' logs
and the `logfile=` copy take only a regular file of the running user with a single link (anything
else under the name is never opened, written or rotated, and said once on standard error), and
rotations of parallel runs take turns under the lock beside the log."""
import os
import pwd
import re
import select
import stat
import subprocess
import tempfile

import e2ecase

import builtin_hosts
import simhost
from file_opens import OpenWatch

BIN = os.path.abspath(os.environ.get("RAV_BIN", "build/bin"))
NOBODY = pwd.getpwnam("nobody").pw_uid
# Past every writer's rotation size (3 MiB, and 100 MiB for the libraries at level 1), and sparse.
BIG = 101 << 20
HEAD = b"another user's log\n"

# writer, file name, the words of a run that writes it, the INI files it needs ({dir}: the folder)
WRITERS = (
    ("debug log", "ravcli.log", ["/c0", "show", "J"], {}),
    ("IT log", "quarrixdebugit.txt", ["/c2", "show", "J"], {"quarrixconfit.ini": "DEBUGLEVEL=1\nDEBUGDIR={dir}\n"}),
    ("IR3 log", "quarrixdebugir-3.txt", ["/c3", "show", "J"], {"quarrixconf.ini": "DEBUGLEVEL=1\nDEBUGDIR={dir}\n"}),
    ("log copy", "copy.txt", ["/c0", "show", "logfile=copy.txt"], {}),
)
PLANTS = ("fifo", "device", "other user", "second link")
# The plants only root can make: a device node, and a file given to another user.
ROOT_PLANTS = {"device": "making a device node needs root", "other user": "giving a file to another user needs root"}
ROWS = [(w, p) for w in WRITERS for p in PLANTS]


class Folder(e2ecase.Case):
    def setUp(self):
        self.cwd = self.scratch("ravcli-logfiles-")
        simhost.write_state(self.path("state.json"), builtin_hosts.builtin_2026_host_text())
        simhost.write_state(self.path("driver.json"), simhost._with_clock(builtin_hosts.builtin_2026_driver()))
        # The IT library's log in a folder of its own, not the machine's /var/log.
        os.mkdir(self.path(simhost.IT_DEBUG_DIR))
        self.write(simhost.IT_INI, "DEBUGDIR=%s\n" % self.path(simhost.IT_DEBUG_DIR))

    def path(self, name):
        return os.path.join(self.cwd, name)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)

    def ravcli(self, words, state="state.json", driver="driver.json", cwd=None):
        env = dict(os.environ, QUARRIX_SIM_STATE=self.path(state), QXDRV_SIM_STATE=self.path(driver))
        env.setdefault("ASAN_OPTIONS", simhost.SUITE_ASAN_OPTIONS)
        return [os.path.join(BIN, "ravcli")] + list(words), dict(cwd=cwd or self.cwd, env=env,
                                                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                                                  stderr=subprocess.PIPE)

    def run_once(self, words):
        argv, opts = self.ravcli(words)
        done = simhost.finished_process(subprocess.run(argv, timeout=60, **opts))
        return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


class LeftAlone(Folder):
    shards = 3

    @e2ecase.cases(ROWS, key=lambda row: "%s %s" % (row[0][0], row[1]))
    def test_a_log_that_is_not_the_runs_own_is_never_opened_written_or_rotated(self, writer, plant):
        what, name, words, inis = writer
        if plant in ROOT_PLANTS and os.geteuid() != 0:
            self.skipTest(ROOT_PLANTS[plant])
        for ini, text in inis.items():
            self.write(ini, text.format(dir=self.cwd))
        log = self.path(name)
        reader = watch = None
        if plant == "device":
            os.mknod(log, 0o600 | stat.S_IFCHR, os.makedev(1, 3))
            watch = OpenWatch(log)
            self.addCleanup(watch.close)
        elif plant == "fifo":
            os.mkfifo(log)
            # A reader that waits: a writer's open would wake it (the FIFO hangs up once it leaves).
            reader = os.open(log, os.O_RDONLY | os.O_NONBLOCK)
            self.addCleanup(os.close, reader)
        else:
            with open(log, "wb") as f:
                f.write(HEAD)
                f.truncate(BIG)
            if plant == "other user":
                os.chown(log, NOBODY, NOBODY)
                os.chmod(log, 0o444)
            else:
                os.link(log, self.path("twin"))
        code, out, err = self.run_once(words)
        if what == "log copy":
            self.expect("the copy is refused", "Could not generate log file" in out, True)
            self.check("and fails the command", code != 0, code)
        else:
            self.expect("exit status", code, 0)
            self.expect("said once on standard error", err.count(name + " "), 1)
        if watch is not None:
            self.expect("the device was never opened", watch.opens(), 0)
        elif reader is not None:
            polled = select.poll()
            polled.register(reader, select.POLLIN)
            self.expect("the FIFO was never opened", polled.poll(0), [])
        else:
            self.expect("size", os.path.getsize(log), BIG)
            with open(log, "rb") as f:
                self.expect("content", f.read(len(HEAD) + 1), HEAD + b"\0")
        self.expect("nothing rotated", sorted(n for n in os.listdir(self.cwd) if n.startswith(name + ".")), [])

    @e2ecase.cases(WRITERS, key=lambda row: row[0])
    def test_the_runs_own_log_is_appended_to(self, what, name, words, inis):
        for ini, text in inis.items():
            self.write(ini, text.format(dir=self.cwd))
        with open(self.path(name), "wb") as f:
            f.write(HEAD)
        code, _, err = self.run_once(words)
        self.expect("exit status", code, 0)
        self.expect("nothing said", err, "")
        with open(self.path(name), "rb") as f:
            text = f.read()
        self.check("appended", text.startswith(HEAD) and len(text) > len(HEAD), text[:200])


class ParallelRotation(Folder):
    RUNS, AT_ONCE = 60, 20

    def test_runs_started_together_lose_no_generation(self):
        # Every start rotates, and 99 generations hold all the runs' logs.
        self.write("ravcliconf.ini", "DEBUGLEVEL=10\nROTATELOGSIZE=0\nROTATELOGCOUNT=99\n")
        # Hosts of their own: runs on one host take turns for all of their run.
        for n in range(self.RUNS):
            simhost.write_state(self.path("state%d.json" % n), builtin_hosts.builtin_2026_host_text())
            simhost.write_state(self.path("driver%d.json" % n), simhost.NO_ADAPTERS)
        for first in range(0, self.RUNS, self.AT_ONCE):
            started = []
            for n in range(first, first + self.AT_ONCE):
                argv, opts = self.ravcli(["/c0/v%d" % n, "show"], state="state%d.json" % n, driver="driver%d.json" % n)
                started.append((argv, subprocess.Popen(argv, **opts)))
            for argv, p in started:
                out, err = p.communicate(timeout=120)
                simhost.finished_process(subprocess.CompletedProcess(argv, p.returncode, out, err))
                self.expect("nothing said", err, b"")
        found = {}
        for name in os.listdir(self.cwd):
            if name == "ravcli.log" or name.startswith("ravcli.log."):
                with open(self.path(name), "rb") as f:
                    text = f.read()
                for n in re.findall(rb"command=/ c 0/ v (\d+) show", text):
                    found.setdefault(int(n), []).append(name)
        self.expect("runs whose log is missing", [n for n in range(self.RUNS) if n not in found], [])
        self.expect("runs found in two generations", {n: f for n, f in found.items() if len(f) > 1}, {})
        self.expect("left beside the logs", sorted(n for n in os.listdir(self.cwd)
                                                  if n.startswith("ravcli.log") and not n[11:].isdigit()),
                    ["ravcli.log", "ravcli.log.lock"])
        self.expect("the lock's mode", os.stat(self.path("ravcli.log.lock")).st_mode & 0o777, 0o600)

    @e2ecase.cases([("count 3", 3), ("count 1", 1)])
    def test_the_generation_a_rotation_drops_is_gone_when_the_run_ends(self, _, count):
        self.write("ravcliconf.ini", "ROTATELOGSIZE=0\nROTATELOGCOUNT=%d\n" % count)
        names = ["ravcli.log"] + ["ravcli.log.%d" % g for g in range(1, count + 1)]
        for name in names:
            self.write(name, "was %s\n" % name)
        argv, opts = self.ravcli(["/c0", "show", "J"])
        done = simhost.finished_process(subprocess.run(argv, timeout=60, **opts))
        self.expect("exit status", done.returncode, 0)
        # Each generation moved up by one; the oldest is gone, and nothing is left aside.
        for older, newer in zip(names, names[1:]):
            with open(self.path(newer)) as f:
                self.expect(newer, f.read(), "was %s\n" % older)
        self.expect("the folder's logs", sorted(n for n in os.listdir(self.cwd) if n.startswith("ravcli.log")),
                    sorted(names + ["ravcli.log.lock"]))


if __name__ == "__main__":
    e2ecase.main()
