"""The adapters of a fresh built-in driver host, through the real binary: the IT adapter has the
sixteen phys its model names, its SAS drives a WWN, its NVMe drive sits on its PCIe lane outside the
shelf, each adapter's own NVDATA holds the version and ids the adapter shows, and the drive images
of the repository's image script move a drive's firmware revision where the drive takes them."""

import os
import struct
import subprocess
import sys

import e2ecase
from builtin_records_e2e import BuiltinCase
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "make_fw_image.py")


class FreshAdapters(BuiltinCase):
    def data(self, words):
        r = self.run_words(words)
        self.expect(words, self.outcome(r)[0], "Success")
        return self.answer(r).get("Response Data", {})

    def attributes(self, drive):
        data = self.data(drive + " show all")
        return data["Drive %s - Detailed Information" % drive]["Drive %s Device attributes" % drive]

    def test_the_it_adapter_has_the_sixteen_phys_its_model_names(self):
        data = self.data("/c2 show all")
        self.expect("model and ports", (data["Basics"]["Model"], data["HwCfg"]["Backend Port Count"]),
                    ("QX 9600-16i", 16))
        phys = self.data("/c2/pall show")["Test Link State"]
        # The shelf's wide port on phys 0-3, nothing on the rest.
        self.expect("phys", [(p["PhyNo"], p["SAS Link Speed"]) for p in phys],
                    [(n, "12.0 Gbps" if n < 4 else "Unknown") for n in range(16)])

    def test_the_sas_drives_show_a_wwn(self):
        for slot in range(4):
            with self.subTest(slot=slot):
                self.expect("WWN", self.attributes("/c2/e0/s%d" % slot)["WWN"], "5000C5002000000%d" % (slot + 1))

    def test_the_nvme_drive_sits_on_its_lane_outside_the_shelf(self):
        shelf = self.data("/c2/eall/sall show")["Drive Information"]
        self.expect("shelf", sorted({(row["EID:Slt"].split(":")[0], row["Intf"]) for row in shelf}),
                    [("0", "SAS"), ("0", "SATA")])
        direct = self.data("/c2/sall show")["Drive Information"]
        self.expect("on the adapter", [(row["EID:Slt"], row["Intf"]) for row in direct], [(" :0", "NVMe")])
        lanes = self.data("/c2/lnall show")["LaneInformation"]
        self.expect("lane 0", (lanes[0]["Wwid"], lanes[0]["Device_Type"]), ("0x0025380020000007", "NVMe End Device"))

    def test_each_adapters_own_nvdata_holds_the_version_and_ids_it_shows(self):
        for adapter in ("/c2", "/c3"):
            with self.subTest(adapter):
                shown = self.data(adapter + " show all")
                path = os.path.join(self.dir, adapter[1:] + ".nvdata")
                r = self.run_words("%s get nvdata file=%s" % (adapter, path))
                self.expect("upload", self.outcome(r)[:2], ("Success", "Upload NVDATA Success"))
                with open(path, "rb") as f:
                    image = f.read()
                # After the 64-byte extended-image header: the signature and the version word, and
                # eight words on the product record with the PCI ids.
                version = struct.unpack_from("<I", image, 72)[0]
                ids = struct.unpack_from("<4H", image, 64 + 32 + 40)
                self.expect("version", "%02d.%02d.%02d.%02d" % tuple(version.to_bytes(4, "big")),
                            shown["Version"]["NVDATA Version"])
                pci = shown["PCI Version"]
                self.expect("ids", ids, (pci["Vendor Id"], pci["Device Id"], pci["SubVendor Id"], pci["SubDevice Id"]))

    def make(self, kind, name, *options):
        path = os.path.join(self.dir, name)
        subprocess.run([sys.executable, "-S", SCRIPT, kind, path] + list(options), check=True)
        return path

    def test_a_drive_takes_the_image_of_its_own_kind(self):
        it_image = self.make("itdrive", "it.bin")
        raid_image = self.make("raiddrive", "raid.bin", "--version", "R7X1")
        # (drive, image, the download's outcome, the revision the drive then shows)
        cases = [
            ("/c2/e0/s0", it_image, "Success", "S002"),  # SAS: WRITE BUFFER
            ("/c2/e0/s4", it_image, "Success", "S002"),  # SATA: DOWNLOAD MICROCODE
            ("/c2/e0/s1", raid_image, "Failure", "S001"),
            ("/c0/e251/s0", raid_image, "Success", "R7X1"),
        ]
        for drive, image, status, revision in cases:
            with self.subTest(drive):
                r = self.run_words("%s download src=%s" % (drive, image))
                self.expect("outcome", self.outcome(r)[0], status)
                if status == "Failure":
                    self.expect("why", [row["ErrMsg"] for row in self.status(r)["Detailed Status"]],
                                ["PD firmware download failed."])
                self.expect("revision", self.attributes(drive)["Firmware Revision"].strip(), revision)


if __name__ == "__main__":
    e2ecase.main()
