"""The enclosure fixture host: an enclosure on two paths (SES devices 8 and 10 behind expanders A
and B), a cascaded enclosure (11, behind expander C under A), backplanes of kinds A (20) and B (21),
a dual-ported drive seen through A and B, and an SES device that is not in the drive list."""
import simhost as sh

CTRL = 0x500605B00000AB00
EXP_A, EXP_B, EXP_C, EXP_D = 0x500000000000A000, 0x500000000000B000, 0x500000000000C000, 0x500000000000D000
SES_8, SES_10, SES_11, SES_LOST = 0x500000000000A0FF, 0x500000000000B0FF, 0x500000000000C0FF, 0x500000000000D0FF
BP_20, BP_21 = 0x50000000000020FF, 0x50000000000021FF

CAPABILITIES = ["supportEnclosureEnumeration", "supportMultipath", "supportExtEnclosure", "expanderPresent",
                "deviceInterfaceSas12G"]


def drive_at(device_id, slot, enclosure, address, **extra):
    return sh.drive(device_id, slot, enclosure=enclosure, sasAddress=address, **extra)


def controller(oem_id=0, many_phys=True, ses=None, expanders=None, **extra):
    """The controller with the enclosure domain; `many_phys` False keeps 8 phys (all "Internal")."""
    status = ses if ses is not None else {}
    enclosures = [
        sh.enclosure(8, slots=12, sasAddress=SES_8, connector=0, partner=10, powerSupplies=2, fans=4,
                     temperatureSensors=1, alarms=1, sims=1, position=1, revision="0110", vendor="QEN",
                     product="VirtualSES", vendorSpecific="SES-A", serialNumber="ENC8SN", **status),
        sh.enclosure(10, slots=12, sasAddress=SES_10, connector=1, partner=8, powerSupplies=2, fans=4,
                     temperatureSensors=1, position=1),
        sh.enclosure(11, slots=24, sasAddress=SES_11, connector=0, position=2, product="Cascade",
                     temperatureSensors=2),
        sh.enclosure(20, slots=4, sasAddress=BP_20, sasAddress2=BP_20 + 0x100, connector=0, connector2=1,
                     type=4, subtype=1, bays=8, box=3, name="SmartBP", position=3),
        sh.enclosure(21, slots=6, sasAddress=BP_21, connector=2, type=2, subtype=8, bays=6, name="UBM-BP",
                     position=4),
    ]
    drives = [drive_at(0, 0, 8, 0x5000C50000000000), drive_at(1, 1, 8, 0x5000C50000000100,
                                                               sasAddress2=0x5000C50000000101),
              drive_at(2, 0, 11, 0x5000C50000000200), drive_at(3, 0, 21, 0x5000C50000000300),
              drive_at(4, 1, 21, 0x5000C50000000400)]
    phys = ([sh.phy(EXP_A, connector=0, port=0) for _ in range(4)] +
            [sh.phy(EXP_B, connector=1, port=1) for _ in range(4)])
    if many_phys:
        phys += [sh.phy(0x5000C50000000300, connector=2, port=2, speed=4, currentSpeed=4),
                 sh.phy(0x5000C50000000400, connector=3, port=2, speed=4, currentSpeed=0xFF)]
        phys += [sh.phy(0, connector=255, port=0, speed=0) for _ in range(6)]
    if expanders is None:
        expanders = [
            sh.expander(EXP_A, 24, [sh.sas_link(i, "controller", i) for i in range(4)] +
                        [sh.sas_link(4, 0x5000C50000000000), sh.sas_link(5, 0x5000C50000000100),
                         sh.sas_link(20, EXP_C, 0), sh.sas_link(23, SES_8, virtual=True)],
                        phy_errors={4: [1, 2, 3, 4]}),
            sh.expander(EXP_B, 24, [sh.sas_link(i, "controller", 4 + i) for i in range(4)] +
                        [sh.sas_link(5, 0x5000C50000000101, 1), sh.sas_link(23, SES_10, virtual=True)]),
            sh.expander(EXP_C, 12, [sh.sas_link(0, EXP_A, 20), sh.sas_link(1, 0x5000C50000000200),
                                    sh.sas_link(10, EXP_D, 0), sh.sas_link(11, SES_11, virtual=True)],
                        phy_errors={1: [5, 6, 7, 8]}),
            sh.expander(EXP_D, 8, [sh.sas_link(0, EXP_C, 10), sh.sas_link(7, SES_LOST, virtual=True)]),
        ]
    c = sh.controller(0, oem_id=oem_id, enclosures=enclosures, drives=drives, **extra)
    c["profile"]["capabilities"] += CAPABILITIES + (["supportMoreThan8Phys"] if many_phys else [])
    c["profile"]["sasAddress"] = CTRL
    c["profile"]["phys"] = phys
    c["profile"]["connectors"] = [{"name": "C10", "location": 2}, {"name": "C9", "location": 2},
                                  {"name": "C1", "location": 3}, {"name": "C2", "location": 3}]
    c["expanders"] = expanders
    return c


def host(oem_id=0, **kw):
    return sh.host(controller(oem_id, **kw))
