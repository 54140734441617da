"""The full controller report's sections on the simulated host: goldens in text and JSON over a
standard and an OEM 3 profile (extended array layout), the JSON parsed here on its own, and the
time-dependent members under pinned zones.

Set UPDATE_GOLDEN=1 to rewrite the golden files from the current output.

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""

import datetime
import json
import os
import re
import struct

import e2ecase

from simhost import compare_golden, EXTENDED_ARRAYS, controller, host, run

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "golden")
UTC = "UTC0"
NEW_YORK = "EST5EDT,M3.2.0,M11.1.0"


def le(value, size):
    return struct.pack("<Q", value)[:size].hex()


def fw_seconds(year, month, day, hour):
    """Seconds since 2000-01-01 00:00:00, counted without daylight saving."""
    return int((datetime.datetime(year, month, day, hour) - datetime.datetime(2000, 1, 1)).total_seconds())


JULY_NOON = fw_seconds(2021, 7, 1, 12)


def standard_controller():
    info = {
        "10": "4230",                     # chip revision B0
        "34": "03", "32": "02",           # 8 GT/s, PCI Express host
        "104": "30",                      # SAS 12G and 6G: the faster is shown
        "1456": "c1", "1457": "cc",       # battery, TPM, expander; sensors, CPLD, PSoC
        "1460": le(JULY_NOON, 4),
        "1496": "02",                     # two HA nodes
        "1504": "ff", "1505": "00", "1510": "04",
        "1956": "00",                     # no PI: the three LDPI rows are left out
        "1993": "2d", "1994": "30",
        "2000": "87", "2001": "01",       # peer present and incompatible (hardware), exclusive LDs unsupported
        "2004": "0aff00ff10ffffffffffffffffffff0b",
        "2024": "01",                     # personality support
        "2045": "04",                     # PCI slot number
        "2124": "02", "2384": "3c00",     # SmartPoll every 60 s
    }
    c = controller(0)
    c["profile"].update({
        "productName": "VastaRAID 9760-16i", "firmwarePackage": "52.26.0-5179",
        "memorySizeMB": 8192, "pciSlot": 3, "personality": 0x09, "backupFlashMB": 4096,
        "components": [{"name": "APP", "version": "5.260.02-3937"}, {"name": "BIOS", "version": "7.26.00.0"},
                       {"name": "PSOC", "version": "1.0.3"}, {"name": "PBLP", "version": "2.1.0"},
                       {"name": "ZZZ", "version": "none"}],
        "pendingComponents": [{"name": "PSOC", "version": "1.0.4"}, {"name": "PBLP", "version": "2.1.1"}],
        "manufacturing": {"serialNumber": "SKB1234567890123", "revision": "REV-A001", "batteryFru": "FRU-77",
                          "date": {"day": 14, "month": 3, "year": 21}, "reworkDate": {}},
        "patrolRead": {"nextStart": JULY_NOON, "interval": 604800},
        "consistencyCheck": {"mode": 1, "nextStart": fw_seconds(2021, 1, 4, 2), "interval": 5399},
        "infoBytes": info,
    })
    c["battery"] = {"type": 5, "status": 0, "autoLearnPeriod": 2419200, "nextLearnTime": JULY_NOON}
    return c


def oem3_controller():
    c = controller(1, oem_id=3, array_layout=EXTENDED_ARRAYS, sub_device_id=0x4020)
    c["profile"].update({
        "productName": "VastaRAID 9760-8i OEM", "serialNumber": "OEMSERIAL0001", "firmwarePackage": "52.26.0-5200",
        "components": [{"name": "APP", "version": "5.260.02-4000"}],
        "manufacturing": {"serialNumber": "MFGSERIAL", "revision": "B"},
        "patrolRead": {"nextStart": 0, "interval": 0},
        "consistencyCheck": {"mode": 0, "nextStart": 0, "interval": 0xFFFFFFFF},
        "infoBytes": {"1504": "ff", "1505": "ff", "1508": "ff", "1958": "08", "2024": "20",
                      "1460": le(fw_seconds(2021, 1, 15, 8), 4)},
    })
    c["alarm"] = {"present": True, "state": 2}
    return c


# The host's own clock is the one member that changes between runs.
HOST_TIME_TEXT = re.compile(r"^(Current System Date/time\s*=\s*).*$", re.M)


def masked_text(text):
    return HOST_TIME_TEXT.sub(r"\1<host time>", text)


def sections(doc):
    entry = doc["Controllers"][0]
    return entry.get("Response Data", entry)


class Goldens(e2ecase.Case):
    def report(self, index, fmt, zone=UTC):
        state = host(standard_controller(), oem3_controller())
        result = run([fmt, str(index)], state=state, program="ctrl_sections", env={"TZ": zone})
        self.assertEqual(0, result.code, result.stderr)
        self.assertNotIn("flashErases", result.state["controllers"][index], "a report sent the erase form")
        return result

    def compare(self, name, text):
        compare_golden(self, os.path.join(GOLDEN, name), text)

    def json_report(self, index, zone=UTC):
        result = self.report(index, "json", zone)
        doc = json.loads(result.stdout)
        data = sections(doc)
        data["Basics"]["Current System Date/time"] = "<host time>"
        return result, doc, data

    def test_standard_profile(self):
        self.compare("standard.txt", masked_text(self.report(0, "text").stdout))
        result, doc, s = self.json_report(0)
        self.compare("standard.json", json.dumps(doc, indent=1) + "\n")
        cached = {0x01010000: "controller info", 0x01020100: "properties", 0x010C0100: "BIOS data",
                  0x010E0201: "manufacturing defaults", 0x05010000: "battery status", 0x05050100: "battery properties"}
        for opcode, name in cached.items():
            self.assertEqual(1, result.dcmds().count(opcode), name + " is fetched once")
        self.assertEqual("Absent", s["HwCfg"]["Alarm"])
        self.assertEqual("Present", s["HwCfg"]["BBU"])
        self.assertEqual("4.000 GB", s["HwCfg"]["Ostrel Flash Size"])
        self.assertEqual(" B0", s["HwCfg"]["ChipRevision"])
        self.assertEqual("2.1.0", s["Version"]["PSOC Version"])
        self.assertEqual(["PSOC Version", "PSOC Version"], [d["Name"] for d in s["Pending Images in Flash"]["Details"]])
        self.assertEqual("RAID-Mode JBOD-Mode ", s["Status"]["Current Personality"])
        self.assertEqual(3, s["Basics"]["PCI Slot Number"])
        self.assertEqual("03/14/21", s["Basics"]["Mfg Date"])
        self.assertEqual("SKB1234567890123", s["Basics"]["Serial Number"])
        self.assertEqual("0a00100b", s["High Availability"]["Domain Id"])
        self.assertEqual("Incompatible", s["High Availability"]["Peer Controller Status"])
        table = s["Policies"]["Policies Table"]
        self.assertEqual(10, len(table))
        self.assertEqual({"Policy": "SmartPoll Interval for DirectAttached", "Current": "60 sec", "Default": ""},
                         table[9])
        adp = s["Supported Adapter Operations"]
        self.assertEqual(92, len(adp))
        self.assertEqual("Yes", adp["BBU"])
        self.assertEqual("Reconstruct Rate", list(adp)[3])
        self.assertEqual("SAS-12G", s["Bus"]["Device Interface"])
        self.assertEqual("0x03 (8GT/s)", s["Bus"]["PCIe Link Rate"])
        self.assertEqual("1 hrs", s["Scheduled Tasks"]["Consistency Check Reoccurrence"])
        self.assertEqual("168 hrs", s["Scheduled Tasks"]["Patrol Read Reoccurrence"])
        self.assertTrue(all(v == 0 for v in s["Section Status"].values()), s["Section Status"])

    def test_oem3_profile_with_the_extended_layout(self):
        self.compare("oem3.txt", masked_text(self.report(1, "text").stdout))
        result, doc, s = self.json_report(1)
        self.compare("oem3.json", json.dumps(doc, indent=1) + "\n")
        self.assertEqual("Silent", s["HwCfg"]["Alarm"])
        self.assertEqual("Absent", s["HwCfg"]["Energy Pack"])
        self.assertNotIn("BBU", s["HwCfg"])
        self.assertEqual("OEMSERIAL0001", s["Basics"]["Serial Number"])
        adp = s["Supported Adapter Operations"]
        self.assertEqual("Transformation Rate", list(adp)[3])
        self.assertEqual("NA", adp["Energy Pack"])
        self.assertIn("Dedicated Spare", adp)
        self.assertIn("Dedicated Spares Limited", adp)
        self.assertEqual("Transformation", list(s["Supported VD Operations"])[5])
        self.assertEqual("Transformation Rate", s["Policies"]["Policies Table"][7]["Policy"])
        self.assertIn("Restore Spare on Insertion", s["Policies"])
        self.assertIn("Energy Pack Status", s["Status"])
        self.assertIn("Support Drive Firmware Download", s["Status"])
        self.assertEqual("Continuous", s["Scheduled Tasks"]["Consistency Check Reoccurrence"])
        self.assertEqual("NA", s["Scheduled Tasks"]["Next Consistency check launch"])
        self.assertEqual("Unknown", s["Scheduled Tasks"]["Patrol Read Reoccurrence"])
        self.assertEqual("No pending images", s["Pending Images in Flash"]["Image name"])


class CapabilityProfiles(e2ecase.Case):
    """Every capability byte of the three operation reports clear, then set."""

    BYTES = ["1456", "1504", "1505", "1506", "1507", "1508", "1509", "1510", "1516", "1517", "1518",
             "1956", "1957", "1958", "1959", "2024", "2025", "2026", "2027", "2044", "2045", "2121",
             "2122", "2123", "2124"]

    def operations(self, value):
        c = controller(0)
        c["profile"]["capabilities"] = []
        c["profile"]["infoBytes"] = {b: value for b in self.BYTES}
        if value == "ff":
            c["battery"] = {"type": 5, "status": 0}
        result = run(["json", "0"], state=host(c), program="ctrl_sections", env={"TZ": UTC})
        self.assertEqual(0, result.code, result.stderr)
        s = sections(json.loads(result.stdout))
        return (s["Supported Adapter Operations"], s["Supported Drive Operations"], s["Supported VD Operations"])

    def test_all_clear(self):
        adp, pd, vd = self.operations("00")
        self.assertEqual((92, 18, 21), (len(adp), len(pd), len(vd)))
        self.assertEqual({"Yes"}, {v for k, v in adp.items() if k == "Support Least Latency Mode"})
        self.assertEqual("NA", adp["BBU"])
        self.assertEqual({"No"}, set(pd.values()) | set(vd.values()))

    def test_all_set(self):
        adp, pd, vd = self.operations("ff")
        self.assertEqual((96, 18, 21), (len(adp), len(pd), len(vd)))
        no = {k for k, v in adp.items() if v == "No"}
        self.assertEqual({"Support Least Latency Mode", "Support FW Triggered Snapdump"}, no)
        self.assertEqual({"Yes"}, set(pd.values()) | set(vd.values()))


class Zones(e2ecase.Case):
    def controller_time(self, zone):
        state = host(standard_controller())
        result = run(["json", "0"], state=state, program="ctrl_sections", env={"TZ": zone})
        self.assertEqual(0, result.code, result.stderr)
        return sections(json.loads(result.stdout))

    def test_daylight_saving_times_show_one_shift_earlier(self):
        utc = self.controller_time(UTC)
        self.assertEqual("07/01/2021, 12:00:00", utc["Basics"]["Current Controller Date/Time"])
        ny = self.controller_time(NEW_YORK)
        # The plain conversion gives 13:00 daylight time; the firmware's clock is shown at 12:00.
        self.assertEqual("07/01/2021, 12:00:00", ny["Basics"]["Current Controller Date/Time"])
        self.assertEqual("07/01/2021, 12:00:00", ny["Scheduled Tasks"]["Next Patrol Read launch"])
        self.assertEqual("01/04/2021, 02:00:00", ny["Scheduled Tasks"]["Next Consistency check launch"])


if __name__ == "__main__":
    e2ecase.main()
