#!/usr/bin/env python3
"""Hot spares through the real binary: a drive group named twice is dedicated to once, and a failing
configuration read under the spare, VD and drive-state commands leaks nothing."""
import sys
import e2ecase

import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

CFG_READ = sh.CFG_READ


def controller():
    """Two RAID 1 drive groups (arrays 0 and 1) and two free drives."""
    drives = [sh.drive(i, i, state="online" if i < 4 else "unconfiguredGood") for i in range(6)]
    return sh.controller(0, enclosures=[sh.enclosure()], drives=drives,
                         arrays=[sh.array(0, [0, 1]), sh.array(1, [2, 3])],
                         logical_drives=[sh.logical_drive(0, 0, primary=1), sh.logical_drive(1, 1, primary=1)])


class HotSpares(e2ecase.Case):
    def test_a_group_named_twice_is_dedicated_to_once(self):
        r = sh.run("/c0/e252/s5 add hotsparedrive dgs=0,0,1 J".split(), state=sh.host(controller()))
        self.assertEqual(0, r.code, r.stdout[-600:])
        spares = r.state["controllers"][0]["spares"]
        self.assertEqual([{"deviceId": 5, "dedicatedTo": [0, 1]}],
                         [{"deviceId": s["deviceId"], "dedicatedTo": s["dedicatedTo"]} for s in spares])

    def test_a_failing_configuration_read_leaks_nothing(self):
        for line in ("/c0/e252/s5 add hotsparedrive", "/c0 add vd r1 drives=252:4-5", "/c0/e252/s5 set offline"):
            for rule in (sh.fault(sh.DCMD, opcode=CFG_READ, status=sh.BUSY), sh.fault(sh.DCMD, opcode=CFG_READ, status=3)):
                with self.subTest(command=line, status=rule["status"]):
                    r = sh.run(line.split() + ["J"], state=sh.host(controller(), faults=[rule]))
                    for mark in ("LeakSanitizer", "AddressSanitizer", "runtime error:"):
                        self.assertNotIn(mark, r.stderr)
                    self.assertGreaterEqual(r.code, 0)


if __name__ == "__main__":
    e2ecase.main()
