"""The firmware commands of the controller reports and of a VD creation, per opcode and controller.

Each report reads every record once where its steps read it: the controller check's model refresh
serves the processor's own first refresh, and only a refresh after a change reads the model again.
The counts are those of a fixture controller with an enclosure, a RAID 5 VD on three drives, a
global spare, a JBOD and three unconfigured drives.
"""
import collections
import e2ecase

import simhost as sh

NAMES = {
    0x01010000: "ctrl info", 0x01020100: "ctrl properties", 0x01030100: "alarm", 0x01070200: "patrol read",
    0x01080101: "ctrl time", 0x010C0100: "BIOS data", 0x010E0201: "mfc defaults", 0x010E0301: "mfc mfg",
    0x010E0302: "mfc mfg 2", 0x010E8481: "OEM info", 0x010F0600: "flash size", 0x01140200: "CC schedule",
    0x02010000: "drive list", 0x02010100: "system drive list", 0x02020000: "drive info",
    0x02060000: "drive progress", 0x03010000: "LD list", 0x03020000: "LD info", 0x03080000: "LD progress",
    0x04010000: "configuration", 0x04020000: "configuration add", 0x04060100: "foreign scan",
    0x04070100: "auto parameters", 0x05010000: "battery status", 0x05030000: "battery design",
    0x05050100: "battery properties", 0x05070100: "battery modes", 0x09010000: "enclosure list",
}

CAPABILITIES = ["raidLevel0", "raidLevel1", "raidLevel5", "supportSpanning", "supportGlobalHotSpares",
                "supportDedicatedHotSpares", "supportJbod", "supportSasDrives", "ldReadPolicy", "ldWritePolicy",
                "ldIoPolicy", "ctrlInfoBbu"]


def controller(ctrl_id, oem_id=0):
    drives = [sh.drive(d, d, state="online") for d in range(3)]
    drives += [sh.drive(3, 3, state="hotSpare"), sh.drive(4, 4, state="jbod")] + [sh.drive(d, d) for d in range(5, 8)]
    c = sh.controller(ctrl_id, oem_id=oem_id, bus=0x10 + ctrl_id, drives=drives,
                      enclosures=[sh.enclosure(252, slots=8)], arrays=[sh.array(0, [0, 1, 2])],
                      logical_drives=[sh.logical_drive(0, 0, primary=5, name="data")],
                      spares=[sh.spare(3)])
    c["profile"]["capabilities"] = CAPABILITIES
    mfc = bytearray(76)
    mfc[10], mfc[12], mfc[13], mfc[55] = 7, 1, 1, 0xFF  # strip exponent, write and read policy
    c["profile"]["mfcDefaults"] = mfc.hex()
    c["profile"]["limits"] = {"minStripSize": 1, "maxStripSize": 11}
    c["battery"] = {"type": 5, "status": 0}
    return c


def one_controller():
    return sh.host(controller(0))


def two_controllers():
    # The second speaks the OEM's words: its report has no battery section.
    return sh.host(controller(0), controller(1, oem_id=3))


def per_controller(run):
    """{controller: {opcode name: count}} of the run's DCMDs."""
    counts = collections.defaultdict(collections.Counter)
    for p in run.packets():
        if "opcode" in p:
            opcode = int(p["opcode"], 16)
            counts[int(p["ctrl"])][NAMES.get(opcode, p["opcode"])] += 1
    return {ctrl: dict(c) for ctrl, c in counts.items()}


# Discovery's OEM query; the controller check's own controller info and OEM query.
CHECK = {"OEM info": 2, "ctrl info": 1}
# One model refresh: both drive lists and the configuration in two steps each, the new adapter's
# controller info, the drive info of the eight drives.
REFRESH = {"drive list": 2, "system drive list": 2, "configuration": 2, "ctrl info": 1, "drive info": 8}


def plus(*parts):
    total = collections.Counter()
    for part in parts:
        total.update(part)
    return dict(total)


# The summary after the check, whose refresh it uses: its own controller info, then its sections.
# The LD info is read by the topology's row of the group's first VD and again by the VD list's row;
# the enclosure's drive info by the enclosure list and by its table; the JBOD's auto parameters by
# its row in the JBOD list and in the drive list; the battery status by the adapter and by the
# battery row, whose mode texts read the battery properties again.
SHOW = plus(CHECK, REFRESH, {
    "ctrl info": 1, "mfc mfg": 1, "mfc defaults": 1, "ctrl time": 1, "foreign scan": 1, "LD info": 2,
    "CC schedule": 1, "LD progress": 1, "drive progress": 3, "auto parameters": 2, "enclosure list": 1,
    "drive info": 2, "battery status": 2, "battery design": 1, "battery properties": 2, "battery modes": 1})

# The full report, its first refresh served by the check's: its own controller info, the health
# code's controller info, LD list, enclosure list and enclosure drive info, the hardware section's
# configuration header, the enclosure table's two reads, and the tables as in the summary.
SHOW_ALL_SECTIONS = {
    "ctrl info": 2, "mfc mfg": 1, "mfc mfg 2": 1, "mfc defaults": 1, "LD list": 1, "enclosure list": 2,
    "drive info": 3, "alarm": 1, "flash size": 1, "configuration": 1, "ctrl properties": 1, "BIOS data": 1,
    "CC schedule": 1, "patrol read": 1, "foreign scan": 1, "LD info": 2, "LD progress": 1, "drive progress": 3,
    "auto parameters": 2}
SHOW_ALL = plus(CHECK, REFRESH, SHOW_ALL_SECTIONS, {
    "battery status": 2, "battery design": 1, "battery properties": 3, "battery modes": 1})
# Under the OEM's words: no battery row; the health code reads the battery status itself.
SHOW_ALL_OEM = plus(CHECK, REFRESH, SHOW_ALL_SECTIONS, {"battery status": 1, "battery properties": 1})

# A VD on two unconfigured drives, the creation's refresh served by the check's: the write-policy
# checks' own controller info reads, the spin-up's and the creation's, the defaults, the fresh
# configuration header, the controller properties and the add.
ADD_VD = plus(CHECK, REFRESH, {
    "ctrl info": 6, "mfc defaults": 2, "ctrl properties": 1, "LD list": 1, "configuration": 1,
    "configuration add": 1})
# Two VDs: after the first add the model is read again, with a new adapter that asks the OEM id.
ADD_TWO_VDS = plus(CHECK, REFRESH, REFRESH, {
    "OEM info": 1, "ctrl info": 9, "mfc defaults": 4, "ctrl properties": 2, "LD list": 2, "configuration": 2,
    "configuration add": 2})

SCENARIOS = [
    ("/c0 show", "/c0 show", one_controller),
    ("/c0 show all", "/c0 show all", one_controller),
    ("/call show all J", "/call show all J", two_controllers),
    ("/c0 add vd", "/c0 add vd r1 drives=252:5,6 J", one_controller),
    ("/c0 add vd, two sizes", "/c0 add vd r1 size=10gb,20gb drives=252:5,6 J", one_controller),
]

EXPECTED = {
    "/c0 show": {0: SHOW},
    "/c0 show all": {0: SHOW_ALL},
    "/call show all J": {0: SHOW_ALL, 1: SHOW_ALL_OEM},
    "/c0 add vd": {0: ADD_VD},
    "/c0 add vd, two sizes": {0: ADD_TWO_VDS},
}


class FirmwareCommands(e2ecase.Case):
    def test_each_report_sends_its_reads_once(self):
        for name, words, host in SCENARIOS:
            with self.subTest(name):
                r = sh.run(words.split(), state=host())
                self.assertEqual(0, r.code, r.stdout)
                self.assertEqual(EXPECTED[name], per_controller(r))


if __name__ == "__main__":
    e2ecase.main()
