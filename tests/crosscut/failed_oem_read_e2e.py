#!/usr/bin/env python3
"""A RAID controller whose OEM query fails keeps its number: every command for it fails with the
query's status, the controllers after it keep theirs, and the system reports count and list it
at that number. Real binary on the frozen default host (two RAID controllers, an IT and an IR3
adapter)."""

import e2ecase
from e2ecase import expect, check
import simhost as sh

import default_host_sweep_e2e as sweep

OEM_INFO_GET = 0x010E8481
STATUS = 3
# Without schedules, so that what changes in a run is the command's doing.
PLAIN = sh.without_schedules(sweep.HOST)
# The OEM query of controller 0 fails once: the run's only look at it.
HOST = dict(PLAIN, faults=[sh.fault(sh.DCMD, opcode=OEM_INFO_GET, ctrl=0, status=STATUS, count=1)])

# Commands that change the controller they reach.
DESTRUCTIVE = [
    ("vd delete", "/c0/v0 del force"),
    ("security key", "/c0 set securitykey=Abcd#1234 passphrase=Pass#word1 keyid=k"),
    ("jbod off", "/c0 set jbod=off"),
    ("rebuild rate", "/c0 set rebuildrate=50"),
    ("bgi rate", "/c0 set bgirate=50"),
    ("cc rate", "/c0 set ccrate=50"),
    ("patrol read rate", "/c0 set prrate=50"),
    ("migrate rate", "/c0 set migraterate=50"),
    ("start cc", "/c0/v0 start cc"),
]


def run(line, host=HOST):
    return sh.run((line + " J").split(), state=host, driver=sweep.DRIVER)


def entries(r):
    """(Controller, Status) of every answer of a J run."""
    return [(c["Command Status"].get("Controller"), c["Command Status"]["Status"]) for c in r.json()["Controllers"]]


class FailedOemRead(e2ecase.Case):
    shards = 3

    @e2ecase.cases(DESTRUCTIVE)
    def test_a_command_for_the_controller_fails_and_changes_no_controller(self, case, line):
        r = run(line)
        expect("answer", entries(r), [(0, "Failure")])
        expect("exit: the query's status", r.code, STATUS)
        expect("no controller changed", r.state["controllers"] == HOST["controllers"], True)
        check("standard error names the controller", "Controller 0: the OEM information read failed with status 3"
              in r.stderr, r.stderr)

    def test_without_the_fault_each_command_changes_controller_0_only(self):
        # What the table above guards against: every command does change the controller it reaches.
        for _, line in DESTRUCTIVE:
            r = run(line, PLAIN)
            expect(line, (r.code, [c == k for c, k in zip(r.state["controllers"], PLAIN["controllers"])]),
                   (0, [False, True]))

    def test_the_controllers_after_it_keep_their_numbers(self):
        r = run("/c1/v0 show")
        expect("answer", entries(r), [(1, "Success")])
        expect("exit", r.code, 0)
        expect("the second controller's VD", r.json()["Controllers"][0]["Response Data"]["Virtual Drives"][0]["Name"],
               "stripe")
        packets = [p for p in r.packets() if p.get("opcode") == "0x01010000"]
        expect("only the second controller is read", {p["ctrl"] for p in packets}, {"1"})

    def test_every_controller_answers_in_order(self):
        r = run("/call show")
        expect("answers", entries(r), [(0, "Failure"), (1, "Success"), (2, "Success"), (3, "Success")])
        expect("exit: the query's status", r.code, STATUS)

    def test_the_system_reports_count_it_at_its_number(self):
        r = run("show ctrlcount")
        expect("count", (r.json()["Controllers"][0]["Response Data"]["Controller Count"], r.code), (4, 0))
        for line in ("show", "show all"):
            r = run(line)
            answer = r.json()["Controllers"][0]
            data = answer["Response Data"]
            expect(line + " count", data["Number of Controllers"], 4)
            expect(line + " RAID rows", [row["Ctl"] for row in data["System Overview"]], [1])
            expect(line + " adapter rows", [row["Ctl"] for row in data["IT System Overview"]], [2, 3])
            expect(line + " status", (answer["Command Status"]["Status"], answer["Command Status"]["Status Code"]),
                   ("Failure", STATUS))
            check(line + " exit non-zero", r.code != 0, str(r.code))
        check("no drives of controller 0 need attention", "Controller 0" not in data.get("Need Attention", {}),
              str(data.get("Need Attention", {}).keys()))


if __name__ == "__main__":
    e2ecase.main()
