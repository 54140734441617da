#!/usr/bin/env python3
"""The drive show all report (/cx/ex/sx show all J) against values worked out by hand: the raw,
coerced and non-coerced sizes with their sector counts, the sector sizes, speeds, counters, the
temperature text and the FRU of OEM programme drives. The expected texts are written here, not
taken from the program."""
import os

import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

DRIVE = "Drive /c0/e252/s0"


def host(capabilities=(), coercion=0, **drive):
    """A controller with one drive at 252:0, coercing as the properties' byte 17 says."""
    c = sh.controller(0, enclosures=[sh.enclosure()], drives=[sh.drive(0, 0, **drive)])
    c["profile"]["capabilities"] += list(capabilities)
    c["profile"]["properties"] = "00" * 17 + "%02x" % coercion + "00" * 46
    return sh.host(c)


def detail(state):
    r = sh.run(("/c0/e252/s0", "show", "all", "J"), state=state)
    return r, e2ecase.answer(r).get("Response Data", {}).get(DRIVE + " - Detailed Information", {})


class DeviceAttributes(e2ecase.Case):
    # (name, drive members, the pinned members of the device attributes section)
    @e2ecase.cases([
        ("gb_of_512", {"size_blocks": 2097152},
         {"Raw size": "1.000 GB [0x200000 Sectors]", "Coerced size": "1.000 GB [0x200000 Sectors]",
          "Non Coerced size": "1.000 GB [0x200000 Sectors]", "Logical Sector Size": "512B",
          "Physical Sector Size": "512B"}),
        # 2,097,152 blocks of 4 KB.
        ("gb_of_4k", {"size_blocks": 2097152, "blockSize": 4096},
         {"Raw size": "8.000 GB [0x200000 Sectors]", "Logical Sector Size": "4 KB", "Physical Sector Size": "4 KB"}),
        # Coerced to 128 MiB (mode 1): 268,286 blocks (134,143 KB) down to 262,144 (131,072 KB).
        ("coerced", {"coercion": 1, "size_blocks": 268286},
         {"Raw size": "130.999 MB [0x417fe Sectors]", "Coerced size": "128.000 MB [0x40000 Sectors]",
          "Non Coerced size": "130.999 MB [0x417fe Sectors]"}),
        # Mode 0 coerces nothing: 6,142 blocks stay 3,071 KB.
        ("uncoerced", {"size_blocks": 6142},
         {"Raw size": "2.999 MB [0x17fe Sectors]", "Coerced size": "2.999 MB [0x17fe Sectors]",
          "Non Coerced size": "2.999 MB [0x17fe Sectors]"}),
        # Eight 512-byte blocks per physical block.
        ("emulated_512", {"blockExponent": 3}, {"Logical Sector Size": "512B", "Physical Sector Size": "4 KB"}),
        ("speeds_of_sas", {}, {"Device Speed": "12.0Gb/s", "Link Speed": "12.0Gb/s"}),
        ("speeds_of_nvme", {"interface": "NVMe", "media": "SSD"}, {"Device Speed": "16.0GT/s", "Link Speed": "16.0GT/s"}),
    ], key=lambda row: row[0])
    def test_device_attributes(self, name, drive, pinned):
        r, d = detail(host(**drive))
        self.assertEqual(0, r.code, r.stdout[-600:])
        section = d.get(DRIVE + " Device attributes", {})
        self.assertEqual(pinned, {k: section.get(k) for k in pinned})


class StateSection(e2ecase.Case):
    # (name, capabilities, drive members, the pinned members of the state section)
    @e2ecase.cases([
        ("counters", (), {"mediaErrors": 3, "otherErrors": 70000, "predictiveFailures": 2},
         {"Media Error Count": 3, "Other Error Count": 70000, "Predictive Failure Count": 2,
          "S.M.A.R.T alert flagged by drive": "Yes"}),
        ("no_alert", (), {}, {"Predictive Failure Count": 0, "S.M.A.R.T alert flagged by drive": "No"}),
        # Fahrenheit = C x 1.8 + 32.
        ("temperature_35", ("pdSupportTemperature",), {"temperature": 35}, {"Drive Temperature": " 35C (95.00 F)"}),
        ("temperature_37", ("pdSupportTemperature",), {"temperature": 37}, {"Drive Temperature": " 37C (98.60 F)"}),
    ], key=lambda row: row[0])
    def test_state(self, name, capabilities, drive, pinned):
        r, d = detail(host(capabilities, **drive))
        self.assertEqual(0, r.code, r.stdout[-600:])
        section = d.get(DRIVE + " State", {})
        self.assertEqual(pinned, {k: section.get(k) for k in pinned})


# The model number is 40 characters; the check reads its last six and last four, the FRU text its
# characters 20-27 (identify words 37-40, each word's bytes swapped on the wire).
def model(fru, tail):
    return "ABCDEFGHIJKLMNOPQRST" + fru + "-" * (12 - len(tail)) + tail


class ProgrammeDrives(e2ecase.Case):
    # (name, drive members, the FRU/CRU row (None: absent), the line the debug log adds on a match)
    @e2ecase.cases([
        ("sas_mark_a", {"vendor": "FRWSASA", "fru": "FRU-12345678"}, "FRU-12345678", "got SAS Drive fruInfo"),
        ("sas_mark_b", {"vendor": "FRWSASB", "fru": "FRU-B0000001"}, "FRU-B0000001", "got SAS Drive fruInfo"),
        ("sas_mark_c", {"vendor": "FRWPRT", "fru": "FRU-C0000001"}, "FRU-C0000001", "got SAS Drive fruInfo"),
        ("sas_mark_d", {"vendor": "FRW", "fru": "FRU-D0000001"}, "FRU-D0000001", "got SAS Drive fruInfo"),
        # Mark E is a SATA model tail only; a longer vendor is no mark.
        ("sas_mark_e", {"vendor": "FRX", "fru": "FRU-E0000001"}, None, None),
        ("sas_longer", {"vendor": "FRWX", "fru": "FRU-X0000001"}, None, None),
        ("sata_tail_c", {"interface": "SATA", "model": model("PN-00042", "FRWPRT")}, "PN-00042    ",
         "got SATA Drive  fruData"),
        # The last four characters, trimmed: " FRX" is mark E, "-FRW" no mark.
        ("sata_tail_e", {"interface": "SATA", "model": model("PN-00077", " FRX")}, "PN-00077    ",
         "got SATA Drive  fruData"),
        ("sata_tail_d", {"interface": "SATA", "model": model("PN-00078", "   FRW")}, "PN-00078    ",
         "got SATA Drive  fruData"),
        ("sata_no_tail", {"interface": "SATA", "model": model("PN-00079", "-FRW")}, None, None),
        # Behind a SAS-SATA bridge the drive is known by its INQUIRY vendor, not by its model.
        ("bridged_vendor", {"interface": "SATA", "vendor": "FRWSASB", "fru": "BRIDGEDFRU01",
                            "bridge": {"vendor": "BRG"}, "model": model("PN-00080", "SIMHDD")},
         "BRIDGEDFRU01", "got SAS Drive fruInfo"),
        ("bridged_model", {"interface": "SATA", "bridge": {"vendor": "BRG"}, "model": model("PN-00081", "FRWPRT")},
         None, None),
    ], key=lambda row: row[0])
    def test_programme_drive(self, name, drive, fru, logged):
        started = sh.start(("/c0/e252/s0", "show", "all", "J"), state=host(**drive))
        started.process.wait()
        log_path = os.path.join(started.workdir, "ravcli.log")
        log = open(log_path, errors="replace").read() if os.path.exists(log_path) else ""
        r = started.wait()
        self.assertEqual(0, r.code, r.stdout[-600:])
        d = e2ecase.answer(r).get("Response Data", {}).get(DRIVE + " - Detailed Information", {})
        self.assertEqual(fru, d.get(DRIVE + " Device attributes", {}).get("FRU/CRU", None))
        for line in ("got SAS Drive fruInfo", "got SATA Drive  fruData"):
            self.assertEqual(line == logged, line in log, line)


if __name__ == "__main__":
    e2ecase.main()
