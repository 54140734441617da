"""End-to-end: /c2 show all of an IT adapter whose fixture fills every section of the report, text and
J, against the goldens golden/itshowall.txt and golden/itshowall.json.

The goldens lock the whole answer. The values their header lists were worked out by hand from the
fixture's bytes; the test checks them on the J answer, so that rewriting the goldens (UPDATE_GOLDEN=1)
cannot change one of them unseen. The clock row is checked against the host's clock and then masked.
"""

import os
import re
import sys
import time

import e2ecase

import it_e2e as base
import itctrl_e2e as ctrl
import itreports_e2e as reports
from it_e2e import page
from itctrl_e2e import Case

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "itflash"))
import itflash_images  # noqa: E402

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")
CLOCK = re.compile(r'(Current System Date/time(?: = |" : "))(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)')


def io_unit_page7(ioc, ioc_unit, board, board_unit):
    """IO unit page 7: the IOC's and the board's temperature, each with its unit (1 Fahrenheit,
    2 Celsius, 0 none)."""
    p = bytearray(40)
    p[1], p[2] = len(p) // 4, 7
    p[16:18], p[18] = ioc.to_bytes(2, "little"), ioc_unit
    p[20:22], p[22] = board.to_bytes(2, "little"), board_unit
    return bytes(p)


def mfg_page9(pcie=True):
    """Manufacturing page 9 with its PCIe-present flag (byte 14 bit 4)."""
    p = bytearray(356)
    p[1], p[2], p[3] = len(p) // 4, 9, 9
    p[14] = 0x10 if pcie else 0
    return bytes(p)


def showall_host():
    """The 16-phy adapter of the connector names (two expanders on ports 0 and 1 behind connectors C0
    and C1), as device 0xE7 (secure boot, package stamps, a PSoC) at PCI 1a:03.1, with platform
    security, its extended pages and a never-written certificate slot, the secure-boot state of IO
    unit page 12, temperatures, PCIe devices, the flash regions, and in the 12-slot enclosure a SAS
    drive of 1,000,000 blocks naming its connector, two more SAS drives, a SATA SSD, a dual-port SAS
    drive, a tape and an NVMe drive."""
    driver = reports.connector_host()
    a = driver["adapters"][0]
    a["pci"].update(bus=0x1A, device=3, function=1, deviceId=0xE7)
    ctrl.replace_page(driver, 1, 0, base.ioc_page0(device=0xE7))
    ctrl.replace_page(driver, 0, 11, base.io_unit_page11(count=4, delay=3))
    a["pages"] += [page(0, 0, ctrl.io_unit_page0(0x11000003, 0x11000103)), page(0, 7, io_unit_page7(213, 1, 36, 2)),
                   page(0, 12, ctrl.io_unit_page12(5, 0x0B)), page(9, 9, mfg_page9(), attributes=0x20),
                   page(15, 49, ctrl.mfg_ext49(0x6), ext=26),
                   page(15, 50, ctrl.mfg_ext50([(0x003, 0x02), (0x100, 0x20)]), ext=26),
                   page(15, 51, ctrl.mfg_ext51(1, 0x12), ext=26),
                   page(15, 52, ctrl.mfg_ext52([bytes([0x30, 0x12, 0, 0])]), ext=26)]
    a["images"] = dict(ctrl.FULL_IMAGES)
    a["psoc"] = itflash_images.bootloader()
    a["facts"].update(capabilities=12 | 1 << 22, exceptions=1 << 11, requestCredit=3200, maxChainDepth=100)
    topology = a["topology"]
    # The shelf behind the expanders is managed through its enclosure processor (method 4): a drive's
    # link is the expander phy's, which a SATA drive takes at 6 Gbit/s at most.
    topology["enclosures"][0].update(flags=4, level=1, powerSupplies=2, fans=3, temperatureSensors=4, alarms=1,
                                     sims=2)
    sep = next(d for d in topology["devices"] if d["kind"] == "sep")
    sep.update(vendor="QEN", product="SIM SES 12", serial="ENCL0001")
    topology["devices"] += [
        reports.device(0x0E, "sata", 0x5000C50000000004, 3, parent=0x09, phy=6, port=0, product="SIM SATA SSD",
                       media="ssd", serial="SATA0004"),
        reports.device(0x0F, "sas", 0x5000C50000000005, 4, parent=0x09, phy=7, port=0, product="SIM DUAL",
                       serial="DUAL0005"),
        reports.device(0x10, "sas", 0x5000C50000000006, 4, parent=0x19, phy=5, port=1, product="SIM DUAL",
                       serial="DUAL0005"),
        reports.device(0x11, "tape", 0x5000C50000000007, 5, parent=0x19, phy=6, port=1, vendor="SIMTAPE",
                       product="SIM LTO", serial="TAPE0007"),
        reports.device(0x20, "nvme", 0x0025380000000008, 6, product="SIM NVME", media="ssd", serial="NVME0008"),
    ]
    return driver


DRIVES = ["Drive /c2/e0/s%d%s" % (slot, tail) for slot in (0, 1, 2, 3, 4) for tail in ("", " - Detailed Information")]
DRIVES += ["Tape Drive /c2/e0/s5", "Drive /c2/e0/s6", "Drive /c2/e0/s6 - Detailed Information"]

# The member names of the report's objects, in their order, as the IT and IR3 show all write them.
SECTIONS = ["Basics", "Version", "PCI Version", "Pending Images in Flash", "Status", "Supported Adapter Operations",
            "HwCfg", "Policies", "Boot", "Defaults", "Capabilities", "Scheduled Tasks"]
BASICS = ["Controller", "Adapter Type", "Model", "Serial Number", "Current System Date/time",
          "Concurrent commands supported", "SAS Address", "PCI Address"]
PCI = ["Vendor Id", "Device Id", "SubVendor Id", "SubDevice Id", "Host Interface", "Device Interface", "Bus Number",
       "Device Number", "Function Number", "Domain ID"]
STATUS = ["Controller Status", "Memory Correctable Errors", "Memory Uncorrectable Errors",
          "Bios was not detected during boot", "Controller has booted into safe mode",
          "Controller has booted into certificate provision mode"]
OPERATIONS = ["Alarm Control", "Cluster Support", "Self Diagnostic", "Deny SCSI Passthrough", "Deny SMP Passthrough",
              "Deny STP Passthrough", "Support more than 8 Phys", "FW and Event Time in GMT",
              "Support Enclosure Enumeration", "Support Allowed Operations", "Support Multipath", "Support Security",
              "Support Config Page Model", "Support the OCE without adding drives", "support EKM", "Snapshot Enabled",
              "Support PI", "Support Shield State", "Support Set Link Speed", "Support JBOD", "Real Time Scheduler",
              "Support Reset Now", "Support Emulated Drives", "Support Secure Boot", "Support Platform Security",
              "Support Package Stamp Mismatch Reporting"]
LDPI = ["Support LDPI Type1", "Support LDPI Type2", "Support LDPI Type3"]
HWCFG = ["ChipRevision", "BatteryFRU", "Front End Port Count", "Backend Port Count", "Serial Debugger", "NVRAM Size",
         "Flash Size", "On Board Memory Size", "On Board Expander", "Temperature Sensor for ROC",
         "Temperature Sensor for Controller", "Current Size of Tiervane (GB)", "Current Size of FW Cache (MB)",
         "ROC temperature(Degree Celcius)"]
POLICY_ROWS = ["Predictive Fail Poll Interval", "Interrupt Throttle Active Count", "Interrupt Throttle Completion",
               "Rebuild Rate", "PR Rate", "BGI Rate", "Check Consistency Rate", "Reconstruction Rate",
               "Cache Flush Interval"]
POLICIES = ["Policies Table", "Flush Time(Default)", "Drive Coercion Mode", "Auto Rebuild", "Battery Warning",
            "ECC Bucket Size", "ECC Bucket Leak Rate (hrs)", "Restore HotSpare on Insertion",
            "Expose Enclosure Devices",
            "Maintain PD Fail History", "Reorder Host Requests", "Auto detect BackPlane", "Load Balance Mode",
            "Security Key Assigned", "Disable Online Controller Reset", "Use drive activity for locate"]
BOOT = ["Max Drives to Spinup at One Time", "Maximum number of direct attached drives to spin up in 1 min",
        "Delay Among Spinup Groups (sec)", "Allow Boot with Preserved Cache"]
DEFAULTS = ["Phy Polarity", "Phy PolaritySplit", "Cached IO", "Default spin down time (mins)", "Coercion Mode",
            "ZCR Config", "Max Chained Enclosures", "Direct PD Mapping", "Restore Hot Spare on Insertion",
            "Expose Enclosure Devices", "Maintain PD Fail History", "Zero Based Enclosure Enumeration",
            "Disable Puncturing", "Un-Certified Hard Disk Drives", "SMART Mode", "Enable LED Header",
            "LED Show Drive Activity", "Dirty LED Shows Drive Activity", "EnableCrashDump",
            "Disable Online Controller Reset", "Treat Single span R1E as R10", "Power Saving option",
            "TTY Log In Flash", "Auto Enhanced Import", "Enable Shield State", "Time taken to detect CME"]
CAPABILITIES = ["Supported Drives", "Enable JBOD", "Max Parallel Commands", "Max SGE Count", "Max Data Transfer Size",
                "Max Strips PerIO", "Max Configurable Tiervane Size", "Min Strip Size", "Max Strip Size"]
ENCLOSURE = ["EID", "State", "Slots", "PD", "PS", "Fans", "TSs", "Alms", "SIM", "ProdID", "VendorSpecific"]
DRIVE_ROW = ["EID:Slt", "DID", "State", "DG", "Size", "Intf", "Med", "SED", "PI", "SeSz", "Model", "Sp"]
DRIVE_STATE = ["Shield Counter", "Media Error Count", "Other Error Count", "Predictive Failure Count",
               "S.M.A.R.T alert flagged by drive"]
ATTRIBUTES = ["Manufacturer Id", "Model Number", "NAND Vendor", "SN", "WWN", "Firmware Revision", "Raw size",
              "Coerced size", "Non Coerced size", "Device Speed", "Link Speed", "Sector Size", "Config ID",
              "Number of Blocks", "Connector Name"]
SATA_ATTRIBUTES = ATTRIBUTES[:11] + ["NCQ setting"] + ATTRIBUTES[11:]
DRIVE_POLICIES = ["Enclosure position", "Connected Port Number", "Sequence Number", "Commissioned Spare",
                  "Emergency Spare", "Last Predictive Failure Event Sequence Number",
                  "Successful diagnostics completion on", "SED Capable", "SED Enabled", "Secured",
                  "Needs EKM Attention", "PI Eligible", "Certified", "Wide Port Capable", "Multipath",
                  "Port Information"]
SAS_PORT = ["Port", "Status", "Linkspeed", "SAS address"]
TAPE_REPORT = ["Device Id", "Slot No", "SCSI Device Type", "SAS address", "Interface Type", "Link Speed",
               "Manufacturer Id", "Model Number", "SN", "Firmware Revision", "State", "Inquiry Data"]


def detail(slot, section, key):
    return "%s / Drive /c2/e0/s%d %s / %s" % (detail_object(2, slot), slot, section, key)


def row(slot, key):
    return "Physical Device Information / Drive /c2/e0/s%d / 0 / %s" % (slot, key)


TAPE = "Physical Device Information / Tape Drive /c2/e0/s5 / "
SECURITY = "Security Protocol properties / "


def detail_object(controller, slot):
    return "Physical Device Information / Drive /c{0}/e0/s{1} - Detailed Information".format(controller, slot)


def detail_members(controller, slot):
    parts = ("State", "Device attributes", "Policies/Settings")
    return ["Drive /c%d/e0/s%d %s" % (controller, slot, part) for part in parts] + ["Inquiry Data"]


def member_pins(controller, status, operations, security, drive_slots):
    """The member names of every object of the report: the sections, and the drive report of
    the drive in each of `drive_slots` ((slot, attributes) pairs)."""
    why = "the report's own names, in its order"
    pins = [("Basics", BASICS, why), ("PCI Version", PCI, why), ("Pending Images in Flash", ["Image name"], why),
            ("Status", status, why), ("Supported Adapter Operations", operations, why), ("HwCfg", HWCFG, why),
            ("Policies", POLICIES, why), ("Policies / Policies Table / 0", ["Policy", "Current", "Default"], why)]
    pins += [("Policies / Policies Table / %d / Policy" % i, name, "row %d of the policies table" % i)
             for i, name in enumerate(POLICY_ROWS)]
    pins += [("Boot", BOOT, why), ("Defaults", DEFAULTS, why), ("Capabilities", CAPABILITIES, why),
             ("Security Protocol properties", security, why), ("Enclosure Information / 0", ENCLOSURE, why)]
    for slot, attributes in drive_slots:
        drive = "Physical Device Information / Drive /c%d/e0/s%d" % (controller, slot)
        part = "%s / Drive /c%d/e0/s%d " % (detail_object(controller, slot), controller, slot)
        pins += [(drive + " / 0", DRIVE_ROW, why),
                 (detail_object(controller, slot), detail_members(controller, slot), why),
                 (part + "State", DRIVE_STATE, why), (part + "Device attributes", attributes, why),
                 (part + "Policies/Settings", DRIVE_POLICIES, why),
                 (part + "Policies/Settings / Port Information / 0", SAS_PORT, why)]
    return pins


SECURITY_MEMBERS = ["Security Protocol", "Slot Group count", "Slot count", "Number of Measurement Algorithm Records",
                    "Measurement Algorithms", "Number of Certificate algorithm records", "Certificate Algorithms"]

PINS = [("", SECTIONS + ["Secure Boot", "Security Protocol properties", "Enclosure Information",
                         "Physical Device Information"], "every section, in the report's order")]
PINS += member_pins(2, STATUS + ["Package Stamp Mismatch"], OPERATIONS, SECURITY_MEMBERS,
                    [(1, ATTRIBUTES), (3, SATA_ATTRIBUTES)])
PINS += [
    (SECURITY + "Measurement Algorithms / 0", ["ID", "Specification", "Algorithm"], "the report's own names"),
    (SECURITY + "Certificate Algorithms / 0", ["SlotGroup No", "Base Algorithm", "Hash Algorithm"],
     "the report's own names"),
    ("Secure Boot", ["Secure Boot Enabled", "Controller in Soft Secure Mode", "Controller in Hard Secure Mode",
                     "Key Update Pending", "Remaining Secure Boot Key Slots"], "the report's own names"),
    ("Physical Device Information / Tape Drive /c2/e0/s5", TAPE_REPORT, "the tape report's own names"),
    ("Basics / Controller", 2, "the adapter is numbered after the host's two RAID controllers"),
    ("Basics / Adapter Type", " QXS3916(X2)",
     "device id 0xE7 with 16 phys in manufacturing page 5 takes the 16-phy text of its chip row; revision 2 "
     "is none of its chip group's revisions, so the revision text is X and the revision"),
    ("Basics / Model", "QX 9600-16i", "the board name, manufacturing page 0 bytes 28-43"),
    ("Basics / Serial Number", "SP12345678", "the board tracer number, manufacturing page 0 bytes 60-75"),
    ("Basics / Concurrent commands supported", 3200, "the request credit of the IOC facts"),
    ("Basics / SAS Address", " 500605b012345600",
     "phy 0's address in manufacturing page 5, a blank and lower-case hex"),
    ("Basics / PCI Address", "00:1a:03:01",
     "domain (configuration word 72, 0), bus 0x1A, device 3, function 1, two hex digits each"),
    ("Version", ["Firmware Package Build", "Firmware Version", "Bios Version", "NVDATA Version", "PSOC Version",
                 "Driver Name", "Driver Version"], "the image components APP, BIOS, NVDATA and PSOC in that order"),
    ("Version / Firmware Package Build", "17.00.03.00", "the package word 0x11000300 of flash region 1"),
    ("Version / Firmware Version", "17.00.01.00", "the version word 0x11000100 of the image's second header"),
    ("Version / Bios Version", "08.37.00.00", "option ROM revision 0x0825, the x86 version 0x08250000"),
    ("Version / NVDATA Version", "17.00.00.03 (D) 17.00.01.03 (P)",
     "IO unit page 0: default 0x11000003, persistent 0x11000103, which differ"),
    ("Version / PSOC Version", "12345678", "device 0xE7 has a PSoC; its version bytes 1 to 8, each in decimal"),
    ("Version / Driver Name", "qensas3", "the driver's text qensas3-17.00.01.00 before the dash"),
    ("Version / Driver Version", "17.00.01.00", "the same text after the dash"),
    ("PCI Version / Device Id", 0xE7, "IOC page 0 bytes 14-15 (the text answer writes 0xE7)"),
    ("PCI Version / Host Interface", "PCIE", "host interface flags 0x02"),
    ("PCI Version / Device Interface", "SAS-12G", "device interface flags 0x7A: 0x20 is tested first"),
    ("PCI Version / Bus Number", 26, "bus 0x1A"),
    ("PCI Version / Device Number", 3, "device 3"),
    ("PCI Version / Function Number", 1, "function 1"),
    ("PCI Version / Domain ID", 0, "configuration word 72, 0"),
    ("Pending Images in Flash / Image name", "No pending images", "the library keeps no pending image"),
    ("Status / Controller has booted into certificate provision mode", "Yes",
     "page 49 names SPDM, and security page 0 of the never-written slot 0 answers IOC status 0x08"),
    ("Status / Package Stamp Mismatch", "Yes",
     "device 0xE7 checks package stamps (the row is there); IOC exceptions bit 11 is set"),
    ("Supported Adapter Operations / Support more than 8 Phys", "Yes", "16 ports"),
    ("Supported Adapter Operations / Support Enclosure Enumeration", "Yes",
     "manufacturing page 7 holds receptacles 1 and 2"),
    ("Supported Adapter Operations / Support Allowed Operations", "Yes", "set on every IT adapter"),
    ("Supported Adapter Operations / Support Multipath", "Yes", "set on every IT adapter"),
    ("Supported Adapter Operations / Support PI", "No", "no protection information: no LDPI rows follow"),
    ("Supported Adapter Operations / Support Secure Boot", "Yes", "device 0xE7 is a secure-boot chip"),
    ("Supported Adapter Operations / Support Platform Security", "Yes", "IOC capabilities bit 22"),
    ("Supported Adapter Operations / Support Package Stamp Mismatch Reporting", "Yes", "device 0xE7"),
    ("HwCfg / ChipRevision", " X2", "the chip revision text, after a blank"),
    ("HwCfg / Front End Port Count", 1, "one host port"),
    ("HwCfg / Backend Port Count", 16, "16 ports"),
    ("HwCfg / Serial Debugger", "Absent", "hardware flags 0x20: bit 3 clear"),
    ("HwCfg / Flash Size", "16MB", "flash region 10 of 16 MiB"),
    ("HwCfg / On Board Expander", "Absent", "hardware flags 0x20: bit 7 clear"),
    ("HwCfg / Temperature Sensor for ROC", "Present", "IO unit page 7 gives the IOC's temperature a unit"),
    ("HwCfg / Temperature Sensor for Controller", "Present", "and the board's"),
    ("HwCfg / ROC temperature(Degree Celcius)", 100, "the IOC's 213 degrees Fahrenheit: (213 - 32) / 1.8, truncated"),
    ("Policies / Policies Table / 3 / Current", "0 %", "rebuild rate 0 of the properties, a blank and a percent sign"),
    ("Policies / Policies Table / 3 / Default", "30%", "fixed"),
    ("Policies / Auto Rebuild", "Off", "property byte 19 is 1 on an IT adapter"),
    ("Policies / Battery Warning", "Off", "property byte 20 is 1"),
    ("Policies / Load Balance Mode", "None", "property byte 29 is 1"),
    ("Boot / Max Drives to Spinup at One Time", 4, "IO unit page 11 byte 8"),
    ("Boot / Maximum number of direct attached drives to spin up in 1 min", 80, "4 drives x 60 s / 3 s"),
    ("Boot / Delay Among Spinup Groups (sec)", 3, "IO unit page 11 byte 9"),
    ("Boot / Allow Boot with Preserved Cache", "On", "property byte 33 is 0x20: bit 3 clear"),
    ("Defaults / Treat Single span R1E as R10", "No", "the manufacturing defaults are read as cleared"),
    ("Defaults / Time taken to detect CME", "60 sec", "a cleared byte 68"),
    ("Capabilities / Supported Drives", "SAS, SATA, NVMe",
     "SAS IO unit page 1 control bits 9-10 clear (SAS and SATA), manufacturing page 9 flags PCIe"),
    ("Capabilities / Enable JBOD", "Yes", "the embedded properties' byte 33 bit 5"),
    ("Capabilities / Max Parallel Commands", 3200, "the request credit of the IOC facts"),
    ("Capabilities / Max SGE Count", 100, "the maximum chain depth of the IOC facts"),
    ("Capabilities / Max Data Transfer Size", "32 sectors", "the request frame size of the IOC facts"),
    ("Capabilities / Min Strip Size", "512Bytes", "strip size code 0"),
    ("Capabilities / Max Strip Size", "512Bytes", "strip size code 0"),
    ("Scheduled Tasks", "NA", "fixed"),
    ("Secure Boot / Secure Boot Enabled", "Yes", "IO unit page 12 flags 0x0B: bit 0"),
    ("Secure Boot / Controller in Soft Secure Mode", "Yes", "flags & 6 = 2"),
    ("Secure Boot / Controller in Hard Secure Mode", "No", "flags & 6 is not 4"),
    ("Secure Boot / Key Update Pending", "Yes", "flags bit 3"),
    ("Secure Boot / Remaining Secure Boot Key Slots", 5, "IO unit page 12 byte 5"),
    (SECURITY + "Security Protocol", "SPDM-1.02.03",
     "page 49 flags 6 (SPDM wins), page 52's entry 0x30 0x12: major 1, minor 2, update 3"),
    (SECURITY + "Slot Group count", 2, "page 50 byte 8"),
    (SECURITY + "Slot count", 2, "page 50 byte 9"),
    (SECURITY + "Measurement Algorithms / 0 / Specification", "DMTF", "page 51's record: first byte 1"),
    (SECURITY + "Measurement Algorithms / 0 / Algorithm", "TPM_ALG_SHA_256, TPM_ALG_SHA3_256",
     "measurement mask 0x12: bits 1 and 4"),
    (SECURITY + "Number of Certificate algorithm records", 2, "page 50 byte 12"),
    (SECURITY + "Certificate Algorithms / 0 / Base Algorithm", "TPM_ALG_RSASSA_2048, TPM_ALG_RSAPSS_2048",
     "base mask 0x003"),
    (SECURITY + "Certificate Algorithms / 0 / Hash Algorithm", "TPM_ALG_SHA_384", "hash mask 0x02"),
    (SECURITY + "Certificate Algorithms / 1 / Base Algorithm", "TPM_ALG_ECDSA_ECC_NIST_P521", "base mask 0x100"),
    (SECURITY + "Certificate Algorithms / 1 / Hash Algorithm", "TPM_ALG_SHA3_512", "hash mask 0x20"),
    ("Enclosure Information / 0 / State", "OK", "no unrecoverable condition in the SES status page"),
    ("Enclosure Information / 0 / Slots", 12, "the enclosure's 12 slots"),
    ("Enclosure Information / 0 / PD", 7, "the devices in its slots 0-6, the dual-port drive once"),
    ("Enclosure Information / 0 / PS", 2, "its SES element counts: 2 power supplies"),
    ("Enclosure Information / 0 / Fans", 3, "3 cooling elements"),
    ("Enclosure Information / 0 / TSs", 4, "4 temperature sensors"),
    ("Enclosure Information / 0 / Alms", 1, "1 alarm"),
    ("Enclosure Information / 0 / SIM", 2, "2 enclosure services controllers"),
    ("Enclosure Information / 0 / ProdID", "SIM SES 12", "the enclosure device's INQUIRY product, blanks trimmed"),
    ("Enclosure Information / 0 / VendorSpecific", " ", "its INQUIRY bytes 36-55 are zero: blanks trimmed to one"),
    ("Physical Device Information", DRIVES,
     "by slot; the tape has its tape report, the enclosure device and the expanders nothing"),
    (row(0, "Size"), "488.281 MB", "1,000,000 blocks of 512 bytes: 500,000 KB"),
    (detail(0, "Device attributes", "Raw size"), "488.281 MB [0xf4240 Sectors]", "the same, with the block count"),
    (detail(0, "Device attributes", "Number of Blocks"), 1000000, "the raw block count"),
    (detail(0, "Device attributes", "Connector Name"), "C0 ", "its device page names C0: no width follows"),
    (detail(0, "Policies/Settings", "Connected Port Number"), "0(path0) ", "16 phys: port 0, the low nibble"),
    (detail(1, "Device attributes", "Connector Name"), "C0 x4", "port 0 is phys 0-3, all on C0"),
    (detail(2, "Device attributes", "Connector Name"), "C1 x4", "port 1 is phys 4-7, all on C1"),
    (detail(2, "Device attributes", "Raw size"), "1.819 TB [0xe8e088b0 Sectors]", "3,907,029,168 blocks"),
    (detail(2, "Policies/Settings", "Connected Port Number"), "1(path0) ", "port 1"),
    (detail(2, "Policies/Settings", "Enclosure position"), "1", "the enclosure's level 1"),
    (row(3, "Intf"), "SATA", "a SATA drive"),
    (row(3, "Med"), "SSD", "media type 1"),
    (row(3, "Model"), "SIM SATA SSD", "the IDENTIFY model, trailing blanks removed"),
    (detail(3, "Device attributes", "NCQ setting"), "N/A", "interface type 3 has the row"),
    (detail(3, "Device attributes", "WWN"), "5000C50000000004", "the drive's NAA identifier as hex"),
    (detail(3, "Device attributes", "Firmware Revision"), "0001    ", "the 8 IDENTIFY revision bytes, blanks kept"),
    (detail(3, "Device attributes", "Link Speed"), "6.0Gb/s", "its expander phy's rate, a SATA link at most 6 Gbit/s"),
    (detail(4, "Policies/Settings", "Multipath"), "Yes", "both SAS addresses are set"),
    (detail(4, "Policies/Settings", "Port Information / 1 / SAS address"), "0x5000c50000000006", "path 1's address"),
    (detail(4, "Policies/Settings", "Port Information / 1 / Status"), "Active", "no path is broken"),
    (TAPE + "Device Id", 6, "device ids follow the handles: the enclosure device 0x0A has 0, the tape 0x11 has 6 "
                            "(the dual-port drive's second handle none of its own)"),
    (TAPE + "Slot No", 5, "slot 5"),
    (TAPE + "SCSI Device Type", "Tape", "fixed"),
    (TAPE + "SAS address", "0x5000c50000000007", "its address"),
    (TAPE + "Interface Type", "SAS", "interface type 2"),
    (TAPE + "Manufacturer Id", "SIMTAPE ", "INQUIRY bytes 8-15 as they stand"),
    (TAPE + "Model Number", "SIM LTO         ", "INQUIRY bytes 16-31 as they stand"),
    (TAPE + "SN", "TAPE0007", "its unit serial number page"),
    (TAPE + "State", "JBOD", "firmware state 0x40"),
    (row(6, "Intf"), "NVMe", "an NVMe drive"),
    (row(6, "Model"), "SIM NVME".ljust(40), "the 40 model bytes of Identify Controller"),
    (detail(6, "Policies/Settings", "Port Information / 0 / Link Speed"), "8.0GT/s",
     "the PCIe link speed code 130 (the simulated device's 8 GT/s) goes under the key with a blank"),
]

TITLE = ["/c2 show all of the IT adapter of itshowall_e2e.py (showall_host); <time> stands for the clock,",
         "which the test checks against the host's local time."]
HEADER = e2ecase.pinned_header(TITLE, PINS)


class Clocked:
    """Checks the clock rows of a run (the host's local time while it ran, "%m/%d/%Y %H:%M:%S") and
    masks them."""

    def __init__(self, case):
        self.case = case
        self.before = int(time.time())

    def masked(self, text):
        after = time.time()
        for _, shown in CLOCK.findall(text):
            stamp = time.mktime(time.strptime(shown, "%m/%d/%Y %H:%M:%S"))
            self.case.check("the clock row %s lies within the run" % shown, self.before <= stamp <= after)
        self.case.check("one clock row", len(CLOCK.findall(text)) == 1, text[:400])
        return CLOCK.sub(r"\1<time>", text)


class ShowAllGoldens(Case):
    def run_showall(self, host, *words):
        clock = Clocked(self)
        result = self.run_on(host, *words)
        self.clean(result)
        return result, clock.masked(result.stdout)

    def test_text_and_json_answers_match_their_goldens_and_the_worked_out_values(self):
        doc, masked = self.run_showall(showall_host(), "/c2", "show", "all", "J")
        c = self.answer(doc)
        self.expect("status", c["Command Status"]["Status"], "Success")
        self.expect_pins(c["Response Data"], PINS)
        self.golden(os.path.join(GOLDEN, "itshowall.json"), masked, HEADER)
        text, masked = self.run_showall(showall_host(), "/c2", "show", "all")
        for line in ("Vendor Id = 0x1E81", "Device Id = 0xE7", "SubVendor Id = 0x1E81", "SubDevice Id = 0x4050"):
            self.check("text: " + line, "\n%s\n" % line in text.stdout)
        self.golden(os.path.join(GOLDEN, "itshowall.txt"), masked, HEADER)


if __name__ == "__main__":
    e2ecase.main()
