"""End-to-end: an IR3 adapter whose simulated RAID engine holds a RAID 1, a failed RAID 0 and a hot
spare, through the real binary: its drive list tells configured, failed and free drives apart.

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""

import os
import re
import sys

import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ir3_e2e as ir3  # noqa: E402
from simhost import compare_golden  # noqa: E402

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")
MAX_DEV_HANDLE = 0x200


def disk(number, handle, state=7):
    return {"number": number, "handle": handle, "state": state, "slot": handle - 0x0B}


def raid_engine():
    """RAID 1 (target 1) over drives 0x0B and 0x0C; RAID 0 (target 2) over 0x0D and 0x0E, failed with
    its second member; spare 0x0F; drive 0x10 free."""
    return {
        "volumes": [
            {"handle": MAX_DEV_HANDLE - 1, "type": 2, "state": 5, "flags": 1, "maxLba": 1953523711,
             "name": "mirror", "members": [0, 1]},
            {"handle": MAX_DEV_HANDLE - 2, "type": 0, "state": 1, "flags": 1, "maxLba": 3907047423,
             "members": [2, 3]},
        ],
        "disks": [disk(0, 0x0B), disk(1, 0x0C, 3), disk(2, 0x0D), dict(disk(3, 0x0E, 2), offlineReason=3), disk(4, 0x0F, 4)],
    }


def raid_host():
    d = ir3.two_adapter_host(drives=6)
    d["adapters"][-1]["raid"] = raid_engine()
    return d


class RaidEngineAdapter(ir3.Ir3Case):
    def test_the_controller_show_lists_members_spare_and_free_drives(self):
        h = self.host(raid_host())
        text = h.run("/c3", "show")
        self.assertEqual(0, text.code, text.stdout + text.stderr)
        compare_golden(self, os.path.join(GOLDEN, "c3_raid_show.txt"), ir3.masked(text.stdout))
        doc = h.run("/c3", "show", "J")
        self.assertEqual(0, doc.code, doc.stdout)
        rows = doc.json()["Controllers"][0]["Response Data"]["PD LIST"]
        self.assertEqual([("0:0", 1, "-"), ("0:1", 2, "-"), ("0:2", 3, "-"), ("0:3", 4, "Failed"),
                          ("0:4", 5, "-"), ("0:5", 6, "UGood")],
                         [(r["EID:Slt"], r["DID"], r["State"]) for r in rows])
        compare_golden(self, os.path.join(GOLDEN, "c3_raid_show.json"), ir3.masked(doc.stdout))
        # Volume members and the spare are hidden from the host: their commands take the RAID path.
        scsi = [re.search(r"function=0x(00|16)", line).group(0) for line in doc.trace
                if re.search(r" function=0x(00|16) ", line)]
        self.assertIn("function=0x16", scsi)
        self.assertIn("function=0x00", scsi)


if __name__ == "__main__":
    e2ecase.main()
