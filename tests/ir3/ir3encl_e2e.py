"""End-to-end: the enclosure of an IR3 adapter through the real binary. Its drive list comes from the
enclosure list (SES pages of the enclosure's own device, handle 0x0A); volume members are hidden from
the host and reached through the RAID pass-through; drive locate goes to the enclosure processor.

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""

import json
import os
import sys

import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ir3_e2e as ir3  # noqa: E402
import ir3raid_e2e as raid  # noqa: E402
from simhost import compare_golden  # noqa: E402

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")
SES_CONFIG = "function=0x00 handle=0x000a cdb=1c0101"
SES_STATUS = "function=0x00 handle=0x000a cdb=1c0102"


def enclosure_host():
    d = raid.raid_host()
    d["adapters"][-1]["topology"]["enclosures"][0].update({"powerSupplies": 2, "fans": 3, "temperatureSensors": 1})
    return d


def traced(result, needle):
    return any(needle in line for line in result.trace)


class Ir3Enclosure(ir3.Ir3Case):
    def test_all_drives_of_all_enclosures_with_volume_members(self):
        h = self.host(enclosure_host())
        text = h.run("/c3/eall/sall", "show")
        self.assertEqual(0, text.code, text.stdout + text.stderr)
        compare_golden(self, os.path.join(GOLDEN, "c3_eall_sall_show.txt"), ir3.masked(text.stdout))
        doc = h.run("/c3/eall/sall", "show", "J")
        self.assertEqual(0, doc.code, doc.stdout)
        parsed = json.loads(doc.stdout)
        self.assertEqual("Success", ir3.status_of(doc)["Status"])
        rows = parsed["Controllers"][0]["Response Data"]["Drive Information"]
        self.assertEqual(["0:%d" % s for s in range(6)], [r["EID:Slt"] for r in rows])
        self.assertEqual([1, 2, 3, 4, 5, 6], [r["DID"] for r in rows])
        compare_golden(self, os.path.join(GOLDEN, "c3_eall_sall_show.json"), ir3.masked(doc.stdout))
        for needle in (SES_CONFIG, SES_STATUS, "function=0x16"):
            self.assertTrue(traced(doc, needle), needle)

    def test_enclosure_counts_come_from_its_configuration_page(self):
        h = self.host(enclosure_host())
        doc = h.run("/c3/eall", "show", "J")
        self.assertEqual(0, doc.code, doc.stdout)
        props = doc.json()["Controllers"][0]["Response Data"]["Properties"]
        self.assertEqual([(0, 12, 6, 2, 3, 1)],
                         [(p["EID"], p["Slots"], p["PD"], p["PS"], p["Fans"], p["TSs"]) for p in props])
        text = h.run("/c3/eall", "show")
        self.assertEqual(0, text.code, text.stdout)
        compare_golden(self, os.path.join(GOLDEN, "c3_eall_show.txt"), ir3.masked(text.stdout))

    def test_locate_of_a_volume_member_goes_through_the_enclosure_processor(self):
        h = self.host(enclosure_host())
        # The processor's request writes the slot, then reads back its status: locate bit 0x00020000.
        for words, status in ((("start", "locate"), 0x00020000), (("stop", "locate"), 0)):
            doc = h.run("/c3/e0/s2", *words, "J")
            self.assertEqual(0, doc.code, doc.stdout)
            self.assertEqual("Success", ir3.status_of(doc)["Status"])
            self.assertTrue(traced(doc, "function=0x18 action=1 slot=2 "), "\n".join(doc.trace))
            self.assertTrue(traced(doc, "function=0x18 action=0 slot=2 status=0x%08x " % status), "\n".join(doc.trace))

    def test_a_missing_slot_fails_with_one_document(self):
        h = self.host(enclosure_host())
        doc = h.run("/c3/e0/s9", "show", "J")
        self.assertNotEqual(0, doc.code)
        parsed = json.loads(doc.stdout)
        self.assertNotEqual("Success", parsed["Controllers"][0]["Command Status"]["Status"])


if __name__ == "__main__":
    e2ecase.main()
