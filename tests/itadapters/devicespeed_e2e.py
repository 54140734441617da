"""End-to-end: the device speed of the IT adapter's (/c2) SAS and SATA drives, the top rate each
drive reports itself: a SAS drive in its phy control and discovery page (MODE SENSE 0x19/1), a SATA
drive in IDENTIFY word 76 of its ATA information page (VPD 0x89). It may differ from the rate its
link took (Link Speed); a drive reached over two paths shows the slower of its two phys; a drive
whose read fails shows "Unknown" while the others keep theirs."""

import e2ecase

import it_e2e as base
from linkspeed_e2e import RATE_3G, RATE_6G, RATE_12G, TEXT, drive_attributes, linked_host

MODE_SENSE, INQUIRY, ATA_PAGE = 0x1A, 0x12, 0x89
# Handles of linked_host's drives behind the expander (/c2/e0/sN is handle 0x0B + N) and of the
# drives on the adapter's own phys 4 (SAS) and 5 (SATA).
SAS_S0, SAS_S1, DUAL_S2, SATA_S4, DIRECT_SAS, DIRECT_SATA = 0x0B, 0x0C, 0x0D, 0x0F, 0x30, 0x31
SECOND_PORT = 0x40


def it_adapter(driver):
    return next(a for a in driver["adapters"] if a["ioc"] == 0)


def drive(driver, handle):
    return next(d for d in it_adapter(driver)["topology"]["devices"] if d["handle"] == handle)


def speed_host(faults=()):
    """linked_host (links: e0/s0 3 Gbit/s, e0/s1 and e0/s2 12, SATA e0/s4 6; s4 SAS 6, s5 SATA 3 on
    the adapter's phys) with e0/s0 able to take 12 Gbit/s, e0/s1 programmed to 6 below the 12 its
    hardware takes, and e0/s2 reached over a second port (expander phy 10) whose phy takes 6 at
    most."""
    d = linked_host()
    drive(d, SAS_S0)["maxRate"] = RATE_12G
    drive(d, SAS_S1)["programmedMaxRate"] = RATE_6G
    first = drive(d, DUAL_S2)
    second = dict(first, handle=SECOND_PORT, sasAddress=first["sasAddress"] + 0x100, phy=10, maxRate=RATE_6G)
    it_adapter(d)["topology"]["devices"].append(second)
    d["faults"] = list(faults)
    return d


def attributes(run):
    """(Device Speed, Link Speed) per drive of a `show all J` run."""
    return {name: (a["Device Speed"], a["Link Speed"]) for name, a in drive_attributes(run).items()}


def show_all(test, host):
    found = {}
    for target in ("/c2/sall", "/c2/eall/sall"):
        run = host.run(target, "show", "all", "J")
        test.assertEqual(0, run.code, run.stdout + run.stderr)
        found.update(attributes(run))
        test.run_traces.append(run.trace)
    return found


# The drives checked and their (Device Speed, Link Speed) on speed_host.
SPEEDS = {
    "/c2/e0/s0": (TEXT[RATE_12G], TEXT[RATE_3G]),  # its phy is faster than its link
    "/c2/e0/s1": (TEXT[RATE_12G], TEXT[RATE_12G]),  # the hardware maximum, not the programmed one
    "/c2/e0/s2": (TEXT[RATE_6G], TEXT[RATE_12G]),  # two paths: the slower phy
    "/c2/e0/s4": (TEXT[RATE_6G], TEXT[RATE_6G]),  # SATA
    "/c2/s4": (TEXT[RATE_6G], TEXT[RATE_6G]),  # on the adapter's phy: the rate that phy took
    "/c2/s5": (TEXT[RATE_3G], TEXT[RATE_3G]),
}

# (case, fault rules, the drives whose speed is then "Unknown")
FAILED_READS = [
    ("one SAS drive's mode page", [{"scsiOpcode": MODE_SENSE, "handle": SAS_S1}], ["/c2/e0/s1"]),
    ("one SATA drive's ATA page", [{"scsiOpcode": INQUIRY, "pageCode": ATA_PAGE, "handle": SATA_S4}], ["/c2/e0/s4"]),
    ("the multipath drive's mode page", [{"scsiOpcode": MODE_SENSE, "handle": DUAL_S2, "iocStatus": 0x4B}],
     ["/c2/e0/s2"]),
    ("every mode page", [{"scsiOpcode": MODE_SENSE}], ["/c2/e0/s0", "/c2/e0/s1", "/c2/e0/s2", "/c2/s4"]),
    ("another handle's read", [{"scsiOpcode": MODE_SENSE, "handle": 0x7F}], []),
]

# (case, the drive whose reads stop short, after how many bytes, the drives then "Unknown"): the
# phy control page holds 12 header bytes and 48 per phy, the ATA page word 76 at byte 212.
SHORT_REPLIES = [
    ("a SAS drive's page cut inside its phy", SAS_S1, 40, ["/c2/e0/s1"]),
    ("the multipath drive's page without its second phy", DUAL_S2, 60, ["/c2/e0/s2"]),
    ("a SATA drive's page cut before word 76", SATA_S4, 200, ["/c2/e0/s4"]),
    ("a SAS drive's page whole", SAS_S1, 60, []),
]

# IDENTIFY word 76 (low byte) of the SATA drive and its Device Speed.
SATA_SPEEDS = [(0x02, "1.5Gb/s"), (0x04, "3.0Gb/s"), (0x06, "3.0Gb/s"), (0x08, "6.0Gb/s"), (0x0C, "6.0Gb/s"),
               (0x0E, "6.0Gb/s"), (0x10, "12.0Gb/s"), (0x18, "12.0Gb/s"), (0x1C, "12.0Gb/s"), (0x1E, "12.0Gb/s"),
               (0x00, "Unknown"), (0x0A, "Unknown"), (0x20, "Unknown"), (0x01, "Unknown")]


class DeviceSpeed(base.HostCase):
    def setUp(self):
        super().setUp()
        self.run_traces = []

    def test_each_drive_shows_its_own_top_rate_beside_its_link(self):
        got = show_all(self, self.host(speed_host()))
        self.assertEqual(SPEEDS, {n: got.get(n) for n in SPEEDS}, got)
        sent = [line for trace in self.run_traces for line in trace]
        # SAS: MODE SENSE (6) with DBD, page 0x19 subpage 1; SATA: INQUIRY of VPD page 0x89.
        self.assertTrue(any("handle=0x000b cdb=1a0819" in line for line in sent))
        self.assertTrue(any("handle=0x000f cdb=120189" in line for line in sent))
        self.assertFalse(any("handle=0x000f cdb=1a" in line for line in sent))

    @e2ecase.cases(FAILED_READS)
    def test_a_failed_read_leaves_that_drive_unknown(self, _, faults, unknown):
        got = show_all(self, self.host(speed_host(faults)))
        want = {n: ("Unknown" if n in unknown else device, link) for n, (device, link) in SPEEDS.items()}
        self.assertEqual(want, {n: got.get(n) for n in SPEEDS}, got)

    @e2ecase.cases(SHORT_REPLIES)
    def test_a_short_reply_is_no_speed(self, _, handle, cut, unknown):
        driver = speed_host()
        drive(driver, handle)["underrun"] = cut
        got = show_all(self, self.host(driver))
        want = {n: ("Unknown" if n in unknown else device, link) for n, (device, link) in SPEEDS.items()}
        self.assertEqual(want, {n: got.get(n) for n in SPEEDS}, got)

    def test_the_speed_bits_of_a_sata_drive(self):
        for bits, text in SATA_SPEEDS:
            with self.subTest(bits=bits):
                driver = speed_host()
                drive(driver, SATA_S4)["sataSpeeds"] = bits
                run = self.host(driver).run("/c2/e0/s4", "show", "all", "J")
                self.assertEqual(0, run.code, run.stdout + run.stderr)
                self.assertEqual((text, TEXT[RATE_6G]), attributes(run)["/c2/e0/s4"])


if __name__ == "__main__":
    e2ecase.main()
