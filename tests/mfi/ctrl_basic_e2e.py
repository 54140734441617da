"""The first block of the controller summary on the simulated host: goldens in text and JSON over a
profile without a SAS address (OEM 2, personality, controller clock) and a dual-image profile with
an address (OEM 3 serial number, no controller clock), the JSON parsed here on its own.

Set UPDATE_GOLDEN=1 to rewrite the golden files from the current output.

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""

import json
import os
import re
import struct

import e2ecase

from simhost import compare_golden, controller, host, run
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "golden")


def mfc_defaults(sas_address):
    return struct.pack("<Q", sas_address).hex() + "00" * 68


def no_address_controller():
    c = controller(0, oem_id=2)
    c["profile"].update({
        "productName": "VastaRAID 9760-16i", "firmwarePackage": "52.26.0-5179", "pciSlot": 5,
        "personality": 0x09, "mfcDefaults": mfc_defaults(0),
        "components": [{"name": "APP", "version": "5.260.02-3937"}, {"name": "BIOS", "version": "7.26.00.0"},
                       {"name": "APPX", "version": "5.260.02-4000"}],
        "manufacturing": {"serialNumber": "SKB1234567890123", "date": {"day": 14, "month": 3, "year": 21}},
        "controllerTime": {"year": 2021, "month": 7, "day": 1, "hour": 12, "minute": 5, "second": 9},
        "infoBytes": {"2024": "01", "2045": "04"},
    })
    return c


def dual_image_controller():
    c = controller(1, oem_id=3)
    c["profile"].update({
        "productName": "VastaRAID 9760-8i OEM", "serialNumber": "OEMSERIAL0001", "firmwarePackage": "52.26.0-5200",
        "mfcDefaults": mfc_defaults(0x500605B0012345FF),
        "components": [{"name": "APP", "version": "5.260.02-4000"}],
        "manufacturing": {"serialNumber": "MFGSERIAL", "date": {"day": 2, "month": 11, "year": 7}},
        "infoBytes": {"2045": "08"},
    })
    return c


HOST_TIME_TEXT = re.compile(r"^(System Time\s*=\s*).*$", re.M)


class BasicReport(e2ecase.Case):
    def report(self, index, fmt):
        result = run([fmt, str(index), "basic"], state=host(no_address_controller(), dual_image_controller()),
                     program="ctrl_sections", env={"TZ": "UTC0"})
        self.assertEqual(0, result.code, result.stderr)
        return result

    def compare(self, name, text):
        compare_golden(self, os.path.join(GOLDEN, name), text)

    def both(self, index, name):
        self.compare(name + ".txt", HOST_TIME_TEXT.sub(r"\1<host time>", self.report(index, "text").stdout))
        doc = json.loads(self.report(index, "json").stdout)
        entry = doc["Controllers"][0]
        data = entry.get("Response Data", entry)
        self.assertRegex(data["Basics"]["System Time"], r"^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d$")
        data["Basics"]["System Time"] = "<host time>"
        self.compare(name + ".json", json.dumps(doc, indent=1) + "\n")
        self.assertEqual(0, data["Status"])
        return data["Basics"]

    def test_without_a_sas_address(self):
        b = self.both(0, "basic_no_address")
        self.assertEqual("N/A", b["SAS Address"])
        self.assertEqual(5, b["PCI Slot Number"])
        self.assertEqual("SKB1234567890123", b["Serial Number"])
        self.assertEqual("03/14/21", b["Mfg. Date"])
        self.assertEqual("07/01/2021 12:05:09", b["Controller Time"])
        # The later APP entry's version, at the place of the first.
        keys = list(b)
        self.assertEqual("5.260.02-4000", b["FW Version"])
        self.assertLess(keys.index("FW Version"), keys.index("BIOS Version"))
        self.assertEqual("RAID-Mode eHBA-Mode", b["Current Personality"])
        self.assertEqual("qxraid", b["Driver Name"])
        self.assertEqual("Vendor Id", keys[keys.index("Current Personality") + 1])

    def test_dual_image_profile_with_an_address(self):
        b = self.both(1, "basic_dual_image")
        self.assertEqual(" 500605b0012345ff", b["SAS Address"])
        self.assertEqual("OEMSERIAL0001", b["Serial Number"])
        self.assertEqual("11/02/07", b["Mfg. Date"])
        for absent in ("FW Package Build", "FW Version", "BIOS Version", "Controller Time", "PCI Slot Number",
                       "Current Personality"):
            self.assertNotIn(absent, b)


if __name__ == "__main__":
    e2ecase.main()
