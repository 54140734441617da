#!/usr/bin/env python3
"""Firmware status 116 ("Status ok and reboot is required to take effect") through the real binary:
every command that takes it as a success answers "Success"; the terminal-log set and delete keep
116 as their exit status, so a caller can tell that a reboot is due, and the others exit 0."""
import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

REBOOT = 116
TTY_OFF_BOOT, TTY_CLEAR = 0x010A0400, 0x01090100
SNAPDUMP_PROPS_SET, CTRL_PROPS_SET, PERSONALITY_SET = 0x01200200, 0x01020200, 0x011C0200


def host(caps=(), faults=(), vd=False, **profile):
    extra = {}
    if vd:
        extra = dict(enclosures=[sh.enclosure(252, slots=4)], drives=[sh.drive(10, 0, state="online")],
                     arrays=[sh.array(0, [10])], logical_drives=[sh.logical_drive(0, 0, name="v0")])
    c = sh.controller(0, **extra)
    c["profile"]["capabilities"] += list(caps)
    c["profile"].update(profile)
    return sh.host(c, faults=[sh.fault(sh.DCMD, status=REBOOT, opcode=op) for op in faults])


SNAPDUMP = dict(caps=["supportSnapdump"], properties=bytes(36 * [0] + [0x10] + 27 * [0]).hex(),
                snapdumpProps=bytes([3, 0, 0, 30] + 12 * [0]).hex())

# (what, words, host, exit status)
CASES = [
    ("terminal log set", "/c0 set termlog=offthisboot", host(), REBOOT),
    ("terminal log delete", "/c0 delete termlog", host(faults=[TTY_CLEAR]), REBOOT),
    ("snapdump set", "/c0 set snapdump delayocr=20", host(faults=[SNAPDUMP_PROPS_SET], **SNAPDUMP), 0),
    ("controller property set", "/c0 set ncq=on", host(faults=[CTRL_PROPS_SET]), 0),
    ("VD property set", "/c0/v0 set name=x", host(vd=True, faults=[0x03040000]), 0),
    ("factory defaults", "/c0 set factory defaults", host(), 0),
    ("profile", "/c0 set profile profileid=255", host(faults=[PERSONALITY_SET], infoBytes={"2120": "02"}), 0),
    ("personality", "/c0 set personality behavior=JBOD multipath=on",
     host(autoParams=bytes(6 * [0] + [6] + 9 * [0]).hex(), autoParamsAfterReboot=True), 0),
    ("OOB mode", "/c0 set oob mode=i2c maxpayloadsize=32 maxpacketsize=64", host(oobAfterReboot=True), 0),
]


class RebootRequired(e2ecase.Case):
    @e2ecase.cases(CASES)
    def test_a_reboot_required_answer_is_a_success_with_its_exit_status(self, what, words, state, code):
        for json_out in (False, True):
            r = sh.run(words.split() + (["J"] if json_out else []), state=state)
            if json_out:
                status = r.json()["Controllers"][0]["Command Status"]["Status"]
            else:
                status = r.stdout.split("Status = ", 1)[-1].split("\n", 1)[0]
            self.assertEqual(("Success", code), (status, r.code), r.stdout[-800:])
            self.assertIn("%d" % REBOOT if code else "reboot", r.stdout)


if __name__ == "__main__":
    e2ecase.main()
