"""The populated host the cross-cutting checks run on."""
import simhost as sh

LOCK_KEY = "Crosscut#Key-1"
LOCKED = sh.FDE_CAPABLE | sh.SECURED | sh.LOCKED | sh.FOREIGN_KEY_LOCKED


def populated_host():
    """Controller 0 with an enclosure, two RAID 1 groups (VDs 0 and 1), a dedicated and a global hot
    spare, free drives 6 and 7, a plain foreign RAID 1 (drives 8, 9), one locked by LOCK_KEY (drives 11,
    12), phys, events and a terminal log; controller 1 bare."""
    drives = [sh.drive(i, i, state="online") for i in range(4)] + [
        sh.drive(4, 4, state="hotSpare"), sh.drive(5, 5, state="hotSpare"), sh.drive(6, 6), sh.drive(7, 7),
        sh.drive(8, 8), sh.drive(9, 9), sh.drive(10, 10, interface="SATA", media="SSD"),
        sh.drive(11, 11, securityFlags=LOCKED), sh.drive(12, 12, securityFlags=LOCKED)]
    c = sh.controller(
        0, enclosures=[sh.enclosure(252, slots=16)], drives=drives,
        arrays=[sh.array(0, [0, 1]), sh.array(1, [2, 3])],
        logical_drives=[sh.logical_drive(0, 0, name="boot"), sh.logical_drive(1, 1, name="data")],
        spares=[sh.spare(4, dedicated_to=[1]), sh.spare(5)],
        **sh.events(sh.event(code=0x71, description="Patrol Read started"),
                    sh.event(code=0x72, cls=1, description="Drive removed")), **sh.tty_log("boot\nready\n"))
    c["foreignConfigs"] = [
        sh.foreign_config(arrays=[sh.array(0, [8, 9])], logical_drives=[sh.logical_drive(0, 0, name="moved")]),
        sh.foreign_config(arrays=[sh.array(3, [11, 12])], logical_drives=[sh.logical_drive(5, 3, name="locked")],
                          lock_key=LOCK_KEY)]
    c["profile"]["capabilities"] += ["supportEnhancedForeignImport", "supportSecurity", "supportPhyCurrentSpeed",
                                     "supportSasDrives", "supportSataDrives"]
    c["profile"]["limits"] = {"minStripSize": 1, "maxStripSize": 11}
    defaults = bytearray(76)  # manufacturing defaults: strip exponent 7, write and read policy 1
    defaults[10], defaults[12], defaults[13] = 7, 1, 1
    c["profile"]["mfcDefaults"] = defaults.hex()
    c["profile"]["phys"] = [sh.phy(0x5000C50000000000 + i, connector=i // 4, port=i // 4, currentSpeed=8)
                            for i in range(8)]
    return sh.host(c, sh.controller(1))
