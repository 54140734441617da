"""Controller phys (/cx/px show [all], /cx/px set linkspeed=) through the real binary.

JSON answers are parsed with Python's json module; the goldens are in golden/ (UPDATE_GOLDEN=1
rewrites them).

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""
import json
import os
import re
import sys
import tempfile

import e2ecase

import simhost as sh

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "encl"))
import fixture  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SET_LINK_SPEED = 0x07050000


def masked(text):
    text = re.sub(r"(?m)^Operating system = .*$", "Operating system = -", text)
    return re.sub(r'"Operating system" : "[^"]*"', '"Operating system" : "-"', text)


# The controller's entry of a J run (the harness's one JSON helper).
answer = e2ecase.answer


def status_rows(r):
    return answer(r)["Command Status"].get("Detailed Status", [])


def host(current_speed=True, twelve=True):
    c = fixture.controller()
    caps = c["profile"]["capabilities"]
    if current_speed:
        caps.append("supportPhyCurrentSpeed")
    if not twelve:
        caps.remove("deviceInterfaceSas12G")
    # Errors counted on a phy of each half of the page addressing (phys 0-7, 8 on).
    c["profile"]["phys"][0].update(invalidDwords=3, disparity=300)
    c["profile"]["phys"][9].update(lossOfSync=1, resetProblems=70000)
    return sh.host(c)


def link_speed_sets(r):
    """(phy, speed code) of every link-speed set sent."""
    sets = []
    for p in r.packets():
        if p.get("opcode") == "0x%08X" % SET_LINK_SPEED:
            word = int(p["mbox"].split(":")[0], 16)
            sets.append((word & 0xFF, (word >> 8) & 0xFF))
    return sets


class Show(e2ecase.Case):
    def test_golden_show_all(self):
        for name, state in (("current_speed", host()), ("max_speed", host(current_speed=False))):
            t = sh.run(["/c0/pall", "show", "all"], state=state)
            j = sh.run(["/c0/pall", "show", "all", "J"], state=state)
            self.assertEqual((t.code, j.code), (0, 0))
            sh.compare_golden(self, os.path.join(HERE, "golden", name + ".txt"), masked(t.stdout))
            sh.compare_golden(self, os.path.join(HERE, "golden", name + ".json"),
                              masked(json.dumps(answer(j), indent=1)) + "\n")

    def test_speed_columns_follow_the_capability(self):
        rows = answer(sh.run(["/c0/p8,9", "show", "J"], state=host()))["Response Data"]["PhyInfo"]
        self.assertEqual([(r["Link_Speed"], r["MaxSpeed"]) for r in rows], [("6.0Gb/s ", "6.0Gb/s "),
                                                                           ("N/A", "6.0Gb/s ")])
        rows = answer(sh.run(["/c0/p9", "show", "J"], state=host(current_speed=False)))["Response Data"]["PhyInfo"]
        self.assertEqual(rows, [{"PhyNo": 9, "SAS_Addr": "0x5000C50000000400", "Phy_Identifier": 0,
                                 "Link_Speed": "6.0Gb/s ", "Device_Type ": "End Device", "Port": 2,
                                 "Port_valid": 1, "Description": "-"}])

    def test_phy_numbers_outside_the_record(self):
        # 16 phys: 16 is one too many, -1 is out of range too; the valid ones still show.
        for words, bad in ((["/c0/p3,16", "show", "J"], [16]), (["/c0/p0-24", "show", "J"], list(range(25)))):
            r = sh.run(words, state=host())
            self.assertNotEqual(r.code, 0)
            self.assertEqual([row["PhyNo"] for row in status_rows(r)], bad)
            self.assertEqual(status_rows(r)[0]["ErrMsg"], "Either PhyNo is Invalid or Exceeded Max Phys per controller")
            shown = [row["PhyNo"] for row in answer(r)["Response Data"]["PhyInfo"]]
            self.assertEqual(shown, [3] if bad == [16] else list(range(16)))

    def test_refused_forms(self):
        for words, text in ((["/c0/p0", "show", "phyerrorcounters"], "Un-supported command"),
                            (["/c0/p0", "reset"], "Un-supported command")):
            r = sh.run(words + ["J"], state=host())
            self.assertNotEqual(r.code, 0, words)
            self.assertEqual(answer(r)["Command Status"]["Description"], text, words)

    def test_unreadable_phy_table(self):
        state = host()
        state["faults"] = [sh.fault(sh.DCMD, opcode=0x07010000, status=3)]
        r = sh.run(["/c0/pall", "show", "J"], state=state)
        self.assertEqual(r.code, 3)
        self.assertEqual(answer(r)["Command Status"]["Description"], "Failed to get phy information !!")

    def test_disabled_phy_has_no_counters(self):
        r = sh.run(["/c0/p9,10", "show", "all", "J"], state=host())
        self.assertEqual(r.code, 0)
        self.assertEqual([row["Phy_No"] for row in answer(r)["Response Data"]["Phy Error Counters"]], [9])


class LinkSpeed(e2ecase.Case):
    def test_speed_texts(self):
        cases = [("12", 8), ("12.0", 8), ("12.00", 8), ("1.5", 1), ("0", 0), ("6", 4),
                 ("12.05", None), ("1", None), ("5", None)]
        for value, code in cases:
            r = sh.run(["/c0/p3", "set", "linkspeed=%s" % value, "J"], state=host())
            if code is None:
                self.assertNotEqual(r.code, 0, value)
                self.assertEqual(answer(r)["Command Status"]["Description"],
                                 "Phy-Link-Speed can have only 5 values(0,1.5,3,6 and 12)", value)
                self.assertEqual(link_speed_sets(r), [], value)
            else:
                self.assertEqual(r.code, 0, value)
                self.assertEqual(link_speed_sets(r), [(3, code)], value)
                self.assertEqual(answer(r)["Command Status"]["Description"], "System reboot required", value)

    def test_twelve_needs_the_controller_bit(self):
        r = sh.run(["/c0/p3", "set", "linkspeed=12", "J"], state=host(twelve=False))
        self.assertNotEqual(r.code, 0)
        self.assertEqual(answer(r)["Command Status"]["Description"],
                         "Requested Phy-Link-Speed is not supported on this controller")
        self.assertEqual(link_speed_sets(r), [])

    def test_one_failing_phy_fails_the_command(self):
        state = host()
        state["faults"] = [sh.fault(sh.DCMD, opcode=SET_LINK_SPEED, status=3, count=1)]
        r = sh.run(["/c0/p1,2", "set", "linkspeed=6", "J"], state=state)
        self.assertNotEqual(r.code, 0)
        self.assertEqual(link_speed_sets(r), [(1, 4), (2, 4)])
        self.assertEqual(answer(r)["Response Data"]["Phy Info"], [{"Phy No": 2, "LinkSpeed": "6.0Gb/s",
                                                                   "Description": "-"}])
        rows = status_rows(r)
        self.assertEqual([(row["Phy No"], row["LinkSpeed"], row["ErrCd"]) for row in rows], [(1, "6.0Gb/s", 3)])

    def test_the_stored_speed_shows_next_run(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "state.json")
            sh.write_state(path, host())
            self.assertEqual(sh.run(["/c0/pall", "set", "linkspeed=3"], state_path=path).code, 0)
            rows = answer(sh.run(["/c0/p0,15", "show", "J"], state_path=path))["Response Data"]["PhyInfo"]
            self.assertEqual([row["MaxSpeed"] for row in rows], ["3.0Gb/s ", "3.0Gb/s "])


if __name__ == "__main__":
    e2ecase.main()
