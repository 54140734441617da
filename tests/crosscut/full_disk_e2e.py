#!/usr/bin/env python3
"""Files written on a full file system, through the real binary: a write, flush or close that fails
answers Failure with a non-zero exit and names the file and the reason on standard error; a file
the run created is left only when it keeps what the command wrote before the failure (the event
logs); a file that is replaced keeps its owner and mode. The flush and close of the appending
writers also on a build whose file service fails them, where no file system can be mounted."""
import os
import stat
import subprocess
import sys
import tempfile

import e2ecase
import simhost as sh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from user_files_e2e import WRITERS, raid_host, driver  # noqa: E402

# No case here reads a trace: the runs write none.
sh.TRACED = False

NO_SPACE = "No space left on device"
PAGE = 4096


def event_host(count):
    """raid_host() with `count` events of long texts and as many bad-media records."""
    state = raid_host()
    records = [sh.event(code=0x71, description="event %d %s" % (i, "x" * 150)) for i in range(count)]
    records += [sh.event(code=0x21F, arg_type=51, data=bytes(64)) for _ in range(count)]
    state["controllers"][0].update(sh.events(*records))
    return state


class FullDisk(e2ecase.Case):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rav_fulldisk_")
        self.addCleanup(sh.shutil.rmtree, self.dir, True)
        self.mnt = os.path.join(self.dir, "mnt")
        os.mkdir(self.mnt)
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", self.mnt], capture_output=True,
                           text=True)
        if r.returncode != 0:
            self.skipTest("a small tmpfs cannot be mounted here: %s" % r.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", "-l", self.mnt])
        self.filler = os.path.join(self.mnt, "filler")

    def fill(self, room=0):
        """Fills the file system, leaving `room` bytes (whole pages) free."""
        with open(self.filler, "ab", buffering=0) as f:
            try:
                while True:
                    f.write(b"\0" * PAGE)
            except OSError:
                pass
        os.truncate(self.filler, max(0, (os.path.getsize(self.filler) // PAGE) * PAGE - room))

    def files(self):
        return sorted(n for n in os.listdir(self.mnt) if n != "filler")

    def assert_failed(self, r, path, json_out=True):
        self.assertNotEqual(0, r.code, r.stdout[-600:])
        self.assertGreater(r.code, 0, "killed by a signal")
        if json_out:
            self.assertEqual("Failure", r.json()["Controllers"][0]["Command Status"]["Status"])
        line = [x for x in r.stderr.splitlines() if path in x]
        self.assertTrue(line and NO_SPACE in line[0], r.stderr[-600:])

    @e2ecase.cases([("events", "/c0 show events file={f} J", "handleSuboption failed"),
                    ("latest events", "/c0 show events type=latest=5 file={f} J", "Latest failed"),
                    ("bad-media log", "/c0 show pdfailevents file={f} J", "GetEventLog failed")])
    def test_an_event_log_that_finds_no_room_fails_and_is_not_left_empty(self, what, words, text):
        self.fill()
        path = os.path.join(self.mnt, "ev.txt")
        r = sh.run(words.format(f=path).split(), state=event_host(40))
        self.assert_failed(r, path)
        rows = r.json()["Controllers"][0]["Command Status"]["Detailed Status"]
        self.assertEqual(text, rows[0]["ErrMsg"])
        self.assertEqual([], self.files())

    def test_an_event_log_keeps_the_records_written_before_the_disk_filled(self):
        self.fill(room=PAGE)
        path = os.path.join(self.mnt, "ev.txt")
        r = sh.run(["/c0", "show", "events", "file=" + path, "J"], state=event_host(200))
        self.assert_failed(r, path)
        with open(path) as f:
            kept = f.read()
        self.assertTrue(kept.startswith("\nAdapter: 0 - Number of Events : 400\n"), kept[:200])
        self.assertIn("event 0 ", kept)

    def test_a_log_file_copy_that_finds_no_room_fails_and_leaves_no_file(self):
        self.fill()
        path = os.path.join(self.mnt, "log.txt")
        r = sh.run(["/c0", "show", "logfile=" + path], state=raid_host())
        self.assert_failed(r, path, json_out=False)
        self.assertEqual([], self.files())

    @e2ecase.cases([row[:3] for row in WRITERS if "events" not in row[1]])
    def test_a_whole_file_that_finds_no_room_fails_and_the_old_one_stays(self, what, words, family):
        subject = os.path.join(self.dir, "subject.txt")
        with open(subject, "w") as f:
            f.write("CN=sim\n")
        path = os.path.join(self.mnt, "out.bin")
        with open(path, "w") as f:
            f.write("old\n")
        self.fill()
        line = words.replace("{subject}", subject).replace("{f}", path).split() + ["J"]
        if family == "raid":
            r = sh.run(line, state=raid_host())
        else:
            r = sh.run(line, state=sh.host(), driver=driver(family))
        self.assert_failed(r, path)
        with open(path) as f:
            self.assertEqual("old\n", f.read())
        self.assertEqual(["out.bin"], self.files())


# The appending writers: (what, words with {f}, the ErrMsg of the refusal in J; None for the text-only
# log copy, whose lost output standard error reports at the end of the run).
APPENDERS = [("events", "/c0 show events file={f} J", "handleSuboption failed"),
             ("latest events", "/c0 show events type=latest=5 file={f} J", "Latest failed"),
             ("bad-media log", "/c0 show pdfailevents file={f} J", "GetEventLog failed"),
             ("log file copy", "/c0 show logfile={f}", None)]


class FailingFileService(e2ecase.Case):
    """The appending writers on the program built with a file service whose flush and close of the
    named file fail (tests/crosscut/failing_file_io.cpp): no file system to fill, no root needed."""

    @e2ecase.cases(APPENDERS)
    def test_a_flush_or_close_that_fails_fails_the_run_and_names_the_file_and_the_reason(self, what, words, errmsg):
        for calls, reason in (("flush", NO_SPACE), ("close", "Input/output error"), ("flush,close", NO_SPACE)):
            with self.subTest(calls=calls):
                work = tempfile.mkdtemp(prefix="rav_failingio_")
                self.addCleanup(sh.shutil.rmtree, work, True)
                path = os.path.join(work, "out.txt")
                r = sh.run(words.format(f=path).split(), state=event_host(3), program="ravcli_failing_io",
                           env={"RAV_FAILING_FILE": path, "RAV_FAILING_CALLS": calls})
                self.assertGreater(r.code, 0, r.stdout[-600:])
                if errmsg is not None:
                    status = r.json()["Controllers"][0]["Command Status"]
                    self.assertEqual(("Failure", errmsg), (status["Status"], status["Detailed Status"][0]["ErrMsg"]))
                lines = [x for x in r.stderr.splitlines() if path in x]
                self.assertEqual(1, len(lines), r.stderr[-600:])
                self.assertTrue(lines[0].endswith(path + ": " + reason), lines[0])


class Replaced(e2ecase.Case):
    @e2ecase.cases([row[:3] for row in WRITERS if "events" not in row[1]])
    def test_a_replaced_file_keeps_its_owner_and_mode(self, what, words, family):
        if os.geteuid() != 0:
            self.skipTest("giving the file another owner needs root")
        work = tempfile.mkdtemp(prefix="rav_replaced_")
        self.addCleanup(sh.shutil.rmtree, work, True)
        subject = os.path.join(work, "subject.txt")
        with open(subject, "w") as f:
            f.write("CN=sim\n")
        path = os.path.join(work, "out.bin")
        with open(path, "w") as f:
            f.write("an old file\n")
        os.chown(path, 1234, 4321)
        os.chmod(path, 0o640)
        line = words.replace("{subject}", subject).replace("{f}", path).split() + ["J"]
        if family == "raid":
            r = sh.run(line, state=raid_host())
        else:
            r = sh.run(line, state=sh.host(), driver=driver(family))
        self.assertEqual(0, r.code, r.stdout[-600:] + r.stderr[-300:])
        st = os.stat(path)
        self.assertEqual((1234, 4321, 0o640), (st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)))
        with open(path, "rb") as f:
            self.assertNotEqual(b"an old file\n", f.read())


if __name__ == "__main__":
    e2ecase.main()
