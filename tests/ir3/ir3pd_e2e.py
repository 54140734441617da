"""End-to-end: drives of an IR3 adapter through the real binary: a drive the adapter reports on two
paths (two SAS device pages for one drive in one slot) is one drive with both SAS addresses."""

import os
import sys

import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ir3_e2e as ir3  # noqa: E402
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

PATH_B = 0x5000C500000000B3


def dual_path_host():
    """Four drives in slots 0-3; the drive in slot 2 (0x0D) is seen again through handle 0x20."""
    d = ir3.two_adapter_host(drives=4)
    devices = d["adapters"][-1]["topology"]["devices"]
    devices.append({"handle": 0x20, "kind": "sas", "sasAddress": PATH_B, "enclosure": 1, "slot": 2,
                    "vendor": "SIMVEND", "product": "SIMDISK2"})
    return d


def response(result):
    return result.json()["Controllers"][0]["Response Data"]


class DualPath(ir3.Ir3Case):
    def test_a_drive_on_two_paths_is_listed_once(self):
        doc = self.host(dual_path_host()).run("/c3/eall/sall", "show", "J")
        self.assertEqual(0, doc.code, doc.stdout + doc.stderr)
        rows = response(doc)["Drive Information"]
        self.assertEqual(["0:0", "0:1", "0:2", "0:3"], [r["EID:Slt"] for r in rows])

    def test_its_details_show_both_paths(self):
        doc = self.host(dual_path_host()).run("/c3/e0/s2", "show", "all", "J")
        self.assertEqual(0, doc.code, doc.stdout + doc.stderr)
        policies = response(doc)["Drive /c3/e0/s2 - Detailed Information"]["Drive /c3/e0/s2 Policies/Settings"]
        self.assertEqual("Yes", policies["Multipath"])
        self.assertEqual(["0x5000c50000000003", "0x%x" % PATH_B],
                         [p["SAS address"] for p in policies["Port Information"]])
        # A drive on one path stays single.
        single = self.host(dual_path_host()).run("/c3/e0/s1", "show", "all", "J")
        self.assertEqual(0, single.code, single.stdout)
        policies = response(single)["Drive /c3/e0/s1 - Detailed Information"]["Drive /c3/e0/s1 Policies/Settings"]
        self.assertEqual("No", policies["Multipath"])
        self.assertEqual(["0x5000c50000000002"], [p["SAS address"] for p in policies["Port Information"]])


if __name__ == "__main__":
    e2ecase.main()
