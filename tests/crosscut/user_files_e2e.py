#!/usr/bin/env python3
"""Files named on the command line, through the real binary: every command that reads one refuses a
FIFO, a folder, /dev/zero behind a link, a missing and an empty file; every command that writes one
refuses a planted link and a FIFO and keeps an existing file's mode. Each refusal ends at once with a
non-zero exit and a message naming the file, asks the controller nothing beyond the controller check
of the command loop, and changes nothing outside the named file."""
import json
import os
import stat
import sys
import tempfile

import e2ecase
import simhost as sh

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "itadapters"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ir3"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "itflash"))
import it_e2e  # noqa: E402
import ir3_e2e  # noqa: E402
import itflash_images  # noqa: E402

# What the command loop asks a RAID-family controller before any command: the OEM id read of the
# detection, then the controller check (controller information, the model's refresh, the OEM id).
LOOP_DCMDS = [sh.OEM_INFO_GET, sh.CTRL_GET_INFO]
# The reads the controller check's model refresh may make: drive lists and records, the configuration.
CHECK_READS = {sh.OEM_INFO_GET, sh.CTRL_GET_INFO, 0x02010000, 0x02010100, sh.PD_GET_INFO, sh.CFG_READ}


def controller_check_only(test, dcmds):
    """Asserts that a run asked the controller nothing beyond the command loop's check."""
    test.assertEqual(LOOP_DCMDS, dcmds[:2])
    test.assertLessEqual(set(dcmds), CHECK_READS, [hex(d) for d in dcmds])
# A run that refuses in seconds has not waited on a FIFO.
QUICK = 30


def raid_host():
    """One controller with the features the file commands need: snapdumps, the debug queue, VPD, SPDM
    slots, an enclosure with drives, a VD and events."""
    drives = [sh.drive(i, i, state="online" if i < 2 else "unconfiguredGood") for i in range(4)]
    c = sh.controller(0, enclosures=[sh.enclosure()], drives=drives, arrays=[sh.array(0, [0, 1])],
                      logical_drives=[sh.logical_drive(0, 0, name="vd0")], snapdumps=[sh.snapdump(2, 100)],
                      **sh.events(sh.event(code=0x71, description="one event")))
    props = bytearray(64)
    props[36] = 0x10
    c["profile"].update(properties=props.hex(), snapdumpProps=bytes([3, 0, 0, 30] + [0] * 12).hex(),
                        securityPages={"slotGroups": 2, "slots": 4, "certificateAlgorithms": [
                            {"base": 0x11, "hash": 0x41}, {"base": 0x200, "hash": 0x01}]})
    c["profile"]["capabilities"] += ["supportSnapdump", "supportDebugQueue", "supportPlatformSecurity"]
    header = bytearray(192)
    header[20], header[24], header[28] = 8, 4, 2
    c["debugQueue"] = {"header": bytes(header).hex(), "data": bytes(range(16)).hex()}
    c["vpd"] = {"region0": bytes(range(256)).hex()}
    c["spdmSlots"] = {"1/2": {"chain": "3082aabb", "sealed": True}}
    return sh.host(c)


class Scratch(e2ecase.Case):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rav_userfiles_")
        self.addCleanup(sh.shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def bad_file(self, kind):
        """A file of the kind the reader must refuse, in a folder of its own; its path."""
        p = os.path.join(tempfile.mkdtemp(dir=self.dir), "image.bin")
        if kind == "FIFO":
            os.mkfifo(p)
        elif kind == "folder":
            os.mkdir(p)
        elif kind == "/dev/zero behind a link":
            os.symlink("/dev/zero", p)
        elif kind == "empty":
            open(p, "wb").close()
        return p

    def assert_refused(self, r, name):
        self.assertNotEqual(0, r.code, r.stdout[-600:])
        self.assertGreater(r.code, 0, "killed by a signal")
        self.assertIn(name, r.stdout + r.stderr, "no message names the file")
        for mark in ("AddressSanitizer", "LeakSanitizer", "runtime error:"):
            self.assertNotIn(mark, r.stderr)
        json.loads(r.stdout)


# (command, words with {f} for the file)
RAID_READERS = [
    ("show file", "show file={f}"),
    ("controller download", "/c0 download file={f}"),
    ("backup module download", "/c0 download file={f} fwtype=1"),
    ("gas gauge download", "/c0 download file={f} fwtype=2"),
    ("drive download", "/c0/e252/s0 download src={f}"),
    ("enclosure download", "/c0/e252 download src={f}"),
    ("configuration restore", "/c0 set config file={f}"),
    ("key token", "/c0 set securitykey file={f}"),
    ("certificate chain import", "/c0 import security spdm slotgroup=0 slot=1 file={f}"),
    ("subject of a signing request", "/c0 export security spdm slotgroup=0 slot=1 subject={f} file=csr.der"),
]
# On a host with one IT adapter (/c0), or an IT and an IR3 adapter (/c1 the IR3 one).
ADAPTER_READERS = [
    ("IT download", "it", "/c0 download file={f}"),
    ("IT PSoC download", "it", "/c0 download psoc file={f}"),
    ("IT option ROM download", "it", "/c0 download bios file={f}"),
    ("IT drive download", "it", "/c0/e0/s0 download src={f}"),
    ("IT enclosure download", "it", "/c0/e0 download src={f}"),
    ("IT VPD", "it", "/c0 set updatevpd file={f}"),
    ("IR3 download", "ir3", "/c1 download file={f}"),
    ("IR3 option ROM download", "ir3", "/c1 download bios file={f}"),
    ("IR3 drive download", "ir3", "/c1/e0/s0 download src={f}"),
]
READ_KINDS = ["FIFO", "folder", "/dev/zero behind a link", "missing", "empty"]


def driver(family):
    """The adapter host, its adapters holding a firmware image (with its NVDATA) to upload."""
    host = it_e2e.driver_host() if family == "it" else ir3_e2e.two_adapter_host(management=False)
    for a in host["adapters"]:
        a.setdefault("images", {})["1"] = bytes(itflash_images.signed((24, 0, 0, 1))).hex()
    return host


class Readers(Scratch):
    def adapter_run(self, words, family):
        """A run on the adapter host; (Run, driver trace lines, driver state after)."""
        trace = self.path("driver-trace.txt")
        if os.path.exists(trace):
            os.remove(trace)
        r = sh.run(words.split() + ["J"], state=sh.host(), driver=driver(family), env={"QXDRV_SIM_TRACE": trace},
                   timeout=QUICK)
        with open(trace) as f:
            return r, f.read().splitlines()

    shards = 8
    # What a command refused at its options (before its file) leaves in the driver trace, per family.
    baselines = {}

    def baseline(self, family):
        if family not in self.baselines:
            words = "/c0 download file=x forcehcb" if family == "it" else "/c1 download file=x forcehcb"
            r, Readers.baselines[family] = self.adapter_run(words, family)
            self.assertIn("ForceHCB", r.json()["Controllers"][0]["Command Status"]["Description"])
        return self.baselines[family]

    @e2ecase.cases([(command, words, kind) for command, words in RAID_READERS for kind in READ_KINDS],
                   key=lambda row: "%s %s" % (row[0], row[2]))
    def test_raid_readers_refuse_what_is_no_regular_file_with_content(self, command, words, kind):
        state = raid_host()
        f = self.bad_file(kind)
        r = sh.run(words.format(f=f).split() + ["J"], state=state, timeout=QUICK)
        self.assert_refused(r, f)
        if command == "show file":
            self.assertEqual(LOOP_DCMDS[:1], r.dcmds())
        else:
            controller_check_only(self, r.dcmds())
        self.assertEqual(state["controllers"], r.state["controllers"])

    @e2ecase.cases([(command, family, words, kind) for command, family, words in ADAPTER_READERS
                    for kind in READ_KINDS], key=lambda row: "%s %s" % (row[0], row[3]))
    def test_adapter_readers_refuse_what_is_no_regular_file_with_content(self, command, family, words, kind):
        baseline = self.baseline(family)
        f = self.bad_file(kind)
        r, trace = self.adapter_run(words.format(f=f), family)
        self.assert_refused(r, f)
        self.assertEqual(baseline, trace)


# (command, words with {f}, family): "raid" on raid_host(), "it" and "ir3" on the adapter hosts.
WRITERS = [
    ("snapdump", "/c0 get snapdump id=2 file={f}", "raid"),
    ("debug queue", "/c0 show dequeuelog file={f}", "raid"),
    ("configuration save", "/c0 get config file={f}", "raid"),
    ("VPD", "/c0 get vpd file={f}", "raid"),
    ("certificate chain", "/c0 get security spdm slotgroup=1 slot=2 file={f}", "raid"),
    ("signing request", "/c0 export security spdm slotgroup=0 slot=1 subject={subject} file={f}", "raid"),
    ("event log", "/c0 show events file={f}", "raid"),
    ("bad-media log", "/c0 show pdfailevents file={f}", "raid"),
    ("IT firmware image", "/c0 get firmware file={f}", "it"),
    ("IT NVDATA image", "/c0 get nvdata file={f}", "it"),
    ("IR3 firmware image", "/c1 get firmware file={f}", "ir3"),
]


class Writers(Scratch):
    shards = 4

    def run_writer(self, words, family):
        subject = self.path("subject.txt")
        with open(subject, "w") as f:
            f.write("CN=sim\n")
        line = words.replace("{subject}", subject)
        if family == "raid":
            state = raid_host()
            return sh.run(line.split() + ["J"], state=state, timeout=QUICK), state
        return sh.run(line.split() + ["J"], state=sh.host(), driver=driver(family), timeout=QUICK), None

    @e2ecase.cases([(command, words, family, kind) for command, words, family in WRITERS
                    for kind in ("planted link", "FIFO")], key=lambda row: "%s %s" % (row[0], row[3]))
    def test_a_planted_link_or_fifo_is_refused_and_nothing_is_asked_or_changed(self, command, words, family, kind):
        victim = self.path("victim")
        with open(victim, "w") as f:
            f.write("V\n")
        target = self.path("target")
        if kind == "FIFO":
            os.mkfifo(target)
        else:
            os.symlink(victim, target)
        r, state = self.run_writer(words.replace("{f}", target), family)
        self.assert_refused(r, target)
        with open(victim) as f:
            self.assertEqual("V\n", f.read())
        mode = os.lstat(target).st_mode
        self.assertTrue(stat.S_ISFIFO(mode) if kind == "FIFO" else stat.S_ISLNK(mode))
        if state is not None:
            controller_check_only(self, r.dcmds())
            self.assertEqual(state["controllers"], r.state["controllers"])
        self.assertEqual(["subject.txt", "target", "victim"], sorted(os.listdir(self.dir)))

    @e2ecase.cases(WRITERS)
    def test_an_existing_file_is_written_and_keeps_its_mode(self, command, words, family):
        # Empty, so that the logs appended to take it for a new one.
        target = self.path("out.bin")
        open(target, "w").close()
        os.chmod(target, 0o600)
        r, _ = self.run_writer(words.replace("{f}", target), family)
        self.assertEqual(0, r.code, r.stdout[-600:] + r.stderr[-300:])
        self.assertEqual(0o600, stat.S_IMODE(os.stat(target).st_mode))
        self.assertGreater(os.path.getsize(target), 0)
        self.assertEqual(["out.bin", "subject.txt"], sorted(os.listdir(self.dir)))


class Snapdumps(Scratch):
    def all_run(self, dumps, faults=()):
        c = raid_host()["controllers"][0]
        c["snapdumps"] = dumps
        started = sh.start("/c0 get snapdump id=all J".split(), state=sh.host(c, faults=list(faults)))
        started._cleanup = False
        r = started.wait(QUICK)
        self.addCleanup(sh.shutil.rmtree, started.workdir, True)
        return r, started.workdir

    def test_the_names_of_a_download_of_all_are_created_new_and_a_planted_one_is_refused(self):
        name = "snapdump_c0_id2_2023_07_04_09_05_03.zip"
        second = "snapdump_c0_id5_2023_07_04_09_05_03.zip"
        # A first run finds the folder empty; planted names are put in a second run's folder.
        r, work = self.all_run([sh.snapdump(2, 100), sh.snapdump(5, 40)])
        self.assertEqual(0, r.code, r.stdout)
        with open(os.path.join(work, name), "rb") as f:
            self.assertEqual(sh.snapdump_bytes(2, 100), f.read())

        victim = self.path("victim")
        with open(victim, "w") as f:
            f.write("V\n")
        c = raid_host()["controllers"][0]
        c["snapdumps"] = [sh.snapdump(2, 100), sh.snapdump(5, 40)]
        started = sh.start("/c0 get snapdump id=all J".split(), state=sh.host(c))
        os.symlink(victim, os.path.join(started.workdir, name))
        os.mkfifo(os.path.join(started.workdir, second))
        started._cleanup = False
        r = started.wait(QUICK)
        self.addCleanup(sh.shutil.rmtree, started.workdir, True)
        self.assertNotEqual(0, r.code)
        self.assertIn(name, r.stderr)
        with open(victim) as f:
            self.assertEqual("V\n", f.read())
        self.assertTrue(os.path.islink(os.path.join(started.workdir, name)))
        self.assertTrue(stat.S_ISFIFO(os.lstat(os.path.join(started.workdir, second)).st_mode))

    def test_a_snapdump_whose_download_fails_leaves_no_file(self):
        # A data read that returns nothing fails the first snapdump; the second is written.
        r, work = self.all_run([sh.snapdump(2, 100, replyLength=0), sh.snapdump(5, 40)])
        self.assertNotEqual(0, r.code)
        files = sorted(n for n in os.listdir(work) if n.startswith("snapdump_"))
        self.assertEqual(["snapdump_c0_id5_2023_07_04_09_05_03.zip"], files)


if __name__ == "__main__":
    e2ecase.main()
