#!/usr/bin/env python3
"""The adapter write forms (the VPD, the manufacturing properties, the firmware download) on both
roads of the frozen built-in driver host, through the real binary under J, each with one of its own
requests after discovery refused: the page it reads or writes, the header it asks, the reset after
the SAS address, the flash itself busy. Every one fails with its own text (the harness holds each J
answer to one line per string) and leaves what it would have written as it was."""

import json
import os
import subprocess
import sys
import tempfile

import e2ecase
from e2ecase import expect
import builtin_hosts
import it_e2e as base
from itctrl_e2e import VPD_FILE

INVALID_FIELD = 0x04
EIO = 5
ROADS = [("IT", "/c2", 0, "it"), ("IR3", "/c3", 1, "ir3")]


def driver():
    d = builtin_hosts.builtin_2026_driver()
    d["driver"]["sleepPerMille"] = 0
    return d


DRIVER = driver()
MAKE_IMAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "make_fw_image.py")
IMAGES = {}


def image(kind):
    """The firmware image the built-in adapter of that kind flashes."""
    if kind not in IMAGES:
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "fw.rom")
            subprocess.run([sys.executable, "-S", MAKE_IMAGE, kind, path], check=True)
            with open(path, "rb") as f:
                IMAGES[kind] = f.read()
    return IMAGES[kind]
SAS_ADDRESS = ("set", "sasadd=500605B000000010")
PROGRAMMED = "Failed to programmed %s"


def read_failed(number, status):
    """The description of a setting whose read of manufacturing page `number` failed ({n}: the
    adapter's number)."""
    return "the manufacturing page %d read of controller {n} failed with status 0x%x" % (number, status)


def write_failed(number, status):
    """The description of a setting whose write of manufacturing page `number` the adapter refused."""
    return "the manufacturing page %d write of controller {n} failed with status 0x%x" % (number, status)


def page(kind, number, action, ext=None):
    rule = {"pageType": kind, "pageNumber": number, "action": action, "iocStatus": INVALID_FIELD}
    if ext is not None:
        rule["extType"] = ext
    return rule


# (form, its words, the request refused: a page rule past discovery, a driver rule, or members of the
# adapter; the description; the failure row's message; what the form writes: a manufacturing page's
# number or the firmware regions; whether it is written before the failure)
CASES = [
    ("VPD read", ("set", "updatevpd", "file=v.txt"), page(9, 1, 6), "Failed to read VPD page; nothing written.",
     None, 1, False),
    ("VPD write", ("set", "updatevpd", "file=v.txt"), page(9, 1, 4), "VPD write failed.", None, 1, False),
    ("tracer number read", ("set", "tracernumber=NEWTRACER"), page(9, 0, 6), read_failed(0, 0x4004),
     PROGRAMMED % "Tracer Number ", 0, False),
    ("tracer number write", ("set", "tracernumber=NEWTRACER"), page(9, 0, 4), write_failed(0, 0x4004),
     PROGRAMMED % "Tracer Number ", 0, False),
    ("assembly number write", ("set", "assemblynumber=NEWASSEMBLY"), page(9, 0, 4), write_failed(0, 0x4004),
     PROGRAMMED % "Assembly Number", 0, False),
    # A header request the library refuses is a header that gives no page (0x8111).
    ("SAS address header", SAS_ADDRESS, page(9, 5, 0), read_failed(5, 0x8111), PROGRAMMED % "SAS Address ", 5, False),
    ("SAS address read", SAS_ADDRESS, page(9, 5, 6), read_failed(5, 0x4004), PROGRAMMED % "SAS Address ", 5, False),
    ("SAS address write", SAS_ADDRESS, page(9, 5, 4), write_failed(5, 0x4004), PROGRAMMED % "SAS Address ", 5,
     False),
    ("SAS address port numbers", SAS_ADDRESS + ("methodport",), page(15, 1, 6, ext=0x10),
     "Failed to get GetSasIoUnit1", None, 5, False),
    ("SAS address reset", SAS_ADDRESS, {"request": "reset", "errno": EIO}, "Reset Controller failed.", None, 5, True),
    ("download's IOC page 0", ("download", "file=fw.rom"), page(1, 0, 1), "Flash failed.", None, "images",
     False),
    ("download busy", ("download", "file=fw.rom"), {"downloadBusy": 1},
     "Controller is busy. Please retry after sometime", None, "images", False),
]
# The IR3 road resets the adapter after its flash itself, and says so when the reset fails.
IR3_CASES = [
    ("download's reset", ("download", "file=fw.rom"), {"request": "reset", "errno": EIO},
     "Reset Controller failed. Return code = 0xffffffff", None, "images", True),
]
ROWS = [(road, ctrl, ioc, kind) + case for road, ctrl, ioc, kind in ROADS
        for case in CASES + (IR3_CASES if road == "IR3" else [])]


def written(path, ioc, what):
    """What the form writes, as the driver state holds it."""
    with open(path) as f:
        adapter = json.load(f)["adapters"][ioc]
    if what == "images":
        return adapter.get("images"), adapter.get("pendingImages")
    (p,) = [p for p in adapter["pages"] if p.get("type") == 9 and p.get("number") == what]
    return p


class OwnRequestFails(base.HostCase):
    shards = 2

    @e2ecase.cases(ROWS, key=lambda row: row[0] + " " + row[4])
    def test_the_form_fails_with_its_own_text_and_writes_nothing(self, _road, ctrl, ioc, kind, _form, words, refused,
                                                                  description, message, what, goes_before):
        files = {"v.txt": VPD_FILE.encode(), "fw.rom": image(kind)}
        line = (ctrl,) + words + ("J",)
        d = dict(DRIVER, faults=[])
        if "pageType" in refused:
            # Past the requests of that page discovery sends.
            _, _, seen = self.matching(DRIVER, dict(refused, ioc=ioc), "show", "ctrlcount")
            d["faults"] = [dict(refused, ioc=ioc, after=seen)]
        elif "request" in refused:
            d["faults"] = [dict(refused, ioc=ioc)]
        else:
            d = json.loads(json.dumps(DRIVER))
            d["adapters"][ioc].update(refused)
        h = self.host(d, files)
        before = written(h.driver, ioc, what)
        r = h.run(*line)
        s = r.json()["Controllers"][0]["Command Status"]
        expect("status and description", (s["Status"], s["Description"]), ("Failure", description.format(n=ctrl[2:])))
        expect("failure rows", [row["ErrMsg"] for row in s.get("Detailed Status", [])], [message] if message else [])
        expect("written", written(h.driver, ioc, what) != before, goes_before)


if __name__ == "__main__":
    e2ecase.main()
