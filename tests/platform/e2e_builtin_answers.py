"""Answers of a fresh built-in host that a controller could give, through the real binary: SATA
drives that link at 6 Gb/s at most, on the RAID controller and on the IT adapter alike."""

import e2ecase
from e2e_builtin_records import BuiltinCase


class SataLinks(BuiltinCase):
    # (drive, its Device Speed and Link Speed): SAS, SATA behind the expanders, NVMe.
    DRIVES = [
        ("/c0/e252/s0", "12.0Gb/s"),
        ("/c0/e252/s6", "6.0Gb/s"),
        ("/c0/e252/s8", "6.0Gb/s"),
        ("/c0/e252/s9", "6.0Gb/s"),
        ("/c0/e252/s10", "16.0GT/s"),
        ("/c2/e0/s0", "12.0Gb/s"),
        ("/c2/e0/s4", "6.0Gb/s"),
        ("/c2/e0/s5", "6.0Gb/s"),
    ]

    def test_a_sata_drive_links_at_6_gbps_at_most(self):
        for drive, speed in self.DRIVES:
            with self.subTest(drive):
                rows, _ = self.members(drive + " show all")
                self.expect(drive, (rows.get("Device Speed"), rows.get("Link Speed")), (speed, speed))


if __name__ == "__main__":
    e2ecase.main()
