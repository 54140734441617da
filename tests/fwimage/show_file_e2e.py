"""show file=<image>: image inspection through the real binary, on generated image files."""
import json
import os
import struct
import sys

import e2ecase
import simhost as sh
from e2ecase import expect, fail

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import images as im  # noqa: E402

# No case here reads a trace: the runs write none.
sh.TRACED = False

TMP = sh.scratch_dir("fwimage-show-")


def show(name, data, fmt="J"):
    path = os.path.join(TMP, name)
    with open(path, "wb") as f:
        f.write(data)
    r = sh.run(["show", "file=" + path] + ([fmt] if fmt else []), state=sh.host(sh.controller(0)))
    return r, path


def answer(r):
    doc = r.json()["Controllers"][0]
    return doc["Command Status"], doc.get("Response Data")


def sbr_component(vendor, device, sub_vendor, sub_device, with_sub=True):
    """An SBR component whose register table holds index 0 and, optionally, index 11."""
    block = bytearray(1280)
    entries = struct.pack("<IBB", device << 16 | vendor, 0, 0)
    if with_sub:
        entries += struct.pack("<IBB", sub_device << 16 | sub_vendor, 11, 0)
    struct.pack_into("<II", block, 4, 16, 34 + len(entries))
    block[16 + 34:16 + 34 + len(entries)] = entries
    # The block begins inside the header, 1,024 bytes after its first byte.
    data = bytearray(im.component("SBR", 4096, "SBR 1.2"))
    data[1024:1024 + len(block)] = block
    return bytes(data)


def test_overview():
    data = im.image(
        sbr_component(0x1E81, 0x0010, 0x1E81, 0x4010),
        im.component("APP ", 8192, "4.680.00-8249", ["PACKAGEX=9", "PACKAGE=24.1.0-0001"]),
        im.component("BIOS", 2048, "7.10.0.0  \n"),
        im.component("CTLR", 2048, "ctl 1 "),
        im.component("BCON", 2048, "hidden"),
        im.component("PSIC", 2048, "hidden"))
    r, _ = show("overview.rom", data)
    status, body = answer(r)
    expect("overview status", (status["Status Code"], status["Status"], status["Description"]),
           (0, "Success", "None"))
    expect("overview exit", r.code, 0)
    expect("package", body["Firmware Package Version"], {"Version": "24.1.0-0001"})
    expect("rows", body["Image Overview"], [
        {"Component": "SBR", "Version": "SBR 1.2"},
        {"Component": "PnP ID", "Version": "1E81_0010_1E81_4010"},
        {"Component": "APP ", "Version": "4.680.00-8249"},
        {"Component": "BIOS", "Version": "7.10.0.0"},
        {"Component": "CTLR", "Version": "ctl 1 "},
        {"Component": "BCON"},
        {"Component": "PSIC"}])
    expect("members in order", list(body), ["Firmware Package Version", "Image Overview"])
    text, _ = show("overview.rom", data, fmt=None)
    expect("text overview", ("Image Overview :" in text.stdout, "1E81_0010_1E81_4010" in text.stdout,
                             "Version = 24.1.0-0001" in text.stdout), (True, True, True))


def test_package_and_pnp_edges():
    data = im.image(sbr_component(0x1E81, 0x0010, 0, 0, with_sub=False),
                    im.component("APP ", 4096, "5.0", ["OTHER=1"]))
    _, body = answer(show("nopackage.rom", data)[0])
    expect("no PACKAGE key", body["Firmware Package Version"], {"Version": "NA"})
    expect("PnP ID without index 11", body["Image Overview"][1]["Version"], "1E81_0010_0000_0000")
    # A BIOS header alone is listed even without the IT signature words.
    _, body = answer(show("bios.rom", im.component("BIOS", 4096, "7.00.16.00\t"))[0])
    expect("BIOS alone", body, {"Image Overview": [{"Component": "BIOS", "Version": "7.00.16.00"}]})


def test_refusals():
    one_ctlr = im.component("CTLR", 4096, "1")
    signed_bios = im.component("BIOS", 4096, "1", ["Other=1"], family=0xEB000042)
    other_family = im.image(im.component("APP ", 4096, "1"), im.component("CTLR", 4096, "2", family=b"QX31"))
    cases = [
        ("empty.rom", b"", "Reading File failed"),
        ("noise.rom", bytes(range(256)) * 64, "Invalid image"),
        ("one-ctlr.rom", one_ctlr, "Invalid image"),
        ("signed-bios.rom", signed_bios + im.component("APP ", 4096, "2", family=0xEB000042), "Invalid image"),
        ("family.rom", other_family, "Invalid image"),
    ]
    for name, data, text in cases:
        r, _ = show(name, data)
        status, body = answer(r)
        expect(name, (status["Status"], status["Description"], body, r.code), ("Failure", text, None, 255))
    r = sh.run(["show", "file=" + os.path.join(TMP, "absent.rom"), "J"], state=sh.host(sh.controller(0)))
    expect("absent file", answer(r)[0]["Description"], "Reading File failed")


def test_scan_limits():
    # 70 components: 64 are listed.
    many = im.image(*[im.component("CTLR", 1100, str(i)) for i in range(70)])
    _, body = answer(show("many.rom", many)[0])
    expect("64 at most", len(body["Image Overview"]), 64)
    # A family word with an unknown code skips a whole header; the word inside it is not seen.
    hidden = bytearray(im.header("ZZZZ", 4096))
    hidden[100:104] = b"QX30"
    hidden[116:120] = b"APP "
    data = bytes(hidden) + im.image(im.component("APP ", 2048, "1"), im.component("CTLR", 2048, "2"))
    _, body = answer(show("skip.rom", data)[0])
    expect("skipped block", [row["Component"] for row in body["Image Overview"]], ["APP ", "CTLR"])


def test_crafted_offsets():
    # Offsets and lengths that point past the file: empty texts, an absent key, the scan ends.
    last = bytearray(im.header("CTLR", 0xFFFFFFF0))
    struct.pack_into("<I", last, 28, 0x7FFFFFFF)
    first = bytearray(im.component("APP ", 2048, "1", ["PACKAGE=2"]))
    struct.pack_into("<I", first, 40, 0xFFFFFF00)
    r, _ = show("crafted.rom", bytes(first) + bytes(last))
    status, body = answer(r)
    expect("crafted", (status["Status"], body), ("Success", {
        "Firmware Package Version": {"Version": "NA"},
        "Image Overview": [{"Component": "APP ", "Version": "1"}, {"Component": "CTLR", "Version": ""}]}))
    # A zero component length ends the header list instead of finding the same header again.
    zero = im.image(im.component("APP ", 2048, "1"), im.header("CTLR", 0), im.component("BTBL", 2048, "3"))
    _, body = answer(show("zero.rom", zero)[0])
    expect("zero length", [row["Component"] for row in body["Image Overview"]], ["APP ", "CTLR"])
    # A header cut by the end of the file is not read.
    cut = im.image(im.component("APP ", 2048, "1"), im.component("BTBL", 2048, "2"), im.header("CTLR", 2048)[:600])
    _, body = answer(show("cut.rom", cut)[0])
    expect("cut header", len(body["Image Overview"]), 2)
    # A version text longer than the buffer is cut.
    long_text = im.image(im.component("APP ", 2048, "9" * 80), im.component("CTLR", 2048, "x"))
    _, body = answer(show("long.rom", long_text)[0])
    expect("long version", body["Image Overview"][0]["Version"], "9" * 49)


class Overview(e2ecase.Case):
    def test_overview(self):
        test_overview()


class PackageAndPnpEdges(e2ecase.Case):
    def test_package_and_pnp_edges(self):
        test_package_and_pnp_edges()


class Refusals(e2ecase.Case):
    def test_refusals(self):
        test_refusals()


class ScanLimits(e2ecase.Case):
    def test_scan_limits(self):
        test_scan_limits()


class CraftedOffsets(e2ecase.Case):
    def test_crafted_offsets(self):
        test_crafted_offsets()


if __name__ == "__main__":
    e2ecase.main()
