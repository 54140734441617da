"""End-to-end: flashing the IR3 adapter (/c3) beside an IT adapter through the real binary."""

import json
import os
import struct
import sys

import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ir3_e2e as ir3  # noqa: E402


def classic_image(version, size=20000, product=0, nvdata=0):
    """A firmware image with the classic signature words and a zero 32-bit word sum."""
    b = bytearray(size)
    struct.pack_into("<IIII", b, 0, 0xEA000000, 0x5AFAA55A, 0xA55AFAA5, 0x5AA55AFA)
    struct.pack_into("<I", b, 20, version)
    b[27] = nvdata
    struct.pack_into("<H", b, 34, product)
    struct.pack_into("<I", b, 44, size)
    b[104:109] = b"SIMFW"
    for i in range(128, size):
        b[i] = (i * 7) & 0xFF
    total = sum(struct.unpack_from("<%dI" % (size // 4), b)) & 0xFFFFFFFF
    struct.pack_into("<I", b, 100, (-total) & 0xFFFFFFFF)
    return bytes(b)


class Flash(ir3.Ir3Case):
    def flash_host(self, image):
        h = self.host(ir3.two_adapter_host(management=False))
        with open(os.path.join(h.dir, "ir.bin"), "wb") as f:
            f.write(image)
        return h

    def adapter(self, h):
        with open(h.driver) as f:
            return json.load(f)["adapters"][1]

    def test_a_newer_image_is_sent_in_chunks_reset_and_shown_by_the_next_run(self):
        new = classic_image(0x0F010000)
        h = self.flash_host(new)
        r = h.run("/c3", "download", "file=ir.bin", "J")
        self.assertNotIn("AddressSanitizer", r.stderr)
        s = ir3.status_of(r)
        self.assertEqual((0, "Success", "Firmware Flash Successful"), (r.code, s["Status"], s["Description"]))
        chunks = [line for line in r.trace if " function=0x09" in line]
        self.assertEqual(["offset=0 last=0", "offset=16384 last=1"],
                         [line.split("type=1 ")[1].rsplit(" ", 1)[0] for line in chunks])
        self.assertEqual(1, sum(" reset " in line for line in r.trace))
        self.assertEqual(new.hex(), self.adapter(h)["images"]["1"])
        shown = h.run("/c3", "show", "J").json()["Controllers"][0]["Response Data"]
        self.assertEqual("15.01.00.00", shown["FW Version"])

    def test_an_image_of_another_product_leaves_the_flash_as_it_was(self):
        h = self.flash_host(classic_image(0x0F010000, product=0x2214))
        before = self.adapter(h)["images"]["1"]
        r = h.run("/c3", "download", "file=ir.bin", "J")
        self.assertNotEqual(0, r.code)
        self.assertEqual("Failure", ir3.status_of(r)["Status"])
        self.assertEqual([], [line for line in r.trace if " function=0x09" in line])
        self.assertEqual(0, sum(" reset " in line for line in r.trace))
        self.assertEqual(before, self.adapter(h)["images"]["1"])


if __name__ == "__main__":
    e2ecase.main()
