"""End-to-end: the IT-family controller, drive and firmware commands on the IR3 adapter (/c3) through
the real binary: what the adapter refuses, the manufacturing and BIOS pages written through the IR3
library's page command, the drive states of volume members and spares, and the adapters' order."""

import json
import os
import sys

import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ir3_e2e as ir3  # noqa: E402
import ir3encl_e2e as encl  # noqa: E402
import ir3raid_e2e as raid  # noqa: E402
import itctrl_e2e as ctrl  # noqa: E402
import itprops_e2e as props  # noqa: E402
import it_e2e as it  # noqa: E402
from it_e2e import page  # noqa: E402

PRODUCT_ID = 0x2D21
SBR_STORED = bytes([0, 4, 2, 9]) + bytes(range(1, 13))


def firmware_with_product_id():
    image = bytearray.fromhex(ir3.firmware_image())
    image[34:36] = PRODUCT_ID.to_bytes(2, "little")
    return image.hex()


def page_host():
    """The IR3 RAID host with an enclosure, plus the pages the page-writing commands need: VPD
    (manufacturing page 1), an SBR (page 2) whose current copy differs from the stored one, phy 1's
    error counters, and a firmware image carrying a product id."""
    d = encl.enclosure_host()
    a = d["adapters"][-1]
    a["pages"] += [ctrl.vpd_page(), ctrl.sas_phy_page1(1, (5, 6, 7, 8)),
                   props.sbr_page(SBR_STORED[:8] + b"\xff" * 8, SBR_STORED)]
    a["images"]["1"] = firmware_with_product_id()
    return d


def stored_page(h, kind, number, copy="nvram", adapter=-1):
    with open(h.driver) as f:
        state = json.load(f)
    for p in state["adapters"][adapter]["pages"]:
        if p["type"] == kind and p["number"] == number and "extType" not in p:
            return bytes.fromhex(p[copy])
    return None


def requested_boot_device(bios):
    """BIOS page 2's requested boot device: its form, SAS address or enclosure logical id, slot."""
    return bios[28], int.from_bytes(bios[32:40], "little"), int.from_bytes(bios[48:50], "little")


def pages_of(h, adapter=-1):
    with open(h.driver) as f:
        return json.load(f)["adapters"][adapter]["pages"]


class Ir3Commands(ir3.Ir3Case):
    shards = 3

    def run_json(self, h, *words):
        result = h.run(*words, "J")
        parsed = json.loads(result.stdout)
        status = parsed["Controllers"][0]["Command Status"]
        self.assertEqual(result.code == 0, status["Status"] == "Success", result.stdout)
        return result, parsed["Controllers"][0]

    def test_what_the_ir3_adapter_refuses(self):
        cases = [
            (("/c3", "show", "htbparams"), "Un-supported Command"),
            (("/c3", "set", "htbparams=off"), "Un-supported Command"),
            (("/c3", "set", "htbparams", "maxsize=128", "minsize=0", "decrementsize=1"), "Un-supported Command"),
            (("/c3/p0", "set", "state=off"), "Un-supported Command"),
            (("/c3/pall", "reset"), "Un-supported Command"),
            (("/c3/p1", "reset", "hard"), "Un-supported Command"),
            (("/c3/lnall", "show"), "Un-supported command"),
            (("/c3", "show", "security", "spdm", "slotgroup=0", "slot=0"), "Un-supported Command"),
            # The product id is compared on IR3 adapters only.
            (("/c2", "compare", "fwprodid", "ver=%x" % PRODUCT_ID), "Un-supported Command"),
        ]
        h = self.host(page_host())
        h.run("/c3", "show", "J")
        before = pages_of(h)
        for words, text in cases:
            with self.subTest(words=words):
                result, c = self.run_json(h, *words)
                self.assertEqual(255, result.code, result.stdout)
                self.assertEqual(text, c["Command Status"]["Description"])
                self.assertEqual(before, pages_of(h))
                # A phy reset never reaches the IR3 adapter.
                self.assertFalse(any("handle=2 function=0x1b" in line for line in result.trace))

    def test_the_firmware_product_id_is_compared_on_the_ir3_adapter_only(self):
        h = self.host(page_host())
        for value, code, text in (("%X" % PRODUCT_ID, 0, "Firmware Product ID Version check SUCCESSFUL."),
                                  ("0x%x" % PRODUCT_ID, 0, "Firmware Product ID Version check SUCCESSFUL."),
                                  ("2D22", 255, "Firmware Product ID Version check FAILED.")):
            with self.subTest(value=value):
                result, c = self.run_json(h, "/c3", "compare", "fwprodid", "ver=" + value)
                self.assertEqual(code, result.code, result.stdout)
                self.assertEqual(text, c["Command Status"]["Description"])
                # The running image is read back from the IR3 adapter.
                self.assertTrue(any("handle=2 function=0x12" in line for line in result.trace))

    def test_manufacturing_pages_are_written_through_the_ir3_library(self):
        h = self.host(page_host())
        result, c = self.run_json(h, "/c3", "set", "assemblynumber=IR3-ASSY")
        self.assertEqual(0, result.code, result.stdout)
        self.assertEqual([{"Ctrl_Prop": "Assembly Number", "Value": "IR3-ASSY"}],
                         c["Response Data"]["Controller Properties"])
        self.assertEqual(b"IR3-ASSY".ljust(16, b"\0"), stored_page(h, 9, 0)[44:60])
        _, shown = self.run_json(h, "/c3", "show", "assemblynumber")
        self.assertEqual("IR3-ASSY", shown["Response Data"]["Controller Properties"][0]["Value"])

        for text in ("SBR has been updated.Please reset the adapter.", "SBR update is not required."):
            result, c = self.run_json(h, "/c3", "set", "sbr")
            self.assertEqual(0, result.code, result.stdout)
            self.assertEqual([{"Ctrl_Prop": "SBR", "Value": text}], c["Response Data"]["Controller Properties"])
            self.assertEqual(SBR_STORED, stored_page(h, 9, 2, "current"))

        result, c = self.run_json(h, "/c3", "set", "sasadd=500605B0000000F0")
        self.assertEqual(0, result.code, result.stdout)
        page5 = stored_page(h, 9, 5)
        phys = [int.from_bytes(page5[16 + 16 * i:24 + 16 * i], "little") for i in range((len(page5) - 16) // 16)]
        self.assertEqual([0x500605B0000000F0 + i for i in range(len(phys))], phys)
        # The new address takes effect through a reset of the IR3 adapter, not the IT one.
        self.assertEqual(["mgmt callback 22 reset handle=2 ok"], [l for l in result.trace if "callback 22" in l])

    def test_vpd_is_programmed_and_shown_on_the_ir3_adapter(self):
        h = self.host(page_host())
        with open(os.path.join(h.dir, "v.txt"), "w") as f:
            f.write(ctrl.VPD_FILE)
        result, c = self.run_json(h, "/c3", "set", "updatevpd", "file=v.txt")
        self.assertEqual(0, result.code, result.stdout)
        self.assertEqual(ctrl.VPD_IMAGE, stored_page(h, 9, 1)[4:4 + len(ctrl.VPD_IMAGE)])
        # The IT adapter's page is untouched.
        self.assertEqual(None, stored_page(h, 9, 1, adapter=0))
        shown = h.run("/c3", "show", "vpd")
        self.assertEqual(0, shown.code, shown.stdout)
        for line in ("Product Name   : ABCD", "PN             : XYZ", "RV             : 0x81"):
            self.assertIn(line, shown.stdout)

    def test_phy_counters_and_link_speeds_come_from_the_ir3_pages(self):
        h = self.host(page_host())
        result, c = self.run_json(h, "/c3/p1", "show", "phyerrorcounters")
        self.assertEqual(0, result.code, result.stdout)
        self.assertEqual([{"PhyNo": 1, "InvldDwrdCount": 5, "RungDispartyErrCnt": 6, "LosOfDwrdSynCnt": 7,
                           "PhyResetPrbCnt": 8}], c["Response Data"]["Phy Info"])
        result, c = self.run_json(h, "/c3/p2,9", "show")
        self.assertEqual(255, result.code)
        self.assertEqual([{"PhyNo": 2, "SAS Link Speed": "12.0 Gbps"}], c["Response Data"]["Test Link State"])
        self.assertEqual([("/c3/p2", "Success"), ("/c3/p9", "Failure")],
                         [(r["Phy"], r["Status"]) for r in c["Command Status"]["Detailed Status"]])

    def test_members_and_spares_become_the_boot_drive_and_give_it_up(self):
        # Device persistence mapping names the RAID 1 member in slot 0 by its SAS address; enclosure
        # and slot mapping names the hot spare in slot 4 by the enclosure's logical id and its slot.
        cases = [(0x00, "/c3/e0/s0", (5, 0x5000C50000000001, 0)), (0x02, "/c3/e0/s4", (6, 0x500A0000000000F0, 4))]
        for flags, drive, requested in cases:
            with self.subTest(drive=drive):
                d = page_host()
                for p in d["adapters"][-1]["pages"]:
                    if (p["type"], p["number"]) == (1, 8):
                        p8 = bytearray.fromhex(p["current"])
                        p8[12] = flags
                        p["current"] = p["nvram"] = p["default"] = p8.hex()
                h = self.host(d)
                result, _ = self.run_json(h, drive, "set", "bootdrive=on")
                self.assertEqual(0, result.code, result.stdout)
                self.assertEqual(requested, requested_boot_device(stored_page(h, 2, 2)))
                _, shown = self.run_json(h, "/c3", "show")
                self.assertEqual(drive, shown["Response Data"]["Requested Boot Drive"])
                result, _ = self.run_json(h, drive, "set", "bootdrive=off")
                self.assertEqual(0, result.code, result.stdout)
                self.assertEqual((0, 0, 0), requested_boot_device(stored_page(h, 2, 2)))
                result, c = self.run_json(h, drive, "set", "bootdrive=off")
                self.assertEqual(255, result.code)
                self.assertEqual("Not a valid boot device.", c["Command Status"]["Detailed Status"][0]["ErrMsg"])

    def test_the_drive_report_names_no_connector_and_tapes_stay_out(self):
        d = page_host()
        d["adapters"][-1]["topology"]["devices"].append(
            {"handle": 0x11, "kind": "tape", "sasAddress": 0x5000C500000000AA, "enclosure": 1, "slot": 7,
             "vendor": "SIMVEND", "product": "SIMTAPE"})
        h = self.host(d)
        result, c = self.run_json(h, "/c3/e0/s0", "show", "all")
        self.assertEqual(0, result.code, result.stdout)
        attributes = c["Response Data"]["Drive /c3/e0/s0 - Detailed Information"]["Drive /c3/e0/s0 Device attributes"]
        self.assertEqual("N/A", attributes["Connector Name"])
        # A tape behind the IR3 adapter has no report of its own, plain or detailed.
        result, c = self.run_json(h, "/c3/e0/s7", "show", "all")
        self.assertEqual(0, result.code, result.stdout)
        self.assertNotIn("Response Data", c)
        result, c = self.run_json(h, "/c3/e0/s7", "show")
        self.assertEqual(255, result.code)
        self.assertTrue(c["Command Status"]["Description"].startswith(
            'For tape drives use "/cx/eall/sall show all" . Show Drive Info'))


def disk_state_host():
    """A degraded RAID 1 (target 1) over disks 0 and 1 and a failed RAID 0 (target 2) over disks 2
    to 5, a hot spare (disk 6) and a free drive; each disk in another physical-disk state. The RAID 0's
    page 0 is longer than the RAID 1's: its last members are read from the whole page."""
    engine = {
        "volumes": [
            {"handle": raid.MAX_DEV_HANDLE - 1, "type": 2, "state": 4, "flags": 1, "maxLba": 1953523711,
             "members": [0, 1]},
            {"handle": raid.MAX_DEV_HANDLE - 2, "type": 0, "state": 1, "flags": 1, "maxLba": 7814094847,
             "members": [2, 3, 4, 5]},
        ],
        "disks": [raid.disk(0, 0x0B, 6), raid.disk(1, 0x0C, 7), raid.disk(2, 0x0D, 3),
                  dict(raid.disk(3, 0x0E, 2), offlineReason=5), dict(raid.disk(4, 0x0F, 2), offlineReason=6),
                  raid.disk(5, 0x10, 1), raid.disk(6, 0x11, 4)],
    }
    d = ir3.two_adapter_host(drives=8)
    d["adapters"][-1]["raid"] = engine
    return d


class MemberStates(ir3.Ir3Case):
    def test_each_physical_disk_state_shows_as_the_drive_table_names_it(self):
        # Rebuilding, optimal, online, offline and hot spare have no word of their own in the
        # drive table; offline for a failure reason and incompatible read "Failed".
        expected = [("0:0", "-"), ("0:1", "-"), ("0:2", "-"), ("0:3", "-"), ("0:4", "Failed"), ("0:5", "Failed"),
                    ("0:6", "-"), ("0:7", "UGood")]
        h = self.host(disk_state_host())
        for words, member in ((("/c3", "show"), "PD LIST"), (("/c3/eall/sall", "show"), "Drive Information")):
            with self.subTest(words=words):
                result = h.run(*words, "J")
                self.assertEqual(0, result.code, result.stdout)
                rows = json.loads(result.stdout)["Controllers"][0]["Response Data"][member]
                self.assertEqual(expected, [(r["EID:Slt"], r["State"]) for r in rows])
                self.assertEqual(["-"] * 8, [r["DG"] for r in rows])


def four_phy_adapter(**kw):
    """An IR3 adapter with 4 phys at 6 Gbit/s: its SAS IO unit page 0 is shorter than an 8-phy one's."""
    a = ir3.ir3_adapter(**kw)
    replaced = ((15, 0, 0x10), (9, 5, None))
    a["pages"] = [p for p in a["pages"] if (p["type"], p["number"], p.get("extType")) not in replaced]
    a["pages"] += [page(15, 0, it.sas_io_unit_page0(rates=(0xAA,) * 4), ext=0x10),
                   page(9, 5, it.mfg_page5(phys=4), attributes=0x20)]
    return a


class AdapterOrder(ir3.Ir3Case):
    def test_each_ir3_adapter_reads_its_own_pages_at_their_own_length(self):
        d = ir3.base.driver_host()
        d["adapters"] += [four_phy_adapter(ioc=1, host=3, bus=7), ir3.ir3_adapter(ioc=2, host=4, bus=8)]
        h = self.host(d)
        for target, speeds in (("/c3/pall", ["6.0 Gbps"] * 4), ("/c4/pall", ["12.0 Gbps"] * 8)):
            with self.subTest(target=target):
                result = h.run(target, "show", "J")
                self.assertEqual(0, result.code, result.stdout)
                rows = result.json()["Controllers"][0]["Response Data"]["Test Link State"]
                self.assertEqual(speeds, [r["SAS Link Speed"] for r in rows])


    def test_it_adapters_come_first_then_the_ir3_adapters_in_their_library_order(self):
        for management in (True, False):
            with self.subTest(management=management):
                d = ir3.base.driver_host(management=management)
                it = d["adapters"][0]
                it["ioc"] = 2
                d["adapters"] = [ir3.ir3_adapter(ioc=0, host=3, bus=9), ir3.ir3_adapter(ioc=1, host=4, bus=7), it]
                result = self.host(d).run("/call", "show", "J")
                self.assertEqual(0, result.code, result.stdout + result.stderr)
                shown = [(c["Command Status"]["Controller"], c["Response Data"]["PCI Address"])
                         for c in result.json()["Controllers"][2:]]
                self.assertEqual([(2, "00:05:00:00"), (3, "00:09:00:00"), (4, "00:07:00:00")], shown)


if __name__ == "__main__":
    e2ecase.main()
