"""Failed NVMe devices through the real binary on fixture hosts: the sorted list and the repair requests."""

import e2ecase
import simhost as sh
from diagchecks import answer, expect

LIST_GET, REPAIR = 0x0C050000, 0x0C060000


def entry(encl, slot, flags=0x02, code=1, connector=0, **extra):
    e = {"enclosure": encl, "slot": slot, "flags": flags, "type": code, "connector": connector}
    e.update(extra)
    return e


# Unsorted as the firmware keeps them: 252:7 (in repair), 252:3, 250:9 (not correctable).
ENTRIES = [entry(252, 7, flags=0x03, code=18), entry(252, 3, code=16), entry(250, 9, flags=0, code=0)]


def ctrl(entries=ENTRIES, capable=True, **extra):
    c = sh.controller(0, **extra)
    c["profile"]["nvmeInitErrors"] = list(entries)
    if capable:
        c["profile"]["capabilities"].append("supportNvmeRepair")
    return c


def run(words, c=None, faults=()):
    return sh.run(words.split(), state=sh.host(c if c is not None else ctrl(), faults=list(faults)))


def repairs(r):
    """The operation (mailbox byte 0) of each repair request, in order."""
    return [int(p["mbox"][6:8], 16) for p in r.packets() if p.get("opcode") == "0x%08X" % REPAIR]


def drive_row(path, status, text):
    return {"Drive": path, "Status": status, "Description": text}


class FailedDevices(e2ecase.Case):
    def test_failed_devices(self):
        r = run("/c0 show failedNvmeDevices J")
        status, data = answer(r)
        expect("sorted table", (status["Status"], data["Failed NVMe Devices"], r.code),
               ("Success", [{"EID:Slt": "250:9", "Correctable": "No", "RepInProg": "No", "Error": "NA"},
                            {"EID:Slt": "252:3", "Correctable": "Yes", "RepInProg": "No", "Error": "Not enough power"},
                            {"EID:Slt": "252:7", "Correctable": "Yes", "RepInProg": "Yes", "Error": "Unknown"}], 0))
        r = run("/c0 show failedNvmeDevices J", ctrl(oem_id=3))
        expect("OEM wording without connector indexes",
               [row.get("Port Number") for row in answer(r)[1]["Failed NVMe Devices"]], ["N/A"] * 3)
        r = run("/c0 show failedNvmeDevices J", ctrl([]))
        expect("empty list", (answer(r)[0]["Status"], answer(r)[0]["Description"], r.code),
               ("Success", "Failed NVMe device list is empty", 0))
        r = run("/c0/e252/s3 start repair force J", ctrl([]))
        expect("empty list, repair", (answer(r)[0]["Status"], r.code != 0), ("Failure", True))
        r = run("/c0 show failedNvmeDevices J", ctrl(capable=False))
        expect("not supported", (answer(r)[0]["Description"], LIST_GET in r.dcmds()),
               ("Failed NVMe device handling feature is not supported", False))


class Repair(e2ecase.Case):
    def test_repair(self):
        # Repair requests: words, rows, command status, operations sent.
        CASES = [
            ("/c0/e252/s3 start repair", None, "Failure", []),
            ("/c0/e252/s3 start repair force", [drive_row("/c0/e252/s3", "Success", "Status ok")], "Success", [1]),
            ("/c0/e250/s9 start repair force", [drive_row("/c0/e250/s9", "Failed", "Not repairable")], "Failure", []),
            ("/c0/e252/s7 start repair force", [drive_row("/c0/e252/s7", "Failed", "Repair in progress")], "Failure", []),
            ("/c0/e252/s9 show repair", [drive_row("/c0/e252/s9", "Failed", "Drive not found")], "Failure", []),
            ("/c0/s3 stop repair", [drive_row("/c0/e65535/s3", "Failed", "Drive not found")], "Failure", []),
            ("/c0/e252/s7 show repair", [drive_row("/c0/e252/s7", "Success", "NVMe repair is in progress")], "Success", [2]),
            ("/c0/e252/s3 show repair", [drive_row("/c0/e252/s3", "Success", "NVMe repair is not in progress")], "Success",
             [2]),
            ("/c0/e252/s3 stop repair", [drive_row("/c0/e252/s3", "Failed", "NVMe repair is not in progress")], "Failure",
             [3]),
            ("/c0/eall/sall stop repair",
             [drive_row("/c0/e250/s9", "Failed", "NVMe repair is not in progress"),
              drive_row("/c0/e252/s3", "Failed", "NVMe repair is not in progress"),
              drive_row("/c0/e252/s7", "Success", "Status ok")], "Failure", [3, 3, 3]),
            ("/c0/e252/sall show repair",
             [drive_row("/c0/e252/s3", "Success", "NVMe repair is not in progress"),
              drive_row("/c0/e252/s7", "Success", "NVMe repair is in progress")], "Success", [2, 2]),
        ]
        for words, rows, want, ops in CASES:
            r = run(words + " J")
            status, data = answer(r)
            expect(words, (status["Status"], data.get("NVMe Drive Repair Operation Status"), repairs(r), r.code == 0),
                   (want, rows, ops, want == "Success"))
        r = run("/c0/e252/s3 start repair J")
        expect("no force: message", answer(r)[0]["Description"],
               "This is a destructive command and might cause data loss or corruption, Please use 'force' option.")
        r = run("/c0/eall/sall stop repair")
        expect("requests in sorted order", [e["flags"] for e in r.state["controllers"][0]["profile"]["nvmeInitErrors"]],
               [0x02, 0x02, 0x00])
        r = run("/c0/e252/s3 start repair force J", ctrl([entry(252, 3, repairFails=1)]))
        expect("repair failed", answer(r)[1]["NVMe Drive Repair Operation Status"],
               [drive_row("/c0/e252/s3", "Failed", "NVMe repair failed")])


if __name__ == "__main__":
    e2ecase.main()
