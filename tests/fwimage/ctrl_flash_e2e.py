"""/cx download file=<image>: the controller flash through the real binary on fixture hosts."""
import json
import os
import struct
import sys

import e2ecase
import simhost as sh
from e2ecase import expect, fail

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import images as im  # noqa: E402

TMP = sh.scratch_dir("fwimage-flash-")
OPEN, DOWNLOAD, FLASH, CLOSE, GET_INFO = 0x010F0100, 0x010F0200, 0x010F0300, 0x010F0400, 0x01010000
FLASH_OPS = (OPEN, DOWNLOAD, FLASH, CLOSE)
CHECKWORD = struct.unpack("<I", b"QX30")[0]
# Waits are instant; the driver trace counts them.
INSTANT = {"adapters": [], "driver": {"sleepPerMille": 0}}


def ctrl(app="4.680.00-8000", package="", capabilities=(), battery=None, **profile):
    c = sh.controller(0)
    if battery is not None:
        c["battery"] = battery
    p = c.setdefault("profile", {})
    p["imageCheckword"] = CHECKWORD
    p["components"] = [{"name": "APP ", "version": app}]
    p["firmwarePackage"] = package
    p["capabilities"] = list(p.get("capabilities", [])) + list(capabilities)
    p.update(profile)
    return c


def write(name, data):
    path = os.path.join(TMP, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def app_image(version="4.680.00-8249", size=65536, keys=()):
    return im.image(im.component("APP ", size, version, keys), size=size)


class Flash:
    def __init__(self, args, c=None, faults=(), fmt="J", state=None):
        self.trace_path = os.path.join(TMP, "driver-trace.txt")
        if os.path.exists(self.trace_path):
            os.remove(self.trace_path)
        doc = state if state is not None else sh.host(c if c is not None else ctrl(), faults=list(faults))
        self.r = sh.run(["/c0", "download"] + args + ([fmt] if fmt else []), state=doc, driver=INSTANT,
                        env={"QXDRV_SIM_TRACE": self.trace_path})
        self.flash = [(p["opcode"], p.get("mbox", "").split(":")[0], p.get("len"), p["status"])
                      for p in self.r.packets() if "opcode" in p and int(p["opcode"], 16) in FLASH_OPS]

    def sleeps(self):
        return sh.driver_sleeps(self.trace_path)

    def status(self):
        return self.r.json()["Controllers"][0]["Command Status"]

    def data(self):
        return self.r.json()["Controllers"][0].get("Response Data")

    def ops(self):
        return [int(op, 16) for op, _, _, _ in self.flash]


def test_success_and_same_again():
    path = write("app.rom", app_image())
    f = Flash(["file=" + path], fmt=None)
    out = f.r.stdout
    # Universal newlines: the console's carriage returns read as line ends.
    expect("success text", ("\n5 %  Download Completed" in out, "\n10 %  Download Completed" in out,
                            "Download Completed.     \n" in out, "Flashing image to adapter..." in out,
                            "F/W Flash Completed. Please reboot the system for the changes to take effect" in out,
                            "Current FW version = 4.680.00-8000" in out, "New FW version = 4.680.00-8249" in out),
           (True,) * 7)
    expect("success exit", f.r.code, 0)
    expect("transaction", f.flash, [
        ("0x010F0100", "00010000", "0", "0x0"), ("0x010F0200", "00000000", "32768", "0x0"),
        ("0x010F0200", "00008000", "32768", "0x0"), ("0x010F0300", "00000000", "0", "0x0")])
    # The image waits in flash until the controller restarts.
    profile = f.r.state["controllers"][0]["profile"]
    expect("kept pending", (profile["components"], profile.get("pendingComponents")),
           ([{"name": "APP ", "version": "4.680.00-8000"}], [{"name": "APP ", "version": "4.680.00-8249"}]))
    restarted = sh.run(["/c0", "restart", "J"], state=f.r.state)
    profile = restarted.state["controllers"][0]["profile"]
    expect("run after the restart", (profile["components"], "pendingComponents" in profile),
           ([{"name": "APP ", "version": "4.680.00-8249"}], False))
    again = Flash(["file=" + path], state=restarted.state)
    expect("same again", (again.status()["Description"], again.r.code, again.ops()),
           ("The image file has older version than or same as that on the controller. The controller is not "
            "flashed", 255, []))


def test_json_and_package():
    path = write("pkg.rom", app_image(keys=["PACKAGE=24.2.0-0010"]))
    f = Flash(["file=" + path, "resetnow"], ctrl(package="24.1.0-0001", capabilities=["supportResetNow"]))
    expect("json status", (f.status()["Status"], f.status()["Description"], f.r.code),
           ("Success", "F/W Flash Completed.", 0))
    expect("package members", f.data()["Current package version"], "24.1.0-0001")
    expect("package members new", f.data()["New package version"], "24.2.0-0010")
    # Each progress step, which rewrites one console line, is a line of its own.
    text = f.data().get("Text", [])
    expect("console kept in the answer", [line for line in text if "Download Completed" in line],
           ["5 %  Download Completed", "10 %  Download Completed", "Download Completed.     "])
    expect("online flag", f.flash[-1][1], "00000001")
    expect("kept package", f.r.state["controllers"][0]["profile"]["firmwarePackage"], "24.2.0-0010")
    quiet = Flash(["file=" + path, "nosigchk", "noverchk"], ctrl(package="99.0"))
    expect("no version members", sorted(k for k in (quiet.data() or {}) if "version" in k), [])
    # An image flashed to wait, then a later one run at once: nothing is left waiting.
    waiting = Flash(["file=" + write("wait.rom", app_image(version="4.680.00-8100"))],
                    ctrl(capabilities=["supportResetNow"]))
    later = Flash(["file=" + path, "resetnow"], state=waiting.r.state)
    profile = later.r.state["controllers"][0]["profile"]
    expect("pending replaced", (later.r.code, profile["components"], "pendingComponents" in profile),
           (0, [{"name": "APP ", "version": "4.680.00-8249"}], False))
    logged = [(e["code"], e["description"]) for e in later.r.state["controllers"][0]["events"]][-5:]
    expect("logged", logged[:4], [(21, "Flashing image: APP"), (22, "Flash of new firmware image(s)complete"),
                                  (0, "Firmware initialization started (PCI ID 0010/1e81/4010/1e81)"),
                                  (1, "Firmware version 4.680.00-8249")])
    expect("its time", logged[4][0], 44)
    # A component without a version is no image the controller runs.
    bare = Flash(["file=" + write("bare.rom", app_image(version="")), "nosigchk", "noverchk"])
    profile = bare.r.state["controllers"][0]["profile"]
    expect("no version refused", (bare.status()["Status"], bare.r.code != 0, "pendingComponents" in profile,
                                  bare.r.state["controllers"][0].get("events", [])), ("Failure", True, False, []))


def test_refusals():
    big = write("big.rom", bytes(1048577))
    module = write("module.rom", im.image(im.component("FBMC", 4096, "MV_02"), size=40000))
    cases = [
        (["file=" + big], 17, "Failed to validate Image file " + big),
        (["file=" + big, "fwtype=3"], 255, "Unsupported Command."),
        (["file=" + big, "fwtype=1"], 255, "The image file is invalid!!!"),
        (["file=" + os.path.join(TMP, "none.rom")], 17, "Failed to validate Image file " + os.path.join(TMP, "none.rom")),
        (["file=" + os.path.join(TMP, "none.rom"), "fwtype=1"], 255,
         "Image file " + os.path.join(TMP, "none.rom") + " open failed"),
        (["file=" + write("other.rom", app_image().replace(b"QX30", b"QX31", 1))], 255,
         "checkword not matched. Image file is invalid!!!"),
        (["file=" + write("zero.rom", im.image(im.header("APP ", 0), size=65536))], 255, "The image file is invalid!!!"),
        (["file=" + write("rn.rom", app_image()), "resetnow"], 255, "Online FW update not supported"),
    ]
    for args, code, text in cases:
        f = Flash(args)
        expect(" ".join(args), (f.status()["Description"], f.r.code, f.ops()), (text, code, []))
    # A module image of any length is taken; its older version is refused, the same accepted.
    old = Flash(["file=" + module, "fwtype=1"], ctrl(battery={"type": 5, "design": {"moduleVersion": "MV_03"}}))
    expect("older module", old.status()["Description"],
           "The image file has older version than or same as that on the controller. The controller is not flashed")
    same = Flash(["file=" + module, "fwtype=1"], ctrl(battery={"type": 5, "design": {"moduleVersion": "MV_02"}}))
    expect("same module", (same.status()["Status"], same.data()["Current FW version"], same.data()["New FW version"]),
           ("Success", "MV_02", "MV_02"))


def test_open_retries():
    path = write("busy.rom", app_image())
    for status, text in ((15, "Flash download is already in progress. Stop!!!"),
                         (84, "Controller has preserved cache for offline or missing VD's."),
                         (14, "Firmware Failed to Allocate Memory for Flash. Stop!!!")):
        f = Flash(["file=" + path], faults=[sh.fault(sh.DCMD, opcode=OPEN, status=status)], fmt=None)
        expect("open %d" % status, (text in f.r.stdout, f.r.stdout.count("Controller FLASH Open Failed. Retrying..."),
                                    f.sleeps(), f.ops(), f.r.code), (True, 3, ["sleep 30000"] * 3, [OPEN] * 3, status))
    # A controller whose open succeeds the third time flashes after two waits.
    f = Flash(["file=" + path], faults=[sh.fault(sh.DCMD, opcode=OPEN, status=15, count=2)])
    expect("third open", (f.status()["Status"], len(f.sleeps())), ("Success", 2))


def test_flash_statuses():
    path = write("st.rom", app_image())
    rn = ctrl(capabilities=["supportResetNow"])
    shutdown = "F/W Flash Completed. Please shutdown the system for the changes to take effect"
    f = Flash(["file=" + path], rn, faults=[sh.fault(sh.DCMD, opcode=FLASH, status=153)])
    expect("153", (f.status()["Description"], f.r.code, f.ops()[-1]), (shutdown, 0, FLASH))
    f = Flash(["file=" + path, "resetnow"], rn, faults=[sh.fault(sh.DCMD, opcode=FLASH, status=153)])
    expect("153 resetnow", (f.status()["Description"], f.r.code, f.ops()[-2:]), (shutdown, 0, [FLASH, CLOSE]))
    f = Flash(["file=" + path], rn, faults=[sh.fault(sh.DCMD, opcode=FLASH, status=158)])
    expect("158", (f.status()["Description"].endswith(", Try 'force' option."), f.r.code, f.ops()[-1]),
           (True, 158, CLOSE))
    f = Flash(["file=" + path], faults=[sh.fault(sh.DCMD, opcode=DOWNLOAD, status=3)])
    expect("chunk refused", (f.status()["Description"], f.r.code, f.ops()), (
        "Failed to Download Flash. Stop!!!", 255, [OPEN, DOWNLOAD, CLOSE]))
    f = Flash(["file=" + path, "force"])
    expect("force refused", (f.status()["Description"], f.ops()[-1]), ("FW force flash is not supported", CLOSE))
    f = Flash(["file=" + path, "forceclose"])
    expect("forceclose", f.ops()[0], CLOSE)


def test_exact_chunks_and_odd_tail():
    # 98,304 bytes (3 chunks) of a module image end with an empty read; 40,000 bytes send a short tail.
    for size, lengths in ((98304, ["32768"] * 3), (40000, ["32768", "7232"])):
        path = write("m%d.rom" % size, im.image(im.component("FBMC", 4096, "MV_09"), size=size))
        f = Flash(["file=" + path, "fwtype=1", "nosigchk", "noverchk"])
        expect("chunks %d" % size, [ln for op, _, ln, _ in f.flash if op == "0x010F0200"], lengths)


class SuccessAndSameAgain(e2ecase.Case):
    def test_success_and_same_again(self):
        test_success_and_same_again()


class JsonAndPackage(e2ecase.Case):
    def test_json_and_package(self):
        test_json_and_package()


class Refusals(e2ecase.Case):
    def test_refusals(self):
        test_refusals()


class OpenRetries(e2ecase.Case):
    def test_open_retries(self):
        test_open_retries()


class FlashStatuses(e2ecase.Case):
    def test_flash_statuses(self):
        test_flash_statuses()


class ExactChunksAndOddTail(e2ecase.Case):
    def test_exact_chunks_and_odd_tail(self):
        test_exact_chunks_and_odd_tail()


if __name__ == "__main__":
    e2ecase.main()
