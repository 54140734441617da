"""End-to-end: controller show of an IT adapter (/c2 show, its properties) on the simulated driver
host, through the real binary. The adapter's pages and flash regions come from the fixture.

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""

import copy
import json
import os
import re

import e2ecase

import it_e2e as base
from it_e2e import page


def words(data):
    return bytes(data) + bytes((-len(data)) % 4)


def firmware_image(package=0x11000300, version=0x11000100, at=512):
    """A plain firmware image: package version word at 28, second header at `at` (word 44)."""
    p = bytearray(at + 256)
    p[28:32] = package.to_bytes(4, "little")
    p[44:48] = at.to_bytes(4, "little")
    p[at + 20:at + 24] = version.to_bytes(4, "little")
    return bytes(p)


def rom_image(code_type, revision, tail=b"", length_blocks=1):
    """One option-ROM image: ROM signature, PCIR at 0x1C (revision 3, 28 bytes)."""
    p = bytearray(512 * length_blocks)
    p[0], p[1] = 0x55, 0xAA
    p[0x18:0x1A] = (0x1C).to_bytes(2, "little")
    pcir = 0x1C
    p[pcir:pcir + 4] = b"PCIR"
    p[pcir + 12] = 3
    p[pcir + 0x10:pcir + 0x12] = length_blocks.to_bytes(2, "little")
    p[pcir + 0x12:pcir + 0x14] = revision.to_bytes(2, "little")
    p[pcir + 0x14] = code_type
    p[0x40:0x40 + len(tail)] = tail
    return bytes(p)


def io_unit_page0(default=0x11000003, persistent=0x11000003):
    p = bytearray(20)
    p[1], p[3] = 5, 0
    p[12:16] = default.to_bytes(4, "little")
    p[16:20] = persistent.to_bytes(4, "little")
    return bytes(p)


def mfg_page11(max_kb=0, min_kb=0, dec_kb=0):
    p = bytearray(84)
    p[1], p[2], p[3] = 21, 11, 9
    p[78] = dec_kb
    p[80:82] = max_kb.to_bytes(2, "little")
    p[82:84] = min_kb.to_bytes(2, "little")
    return bytes(p)


def ext_page(ext, number, body):
    """An extended page: 8-byte header (number, type 15, extended type, length in words)."""
    p = bytearray(words(bytes(8) + body))
    p[2], p[3], p[6] = number, 15, ext
    p[4:6] = (len(p) // 4).to_bytes(2, "little")
    return bytes(p)


def mfg_ext49(flags):
    return ext_page(26, 49, flags.to_bytes(2, "little") + bytes(6))


def mfg_ext52(versions):
    body = bytearray(8)
    body[0] = len(versions)
    for v in versions:
        body += bytes(v)
    return ext_page(26, 52, bytes(body))


def adapter_host(pages=(), images=None, facts=None):
    host = base.driver_host()
    adapter = host["adapters"][0]
    adapter["pages"] += list(pages)
    if images is not None:
        adapter["images"] = images
    if facts:
        adapter["facts"].update(facts)
    return host


FULL_IMAGES = {"1": firmware_image().hex(),
               "2": rom_image(0, 0x0825).hex(),
               "10": 16 << 20}

SUMMARY = {
    "Product Name": "QX 9600-16i",
    "Serial Number": "SP12345678",
    "SAS Address": " 500605b012345600",
    "PCI Address": "00:1a:03:01",
    "FW Package Build": "17.00.03.00",
    "FW Version": "17.00.01.00",
    "BIOS Version": "08.37.00.00",
    "NVDATA Version": "17.00.00.03",
    "Driver Name": "qensas3",
    "Driver Version": "17.00.01.00",
    "Bus Number": 26,
    "Device Number": 3,
    "Function Number": 1,
    "Domain ID": 0,
    "Vendor Id": 0x1E81,
    "Device Id": 0xE6,
    "SubVendor Id": 0x1E81,
    "SubDevice Id": 0x4050,
    "Board Name": "QX 9600-16i",
    "Board Assembly": "03-50134-00001",
    "Board Tracer Number": "SP12345678",
    "Security Protocol": "None",
    "Package Stamp Mismatch": "No",
}

TEXT_SUMMARY = """\
Controller = 2
Status = Success
Description = None

Product Name = QX 9600-16i
Serial Number = SP12345678
SAS Address =  500605b012345600
PCI Address = 00:1a:03:01
System Time = <time>
FW Package Build = 17.00.03.00
FW Version = 17.00.01.00
BIOS Version = 08.37.00.00
NVDATA Version = 17.00.00.03
Driver Name = qensas3
Driver Version = 17.00.01.00
Bus Number = 26
Device Number = 3
Function Number = 1
Domain ID = 0
Vendor Id = 0x1E81
Device Id = 0xE6
SubVendor Id = 0x1E81
SubDevice Id = 0x4050
Board Name = QX 9600-16i
Board Assembly = 03-50134-00001
Board Tracer Number = SP12345678
Security Protocol = None
Package Stamp Mismatch = No


"""

TIME = re.compile(r"^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d$")


class Case(base.HostCase):
    # Not through host(): several cases name their own fixture builder host().
    def run_on(self, driver, *words):
        h = base.Host(driver)
        self.hosts.append(h)
        return h.run(*words)

    def clean(self, result, code=0):
        self.assertEqual(code, result.code, result.stdout + result.stderr)
        self.assertNotIn("ERROR: AddressSanitizer", result.stderr)
        self.assertNotIn("runtime error", result.stderr)


class Summary(Case):
    def full(self):
        # Bus, device and function all differ, so that none can stand in for another.
        host = adapter_host([page(0, 0, io_unit_page0())], FULL_IMAGES)
        host["adapters"][0]["pci"].update(bus=0x1A, device=3, function=1)
        return host

    def test_show_without_drives_gives_identity_versions_and_board_rows(self):
        result = self.run_on(self.full(), "/c2", "show", "J")
        self.clean(result)
        c = result.json()["Controllers"][0]
        self.assertEqual("Success", c["Command Status"]["Status"])
        data = dict(c["Response Data"])
        self.assertRegex(data.pop("System Time"), TIME)
        self.assertEqual(list(SUMMARY), list(data))
        self.assertEqual(SUMMARY, data)

    def test_the_text_form_shows_the_same_rows(self):
        result = self.run_on(self.full(), "/c2", "show")
        self.clean(result)
        body = result.stdout.split("\n", 2)[2]
        body = re.sub(r"System Time = .*", "System Time = <time>", body)
        self.assertEqual(TEXT_SUMMARY, body)

    def test_version_rows_follow_the_flash_headers_and_pages(self):
        fcode = rom_image(1, 0, tail=b"Version 1.02.03.04")
        cases = {
            "no flash regions, no NVDATA page": ({}, [], {}),
            "x86 and FCODE option ROMs": ({"2": (rom_image(0, 0x0825) + fcode).hex()}, [],
                                          {"BIOS Version": "08.37.00.00__01020304"}),
            "persistent NVDATA differs": ({}, [page(0, 0, io_unit_page0(0x11000003, 0x11000104))],
                                          {"NVDATA Version": "17.00.00.03 (D) 17.00.01.04 (P)"}),
            "firmware image only": ({"1": firmware_image(0x12000000, 0x12000001).hex()}, [],
                                    {"FW Package Build": "18.00.00.00", "FW Version": "18.00.00.01"}),
        }
        keys = ("FW Package Build", "FW Version", "BIOS Version", "NVDATA Version")
        for name, (images, pages, expected) in cases.items():
            with self.subTest(name):
                result = self.run_on(adapter_host(pages, images), "/c2", "show", "J")
                self.clean(result)
                data = result.json()["Controllers"][0]["Response Data"]
                shown = {k: data[k] for k in keys if k in data and data[k] != ""}
                self.assertEqual(expected, shown)

    def test_security_protocol_follows_platform_security_and_page_49(self):
        version = bytes([0x00, 0x11, 0, 0])
        cases = [
            ("no platform security", 0, [mfg_ext49(0x6)], "None"),
            ("SPDM with its version", 1 << 22, [mfg_ext49(0x6), mfg_ext52([version])], "SPDM-1.01.00"),
            ("CERBERUS never carries a version", 1 << 22, [mfg_ext49(0x2), mfg_ext52([version])], "CERBERUS"),
            ("no protocol flag", 1 << 22, [mfg_ext49(0x0)], ""),
            ("page 49 missing", 1 << 22, [], ""),
        ]
        for name, capability, pages, expected in cases:
            with self.subTest(name):
                host = adapter_host([page(15, p[2], p, ext=26) for p in pages],
                                    facts={"capabilities": 12 | capability})
                result = self.run_on(host, "/c2", "show", "J")
                self.clean(result)
                self.assertEqual(expected, result.json()["Controllers"][0]["Response Data"]["Security Protocol"])

    def test_a_package_stamp_row_appears_only_when_the_controller_checks_stamps(self):
        # The fixture's device 0xE6 checks package stamps; IOCExceptions bit 11 reports a mismatch.
        for device, exceptions, expected in ((None, 0, "No"), (None, 1 << 11, "Yes"), (0x0097, 1 << 11, None)):
            with self.subTest(device=device, exceptions=exceptions):
                host = adapter_host(facts={"exceptions": exceptions})
                if device is not None:
                    replace_page(host, 1, 0, base.ioc_page0(device=device))
                result = self.run_on(host, "/c2", "show", "J")
                self.clean(result)
                self.assertEqual(expected, result.json()["Controllers"][0]["Response Data"].get("Package Stamp Mismatch"))

    def test_an_unreadable_bios_page_2_fails_the_summary(self):
        host = base.driver_host()
        host["adapters"][0]["pages"] = [p for p in host["adapters"][0]["pages"] if p["type"] != 2]
        result = self.run_on(host, "/c2", "show", "J")
        self.assertNotEqual(0, result.code)
        status = result.json()["Controllers"][0]["Command Status"]
        self.assertEqual("Failure", status["Status"])
        self.assertEqual("Failed to retreive Config Page BIOS 2.", status["Description"])


def properties(result):
    return result.json()["Controllers"][0]["Response Data"]["Controller Properties"]


class Properties(Case):
    def test_requested_properties_answer_in_the_order_given(self):
        result = self.run_on(adapter_host(), "/c2", "show", "boardname", "sasadd", "tracernumber",
                             "assemblynumber", "J")
        self.clean(result)
        self.assertEqual([{"Ctrl_Prop": "Board Name", "Value": "QX 9600-16i"},
                          {"Ctrl_Prop": "SAS Address", "Value": " 500605b012345600"},
                          {"Ctrl_Prop": "Tracer Number", "Value": "SP12345678"},
                          {"Ctrl_Prop": "Assembly Number", "Value": "03-50134-00001"}], properties(result))

    def test_unprogrammed_fields_say_so_with_success(self):
        host = adapter_host()
        adapter = host["adapters"][0]
        for p in adapter["pages"]:
            if p["type"] == 9 and p["number"] == 0:
                blank = base.mfg_page0(board="", assembly="", tracer="").hex()
                p["current"] = p["nvram"] = p["default"] = blank
        result = self.run_on(host, "/c2", "show", "boardname", "tracernumber", "J")
        self.clean(result)
        self.assertEqual([{"Ctrl_Prop": "Board Name", "Value": "Board Name is not programmed on this controller."},
                          {"Ctrl_Prop": "Tracer Number",
                           "Value": "Tracer Number is not programmed on this controller."}], properties(result))

    def test_host_trace_buffer_rows(self):
        cases = [
            ("sizes", [page(9, 11, mfg_page11(256, 64, 16), attributes=0x20)],
             [{"Ctrl_Prop": "Host Trace Buffer Maximum Size", "Value": "256 KB"},
              {"Ctrl_Prop": "Host Trace Buffer Minimum Size", "Value": "64 KB"},
              {"Ctrl_Prop": "Host Trace Buffer Decrement Size", "Value": "16 KB"}], 0),
            ("disabled", [page(9, 11, mfg_page11(0, 64, 16), attributes=0x20)],
             [{"Ctrl_Prop": "Host Trace Buffer", "Value": "Disabled"}], 0),
        ]
        for name, pages, rows, code in cases:
            with self.subTest(name):
                result = self.run_on(adapter_host(pages), "/c2", "show", "htbparams", "J")
                self.clean(result, code)
                self.assertEqual(rows, properties(result))

    def test_a_missing_page_11_gives_a_failure_row_after_which_later_rows_follow(self):
        result = self.run_on(adapter_host(), "/c2", "show", "boardname", "htbparams", "sasadd", "J")
        self.assertNotEqual(0, result.code)
        c = result.json()["Controllers"][0]
        self.assertEqual("Failure", c["Command Status"]["Status"])
        rows = properties(result)
        self.assertEqual(["Ctrl", "Status", "ErrCd", "ErrMsg"], list(rows[0]))
        self.assertEqual("man page 11 is not supported.", rows[0]["ErrMsg"])
        self.assertEqual({"Ctrl_Prop": "SAS Address", "Value": " 500605b012345600"}, rows[1])
        self.assertEqual(2, len(rows))

    def test_an_unsupported_property_ends_the_command(self):
        result = self.run_on(adapter_host(), "/c2", "show", "boardname", "bgirate", "J")
        self.assertEqual(255, result.code)
        c = result.json()["Controllers"][0]
        self.assertEqual("Un-supported Command", c["Command Status"]["Description"])
        self.assertNotIn("Controller Properties", c.get("Response Data", {}))

    def test_board_rows_come_from_the_nvram_copy_of_manufacturing_page_0(self):
        host = adapter_host()
        for p in host["adapters"][0]["pages"]:
            if p["type"] == 9 and p["number"] == 0:
                p["current"] = base.mfg_page0(board="QX current", assembly="03-current", tracer="SPCURRENT").hex()
                p["nvram"] = base.mfg_page0(board="QX stored", assembly="03-stored", tracer="SPSTORED").hex()
        cases = [
            (("show",), lambda d: (d["Board Name"], d["Board Assembly"], d["Board Tracer Number"])),
            (("show", "boardname", "assemblynumber", "tracernumber"),
             lambda d: tuple(row["Value"] for row in d["Controller Properties"])),
        ]
        for words, board in cases:
            with self.subTest(words):
                result = self.run_on(host, "/c2", *words, "J")
                self.clean(result)
                self.assertEqual(("QX stored", "03-stored", "SPSTORED"),
                                 board(result.json()["Controllers"][0]["Response Data"]))
                self.assertTrue(any(" function=0x04 action=6 page=9.0 " in line for line in result.trace),
                                "\n".join(result.trace))

    def test_boot_drive_without_drives(self):
        result = self.run_on(adapter_host(), "/c2", "show", "bootdrive", "J")
        self.clean(result)
        self.assertEqual([{"Ctrl_Prop": "BootDrive", "Value": "No Boot Drive"}], properties(result))

    def test_nolog_is_no_property(self):
        result = self.run_on(adapter_host(), "/c2", "show", "nolog", "J")
        self.clean(result)
        self.assertIn("Board Name", result.json()["Controllers"][0]["Response Data"])


def io_unit_page12(slots, flags):
    p = bytearray(12)
    p[1], p[2] = 3, 12
    p[5] = slots
    p[8:12] = flags.to_bytes(4, "little")
    return bytes(p)


def mfg_ext50(groups):
    """Slot-group count, slot count and one certificate record (base, hash masks) per group."""
    body = bytearray(168)
    body[0], body[1], body[4] = len(groups), 2, len(groups)
    for i, (base_mask, hash_mask) in enumerate(groups):
        body[8 + 20 * i:12 + 20 * i] = base_mask.to_bytes(4, "little")
        body[12 + 20 * i:16 + 20 * i] = hash_mask.to_bytes(4, "little")
    return ext_page(26, 50, bytes(body))


def mfg_ext51(spec, mask):
    body = bytearray(24)
    body[0] = 1
    body[8], body[12] = spec, mask
    return ext_page(26, 51, bytes(body))


def replace_page(host, kind, number, data):
    for p in host["adapters"][0]["pages"]:
        if p["type"] == kind and p["number"] == number:
            p["current"] = p["nvram"] = p["default"] = data.hex()


SECTIONS = ["Basics", "Version", "PCI Version", "Pending Images in Flash", "Status", "Supported Adapter Operations",
            "HwCfg", "Policies", "Boot", "Defaults", "Capabilities", "Scheduled Tasks"]


class ShowAll(Case):
    def show_all(self, host):
        result = self.run_on(host, "/c2", "show", "all", "J")
        return result, result.json()["Controllers"][0]

    def test_every_section_in_order(self):
        result, c = self.show_all(adapter_host([page(0, 0, io_unit_page0())], FULL_IMAGES))
        self.clean(result)
        self.assertEqual("Success", c["Command Status"]["Status"])
        data = c["Response Data"]
        self.assertEqual(SECTIONS + ["Secure Boot", "Security Protocol properties"], list(data))
        self.assertEqual(" QXS3908(X2)", data["Basics"]["Adapter Type"])
        self.assertEqual({"Firmware Package Build": "17.00.03.00", "Firmware Version": "17.00.01.00",
                          "Bios Version": "08.37.00.00", "NVDATA Version": "17.00.00.03", "Driver Name": "qensas3",
                          "Driver Version": "17.00.01.00"}, data["Version"])
        self.assertEqual(("PCIE", "SAS-12G"), (data["PCI Version"]["Host Interface"],
                                               data["PCI Version"]["Device Interface"]))
        self.assertEqual("16MB", data["HwCfg"]["Flash Size"])
        self.assertEqual(9, len(data["Policies"]["Policies Table"]))
        self.assertEqual(26, len(data["Defaults"]))
        self.assertEqual(60, data["Boot"]["Maximum number of direct attached drives to spin up in 1 min"])
        self.assertEqual("SAS, SATA", data["Capabilities"]["Supported Drives"])
        self.assertEqual(("512Bytes", "512Bytes"), (data["Capabilities"]["Min Strip Size"],
                                                    data["Capabilities"]["Max Strip Size"]))
        self.assertEqual("NA", data["Scheduled Tasks"])
        self.assertEqual({"Security Protocol": "None"}, data["Security Protocol properties"])
        self.assertNotIn("Physical Device Information", data)
        self.assertNotIn("Enclosure Information", data)

    def test_secure_boot_rows_follow_io_unit_page_12_and_the_device(self):
        other_device = base.ioc_page0(device=0x0097)
        cases = [
            ("soft-secure capable device, page 12 set", [page(0, 12, io_unit_page12(3, 0x05))], None,
             {"Secure Boot Enabled": "Yes", "Controller in Soft Secure Mode": "No",
              "Controller in Hard Secure Mode": "Yes", "Key Update Pending": "No",
              "Remaining Secure Boot Key Slots": 3}),
            ("page 12 missing", [], None,
             {"Secure Boot Enabled": "No", "Controller in Soft Secure Mode": "No",
              "Controller in Hard Secure Mode": "No", "Key Update Pending": "No",
              "Remaining Secure Boot Key Slots": 0}),
            ("device without secure boot", [page(0, 12, io_unit_page12(3, 0x0A))], other_device, None),
        ]
        for name, pages, ioc0, expected in cases:
            with self.subTest(name):
                host = adapter_host(pages)
                if ioc0 is not None:
                    replace_page(host, 1, 0, ioc0)
                result, c = self.show_all(host)
                self.clean(result)
                self.assertEqual(expected, c["Response Data"].get("Secure Boot"))
                operations = c["Response Data"]["Supported Adapter Operations"]
                self.assertEqual("Yes" if expected is not None else "No", operations["Support Secure Boot"])

    def test_platform_security_properties_come_from_the_extended_pages(self):
        pages = [page(15, 49, mfg_ext49(0x6), ext=26), page(15, 50, mfg_ext50([(0x211, 0xC1)]), ext=26),
                 page(15, 51, mfg_ext51(1, 0x03), ext=26), page(15, 52, mfg_ext52([bytes([0, 0x12, 0, 0])]), ext=26)]
        result, c = self.show_all(adapter_host(pages, facts={"capabilities": 12 | 1 << 22}))
        self.clean(result)
        self.assertEqual({
            "Security Protocol": "SPDM-1.02.00", "Slot Group count": 1, "Slot count": 2,
            "Number of Measurement Algorithm Records": 1,
            "Measurement Algorithms": [{"ID": 0, "Specification": "DMTF",
                                        "Algorithm": "TPM_ALG_RSASSA_2048, TPM_ALG_SHA_256"}],
            "Number of Certificate algorithm records": 1,
            "Certificate Algorithms": [{"SlotGroup No": 0,
                                        "Base Algorithm": "TPM_ALG_RSASSA_2048, TPM_ALG_ECDSA_ECC_NIST_P256, Unknown",
                                        "Hash Algorithm": "TPM_ALG_SHA_256, Unknown, Unknown"}]},
            c["Response Data"]["Security Protocol properties"])
        self.assertEqual("Yes", c["Response Data"]["Supported Adapter Operations"]["Support Platform Security"])

    def test_failed_sections_fail_the_command_and_name_the_last_one(self):
        host = adapter_host()
        host["adapters"][0]["pages"] = [p for p in host["adapters"][0]["pages"]
                                        if not (p["type"] == 0 and p["number"] == 11)]
        result, c = self.show_all(host)
        self.assertNotEqual(0, result.code)
        status = c["Command Status"]
        self.assertEqual("Failure", status["Status"])
        self.assertEqual(1, len(status["Detailed Status"]))
        self.assertEqual("Failed to get Defaults Info", status["Detailed Status"][0]["ErrMsg"])
        for section in ("Policies", "Boot", "Defaults"):
            self.assertEqual({}, c["Response Data"][section])
        self.assertIn("Model", c["Response Data"]["Basics"])


def sas_phy_page1(phy, counters):
    body = bytearray(20)
    for i, c in enumerate(counters):
        body[4 + 4 * i:8 + 4 * i] = c.to_bytes(4, "little")
    p = bytearray(ext_page(0x13, 1, bytes(body)))
    entry = page(15, 1, bytes(p), ext=0x13)
    entry["address"] = phy
    return entry


def link_rows(result):
    return [(r["PhyNo"], r["SAS Link Speed"]) for r in result.json()["Controllers"][0]["Response Data"]["Test Link State"]]


class Phys(Case):
    def host(self):
        h = base.Host(adapter_host([sas_phy_page1(1, (1, 2, 3, 4))]))
        self.hosts.append(h)
        return h

    def test_a_phy_switched_off_shows_disabled_in_the_next_run_and_on_again(self):
        h = self.host()
        result = h.run("/c2/p1", "set", "state=off", "J")
        self.clean(result)
        self.assertEqual([{"PhyNo": 1, "Operation": "off", "Description": "Success"}],
                         result.json()["Controllers"][0]["Response Data"]["Phy Info"])
        shown = link_rows(h.run("/c2/pall", "show", "J"))
        self.assertEqual([(i, "Phy disabled" if i == 1 else "12.0 Gbps") for i in range(8)], shown)
        self.clean(h.run("/c2/pall", "set", "state=ON", "J"))
        self.assertEqual([(i, "12.0 Gbps") for i in range(8)], link_rows(h.run("/c2/pall", "show", "J")))

    def test_resets_send_io_unit_control_for_each_phy(self):
        h = self.host()
        cases = [("/c2/p1", ("reset", "hard"), ["operation=0x07 phy=1"]),
                 ("/c2/p3", ("reset",), ["operation=0x06 phy=3"]),
                 ("/c2/pall", ("reset", "hard"), ["operation=0x07 phy=%d" % i for i in range(8)])]
        for target, words, expected in cases:
            with self.subTest(target=target, words=words):
                result = h.run(target, *words, "J")
                self.clean(result)
                sent = [line.split("function=0x1b ")[1].rsplit(" ", 1)[0] for line in result.trace
                        if "function=0x1b" in line]
                self.assertEqual(expected, sent)

    def test_invalid_phys_get_their_own_rows_and_fail_the_command(self):
        h = self.host()
        result = h.run("/c2/p2,9", "set", "state=off", "J")
        self.assertNotEqual(0, result.code)
        c = result.json()["Controllers"][0]
        self.assertEqual([{"PhyNo": 2, "Operation": "off", "Description": "Success"}], c["Response Data"]["Phy Info"])
        rows = c["Command Status"]["Detailed Status"]
        self.assertEqual(1, len(rows))
        self.assertEqual(["PhyNo", "Operation", "Status", "ErrMsg", "ErrCd"], list(rows[0]))
        self.assertEqual((9, "off", "Failed", "Invalid PHY Number 9. "),
                         (rows[0]["PhyNo"], rows[0]["Operation"], rows[0]["Status"], rows[0]["ErrMsg"]))
        result = h.run("/c2/p3,40", "show", "J")
        self.assertNotEqual(0, result.code)
        c = result.json()["Controllers"][0]
        self.assertEqual([(3, "12.0 Gbps")], link_rows(result))
        self.assertEqual([("/c2/p3", "Success"), ("/c2/p40", "Failure")],
                         [(r["Phy"], r["Status"]) for r in c["Command Status"]["Detailed Status"]])

    def test_error_counters_come_from_the_phy_page(self):
        result = self.host().run("/c2/p1", "show", "phyerrorcounters", "J")
        self.clean(result)
        data = result.json()["Controllers"][0]["Response Data"]
        self.assertEqual([{"PhyNo": 1, "InvldDwrdCount": 1, "RungDispartyErrCnt": 2, "LosOfDwrdSynCnt": 3,
                           "PhyResetPrbCnt": 4}], data["Phy Info"])
        text = self.host().run("/c2/p1", "show", "phyerrorcounters")
        self.assertIn("PhyNo-Phy Number |InvalDwdCnt-Invalid Dword count", text.stdout)

    def test_compare_link_speed(self):
        h = self.host()
        result = h.run("/c2/p0", "compare", "linkspeed=3", "J")
        self.clean(result)
        self.assertEqual([{"PhyNo": 0, "Link_Test": "Passed"}],
                         result.json()["Controllers"][0]["Response Data"]["Test Link State"])
        for target, value, text in (("/c2/pall", "2", "Unsupported Command."), ("/c2/p1", "5", "Test Link State Failed.")):
            with self.subTest(target=target, value=value):
                result = h.run(target, "compare", "linkspeed=" + value, "J")
                self.assertNotEqual(0, result.code)
                self.assertEqual(text, result.json()["Controllers"][0]["Command Status"]["Description"])


def lane_host(lanes, with_device=range(8), disabled=(5,)):
    """PCIe IO unit pages 0 and 1, manufacturing pages 7 and 9 (PCIe present) and a PCIe device page
    for each lane in `with_device` (handle 0x100 + lane, WWID 0x5000A0 00.. + lane)."""
    p0 = bytearray(16 + 20 * lanes)
    p1 = bytearray(20 + 12 * lanes)
    p7 = bytearray(36 + 28 * lanes)
    pages = []
    for i in range(lanes):
        e = 16 + 20 * i
        p0[e] = i & 0x3F
        p0[e + 2] = 0x08 if i in disabled else 0
        p0[e + 3] = 4
        if i in with_device:
            p0[e + 8:e + 10] = (0x100 + i).to_bytes(2, "little")
            dev = bytearray(56)
            dev[3], dev[6] = 15, 0x1D
            dev[4:6] = (14).to_bytes(2, "little")
            dev[12:20] = (0x5000A00000000000 + i).to_bytes(8, "little")
            dev[28] = 3
            entry = page(15, 0, bytes(dev), ext=0x1D)
            entry["address"] = 0x20000000 + 0x100 + i
            pages.append(entry)
        p1[20 + 12 * i + 1] = 0
        p1[20 + 12 * i + 3] = 0x40
        p7[57 + 28 * i] = i // 4 + 1
    p0[12] = lanes
    for data, ext in ((p0, 0), (p1, 1)):
        data[3], data[6] = 15, 0x1B
        data[2] = ext
        data[4:6] = (len(data) // 4).to_bytes(2, "little")
    p7[1], p7[2], p7[3], p7[32] = min(len(p7) // 4, 255), 7, 9, lanes
    p9 = bytearray(356)
    p9[1], p9[2], p9[3], p9[14] = 89, 9, 9, 0x10
    pages += [page(15, 0, bytes(p0), ext=0x1B), page(15, 1, bytes(p1), ext=0x1B), page(9, 7, bytes(p7)),
              page(9, 9, bytes(p9))]
    return adapter_host(pages)


def lane_golden(lanes, with_device=range(8), disabled=(5,)):
    rows = []
    for i in range(lanes):
        rows.append({"LaneNo": i, "LaneId": 65535, "Enbl": "Yes", "Conn": i // 4,
                     "Link": "--" if i in disabled else i, "CurrSpeed": "8GT/s",
                     "Wwid": "0x%016x" % (0x5000A00000000000 + i if i in with_device else 0), "SupSpeed": "2.5,5,8",
                     "Device_Type": "NVMe End Device" if i in with_device else "-"})
    return rows


class Lanes(Case):
    def test_all_lanes_of_a_16_lane_adapter(self):
        result = self.run_on(lane_host(16), "/c2/lnall", "show", "J")
        self.clean(result)
        self.assertEqual(lane_golden(16), result.json()["Controllers"][0]["Response Data"]["LaneInformation"])

    def test_a_32_lane_page_is_cut_at_24_lanes(self):
        result = self.run_on(lane_host(32, with_device=()), "/c2/lnall", "show", "J")
        self.clean(result)
        rows = result.json()["Controllers"][0]["Response Data"]["LaneInformation"]
        self.assertEqual(lane_golden(24, with_device=()), rows)

    def test_listed_lanes_beyond_the_table_fail_on_their_own_rows(self):
        result = self.run_on(lane_host(8), "/c2/ln3,8", "show", "J")
        self.assertNotEqual(0, result.code)
        c = result.json()["Controllers"][0]
        self.assertEqual([lane_golden(8)[3]], c["Response Data"]["LaneInformation"])
        row = c["Command Status"]["Detailed Status"][0]
        self.assertEqual({"Ctrl": 2, "Status": "Failed", "Lane No": 8,
                          "ErrMsg": "Either LaneNo is Invalid or Exceeded Max lanes per controller"},
                         {k: row[k] for k in ("Ctrl", "Status", "Lane No", "ErrMsg")})

    def test_refusals(self):
        cases = [(adapter_host(), ("/c2/lnall", "show"), "FW doesnt support NVMe/PCIe devices"),
                 (lane_host(4), ("/c2/ln0", "set", "lanespeed=8"), "Un-supported command")]
        for host, words, text in cases:
            with self.subTest(words=words):
                result = self.run_on(host, *words, "J")
                self.assertNotEqual(0, result.code)
                self.assertEqual(text, result.json()["Controllers"][0]["Command Status"]["Description"])


VPD_FILE = """; the board's VPD
LR_ID_STRING_TAG=0x82
LR_ID_STRING_LENGTH=0x0004
LR_ID_STRING=ABCD
LR_VPD_TAG=0x90 LR_VPD_LENGTH=0x000A
VPD_KEYWORD=PN VPD_LENGTH=0x03 VPD_DATA=XYZ
VPD_KEYWORD=RV
VPD_LENGTH=0x01
VPD_DATA=CHECKSUM
SR_END_TAG
"""
VPD_IMAGE = bytes.fromhex("82040041424344900a00504e0358595a52560181" + "78")


def vpd_page(area=b"", faults=0):
    p = bytearray(260)
    p[1], p[2], p[3] = 65, 1, 9
    p[4:4 + len(area)] = area
    entry = page(9, 1, bytes(p), attributes=0x20)
    if faults:
        entry["readFaults"] = faults
    return entry


def stored_vpd(h):
    with open(h.driver) as f:
        state = json.load(f)
    for p in state["adapters"][0]["pages"]:
        if p["type"] == 9 and p["number"] == 1:
            return bytes.fromhex(p["nvram"])[4:]
    return None


class Vpd(Case):
    def host(self, vpd):
        h = base.Host(adapter_host([vpd]))
        self.hosts.append(h)
        return h

    def write_file(self, h, text):
        with open(os.path.join(h.dir, "v.txt"), "w") as f:
            f.write(text)

    def test_programming_round_trips_through_show(self):
        h = self.host(vpd_page())
        result = h.run("/c2", "show", "vpd", "J")
        self.clean(result)
        self.assertEqual("VPD information is not programmed on this controller",
                         result.json()["Controllers"][0]["Command Status"]["Description"])
        self.write_file(h, VPD_FILE)
        result = h.run("/c2", "set", "updatevpd", "file=v.txt", "J")
        self.clean(result)
        self.assertEqual("VPD Information Written successfully On the Controller.",
                         result.json()["Controllers"][0]["Command Status"]["Description"])
        self.assertEqual(VPD_IMAGE, stored_vpd(h)[:len(VPD_IMAGE)])
        shown = h.run("/c2", "show", "vpd")
        self.clean(shown)
        self.assertIn("Product Name   : ABCD", shown.stdout)
        self.assertIn("PN             : XYZ", shown.stdout)
        self.assertIn("RV             : 0x81", shown.stdout)
        self.assertNotIn("incomplete", shown.stdout)

    def test_an_area_without_its_end_tag_is_incomplete(self):
        area = bytes.fromhex("8204005445535490080050 4e01585256010277".replace(" ", ""))
        shown = self.host(vpd_page(area)).run("/c2", "show", "vpd")
        self.clean(shown)
        self.assertIn("Product Name   : TEST", shown.stdout)
        self.assertIn("PN             : X", shown.stdout)
        self.assertIn("VPD: VPD information incomplete.", shown.stdout)

    def test_a_faulted_page_read_keeps_the_page_and_fails(self):
        # A read refused once is asked again: the page refuses both.
        h = self.host(vpd_page(VPD_IMAGE, faults=2))
        self.write_file(h, VPD_FILE.replace("XYZ", "QRS"))
        result = h.run("/c2", "set", "updatevpd", "file=v.txt", "J")
        self.assertNotEqual(0, result.code)
        self.assertEqual("Failure", result.json()["Controllers"][0]["Command Status"]["Status"])
        self.assertEqual(VPD_IMAGE, stored_vpd(h)[:len(VPD_IMAGE)])

    def test_files_that_do_not_parse_are_refused_and_nothing_is_written(self):
        cases = {"length mismatch": VPD_FILE.replace("VPD_LENGTH=0x03", "VPD_LENGTH=0x04"),
                 "beyond the VPD area": VPD_FILE.replace("SR_END_TAG", "VPD_KEYWORD=V1 VPD_LENGTH=0xFF "
                                                         "VPD_DATA=reserved\nSR_END_TAG")}
        for name, text in cases.items():
            with self.subTest(name):
                h = self.host(vpd_page())
                self.write_file(h, text)
                result = h.run("/c2", "set", "updatevpd", "file=v.txt", "J")
                self.assertNotEqual(0, result.code)
                self.assertEqual("VPD File parse failed.",
                                 result.json()["Controllers"][0]["Command Status"]["Description"])
                self.assertEqual(bytes(256), stored_vpd(h))
        h = self.host(vpd_page())
        self.write_file(h, "")
        result = h.run("/c2", "set", "updatevpd", "file=v.txt", "J")
        self.assertEqual("Invalid VPD data.", result.json()["Controllers"][0]["Command Status"]["Description"])


if __name__ == "__main__":
    e2ecase.main()
