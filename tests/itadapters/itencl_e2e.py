"""End-to-end: enclosures of an IT adapter on the simulated topology (/c2/eall show [all], the
enclosure table of /c2 show all), drive locate through the enclosure processor's slot status, and
the requested boot drive written to BIOS page 2."""

import glob
import json
import os

import e2ecase

import it_e2e as base
import itreports_e2e as reports
from it_e2e import page
from itctrl_e2e import Case
from itdrive_e2e import device, topology_host

ENCL_ID = 0x500A0000000000F0
SEP_A, SEP_B = 0x500A0000000000FE, 0x500A0000000000FD


def enclosure(handle, sep, logical_id=ENCL_ID, **extra):
    e = {"handle": handle, "logicalId": logical_id, "flags": 1, "sepHandle": sep, "numSlots": 12}
    e.update(extra)
    return e


def ses_counts():
    return {"powerSupplies": 2, "fans": 3, "temperatureSensors": 3, "alarms": 1, "sims": 2}


def shelf_devices():
    """A 12-slot shelf: its processor, a SAS disk, a SATA disk and a tape."""
    return [
        device(0x0A, "sep", SEP_A, 1, 12, vendor="SIMENCL", product="SIM JBOD 12", revision="0102",
               serial="SHELF-A-0001"),
        device(0x0B, "sas", 0x5000C50000000001, 1, 0, product="SIM SAS 1TB"),
        device(0x0C, "sata", 0x5000C50000000002, 1, 1),
        device(0x0F, "tape", 0x5000C50000000005, 1, 3),
    ]


def shelf_host(devices=None, enclosures=None, pages=()):
    host = topology_host(devices if devices is not None else shelf_devices())
    adapter = host["adapters"][0]
    adapter["topology"]["enclosures"] = enclosures if enclosures is not None else [enclosure(1, 0x0A, **ses_counts())]
    adapter["pages"].extend(pages)
    return host


def partner_host():
    """The shelf reached over a second path: a second processor in the same slot of an enclosure
    with the same logical id."""
    devices = shelf_devices() + [device(0x0E, "sep", SEP_B, 2, 12, serial="SHELF-A-0002")]
    return shelf_host(devices, [enclosure(1, 0x0A, **ses_counts()), enclosure(2, 0x0E)])


def two_shelves_host():
    devices = shelf_devices() + [device(0x0E, "sep", SEP_B, 2, 12, product="SIM BACKPLANE"),
                                 device(0x10, "sas", 0x5000C50000000010, 2, 4)]
    return shelf_host(devices, [enclosure(1, 0x0A, **ses_counts()),
                                enclosure(2, 0x0E, logical_id=0x500A0000000001F0, numSlots=8, fans=1)])


def enclosure_row(eid, slots, pd, ps, fans, tss, alms, sim, prod, state="OK"):
    return {"EID": eid, "State": state, "Slots": slots, "PD": pd, "PS": ps, "Fans": fans, "TSs": tss, "Alms": alms,
            "SIM": sim, "ProdID": prod, "VendorSpecific": " "}


SHELF_ROW = enclosure_row(0, 12, 3, 2, 3, 3, 1, 2, "SIM JBOD 12")

TEXT_TABLE = """\
Properties :
==========

---------------------------------------------------------------------
EID State Slots PD PS Fans TSs Alms SIM ProdID        VendorSpecific 
---------------------------------------------------------------------
  0 OK       12  3  2    3   3    1   2 SIM JBOD 12                  
  3 OK        8  1  0    1   0    0   0 SIM BACKPLANE                
---------------------------------------------------------------------

EID-Enclosure Device ID |PD-Physical drive count |PS-Power Supply count
TSs-Temperature sensor count |Alms-Alarm count |SIM-SIM Count| ProdID=Product ID 
"""


def response(result):
    return result.json()["Controllers"][0].get("Response Data", {})


class EnclosureShow(Case):
    def test_eall_show_gives_one_row_per_enclosure_in_list_order(self):
        result = self.run_on(two_shelves_host(), "/c2/eall", "show", "J")
        self.clean(result)
        self.assertEqual("Success", base.status_of(result)["Status"])
        self.assertEqual([SHELF_ROW, enclosure_row(3, 8, 1, 0, 1, 0, 0, 0, "SIM BACKPLANE")],
                         response(result)["Properties"])

    def test_the_text_form_prints_the_table_and_the_legend(self):
        result = self.run_on(two_shelves_host(), "/c2/eall", "show")
        self.clean(result)
        self.assertIn(TEXT_TABLE, result.stdout)

    def test_a_named_enclosure_shows_only_its_row(self):
        result = self.run_on(two_shelves_host(), "/c2/e3", "show", "J")
        self.clean(result)
        self.assertEqual(["SIM BACKPLANE"], [r["ProdID"] for r in response(result)["Properties"]])

    def test_an_enclosure_with_an_unrecoverable_element_is_in_fault(self):
        host = shelf_host()
        host["adapters"][0]["topology"]["enclosures"][0]["ses"] = {"types": [
            {"type": 0x17, "count": 12}, {"type": 2, "count": 2, "status": [0x01000000, 0x04000000]},
            {"type": 3, "count": 3}]}
        result = self.run_on(host, "/c2/eall", "show", "all", "J")
        self.clean(result)
        block = response(result)["Enclosure /c2/e0 "]
        self.assertEqual("Faulty", block["Information"]["Status"])
        self.assertEqual("Fault", block["Properties"][0]["State"])

    def test_show_all_with_partner_enclosures_lists_the_shelf_once_with_both_paths(self):
        result = self.run_on(partner_host(), "/c2/eall", "show", "all", "J")
        self.clean(result)
        data = response(result)
        self.assertEqual(["Enclosure /c2/e0 "], [k for k in data if k.startswith("Enclosure")])
        block = data["Enclosure /c2/e0 "]
        information = dict(block["Information"])
        serial = information.pop("Enclosure Serial Number")
        self.assertEqual({"Device ID": 0, "Position": "Unavailable", "Enclosure Type": "SES", "Status": "OK",
                          "FRU Part Number": "N/A", "ESM Serial Number": "N/A", "Enclosure Zoning Mode": "N/A",
                          "Partner Device ID": 3, "Device Type": "Backplane",
                          "EnclLogicalID": "0x500A0000000000F0"}, information)
        self.assertEqual(["Device ID", "Position", "Enclosure Type", "Status", "FRU Part Number",
                          "Enclosure Serial Number", "ESM Serial Number", "Enclosure Zoning Mode",
                          "Partner Device ID", "Device Type", "EnclLogicalID"], list(block["Information"]))
        # The unit serial number is read from the enclosure's VPD page 0x80.
        self.assertTrue(any("handle=0x000a cdb=120180" in line for line in result.trace))
        self.assertEqual("SHELF-A-0001", serial)
        self.assertEqual({"Vendor Identification": "SIMENCL", "Product Identification": "SIM JBOD 12",
                          "Product Revision Level": "0102"}, block["Inquiry Data"])
        self.assertEqual([{"Index": 0, "SAS address": "0x500A0000000000FE"},
                          {"Index": 1, "SAS address": "0x500A0000000000FD"}], block["EnclSasAddress"])
        self.assertEqual([SHELF_ROW], block["Properties"])

    def test_a_single_path_gives_one_sas_address(self):
        result = self.run_on(shelf_host(), "/c2/e0", "show", "all", "J")
        self.clean(result)
        block = response(result)["Enclosure /c2/e0 "]
        self.assertEqual("Unavailable", block["Information"]["Partner Device ID"])
        self.assertEqual([{"Index": 0, "SAS address": "0x500A0000000000FE"}], block["EnclSasAddress"])

    def test_show_all_gives_each_enclosure_a_block_of_its_own(self):
        result = self.run_on(two_shelves_host(), "/c2/eall", "show", "all", "J")
        self.clean(result)
        data = response(result)
        second = data["Enclosure /c2/e3 "]
        self.assertEqual(3, second["Information"]["Device ID"])
        self.assertEqual("Unavailable", second["Information"]["Partner Device ID"])
        self.assertEqual("SIM BACKPLANE", second["Inquiry Data"]["Product Identification"])
        self.assertEqual([{"Index": 0, "SAS address": "0x500A0000000000FD"}], second["EnclSasAddress"])
        self.assertEqual("SIM JBOD 12", data["Enclosure /c2/e0 "]["Inquiry Data"]["Product Identification"])

    def test_a_chassis_slot_shows_when_the_controller_reports_chassis_slots(self):
        for receptacles, shown in ((1, "3"), (0, "Unavailable")):
            with self.subTest(receptacles=receptacles):
                host = shelf_host()
                adapter = host["adapters"][0]
                # The enclosure's slots are managed over SGPIO: its entry names a chassis slot.
                adapter["topology"]["enclosures"][0].update({"flags": 2, "level": 3})
                for p in adapter["pages"]:
                    if p["type"] == 9 and p["number"] == 7:
                        data = bytearray.fromhex(p["current"])
                        data[32] = receptacles
                        p["current"] = p["nvram"] = p["default"] = data.hex()
                result = self.run_on(host, "/c2/e0", "show", "all", "J")
                self.clean(result)
                information = response(result)["Enclosure /c2/e0 "]["Information"]
                self.assertNotIn("Position", information)
                self.assertEqual(shown, information["Chassis slot ID"])

    def test_an_enclosure_naming_both_levels_costs_a_wait_for_every_device_behind_it(self):
        # flags, position shown, waits of the run (the shelf's processor and its three drives)
        for flags, shown, waits in ((0xC1, "3", 4), (0x81, "9", 0), (0x21, "4", 0)):
            with self.subTest(flags=hex(flags)):
                host = shelf_host()
                adapter = host["adapters"][0]
                adapter["topology"]["enclosures"][0].update({"flags": flags, "level": 3, "oem": 9, "chassisSlot": 4})
                for p in adapter["pages"]:
                    if p["type"] == 9 and p["number"] == 7:
                        data = bytearray.fromhex(p["current"])
                        data[32] = 1
                        p["current"] = p["nvram"] = p["default"] = data.hex()
                result = self.run_on(host, "/c2/e0", "show", "all", "J")
                self.clean(result)
                self.assertEqual(shown, response(result)["Enclosure /c2/e0 "]["Information"]["Position"])
                self.assertEqual(["sleep 5000"] * waits, [line for line in result.trace if line == "sleep 5000"])

    def test_absent_enclosures_fail_with_their_rows(self):
        def row(eid, message):
            return {"Ctrl": 2, "EID": eid, "Status": "Failed", "ErrCd": 255, "ErrMsg": message}

        cases = [
            ("named absent", shelf_host(), ("/c2/e5", "show"), [row(5, "Enclosure  not found")]),
            ("none at all", shelf_host(devices=shelf_devices()[1:3], enclosures=[]), ("/c2/e5", "show"),
             [row(0, "Enclosure not found"), row(5, "Enclosure  not found")]),
            ("show all", shelf_host(), ("/c2/e5", "show", "all"), [row(5, "Enclosure  not found")]),
        ]
        for name, host, words, rows in cases:
            with self.subTest(name):
                result = self.run_on(host, *words, "J")
                self.clean(result, code=255)
                status = base.status_of(result)
                self.assertEqual("Failure", status["Status"])
                self.assertEqual(rows, status["Detailed Status"])
                self.assertNotIn("Properties", response(result))

    def test_an_enclosure_list_the_library_cannot_give_fails_the_command(self):
        # An enclosure without a slot count has no place in the extended list.
        result = self.run_on(shelf_host(enclosures=[enclosure(1, 0x0A, numSlots=0)]), "/c2/eall", "show", "J")
        self.clean(result, code=0x8042 & 0xFF)
        self.assertEqual("Failed to get enclosure information", base.status_of(result)["Description"])
        self.assertNotIn("Properties", response(result))

    def test_the_device_list_checks_the_receptacle_of_each_connector_the_page_counts(self):
        # Manufacturing page 7 counts its connector entries at byte 32; the entry of phy 1 names no
        # receptacle from 1 to 8, and the list's check writes the library's line for it alone.
        host = shelf_host()
        pages = host["adapters"][0]["pages"]
        pages[:] = [p for p in pages if (p["type"], p["number"]) != (9, 7)]
        pages.append(reports.mfg_page7([("C0", 1), ("C1", 9)]))
        h = base.Host(host)
        self.hosts.append(h)
        self.clean(h.run("/c2/eall", "show", "J"))
        lines = set()
        for name in glob.glob(os.path.join(h.dir, "quarrixdebugit.txt*")):
            with open(name) as f:
                lines |= {line.split(": ", 2)[-1].rstrip("\n") for line in f if "ReceptacleID" in line}
        self.assertEqual({"GetPDListIT:  Error Invalid ReceptacleID 0x9 for Ph 0x1 in Man Page 7 must be between (1..8)"},
                         lines)

    def test_status_and_phy_error_counters_are_refused(self):
        for word in ("status", "phyerrorcounters"):
            with self.subTest(word):
                result = self.run_on(shelf_host(), "/c2/eall", "show", word, "J")
                self.clean(result, code=255)
                self.assertEqual("Un-supported command", base.status_of(result)["Description"])

    def test_the_full_report_carries_the_enclosure_table(self):
        result = self.run_on(partner_host(), "/c2", "show", "all", "J")
        self.clean(result)
        data = response(result)
        self.assertEqual([SHELF_ROW], data["Enclosure Information"])
        sections = list(data)
        self.assertEqual(sections.index("Security Protocol properties") + 1, sections.index("Enclosure Information"))
        self.assertEqual(sections.index("Enclosure Information") + 1, sections.index("Physical Device Information"))

    def test_the_full_report_of_an_adapter_without_enclosures_has_no_table(self):
        host = shelf_host(devices=shelf_devices()[1:2], enclosures=[])
        result = self.run_on(host, "/c2", "show", "all", "J")
        self.clean(result)
        self.assertNotIn("Enclosure Information", response(result))


def slot_status(host_state, slot):
    e = host_state["adapters"][0]["topology"]["enclosures"][0]
    return e.get("slotStatus", {}).get(str(slot), 0)


class KeptCase(Case):
    def run_kept(self, host, *words):
        """The run with J, and the driver state it left."""
        h = base.Host(host)
        self.hosts.append(h)
        result = h.run(*words, "J")
        with open(h.driver) as f:
            state = json.load(f)
        return result, state


class Locate(KeptCase):
    def test_start_and_stop_set_and_clear_the_slots_identify_bit(self):
        h = base.Host(shelf_host())
        self.hosts.append(h)
        for verb, bit, description in (("start", 0x20000, "Start Drive Locate Succeeded"),
                                       ("stop", 0, "Stop Drive Locate Succeeded")):
            with self.subTest(verb):
                result = h.run("/c2/e0/s1", verb, "locate", "J")
                self.clean(result)
                status = base.status_of(result)
                self.assertEqual(description, status["Description"])
                self.assertEqual([{"Drive": "/c2/e0/s1", "Status": "Success", "ErrCd": 0, "ErrMsg": "-"}],
                                 status["Detailed Status"])
                writes = [line for line in result.trace if "function=0x18 action=0" in line]
                self.assertEqual(1, len(writes), result.trace)
                self.assertIn("slot=1 status=0x%08x" % bit, writes[0])
                with open(h.driver) as f:
                    self.assertEqual(bit, slot_status(json.load(f), 1))

    def test_all_slots_locate_the_disks_only(self):
        result = self.run_on(shelf_host(), "/c2/eall/sall", "start", "locate", "J")
        self.clean(result)
        status = base.status_of(result)
        self.assertEqual("Start Drive Locate Succeeded", status["Description"])
        # The enclosure's own device and the tape are skipped without a row.
        self.assertEqual(["/c2/e0/s0", "/c2/e0/s1"], [r["Drive"] for r in status["Detailed Status"]])

    def test_a_drive_that_cannot_be_located_fails_its_row_and_the_others_go_on(self):
        # Slot 13 lies beyond the slots the enclosure processor serves.
        devices = shelf_devices() + [device(0x10, "sas", 0x5000C50000000010, 1, 13)]
        result, state = self.run_kept(shelf_host(devices), "/c2/eall/sall", "start", "locate")
        self.clean(result, code=0x4004 & 0xFF)
        status = base.status_of(result)
        self.assertEqual("Start Drive Locate Failed.", status["Description"])
        rows = {r["Drive"]: (r["Status"], r["ErrCd"]) for r in status["Detailed Status"]}
        self.assertEqual({"/c2/e0/s0": ("Success", 0), "/c2/e0/s1": ("Success", 0),
                          "/c2/e0/s13": ("Failure", 0x4004)}, rows)
        self.assertEqual((0x20000, 0x20000), (slot_status(state, 0), slot_status(state, 1)))

    def test_a_drive_outside_any_enclosure_is_named_by_its_slot(self):
        devices = shelf_devices() + [device(0x0E, "sep", SEP_B, 2, 12), device(0x10, "sas", 0x5000C50000000010, 2, 4)]
        # Without enclosure management the second shelf's drive counts as directly attached.
        host = shelf_host(devices, [enclosure(1, 0x0A, **ses_counts()),
                                    enclosure(2, 0x0E, logical_id=0x500A0000000001F0, flags=0)])
        result = self.run_on(host, "/c2/s4", "start", "locate", "J")
        self.clean(result, code=0x8107 & 0xFF)
        self.assertEqual([{"Drive": "/c2/s4", "Status": "Failure", "ErrCd": 0x8107, "ErrMsg": "-"}],
                         base.status_of(result)["Detailed Status"])

    def test_refusals(self):
        cases = [
            ("a slot outside the enclosure", ("/c2/e0/s40", "start", "locate"),
             [{"Drive": "/c2/e0/s40", "Status": "Failure", "ErrCd": 255, "ErrMsg": "Drive not found"}]),
            ("an unknown enclosure", ("/c2/e7/s0", "start", "locate"),
             [{"Drive": "/c2/e7/s0", "Status": "Failure", "ErrCd": 255, "ErrMsg": "Enclosure 7 not found"}]),
        ]
        for name, words, rows in cases:
            with self.subTest(name):
                result, state = self.run_kept(shelf_host(), *words)
                self.clean(result, code=255)
                status = base.status_of(result)
                self.assertEqual("Failure", status["Status"])
                self.assertEqual("No drive found!", status["Description"])
                self.assertEqual(rows, status["Detailed Status"])
                self.assertNotIn("slotStatus", state["adapters"][0]["topology"]["enclosures"][0])

    def test_other_drive_operations_are_refused(self):
        result = self.run_on(shelf_host(), "/c2/e0/s0", "start", "rebuild", "J")
        self.clean(result, code=255)
        self.assertEqual("Unsupported command", base.status_of(result)["Description"])
        self.assertFalse([line for line in result.trace if "function=0x18" in line])


def ioc_page8(mode):
    p = bytearray(24)
    p[1], p[3] = 6, 1
    p[12:14] = (mode << 1).to_bytes(2, "little")
    return page(1, 8, bytes(p))


def bios_page2(form=0, address=0, slot=0, alternate_form=0, alternate=0, alternate_slot=0):
    p = bytearray(base.bios_page2(form, address, slot))
    p[56] = alternate_form
    p[60:68] = alternate.to_bytes(8, "little")
    p[76:78] = alternate_slot.to_bytes(2, "little")
    return page(2, 2, bytes(p), attributes=0x20)


def boot_host(mode=0, **bios):
    host = shelf_host(pages=[ioc_page8(mode)])
    pages = host["adapters"][0]["pages"]
    pages[:] = [p for p in pages if not (p["type"] == 2 and p["number"] == 2)] + [bios_page2(**bios)]
    return host


def bios_nvram(state):
    for p in state["adapters"][0]["pages"]:
        if p["type"] == 2 and p["number"] == 2:
            b = bytes.fromhex(p["nvram"])
            return {"form": b[28], "device": int.from_bytes(b[32:40], "little"),
                    "slot": int.from_bytes(b[48:50], "little"), "alternate form": b[56],
                    "alternate": int.from_bytes(b[60:68], "little")}
    return None


DISK = 0x5000C50000000002
REBOOT = "Please reboot the system for the changes to take effect."


class BootDrive(KeptCase):
    def test_on_names_the_drive_as_the_mapping_mode_asks(self):
        cases = [
            ("device persistence", boot_host(0), {"form": 5, "device": DISK, "slot": 0}),
            ("enclosure and slot", boot_host(1), {"form": 6, "device": ENCL_ID, "slot": 1}),
            ("the alternate gives way", boot_host(0, alternate_form=5, alternate=DISK),
             {"form": 5, "device": DISK, "slot": 0, "alternate form": 0, "alternate": 0}),
        ]
        for name, host, expected in cases:
            with self.subTest(name):
                result, state = self.run_kept(host, "/c2/e0/s1", "set", "bootdrive=on")
                self.clean(result)
                self.assertEqual(REBOOT, base.status_of(result)["Description"])
                nvram = bios_nvram(state)
                self.assertEqual(expected, {k: nvram[k] for k in expected})

    def test_the_controller_show_names_the_new_boot_drive(self):
        for mode in (0, 1):
            with self.subTest(mode=mode):
                h = base.Host(boot_host(mode))
                self.hosts.append(h)
                self.clean(h.run("/c2/e0/s1", "set", "bootdrive=on", "J"))
                result = h.run("/c2", "show", "J")
                self.clean(result)
                self.assertEqual("/c2/e0/s1", response(result)["Requested Boot Drive"])

    def test_off_clears_the_requested_device_it_names(self):
        result, state = self.run_kept(boot_host(0, form=6, address=ENCL_ID, slot=1), "/c2/e0/s1", "set",
                                      "bootdrive=off")
        self.clean(result)
        self.assertEqual(REBOOT, base.status_of(result)["Description"])
        self.assertEqual({"form": 0, "device": 0, "slot": 0}, {k: bios_nvram(state)[k] for k in ("form", "device",
                                                                                                  "slot")})

    def test_refusals_leave_the_page_alone(self):
        row = {"Drive": "/c2/e0/s1", "Status": "Failure", "ErrCd": 255, "ErrMsg": "Not a valid boot device."}
        cases = [
            ("not the boot device", boot_host(0, form=6, address=ENCL_ID, slot=5), ("/c2/e0/s1", "bootdrive=off"),
             "Set Boot Drive off Failed.", [row]),
            ("two drives", boot_host(0), ("/c2/e0/s0-1", "bootdrive=on"),
             "Only one drive can be set/unset as Boot Drive.", None),
            ("a tape", boot_host(0), ("/c2/e0/s3", "bootdrive=on"), "Tape devices cannot be set as boot drives.",
             None),
            ("a tape, off", boot_host(0), ("/c2/e0/s3", "bootdrive=off"),
             "Tape devices cannot be set as boot drives.", None),
            ("another drive state", boot_host(0), ("/c2/e0/s1", "good"), "Un-supported command", None),
            ("a mapping mode without a form", boot_host(2, form=5, address=0x1234), ("/c2/e0/s1", "bootdrive=on"),
             "Set Boot Drive Failed.",
             [{"Drive": "/c2/e0/s1", "Status": "Failure", "ErrCd": 255, "ErrMsg": "Error setting boot device."}]),
        ]
        for name, host, (drive, option), description, rows in cases:
            with self.subTest(name):
                before = bios_nvram(host)
                result, state = self.run_kept(host, drive, "set", option)
                self.clean(result, code=255)
                status = base.status_of(result)
                self.assertEqual(description, status["Description"])
                if rows is not None:
                    self.assertEqual(rows, status["Detailed Status"])
                self.assertEqual(before, bios_nvram(state))


if __name__ == "__main__":
    e2ecase.main()
