#!/usr/bin/env python3
"""The files a run appends to, through the real binary: the debug log, the IT and IR3 libraries' logs
and the `logfile=` copy take only a regular file of the running user with a single link (anything
else under the name is never opened, written or rotated, and said once on standard error), and
rotations of parallel runs take turns under the lock beside the log, also of a library log each run
keeps open between lines. A lock another run holds past
the wait, or a lock file that is not the run's own, costs no more than that wait: the log is appended
to unrotated, said once."""
import fcntl
import os
import pwd
import re
import select
import stat
import subprocess
import tempfile
import time

import e2ecase

import builtin_hosts
import simhost
from file_opens import OpenWatch

# No case here reads a trace: the runs write none.
simhost.TRACED = False

BIN = os.path.abspath(os.environ.get("RAV_BIN", "build/bin"))
# The frozen RAID host, its controllers starting no scheduled operation of their own during a run.
HOST = simhost.without_schedules(builtin_hosts.builtin_2026_host())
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
        simhost.write_state(self.path("state.json"), HOST)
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
            simhost.write_state(self.path("state%d.json" % n), HOST)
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


# The rotation's wait for a lock another run holds.
LOCK_WAIT = 5.0
# Every line of the IT library's log: the stamp right-aligned in 30 characters, the thread, the text.
IT_LINE = re.compile(rb"^ *\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d\.\d{3} \d{4} : \d+: \S.*$")


def it_ini(folder, rotate_kib=None, level=1):
    return "DEBUGLEVEL=%d\nDEBUGDIR=%s\n%s" % (level, folder,
                                              "" if rotate_kib is None else "ROTATELOGSIZE=%d\n" % rotate_kib)


def said_name(what, log):
    """The log as its writer names it: the debug log by its name in the working folder, a library's
    log by its path."""
    return os.path.basename(log) if what == "debug log" else log


def generations(folder, name):
    """The rotated generations of `name` in `folder`: their numbers, in order."""
    found = []
    for entry in os.listdir(folder):
        if entry.startswith(name + ".") and entry[len(name) + 1:].isdigit():
            found.append(int(entry[len(name) + 1:]))
    return sorted(found)


# A log due for rotation at every run or line: its writer, its name, what makes it due, a run that writes it.
#   (what, log name, {file: text} ({dir}: the folder), the log's old text, the words of a run)
DUE = (
    ("debug log", "ravcli.log", {"ravcliconf.ini": "DEBUGLEVEL=10\nROTATELOGSIZE=0\n"}, b"old\n", ["/c0", "show", "J"]),
    ("IT log", "quarrixdebugit.txt", {simhost.IT_INI: "DEBUGLEVEL=1\nROTATELOGSIZE=1\nDEBUGDIR={dir}\n"},
     b"old\n" * 512, ["/c2", "show", "J"]),
    ("IR3 log", "quarrixdebugir-3.txt", {"quarrixconf.ini": "DEBUGLEVEL=1\nDEBUGDIR={dir}\n"}, None,
     ["/c3", "show", "J"]),
)


class LockedOut(Folder):
    """Runs whose log is due for rotation while another run holds its lock, or whose lock file is
    refused."""
    shards = 3

    def prepare(self, folder, writer):
        """`folder` (made) holds its own hosts, an IT INI keeping that log in it, and the writer's log
        due for rotation; the log's path and old bytes."""
        what, name, files, old, _ = writer
        os.makedirs(folder, exist_ok=True)
        simhost.write_state(os.path.join(folder, "state.json"), HOST)
        simhost.write_state(os.path.join(folder, "driver.json"),
                            simhost._with_clock(builtin_hosts.builtin_2026_driver()))
        with open(os.path.join(folder, simhost.IT_INI), "w") as f:
            f.write(it_ini(folder, level=0))
        for ini, text in files.items():
            with open(os.path.join(folder, ini), "w") as f:
                f.write(text.format(dir=folder))
        log = os.path.join(folder, name)
        with open(log, "wb") as f:
            f.write(old or HEAD)
            if old is None:
                f.truncate(BIG)  # past the IR3 library's fixed 100 MiB
        os.chmod(log, 0o600)
        return log, old or HEAD

    def start(self, folder, words):
        argv, opts = self.ravcli(words, state=os.path.join(folder, "state.json"),
                                 driver=os.path.join(folder, "driver.json"), cwd=folder)
        return argv, subprocess.Popen(argv, **opts)

    def finish(self, argv, p, timeout=14):
        try:
            out, err = p.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            p.kill()
            out, err = p.communicate()
            self.fail_case("`%s` still ran after %d s" % (" ".join(argv[1:]), timeout))
        simhost.finished_process(subprocess.CompletedProcess(argv, p.returncode, out, err))
        return p.returncode, err.decode("utf-8", "replace")

    def hold(self, path):
        """Holds the lock file at path (created 0600) until the test ends; its descriptor."""
        fd = os.open(path, os.O_RDONLY | os.O_CREAT, 0o600)
        self.addCleanup(os.close, fd)
        fcntl.flock(fd, fcntl.LOCK_EX)
        return fd

    def expect_unrotated(self, what, log, old):
        with open(log, "rb") as f:
            head = f.read(len(old) + 1)
        self.check("%s: appended to" % what, head.startswith(old) and len(head) > len(old)
                   and os.path.getsize(log) > len(old), head[:80])
        self.expect("%s: not rotated" % what, generations(os.path.dirname(log), os.path.basename(log)), [])

    def test_a_held_lock_costs_one_wait_and_the_run_appends_unrotated(self):
        # Each folder's runs meet one held lock; all runs go at once, so the wait is paid once.
        runs = []
        for writer in DUE:
            what, name, _, _, words = writer
            folder = self.path(name)
            log, old = self.prepare(folder, writer)
            self.hold(log + ".lock")
            for n, w in enumerate([words] + ([["version"], ["help"]] if what == "debug log" else [])):
                if n:
                    folder = self.path("%s-%d" % (name, n))
                    self.prepare(folder, writer)
                    self.hold(os.path.join(folder, name + ".lock"))
                runs.append((what, os.path.join(folder, name), old, w, time.monotonic()) + self.start(folder, w))
        for what, log, old, words, began, argv, p in runs:
            case = "%s, %s" % (what, " ".join(words))
            code, err = self.finish(argv, p)
            took = time.monotonic() - began
            named = said_name(what, log)
            self.expect("%s: exit status" % case, code, 0)
            self.expect("%s: said once" % case, err, "%s: not rotated: another run holds %s.lock\n" % (named, named))
            self.check("%s: waited for the lock" % case, took >= LOCK_WAIT - 0.05, took)
            self.expect_unrotated(case, log, old)

    def test_a_lock_released_during_the_wait_is_taken_and_the_log_rotated(self):
        writer = DUE[0]
        folder = self.path("released")
        log, old = self.prepare(folder, writer)
        held = self.hold(log + ".lock")
        with OpenWatch(log + ".lock") as watch:
            argv, p = self.start(folder, ["/c0", "show", "J"])
            # Released once the run has opened the lock to try for it.
            select.select([watch.fd], [], [], 10)
            self.check("the run tried for the lock", watch.opens() > 0)
        fcntl.flock(held, fcntl.LOCK_UN)
        code, err = self.finish(argv, p)
        self.expect("exit status", code, 0)
        self.expect("nothing said", err, "")
        with open(log + ".1", "rb") as f:
            self.expect("the old log is generation 1", f.read(), old)

    @e2ecase.cases([(w, plant) for w in DUE[:2] for plant in ("mode 0644", "mode 0606", "fifo", "symbolic link",
                                                              "other user", "second link")],
                   key=lambda row: "%s %s" % (row[0][0], row[1]))
    def test_a_lock_file_that_is_not_the_runs_own_is_left_alone_and_said_once(self, writer, plant):
        what, name, _, _, words = writer
        folder = self.path("refused")
        log, old = self.prepare(folder, writer)
        lock = log + ".lock"
        if plant == "other user" and os.geteuid() != 0:
            self.skipTest("needs root to plant another user's file")
        if plant == "fifo":
            os.mkfifo(lock, 0o600)
            reason = "is not a regular file"
        elif plant == "symbolic link":
            with open(self.path("elsewhere"), "w"):
                pass
            os.chmod(self.path("elsewhere"), 0o600)
            os.symlink(self.path("elsewhere"), lock)
            reason = "is not a regular file"
        else:
            with open(lock, "w"):
                pass
            os.chmod(lock, int(plant[5:], 8) if plant.startswith("mode ") else 0o600)
            reason = "may be opened by group or others"
            if plant == "other user":
                os.chown(lock, NOBODY, NOBODY)
                reason = "is owned by another user"
            elif plant == "second link":
                os.link(lock, self.path("twin"))
                reason = "has more than one link"
        before = os.lstat(lock)
        code, err = self.finish(*self.start(folder, words))
        self.expect("exit status", code, 0)
        # The IT log is due at every line: said once all the same.
        named = said_name(what, log)
        self.expect("said once", err, "%s: not rotated: %s.lock %s\n" % (named, named, reason))
        self.expect_unrotated(what, log, old)
        after = os.lstat(lock)
        self.expect("the lock file left as it was", (after.st_mode, after.st_uid, after.st_ino),
                    (before.st_mode, before.st_uid, before.st_ino))


class ParallelItLog(Folder):
    """Runs started together append to one IT log and rotate it: no line is lost, and each generation
    is one rotation's."""
    RUNS, AT_ONCE, GENERATIONS = 16, 8, 4

    def start(self, n):
        argv, opts = self.ravcli(["/c2", "show", "J", "nolog"], state="state%d.json" % n, driver="driver%d.json" % n)
        return argv, subprocess.Popen(argv, **opts)

    def test_runs_started_together_lose_no_line_and_no_generation(self):
        for n in range(self.RUNS + 1):
            simhost.write_state(self.path("state%d.json" % n), HOST)
            simhost.write_state(self.path("driver%d.json" % n), simhost._with_clock(builtin_hosts.builtin_2026_driver()))
        log = self.path(simhost.IT_LOG)
        # One run alone: the lines and bytes each run writes.
        self.write(simhost.IT_INI, it_ini(self.cwd))
        argv, p = self.start(self.RUNS)
        out, err = p.communicate(timeout=60)
        simhost.finished_process(subprocess.CompletedProcess(argv, p.returncode, out, err))
        with open(log, "rb") as f:
            alone = f.read()
        lines = alone.count(b"\n")
        os.remove(log)
        # Rotated past a size that the runs together fill GENERATIONS times or so.
        kib = max(1, self.RUNS * len(alone) // (self.GENERATIONS + 1) // 1024)
        self.write(simhost.IT_INI, it_ini(self.cwd, rotate_kib=kib))
        for first in range(0, self.RUNS, self.AT_ONCE):
            started = [self.start(n) for n in range(first, first + self.AT_ONCE)]
            for argv, p in started:
                out, err = p.communicate(timeout=60)
                simhost.finished_process(subprocess.CompletedProcess(argv, p.returncode, out, err))
                self.expect("exit status", p.returncode, 0)
                self.expect("nothing said", err, b"")
        kept = generations(self.cwd, simhost.IT_LOG)
        self.check("rotated, and no generation dropped", 1 <= len(kept) <= 7, kept)
        self.expect("generations in a row", kept, list(range(1, len(kept) + 1)))
        found, torn = 0, []
        # A generation is rotated only once past the size, and holds little beyond it: the lines other
        # runs appended while it was being rotated.
        slack = self.AT_ONCE * 2 * 1024
        for name in [simhost.IT_LOG] + ["%s.%d" % (simhost.IT_LOG, g) for g in kept]:
            with open(self.path(name), "rb") as f:
                text = f.read()
            found += text.count(b"\n")
            torn += [line for line in text.split(b"\n")[:-1] if not IT_LINE.match(line)][:3]
            if name != simhost.IT_LOG:
                self.check("%s: one rotation's" % name, kib * 1024 < len(text) <= kib * 1024 + slack,
                           (len(text), kib * 1024))
        self.expect("lines", found, self.RUNS * lines)
        self.expect("torn lines", torn, [])


if __name__ == "__main__":
    e2ecase.main()
