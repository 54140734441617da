"""The VPD report and the debug-queue log through the real binary on fixture hosts.

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""
import os
import shutil
import struct
import sys

import e2ecase
from e2ecase import expect, fail
import simhost as sh

VPD_READ, TTY_READ = 0x010E0384, 0x01090200
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")


def field(keyword, value):
    value = value.encode() if isinstance(value, str) else bytes(value)
    return keyword.encode() + bytes([len(value)]) + value


def large(tag, body):
    return bytes([tag]) + struct.pack("<H", len(body)) + body


def padded(data):
    return (data + b"\x00" * 256)[:256]


def region0(keywords=("V0", "V1", "V2", "V3", "V4", "V5", "V6", "V7")):
    body = b"".join(field(k, "val%d" % i) for i, k in enumerate(keywords)) + field("RV", b"\x5a")
    return padded(large(0x82, b"VastaRAID 9760-16i") + large(0x90, body) + b"\x79")


REGION1 = padded(large(0x82, b"VastaRAID 9760-16i") +
                 large(0x90, field("PN", "03-50107-00") + field("SN", "SK12345678") + field("RV", b"\xc3")) +
                 b"\x78")


def ctrl(r0=None, r1=None, ext=True, dq=None, dq_capable=True):
    c = sh.controller(0)
    vpd = {}
    if r0 is not None:
        vpd["region0"] = r0.hex()
    if r1 is not None:
        vpd["region1"] = r1.hex()
    c["vpd"] = vpd
    if ext:
        c["profile"]["capabilities"].append("supportExtMfgVpdFlash")
    if dq_capable:
        c["profile"]["capabilities"].append("supportDebugQueue")
    if dq is not None:
        c["debugQueue"] = {"header": dq[0].hex(), "data": dq[1].hex()}
    return c


def run_in(words, c, faults=(), keep=None):
    """Runs in a fresh folder; `keep` names files to put there first ({name: bytes})."""
    started = sh.start(words.split(), state=sh.host(c, faults=list(faults)))
    started._cleanup = False
    for name, data in (keep or {}).items():
        with open(os.path.join(started.workdir, name), "wb") as f:
            f.write(data)
    r = started.wait()
    files = {}
    for name in os.listdir(started.workdir):
        if name.endswith((".txt", ".bin")) and name != "trace.txt" and name != "driver-trace.txt":
            with open(os.path.join(started.workdir, name), "rb") as f:
                files[name] = f.read()
    shutil.rmtree(started.workdir, ignore_errors=True)
    return r, files


def status(r):
    s = r.json()["Controllers"][0]["Command Status"]
    return s["Status"], s["Description"]


def vpd_reads(r):
    return [p["mbox"] for p in r.packets() if p.get("opcode") == "0x%08X" % VPD_READ]


def dq_header(fixed, entry, count):
    h = bytearray(192)
    struct.pack_into("<II", h, 20, fixed, entry)
    h[28] = count
    h[0:4] = b"DQLG"
    return bytes(h)


def tty_reads(r):
    return [(p["mbox"], int(p["len"])) for p in r.packets() if p.get("opcode") == "0x%08X" % TTY_READ]


class Vpd(e2ecase.Case):
    def test_vpd(self):
        # ---- VPD.
        r, files = run_in("/c0 get vpd region=1 file=vpd.txt J", ctrl(r1=REGION1))
        report = files.get("vpd.txt", b"").decode()
        expect("region 1 report", sh.golden_differs(os.path.join(GOLDEN, "vpd_region1.txt"), report), False)
        expect("region 1 status", (status(r), r.code), (("Success", "Get VPD Succeeded."), 0))

        r, files = run_in("/c0 get vpd file=vpd.txt J", ctrl(r0=region0()))
        report = files.get("vpd.txt", b"").decode()
        expect("region 0 report", ("Product Name     : VastaRAID 9760-16i\n" in report, "V7               : val7\n" in report,
                                   "RV               : 0x5a\n" + "-" * 59 + "\n" in report, r.code), (True, True, True, 0))

        raw = region0(("V0", "V2", "V2", "V3", "V4", "V5", "V6", "V7"))
        r, files = run_in("/c0 get vpd file=vpd.txt J", ctrl(r0=raw))
        expect("V2 in place of V1: raw", (files.get("vpd.txt"), status(r)[0], r.code), (raw, "Success", 0))

        r, files = run_in("/c0 get vpd region=1 file=vpd.txt J", ctrl(r1=b"\xff" * 256))
        expect("not programmed", (status(r), files.get("vpd.txt"), r.code),
               (("Success", "VPD information is not programmed on this controller"), b"", 0))

        r, files = run_in("/c0 get vpd region=2 file=vpd.txt J", ctrl(r0=region0()))
        expect("region 2", (status(r), files, vpd_reads(r), r.code != 0), (("Failure", "Invalid VPD region"), {}, [], True))

        r, files = run_in("/c0 get vpd region=1 file=vpd.txt J", ctrl(r1=REGION1, ext=False))
        expect("region 1 unsupported", (status(r), files), (("Failure", "Controller does not support flashing VPD in MPB"), {}))

        r, files = run_in("/c0 get vpd file=vpd.txt J", ctrl(r0=region0()), [sh.fault(sh.DCMD, status=3, opcode=VPD_READ)],
                          keep={"vpd.txt": b"earlier report"})
        expect("failed read keeps the file", (status(r), files.get("vpd.txt"), r.code),
               (("Failure", "Get VPD Failed"), b"earlier report", 3))

        # A file that cannot be created: the answer names it and the reason.
        r, files = run_in("/c0 get vpd file=no/such/dir/vpd.txt J", ctrl(r0=region0()))
        expect("file not created", (status(r), r.code != 0),
               (("Failure", "no/such/dir/vpd.txt: the folder no does not exist (No such file or directory)"), True))

        # Lengths past the 256 bytes stay within them.
        wild = padded(large(0x82, b"N") + b"\x90\xff\xff" + field("PN", "x") + b"ZZ\xff")
        r, files = run_in("/c0 get vpd region=1 file=vpd.txt J", ctrl(r1=wild))
        expect("wild lengths", (status(r)[0], len(files.get("vpd.txt", b"")) > 0), ("Success", True))
        wild0 = padded(b"\x82\xff\xff" + b"N" * 300)
        r, files = run_in("/c0 get vpd file=vpd.txt J", ctrl(r0=wild0))
        expect("wild name length: raw", (status(r)[0], files.get("vpd.txt")), ("Success", wild0))


class DebugQueueLog(e2ecase.Case):
    def test_debug_queue_log(self):
        # ---- Debug-queue log: header, then the data it announces.




        DATA = bytes(range(148))
        r, files = run_in("/c0 show dequeuelog file=dq.bin J", ctrl(dq=(dq_header(100, 16, 3), DATA)))
        expect("100 + 16 x 3", (len(files.get("dq.bin", b"")), files.get("dq.bin", b"")[192:] == DATA,
                                tty_reads(r), status(r)[0], r.code),
               (340, True, [("00000000:00000001:00000000", 192), ("00000000:00000002:00000000", 148)], "Success", 0))
        r, files = run_in("/c0 show dequeuelog file=dq.bin J", ctrl(dq=(dq_header(0, 1, 255), bytes(255))))
        expect("count byte 255", len(files.get("dq.bin", b"")), 192 + 255)
        r, files = run_in("/c0 show dequeuelog file=dq.bin J", ctrl(dq=(dq_header(0, 0, 0), b"")))
        expect("sizes 0: the header alone", (files.get("dq.bin"), len(tty_reads(r)), r.code), (dq_header(0, 0, 0), 2, 0))
        r, files = run_in("/c0 show dequeuelog file=dq.bin J", ctrl(dq=(dq_header(100, 16, 3), DATA), dq_capable=False))
        expect("not supported", (status(r), files, tty_reads(r)), (("Failure", "This feature is not supported"), {}, []))
        r, files = run_in("/c0 show dequeuelog file=dq.bin J", ctrl(dq=(dq_header(100, 16, 3), DATA)),
                          [sh.fault(sh.DCMD, status=3, opcode=TTY_READ, count=1)])
        expect("header read fails", (status(r), files, r.code), (("Failure", "Error reading firmware term log data."), {},
                                                                 3))


if __name__ == "__main__":
    e2ecase.main()
