"""End-to-end: IT adapter reports through the real binary: the VPD under J, the connector names and
sizes of the drive reports, and a drive named twice. Two RAID-family controllers of the fixture host
come first, so the IT adapter is /c2."""

import os
import sys
import e2ecase

import it_e2e as base
from it_e2e import page
from itctrl_e2e import vpd_page

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import simhost as sh  # noqa: E402

RAID_HOST = sh.host(sh.controller(0), sh.controller(1))
DASHES = "-" * 59
VPD_AREA = bytes([0x82, 6, 0]) + b"T\x1bST\nX" + bytes([0x90, 8, 0]) + b"PN\x01Y" + b"RV\x01\x02" + b"\x78"


def run(driver, *words):
    return sh.run(list(words), state=RAID_HOST, driver=driver)


# The controller's entry of a J run (the harness's one JSON helper).
answer = e2ecase.answer


def vpd_host(area, read_faults=0):
    driver = base.driver_host()
    driver["adapters"][0]["pages"].append(vpd_page(area, read_faults))
    return driver


def mfg_page7(entries):
    """Manufacturing page 7: one connector entry per phy, (name, receptacle id) or None."""
    p = bytearray(36 + 28 * len(entries))
    p[1], p[3], p[32] = len(p) // 4, 9, len(entries)
    for i, entry in enumerate(entries):
        if entry is not None:
            at = 36 + 28 * i
            p[at + 4:at + 4 + len(entry[0])] = entry[0].encode()
            p[at + 20], p[at + 21] = 2, entry[1]
    return page(9, 7, bytes(p), attributes=0x20)


def sas_io_unit_page0(ports):
    p = bytearray(base.sas_io_unit_page0(rates=(0xBB,) * len(ports)))
    for i, port in enumerate(ports):
        p[16 + 20 * i] = port
    return page(15, 0, bytes(p), ext=0x10)


def device(handle, kind, address, slot, **extra):
    d = {"handle": handle, "kind": kind, "sasAddress": address, "enclosure": 1, "slot": slot}
    d.update(extra)
    return d


def connector_host():
    """16 phys: phys 0-3 form port 0 on connector C0, phys 4-7 port 1 on C1, each to an expander;
    drives behind them, one naming its connector on its device page."""
    driver = base.driver_host()
    adapter = driver["adapters"][0]
    adapter["phys"] = 16
    adapter["pages"] = [p for p in adapter["pages"] if (p["type"], p["number"]) != (9, 5) and p.get("extType") != 0x10]
    adapter["pages"] += [page(9, 5, base.mfg_page5(phys=16), attributes=0x20),
                         sas_io_unit_page0([0] * 4 + [1] * 4 + [5] * 8),
                         page(15, 1, base.sas_io_unit_page1(phys=16), ext=0x10, attributes=0x10),
                         mfg_page7([("C0", 1)] * 4 + [("C1", 2)] * 4 + [None] * 8)]
    adapter["topology"] = {
        "enclosures": [{"handle": 1, "logicalId": 0x500A0000000000F0, "flags": 1, "sepHandle": 0x0A,
                        "numSlots": 12}],
        "devices": [
            device(0x09, "expander", 0x500A000000000001, 0, parent=0, phy=[0, 1, 2, 3], port=0),
            device(0x19, "expander", 0x500A000000000002, 0, parent=0, phy=[4, 5, 6, 7], port=1),
            device(0x0A, "sep", 0x500A0000000000FE, 12, parent=0x09, phy=12),
            device(0x0B, "sas", 0x5000C50000000001, 0, parent=0x09, phy=4, port=0, connector="C0  ", blocks=1000000),
            device(0x0C, "sas", 0x5000C50000000002, 1, parent=0x09, phy=5, port=0),
            device(0x0D, "sas", 0x5000C50000000003, 2, parent=0x19, phy=4, port=1, blocks=3907029168),
        ]}
    return driver


class VpdUnderJ(e2ecase.Case):
    def test_the_vpd_lines_are_the_answers_text_and_the_document_parses(self):
        product = [DASHES, "                      VPD Information                      ", DASHES]
        cases = [
            ("programmed", vpd_host(VPD_AREA), "None",
             [""] + product + [" Product Name   : T\x1bST", "X ", " PN             : Y", " RV             : 0x02 ",
                               DASHES]),
            ("not programmed", vpd_host(b""), "VPD information is not programmed on this controller", []),
            # A read refused once is asked again: the page refuses both, and the answer names the read.
            ("unreadable page", vpd_host(VPD_AREA, read_faults=2),
             "the manufacturing page 1 read of controller 2 failed with status 0x4023",
             ["GetConfigPageInfo: ProcessLibCommandCall failed; rval = 0x4023"]),
        ]
        for what, driver, description, lines in cases:
            with self.subTest(what):
                result = run(driver, "/c2", "show", "vpd", "J")
                failed = what == "unreadable page"
                self.assertEqual(0x23 if failed else 0, result.code, result.stdout + result.stderr)
                self.assertEqual("", result.stderr)
                c = answer(result)
                self.assertEqual(("Failure" if failed else "Success", description),
                                 (c["Command Status"]["Status"], c["Command Status"]["Description"]))
                self.assertEqual(lines, c["Response Data"]["Text"])

    def test_the_text_form_prints_the_lines_after_the_status_with_control_bytes_escaped(self):
        result = run(vpd_host(VPD_AREA), "/c2", "show", "vpd")
        self.assertEqual(0, result.code, result.stderr)
        status, _, lines = result.stdout.partition("Description = None\n")
        self.assertIn("Status = Success", status)
        self.assertIn("\n Product Name   : T\\x1BST\\x0AX \n PN             : Y\n RV             : 0x02 \n", lines)
        self.assertNotIn("\x1b", result.stdout)


class DriveReports(e2ecase.Case):
    def test_detail_reports_name_the_connectors_and_count_the_last_block(self):
        result = run(connector_host(), "/c2/eall/sall", "show", "all", "J")
        self.assertEqual(0, result.code, result.stdout + result.stderr)
        data = answer(result)["Response Data"]
        cases = [
            # slot, connector name (no width: the device page names the connector), size, blocks
            (0, "C0 ", "488.281 MB [0xf4240 Sectors]", 1000000),
            (1, "C0 x4", "931.512 GB [0x74706db0 Sectors]", 1953525168),
            (2, "C1 x4", "1.819 TB [0xe8e088b0 Sectors]", 3907029168),
        ]
        for slot, connector, size, blocks in cases:
            with self.subTest(slot=slot):
                detail = data["Drive /c2/e0/s%d - Detailed Information" % slot]
                attributes = detail["Drive /c2/e0/s%d Device attributes" % slot]
                self.assertEqual(connector, attributes["Connector Name"])
                self.assertEqual([size] * 3,
                                 [attributes[k] for k in ("Raw size", "Coerced size", "Non Coerced size")])
                self.assertEqual(blocks, attributes["Number of Blocks"])
                self.assertEqual(size.split(" [")[0], data["Drive /c2/e0/s%d" % slot][0]["Size"])
        text = run(connector_host(), "/c2/e0/s1", "show", "all")
        self.assertIn("\nConnector Name = C0 x4\n", text.stdout)

    def test_a_drive_named_twice_is_listed_once(self):
        result = run(connector_host(), "/c2/e0/s1,1", "show", "J")
        self.assertEqual(0, result.code, result.stdout + result.stderr)
        rows = answer(result)["Response Data"]["Drive Information"]
        self.assertEqual(["0:1"], [r["EID:Slt"] for r in rows])


if __name__ == "__main__":
    e2ecase.main()
