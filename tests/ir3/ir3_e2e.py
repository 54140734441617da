"""End-to-end: an IR3 adapter beside an IT adapter on the simulated driver host, through the real
binary. The RAID host is the built-in one (/c0, /c1); the IT adapter is /c2, the IR3 adapter /c3.

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""

import copy
import json
import os
import re
import sys

import e2ecase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "itadapters"))
import it_e2e as base  # noqa: E402
from it_e2e import page  # noqa: E402
from simhost import compare_golden  # noqa: E402

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")
VOLUME_HANDLE_BASE = 0x140
ACTIVE_CONFIG = 0x20000000
BY_HANDLE = 0x10000000


def ioc_page6(max_volumes=2, max_disks=8, caps=0x0E):
    p = bytearray(60)
    p[1], p[2], p[3] = 15, 6, 1
    p[4:8] = caps.to_bytes(4, "little")
    p[8], p[9], p[10] = 10, 2, 10      # maximum drives: RAID 0, RAID 1, RAID 1E
    p[12], p[13], p[14] = 2, 2, 3      # minimum drives
    p[20], p[21], p[22] = 2, max_disks, max_volumes
    p[28:32] = (0x10).to_bytes(4, "little")  # RAID 0 stripe sizes: 16 blocks and up
    return bytes(p)


def ioc_page8():
    p = bytearray(24)
    p[1], p[2], p[3] = 6, 8, 1
    return bytes(p)


def mfg_page4(resync_rate=0x40):
    p = bytearray(108)
    p[1], p[2], p[3] = 27, 4, 9
    p[101] = resync_rate
    return bytes(p)


def mfg_page10(flags=0, pi=0):
    p = bytearray(104)
    p[1], p[2], p[3] = 26, 10, 9
    p[4] = 1
    p[12:16] = flags.to_bytes(4, "little")
    p[13] |= pi
    return bytes(p)


def io_unit_page0(default=0x0E000005, persistent=0x0E000005):
    p = bytearray(20)
    p[1], p[3] = 5, 0
    p[12:16] = default.to_bytes(4, "little")
    p[16:20] = persistent.to_bytes(4, "little")
    return bytes(p)


def raid_config(volumes):
    """RAID configuration page 0 (extended type 22): one volume element per volume handle."""
    body = bytearray(48 - 8)
    body[10 - 8] = len(volumes)
    body[44 - 8] = len(volumes)
    for handle in volumes:
        body += (0).to_bytes(2, "little") + handle.to_bytes(2, "little") + bytes(4)
    p = bytearray(8) + body
    p[2], p[3], p[6] = 0, 15, 22
    p[4:6] = (len(p) // 4).to_bytes(2, "little")
    return bytes(p)


def volume_page0(state, members, handle=0):
    p = bytearray(40 + 4 * len(members))
    p[1], p[2], p[3] = len(p) // 4, 0, 8
    p[4:6] = handle.to_bytes(2, "little")
    p[6] = state
    p[36] = len(members)
    for i, disk in enumerate(members):
        p[40 + 4 * i + 2] = disk
    return bytes(p)


def phys_disk_page0(state, number=0, handle=0xFFFF, blocks=1953525168):
    p = bytearray(120)
    p[1], p[2], p[3] = 30, 0, 10
    p[4:6] = handle.to_bytes(2, "little")
    p[7] = number
    p[80] = state
    for at in (88, 96):
        p[at:at + 8] = (blocks - 1).to_bytes(8, "little")
    p[104:112] = ((blocks // 2048) * 2048 - 1).to_bytes(8, "little")
    return bytes(p)


def firmware_image(version=0x0E000500, package=0x0E000600):
    p = bytearray(512)
    p[20:24] = version.to_bytes(4, "little")
    p[28:32] = package.to_bytes(4, "little")
    return p.hex()


def volume_pages(volumes, member_handles=None):
    """Pages of static volumes: {handle: (state, {disk number: disk state})}; member_handles gives
    the device handle of a disk number."""
    member_handles = member_handles or {}
    pages = [dict(page(15, 0, raid_config(list(volumes)), ext=22), address=ACTIVE_CONFIG)]
    previous = 0xFFFF
    for handle, (state, members) in sorted(volumes.items()):
        # Read by handle, and as the volume after the previous one (0xFFFF: the first).
        for address in (BY_HANDLE | handle, previous):
            pages.append(dict(page(8, 0, volume_page0(state, list(members), handle)), address=address))
        previous = handle
        for disk, disk_state in members.items():
            disk_page = phys_disk_page0(disk_state, disk, member_handles.get(disk, 0xFFFF))
            pages.append(dict(page(10, 0, disk_page), address=BY_HANDLE | disk))
    return pages


def topology(drives=4):
    """An enclosure (handle 1, its processor 0x0A) holding SAS drives 0x0B upward in slots 0 up."""
    devices = [{"handle": 0x0A, "kind": "sep", "sasAddress": 0x500A0000000000FE, "enclosure": 1, "slot": 12}]
    for i in range(drives):
        devices.append({"handle": 0x0B + i, "kind": "sas", "sasAddress": 0x5000C50000000001 + i, "enclosure": 1,
                        "slot": i, "vendor": "SIMVEND", "product": "SIMDISK%d" % i})
    return {"enclosures": [{"handle": 1, "logicalId": 0x500A0000000000F0, "flags": 1, "sepHandle": 0x0A,
                            "numSlots": 12}], "devices": devices}


def ir3_adapter(ioc=1, host=3, bus=6, max_volumes=2, volumes=None, raid_capable=True, drives=0,
                member_handles=None):
    """An adapter in the IR3 personality (type 6), built on the IT fixture's adapter."""
    a = copy.deepcopy(base.driver_host()["adapters"][0])
    a.update({"ioc": ioc, "type": 6, "hostNumber": host})
    a["pci"]["bus"] = bus
    a["facts"]["capabilities"] = 12 | (0x1000 if raid_capable else 0)
    a["facts"]["maxDevHandle"] = 0x200
    a["pages"] += [page(1, 6, ioc_page6(max_volumes)), page(1, 8, ioc_page8()),
                   page(9, 4, mfg_page4(), attributes=0x20), page(9, 10, mfg_page10(), attributes=0x20),
                   page(0, 0, io_unit_page0())]
    if volumes:
        a["pages"] += volume_pages(volumes, member_handles)
    if drives:
        a["topology"] = topology(drives)
    a["images"] = {"1": firmware_image(), "10": 16 << 20}
    return a


def two_adapter_host(management=True, **ir3):
    d = base.driver_host(management=management)
    d["adapters"].append(ir3_adapter(**ir3))
    return d


def masked(text):
    """The run's text without its clock."""
    return re.sub(r"\d\d/\d\d/\d{4} \d\d:\d\d:\d\d", "MM/DD/YYYY hh:mm:ss", text)


class Ir3Case(e2ecase.Case):
    def setUp(self):
        self.hosts = []

    def tearDown(self):
        for h in self.hosts:
            h.close()

    def host(self, driver):
        h = base.Host(driver)
        self.hosts.append(h)
        return h


def status_of(result, index=0):
    return result.json()["Controllers"][index]["Command Status"]


class TwoAdapters(Ir3Case):
    def test_both_libraries_list_their_adapters_on_both_roads(self):
        for management in (True, False):
            with self.subTest(management=management):
                result = self.host(two_adapter_host(management=management)).run("/call", "show", "J")
                self.assertEqual(0, result.code, result.stdout + result.stderr)
                listed = [c["Command Status"] for c in result.json()["Controllers"]]
                self.assertEqual([0, 1, 2, 3], [s["Controller"] for s in listed])
                self.assertEqual(["Success"] * 4, [s["Status"] for s in listed])
                if management:
                    self.assertIn("mgmt init kelmsgIoctlInterface1", result.trace)
                else:
                    self.assertIn("read /proc/scsi/rvxscsih/3", result.trace)
                    # The IR3 library's requests carry its adapter's IOC number.
                    self.assertTrue(any(line.startswith("ioctl 0xc0384c14 mpi ioc=1 function=0x03")
                                        for line in result.trace), result.trace)

    def test_the_it_adapter_shows_as_it_does_without_the_ir3_adapter(self):
        for fmt in ((), ("J",)):
            with self.subTest(fmt=fmt):
                alone = self.host(base.driver_host()).run("/c2", "show", *fmt)
                beside = self.host(two_adapter_host()).run("/c2", "show", *fmt)
                self.assertEqual(0, beside.code, beside.stdout)
                self.assertEqual(masked(alone.stdout), masked(beside.stdout))

    def test_the_ir3_adapter_show_matches_its_golden(self):
        h = self.host(two_adapter_host(volumes={VOLUME_HANDLE_BASE: (5, {0: 7, 1: 7})}))
        text = h.run("/c3", "show")
        self.assertEqual(0, text.code, text.stdout + text.stderr)
        compare_golden(self, os.path.join(GOLDEN, "c3_show.txt"), masked(text.stdout))
        doc = h.run("/c3", "show", "J")
        self.assertEqual(0, doc.code)
        json.loads(doc.stdout)
        compare_golden(self, os.path.join(GOLDEN, "c3_show.json"), masked(doc.stdout))

    def test_drives_behind_the_ir3_adapter_are_listed_and_volume_members_read_through_the_raid_path(self):
        h = self.host(two_adapter_host(drives=4, volumes={VOLUME_HANDLE_BASE: (5, {0: 7, 1: 7})},
                                       member_handles={0: 0x0B, 1: 0x0C}))
        text = h.run("/c3", "show")
        self.assertEqual(0, text.code, text.stdout + text.stderr)
        compare_golden(self, os.path.join(GOLDEN, "c3_show_drives.txt"), masked(text.stdout))
        doc = h.run("/c3", "show", "J")
        self.assertEqual(0, doc.code)
        rows = doc.json()["Controllers"][0]["Response Data"]["PD LIST"]
        self.assertEqual([("0:0", 1, "-"), ("0:1", 2, "-"), ("0:2", 3, "UGood"), ("0:3", 4, "UGood")],
                         [(r["EID:Slt"], r["DID"], r["State"]) for r in rows])
        # Members are hidden from the host: their commands take the RAID pass-through.
        self.assertTrue(any(" function=0x16" in line for line in doc.trace), doc.trace)
        self.assertTrue(any(" function=0x00" in line for line in doc.trace), doc.trace)

    def test_the_nvdata_version_line_is_shown_whole(self):
        # IO unit page 0: the default NVDATA version at bytes 12-15, the persistent one at 16-19.
        cases = [
            (bytes([0, 0, 0, 5]), bytes([0, 0, 1, 5]), "05.00.00.00 (default) 05.01.00.00 (persistent)"),
            (bytes([0xFF] * 4), bytes([100] * 4), "255.255.255.255 (default) 100.100.100.100 (persistent)"),
            (bytes([5, 0, 0, 14]), bytes([5, 0, 0, 14]), "14.00.00.05"),
        ]
        for default, persistent, text in cases:
            with self.subTest(text):
                d = two_adapter_host()
                page0 = bytearray(io_unit_page0())
                page0[12:16], page0[16:20] = default, persistent
                d["adapters"][1]["pages"] = [p for p in d["adapters"][1]["pages"] if (p["type"], p["number"]) != (0, 0)]
                d["adapters"][1]["pages"].append(page(0, 0, bytes(page0)))
                h = self.host(d)
                shown = h.run("/c3", "show", "J")
                self.assertEqual(0, shown.code, shown.stdout + shown.stderr)
                self.assertEqual(text, shown.json()["Controllers"][0]["Response Data"]["NVDATA Version"])
                every = h.run("/c3", "show", "all", "J")
                self.assertEqual(0, every.code, every.stdout + every.stderr)
                self.assertEqual(text, every.json()["Controllers"][0]["Response Data"]["Version"]["NVDATA Version"])
                lines = h.run("/c3", "show")
                self.assertIn("NVDATA Version = %s\n" % text, lines.stdout)

    def test_the_system_show_names_the_ir3_library_version(self):
        result = self.host(two_adapter_host()).run("show", "J")
        self.assertEqual(0, result.code, result.stdout)
        self.assertIn('"Quarrix IR3 Version" : "16.14-0"', result.stdout)


def operations_of(result):
    return result.json()["Controllers"][0]["Response Data"]["Supported Adapter Operations"]


class Mode(Ir3Case):
    def test_an_adapter_whose_page6_allows_no_volume_runs_in_it_mode(self):
        ir = operations_of(self.host(two_adapter_host(max_volumes=2)).run("/c3", "show", "all", "J"))
        it = operations_of(self.host(two_adapter_host(max_volumes=0)).run("/c3", "show", "all", "J"))
        plain = operations_of(self.host(two_adapter_host(raid_capable=False)).run("/c3", "show", "all", "J"))
        self.assertEqual("Yes", ir["Support the OCE without adding drives"])
        self.assertEqual("No", it["Support the OCE without adding drives"])
        self.assertEqual(it, plain)


class Restart(Ir3Case):
    def test_restart_sends_the_hard_reset_on_each_road(self):
        for management, line in ((False, "ioctl 0xc00c4c18 reset ioc=1 ok"),
                                 (True, "mgmt callback 22 reset handle=2 ok")):
            with self.subTest(management=management):
                h = self.host(two_adapter_host(management=management))
                result = h.run("/c3", "restart", "J")
                self.assertEqual(0, result.code, result.stdout + result.stderr)
                self.assertEqual("Reset Controller successful", status_of(result)["Description"])
                self.assertEqual([line], [t for t in result.trace if " reset " in t])
                with open(h.driver) as f:
                    adapters = json.load(f)["adapters"]
                self.assertEqual([None, 1], [a.get("resets") for a in adapters])

    def test_a_refused_reset_fails_the_command(self):
        d = two_adapter_host(management=False)
        d["faults"] = [{"road": "ioctl", "request": "reset", "errno": 5}]
        result = self.host(d).run("/c3", "restart", "J")
        self.assertNotEqual(0, result.code)
        self.assertEqual("Failure", status_of(result)["Status"])


class DebugLog(Ir3Case):
    def test_the_ini_file_is_found_through_the_environment_and_the_log_written(self):
        h = self.host(two_adapter_host())
        conf = os.path.join(h.dir, "conf")
        logs = os.path.join(h.dir, "logs")
        os.makedirs(conf)
        os.makedirs(logs)
        with open(os.path.join(conf, "quarrixconf.ini"), "w") as f:
            f.write("# IR3 library settings\nDEBUGLEVEL=1\nDEBUGDIR=%s\n" % logs)
        os.environ["QUARRIX_INI_FILE_PATH"] = conf
        try:
            result = h.run("/c3", "show")
        finally:
            del os.environ["QUARRIX_INI_FILE_PATH"]
        self.assertEqual(0, result.code)
        with open(os.path.join(logs, "quarrixdebugir-3.txt")) as f:
            log = f.read()
        self.assertIn(":ProcessLibCommandIR3 Entry: cmdType = 0x1, cmd = 0x0\n", log)
        self.assertIn(":ProcessLibCommandIR3 Exit: cmdType = 0x1, cmd = 0x0, retVal = 0x0\n", log)
        self.assertIn(":Filling controller list\n", log)
        # Every entry begins with its time stamp line: weekday, month, day, time, milliseconds, year.
        self.assertRegex(log, r"\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d\.\d+ \d{4}\n :")
        self.assertFalse(os.path.exists(os.path.join(h.dir, "quarrixdebugir-3.txt")))


if __name__ == "__main__":
    e2ecase.main()
