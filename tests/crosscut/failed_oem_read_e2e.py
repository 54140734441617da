#!/usr/bin/env python3
"""A RAID controller whose OEM query fails keeps its number: every command for it fails with the
query's status. Without its OEM id the edition may refuse it, and then every later number would
reach another controller: the controllers after it answer that their numbers are uncertain, with
the same status, and get nothing sent. The system reports count and list them at their numbers.
Real binary on the frozen default host (two RAID controllers, an IT and an IR3 adapter), in both
editions."""

import json
import os
import shutil

import e2ecase
from e2ecase import expect, check
import simhost as sh
import system_overview

import default_host_sweep_e2e as sweep

OEM_INFO_GET = 0x010E8481
STATUS = 3
# Without schedules, so that what changes in a run is the command's doing.
PLAIN = sh.without_schedules(sweep.HOST)
# The OEM query of controller 0 fails twice: the run's only look at it, asked once more.
HOST = dict(PLAIN, faults=[sh.fault(sh.DCMD, opcode=OEM_INFO_GET, ctrl=0, status=STATUS, count=2)])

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


UNCERTAIN = "the controller numbers are uncertain: the OEM information read of controller 0 failed with status 3"
# Said on standard error once per run.
UNCERTAIN_WHY = "Controllers 1 and after: the controller numbers are uncertain"


def run(line, host=HOST, program="ravcli"):
    return sh.run((line + " J").split(), state=host, driver=sweep.DRIVER, program=program)


def run_on_driver(line, host, program):
    """A J run with what it left of the driver host: (Run, driver state, driver trace)."""
    r, work = sh.run_kept((line + " J").split(), state=host, driver=sweep.DRIVER, program=program)
    try:
        with open(os.path.join(work, "driver.json")) as f:
            driver = json.load(f)
        with open(os.path.join(work, "driver-trace.txt")) as f:
            trace = f.read()
    finally:
        shutil.rmtree(work)
    return r, driver, trace


def entries(r):
    """(Controller, Status) of every answer of a J run."""
    return [(c["Command Status"].get("Controller"), c["Command Status"]["Status"]) for c in r.json()["Controllers"]]


def descriptions(r):
    return [c["Command Status"]["Description"] for c in r.json()["Controllers"]]


# The fixture in each edition: an edition refuses the first RAID controller when it reads
# its OEM id (ravcli refuses id 2, valtcli every id but 2). Without the fault the IT adapter is /c1
# in both; with it, it moves one up, and the number it takes holds the next controller without it.
REFUSED_BY_RAVCLI = json.loads(json.dumps(PLAIN))
REFUSED_BY_RAVCLI["controllers"][0]["oemId"] = 2
FIXTURES = {
    # edition: (host without the fault, the IT adapter's number with the fault, the controllers numbered)
    "ravcli": (REFUSED_BY_RAVCLI, 2, 4),
    "valtcli": (PLAIN, 1, 3),
}


def faulty(host):
    return dict(host, faults=HOST["faults"])


def adapters(driver):
    return driver["adapters"]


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

    def test_the_controllers_after_it_have_uncertain_numbers(self):
        r = run("/c1/v0 show")
        expect("answer", (entries(r), descriptions(r)), ([(1, "Failure")], [UNCERTAIN]))
        expect("exit: the failed query's status", r.code, STATUS)
        expect("the second controller gets its OEM query only",
               {p["opcode"] for p in r.packets() if p.get("ctrl") == "1" and "opcode" in p}, {"0x010E8481"})
        expect("standard error says why, once", r.stderr.count(UNCERTAIN_WHY), 1)

    def test_every_controller_answers_in_order(self):
        r = run("/call show")
        expect("answers", entries(r), [(0, "Failure"), (1, "Failure"), (2, "Failure"), (3, "Failure")])
        expect("the controllers after it", descriptions(r)[1:], [UNCERTAIN] * 3)
        expect("exit: the query's status", r.code, STATUS)
        expect("nothing but OEM queries", {p["opcode"] for p in r.packets() if "opcode" in p}, {"0x010E8481"})
        expect("standard error says why, once", r.stderr.count(UNCERTAIN_WHY), 1)

    def test_the_system_reports_list_every_controller_at_its_number(self):
        r, _, discovery = run_on_driver("show ctrlcount", HOST, "ravcli")
        expect("count", (r.json()["Controllers"][0]["Response Data"]["Controller Count"], r.code), (4, 0))
        for line in ("show", "show all"):
            r, _, trace = run_on_driver(line, HOST, "ravcli")
            system_overview.check_overview(line, r, run(line, PLAIN), 0, "OEM information read", STATUS, "3")
            expect(line + ": nothing but OEM queries", {p["opcode"] for p in r.packets() if "opcode" in p},
                   {"0x010E8481"})
            expect(line + ": the driver saw the discovery only", trace == discovery, True)


class UncertainNumbers(e2ecase.Case):
    """The issue's fixture in both editions: a command for a number after the failed controller."""
    shards = 2

    @e2ecase.cases([(program, kind) for program in FIXTURES for kind in ("destructive", "read")],
                   key=lambda row: "%s_%s" % row)
    def test_a_command_after_the_failed_controller_fails_and_sends_nothing(self, program, kind):
        host, number, _ = FIXTURES[program]
        line = "/c%d set assemblynumber=zz" % number if kind == "destructive" else "/c%d show" % number
        r, driver, trace = run_on_driver(line, faulty(host), program)
        expect("answer", (entries(r), descriptions(r)), ([(number, "Failure")], [UNCERTAIN]))
        expect("exit: the failed query's status", r.code, STATUS)
        expect("the RAID controllers get their OEM queries only",
               {p["opcode"] for p in r.packets() if "opcode" in p}, {"0x010E8481"})
        expect("no controller changed", r.state["controllers"] == host["controllers"], True)
        expect("no adapter changed", adapters(driver) == adapters(sweep.DRIVER), True)
        # A third command for the same number asks the driver exactly as much: what the driver saw
        # is the adapters' discovery, nothing of the command.
        _, _, other = run_on_driver("/c%d show all" % number, faulty(host), program)
        expect("the driver saw the discovery only", trace == other, True)
        expect("standard error says why, once", r.stderr.count(UNCERTAIN_WHY), 1)

    @e2ecase.cases([(program, kind) for program in FIXTURES for kind in ("destructive", "read")],
                   key=lambda row: "%s_%s" % row)
    def test_without_the_fault_the_same_command_acts(self, program, kind):
        # What the table above guards against: the command reaches the adapter of that number.
        host, number, _ = FIXTURES[program]
        line = "/c%d set assemblynumber=zz" % number if kind == "destructive" else "/c%d show" % number
        r, driver, _ = run_on_driver(line, host, program)
        expect("answer", (entries(r), r.code), ([(number, "Success")], 0))
        expect("the adapter changed", adapters(driver) != adapters(sweep.DRIVER), kind == "destructive")

    @e2ecase.cases(list(FIXTURES), key=lambda program: program)
    def test_all_controllers_answer_each_at_its_number(self, program):
        host, _, count = FIXTURES[program]
        r = run("/call show", faulty(host), program)
        expect("answers", entries(r), [(n, "Failure") for n in range(count)])
        expect("the controllers after the failed one", descriptions(r)[1:], [UNCERTAIN] * (count - 1))
        expect("exit", r.code, STATUS)
        r = run("show ctrlcount", faulty(host), program)
        expect("count", (r.json()["Controllers"][0]["Response Data"]["Controller Count"], r.code), (count, 0))


if __name__ == "__main__":
    e2ecase.main()
