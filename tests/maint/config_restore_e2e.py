"""Saving, clearing and restoring the configuration of a controller whose drive groups have
missing members, through the real binary on one state file per case: the controller takes back
what it saved, and a restore that stops halfway says how far it got."""
import json
import os
import e2ecase

import simhost as sh

PROPERTIES_SET, SSC_TARGETS_SET = 0x01020200, 0x03100100
HALF = 976761856


def degraded_host(ssd_cache=False):
    """A RAID 5 of drives 0-2 and a missing member carrying VDs 0 and 1; a RAID 1 of drive 4 and a
    missing member (VD 2); an optimal RAID 1 of drives 5, 6 (VD 3) with a dedicated spare 8; a
    global spare 7, a JBOD 9 and a free drive 10. With `ssd_cache`, the SSD 11 carries an SSD-cache
    VD 4 that caches VD 3."""
    drives = [sh.drive(i, i, state="online") for i in (0, 1, 2, 4, 5, 6)]
    drives += [sh.drive(7, 7, state="hotSpare"), sh.drive(8, 8, state="hotSpare"), sh.drive(9, 9, state="jbod"),
               sh.drive(10, 10)]
    c = sh.controller(
        0, enclosures=[sh.enclosure(252, slots=12)], drives=drives,
        arrays=[sh.array(0, [0, 1, 2], missing=1), sh.array(1, [4], missing=1), sh.array(2, [5, 6])],
        logical_drives=[sh.logical_drive(0, 0, primary=5, blocks=HALF, name="db"),
                        sh.logical_drive(1, 0, primary=5, blocks=HALF, start_block=HALF, name="logs"),
                        sh.logical_drive(2, 1, primary=1, name="mirror"),
                        sh.logical_drive(3, 2, primary=1, name="home")],
        spares=[sh.spare(7), sh.spare(8, dedicated_to=[2])])
    if ssd_cache:
        c["drives"].append(sh.drive(11, 11, media="SSD", state="online"))
        c["arrays"].append(sh.array(3, [11]))
        c["logicalDrives"].append(sh.logical_drive(4, 3, primary=0, sscdType=1, sscTargetIds=[3]))
        c["profile"]["capabilities"].append("ldSupportSscAssociation")
    return sh.host(c)


def lost_raid0_host():
    """A RAID 0 of drive 0 and a missing member (VD 0, offline) beside an optimal RAID 1."""
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=12)],
                      drives=[sh.drive(i, i, state="online") for i in (0, 1, 2)],
                      arrays=[sh.array(0, [0], missing=1), sh.array(1, [1, 2])],
                      logical_drives=[sh.logical_drive(0, 0, primary=0, name="scratch"),
                                      sh.logical_drive(1, 1, primary=1, name="home")])
    return sh.host(c)


class Host:
    """One state file that the runs of a case share."""

    def __init__(self, state):
        folder = sh.scratch_dir("config-restore-")
        self.path = os.path.join(folder, "state.json")
        self.saved = os.path.join(folder, "c.bin")
        sh.write_state(self.path, state)

    def run(self, *words, faults=None):
        if faults is not None:
            with open(self.path) as f:
                state = json.load(f)
            state["faults"] = list(faults)
            sh.write_state(self.path, state)
        return sh.run(list(words), state_path=self.path)

    def answer(self, *words):
        r = self.run(*words, "J")
        return r, json.loads(r.stdout)["Controllers"][0]

    def report(self):
        """What /c0 show all J shows of the configuration: the VD list, the topology rows and each
        drive's state."""
        _, doc = self.answer("/c0", "show", "all")
        data = doc["Response Data"]
        states = {row["EID:Slt"]: row["State"] for row in data.get("PD LIST", [])}
        return data.get("VD LIST"), data.get("TOPOLOGY"), states

    def save_and_clear(self):
        for words in (("/c0", "get", "config", "file=" + self.saved), ("/c0", "delete", "config", "force")):
            r, doc = self.answer(*words)
            assert r.code == 0, (words, doc)


class DegradedRestore(e2ecase.Case):
    def test_the_saved_configuration_comes_back_degraded(self):
        h = Host(degraded_host())
        vds, topology, states = h.report()
        self.assertEqual([(row["DG/VD"], row["State"]) for row in vds],
                         [("0/0", "Dgrd"), ("0/1", "Dgrd"), ("1/2", "Dgrd"), ("2/3", "Optl")])
        self.assertIn("Msng", [row["State"] for row in topology])
        h.save_and_clear()
        self.assertIsNone(h.report()[0])
        r, doc = h.answer("/c0", "set", "config", "file=" + h.saved)
        self.assertEqual((doc["Command Status"]["Status"], doc["Command Status"]["Description"], r.code),
                         ("Success", "Config data is restored to the adapter", 0))
        after = h.report()
        self.assertEqual(after[0], vds)
        self.assertEqual(after[1], topology)
        self.assertEqual(after[2], states)

    def test_a_level_that_does_not_tolerate_the_missing_member_is_refused(self):
        h = Host(lost_raid0_host())
        h.save_and_clear()
        r, doc = h.answer("/c0", "set", "config", "file=" + h.saved)
        self.assertEqual((doc["Command Status"]["Status"], doc["Command Status"]["Description"]),
                         ("Failure", "device does not exist"))
        self.assertNotEqual(r.code, 0)
        c = r.state["controllers"][0]
        self.assertEqual((c["arrays"], c["logicalDrives"]), ([], []))


class PartialRestore(e2ecase.Case):
    def test_a_restore_stopped_halfway_says_how_far_it_got(self):
        cases = [
            # (refused write, description, configuration there)
            (PROPERTIES_SET, "Config data is restored to the adapter, controller properties are not", True),
            (SSC_TARGETS_SET, "Config data and controller properties are restored to the adapter, "
                              "SSD-cache associations are not", True),
        ]
        for opcode, description, applied in cases:
            with self.subTest(opcode="0x%08X" % opcode):
                h = Host(degraded_host(ssd_cache=True))
                vds = h.report()[0]
                h.save_and_clear()
                r = h.run("/c0", "set", "config", "file=" + h.saved, "J",
                          faults=[sh.fault(sh.DCMD, opcode=opcode, status=sh.BUSY)])
                status = json.loads(r.stdout)["Controllers"][0]["Command Status"]
                self.assertEqual((status["Status"], status["Description"]), ("Failure", description))
                self.assertNotEqual(r.code, 0)
                # The properties write refused, nothing after it is sent.
                self.assertEqual(SSC_TARGETS_SET in r.dcmds(), opcode == SSC_TARGETS_SET)
                self.assertEqual(h.report()[0] == vds, applied)


if __name__ == "__main__":
    e2ecase.main()
