"""End-to-end: IT adapters on the simulated driver host, through the real binary.

Each run gets a folder of its own (its working directory) holding the RAID host's state (the
classic one, two RAID-family controllers), the driver host's state and trace. The IT adapter is
numbered after the RAID-family controllers: /c2.
"""

import json
import os
import shutil
import stat
import subprocess
import tempfile
import time

import e2ecase
import simhost

from builtin_hosts import builtin_2026_driver
from classic_hosts import classic_host

BIN = os.environ.get("RAV_BIN", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "test", "bin"))
EAGAIN = 11


def words32(data):
    return data + bytes((-len(data)) % 4)


def ioc_page0(vendor=0x1E81, device=0x00E6, revision=2, sub_vendor=0x1E81, sub_device=0x4050):
    p = bytearray(28)
    p[1], p[3] = 7, 1
    p[12:14] = vendor.to_bytes(2, "little")
    p[14:16] = device.to_bytes(2, "little")
    p[16] = revision
    p[20:24] = (0x00010700).to_bytes(4, "little")
    p[24:26] = sub_vendor.to_bytes(2, "little")
    p[26:28] = sub_device.to_bytes(2, "little")
    return bytes(p)


def log_page0():
    p = bytearray(68)
    p[3], p[6] = 0x0F, 0x14
    p[4:6] = (17).to_bytes(2, "little")
    return bytes(p)


def mfg_page0(board="QX 9600-16i", assembly="03-50134-00001", tracer="SP12345678"):
    p = bytearray(76)
    p[1], p[3] = 19, 9
    for at, text in ((28, board), (44, assembly), (60, tracer)):
        raw = text.encode()[:16]
        p[at:at + len(raw)] = raw
    return bytes(p)


def mfg_page5(phys=8, address=0x500605B012345600):
    p = bytearray(16 + 8 * phys)
    p[1], p[2], p[3], p[4] = len(p) // 4, 5, 9, phys
    for i in range(phys):
        p[16 + 8 * i:24 + 8 * i] = (address + i).to_bytes(8, "little")
    return bytes(p)


def bios_page2(form=0, address=0, slot=0):
    p = bytearray(112)
    p[1], p[2], p[3] = 28, 2, 2
    p[28] = form
    p[32:40] = address.to_bytes(8, "little")
    p[48:50] = slot.to_bytes(2, "little")
    return bytes(p)


def io_unit_page11(count=2, delay=2):
    p = bytearray(48)
    p[1], p[2], p[8], p[9] = 12, 11, count, delay
    return bytes(p)


def sas_io_unit_page1(control=0, phys=8):
    p = bytearray(20 + 12 * phys)
    p[2], p[3], p[6] = 1, 15, 0x10
    p[4:6] = (len(p) // 4).to_bytes(2, "little")
    p[8:10] = control.to_bytes(2, "little")
    return bytes(p)


def sas_io_unit_page0(rates=(0xBB,) * 8):
    p = bytearray(16 + 20 * len(rates))
    p[3], p[6], p[12] = 15, 0x10, len(rates)
    p[4:6] = (len(p) // 4).to_bytes(2, "little")
    for i, rate in enumerate(rates):
        p[16 + 20 * i + 3] = rate
    return bytes(p)


def page(kind, number, data, ext=None, attributes=0):
    entry = {"type": kind, "number": number, "attributes": attributes, "current": data.hex(), "nvram": data.hex(),
             "default": data.hex()}
    if ext is not None:
        entry["extType"] = ext
    return entry


def driver_host(management=True, control=True, faults=(), sleep_per_mille=0):
    """One IT adapter of type 7; the platform's sleeps instant (simhost.INSTANT_WAITS)."""
    adapter = {"ioc": 0, "type": 7, "hostNumber": 2, "phys": 8,
               "pci": {"vendorId": 0x1E81, "deviceId": 0x00E6, "revision": 2, "subVendorId": 0x1E81,
                       "subDeviceId": 0x4050, "bus": 5, "device": 0, "function": 0, "domain": 0},
               "facts": {"msgVersion": 0x0206, "productId": 0x2221, "capabilities": 12},
               "pages": [page(1, 0, ioc_page0()), page(15, 0, log_page0(), ext=0x14, attributes=0x10),
                         page(9, 0, mfg_page0(), attributes=0x20), page(9, 5, mfg_page5(), attributes=0x20),
                         page(2, 2, bios_page2(), attributes=0x20), page(0, 11, io_unit_page11(), attributes=0x20),
                         page(15, 1, sas_io_unit_page1(), ext=0x10, attributes=0x10),
                         page(15, 0, sas_io_unit_page0(), ext=0x10)],
               "events": [], "eventDepth": 200, "eventMask": [0, 0, 0, 0]}
    return {"driver": {"managementRoad": management, "controlDevice": control, "sleepPerMille": sleep_per_mille,
                       "name": "qensas3", "version": "17.00.01.00"},
            "adapters": [adapter], "faults": list(faults)}


class Run:
    def __init__(self, code, stdout, stderr, seconds, trace, args=()):
        self.code, self.stdout, self.stderr, self.seconds, self.trace = code, stdout, stderr, seconds, trace
        self.args = list(args)
        self.sanitizer_expected = False

    def sanitizer_report(self):
        return simhost.sanitizer_report(self.stderr)

    def json(self):
        return json.loads(self.stdout)

    def callbacks(self):
        return {int(line.split()[2]) for line in self.trace if line.startswith("mgmt callback ")}

    def ioctls(self):
        return [line for line in self.trace if line.startswith("ioctl ")]


class Host:
    """A run folder; `program` is the folder the program runs from (the build's own by default)."""

    def __init__(self, driver=None, program=None):
        self.dir = tempfile.mkdtemp(prefix="ravcli-it-")
        self.raid = os.path.join(self.dir, "raid.json")
        self.driver = os.path.join(self.dir, "driver.json")
        self.trace = os.path.join(self.dir, "driver-trace.txt")
        self.program = program or BIN
        self.mounts = []
        with open(self.raid, "w") as f:
            json.dump(classic_host(), f)
        # The IT library's debug log in the run folder, not /var/log (a test may write its own).
        with open(os.path.join(self.dir, simhost.IT_INI), "w") as f:
            f.write("DEBUGDIR=%s\n" % self.dir)
        if driver is not None:
            with open(self.driver, "w") as f:
                json.dump(driver, f)

    def close(self):
        for folder in reversed(self.mounts):
            subprocess.run(["umount", "-l", folder], capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)

    def small_folder(self, case, files=None, full=False, read_only=False):
        """A working folder of its own on a 256 KiB tmpfs, holding this host's INI and `files` (name:
        bytes), then filled to its last page (`full`) or mounted read-only. Skips the test where no
        tmpfs can be mounted."""
        folder = tempfile.mkdtemp(prefix="small-", dir=self.dir)
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", folder], capture_output=True, text=True)
        if r.returncode != 0:
            case.skipTest("a small tmpfs cannot be mounted here: %s" % r.stderr.strip())
        self.mounts.append(folder)
        shutil.copy(os.path.join(self.dir, simhost.IT_INI), folder)
        for name, data in (files or {}).items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        if full:
            with open(os.path.join(folder, "filler"), "ab", buffering=0) as f:
                try:
                    while True:
                        f.write(bytes(4096))
                except OSError:
                    pass
        if read_only:
            subprocess.run(["mount", "-o", "remount,ro", folder], check=True)
        return folder

    def run(self, *words, timeout=60, cwd=None):
        env = dict(os.environ, QUARRIX_SIM_STATE=self.raid, QXDRV_SIM_STATE=self.driver, QXDRV_SIM_TRACE=self.trace,
                   ASAN_OPTIONS=simhost.asan_options("detect_leaks=1"))
        if os.path.exists(self.trace):
            os.remove(self.trace)
        start = time.monotonic()
        p = subprocess.run([os.path.join(self.program, "ravcli")] + list(words), cwd=cwd or self.dir, env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, text=True)
        seconds = time.monotonic() - start
        trace = []
        if os.path.exists(self.trace):
            with open(self.trace) as f:
                trace = [line.rstrip("\n") for line in f]
        run = Run(p.returncode, p.stdout, p.stderr, seconds, trace, words)
        simhost.finished(run)
        return run


def status_of(result):
    return result.json()["Controllers"][0]["Command Status"]


class HostCase(e2ecase.Case):
    """A case whose simulated hosts are closed after each test."""

    def setUp(self):
        self.hosts = []

    def tearDown(self):
        for h in self.hosts:
            h.close()

    def host(self, driver, files=None):
        """A run folder on `driver`, holding `files` (name: bytes) in its working folder."""
        h = Host(driver)
        self.hosts.append(h)
        for name, data in (files or {}).items():
            with open(os.path.join(h.dir, name), "wb") as f:
                f.write(data)
        return h

    UNREACHED = 100000

    def matching(self, driver, rule, *words, files=None):
        """The host and run of `words` on `driver`, and how many of the run's driver requests the fault
        rule `rule` matches: given an `after` no run reaches, the rule counts them down in the driver
        state."""
        h = self.host(dict(driver, faults=[dict(rule, after=self.UNREACHED)]), files)
        r = h.run(*words)
        with open(h.driver) as f:
            (left,) = json.load(f)["faults"]
        return h, r, self.UNREACHED - left["after"]


class Restart(HostCase):
    shards = 2

    def assert_restarted(self, result):
        self.assertEqual(0, result.code, result.stdout + result.stderr)
        self.assertEqual("", result.stderr)
        s = status_of(result)
        self.assertEqual(2, s["Controller"])
        self.assertEqual("Success", s["Status"])
        self.assertEqual("Reset Controller successful", s["Description"])
        self.assertEqual([{"Ctrl": 2, "Property": "Adapter Restart", "Value": 0}], s["Detailed Status"])

    def test_the_built_in_driver_host_restarts_its_adapter_on_the_management_road(self):
        h = self.host(builtin_2026_driver())
        result = h.run("/c2", "restart", "J")
        self.assert_restarted(result)
        self.assertTrue({16, 18, 19, 20, 22} <= result.callbacks(), result.trace)
        # The IR3 library finds its own adapter on the management road too: the control device
        # carries adapter information at most.
        self.assertEqual([], [line for line in result.ioctls() if " info " not in line])
        self.assertTrue(os.path.exists(h.driver))

    def test_without_the_management_road_the_control_device_carries_the_same_commands(self):
        native = self.host(driver_host()).run("/c2", "restart", "J")
        device = self.host(driver_host(management=False)).run("/c2", "restart", "J")
        self.assert_restarted(device)
        self.assertEqual(native.stdout, device.stdout)
        self.assertEqual(set(), device.callbacks())
        lines = device.ioctls()
        self.assertTrue(any(" info ioc=0 ok" in line for line in lines), lines)
        self.assertTrue(any(" mpi ioc=0 function=0x03 ok" in line for line in lines), lines)
        self.assertTrue(lines[-1].startswith("ioctl 0xc00c4c18 reset ioc=0 ok"), lines)
        self.assertIn("read /proc/scsi/rvxscsih/2", device.trace)
        text_native = self.host(driver_host()).run("/c2", "restart")
        text_device = self.host(driver_host(management=False)).run("/c2", "restart")
        self.assertEqual(text_native.stdout, text_device.stdout)

    def test_a_reset_the_driver_refuses_fails_the_command(self):
        for road, management in (("mgmt", True), ("ioctl", False)):
            with self.subTest(road=road):
                refused = [{"road": road, "request": "reset", "errno": 5}]
                result = self.host(driver_host(management=management, faults=refused)).run("/c2", "restart", "J")
                self.assertNotEqual(0, result.code)
                s = status_of(result)
                self.assertEqual("Failure", s["Status"])
                self.assertEqual("Reset Controller failed", s["Description"])
                self.assertTrue(any(" reset " in line and line.endswith("errno=5") for line in result.trace))

    def test_a_busy_driver_is_asked_again_and_an_endlessly_busy_one_answers_busy(self):
        for road, management in (("mgmt", True), ("ioctl", False)):
            with self.subTest(road=road):
                busy = [{"road": road, "request": "mpi", "errno": EAGAIN, "count": 3}]
                result = self.host(driver_host(management=management, faults=busy)).run("/c2", "restart", "J")
                self.assert_restarted(result)
                mpi = [line for line in result.trace if " mpi " in line]
                self.assertEqual(["errno=11"] * 3 + ["ok"], [line.split()[-1] for line in mpi[:4]])

                endless = [{"road": road, "request": "mpi", "errno": EAGAIN}]
                h = self.host(driver_host(management=management, faults=endless))
                result = h.run("/c2", "restart", "J")
                self.assertLess(result.seconds, 20)
                # Busy when it is numbered: the command ends with that answer alone, after the
                # answers of the controllers numbered before it under /call.
                busy = ("Failure", "At least one controller is busy, try after sometime")
                for r, before in ((result, []), (h.run("/call", "show", "J"), [("Success", "None")] * 2)):
                    self.assertEqual(255, r.code)
                    self.assertEqual(before + [busy], [(c["Command Status"]["Status"], c["Command Status"]["Description"])
                                                       for c in r.json()["Controllers"]])
                # Every request was tried 181 times before it was given up.
                self.assertEqual(0, sum(1 for line in result.trace if " mpi " in line) % 181)


class Loading(e2ecase.Case):
    """Where the simulator may be loaded from: the program's own folder, checked."""

    def folder(self, with_simulator=True, folder_mode=0o755, simulator_mode=0o755, simulator_link=False):
        d = tempfile.mkdtemp(prefix="ravcli-it-bin-")
        for name in ("ravcli", "libquarrix.so"):
            shutil.copy2(os.path.join(BIN, name), os.path.join(d, name))
        sim = os.path.join(d, "libqxesxsim.so")
        if with_simulator and simulator_link:
            os.symlink(os.path.join(BIN, "libqxesxsim.so"), sim)
        elif with_simulator:
            shutil.copy2(os.path.join(BIN, "libqxesxsim.so"), sim)
            os.chmod(sim, simulator_mode)
        os.chmod(d, folder_mode)
        return d

    def test_a_simulator_that_may_not_be_loaded_gives_no_adapter_and_leaves_raid_alone(self):
        cases = {"missing": dict(with_simulator=False),
                 "folder writable by the group": dict(folder_mode=0o775),
                 "folder writable by others": dict(folder_mode=0o757),
                 "simulator writable by the group": dict(simulator_mode=0o775),
                 "simulator is a link": dict(simulator_link=True)}
        for name, how in cases.items():
            with self.subTest(name):
                program = self.folder(**how)
                h = Host(driver_host(), program=program)
                try:
                    os.remove(h.driver)
                    result = h.run("/call", "show", "J")
                    listed = result.json()["Controllers"]
                    # A writable folder refuses the RAID-family library beside the simulator too.
                    raid = [] if name.startswith("folder") else [0, 1]
                    self.assertEqual(raid, [c["Command Status"].get("Controller") for c in listed if "Controller" in
                                            c["Command Status"]])
                    self.assertFalse(os.path.exists(h.driver))
                    self.assertEqual([], result.trace)
                    missing = h.run("/c2", "restart", "J")
                    self.assertNotEqual(0, missing.code)
                finally:
                    h.close()
                    shutil.rmtree(program, ignore_errors=True)

    def test_the_program_carries_no_library_search_path(self):
        readelf = shutil.which("readelf")
        if readelf is None:
            self.skipTest("readelf not installed")
        out = subprocess.run([readelf, "-d", os.path.join(BIN, "ravcli")], stdout=subprocess.PIPE, text=True).stdout
        self.assertNotIn("RUNPATH", out)
        self.assertNotIn("RPATH", out)


class LibraryLog(e2ecase.Case):
    def setUp(self):
        self.h = Host(driver_host())

    def tearDown(self):
        self.h.close()

    def write(self, name, text):
        with open(os.path.join(self.h.dir, name), "w") as f:
            f.write(text)

    def log(self):
        path = os.path.join(self.h.dir, "quarrixdebugit.txt")
        if not os.path.exists(path):
            return ""
        with open(path) as f:
            return f.read()

    def test_a_configuration_raising_the_level_writes_the_log_quickly(self):
        self.write("quarrixconfit.ini", "# the library's settings\nDEBUGLEVEL=2\n")
        result = self.h.run("/c2", "restart", "J")
        self.assertEqual(0, result.code)
        self.assertEqual("", result.stderr)
        # No wait on the log writer or its monitor (a stuck one takes a minute); loose for busy machines.
        self.assertLess(result.seconds, 10.0)
        log = self.log()
        self.assertIn("ProcessLibCommandIT: Entry: ctrlId = 0x5000000, cmdType = 0x1, cmd = 0x1a", log)
        self.assertIn("DiscoverCtrl: I am an IT CONTROLLER", log)
        # Every line: the time stamp right-aligned in 30 columns, the thread, the message.
        first = [line for line in log.splitlines() if line][0]
        self.assertRegex(first, r"^ *\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d\.\d{3} \d{4} : \d+: ")

    def test_the_tool_lookup_is_refused_by_the_simulated_platform_in_and_out_of_the_console_os(self):
        # The driver refuses the PCI information: the library asks "which" for the PCI tool.
        self.write("quarrixconfit.ini", "DEBUGLEVEL=2\n")
        for in_cos, line in ((True, "GetPathOfUtility: popen call failed"),
                             (False, "GetPathOfUtility: Failed to execute which pci-info")):
            with self.subTest(in_cos=in_cos):
                driver = driver_host(faults=[{"request": "pci"}])
                driver["osView"] = simhost.os_view(in_cos=in_cos)
                with open(self.h.driver, "w") as f:
                    json.dump(driver, f)
                if os.path.exists(os.path.join(self.h.dir, "quarrixdebugit.txt")):
                    os.remove(os.path.join(self.h.dir, "quarrixdebugit.txt"))
                result = self.h.run("/c2", "show", "J")
                self.assertEqual(0, result.code, result.stdout[-400:])
                self.assertIn(line, self.log())

    def test_the_version_report_names_each_controllers_image_components_after_the_versions(self):
        # Today's built-in driver host, whose IT adapter holds firmware, BIOS and NVDATA images.
        h = Host()
        self.addCleanup(h.close)
        with open(os.path.join(h.dir, "quarrixconfit.ini"), "w") as f:
            f.write("DEBUGLEVEL=2\n")
        r = h.run("/c2", "show", "J")
        self.assertEqual(0, r.code)
        shown = r.json()["Controllers"][0]["Response Data"]
        with open(os.path.join(h.dir, "quarrixdebugit.txt")) as f:
            lines = [line.split(": ", 2)[2] for line in f if ": PrintVersions: " in line]
        self.assertEqual([
            "PrintVersions: ctrlCount = 0x1",
            "PrintVersions: ctrlId = 0x5000000",
            "PrintVersions: Library version :07.1703.0200.0000",
            "PrintVersions: OS Name : VMkernel   OS Version : 7.0",
            "PrintVersions: Driver Name : qensas3   Driver Version : %s" % shown["Driver Version"],
            "PrintVersions: Controller 0x5000000",
            "PrintVersions: ImageComponent[0x0] => Name : APP     Version : %s" % shown["FW Version"],
            "PrintVersions: ImageComponent[0x1] => Name : BIOS    Version : %s" % shown["BIOS Version"],
            "PrintVersions: ImageComponent[0x2] => Name : NVDATA    Version : %s" % shown["NVDATA Version"],
        ], [line.rstrip("\n") for line in lines])

    def test_level_one_writes_only_entry_and_exit_lines(self):
        self.write("quarrixconfit.ini", "DEBUGLEVEL=1\n")
        self.h.run("/c2", "restart")
        log = self.log()
        self.assertIn("ProcessLibCommandIT: Exit cmdType = 0x1, cmd = 0x1a, retVal = 0x0", log)
        self.assertNotIn("I am an IT CONTROLLER", log)

    def test_a_link_at_the_log_name_is_not_followed(self):
        target = os.path.join(self.h.dir, "elsewhere.txt")
        self.write("elsewhere.txt", "untouched\n")
        os.symlink(target, os.path.join(self.h.dir, "quarrixdebugit.txt"))
        self.write("quarrixconfit.ini", "DEBUGLEVEL=2\nOVERWRITE=0\n")
        result = self.h.run("/c2", "restart", "J")
        self.assertEqual(0, result.code)
        with open(target) as f:
            self.assertEqual("untouched\n", f.read())
        self.assertTrue(os.path.islink(os.path.join(self.h.dir, "quarrixdebugit.txt")))

    def test_a_configuration_that_is_no_regular_file_is_not_read(self):
        os.remove(os.path.join(self.h.dir, "quarrixconfit.ini"))
        os.mkfifo(os.path.join(self.h.dir, "quarrixconfit.ini"))
        result = self.h.run("/c2", "restart", "J", timeout=20)
        self.assertEqual(0, result.code)
        self.assertEqual("", self.log())


if __name__ == "__main__":
    e2ecase.main()
