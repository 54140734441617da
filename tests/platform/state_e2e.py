"""The simulated host's state file: default host, concurrent runs, corrupt files, consumed fault counts."""

import fcntl
import json
import os
import re
import shutil
import stat
import struct
import tempfile
import termios
import time

import e2ecase

from simhost import (BUILTIN, DCMD, NO_ADAPTERS, OEM_INFO_GET, controller, drive, enclosure, fault, host, run, start,
                     write_state)

EVENT_GET_INFO = 0x01040100
DRIVE = re.compile(r"Drive /c0/e\d+/s\d+ :$")  # the head of one drive's section


class StateFile(e2ecase.Case):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="ravcli-state-")
        self.path = os.path.join(self.dir, "nested", "state.json")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_a_missing_file_is_created_from_the_default_host(self):
        result = run(["/c0", "show", "eventloginfo", "J"], state=BUILTIN, state_path=self.path)
        self.assertEqual(0, result.json()["Controllers"][0]["Command Status"]["Controller"])
        controllers = result.state["controllers"]
        self.assertGreaterEqual(len(controllers), 2)
        first = controllers[0]
        self.assertEqual(2, len(first["enclosures"]))
        self.assertEqual(38, len(first["drives"]))
        kinds = {(d["interface"], d["media"]) for d in first["drives"]}
        self.assertGreaterEqual(len(kinds), 4)
        # Every spare can replace a member of some drive group: same kind, at least as large.
        drives = {d["deviceId"]: d for d in first["drives"]}
        def covers(spare, member):
            return ((spare["interface"], spare["media"]) == (member["interface"], member["media"])
                    and spare["sizeBlocks"] >= member["sizeBlocks"])
        for spare in first["spares"]:
            self.assertTrue(any(covers(drives[spare["deviceId"]], drives[m["deviceId"]])
                                for group in first["arrays"] for m in group["drives"] if "deviceId" in m), spare)
        self.assertEqual("", result.stderr)

    def test_the_default_path_follows_xdg_state_home(self):
        env = {"XDG_STATE_HOME": self.dir, "QUARRIX_SIM_STATE": ""}
        result = run(["/c1", "show", "eventloginfo", "J"], env=env)
        self.assertEqual(1, result.json()["Controllers"][0]["Command Status"]["Controller"])
        self.assertTrue(os.path.exists(os.path.join(self.dir, "ravcli", "simhost.json")))

    def test_two_runs_at_once_both_keep_their_change(self):
        # Each run consumes one of the two single-use rules; a lost update would leave one unused.
        # The event-log information is read once a run (the OEM query twice: acceptance and check).
        rules = [fault(DCMD, opcode=EVENT_GET_INFO, status=251, count=1),
                 fault(DCMD, opcode=EVENT_GET_INFO, status=251, count=1)]
        os.makedirs(os.path.dirname(self.path))
        with open(self.path, "w") as f:
            json.dump(host(controller(10), faults=rules), f)
        runs = [start(["/c0", "show", "eventloginfo"], state_path=self.path) for _ in range(2)]
        results = [r.wait() for r in runs]
        for r in results:
            self.assertEqual(1, len([p for p in r.packets() if p.get("fault")]), r.trace)
        with open(self.path) as f:
            state = json.load(f)
        self.assertEqual([0, 0], [rule["count"] for rule in state["faults"]])

    def assert_refused(self, path, timeout=120):
        result = run(["/c0", "show", "eventloginfo"], state_path=path, timeout=timeout)
        lines = result.stderr.splitlines()
        self.assertEqual(1, len(lines), result.stderr[-2000:])
        self.assertIn(path, lines[0])
        # No controller takes a number: the command fails before anything is sent.
        self.assertIn("the controller numbers are uncertain", result.stdout)
        self.assertNotEqual(0, result.code)
        return lines[0]

    def test_a_corrupt_file_gives_one_line_and_stays_unchanged(self):
        # A consumed rule would make the run write the state back, were the file taken.
        consumed = b', "faults": [{"type": 6, "cmd": 3, "count": 9}]}'
        cases = {
            "not JSON": b'{"controllers": [ {"id": 0,\n',
            "invalid": b'{"controllers": [{"id": "zero"}]}\n',
            "not an object": b"[1, 2, 3]",
            # Writing it back would recurse once per level.
            "nested too deep": b'{"controllers": [{"id": 0, "x": ' + b"[" * 100000 + b"]" * 100000 + b"}]" + consumed,
            "too large": b'{"controllers": [{"id": 0}]' + consumed + b" " * (17 << 20),
            "id wider than 32 bits": b'{"controllers": [{"id": 0}, {"id": 4294967296}]}',
            "too many controllers": b'{"controllers": [' + b",".join(b'{"id": %d}' % i for i in range(300)) + b"]}",
            "an NAA id of other than 16 bytes": b'{"controllers": [{"id": 0, "drives": [{"deviceId": 0, "state": "online"}], '
                                                b'"arrays": [{"ref": 0, "drives": [{"deviceId": 0}]}], "logicalDrives": '
                                                b'[{"targetId": 0, "spans": [{"array": 0}], "naaId": "600605b0"}]}]}',
        }
        for name, content in cases.items():
            with self.subTest(name):
                path = os.path.join(self.dir, name.replace(" ", "_") + ".json")
                with open(path, "wb") as f:
                    f.write(content)
                self.assert_refused(path)
                with open(path, "rb") as f:
                    self.assertEqual(content, f.read())

    def test_a_state_path_that_is_no_regular_file_is_neither_read_nor_replaced(self):
        fifo = os.path.join(self.dir, "fifo.json")
        os.mkfifo(fifo)  # reading it would wait for a writer forever
        loop = os.path.join(self.dir, "loop.json")
        os.symlink(loop, loop)  # cannot be opened, yet is there: it must not be taken as missing
        folder = os.path.join(self.dir, "folder.json")
        os.mkdir(folder)
        for path, still in ((fifo, stat.S_ISFIFO), (loop, stat.S_ISLNK), (folder, stat.S_ISDIR)):
            with self.subTest(os.path.basename(path)):
                self.assert_refused(path, timeout=30)
                self.assertTrue(still(os.lstat(path).st_mode))

    def test_consumed_counts_persist_between_runs(self):
        state = host(controller(10), controller(20),
                     faults=[fault(DCMD, opcode=OEM_INFO_GET, ctrl=10, status=4, count=2)])
        first = run(["/c0", "show", "eventloginfo", "J"], state=state, state_path=self.path)
        self.assertEqual("Failure", first.json()["Controllers"][0]["Command Status"]["Status"])
        self.assertEqual(set(), {p["ctrl"] for p in first.packets() if p.get("opcode") == "0x01010000"})
        second = run(["/c0", "show", "eventloginfo", "J"], state_path=self.path)
        self.assertEqual({"10"}, {p["ctrl"] for p in second.packets() if p.get("opcode") == "0x01010000"})

    def test_a_run_rewrites_only_what_it_changed(self):
        drives = [drive(d, d) for d in range(4)]
        write_state(self.path, host(controller(10, drives=drives)))
        with open(self.path, "rb") as f:
            text = f.read()
        before = os.stat(self.path)
        result = run(["/c0", "show", "J"], state_path=self.path)
        self.assertEqual(0, result.code, result.stderr)
        after = os.stat(self.path)
        # Nothing changed: not written at all.
        self.assertEqual((before.st_ino, before.st_mtime_ns), (after.st_ino, after.st_mtime_ns))
        with open(self.path, "rb") as f:
            self.assertEqual(text, f.read())
        # A running clock: each run moves it, and only its lines change.
        state = json.loads(text)
        state["simClock"] = {"scale": 1}
        write_state(self.path, state)
        texts = []
        for _ in range(2):
            self.assertEqual(0, run(["/c0", "show", "J"], state_path=self.path).code)
            with open(self.path) as f:
                texts.append(f.read().splitlines())
        changed = [(a, b) for a, b in zip(*texts) if a != b]
        self.assertEqual(len(texts[0]), len(texts[1]))
        self.assertTrue(changed)
        for a, b in changed:
            self.assertEqual(a.split(":")[0], b.split(":")[0])
            self.assertRegex(a, r'^ *"(nowMs|realMs)": \d+,?$')

    def wait_for_full_pipe(self, started):
        """Until the run's standard output pipe, which nobody reads, is full: its writer then waits."""
        fd = started.process.stdout.fileno()
        capacity = fcntl.fcntl(fd, 1032)  # F_GETPIPE_SZ
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            waiting = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
            if waiting >= capacity:
                return
            self.assertIsNone(started.process.poll(), "the answer fit in the pipe: the case tests nothing")
            time.sleep(0.01)
        self.fail("the run never filled its pipe")

    def test_a_run_whose_answer_waits_for_its_reader_holds_up_no_other_run(self):
        # An answer well beyond the 64 KiB a pipe holds; both hosts shared, neither waited for.
        drives = [drive(d, d % 60, enclosure=1000 + d // 60) for d in range(120)]
        state = host(controller(10, drives=drives, enclosures=[enclosure(1000, slots=60), enclosure(1001, slots=60)]))
        driver = os.path.join(self.dir, "driver.json")
        write_state(driver, dict(NO_ADAPTERS, driver={"sleepPerMille": 0}))
        shared = {"QXDRV_SIM_STATE": driver}
        for words in (["/c0/eall/sall", "show", "all", "J"], ["/c0/eall/sall", "show", "all"]):
            with self.subTest(" ".join(words)):
                first = start(words, state=state, state_path=self.path, env=shared)
                self.wait_for_full_pipe(first)
                other = run(["/c0", "show", "J"], state_path=self.path,
                            env=dict(shared, QUARRIX_SIM_LOCK_WAIT="0", QXDRV_SIM_LOCK_WAIT="0"))
                self.assertEqual("", other.stderr)
                self.assertEqual(0, other.code)
                self.assertEqual("Success", other.json()["Controllers"][0]["Command Status"]["Status"])
                late = first.wait()
                self.assertEqual(0, late.code, late.stderr)
                if "J" in words:
                    answer = late.json()["Controllers"][0]
                    self.assertEqual("Success", answer["Command Status"]["Status"])
                    self.assertEqual(120, sum(1 for key in answer["Response Data"] if DRIVE.match(key + " :")))
                else:
                    self.assertEqual(120, sum(1 for line in late.stdout.splitlines() if DRIVE.match(line)))


if __name__ == "__main__":
    e2ecase.main()
