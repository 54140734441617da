"""End-to-end: option-ROM flashing, a firmware downgrade, image upload and erase on the IR3 adapter
(/c3) beside an IT adapter, through the real binary."""

import json
import os
import struct
import sys

import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ir3_e2e as ir3  # noqa: E402
from ir3flash_e2e import classic_image  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "itadapters"))
from itctrl_e2e import rom_image  # noqa: E402

PCIR = 0x1C
DEVICE = 0x00E6
WHAT = b"\x40\x28\x23\x29"


def balanced(b):
    b = bytearray(b)
    b[-1] = (b[-1] - sum(b)) & 0xFF
    return bytes(b)


def rom(code_type, revision, device=DEVICE, last=False, tail=b""):
    """One option-ROM image with its device id, last-image bit and a zero byte sum; EFI images
    carry the EFI signature and the maker's word 0x0042."""
    r = bytearray(rom_image(code_type, revision, tail))
    r[PCIR + 6:PCIR + 8] = device.to_bytes(2, "little")
    r[PCIR + 21] = 0x80 if last else 0
    if code_type == 3:
        r[4:6] = b"\xF1\x0E"
        r[26:28] = (0x0042).to_bytes(2, "little")
    return balanced(r)


def companion(owner, fill):
    """A companion image of the x86 (owner 1) or EFI (owner 3) BIOS; its PCIR sits at 0x80."""
    c = bytearray([fill]) * 512
    c[0:2] = b"\x55\xAA"
    c[4:8] = b"QENL"
    c[24:26] = (0x80).to_bytes(2, "little")
    c[52] = 2
    c[59] = owner << 4
    c[0x80:0x84] = b"PCIR"
    c[0x80 + 6:0x80 + 8] = (0x1234).to_bytes(2, "little")
    c[0x80 + 16:0x80 + 18] = (1).to_bytes(2, "little")
    c[0x80 + 20] = 0xFF
    c[0x80 + 21] = 0
    return balanced(c)


FCODE = rom(1, 0, last=True, tail=WHAT + b" Version 1.02.03.04\0")
X86 = rom(0, 0x0700)
X86_COMPANIONS = companion(1, 0x31) + companion(1, 0x32)


def with_nvdata(image, at=512):
    """A firmware image whose extended chain holds an NVDATA image of this adapter at `at`."""
    b = bytearray(image)
    struct.pack_into("<I", b, 48, at)
    b[at] = 3
    struct.pack_into("<II", b, at + 8, 192, 0)
    body = at + 64
    struct.pack_into("<I", b, body, 0x566F726E)
    struct.pack_into("<H", b, body + 28, 8)
    struct.pack_into("<HH", b, body + 32 + 40, 0x1E81, DEVICE)
    b[body + 32 + 48] = 2
    return bytes(b)


class Case(ir3.Ir3Case):
    def rom_host(self, region=None, files=None, **adapter):
        d = ir3.two_adapter_host(management=False)
        a = d["adapters"][1]
        if region is not None:
            a["images"]["2"] = region.hex()
        a.update(adapter)
        h = self.host(d)
        for name, data in (files or {}).items():
            with open(os.path.join(h.dir, name), "wb") as f:
                f.write(data)
        return h

    def adapter(self, h):
        with open(h.driver) as f:
            return json.load(f)["adapters"][1]

    def region(self, h):
        return bytes.fromhex(self.adapter(h)["images"]["2"])

    def status(self, r):
        self.assertNotIn("AddressSanitizer", r.stderr)
        self.assertNotIn("runtime error", r.stderr)
        return ir3.status_of(r)

    def function(self, r, number):
        return [line for line in r.trace if " function=0x%02x" % number in line]

    def resets(self, r):
        return sum(" reset " in line for line in r.trace)

    def shown_bios(self, h):
        return h.run("/c3", "show", "J").json()["Controllers"][0]["Response Data"].get("BIOS Version")


class OptionRom(Case):
    def test_an_efi_bios_keeps_the_x86_with_its_companions_and_the_fcode(self):
        h = self.rom_host(X86 + X86_COMPANIONS + FCODE, {"efi.rom": rom(3, 0x0300, device=0x0091, last=True)})
        self.assertEqual("07.00.00.00__01020304", self.shown_bios(h))
        r = h.run("/c3", "download", "efibios", "file=efi.rom", "J")
        s = self.status(r)
        self.assertEqual((0, "Success", "EFI Bios Flash Successful"), (r.code, s["Status"], s["Description"]))
        # One download of the whole region, then the reset.
        downloads = self.function(r, 0x09)
        self.assertEqual(1, len(downloads))
        self.assertIn("type=2 offset=0 last=1", downloads[0])
        self.assertEqual(1, self.resets(r))
        region = self.region(h)
        images = [region[i:i + 512] for i in range(0, len(region), 512)]
        self.assertEqual(5, len(images))
        self.assertEqual([0, 3, 1, 0xFF, 0xFF], [i[PCIR + 20] if i[PCIR:PCIR + 4] == b"PCIR" else 0xFF
                                                  for i in images])
        self.assertEqual(X86_COMPANIONS, b"".join(images[3:]))
        for n, image in enumerate(images[:3]):
            self.assertEqual(DEVICE, int.from_bytes(image[PCIR + 6:PCIR + 8], "little"), n)
            self.assertEqual(0x80 if n == 2 else 0, image[PCIR + 21] & 0x80, n)
            self.assertEqual(0, sum(image) & 0xFF, n)
        # The cached versions were cleared by the flash: the next run reads the new EFI version.
        self.assertEqual("07.00.00.00_03.00.00.66_01020304", self.shown_bios(h))

    def test_each_kind_replaces_its_own_image(self):
        cases = {
            "bios": (rom(0, 0x0900, last=True), "Bios Flash Successful", "09.00.00.00__01020304"),
            "fcode": (rom(1, 0, last=True, tail=WHAT + b" Version 2.03.04.05\0"), "Fcode Flash Successful",
                      "07.00.00.00__02030405"),
        }
        for word, (file, text, shown) in cases.items():
            with self.subTest(word):
                h = self.rom_host(X86 + FCODE, {"f.rom": file})
                r = h.run("/c3", "download", word, "file=f.rom", "J")
                self.assertEqual((0, text), (r.code, self.status(r)["Description"]))
                self.assertEqual(1024, len(self.region(h)))
                self.assertEqual(shown, self.shown_bios(h))

    def test_noreset_is_accepted_and_sends_no_reset(self):
        h = self.rom_host(X86 + FCODE, {"x86.rom": rom(0, 0x0900)})
        r = h.run("/c3", "download", "bios", "file=x86.rom", "noreset", "J")
        self.assertEqual((0, "Bios Flash Successful"), (r.code, self.status(r)["Description"]))
        self.assertEqual(1, len(self.function(r, 0x09)))
        self.assertEqual(0, self.resets(r))

    def test_refused_files_leave_the_region_and_the_adapter_alone(self):
        bad_sum = bytearray(rom(0, 0x0900))
        bad_sum[100] ^= 1
        cases = {
            "an x86 checksum that is not zero": ("bios", bytes(bad_sum), "Invalid Flash Image BIOS Check Sum"),
            "an x86 image of another board": ("bios", rom(0, 0x0900, device=0x0092),
                                              "Invalid BIOS Flash Image. Possible reasons may be due to invalid PCI "
                                              "Device Id, PCI type or PCIR offset"),
            "an FCode file given as EFI": ("efibios", FCODE,
                                           "Invalid BIOS Flash Image. Possible reasons may be due to invalid PCI "
                                           "Device Id, PCI type or PCIR offset"),
            "no ROM signature": ("fcode", bytes(1024), "Invalid Flash Image BIOS Signature"),
        }
        for name, (word, file, text) in cases.items():
            with self.subTest(name):
                h = self.rom_host(X86 + FCODE, {"f.rom": file})
                r = h.run("/c3", "download", word, "file=f.rom", "J")
                s = self.status(r)
                self.assertNotEqual(0, r.code)
                self.assertEqual(("Failure", text), (s["Status"], s["Description"]))
                self.assertEqual([], self.function(r, 0x09))
                self.assertEqual(0, self.resets(r))
                self.assertEqual(X86 + FCODE, self.region(h))


class FirmwareRefusals(Case):
    def test_what_the_ir3_adapter_does_not_take_is_refused_before_any_flash_traffic(self):
        package = bytes(struct.pack("<II", 0x5ABC1234, 0x5ADE5678)) + bytes(1016)
        cases = {
            "a PSoC image": (["psoc", "file=f.bin"], classic_image(0x0F010000), "PSoC programming is not supported on this controller"),
            "force HCB": (["file=f.bin", "forcehcb"], classic_image(0x0F010000), "ForceHCB option is unsupported."),
            "a package": (["file=f.bin"], package, "Unsupported image."),
            "an IT firmware image": (["file=f.bin"], bytes(1024), "The image signature is invalid."),
            "a CPLD image": (["cpld", "file=f.bin"], bytes(1024), "CPLD download is un-supported"),
        }
        for name, (words, image, text) in cases.items():
            with self.subTest(name):
                h = self.rom_host(files={"f.bin": image})
                before = self.adapter(h)["images"]
                r = h.run("/c3", "download", *words, "J")
                s = self.status(r)
                self.assertNotEqual(0, r.code)
                self.assertEqual(("Failure", text), (s["Status"], s["Description"]))
                self.assertEqual([], self.function(r, 0x09))
                self.assertEqual(0, self.resets(r))
                self.assertEqual(before, self.adapter(h)["images"])

    def test_a_reset_that_fails_after_the_flash_fails_the_command(self):
        h = self.rom_host(files={"new.bin": classic_image(0x0F010000)})
        with open(h.driver) as f:
            d = json.load(f)
        d["faults"] = [{"road": "ioctl", "request": "reset", "errno": 5}]
        with open(h.driver, "w") as f:
            json.dump(d, f)
        r = h.run("/c3", "download", "file=new.bin", "J")
        s = self.status(r)
        self.assertNotEqual(0, r.code)
        self.assertEqual("Failure", s["Status"])
        self.assertTrue(s["Description"].startswith("Reset Controller failed. Return code = 0x"), s["Description"])
        self.assertEqual(2, len(self.function(r, 0x09)))


class Downgrade(Case):
    def test_noverchk_lets_the_library_run_its_downgrade(self):
        # The adapter runs 14.00.05.00; the file is phase 13.
        older = classic_image(0x0D010000)
        h = self.rom_host(files={"old.bin": older})
        refused = h.run("/c3", "download", "file=old.bin", "J")
        self.assertEqual("The image file has older version than that of the controller. The firmware is not flashed.",
                         self.status(refused)["Description"])
        self.assertEqual([], self.function(refused, 0x09))
        r = h.run("/c3", "download", "file=old.bin", "noverchk", "J")
        s = self.status(r)
        self.assertEqual((0, "Firmware Flash Successful"), (r.code, s["Description"]))
        # Erase of the persistent region before the download; the library resets after the
        # download and again after writing the saved pages back, then the processor resets.
        self.assertEqual(1, len(self.function(r, 0x17)))
        self.assertEqual(2, len(self.function(r, 0x09)))
        self.assertEqual(3, self.resets(r))
        self.assertEqual([], [n for n in os.listdir(h.dir) if n.endswith(".dat")])
        a = self.adapter(h)
        self.assertEqual(1, a["cleans"])
        self.assertEqual(older.hex(), a["images"]["1"])
        self.assertEqual("13.01.00.00", h.run("/c3", "show", "J").json()["Controllers"][0]["Response Data"]
                         ["FW Version"])

    def test_a_save_file_that_finds_no_room_stops_the_downgrade_before_the_erase(self):
        h = self.rom_host(files={"old.bin": classic_image(0x0D010000)})
        work = h.small_folder(self, full=True)
        r = h.run("/c3", "download", "file=" + os.path.join(h.dir, "old.bin"), "noverchk", "J", cwd=work)
        self.assertEqual((255, "Flash failed."), (r.code, self.status(r)["Description"]))
        lines = [x for x in r.stderr.splitlines() if ".dat" in x]
        self.assertEqual(1, len(lines), r.stderr)
        self.assertTrue(lines[0].endswith(".dat: No space left on device"), lines[0])
        self.assertEqual(([], []), (self.function(r, 0x17), self.function(r, 0x09)))
        self.assertEqual(0, self.adapter(h).get("cleans", 0))
        self.assertEqual([], [n for n in os.listdir(work) if n.endswith(".dat") or n.startswith(".ravcli-")])


class Upload(Case):
    def test_each_image_is_written_as_the_adapter_holds_it(self):
        firmware = with_nvdata(bytes.fromhex(ir3.firmware_image()) + bytes(1024))
        h = self.rom_host(X86 + FCODE, images={"1": firmware.hex(), "2": (X86 + FCODE).hex()})
        cases = {
            "bios": ("Upload BIOS Success ", X86 + FCODE),
            "firmware": ("Upload firmware Success", firmware),
            "nvdata": ("Upload NVDATA Success", firmware[512:512 + 192]),
        }
        for word, (text, expected) in cases.items():
            with self.subTest(word):
                r = h.run("/c3", "get", word, "file=%s.bin" % word, "J")
                self.assertEqual((0, text), (r.code, self.status(r)["Description"]))
                with open(os.path.join(h.dir, word + ".bin"), "rb") as f:
                    self.assertEqual(expected, f.read())

    def test_an_image_the_adapter_does_not_hold_writes_no_file(self):
        for word in ("fwbackup", "bios", "nvdata"):
            with self.subTest(word):
                h = self.rom_host()
                r = h.run("/c3", "get", word, "file=o.bin", "J")
                s = self.status(r)
                self.assertNotEqual(0, r.code)
                self.assertEqual("Failure", s["Status"])
                self.assertFalse(os.path.exists(os.path.join(h.dir, "o.bin")))


class Erase(Case):
    def test_the_ir3_library_does_not_know_the_erase(self):
        h = self.rom_host()
        cases = {"perconfpage": "Erase operation Failed", "nvsram": "Unsupported erase option"}
        for word, text in cases.items():
            with self.subTest(word):
                r = h.run("/c3", "erase", word, "J")
                s = self.status(r)
                self.assertNotEqual(0, r.code)
                self.assertEqual(("Failure", text), (s["Status"], s["Description"]))
                self.assertEqual([], self.function(r, 0x17))


if __name__ == "__main__":
    e2ecase.main()
