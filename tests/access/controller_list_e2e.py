#!/usr/bin/env python3
"""A library controller id names one controller: repeated ids in the library's list are dropped."""
import os

import e2ecase

from simhost import CTRL_GET_INFO, CTRL_LIST, controller, fault, host, start


def run_with_log(args, state):
    """Runs to the end and returns the run and its debug log."""
    started = start(args, state=state)
    started.process.wait(timeout=120)  # the answers are small: the pipes cannot fill
    with open(os.path.join(started.workdir, "ravcli.log"), errors="replace") as f:
        log = f.read()
    return started.wait(), log


def padded_list():
    # The list reports 64 controllers but holds two ids: 62 places of zero padding follow.
    return host(controller(0), controller(5), faults=[fault(CTRL_LIST, list_count=64)])


class RepeatedIds(e2ecase.Case):
    def test_padding_yields_no_controllers(self):
        result, log = run_with_log(["/call", "show", "eventloginfo", "J"], padded_list())
        entries = result.json()["Controllers"]
        self.assertEqual([0, 1], [e["Command Status"]["Controller"] for e in entries])
        self.assertEqual(["0", "5"], [p["ctrl"] for p in result.packets() if p["packet"] == "1.0"])
        self.assertEqual(62, log.count("repeated at place"), log[:2000])

    def test_a_number_never_names_another_controller(self):
        cases = [("/c0", [0]), ("/c1", [5]), ("/c2", []), ("/c5", []), ("/c63", [])]
        for path, checked in cases:
            result, _ = run_with_log([path, "show", "eventloginfo", "J"], padded_list())
            dcmd_ctrls = [int(p["ctrl"]) for p in result.packets() if p.get("opcode") == "0x%08X" % CTRL_GET_INFO]
            self.assertEqual(checked, sorted(set(dcmd_ctrls)), path)
            if not checked:
                status = result.json()["Controllers"][0]["Command Status"]
                self.assertEqual("Controller %s not found" % path[2:], status["Description"].strip(), path)
                self.assertNotEqual(0, result.code, path)

if __name__ == "__main__":
    e2ecase.main()
