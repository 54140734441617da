"""End-to-end: /c3 show all of an IR3 adapter whose fixture fills every section of the report the
adapter has (it has no secure boot and no platform security), text and J, against the goldens
golden/ir3showall.txt and golden/ir3showall.json.

As with the IT adapter's (tests/itadapters/itshowall_e2e.py): the goldens lock the whole answer, the
values their header lists were worked out by hand from the fixture's bytes and are checked on the J
answer, and the clock row is checked against the host's clock and masked.
"""

import os
import sys

import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ir3_e2e as ir3  # noqa: E402  (puts tests/itadapters on the path)
import it_e2e as base  # noqa: E402
import itctrl_e2e as ctrl  # noqa: E402
import itreports_e2e as reports  # noqa: E402
import itshowall_e2e as showall  # noqa: E402
from it_e2e import page  # noqa: E402

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")
KEEP = ((9, 0), (9, 4), (9, 10))


def mfg_page4(resync_rate, coercion, auto_rebuild_off):
    """Manufacturing page 4: the resync rate (byte 101), the coercion mode (bits 10-12 of the flags at
    byte 8) and bit 2 of the first volume-settings word (byte 76), which turns automatic rebuild off."""
    p = bytearray(ir3.mfg_page4(resync_rate))
    p[8:12] = (int.from_bytes(p[8:12], "little") | coercion << 10).to_bytes(4, "little")
    if auto_rebuild_off:
        p[76] |= 0x04
    return bytes(p)


def device(handle, kind, address, slot, **extra):
    d = {"handle": handle, "kind": kind, "sasAddress": address, "enclosure": 1, "slot": slot, "parent": 0x09}
    d.update(extra)
    return d


def showall_host():
    """Beside the IT adapter (/c2), the IR3 adapter (/c3, IOC 1, bus 6) with volume support (IOC page
    6), protection information and no capacity expansion without drives (manufacturing page 10), its
    board name and no tracer number, coercion and automatic rebuild set in manufacturing page 4, SAS
    drives only (SAS IO unit page 1), the connectors of manufacturing page 7, temperatures, an option
    ROM, and behind an expander on phys 0-3 a 12-slot enclosure holding a RAID 1 over the SAS drives
    of slots 0 and 1, a hot spare in slot 2, a free SATA drive in slot 3 and a tape in slot 4."""
    driver = base.driver_host()
    a = ir3.ir3_adapter()
    a["pages"] = [p for p in a["pages"] if (p["type"], p["number"]) not in KEEP and p.get("extType") != 0x10]
    a["pages"] += [page(9, 0, base.mfg_page0(board="QX 9600-8i IR", tracer=""), attributes=0x20),
                   page(9, 4, mfg_page4(0x50, 1, True), attributes=0x20),
                   page(9, 10, ir3.mfg_page10(flags=0x01, pi=1), attributes=0x20),
                   page(0, 7, showall.io_unit_page7(45, 2, 212, 1)),
                   page(15, 1, base.sas_io_unit_page1(control=0x200), ext=0x10, attributes=0x10),
                   page(15, 0, base.sas_io_unit_page0(), ext=0x10),
                   reports.mfg_page7([("C0", 1)] * 4 + [("C1", 2)] * 4)]
    a["images"]["2"] = ctrl.rom_image(0, 0x0825).hex()
    devices = [device(0x09, "expander", 0x500A000000000031, 0, parent=0, phy=[0, 1, 2, 3], port=0),
               device(0x0A, "sep", 0x500A0000000000FE, 12, phy=19, vendor="QEN", product="SIM SES 12",
                      serial="SHELF0001")]
    devices += [device(0x0B + i, "sas", 0x5000C50030000001 + i, i, phy=4 + i, vendor="SIMVEND", product="SIM SAS 1TB",
                       serial="IRSAS%04d" % (i + 1)) for i in range(3)]
    devices += [device(0x0E, "sata", 0x5000C50030000004, 3, phy=7, product="SIM SATA 2TB", serial="IRSATA0004",
                       blocks=3907029168),
                device(0x0F, "tape", 0x5000C50030000005, 4, phy=8, vendor="SIMTAPE", product="SIM LTO")]
    a["topology"] = {"enclosures": [{"handle": 1, "logicalId": 0x500A0000000000F0, "flags": 1, "sepHandle": 0x0A,
                                     "numSlots": 12, "level": 1, "powerSupplies": 2, "fans": 4,
                                     "temperatureSensors": 3, "alarms": 1, "sims": 1}],
                     "devices": devices}
    a["raid"] = {"volumes": [{"handle": 0x1FF, "type": 2, "state": 5, "flags": 1, "maxLba": 1953523711,
                              "name": "mirror", "members": [0, 1]}],
                 "disks": [{"number": 0, "handle": 0x0B, "state": 7, "slot": 0},
                           {"number": 1, "handle": 0x0C, "state": 7, "slot": 1},
                           {"number": 2, "handle": 0x0D, "state": 4, "slot": 2}]}
    driver["adapters"].append(a)
    return driver


def row(slot, key):
    return "Physical Device Information / Drive /c3/e0/s%d / 0 / %s" % (slot, key)


def attribute(slot, key):
    return "%s / Drive /c3/e0/s%d Device attributes / %s" % (showall.detail_object(3, slot), slot, key)


DRIVES = ["Drive /c3/e0/s%d%s" % (slot, tail) for slot in (0, 1, 2, 3) for tail in ("", " - Detailed Information")]

PINS = [("", showall.SECTIONS + ["Security Protocol properties", "Enclosure Information",
                                 "Physical Device Information"],
         "every section the adapter has, in the report's order: no secure boot")]
PINS += showall.member_pins(3, showall.STATUS, showall.OPERATIONS[:17] + showall.LDPI + showall.OPERATIONS[17:],
                            ["Security Protocol"], [(0, showall.ATTRIBUTES), (3, showall.SATA_ATTRIBUTES)])
PINS += [
    ("Basics / Controller", 3, "numbered after the IT adapter"),
    ("Basics / Adapter Type", " QXS3908(B0)",
     "device id 0xE6 with 8 phys in manufacturing page 5 takes the other text of its chip row; the IR3 "
     "library names revision 2 of it B0"),
    ("Basics / Model", "QX 9600-8i IR", "the board name, manufacturing page 0 bytes 28-43"),
    ("Basics / Serial Number", "500605b012345600",
     "no tracer number: the SAS address of manufacturing page 5 in 16 lower-case hex digits, high word first"),
    ("Basics / Concurrent commands supported", 4000, "the request credit of the IOC facts"),
    ("Basics / SAS Address", " 500605b012345600", "phy 0's address in manufacturing page 5"),
    ("Basics / PCI Address", "00:06:00:00", "the IR3 library leaves the domain 0; bus 6, device 0, function 0"),
    ("Version", ["Firmware Package Build", "Firmware Version", "Bios Version", "NVDATA Version", "Driver Name",
                 "Driver Version"], "the image components APP, BIOS and NVDATA: no PSoC"),
    ("Version / Firmware Package Build", "14.00.06.00", "the package word 0x0E000600 of flash region 1"),
    ("Version / Firmware Version", "14.00.05.00", "flash region 1 bytes 23, 22, 21, 20: 0x0E, 0, 5, 0"),
    ("Version / Bios Version", "08.37.00.00", "option ROM revision 0x0825, the x86 version 0x08250000"),
    ("Version / NVDATA Version", "14.00.00.05", "IO unit page 0: default and persistent 0x0E000005, one version"),
    ("PCI Version / Device Id", 0xE6, "IOC page 0 bytes 14-15"),
    ("PCI Version / Host Interface", "PCIE", "the configuration space's capability list holds PCI Express"),
    ("PCI Version / Device Interface", "SAS-12G", "device interface flags 0x3E: 0x20 is tested first"),
    ("PCI Version / Bus Number", 6, "bus 6"),
    ("Pending Images in Flash / Image name", "No pending images", "the library keeps no pending image"),
    ("Status / Controller has booted into certificate provision mode", "No", "the IR3 library sets no such bit"),
    ("Supported Adapter Operations / Self Diagnostic", "No", "byte 1505 is 0x48 with volumes: bit 4 clear"),
    ("Supported Adapter Operations / Deny SCSI Passthrough", "No", "bit 7 clear"),
    ("Supported Adapter Operations / Support more than 8 Phys", "No", "8 phys"),
    ("Supported Adapter Operations / Support Enclosure Enumeration", "Yes",
     "manufacturing page 7 holds receptacles 1 and 2"),
    ("Supported Adapter Operations / Support Allowed Operations", "Yes", "set on every IR3 adapter"),
    ("Supported Adapter Operations / Support Multipath", "Yes", "volumes: byte 1507 bit 0"),
    ("Supported Adapter Operations / Support the OCE without adding drives", "No",
     "manufacturing page 10 flags bit 0 clears byte 1507 bit 4"),
    ("Supported Adapter Operations / Support PI", "Yes", "volumes, and manufacturing page 10 byte 13 bit 0"),
    ("Supported Adapter Operations / Support LDPI Type1", "No", "only byte 1956 bit 0 is set"),
    ("Supported Adapter Operations / Support Secure Boot", "No", "the IR3 library sets no such bit"),
    ("Supported Adapter Operations / Support Platform Security", "No", "nor this one"),
    ("HwCfg / ChipRevision", " B0", "the chip revision text, after a blank"),
    ("HwCfg / Backend Port Count", 8, "8 phys"),
    ("HwCfg / Serial Debugger", "Absent", "hardware flags: bit 5 always, bit 2 with logical drives, bit 3 never"),
    ("HwCfg / Flash Size", "16MB", "flash region 10 of 16 MiB"),
    ("HwCfg / Temperature Sensor for ROC", "Present", "IO unit page 7 gives the IOC's temperature a unit"),
    ("HwCfg / Temperature Sensor for Controller", "Present", "and the board's"),
    ("HwCfg / ROC temperature(Degree Celcius)", 45, "the IOC's 45 in unit 2, taken as it stands"),
    ("Policies / Policies Table / 3 / Current", "80 %", "rebuild rate: manufacturing page 4 byte 101, 0x50"),
    ("Policies / Policies Table / 4 / Current", "0 %", "the IR3 library has no patrol-read rate"),
    ("Policies / Policies Table / 5 / Current", "80 %", "the background-initialisation rate, the same byte"),
    ("Policies / Policies Table / 6 / Current", "80 %", "the consistency-check rate, the same byte"),
    ("Policies / Drive Coercion Mode", "128MB", "manufacturing page 4 flags bits 10-12: 1"),
    ("Policies / Auto Rebuild", "Off", "manufacturing page 4 byte 76 bit 2 sets property byte 19"),
    ("Policies / Battery Warning", "Off", "property byte 20 is 1"),
    ("Policies / Load Balance Mode", "None", "property byte 29 is 1"),
    ("Boot / Max Drives to Spinup at One Time", 0, "the IR3 library fills no spin-up values"),
    ("Boot / Maximum number of direct attached drives to spin up in 1 min", 0, "nor this one"),
    ("Boot / Allow Boot with Preserved Cache", "On", "property byte 33 is 0"),
    ("Defaults / Coercion Mode", "128 MB", "property byte 17: 1, in the defaults' wording"),
    ("Defaults / Treat Single span R1E as R10", "No", "the manufacturing defaults are read as cleared"),
    ("Capabilities / Supported Drives", "SAS", "SAS IO unit page 1 control bits 9-10: 1"),
    ("Capabilities / Enable JBOD", "Not Allowed", "the embedded properties' byte 33 is 0"),
    ("Capabilities / Max SGE Count", 128, "the maximum chain depth of the IOC facts"),
    ("Capabilities / Max Data Transfer Size", "32 sectors", "the request frame size of the IOC facts"),
    ("Capabilities / Min Strip Size", "8 KB",
     "RAID 0 stripe-size map 0x10 of IOC page 6: code 4, the lowest set bit; 2^(4-1) KB"),
    ("Capabilities / Max Strip Size", "8 KB", "the same code"),
    ("Security Protocol properties / Security Protocol", "None", "no platform security"),
    ("Enclosure Information / 0 / Slots", 12, "the enclosure's 12 slots"),
    ("Enclosure Information / 0 / PD", 5, "the devices of the enclosure but its own, the tape among them"),
    ("Enclosure Information / 0 / PS", 2, "its SES element counts: 2 power supplies"),
    ("Enclosure Information / 0 / Fans", 4, "4 cooling elements"),
    ("Enclosure Information / 0 / TSs", 3, "3 temperature sensors"),
    ("Enclosure Information / 0 / Alms", 1, "1 alarm"),
    ("Enclosure Information / 0 / SIM", 1, "1 enclosure services controller"),
    ("Enclosure Information / 0 / ProdID", "SIM SES 12", "the enclosure device's INQUIRY product"),
    ("Physical Device Information", DRIVES, "by slot; the tape of slot 4 adds nothing on an IR3 adapter"),
    (row(0, "State"), "-", "a volume member: the row names only unconfigured, failed and JBOD drives"),
    (row(2, "State"), "-", "the hot spare, neither"),
    (row(3, "State"), "UGood", "the free SATA drive, unconfigured good"),
    (row(3, "Intf"), "SATA", "a SATA drive"),
    (row(3, "Size"), "1.819 TB", "3,907,029,168 blocks of 512 bytes (the coerced count a little less)"),
    (attribute(3, "Raw size"), "1.819 TB [0xe8e088b0 Sectors]", "the raw block count"),
    (attribute(3, "Model Number"), "SIM SATA 2TB", "the IDENTIFY model, trailing blanks removed"),
    (attribute(0, "Connector Name"), "N/A", "an IR3 adapter names no connectors"),
    (attribute(0, "Device Speed"), "Unknown", "the IR3 library leaves the device speed code 0"),
    (attribute(0, "Link Speed"), "12.0Gb/s", "the expander's 12 Gb/s link: code 4"),
]

TITLE = ["/c3 show all of the IR3 adapter of ir3showall_e2e.py (showall_host); <time> stands for the clock,",
         "which the test checks against the host's local time."]
HEADER = e2ecase.pinned_header(TITLE, PINS)


class ShowAllGoldens(ir3.Ir3Case):
    def run_showall(self, *words):
        clock = showall.Clocked(self)
        result = self.host(showall_host()).run(*words)
        self.expect("exit code", result.code, 0)
        return result, clock.masked(result.stdout)

    def test_text_and_json_answers_match_their_goldens_and_the_worked_out_values(self):
        doc, masked = self.run_showall("/c3", "show", "all", "J")
        c = self.answer(doc)
        self.expect("status", c["Command Status"]["Status"], "Success")
        self.expect_pins(c["Response Data"], PINS)
        self.golden(os.path.join(GOLDEN, "ir3showall.json"), masked, HEADER)
        text, masked = self.run_showall("/c3", "show", "all")
        self.check("text: Device Id = 0xE6", "\nDevice Id = 0xE6\n" in text.stdout)
        self.golden(os.path.join(GOLDEN, "ir3showall.txt"), masked, HEADER)


if __name__ == "__main__":
    e2ecase.main()
