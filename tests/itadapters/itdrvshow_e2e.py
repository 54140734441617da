"""End-to-end: drive show of an IT adapter (/c2/eall/sall show, /c2/e0/sN show all) and the
drives section of /c2 show all, over a mixed simulated topology: SAS, SATA, NVMe, a tape, a
dual-port drive, an expander and a 12-slot SES enclosure; and a hostile topology.

The goldens are the program's own output: they lock the layout only, not the values; drive sizes are
pinned by hand in itdrive_e2e.py and itreports_e2e.py.
"""

import json
import os
import sys

import e2ecase

import it_e2e as base
from itctrl_e2e import Case
from itdrive_e2e import device, man_page7
from it_e2e import page

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from simhost import compare_golden  # noqa: E402
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")


def mixed_devices():
    return [
        device(0x09, "expander", 0x500A000000000001, 1, 0, connector="C1  "),
        device(0x0A, "sep", 0x500A0000000000FE, 1, 12, parent=0x09, vendor="QEN", product="SIM SES 12", serial="ENCL0001"),
        device(0x0B, "sas", 0x5000C50000000001, 1, 0, product="SIM SAS 1TB", serial="SAS0001", revision="S001"),
        device(0x0C, "sata", 0x5000C50000000002, 1, 1, product="SIM SATA SSD", media="ssd", serial="SATA0002"),
        device(0x0D, "sas", 0x5000C50000000003, 1, 2, product="SIM DUAL", serial="DUAL0003"),
        device(0x0E, "sas", 0x5000C50000000004, 1, 2, product="SIM DUAL", serial="DUAL0003"),
        device(0x0F, "tape", 0x5000C50000000005, 1, 3, vendor="SIMTAPE", product="SIM LTO", serial="TAPE0005"),
        device(0x10, "sas", 0x5000C50000000007, 1, 5, product="SIM 4K DIF", blockSize=4096, blocks=234441648),
        device(0x11, "sas", 0x5000C50000000008, 1, 6, product="SIM 520", blockSize=520, blocks=3907029168),
        device(0x20, "nvme", 0x0025380000000006, 1, 4, product="SIM NVME"),
    ]


def connector_page7():
    """Manufacturing page 7 with connectors "C0" (receptacle 1) and "C1" (receptacle 2)."""
    p = bytearray(36 + 28 * 2)
    p[0], p[3], p[32] = 1, len(p) // 4, 2
    p[40:42], p[57] = b"C0", 1
    p[68:70], p[85] = b"C1", 2
    return page(9, 7, bytes(p), attributes=0x20)


def mixed_host():
    host = base.driver_host()
    adapter = host["adapters"][0]
    adapter["pages"].append(connector_page7())
    adapter["topology"] = {"enclosures": [{"handle": 1, "logicalId": 0x500A0000000000F0, "flags": 1, "sepHandle": 0x0A,
                                           "numSlots": 12, "level": 1, "powerSupplies": 2, "fans": 3,
                                           "temperatureSensors": 3, "alarms": 1, "sims": 2}],
                           "devices": mixed_devices()}
    return host


def hostile_host():
    """300 devices behind 33 enclosures, the first with 70 slots: more than the device cache, the
    enclosure list and an enclosure's slot table hold."""
    host = base.driver_host()
    adapter = host["adapters"][0]
    adapter["pages"].append(man_page7())
    enclosures, devices = [], []
    for k in range(33):
        slots = 70 if k == 0 else 8
        enclosures.append({"handle": k + 1, "logicalId": 0x500A000000000000 + k, "flags": 1, "sepHandle": 0x200 + k,
                           "numSlots": slots})
        devices.append(device(0x200 + k, "sep", 0x500A0000000F0000 + k, k + 1, slots))
    for i in range(267):
        k = i % 33
        slot = (i // 33) * 8 % 70 if k == 0 else (i // 33) % 8
        devices.append(device(0x300 + i, "sas", 0x5000C50000200000 + i, k + 1, slot))
    adapter["topology"] = {"enclosures": enclosures, "devices": devices}
    return host


def masked(text):
    """The output with the clock line of /cN show fixed."""
    return "\n".join("System Time = <time>" if line.startswith("System Time = ") else line
                     for line in text.split("\n"))


def canonical(stdout):
    """The JSON answer as Python's parser reads it, printed again (fails on invalid JSON)."""
    data = json.loads(stdout)
    for c in data["Controllers"]:
        if "System Time" in c.get("Response Data", {}):
            c["Response Data"]["System Time"] = "<time>"
    return json.dumps(data, indent=1) + "\n"


GOLDEN_CASES = [
    ("drives", ("/c2/eall/sall", "show")),
    ("controller", ("/c2", "show")),
    ("sas_detail", ("/c2/e0/s0", "show", "all")),
    ("sata_detail", ("/c2/e0/s1", "show", "all")),
    ("sector4096_detail", ("/c2/e0/s5", "show", "all")),
]


class DriveShowGoldens(Case):
    def test_text_and_json_answers_match_their_goldens(self):
        for name, words in GOLDEN_CASES:
            with self.subTest(name):
                text = self.run_on(mixed_host(), *words)
                self.clean(text)
                compare_golden(self, os.path.join(GOLDEN, "itdrvshow_%s.txt" % name), masked(text.stdout))
                js = self.run_on(mixed_host(), *(words + ("J",)))
                self.clean(js)
                compare_golden(self, os.path.join(GOLDEN, "itdrvshow_%s.json" % name), canonical(js.stdout))


# The controller's entry of a J run (the harness's one JSON helper).
answer = e2ecase.answer


class DriveShow(Case):
    shards = 3

    def test_drive_table_leaves_out_the_enclosure_device_the_tape_and_the_expander(self):
        result = self.run_on(mixed_host(), "/c2/eall/sall", "show", "J")
        self.clean(result)
        rows = answer(result)["Response Data"]["Drive Information"]
        self.assertEqual([("0:0", 1), ("0:1", 2), ("0:2", 3), ("0:4", 7), ("0:5", 5), ("0:6", 6)],
                         [(r["EID:Slt"], r["DID"]) for r in rows])

    def test_sizes_of_sectors_that_are_no_multiple_of_1024_count_their_bytes(self):
        cases = [("/c2/e0/s5", "4 KB", "894.323 GB [0xdf94bb0 Sectors]"),
                 ("/c2/e0/s6", "520B", "1.847 TB [0xe8e088b0 Sectors]"),
                 ("/c2/e0/s0", "512B", "931.512 GB [0x74706db0 Sectors]")]
        for path, sector, size in cases:
            with self.subTest(path):
                result = self.run_on(mixed_host(), path, "show", "all", "J")
                self.clean(result)
                slot = path.split("/")[-1]
                data = answer(result)["Response Data"]
                attributes = data["Drive /c2/e0/%s - Detailed Information" % slot]["Drive /c2/e0/%s Device attributes" % slot]
                self.assertEqual(sector, attributes["Sector Size"])
                self.assertEqual(size, attributes["Raw size"])
                self.assertEqual(sector, data["Drive /c2/e0/%s" % slot][0]["SeSz"])

    def test_a_missing_enclosure_gives_the_same_answer_wherever_it_is_named(self):
        first = self.run_on(mixed_host(), "/c2/e0,9/sall", "show", "J")
        second = self.run_on(mixed_host(), "/c2/e9,0/sall", "show", "J")
        self.clean(first, 255)
        self.clean(second, 255)
        self.assertEqual(answer(first), answer(second))
        status = answer(first)["Command Status"]
        self.assertEqual("Failure", status["Status"])
        self.assertIn({"Drive": "/c2/e9/sall", "Status": "Failure", "ErrCd": 255, "ErrMsg": "Enclosure 9 not found"},
                      status["Detailed Status"])
        self.assertEqual(6, len(answer(first)["Response Data"]["Drive Information"]))

    def test_refusals_and_misses_fail_with_their_description(self):
        cases = [
            (("/c2/e0/s9", "show"), "No drive found!", [("/c2/e0/s9", "Drive not found")]),
            (("/c2/e0/s12", "show"), "No drive found!", [("/c2/e0/s12", "Drive not found")]),
            (("/c2/e9/sall", "show"), "No drive found!", [("/c2/e9/sall", "Enclosure 9 not found")]),
            (("/c2/e0/s3", "show"), 'For tape drives use "/cx/eall/sall show all" . Show Drive Info Failed.', None),
            (("/c2/e0/s0", "show", "poh"), "Un-supported command", None),
        ]
        for words, description, rows in cases:
            with self.subTest(" ".join(words)):
                result = self.run_on(mixed_host(), *(words + ("J",)))
                self.clean(result, 255)
                status = answer(result)["Command Status"]
                self.assertEqual(("Failure", description), (status["Status"], status["Description"]))
                if rows is not None:
                    self.assertEqual(rows, [(r["Drive"], r["ErrMsg"]) for r in status["Detailed Status"]])

    def test_show_all_gives_a_tape_its_tape_report(self):
        result = self.run_on(mixed_host(), "/c2/e0/s3", "show", "all", "J")
        self.clean(result)
        tape = answer(result)["Response Data"]["Tape Drive /c2/e0/s3"]
        self.assertEqual((4, 3, "Tape", "0x5000c50000000005", "SIMTAPE ", "JBOD"),
                         (tape["Device Id"], tape["Slot No"], tape["SCSI Device Type"], tape["SAS address"],
                          tape["Manufacturer Id"], tape["State"]))

    def test_a_dual_port_drive_shows_both_paths(self):
        result = self.run_on(mixed_host(), "/c2/e0/s2", "show", "all", "J")
        self.clean(result)
        policies = answer(result)["Response Data"]["Drive /c2/e0/s2 - Detailed Information"][
            "Drive /c2/e0/s2 Policies/Settings"]
        self.assertEqual("Yes", policies["Multipath"])
        self.assertEqual(["0x5000c50000000003", "0x5000c50000000004"],
                         [p["SAS address"] for p in policies["Port Information"]])

    def test_show_all_of_the_controller_reports_every_drive_in_slot_order(self):
        result = self.run_on(mixed_host(), "/c2", "show", "all", "J")
        self.clean(result)
        drives = answer(result)["Response Data"]["Physical Device Information"]
        self.assertEqual(["Drive /c2/e0/s0", "Drive /c2/e0/s1", "Drive /c2/e0/s2", "Tape Drive /c2/e0/s3",
                          "Drive /c2/e0/s4", "Drive /c2/e0/s5", "Drive /c2/e0/s6"],
                         [k for k in drives if not k.endswith("Detailed Information")])

    def test_a_hostile_topology_is_shown_within_the_lists_bounds(self):
        result = self.run_on(hostile_host(), "/c2/eall/sall", "show", "J")
        self.clean(result)
        c = answer(result)
        self.assertEqual("Success", c["Command Status"]["Status"])
        rows = c["Response Data"]["Drive Information"]
        # The cache keeps 256 devices, 33 of them the enclosures' own.
        self.assertEqual(256 - 33, len(rows))
        self.assertEqual(len(rows), len({r["DID"] for r in rows}))


if __name__ == "__main__":
    e2ecase.main()
