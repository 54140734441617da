"""The drive fixture host: enclosure 8 with twelve slots (slot 2 empty), drive groups 0 (drives 0
and 1, RAID 1), 1 (an EPD volume on drive 10), 2 (drive 3) and 3 (drive 11, with a missing
second drive); a global spare (4), unconfigured SAS (5), SATA (6) and NVMe (8) drives, a JBOD (7),
a spare drive 9 and a drive attached without enclosure (20, slot 1)."""
import simhost as sh

SAS_PHYS = [{"invalidDwords": 1, "disparity": 2, "lossOfSync": 3, "resetProblems": 4},
            {"invalidDwords": 0x80000001, "disparity": 0, "lossOfSync": 7, "resetProblems": 0}]
SATA_EVENTS = [{"id": 0x001, "value": 9, "length": 2},                 # hidden
               {"id": 0x00B, "value": 12, "length": 4},                # a named counter
               {"id": 0x00A, "value": 0x123456789, "length": 8},       # 64-bit value
               {"id": 0x00B, "value": 7, "length": 2, "vendor": 1},    # vendor bit: under "Details"
               {"id": 0x7FF, "value": 7, "length": 2}]                 # no name: under "Details"


def drives():
    return [
        sh.drive(0, 0, enclosure=8, state="online"),
        sh.drive(1, 1, enclosure=8, state="online"),
        sh.drive(3, 3, enclosure=8, state="online"),
        sh.drive(4, 4, enclosure=8, state="hotSpare"),
        sh.drive(5, 5, enclosure=8, phyCounters=SAS_PHYS, linkErrors=3),
        sh.drive(6, 6, enclosure=8, interface="SATA", phyEvents=SATA_EVENTS),
        sh.drive(7, 7, enclosure=8, state="jbod", epd=0),
        sh.drive(8, 8, enclosure=8, interface="NVMe", media="SSD"),
        sh.drive(9, 9, enclosure=8),
        sh.drive(10, 10, enclosure=8, state="online"),
        sh.drive(11, 11, enclosure=8, state="online"),
        sh.drive(20, 1, enclosure=0xFFFF),
    ]


def controller(oem_id=0, capabilities=(), **extra):
    c = sh.controller(
        0, oem_id=oem_id, enclosures=[sh.enclosure(8, slots=12)], drives=drives(),
        arrays=[sh.array(0, [0, 1]), sh.array(1, [10]), sh.array(2, [3]), sh.array(3, [11], missing=1)],
        logical_drives=[sh.logical_drive(0, 0, primary=1), sh.logical_drive(1, 1, primary=0, flashVd=4),
                        sh.logical_drive(2, 2, primary=0), sh.logical_drive(3, 3, primary=1)],
        spares=[sh.spare(4)], slotErrors={"8:2": 5, "8:0": 2, "65535:3": 1}, **extra)
    # The firmware answers the allowed-operation questions per drive.
    c["profile"]["capabilities"] += ["supportAllowedOperations"] + list(capabilities)
    return c


def host(oem_id=0, capabilities=(), **extra):
    return sh.host(controller(oem_id, capabilities, **extra))
