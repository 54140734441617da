"""/cx download file=<image> fwtype=2: the gas-gauge flash through the real binary."""
import os
import struct
import sys

import e2ecase
import simhost as sh
from e2ecase import expect, fail

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import images as im  # noqa: E402

TMP = sh.scratch_dir("fwimage-gauge-")
OPEN, DOWNLOAD, FLASH, CLOSE, VPD_WRITE = 0x010F0100, 0x010F0200, 0x010F0300, 0x010F0400, 0x010EE101
CHECKWORD = struct.unpack("<I", b"QX30")[0]


def gauge_image(size=0x9000, module=None, flash_length=0, vpd=b"", extra_headers=()):
    """A BQMI image; with `module` the extended form, its VPD data after `flash_length` bytes."""
    data = bytearray(im.image(im.component("BQMI", size, "gg"), size=size))
    if module is not None:
        data[48:52] = b"FEXP"
        data[62:70] = module.encode().ljust(8, b"\0")[:8]
        struct.pack_into("<II", data, 78, flash_length, len(vpd))
        data[flash_length:flash_length + len(vpd)] = vpd
    return bytes(data) + b"".join(extra_headers)


def ctrl(design="6536_05", memory=1024, capabilities=()):
    c = sh.controller(0)
    p = c.setdefault("profile", {})
    p["imageCheckword"] = CHECKWORD
    p["memorySizeMB"] = memory
    p["capabilities"] = list(p.get("capabilities", [])) + list(capabilities)
    c["battery"] = {"type": 5, "design": {"moduleVersion": design}}
    return c


def flash(name, data, c=None, args=()):
    path = os.path.join(TMP, name)
    with open(path, "wb") as f:
        f.write(data)
    r = sh.run(["/c0", "download", "file=" + path, "fwtype=2"] + list(args) + ["J"],
               state=sh.host(c if c is not None else ctrl()))
    doc = r.json()["Controllers"][0]
    rows = (doc.get("Response Data") or {}).get("Flash Details", [])
    return r, doc["Command Status"], rows


def test_module_table():
    flashed = "Firmware updated, reboot required"
    cases = [
        ("6536_05", 1024, "6536_06", (), flashed, 0),
        ("6536_05", 1024, "6536_05", (), "Doesn't need update", -1),
        ("6536_05", 1024, "6536_04", (), "Doesn't need update", -1),
        ("6536_05", 2048, "6831_07", (), flashed, 0),
        ("6536_05", 1024, "6831_07", (), "Module version doesn't match", -1),
        ("6536_05", 2048, "6536_09", (), "Module version mismatch", -1),
        ("6536_05", 1024, "bq6536_6", (), flashed, 0),
        ("", 1024, "6536_06", ("noverchk",), flashed, 0),
        ("", 1024, "6536_06", (), "Empty ModuleVersion", -1),
    ]
    for design, memory, module, args, status, code in cases:
        r, st, rows = flash("m.rom", gauge_image(module=module), ctrl(design, memory), args)
        name = "%s/%s/%d %s" % (design, module, memory, " ".join(args))
        # Negative numbers print as 255.
        expect(name, (rows[0]["Status"], rows[0]["ErrCd"], r.code), (status, code & 0xFF, code & 0xFF))
        if code == 0:
            expect(name + " kept", r.state["controllers"][0]["battery"]["design"]["moduleVersion"], module[:8])
    r, st, rows = flash("m.rom", gauge_image(module="6536_05"), ctrl("6536_05"))
    expect("row members", (list(rows[0]), rows[0]["ImageVersion"], rows[0]["ModuleVersion"], st["Description"]),
           (["Image_Name", "Status", "ImageVersion", "ModuleVersion", "ErrCd"], "6536_05", "6536_05", "None"))


def test_transaction_and_vpd():
    r, st, rows = flash("plain.rom", gauge_image())
    sent = [(int(p["opcode"], 16), p["mbox"].split(":")[0], p["len"]) for p in r.packets()
            if "opcode" in p and int(p["opcode"], 16) in (OPEN, DOWNLOAD, FLASH, CLOSE, VPD_WRITE)]
    expect("0x9000 bytes", sent, [(CLOSE, "00000000", "0"), (OPEN, "00009000", "0"), (DOWNLOAD, "00000000", "32768"),
                                  (DOWNLOAD, "00008000", "4096"), (FLASH, "00000000", "0")])
    expect("plain row", rows, [{"Image_Name": "BQMI", "Status": "Firmware updated, reboot required",
                                "ImageVersion": "", "ModuleVersion": "", "ErrCd": 0}])
    vpd = bytes(range(1, 41))
    r, st, rows = flash("vpd.rom", gauge_image(module="6536_06", flash_length=0x8000, vpd=vpd))
    expect("vpd rows", [row["Status"] for row in rows], ["Firmware updated, reboot required", "VPD updated"])
    expect("vpd kept", r.state["controllers"][0]["battery"]["gaugeVpd"], vpd.hex())
    expect("flash length sent", [p["mbox"].split(":")[0] for p in r.packets() if p.get("opcode") == "0x010F0100"],
           ["00008000"])
    # A VPD range that runs past the file sends nothing.
    bad = bytearray(gauge_image(module="6536_06", flash_length=0x8000, vpd=vpd))
    struct.pack_into("<I", bad, 82, 0x10000)
    r, st, rows = flash("vpdbad.rom", bytes(bad))
    expect("vpd past the file", ([row["Status"] for row in rows], r.code,
                                 [p for p in r.packets() if p.get("opcode") == "0x010EE101"]),
           (["Firmware updated, reboot required", "VPD update failed"], 255, []))


def test_refusals():
    two = gauge_image(size=0x2000) + im.component("BQMI", 0x2000, "x")
    cases = [
        ("two.rom", two, None, (), "Invalid Image"),
        ("bios.rom", im.image(im.component("BIOS", 0x2000, "1")), None, (), "Invalid Image"),
        ("word.rom", gauge_image().replace(b"QX30", b"QX31", 1), None, (), "Invalid Check Word"),
    ]
    for name, data, c, args, status in cases:
        r, st, rows = flash(name, data, c, args)
        expect(name, (rows, r.code), ([{"Image_Name": rows[0]["Image_Name"] if rows else "", "Status": status,
                                         "ImageVersion": "-", "ModuleVersion": "-", "ErrCd": 255}], 255))
    r, st, rows = flash("rn.rom", gauge_image(), args=("resetnow",))
    expect("resetnow unsupported", (st["Description"], rows, r.code), ("Reset now is not supported", [], 255))
    r, st, rows = flash("empty.rom", b"")
    expect("empty file", st["Description"], "Read File failed")
    r, st, rows = flash("noise.rom", bytes(4096))
    expect("no header", st["Description"], "Invalid file")


class ModuleTable(e2ecase.Case):
    def test_module_table(self):
        test_module_table()


class TransactionAndVpd(e2ecase.Case):
    def test_transaction_and_vpd(self):
        test_transaction_and_vpd()


class Refusals(e2ecase.Case):
    def test_refusals(self):
        test_refusals()


if __name__ == "__main__":
    e2ecase.main()
