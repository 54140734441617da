"""End-to-end: drive and expander microcode download on an IT adapter (/c2/eN/sM download,
/c2/eN download) over the simulated topology; the simulated devices take the image's revision
when they activate it."""

import json
import os
import struct

import e2ecase

from it_e2e import Host, page, sas_io_unit_page1
from itctrl_e2e import Case
from itdrive_e2e import device, topology_host

SEGMENT = 0x8000


def image(revision, size):
    """A simulated device image: magic, revision, total length, then filler."""
    head = b"SIMDRVFW" + revision.encode() + struct.pack("<I", size)
    return head + bytes((i * 7) & 0xFF for i in range(size - len(head)))


def devices():
    return [
        device(0x0A, "sep", 0x500A0000000000FE, 1, 12, revision="E001"),
        device(0x0B, "sas", 0x5000C50000000001, 1, 0, revision="S001"),
        device(0x0C, "sata", 0x5000C50000000002, 1, 1, revision="A001"),
        device(0x20, "nvme", 0x0025380000000006, 1, 4, revision="N001"),
    ]


def io_unit_page1(delays, header=True):
    """SAS IO unit page 1 with the device-missing delays (bytes 18 and 19); without its extended
    length and type (bytes 4-6) when `header` is false."""
    p = bytearray(sas_io_unit_page1())
    p[18], p[19] = delays
    if not header:
        p[4:7] = bytes(3)
    return bytes(p)


# The preparation of a drive download gives SAS IO unit page 1 non-zero device-missing delays, but
# only where the adapter lets the page be written.
MISSING_DELAY_CASES = [
    # name, page attributes, delays held, header in the page held, page afterwards (None: unchanged)
    ("read-only page", 0x00, (0, 0), True, None),
    ("changeable page", 0x10, (0, 0), True, io_unit_page1((60, 25))),
    ("persistent page, extended length and type restored", 0x20, (5, 0), False, io_unit_page1((5, 25))),
    ("both delays set", 0x10, (7, 9), False, None),
]


class Download(Case):
    shards = 3

    def host_with(self, changes=None):
        driver = topology_host(devices())
        for handle, extra in (changes or {}).items():
            for d in driver["adapters"][0]["topology"]["devices"]:
                if d["handle"] == handle:
                    d.update(extra)
        return driver

    def start(self, changes=None):
        from it_e2e import Host
        h = Host(self.host_with(changes))
        self.hosts.append(h)
        return h

    def put(self, h, name, data):
        with open(os.path.join(h.dir, name), "wb") as f:
            f.write(data)

    def revision(self, h, handle):
        with open(h.driver) as f:
            state = json.load(f)
        for d in state["adapters"][0]["topology"]["devices"]:
            if d["handle"] == handle:
                return d.get("revision")
        return None

    def status(self, result):
        return result.json()["Controllers"][0]["Command Status"]

    def page1(self, h):
        with open(h.driver) as f:
            pages = json.load(f)["adapters"][0]["pages"]
        return next(bytes.fromhex(p["current"]) for p in pages
                    if p["type"] == 15 and p.get("extType") == 0x10 and p["number"] == 1)

    def test_the_missing_delays_are_written_only_when_the_adapter_lets_the_page_change(self):
        for name, attributes, delays, header, after in MISSING_DELAY_CASES:
            with self.subTest(name):
                held = io_unit_page1(delays, header)
                driver = self.host_with()
                pages = driver["adapters"][0]["pages"]
                pages[:] = [p for p in pages if not (p["type"] == 15 and p.get("extType") == 0x10 and p["number"] == 1)]
                pages.append(page(15, 1, held, ext=0x10, attributes=attributes))
                h = Host(driver)
                self.hosts.append(h)
                self.put(h, "fw.bin", image("S007", SEGMENT + 0x40))
                self.put(h, "quarrixconfit.ini", ("DEBUGLEVEL=2\nDEBUGDIR=%s\n" % h.dir).encode())
                result = h.run("/c2/e0/s0", "download", "src=fw.bin", "J")
                self.clean(result)
                self.assertEqual("Success", self.status(result)["Status"])
                self.assertEqual("S007", self.revision(h, 0x0B))
                self.assertEqual((after or held).hex(), self.page1(h).hex())
                with open(os.path.join(h.dir, "quarrixdebugit.txt")) as f:
                    lines = [line.rstrip("\n").split(": ", 2)[2] for line in f if ": SetIOUnitPage1: " in line]
                expected = [] if 0 not in delays else [
                    "SetIOUnitPage1: Entry ReportDeviceMissingDelay: 0x%x IODeviceMissingDelay: 0x%x" % delays,
                    "SetIOUnitPage1: Exit rval: 0x0"]
                self.assertEqual(expected, lines)

    def test_sas_sata_and_nvme_drives_take_the_new_revision(self):
        cases = [("sas", 0x0B, "/c2/e0/s0", "S002"), ("sata", 0x0C, "/c2/e0/s1", "A002"),
                 ("nvme", 0x20, "/c2/e0/s4", "N002")]
        for name, handle, path, revision in cases:
            with self.subTest(name):
                h = self.start()
                # Three segments, the last one short of a whole block.
                self.put(h, "fw.bin", image(revision, 2 * SEGMENT + 0x123))
                result = h.run(path, "download", "src=fw.bin", "J")
                self.clean(result)
                self.assertEqual("Success", self.status(result)["Status"])
                self.assertIn("Starting microcode update.please wait...", result.stderr)
                self.assertEqual(revision, self.revision(h, handle))
                # The next run reads the new revision from the drive.
                shown = h.run("/c2", "show", "J")
                self.clean(shown)

    def test_deferred_download_activates_only_on_mode_f(self):
        h = self.start()
        self.put(h, "fw.bin", image("S003", SEGMENT + 10))
        self.clean(h.run("/c2/e0/s0", "download", "src=fw.bin", "mode=E", "J"))
        self.assertEqual("S001", self.revision(h, 0x0B))
        self.clean(h.run("/c2/e0/s0", "download", "mode=F", "J"))
        self.assertEqual("S003", self.revision(h, 0x0B))
        # Nothing staged any more: the drive refuses the activation with its CHECK CONDITION.
        result = h.run("/c2/e0/s0", "download", "mode=F", "J")
        self.clean(result, 255)
        row = self.status(result)["Detailed Status"][0]
        self.assertEqual(["/c2/e0/s0", "Failure", 2, "Mode F activate failed."],
                         [row["Drive"], row["Status"], row["ErrCd"], row["ErrMsg"]])

    def test_deferred_download_with_activatenow_activates_in_the_same_run(self):
        h = self.start()
        self.put(h, "fw.bin", image("N005", SEGMENT + 0x200))
        self.clean(h.run("/c2/e0/s4", "download", "src=fw.bin", "mode=E", "activatenow", "J"))
        self.assertEqual("N005", self.revision(h, 0x20))

    def test_an_empty_file_is_refused_before_the_drive_is_asked(self):
        h = self.start()
        self.put(h, "empty.bin", b"")
        result = h.run("/c2/e0/s0", "download", "src=empty.bin", "mode=7", "J")
        self.clean(result, 255)
        # The answer of a download that failed; the reason goes to standard error.
        self.assertEqual("PD firmware download failed.", self.status(result)["Description"])
        self.assertIn("empty.bin is empty", result.stderr)
        self.assertEqual("S001", self.revision(h, 0x0B))

    def test_a_failed_segment_falls_back_to_one_mode_5_transfer(self):
        # The drive refuses its first command once (not a busy answer).
        h = self.start({0x0B: {"sense": {"key": 5, "asc": 0x24, "ascq": 0, "times": 1, "opcode": 0x3B}}})
        self.put(h, "fw.bin", image("S004", SEGMENT + 0x300))
        result = h.run("/c2/e0/s0", "download", "src=fw.bin", "J")
        self.clean(result)
        self.assertEqual("S004", self.revision(h, 0x0B))
        # With mode=7 given there is no fallback.
        h = self.start({0x0B: {"sense": {"key": 5, "asc": 0x24, "ascq": 0, "times": 1, "opcode": 0x3B}}})
        self.put(h, "fw.bin", image("S004", SEGMENT + 0x300))
        result = h.run("/c2/e0/s0", "download", "src=fw.bin", "mode=7", "J")
        self.clean(result, 255)
        self.assertEqual("PD firmware download failed.", self.status(result)["Detailed Status"][0]["ErrMsg"])
        self.assertEqual("S001", self.revision(h, 0x0B))

    def test_drive_refusals(self):
        cases = [
            ("image of 16 MiB", "/c2/e0/s0", ["src=big.bin"], "Image of 16 MiB or more is not supported."),
            ("no such file", "/c2/e0/s0", ["src=none.bin"], "File not present"),
            ("mode E on SATA", "/c2/e0/s1", ["src=fw.bin", "mode=E"], "ModeE PD FW Flash is not supported on SATA Drives."),
            ("not an image", "/c2/e0/s0", ["src=junk.bin", "mode=7"], "PD firmware download failed."),
            ("no such slot", "/c2/e0/s9", ["src=fw.bin"], "Drive not found"),
        ]
        for name, path, options, message in cases:
            with self.subTest(name):
                h = self.start()
                self.put(h, "fw.bin", image("S005", 0x400))
                self.put(h, "junk.bin", bytes(0x400))
                with open(os.path.join(h.dir, "big.bin"), "wb") as f:
                    f.truncate(16 << 20)
                result = h.run(path, "download", *options, "J")
                self.clean(result, 255)
                self.assertEqual("Failure", self.status(result)["Status"])
                # A file that cannot be taken ends the command before any drive: no row.
                s = self.status(result)
                self.assertEqual(message, s["Detailed Status"][0]["ErrMsg"] if "Detailed Status" in s else s["Description"])
                self.assertEqual("S001", self.revision(h, 0x0B))
                self.assertEqual("A001", self.revision(h, 0x0C))

    def test_command_refusals_touch_no_device(self):
        cases = [
            (["download", "status"], "Un-supported command"),
            (["download", "src=fw.bin", "parallel"], "Unsupported command for IT controller"),
            (["download", "src=fw.bin", "mode=3"], "Unsupported mode."),
        ]
        for words, description in cases:
            with self.subTest(" ".join(words)):
                h = self.start()
                self.put(h, "fw.bin", image("S006", 0x400))
                result = h.run("/c2/e0/s0", *words, "J")
                self.assertNotEqual(0, result.code)
                self.assertEqual(description, self.status(result)["Description"])
                self.assertEqual("S001", self.revision(h, 0x0B))

    def test_expander_download_with_forced_activation(self):
        h = self.start()
        self.put(h, "exp.bin", image("E002", SEGMENT + 0x40))
        result = h.run("/c2/e0", "download", "src=exp.bin", "forceactivate", "mode=7", "bufferid=2", "J")
        self.clean(result)
        status = self.status(result)
        self.assertEqual("Expander FW update is in progress. It takes several minutes to complete",
                         status["Description"])
        self.assertEqual("E002", self.revision(h, 0x0A))

    def test_forced_activation_with_mode_5_is_refused(self):
        h = self.start()
        self.put(h, "exp.bin", image("E004", 0x200))
        result = h.run("/c2/e0", "download", "src=exp.bin", "forceactivate", "mode=5", "J")
        self.clean(result, 255)
        self.assertEqual("Unsupported mode with forceactivate.", self.status(result)["Description"])
        self.assertEqual("E001", self.revision(h, 0x0A))

    def test_unknown_enclosure_fails_while_the_others_go_on(self):
        h = self.start()
        self.put(h, "exp.bin", image("E003", 0x200))
        result = h.run("/c2/e7,0", "download", "src=exp.bin", "mode=5", "J")
        self.clean(result, 255)
        rows = self.status(result)["Detailed Status"]
        self.assertEqual(["/c2/e7", "Invalid expander Device ID."], [rows[0]["Drive"], rows[0]["ErrMsg"]])
        self.assertEqual("E003", self.revision(h, 0x0A))


if __name__ == "__main__":
    e2ecase.main()
