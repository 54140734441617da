"""show file=<image> on IT adapter images: firmware images, NVDATA, complete flash layouts."""
import os
import struct
import sys

import e2ecase
import simhost as sh
from e2ecase import expect, fail

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import images as im  # noqa: E402
import itimages as it  # noqa: E402

# No case here reads a trace: the runs write none.
sh.TRACED = False

TMP = sh.scratch_dir("fwimage-it-")


def show(name, data, fmt="J"):
    path = os.path.join(TMP, name)
    with open(path, "wb") as f:
        f.write(bytes(data))
    r = sh.run(["show", "file=" + path] + ([fmt] if fmt else []), state=sh.host(sh.controller(0)))
    if fmt != "J":
        return r, None, None
    doc = r.json()["Controllers"][0]
    return r, doc["Command Status"], doc.get("Response Data")


def rows(body):
    return [(row["Component"], row["Version"]) for row in (body or {}).get("Image Overview", [])]


def test_firmware_images():
    nvdata_rows = [("NVDATA", "0e.01.00.00"), ("PnP ID", "1000_97_1000_3090")]
    fw_rows = [("Firmware", "06.00.00.00"), ("FW Package", "24.01.100.05")]
    bad_sum = it.firmware()
    bad_sum[0x3000] ^= 1
    no_pkg = it.firmware(pkg=(0, 0, 0, 0))
    cases = [
        ("with NVDATA", it.firmware(), "File is a IT Firmware image with NVDATA", fw_rows + nvdata_rows),
        ("without NVDATA", it.firmware(nvdata=False), "File is a IT Firmware image without NVDATA", fw_rows),
        ("bad word sum", bad_sum, "Unknown file", nvdata_rows),
        ("no package", no_pkg, "File is a IT Firmware image with NVDATA", fw_rows[:1] + nvdata_rows),
    ]
    for name, data, text, want in cases:
        r, status, body = show(name.replace(" ", "-") + ".bin", data)
        expect(name, (status["Status"], status["Description"], rows(body), r.code), ("Success", text, want, 0))
    r, _, _ = show("text.bin", it.firmware(), fmt=None)
    expect("text report", ("File is a IT Firmware image with NVDATA" in r.stdout, "0e.01.00.00" in r.stdout, r.code),
           (True, True, 0))


def test_refusals():
    legacy = bytearray(0x4000)
    it.put_header(legacy, 0, next_at=0x1000, words=it.LEGACY, first=0xEA000000)
    wrong_words = it.firmware()
    struct.pack_into("<I", wrong_words, 4, 0x5AEAA501)  # passes the current-header test, not the signature words
    for name, data, text in [("legacy boot block", legacy, "Invalid CBB signature"),
                             ("header words", wrong_words, "Invalid image")]:
        r, status, body = show(name.replace(" ", "-") + ".bin", data)
        expect(name, (status["Status"], status["Description"], body, r.code), ("Failure", text, None, 255))


def test_crafted_chains():
    """Offsets from the file that lead outside it or in a circle end the walk as not found."""
    def variant(edit):
        buf = it.firmware()
        edit(buf)
        it.balance(buf)
        return buf

    cases = [
        ("ext offset outside", lambda b: struct.pack_into("<I", b, 0x1000 + 48, 0xFFFFFF00)),
        ("chain loop", lambda b: struct.pack_into("<I", b, 0x1800 + 12, 0x800)),
        ("link outside", lambda b: struct.pack_into("<I", b, 0x1800 + 12, 0x7FFFFFF0)),
        ("word count past end", lambda b: struct.pack_into("<H", b, 0x1A00 + 64 + 28, 0xFFFF)),
        ("fw header outside", lambda b: struct.pack_into("<I", b, 44, 0xFFFFFFF0)),
    ]
    for name, edit in cases:
        r, status, body = show(name.replace(" ", "-") + ".bin", variant(edit))
        no_nvdata = [row for row in rows(body) if row[0] in ("NVDATA", "PnP ID")]
        expect(name, (status["Status"], no_nvdata, r.code), ("Success", [], 0))
    # An image cut just after its header words.
    r, status, _ = show("cut.bin", it.firmware()[:64])
    expect("cut image", (status["Status"], status["Description"], r.code), ("Success", "Unknown file", 0))


def test_complete_flash():
    r, status, body = show("flash.bin", it.flash())
    expect("flash status", (status["Status"], status["Description"], r.code),
           ("Success", "File is a IT Complete flash image", 0))
    expect("flash rows", rows(body), [("Firmware", "07.01.00.02"), ("FW Package", "25.02.00.01"),
                                      ("NVDATA", "0e.02.00.00"), ("PnP ID", "1000_ab_1000_4000")])
    expect("oproms", body.get("OpROM Overview"), [
        {"OpROM": "Legacy BIOS", "Present": "Yes", "Version": "07.00.16.00"},
        {"OpROM": "EFI BIOS", "Present": "No", "Version": "-"},
        {"OpROM": "FCODE", "Present": "Yes", "Version": "04110000"}])
    # Structure revision 2 takes the low bytes at 0x18; '(' at the fourth part gives 00; EFI from the ROM header.
    efi = it.rom(3, 512, 0x0002)
    efi[0x1A:0x1C] = bytes((0x05, 0x01))
    bios = (it.rom(0, 512, 0x0801, (0x02, 0x03), struct_rev=2) + efi +
            it.rom(1, 1024, what=it.WHAT + b" Version 1.02.03(beta)\0", last=True) + it.rom(0, 512, 0x0900))
    _, _, body = show("oproms.bin", it.flash(bios=bios))
    expect("oprom variants", [row["Version"] for row in body["OpROM Overview"]],
           ["08.01.02.03", "00.02.01.05", "01020300"])
    # A BIOS region without ROM signatures, and one whose region size runs past the file.
    no_rom = [(0, 0, 0x40000), (1, 0x40000, 0x40000), (2, 0x80000, 0x40000)]
    past = [(0, 0, 0x40000), (1, 0x40000, 0x40000), (2, 0x80000, 0xFFFFFFFF)]
    for name, data in [("no rom", it.flash(bios=bytes(16))), ("region past end", it.flash(regions=past)),
                       ("no rom table", it.flash(regions=no_rom, bios=bytes(16)))]:
        r, status, body = show(name.replace(" ", "-") + ".bin", data)
        expect(name, (status["Description"], r.code), ("File is a IT Complete flash image", 0))
        if name.startswith("no rom"):
            expect(name + " oproms", [row["Present"] for row in body["OpROM Overview"]], ["No", "No", "No"])


def test_layout_checks():
    regions = [(0, 0, 0x40000), (1, 0x40000, 0x40000), (2, 0x80000, 0x40000)]
    gap = [(0, 0, 0x40000), (1, 0x40100, 0x3FF00), (2, 0x80000, 0x40000)]
    cases = [
        ("other size, consistent", it.flash(flash_size=0x100000,
                                            regions=[(0, 0, 0x40000), (1, 0x40000, 0x40000), (2, 0x80000, 0x80000)])),
        ("other size, gap", it.flash(layouts=[(0x100000, gap), (0xC0000, regions)])),
        ("matching layout without regions", it.flash(regions=[])),
        ("region offset outside", it.flash(regions=[(1, 0x7FFFFFF0, 16), (2, 0xFFFFFF00, 0x40000)])),
    ]
    for name, data in cases:
        r, status, body = show(name.replace(" ", "-").replace(",", "") + ".bin", data)
        flash = status["Description"] == "File is a IT Complete flash image"
        expect(name, (flash, r.code), (name == "region offset outside", 0))
    # A second layout that matches is used after a consistent first one.
    two = it.flash(layouts=[(0x100000, [(0, 0, 0x80000), (1, 0x80000, 0x40000), (2, 0xC0000, 0x40000)]),
                            (0xC0000, regions)])
    _, status, body = show("two-layouts.bin", two)
    expect("second layout", (status["Description"], body["OpROM Overview"][0]["Version"]),
           ("File is a IT Complete flash image", "07.00.16.00"))


def test_signed_images():
    nvdata = [("NVDATA", "0f.00.00.01"), ("PnP ID", "1000_e6_1000_3010")]
    fw = [("Firmware", "09.01.02.03")]
    # Below 8,192,000 bytes the signed boot block is verified firmware; from there on the flash layout is read.
    r, status, body = show("signed-small.bin", it.signed_flash(0x80000))
    expect("signed firmware", (status["Description"], rows(body), r.code),
           ("File is a IT Firmware image with NVDATA", fw + nvdata, 0))
    r, status, body = show("signed-flash.bin", it.signed_flash(8192000))
    expect("signed flash", (status["Description"], rows(body), r.code),
           ("File is a IT Complete flash image", fw + [("FW Package", "26.05.00.00")] + nvdata, 0))
    expect("signed BIOS region", body["OpROM Overview"][0], {"OpROM": "Legacy BIOS", "Present": "Yes",
                                                              "Version": "07.00.16.00"})
    # Without a flash layout a signed image is not an IT image.
    bare = it.signed_flash(0x80000)
    bare[0x300] = 5
    _, status, body = show("signed-bare.bin", bare)
    expect("signed without layout", "IT" in status["Description"], False)


class FirmwareImages(e2ecase.Case):
    def test_firmware_images(self):
        test_firmware_images()


class Refusals(e2ecase.Case):
    def test_refusals(self):
        test_refusals()


class CraftedChains(e2ecase.Case):
    def test_crafted_chains(self):
        test_crafted_chains()


class CompleteFlash(e2ecase.Case):
    def test_complete_flash(self):
        test_complete_flash()


class LayoutChecks(e2ecase.Case):
    def test_layout_checks(self):
        test_layout_checks()


class SignedImages(e2ecase.Case):
    def test_signed_images(self):
        test_signed_images()


if __name__ == "__main__":
    e2ecase.main()
