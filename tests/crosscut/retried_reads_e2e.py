#!/usr/bin/env python3
"""Replies that must not pass for what they are not, through the real binary on the frozen default
host: a drive list or JBOD list that answers busy is asked once more (a retry that succeeds lets the
command go on, one that fails answers busy, a failure answers its own status), and a controller
information that the reply did not fill counts as a busy controller, so nothing is written from it."""

import json

import builtin_hosts

import e2ecase
from e2ecase import expect, check
import simhost as sh

import default_host_sweep_e2e as sweep

PD_GET_LIST, PD_LIST_QUERY, CTRL_GET_INFO = 0x02010000, 0x02010100, 0x01010000
BUSY, FAILED = sweep.BUSY, sweep.FAILED
BUSY_TEXT = "At least one controller is busy, try after sometime"


# Without schedules, so that what changes in a run is the command's doing.
PLAIN = sh.without_schedules(sweep.HOST)


def untimed(state):
    """The controllers of `state` with the time stamps of their events left out: two runs a
    second apart log the same events at different times."""
    controllers = json.loads(json.dumps(state["controllers"]))
    for c in controllers:
        for event in c.get("events", []):
            event.pop("timeStamp", None)
    return controllers


def run(line, *rules):
    return sh.run((line + " J").split(), state=dict(PLAIN, faults=list(rules)), driver=sweep.DRIVER)


def data(r):
    """The first answer's data without the host's clock."""
    return {k: v for k, v in r.json()["Controllers"][0].get("Response Data", {}).items() if k != "System Time"}


def status(r):
    return r.json()["Controllers"][0]["Command Status"]


READERS = ["/c0 show", "/c0/vall show", "/c0/eall/sall show"]


class BusyDriveList(e2ecase.Case):
    @e2ecase.cases(READERS, key=lambda line: line)
    def test_busy_once_is_asked_again_and_the_command_goes_on(self, line):
        plain = run(line)
        r = run(line, sh.fault(sh.DCMD, opcode=PD_GET_LIST, status=BUSY, count=1))
        expect("answer", (r.code, status(r)["Status"]), (0, "Success"))
        expect("same data as without the fault", data(r), data(plain))

    @e2ecase.cases(READERS, key=lambda line: line)
    def test_busy_twice_answers_busy(self, line):
        r = run(line, sh.fault(sh.DCMD, opcode=PD_GET_LIST, status=BUSY, count=2))
        expect("answer", (status(r)["Status"], status(r)["Description"]), ("Failure", BUSY_TEXT))
        check("exit non-zero", r.code != 0, str(r.code))

    def test_a_failed_drive_list_answers_the_firmware_status(self):
        r = run("/c0 show", sh.fault(sh.DCMD, opcode=PD_GET_LIST, status=FAILED, count=1))
        expect("answer", (r.code, status(r)["Status"]), (FAILED, "Failure"))


def jbod_host():
    """The built-in host with its drive 252:8 a JBOD: only the JBOD list names it."""
    host = sh.without_schedules(builtin_hosts.builtin_2026_host())
    for drive in host["controllers"][0]["drives"]:
        if (drive["enclosure"], drive["slot"]) == (252, 8):
            drive["state"] = "jbod"
    return host


JBOD_HOST = jbod_host()
JBOD_READERS = ["/c0 show", "/c0 show all", "/c0/eall/sall show", "/c0 show jbod"]


def drive_rows(r):
    """The answer's drive counts and (EID:Slt, State) rows, list by list."""
    d = r.json()["Controllers"][0].get("Response Data", {})
    counts = {k: d[k] for k in ("JBOD Drives", "Physical Drives") if k in d}
    lists = {k: [(row["EID:Slt"], row["State"]) for row in d[k]]
             for k in ("JBOD LIST", "PD LIST", "Drive Information") if k in d}
    return counts, lists


class BusyJbodList(e2ecase.Case):
    @e2ecase.cases(JBOD_READERS, key=lambda line: line)
    def test_the_jbod_list_is_asked_again_and_never_left_out(self, line):
        def jbod_run(**rule):
            faults = [sh.fault(sh.DCMD, opcode=PD_LIST_QUERY, **rule)] if rule else []
            return sh.run((line + " J").split(), state=dict(JBOD_HOST, faults=faults))

        plain = jbod_run()
        counts, lists = drive_rows(plain)
        for name, rows in lists.items():
            check("%s: the JBOD in its list" % name, ("252:8", "JBOD") in rows, str(rows))
        if "Physical Drives" in counts:
            expect("as many drives as rows", counts["Physical Drives"], len(lists["PD LIST"]))

        r = jbod_run(status=BUSY, count=1)
        expect("busy once: answer", (r.code, status(r)["Status"]), (0, "Success"))
        expect("busy once: the drives as without the fault", drive_rows(r), (counts, lists))

        for name, rule, code in (("busy twice", dict(status=BUSY, count=2), 250),
                                 ("every reply short", dict(short_reply=0), 250),
                                 ("failed", dict(status=FAILED, count=1), FAILED)):
            r = jbod_run(**rule)
            expect(name + ": answer", (r.code, status(r)["Status"]), (code, "Failure"))
            expect(name + ": no drive rows", drive_rows(r), ({}, {}))
        expect("busy: its text", status(jbod_run(status=BUSY))["Description"], BUSY_TEXT)


# Commands that take flags from the controller information; the settings write a record back.
TAKERS = ["/c0 show", "/c0 set rebuildrate=50", "/c0 set jbod=off", "/c0/v0 set wrcache=wt"]


class ShortControllerInformation(e2ecase.Case):
    @e2ecase.cases(TAKERS, key=lambda line: line)
    def test_a_short_reply_answers_busy_and_writes_nothing(self, line):
        r = run(line, sh.fault(sh.DCMD, opcode=CTRL_GET_INFO, ctrl=0, short_reply=0))
        expect("answer", (status(r).get("Controller"), status(r)["Status"], status(r)["Description"]),
               (0, "Failure", BUSY_TEXT))
        check("exit non-zero", r.code != 0, str(r.code))
        expect("nothing changed", r.state["controllers"] == PLAIN["controllers"], True)

    @e2ecase.cases(TAKERS, key=lambda line: line)
    def test_a_reply_short_once_is_read_again(self, line):
        plain = run(line)
        r = run(line, sh.fault(sh.DCMD, opcode=CTRL_GET_INFO, ctrl=0, short_reply=3, count=1))
        expect("answer", (r.code, status(r)["Status"]), (0, "Success"))
        expect("the same state as without the fault", untimed(r.state), untimed(plain.state))

    def test_the_system_summary_fails_the_controller_row(self):
        r = run("show", sh.fault(sh.DCMD, opcode=CTRL_GET_INFO, ctrl=0, short_reply=0))
        data = r.json()["Controllers"][0]["Response Data"]
        expect("rows", [row["Ctl"] for row in data["System Overview"]], [1])
        expect("status", status(r)["Status"], "Failure")
        check("exit non-zero", r.code != 0, str(r.code))


if __name__ == "__main__":
    e2ecase.main()
