#!/usr/bin/env python3
"""The drive show all report (/cx/ex/sx show all J) against values worked out by hand: the raw,
coerced and non-coerced sizes with their sector counts, the sector sizes, speeds, counters and the
temperature text. The expected texts are written here, not taken from the program."""
import e2ecase
import simhost as sh

DRIVE = "Drive /c0/e252/s0"


def host(capabilities=(), **drive):
    c = sh.controller(0, enclosures=[sh.enclosure()], drives=[sh.drive(0, 0, **drive)])
    c["profile"]["capabilities"] += list(capabilities)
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
        # Coerced to whole MiB: 6,142 blocks (3,071 KB) down to 4,096 (2,048 KB).
        ("coerced", {"size_blocks": 6142},
         {"Raw size": "2.999 MB [0x17fe Sectors]", "Coerced size": "2.000 MB [0x1000 Sectors]",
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


if __name__ == "__main__":
    e2ecase.main()
