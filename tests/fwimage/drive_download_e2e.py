"""/cx[/ex]/sx download src=... and /cx/ex download src=...: drive and enclosure microcode through
the real binary on fixture hosts, the packets read from the trace, what the devices kept from the state."""
import json
import os
import sys
import zlib

import e2ecase
import simhost as sh
from e2ecase import expect, fail
from file_opens import OpenWatch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import images as im  # noqa: E402

TMP = sh.scratch_dir("fwimage-drive-")
PREPARE, OFFLINE, STATUS = 0x01130200, 0x01130100, 0x01130300
DOWNLOAD_OPS = (PREPARE, OFFLINE, STATUS)
# Waits are instant; the driver trace counts them.
INSTANT = {"adapters": [], "driver": {"sleepPerMille": 0}}
IN_PROGRESS = "Expander FW update is in progress. It takes several minutes to complete"
BUSY_TEXT = "MicroCode Update failed due to another microcode update in progress. Try again later"


# The filler of an image: (i * 7 + 3) & 0xFF repeats every 256 bytes.
FILLER = bytes((i * 7 + 3) & 0xFF for i in range(256))


def image(name, size, revision=b"R2B3"):
    """An image file whose first four bytes are the revision it carries."""
    data = (revision + FILLER * (size // len(FILLER) + 1))[:size]
    path = os.path.join(TMP, name)
    with open(path, "wb") as f:
        f.write(data)
    return path, data


def ctrl(drives=None, capabilities=(), **extra):
    if drives is None:
        drives = [sh.drive(0, 0), sh.drive(1, 1, interface="SATA"), sh.drive(2, 2), sh.drive(3, 3)]
    c = sh.controller(0, drives=drives, enclosures=[sh.enclosure(252, firmware="E001")], **extra)
    c["profile"]["capabilities"] += list(capabilities)
    return c


class Download:
    def __init__(self, path, args, c=None, faults=(), fmt="J", state=None):
        self.trace_path = os.path.join(TMP, "driver-trace.txt")
        if os.path.exists(self.trace_path):
            os.remove(self.trace_path)
        doc = state if state is not None else sh.host(c if c is not None else ctrl(), faults=list(faults))
        self.r = sh.run([path, "download"] + args + ([fmt] if fmt else []), state=doc, driver=INSTANT,
                        env={"QXDRV_SIM_TRACE": self.trace_path})
        self.doc = self.r.json() if fmt == "J" else None

    def sleeps(self):
        return sh.driver_sleeps(self.trace_path)

    def status(self):
        return self.doc["Controllers"][0]["Command Status"]

    def data(self):
        return self.doc["Controllers"][0].get("Response Data", {})

    def rows(self):
        return [(r["Drive"], r["Status"], r["ErrCd"], r["ErrMsg"]) for r in self.status().get("Detailed Status", [])]

    def scsi(self):
        """(device, CDB hex, data length) of every SCSI command sent."""
        return [(int(p.get("dev", -1)), p["cdb"], int(p["xfer"])) for p in self.r.packets() if p["packet"] == "6.0"]

    def ops(self):
        """The download DCMDs sent with their first mailbox word."""
        return [(int(p["opcode"], 16), p["mbox"].split(":")[0]) for p in self.r.packets()
                if "opcode" in p and int(p["opcode"], 16) in DOWNLOAD_OPS]

    def ctrl_state(self):
        return self.r.state["controllers"][0]

    def device(self, device_id):
        c = self.ctrl_state()
        for d in c["drives"] + c["enclosures"]:
            if d["deviceId"] == device_id:
                return d
        return None


def wb(mode, offset, length, buffer_id=0):
    return "3B%02X%02X%06X%06X00" % (mode, buffer_id, offset, length)


def test_mode7_chunks_sas_and_sata():
    path, data = image("m7.bin", 70000)
    f = Download("/c0/e252/s0,1", ["src=" + path])
    expect("mode 7 status", (f.status()["Status"], f.status()["Description"], f.r.code),
           ("Success", "Firmware Download Succeeded.", 0))
    expect("mode 7 pieces", f.scsi(), [
        (0, wb(7, 0, 32768), 32768), (0, wb(7, 32768, 32768), 32768), (0, wb(7, 65536, 4464), 4464),
        # SATA: 64-block pieces; the 4,464-byte tail goes out as 9 blocks, zero padded.
        (1, "A10A060340000000A0920000", 32768), (1, "A10A060340004000A0920000", 32768),
        (1, "A10A060309008000A0920000", 4608)])
    expect("mode 7 prepares", [op for op in f.ops()], [(PREPARE, "00000000"), (PREPARE, "00000001")])
    last = f.ctrl_state()["lastPrepare"]
    expect("mode 7 announced", (last["commands"], last["imageSize"]), (3, 70000))
    padded = data + bytes(70144 - 70000)
    expect("devices took the image", [(f.device(i)["firmware"], f.device(i)["microcodeCrc32"]) for i in (0, 1)],
           [("R2B3", zlib.crc32(data)), ("R2B3", zlib.crc32(padded))])
    expect("console in the answer", f.data().get("Text", []).count("Flashing PD image .....please wait..."), 2)
    text = Download("/c0/e252/s2", ["src=" + path], fmt=None)
    expect("text output", ("Description = Firmware Download Succeeded." in text.r.stdout,
                           "Starting microcode update .....please wait..." in text.r.stdout, text.r.code), (True, True, 0))


def test_mode5_and_fallback():
    path, data = image("m5.bin", 1000)
    f = Download("/c0/e252/s0", ["src=" + path, "mode=5"])
    last = f.ctrl_state()["lastPrepare"]
    expect("mode 5", (f.r.code, last["commands"], last["imageSize"], f.scsi(), f.device(0)["microcodeCrc32"]),
           (0, 1, 1024, [(0, "3B0500000000" + "0003E8" + "00", 1024)], zlib.crc32(data)))
    sata = Download("/c0/e252/s1", ["src=" + path, "mode=5"])
    expect("mode 5 sata", (sata.r.code, sata.scsi(), sata.device(1)["firmware"]),
           (0, [(1, "A10A060702000000A0920000", 1024)], "R2B3"))
    # Without MODE a refused mode 7 piece is followed by a new prepare for mode 5; with MODE=7 it is not.
    fault = sh.fault(sh.SCSI, status=45, count=1)
    fault["scsiOpcode"] = 0x3B
    fb = Download("/c0/e252/s0", ["src=" + path], faults=[fault])
    expect("fallback", (fb.r.code, [op for op, _ in fb.ops()], [cdb[:4] for _, cdb, _ in fb.scsi()],
                        fb.ctrl_state()["lastPrepare"]["imageSize"], fb.device(0)["firmware"]),
           (0, [PREPARE, PREPARE], ["3B07", "3B05"], 1024, "R2B3"))
    no = Download("/c0/e252/s0", ["src=" + path, "mode=7"], faults=[fault])
    expect("no fallback with mode=7", (no.r.code, [op for op, _ in no.ops()], len(no.scsi()), no.rows()),
           (45, [PREPARE], 1, [("/c0/e252/s0", "Failure", 45, "device busy or unexpected error occurred")]))


def test_busy_prepare():
    path, _ = image("busy.bin", 4096)
    f = Download("/c0/e252/s0", ["src=" + path], faults=[sh.fault(sh.DCMD, opcode=PREPARE, status=50)])
    expect("busy", (f.r.code, len(f.ops()), f.sleeps(), f.scsi(), f.rows()),
           (255, 11, ["sleep 30000"] * 11, [], [("/c0/e252/s0", "Failure", 50, BUSY_TEXT)]))
    f = Download("/c0/e252/s0", ["src=" + path], faults=[sh.fault(sh.DCMD, opcode=PREPARE, status=50, count=2)])
    expect("busy twice", (f.r.code, len(f.ops()), len(f.sleeps()), f.device(0)["firmware"]), (0, 3, 2, "R2B3"))


def test_deferred_modes_and_offline():
    path, _ = image("e.bin", 40000)
    sata = Download("/c0/e252/s1", ["src=" + path, "mode=e", "offline"])
    expect("mode E on SATA", (sata.r.code, sata.ops(), sata.scsi(), sata.rows()),
           (255, [], [], [("/c0/e252/s1", "Failure", 255, "ModeE PD FW Flash is not supported on SATA Drives.")]))
    now = Download("/c0/e252/s0", ["src=" + path, "mode=e", "offline", "activatenow"])
    expect("mode E activate now", (now.r.code, now.ops(), [cdb[:4] for _, cdb, _ in now.scsi()], now.sleeps(),
                                   now.device(0)["firmware"], now.ctrl_state()["pdFwOffline"]),
           (0, [(OFFLINE, "00000001"), (OFFLINE, "00000000")], ["3B0E", "3B0E", "3B0F", "1200"], ["sleep 15000"],
            "R2B3", False))
    # Deferred microcode stays staged until mode F activates it; a failed INQUIRY after the activation
    # still switches the offline mode off.
    staged = Download("/c0/e252/s0", ["src=" + path, "mode=e", "offline"])
    expect("mode E staged", (staged.r.code, staged.device(0)["firmware"], staged.device(0)["microcode"]["received"]),
           (0, "N004", 40000))
    state = staged.r.state
    inquiry = sh.fault(sh.SCSI, status=45)
    inquiry["scsiOpcode"] = 0x12
    state["faults"] = [inquiry]
    f = Download("/c0/e252/s0", ["mode=f", "offline", "delay=7"], state=state)
    expect("mode F, INQUIRY refused", (f.r.code, f.ops(), f.sleeps(), f.rows(), f.device(0)["firmware"],
                                      f.ctrl_state()["pdFwOffline"]),
           (255, [(OFFLINE, "00000001"), (OFFLINE, "00000000")], ["sleep 7000"],
            [("/c0/e252/s0", "Failure", 45, "Failed in standard Inquiry.")], "R2B3", False))
    # Nothing staged: the drive refuses the activation, the offline mode goes off.
    f = Download("/c0/e252/s2", ["mode=f", "offline"])
    expect("mode F without microcode", (f.r.code, f.rows()[0][3], f.ops()[-1], f.ctrl_state()["pdFwOffline"]),
           (45, "ModeF PD FW Download failed.", (OFFLINE, "00000000"), False))


def test_enclosures():
    path, data = image("exp.bin", 70000, revision=b"E002")
    f = Download("/c0/e252", ["src=" + path, "forceactivate"])
    last = f.ctrl_state()["lastPrepare"]
    expect("enclosure forceactivate", (f.status()["Description"], f.r.code, last["commands"], f.scsi()),
           (IN_PROGRESS, 0, 4, [(252, wb(0x0E, 0, 32768), 32768), (252, wb(0x0E, 32768, 32768), 32768),
                                (252, wb(0x0E, 65536, 4464), 4464), (252, "3B0F0000000000000000", 0)]))
    expect("enclosure firmware", (f.device(252)["firmware"], f.device(252)["microcodeCrc32"]), ("E002", zlib.crc32(data)))
    # An id outside the enclosure list is a row; the others are still updated, with the buffer id given.
    f = Download("/c0/e9,252", ["src=" + path, "mode=7", "bufferid=2"])
    expect("enclosure missing", (f.r.code, f.rows(), [cdb for _, cdb, _ in f.scsi()][:1], f.device(252)["firmware"]),
           (255, [("/c0/e9", "Failure", 255, "Enclosure Device not present."),
                  ("/c0/e252", "Success", 0, IN_PROGRESS)], [wb(7, 0, 32768, 2)], "E002"))


def test_parallel_and_status():
    path, data = image("par.bin", 1000)
    parallel = ["pdSupportParallelFwUpdate"]
    c = ctrl(capabilities=parallel)
    idle = Download("/c0/e252/s0-3", ["status"], c)
    expect("status, nothing in progress", (idle.r.code, idle.status()["Description"]),
           (255, "Parallel Drive FW Update is not in progress"))
    f = Download("/c0/e252/s0,2", ["src=" + path, "mode=5", "parallel", "force"], c)
    last = f.ctrl_state()["lastPrepare"]
    expect("parallel", (f.r.code, f.status()["Description"], f.ops(), last["devices"], last["imageSize"], f.scsi()),
           (0, "Drive Firmware Download Initiated", [(PREPARE, "01010001")], [0, 2], 1024,
            [(2, "3B0500000000" + "0003E8" + "00", 1024)]))
    expect("parallel firmware", [f.device(i)["firmware"] for i in range(4)], ["R2B3", "N004", "R2B3", "N004"])
    s = Download("/c0/e252/s0-3", ["status"], state=f.r.state)
    expect("status table", (s.r.code, s.status()["Description"], s.data()["Drive Firmware Download status"]),
           (0, "None", [{"EID:Slot": "252:%d" % i, "DeviceID": i, "RetCode": 0 if i in (0, 2) else 255,
                         "Description": "Success" if i in (0, 2) else "Firmware update not in progress"}
                        for i in range(4)]))
    # The legend is a text-only member.
    text = Download("/c0/e252/s0-3", ["status"], state=f.r.state, fmt=None)
    expect("status legend", "DG=Arrays | Slot=Drive Bay No|VD=Virtual Drive/Logical Drive|EID=Enclosure Device ID"
           in text.r.stdout, True)
    mixed = Download("/c0/e252/s0-3", ["src=" + path, "parallel"], c)
    expect("mixed", (mixed.r.code, mixed.status()["Description"], mixed.ops()),
           (255, "Mix of SAS and SATA drives in FW download is not allowed", []))
    # Two drives of one array take FORCE; without it the refused prepare ends in the status display.
    grouped = ctrl(capabilities=parallel, arrays=[sh.array(0, [0, 2])], logical_drives=[sh.logical_drive(0, 0)])
    refused = Download("/c0/e252/s0,2", ["src=" + path, "mode=5", "parallel"], grouped)
    expect("one drive per array", (refused.r.code, refused.status()["Description"], refused.scsi(),
                                   [op for op, _ in refused.ops()]),
           (64, "Firmware Download Status Failed.", [], [PREPARE, STATUS]))
    forced = Download("/c0/e252/s0,2", ["src=" + path, "mode=5", "parallel", "force"], grouped)
    expect("one array forced", (forced.r.code, [forced.device(i)["firmware"] for i in (0, 2)]), (0, ["R2B3"] * 2))
    unsupported = Download("/c0/e252/s0", ["src=" + path, "parallel"])
    expect("no parallel support", (unsupported.r.code, unsupported.status()["Description"]),
           (255, "FW does not support Parallel Drive FW Update."))


def test_parallel_device_ids():
    path, _ = image("ids.bin", 1000)
    drives = [sh.drive(5, 0), sh.drive(300, 1), sh.drive(9000, 2)]
    c = ctrl(drives=drives, capabilities=["pdSupportParallelFwUpdate"])
    f = Download("/c0/e252/s0-2", ["src=" + path, "parallel"], c)
    # 9000 lies beyond the map; 300 is in it, but the image goes to the drive the pass-through reaches.
    expect("ids", (f.r.code, f.rows(), f.ctrl_state()["lastPrepare"]["devices"], [d for d, _, _ in f.scsi()]),
           (255, [("/c0/e252/s2", "Failure", 255, "Device ID is out of range for the download.")], [5, 300], [5]))
    expect("ids firmware", [f.device(i)["firmware"] for i in (5, 300, 9000)], ["R2B3", "R2B3", "N004"])
    s = Download("/c0/e252/s0-2", ["status"], state=f.r.state)
    expect("ids above 255 not reported", [r["RetCode"] for r in s.data()["Drive Firmware Download status"]],
           [0, 255, 255])
    # Every drive refused: nothing is announced or sent.
    refused = ctrl(drives=[sh.drive(0, 0, allowedOps=1 << 16)],
                   capabilities=["pdSupportParallelFwUpdate", "supportAllowedOperations"])
    f = Download("/c0/e252/s0", ["src=" + path, "parallel"], refused)
    expect("empty map", (f.r.code, f.status()["Description"], f.ops(), f.scsi(), len(f.sleeps())),
           (255, "No valid Drives found", [], [], 10))


def test_refusals():
    path, _ = image("ok.bin", 1000)
    big, _ = image("big.bin", 0x1000000)
    sata_big, _ = image("satabig.bin", 0xFFFF * 512 + 1)
    dlp, _ = image("fw.dlp", 1000)
    two, _ = image("fw.v2.dlp", 1000)
    cases = [
        ("/c0/e252/s0", ["src=" + dlp], 255, "This command is deprecated.", False),
        ("/c0/e252/s0", ["src=" + path, "mode=e", "offline", "activatenow", "delay=0"], 255,
         "Please enter a delay range between 1 and 300.", False),
        ("/c0/e252/s0", ["src=" + path, "mode=e", "offline", "activatenow", "delay=301"], 255,
         "Please enter a delay range between 1 and 300.", False),
        ("/c0/e252/s0", ["src=" + path, "mode=3"], 255, "Unsupported mode.", False),
        ("/c0/e252/s0", ["src=" + path, "mode=e"], 255, "For Mode-e and mode-f, offline option is mandatory", False),
        ("/c0/e252/s0", ["src=" + os.path.join(TMP, "none.bin")], 255, "File open failed.", False),
        ("/c0/e252/s9", ["src=" + path], 255, "No drive found!", False),
        ("/c0/e252/s0", ["src=" + two], 0, "Firmware Download Succeeded.", True),
    ]
    for target, args, code, text, sent in cases:
        f = Download(target, args)
        expect(" ".join(args), (f.r.code, f.status()["Description"], bool(f.scsi())), (code, text, sent))
    # Images the transfer fields cannot carry, and a device id beyond the 8-bit target id.
    for target, c, src in (("/c0/e252/s0", None, big), ("/c0/e252/s1", None, sata_big),
                           ("/c0/e252", None, big), ("/c0/e252/s0", ctrl(drives=[sh.drive(300, 0)]), path)):
        f = Download(target, ["src=" + src], c)
        message = ("Device ID is out of range for the download." if c is not None
                   else "Image is too large for the drive or enclosure download.")
        # An image refused for its size is named on standard error, once.
        named = f.r.stderr.splitlines().count(src + " is too large")
        expect("bounds " + target + os.path.basename(src),
               (f.r.code, [r[3] for r in f.rows()], f.ops(), f.scsi(), named), (255, [message], [], [], int(c is None)))


def test_image_read_once():
    """Every form reads the image once, whatever it sends to how many devices: what a device gets is
    what was read, and a file changed under the command cannot give one device other bytes."""
    path, data = image("once.bin", 70000)
    mode7 = sh.fault(sh.SCSI, status=45, count=1)
    mode7["scsiOpcode"] = 0x3B
    parallel = ctrl(capabilities=["pdSupportParallelFwUpdate"])
    cases = [
        ("two drives", "/c0/e252/s0,2", [], None, (), [0, 2]),
        ("fallback to mode 5", "/c0/e252/s0", [], None, [mode7], [0]),
        ("mode E", "/c0/e252/s0,2", ["mode=e", "offline", "activatenow"], None, (), [0, 2]),
        ("parallel", "/c0/e252/s0,2", ["parallel"], parallel, (), [2]),
        ("enclosure", "/c0/e252", ["forceactivate"], None, (), [252]),
    ]
    for name, target, args, c, faults, devices in cases:
        with OpenWatch(path) as watch:
            f = Download(target, ["src=" + path] + args, c, faults=faults)
            opens = watch.opens()
        expect(name, (f.r.code, opens, [f.device(d)["microcodeCrc32"] for d in devices]),
               (0, 1, [zlib.crc32(data)] * len(devices)))


class Mode7ChunksSasAndSata(e2ecase.Case):
    def test_mode7_chunks_sas_and_sata(self):
        test_mode7_chunks_sas_and_sata()


class Mode5AndFallback(e2ecase.Case):
    def test_mode5_and_fallback(self):
        test_mode5_and_fallback()


class BusyPrepare(e2ecase.Case):
    def test_busy_prepare(self):
        test_busy_prepare()


class DeferredModesAndOffline(e2ecase.Case):
    def test_deferred_modes_and_offline(self):
        test_deferred_modes_and_offline()


class Enclosures(e2ecase.Case):
    def test_enclosures(self):
        test_enclosures()


class ParallelAndStatus(e2ecase.Case):
    def test_parallel_and_status(self):
        test_parallel_and_status()


class ParallelDeviceIds(e2ecase.Case):
    def test_parallel_device_ids(self):
        test_parallel_device_ids()


class ImageReadOnce(e2ecase.Case):
    def test_image_read_once(self):
        test_image_read_once()


class Refusals(e2ecase.Case):
    def test_refusals(self):
        test_refusals()


if __name__ == "__main__":
    e2ecase.main()
