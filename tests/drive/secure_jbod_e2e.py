"""Securing a JBOD and recovering a locked drive through the real binary: the drive state command's
security road and the secure erase of a drive locked by a foreign key, answered by the simulated
firmware from the drives' security flags and the controller's lock key."""

import json
import e2ecase

import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

FDE, SECURED, LOCKED, FOREIGN_LOCK = 0x01, 0x04, 0x08, 0x10
LOCK_KEY = {"keyId": "key-0", "salt": "00" * 16, "keyVerifier": "00" * 32}


def host(drives, key=True, caps=()):
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=8)], drives=drives, **({"security": LOCK_KEY} if key else {}))
    c["profile"]["capabilities"] += ["supportSecurity"] + list(caps)
    return c


def run(words, controller, **more):
    r = sh.run(words.split() + ["J"], state=sh.host(controller), **more)
    assert "Sanitizer" not in r.stderr and "runtime error" not in r.stderr, r.stderr[-2000:]
    return r


def outcome(r):
    status = json.loads(r.stdout)["Controllers"][0]["Command Status"]
    return r.code, [(row["ErrCd"], row["ErrMsg"]) for row in status.get("Detailed Status", [])]


def flags(r, device_id):
    d = next(d for d in r.state["controllers"][0]["drives"] if d["deviceId"] == device_id)
    return d.get("securityFlags", 0), d["state"]


class SecureJbod(e2ecase.Case):
    def test_a_jbod_that_can_encrypt_is_secured_with_the_controllers_key(self):
        r = run("/c0/e252/s0 set security=on", host([sh.drive(0, 0, state="jbod", securityFlags=FDE)]))
        self.assertEqual((0, []), outcome(r))
        self.assertEqual((FDE | SECURED, "jbod"), flags(r, 0))

    def test_what_the_firmware_refuses(self):
        not_secure = "The physical drive's security properties are not valid for the requested operation"
        cases = [
            ("cannot encrypt", [sh.drive(0, 0, state="jbod")], True, 78, not_secure),
            ("secured already", [sh.drive(0, 0, state="jbod", securityFlags=FDE | SECURED)], True, 78, not_secure),
            ("no lock key", [sh.drive(0, 0, state="jbod", securityFlags=FDE)], False, 66,
             "physical disk security feature not enabled"),
        ]
        for name, drives, key, code, text in cases:
            with self.subTest(name):
                r = run("/c0/e252/s0 set security=on", host(drives, key))
                self.assertEqual((code, [(code, text)]), outcome(r))
                self.assertEqual(drives[0].get("securityFlags", 0), flags(r, 0)[0])

    def test_the_drive_record_offers_it_only_when_it_would_be_taken(self):
        # Without the EPD flag the command asks the drive record first.
        for name, drive, key, expected in (
                ("offered", sh.drive(0, 0, state="jbod", epd=0, securityFlags=FDE), True, (0, [])),
                ("no key: not offered", sh.drive(0, 0, state="jbod", epd=0, securityFlags=FDE), False,
                 (255, [(255, "Operation not allowed.")]))):
            with self.subTest(name):
                r = run("/c0/e252/s0 set security=on", host([drive], key))
                self.assertEqual(expected, outcome(r))


class LockedDrive(e2ecase.Case):
    def locked_host(self):
        foreign = sh.foreign_config(arrays=[sh.array(0, [1, 2])], logical_drives=[sh.logical_drive(0, 0)])
        drives = [sh.drive(1, 1, securityFlags=FDE | SECURED | LOCKED | FOREIGN_LOCK),
                  sh.drive(2, 2, securityFlags=FDE | SECURED | LOCKED | FOREIGN_LOCK)]
        c = host(drives)
        c["foreignConfigs"] = [foreign]
        return c

    def test_secure_erase_with_force_recovers_a_locked_drive(self):
        r = run("/c0/e252/s1 secureerase force", self.locked_host())
        self.assertEqual((0, []), outcome(r))
        self.assertEqual((FDE, "unconfiguredGood"), flags(r, 1))
        # The other drive still carries the foreign configuration, without the erased one.
        (config,) = r.state["controllers"][0]["foreignConfigs"]
        self.assertEqual([{"missing": True}, {"deviceId": 2}], config["arrays"][0]["drives"])
        r = run("/c0/e252/s2 secureerase force", {**r.state["controllers"][0]})
        self.assertEqual((0, []), outcome(r))
        self.assertEqual([], r.state["controllers"][0].get("foreignConfigs"))

    def test_without_force_nothing_is_sent(self):
        r = run("/c0/e252/s1 secureerase", self.locked_host())
        self.assertEqual((255, [(255, "Causes data loss. Use 'force' option to confirm.")]), outcome(r))
        self.assertEqual(LOCKED, flags(r, 1)[0] & LOCKED)


if __name__ == "__main__":
    e2ecase.main()
