#!/usr/bin/env python3
"""Files named on the command line, through the real binary: every command that reads one refuses a
FIFO, a folder, /dev/zero behind a link, a missing and an empty file, and follows a link to a regular
file; every command that writes one refuses a missing folder, a folder, a FIFO and a planted link,
and keeps an existing file's mode. Each refusal answers with the command's own text and exit status
(text and J alike), names the file and the reason in one line on standard error, asks the controller
nothing beyond what the command asks before its file, and changes nothing outside the named file."""
import json
import os
import re
import stat
import sys
import tempfile

import e2ecase
import simhost as sh
from file_opens import OpenWatch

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


# Reads a command makes before it looks at its file: the SPDM commands check the capability, page 50
# and the slot (security page 0) first.
MFG_EXT_PAGE_GET = 0x01400100
READS_BEFORE_FILE = {command: {MFG_EXT_PAGE_GET} for command in (
    "certificate chain import", "subject of a signing request", "certificate chain", "signing request")}


def controller_check_only(test, dcmds, command=None):
    """Asserts that a run asked the controller nothing beyond the command loop's check and the reads
    the command makes before its file."""
    test.assertEqual(LOOP_DCMDS, dcmds[:2])
    test.assertLessEqual(set(dcmds), CHECK_READS | READS_BEFORE_FILE.get(command, set()), [hex(d) for d in dcmds])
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
        """A file of the kind named, in a folder of its own; its path."""
        p = os.path.join(tempfile.mkdtemp(dir=self.dir), "image.bin")
        if kind == "FIFO":
            os.mkfifo(p)
        elif kind == "FIFO behind a link":
            os.mkfifo(p + ".fifo")
            os.symlink(p + ".fifo", p)
        elif kind == "folder":
            os.mkdir(p)
        elif kind == "/dev/zero behind a link":
            os.symlink("/dev/zero", p)
        elif kind == "empty":
            open(p, "wb").close()
        elif kind == "link to a file":
            with open(p + ".target", "wb") as f:
                f.write(b"\x01" * 128)
            os.symlink(p + ".target", p)
        elif kind == "missing folder":
            p = os.path.join(self.dir, "nosuchdir", "x.txt")
        return p

    def assert_refused(self, r, name, text, code, reason, on_stderr=False):
        """A refusal: the command's own text and exit status, and one line on standard error naming
        the file and the reason. A text on_stderr is a line of standard error, in J also the answer's."""
        for mark in ("AddressSanitizer", "LeakSanitizer", "runtime error:"):
            self.assertNotIn(mark, r.stderr)
        self.assertEqual(code, r.code, r.stdout[-600:])
        want = text.format(f=name, folder=os.path.dirname(name))
        if on_stderr:
            self.assertIn(want, r.stderr, r.stderr[-600:])
        if r.stdout.startswith("{"):
            # A JSON string holds the text as one line: no line end framing it, one blank for those inside.
            self.assertIn(re.sub(r"[\r\n]+", " ", want.strip("\r\n")), answer_texts(r), r.stdout[-600:])
        elif on_stderr:
            self.assertNotIn(want, r.stdout)
        else:
            self.assertIn(want, r.stdout)
        self.assertIn(REASONS[reason].format(f=name, folder=os.path.dirname(name)), r.stderr.splitlines(),
                      r.stderr[-600:])


# The line on standard error per kind of file.
REASONS = {"FIFO": "{f} is not a regular file", "FIFO behind a link": "{f} is not a regular file",
           "folder": "{f} is not a regular file",
           "/dev/zero behind a link": "{f} is not a regular file", "planted link": "{f} is not a regular file",
           "missing": "{f} does not exist", "empty": "{f} is empty",
           "missing folder": "{f}: the folder {folder} does not exist (No such file or directory)"}


def answer_texts(r):
    """The Description and every ErrMsg of a J answer (one JSON document)."""
    status = r.json()["Controllers"][0]["Command Status"]
    return [status.get("Description")] + [row.get("ErrMsg") for row in status.get("Detailed Status", [])]


# (command, words with {f} for the file, the answer to a file that is not there or not a regular file
# and its exit status, the answer to an empty one and its exit status; None: an empty file is read).
IMAGE_OPEN = "\nFile doesn't exists or not a regular file. Name {f}.\n\n"
RAID_READERS = [
    ("show file", "show file={f}", "Reading File failed", 255, "Reading File failed", 255),
    ("controller download", "/c0 download file={f}", "Failed to validate Image file {f}", 17,
     "The image file is invalid!!!", 255),
    ("backup module download", "/c0 download file={f} fwtype=1", "Image file {f} open failed", 255,
     "The image file is invalid!!!", 255),
    ("gas gauge download", "/c0 download file={f} fwtype=2", "Read File failed", 255, "Read File failed", 255),
    ("drive download", "/c0/e252/s0 download src={f}", "File open failed.", 255, "Empty File provided.", 255),
    ("enclosure download", "/c0/e252 download src={f}", "File open failed.", 255, "Empty File provided.", 255),
    ("configuration restore", "/c0 set config file={f}", "Adapter configuration Failed.", 255,
     "Adapter configuration Failed.", 255),
    ("key token", "/c0 set securitykey file={f}", "source file not found", 255, None, None),
    ("certificate chain import", "/c0 import security spdm slotgroup=0 slot=1 file={f}", "Failed to open the file", 255,
     "{f} is empty", 255),
    ("subject of a signing request", "/c0 export security spdm slotgroup=0 slot=1 subject={f} file=csr.der",
     "Subject file not found", 255, "{f} is empty", 255),
]
# On a host with one IT adapter (/c0), or an IT and an IR3 adapter (/c1 the IR3 one).
ADAPTER_READERS = [
    ("IT download", "it", "/c0 download file={f}", IMAGE_OPEN, 255, "File read failed.", 255),
    ("IT PSoC download", "it", "/c0 download psoc file={f}", IMAGE_OPEN, 255, "File read failed.", 255),
    ("IT option ROM download", "it", "/c0 download bios file={f}", IMAGE_OPEN, 255, "File read failed.", 255),
    ("IT drive download", "it", "/c0/e0/s0 download src={f}", "File not present", 255, "PD firmware download failed.",
     255),
    ("IT drive download mode E", "it", "/c0/e0/s0 download src={f} mode=e", "File not present", 255,
     "Mode E download failed.", 255),
    ("IT enclosure download", "it", "/c0/e0 download src={f}", "File not present", 255,
     "Expander firmware download failed.", 255),
    ("IT VPD", "it", "/c0 set updatevpd file={f}", "\nVPD: File does not exists or not a regular file. Name: {f}.\n",
     255, "Invalid VPD data.", 255),
    ("IR3 download", "ir3", "/c1 download file={f}", IMAGE_OPEN, 255, "File read failed.", 255),
    ("IR3 option ROM download", "ir3", "/c1 download bios file={f}", IMAGE_OPEN, 255, "File read failed.", 255),
    ("IR3 drive download", "ir3", "/c1/e0/s0 download src={f}", "File not present", 255,
     "PD firmware download failed.", 255),
]
READ_KINDS = ["FIFO", "FIFO behind a link", "folder", "/dev/zero behind a link", "missing", "empty"]


def watch_opens(kind, path):
    """A watch on the opens of a FIFO (also one behind a link), which a reader must refuse unopened:
    opening acts on some files (a device node, a FIFO's writer); None for the other kinds."""
    return OpenWatch(path) if kind.startswith("FIFO") else None


def assert_never_opened(test, watch):
    if watch is not None:
        test.assertEqual(0, watch.opens(), "the FIFO was opened")
        watch.close()


def driver(family):
    """The adapter host, its adapters holding a firmware image (with its NVDATA) to upload."""
    host = it_e2e.driver_host() if family == "it" else ir3_e2e.two_adapter_host(management=False)
    for a in host["adapters"]:
        a.setdefault("images", {})["1"] = bytes(itflash_images.signed((24, 0, 0, 1))).hex()
    return host


class Readers(Scratch):
    def adapter_run(self, words, family, json_out=True):
        """A run on the adapter host; (Run, driver trace lines, driver state after)."""
        trace = self.path("driver-trace.txt")
        if os.path.exists(trace):
            os.remove(trace)
        r = sh.run(words.split() + (["J"] if json_out else []), state=sh.host(), driver=driver(family),
                   env={"QXDRV_SIM_TRACE": trace}, timeout=QUICK)
        with open(trace) as f:
            return r, f.read().splitlines()

    shards = 8
    # What a command refused at its options (before its file) leaves in the driver trace, per
    # family, and for the drive and enclosure downloads, which read the adapter's information first.
    baselines = {}

    def baseline(self, family, words):
        devfw = " src=" in words
        key = (family, devfw)
        if key not in self.baselines:
            c = "/c0" if family == "it" else "/c1"
            line = c + ("/e0/s0 download src=%s parallel" if devfw else " download file=%s forcehcb") % self.path("none")
            r, Readers.baselines[key] = self.adapter_run(line, family)
            # Options the command refuses are refused before its file is looked at.
            self.assertEqual("Unsupported command for IT controller" if devfw else
                             "ForceHCB option is unsupported" + ("." if family == "ir3" else " in this platform."),
                             r.json()["Controllers"][0]["Command Status"]["Description"])
            self.assertEqual("", r.stderr)
        return self.baselines[key]

    # A reader that reads an empty file has no empty-file row (the key token's: its own test below).
    @e2ecase.cases([row + (kind,) for row in RAID_READERS for kind in READ_KINDS
                    if kind != "empty" or row[4] is not None],
                   key=lambda row: "%s %s" % (row[0], row[6]))
    def test_raid_readers_refuse_what_is_no_regular_file_with_content(self, command, words, text, code, empty_text,
                                                                      empty_code, kind):
        if kind == "empty":
            text, code = empty_text, empty_code
        state = raid_host()
        f = self.bad_file(kind)
        watch = watch_opens(kind, f)
        for json_out in (True, False):
            r = sh.run(words.format(f=f).split() + (["J"] if json_out else []), state=state, timeout=QUICK)
            self.assert_refused(r, f, text, code, kind)
            if command == "show file":
                self.assertEqual(LOOP_DCMDS[:1], r.dcmds())
            else:
                controller_check_only(self, r.dcmds(), command)
            self.assertEqual(state["controllers"], r.state["controllers"])
        assert_never_opened(self, watch)

    @e2ecase.cases([row + (kind,) for row in ADAPTER_READERS for kind in READ_KINDS],
                   key=lambda row: "%s %s" % (row[0], row[7]))
    def test_adapter_readers_refuse_what_is_no_regular_file_with_content(self, command, family, words, text, code,
                                                                         empty_text, empty_code, kind):
        baseline = self.baseline(family, words)
        if kind == "empty":
            text, code = empty_text, empty_code
        f = self.bad_file(kind)
        watch = watch_opens(kind, f)
        for json_out in (True, False):
            r, trace = self.adapter_run(words.format(f=f), family, json_out)
            self.assert_refused(r, f, text, code, kind)
            self.assertEqual(baseline, trace)
        assert_never_opened(self, watch)

    @e2ecase.cases([(row[0], row[1], "raid") for row in RAID_READERS] +
                   [(row[0], row[2], row[1]) for row in ADAPTER_READERS])
    def test_a_link_to_a_regular_file_is_followed(self, command, words, family):
        # The file's bytes are no valid content: the command reads them and answers about them.
        f = self.bad_file("link to a file")
        if family in ("it", "ir3"):
            r, _ = self.adapter_run(words.format(f=f), family)
        else:
            r = sh.run(words.format(f=f).split() + ["J"], state=raid_host(), timeout=QUICK)
        refusals = [line for line in r.stderr.splitlines() if line.startswith(f)]
        self.assertEqual([], refusals)
        self.assertEqual(1, len(r.json()["Controllers"]))

    def test_a_saved_configuration_is_restored_through_a_link(self):
        saved, link = self.path("saved.cfg"), self.path("link.cfg")
        r = sh.run(["/c0", "get", "config", "file=" + saved, "J"], state=raid_host(), timeout=QUICK)
        self.assertEqual(0, r.code, r.stdout[-600:])
        os.symlink(saved, link)
        # The same drives with nothing configured.
        cleared = raid_host()
        c = cleared["controllers"][0]
        c["arrays"], c["logicalDrives"] = [], []
        for d in c["drives"]:
            d["state"] = "unconfiguredGood"
        r = sh.run(["/c0", "set", "config", "file=" + link, "J"], state=cleared, timeout=QUICK)
        self.assertEqual((0, "Config data is restored to the adapter"),
                         (r.code, r.json()["Controllers"][0]["Command Status"]["Description"]), r.stdout[-600:])

    def test_an_empty_key_token_file_holds_no_line(self):
        # set: nothing at all passes the file's check, and the key's own check refuses the empty
        # key; compare finds no key in the file.
        empty = self.bad_file("empty")
        state = raid_host()
        state["controllers"][0]["profile"]["capabilities"] += ["supportSecurity"]
        r = sh.run(("/c0 set securitykey file=%s J" % empty).split(), state=state, timeout=QUICK)
        self.assertEqual(("", 255, "Invalid Key"),
                         (r.stderr, r.code, r.json()["Controllers"][0]["Command Status"]["Description"]))
        r = sh.run(("/c0 compare securitykey file=%s J" % empty).split(), state=state, timeout=QUICK)
        self.assertEqual((255, "invalid options present in the file"),
                         (r.code, r.json()["Controllers"][0]["Command Status"]["Description"]))
        controller_check_only(self, r.dcmds())


# (command, words with {f}, family, the answer to a file that cannot be written, its exit status):
# "raid" on raid_host(), "it" and "ir3" on the adapter hosts; an answer of None names the file and
# the reason itself. CREATE is a line of standard error (in J also the answer's description).
CREATE = "Unable to create temporary file '{f}'\n"
WRITERS = [
    ("snapdump", "/c0 get snapdump id=2 file={f}", "raid", "Failed to open the file", 255),
    ("debug queue", "/c0 show dequeuelog file={f}", "raid", None, 255),
    ("configuration save", "/c0 get config file={f}", "raid", "Failed to get config data", 255),
    ("VPD", "/c0 get vpd file={f}", "raid", None, 255),
    ("certificate chain", "/c0 get security spdm slotgroup=1 slot=2 file={f}", "raid", "Failed to open the file", 255),
    ("signing request", "/c0 export security spdm slotgroup=0 slot=1 subject={subject} file={f}", "raid",
     "Failed to open the file", 255),
    ("event log", "/c0 show events file={f}", "raid", "handleSuboption failed", 255),
    ("latest events", "/c0 show events type=latest=3 file={f}", "raid", "Latest failed", 255),
    ("bad-media log", "/c0 show pdfailevents file={f}", "raid", "File read Error", 25),
    ("IT firmware image", "/c0 get firmware file={f}", "it", CREATE, 1),
    ("IT NVDATA image", "/c0 get nvdata file={f}", "it", CREATE, 1),
    ("IR3 firmware image", "/c1 get firmware file={f}", "ir3", CREATE, 1),
]
WRITE_KINDS = ["planted link", "FIFO", "folder", "missing folder"]


class Writers(Scratch):
    shards = 4

    def run_writer(self, words, family, json_out=True):
        subject = self.path("subject.txt")
        with open(subject, "w") as f:
            f.write("CN=sim\n")
        line = words.replace("{subject}", subject).split() + (["J"] if json_out else [])
        if family == "raid":
            state = raid_host()
            return sh.run(line, state=state, timeout=QUICK), state
        return sh.run(line, state=sh.host(), driver=driver(family), timeout=QUICK), None

    @e2ecase.cases([row + (kind,) for row in WRITERS for kind in WRITE_KINDS],
                   key=lambda row: "%s %s" % (row[0], row[5]))
    def test_what_cannot_be_written_is_refused_and_nothing_is_asked_or_changed(self, command, words, family, text,
                                                                               code, kind):
        victim = self.path("victim")
        with open(victim, "w") as f:
            f.write("V\n")
        target = self.path("target")
        if kind == "FIFO":
            os.mkfifo(target)
        elif kind == "folder":
            os.mkdir(target)
        elif kind == "planted link":
            os.symlink(victim, target)
        else:
            target = os.path.join(self.dir, "nosuchdir", "target")
        for json_out in (True, False):
            r, state = self.run_writer(words.replace("{f}", target), family, json_out)
            self.assert_refused(r, target, text or REASONS[kind], code, kind, on_stderr=text == CREATE)
            with open(victim) as f:
                self.assertEqual("V\n", f.read())
            if kind != "missing folder":
                mode = os.lstat(target).st_mode
                self.assertTrue({"FIFO": stat.S_ISFIFO, "folder": stat.S_ISDIR, "planted link": stat.S_ISLNK}[kind](mode))
            if state is not None:
                controller_check_only(self, r.dcmds(), command)
                self.assertEqual(state["controllers"], r.state["controllers"])
            left = ["subject.txt", "victim"] + ([] if kind == "missing folder" else ["target"])
            self.assertEqual(sorted(left), sorted(os.listdir(self.dir)))

    @e2ecase.cases([row[:3] for row in WRITERS])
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


    @e2ecase.cases([row[:3] for row in WRITERS])
    def test_a_new_file_gets_0666_less_the_umask(self, command, words, family):
        target = self.path("new.bin")
        umask = os.umask(0o027)
        try:
            r, _ = self.run_writer(words.replace("{f}", target), family)
        finally:
            os.umask(umask)
        self.assertEqual(0, r.code, r.stdout[-600:] + r.stderr[-300:])
        self.assertEqual(0o640, stat.S_IMODE(os.stat(target).st_mode))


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


# The program whose reader finds the name swapped for a link between its look and its open.
SWAPPING = "ravcli_swapping_io"
# What the link swapped in names.
SWAP_KINDS = ["FIFO", "folder", "device node", "/dev/zero"]


class Swapped(Scratch):
    """Between the reader's look at a regular file and its open, the name becomes a link to something
    else (the program built with tests/crosscut/swapping_file_io.cpp): what took the name is never
    opened, and what is read is the file looked at."""

    def swap_to(self, kind):
        """A file of the kind to swap in, and a watch on its opens (None for /dev/zero, which any
        process may open)."""
        if kind == "/dev/zero":
            return kind, None
        p = os.path.join(tempfile.mkdtemp(dir=self.dir), "swapped-in")
        if kind == "FIFO":
            os.mkfifo(p)
        elif kind == "folder":
            os.mkdir(p)
        else:
            # The numbers of /dev/null: opening it acts on nothing, but counts.
            os.mknod(p, 0o600 | stat.S_IFCHR, os.makedev(1, 3))
        return p, OpenWatch(p)

    def run_swapped(self, words, family, f, kind):
        """A J run whose reader finds f swapped for a link to a file of the kind; the run and the
        swapped-in file's opens (None where not watched)."""
        to, watch = self.swap_to(kind)
        line = words.format(f=f).split() + ["J"]
        env = {"RAV_SWAP_FILE": f, "RAV_SWAP_TO": to}
        if family == "raid":
            r = sh.run(line, state=raid_host(), program=SWAPPING, env=env, timeout=QUICK)
        else:
            r = sh.run(line, state=sh.host(), driver=driver(family), program=SWAPPING, env=env, timeout=QUICK)
        self.assertEqual("", r.sanitizer_report())
        self.assertTrue(os.path.islink(f), "the name was not swapped: " + r.stderr[-300:])
        if watch is None:
            return r, None
        opens = watch.opens()
        watch.close()
        return r, opens

    def image(self):
        f = self.path("image.rom")
        with open(f, "wb") as out:
            out.write(bytes(itflash_images.signed((24, 0, 0, 1))))
        return f

    @e2ecase.cases([(kind,) for kind in SWAP_KINDS])
    def test_the_file_looked_at_is_read_whatever_takes_its_name(self, kind):
        if kind == "device node" and os.geteuid() != 0:
            self.skipTest("making a device node needs root")
        want = sh.run(["show", "file=" + self.image(), "J"], state=sh.host(), timeout=QUICK)
        self.assertEqual(0, want.code, want.stdout[-600:])
        r, opens = self.run_swapped("show file={f}", "raid", self.image(), kind)
        self.assertIn(opens, (0, None), "what took the name was opened")
        self.assertEqual((want.code, want.json(), ""), (r.code, r.json(), r.stderr))

    @e2ecase.cases([(row[0], row[1], "raid") for row in RAID_READERS] +
                   [(row[0], row[2], row[1]) for row in ADAPTER_READERS])
    def test_no_reader_opens_what_takes_the_name_after_its_look(self, command, words, family):
        f = self.bad_file("link to a file")
        os.replace(f + ".target", f)
        r, opens = self.run_swapped(words, family, f, "FIFO")
        self.assertEqual(0, opens, "the FIFO was opened")
        # The file looked at is read; a later look of the same command refuses what took the name.
        refusals = [line for line in r.stderr.splitlines() if line.startswith(f)]
        self.assertIn(refusals, ([], [f + " is not a regular file"]))
        self.assertEqual(1, len(r.json()["Controllers"]))


if __name__ == "__main__":
    e2ecase.main()
