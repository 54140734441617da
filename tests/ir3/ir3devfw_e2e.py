"""End-to-end: drive and expander microcode download on an IR3 adapter (/c3/e0/sN download,
/c3/e0 download) through the real binary. A free drive is written through SCSI IO, a volume member
through the RAID pass-through after the adapter put it in device firmware update mode; the
simulated devices take the image's revision when they activate it."""

import json
import os
import re
import sys

import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ir3_e2e as ir3  # noqa: E402
import ir3raid_e2e as raid  # noqa: E402
from itdevfw_e2e import SEGMENT, image  # noqa: E402


def ir3_adapter(state):
    return state["adapters"][-1]


class Ir3DeviceDownload(ir3.Ir3Case):
    def start(self, kinds=None):
        d = raid.raid_host()
        for dev in ir3_adapter(d)["topology"]["devices"]:
            dev["kind"] = (kinds or {}).get(dev["handle"], dev["kind"])
        return self.host(d)

    def put(self, h, name, data):
        with open(os.path.join(h.dir, name), "wb") as f:
            f.write(data)

    def state(self, h):
        with open(h.driver) as f:
            return ir3_adapter(json.load(f))

    def device(self, h, handle):
        return next(d for d in self.state(h)["topology"]["devices"] if d["handle"] == handle)

    def clean(self, result, code=0):
        self.assertEqual(code, result.code, result.stdout + result.stderr)
        self.assertNotIn("AddressSanitizer", result.stderr)
        self.assertNotIn("runtime error", result.stderr)
        return result.json()["Controllers"][0]["Command Status"]

    def writes(self, result, function, handle):
        """The WRITE BUFFER requests of the run to the handle, by function."""
        pattern = r" function=0x%02x handle=0x%04x cdb=3b" % (function, handle)
        return [line for line in result.trace if re.search(pattern, line)]

    def test_a_free_drive_takes_the_new_revision_in_segments(self):
        h = self.start()
        self.put(h, "fw.bin", image("S002", 2 * SEGMENT + 0x123))
        result = h.run("/c3/e0/s5", "download", "src=fw.bin", "J")
        status = self.clean(result)
        self.assertEqual("Success", status["Status"])
        self.assertEqual("S002", self.device(h, 0x10).get("revision"))
        # Three mode-7 segments through SCSI IO; nothing through the RAID path, no RAID action.
        self.assertEqual(3, len(self.writes(result, 0x00, 0x10)), "\n".join(result.trace))
        self.assertEqual([], self.writes(result, 0x16, 0x10))
        self.assertFalse(any(" function=0x15 action=0x15" in line for line in result.trace))
        # The adapter was told to keep the drive through its restart: non-zero device-missing delays.
        unit1 = next(p for p in self.state(h)["pages"] if p["type"] == 15 and p.get("extType") == 16
                     and p["number"] == 1)
        page = bytes.fromhex(unit1["current"])
        self.assertEqual((60, 25), (page[18], page[19]))
        self.assertEqual(20 + 12 * 8, len(page))

    def test_a_free_sata_drive_takes_download_microcode(self):
        h = self.start({0x10: "sata"})
        self.put(h, "fw.bin", image("A002", SEGMENT + 0x300))
        result = h.run("/c3/e0/s5", "download", "src=fw.bin", "J")
        self.assertEqual("Success", self.clean(result)["Status"])
        self.assertEqual("A002", self.device(h, 0x10).get("revision"))
        # ATA PASS-THROUGH(12) carrying DOWNLOAD MICROCODE, one per segment.
        ata = [line for line in result.trace if re.search(r" function=0x00 handle=0x0010 cdb=a10a06", line)]
        self.assertEqual(2, len(ata), "\n".join(result.trace))

    def test_a_volume_member_is_written_through_the_raid_path(self):
        h = self.start()
        self.put(h, "fw.bin", image("S003", SEGMENT + 0x40))
        result = h.run("/c3/e0/s0", "download", "src=fw.bin", "J")
        status = self.clean(result)
        self.assertEqual("Success", status["Status"])
        self.assertEqual("S003", self.device(h, 0x0B).get("revision"))
        self.assertEqual(2, len(self.writes(result, 0x16, 0x0B)), "\n".join(result.trace))
        self.assertEqual([], self.writes(result, 0x00, 0x0B))
        # Device firmware update mode on physical disk 0, with the default timeout of 10 seconds.
        self.assertTrue(any(" function=0x15 action=0x15 disk=0" in line for line in result.trace), result.trace)
        disk0 = next(d for d in self.state(h)["raid"]["disks"] if d["number"] == 0)
        self.assertEqual(10, disk0.get("fwUpdateMode"))

    def test_expander_download_with_forced_activation(self):
        h = self.start()
        self.put(h, "exp.bin", image("E002", SEGMENT + 0x40))
        result = h.run("/c3/e0", "download", "src=exp.bin", "forceactivate", "mode=7", "bufferid=2", "J")
        status = self.clean(result)
        self.assertEqual("Expander FW update is in progress. It takes several minutes to complete",
                         status["Description"])
        self.assertEqual("E002", self.device(h, 0x0A).get("revision"))
        # Mode 0x0E segments with buffer id 2, then the mode 0x0F activation, to the enclosure's device.
        cdbs = [re.search(r"cdb=(\w+)", line).group(1) for line in self.writes(result, 0x00, 0x0A)]
        self.assertEqual(["3b0e02", "3b0e02", "3b0f02"], cdbs)

    def test_an_unknown_enclosure_fails_while_the_known_one_is_written(self):
        h = self.start()
        self.put(h, "exp.bin", image("E003", 0x200))
        result = h.run("/c3/e7,0", "download", "src=exp.bin", "mode=5", "J")
        status = self.clean(result, 255)
        rows = status["Detailed Status"]
        self.assertEqual(["/c3/e7", "Invalid expander Device ID."], [rows[0]["Drive"], rows[0]["ErrMsg"]])
        self.assertEqual("E003", self.device(h, 0x0A).get("revision"))


if __name__ == "__main__":
    e2ecase.main()
