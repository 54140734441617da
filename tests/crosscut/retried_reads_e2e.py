#!/usr/bin/env python3
"""Replies that must not pass for what they are not, through the real binary on the frozen default
host: a drive list, JBOD list or drive record that answers busy or short is asked once more, and
once only (a retry that succeeds lets the command go on, one that fails answers busy, a failure
answers its own status; a drive show keeps the drives it read), a JBOD list the firmware does not
know, or one a controller without JBOD support fails, lists no JBOD while its drives stay in every
list from their own records, and a controller information that the reply did not fill counts as a
busy controller, so nothing is written from it."""

import json
import re

import builtin_hosts

import e2ecase
from e2ecase import expect, check
import simhost as sh

import busy_sweep_e2e as busy_sweep
import default_host_sweep_e2e as sweep

PD_GET_LIST, PD_LIST_QUERY, CTRL_GET_INFO = 0x02010000, 0x02010100, 0x01010000
BUSY, FAILED = sweep.BUSY, sweep.FAILED
INVALID_ARGUMENTS = 3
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


def unfaulted(line):
    """`line` without a rule: one run for every case of the process that compares with it."""
    return sh.run_shared((line + " J").split(), state=dict(PLAIN, faults=[]), driver=sweep.DRIVER)


def data(r):
    """The first answer's data without the host's clock."""
    return {k: v for k, v in r.json()["Controllers"][0].get("Response Data", {}).items() if k != "System Time"}


def status(r):
    return r.json()["Controllers"][0]["Command Status"]


READERS = ["/c0 show", "/c0/vall show", "/c0/eall/sall show"]


class BusyDriveList(e2ecase.Case):
    @e2ecase.cases(READERS, key=lambda line: line)
    def test_busy_once_is_asked_again_and_the_command_goes_on(self, line):
        plain = unfaulted(line)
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
                                 ("failed", dict(status=INVALID_ARGUMENTS, count=1), INVALID_ARGUMENTS)):
            r = jbod_run(**rule)
            expect(name + ": answer", (r.code, status(r)["Status"]), (code, "Failure"))
            expect(name + ": no drive rows", drive_rows(r), ({}, {}))
        expect("busy: its text", status(jbod_run(status=BUSY))["Description"], BUSY_TEXT)


def host_with_jbod(ctrl, slot, jbod_support=True):
    """The built-in host with drive `slot` of controller `ctrl`'s first enclosure a JBOD, the
    controller's JBOD support as told."""
    host = sh.without_schedules(builtin_hosts.builtin_2026_host())
    c = host["controllers"][ctrl]
    drives = c["drives"]
    encl = drives[0]["enclosure"]
    for drive in drives:
        if (drive["enclosure"], drive["slot"]) == (encl, slot):
            drive["state"] = "jbod"
    if not jbod_support:
        c["profile"]["capabilities"].remove("supportJbod")
    return host


def listed_drives(r):
    """The answer's drive rows, (EID:Slt, State), of every list of its data but the JBOD list."""
    d = r.json()["Controllers"][0].get("Response Data", {})
    return {k: [(row["EID:Slt"], row["State"]) for row in v] for k, v in d.items()
            if k != "JBOD LIST" and isinstance(v, list) and v and isinstance(v[0], dict) and "EID:Slt" in v[0]}


GOES_ON = "goes on"
# A JBOD list the firmware does not know, or one a controller without JBODs fails in any way (busy
# and short included), which needs none, lists no JBOD: the command goes on without a JBOD list, its
# drives in every other list and count from their own records. Any other failure of a controller
# with JBODs keeps its status; busy twice and short stay busy. (the rule's status or rule, the
# answer with JBOD support, that without)
JBOD_LIST_FAILURES = [
    ("not supported", dict(status=1), GOES_ON, GOES_ON),
    ("command not supported", dict(status=61), GOES_ON, GOES_ON),
    ("invalid arguments", dict(status=INVALID_ARGUMENTS), INVALID_ARGUMENTS, GOES_ON),
    ("busy twice", dict(status=BUSY, count=2), 250, GOES_ON),
    ("busy always", dict(status=BUSY), 250, GOES_ON),
    ("short twice", dict(short_reply=0, count=2), 250, GOES_ON),
    ("every reply short", dict(short_reply=0), 250, GOES_ON),
]
# (controller, the JBOD's slot): two controllers of different OEM ids.
JBOD_HOLDERS = [(0, 8), (1, 3)]


class UnknownJbodList(e2ecase.Case):
    @e2ecase.cases([(name, rule, answer, ctrl, slot, supported)
                    for name, rule, with_support, without in JBOD_LIST_FAILURES
                    for ctrl, slot in JBOD_HOLDERS
                    for supported, answer in ((True, with_support), (False, without))],
                   key=lambda case: "%s, /c%d, %s" % (case[0], case[3], "JBODs" if case[5] else "no JBODs"))
    def test_the_jbod_list_failure_answers_by_what_it_means(self, name, rule, answer, ctrl, slot, supported):
        host = host_with_jbod(ctrl, slot, supported)
        line = ("/c%d show J" % ctrl).split()
        plain = sh.run_shared(line, state=host)
        r = sh.run(line, state=dict(host, faults=[sh.fault(sh.DCMD, opcode=PD_LIST_QUERY, ctrl=ctrl, **rule)]))
        check("the rule was met", any(p.get("fault") for p in r.packets()), "\n".join(r.trace))
        if answer == GOES_ON:
            expect("answer", (r.code, status(r)["Status"]), (0, "Success"))
            lists = listed_drives(r)
            check("the JBOD in the drive lists", all("JBOD" in [row[1] for row in rows] for rows in lists.values()),
                  str(lists))
            expect("every drive as without the rule", lists, listed_drives(plain))
            data = r.json()["Controllers"][0]["Response Data"]
            counted = [data[k] for k in ("Physical Drives", "Drives") if k in data]
            expect("as many drives as rows", counted, [len(rows) for rows in lists.values()][:len(counted)])
            expect("no JBOD list", [k for k in data if k.startswith("JBOD")], [])
        else:
            expect("answer", (r.code, status(r)["Status"]), (answer, "Failure"))
            expect("no drive rows", listed_drives(r), {})


CLOCK = re.compile(r"date/time|system time|controller time", re.I)


def timeless(value):
    """An answer without the members that tell the time of the run."""
    if isinstance(value, dict):
        return {k: timeless(v) for k, v in value.items() if not CLOCK.search(k)}
    if isinstance(value, list):
        return [timeless(v) for v in value]
    return value


# Every road that reads the JBOD list of a controller without JBOD support, the list busy or short
# for good: each answers as without the rule.
NO_JBOD_ROADS = ["/c1 show", "/c1 show all", "/c1/eall/sall show", "/c1/eall show", "show", "show all"]


class NoJbodSupport(e2ecase.Case):
    @e2ecase.cases([(line, name, rule) for line in NO_JBOD_ROADS
                    for name, rule in (("busy", dict(status=BUSY)), ("short", dict(short_reply=0)))],
                   key=lambda case: "%s, %s" % (case[0], case[1]))
    def test_a_failed_jbod_list_leaves_the_answer_as_it_was(self, line, name, rule):
        host = sh.without_schedules(builtin_hosts.builtin_2026_host())
        host["controllers"][1]["profile"]["capabilities"].remove("supportJbod")
        words = (line + " J").split()
        plain = sh.run_shared(words, state=host)
        r = sh.run(words, state=dict(host, faults=[sh.fault(sh.DCMD, opcode=PD_LIST_QUERY, ctrl=1, **rule)]))
        check("the rule was met", any(p.get("fault") for p in r.packets()), "\n".join(r.trace))
        expect("answer as without the rule", (r.code, timeless(r.json())), (plain.code, timeless(plain.json())))
        expect("succeeded", r.code, 0)


# A read that answers busy (or short) from a later ask on, once the model was built from its earlier
# answers: the command answers busy, in one whole answer, and nothing a refresh replaced is used
# after it. (the read's name, the rule, the asks it lets through first)
LATER_BUSY = [
    ("configuration read busy from its third ask", dict(opcode=sh.CFG_READ, status=BUSY), 2),
    ("configuration read busy from its fourth ask", dict(opcode=sh.CFG_READ, status=BUSY), 3),
    ("configuration read short from its fourth ask", dict(opcode=sh.CFG_READ, short_reply=8), 3),
    ("JBOD list busy from its fourth ask", dict(opcode=PD_LIST_QUERY, status=BUSY), 3),
]


_today = {}


def todays_host():
    """Today's built-in RAID host without its schedules, made once."""
    if "host" not in _today:
        _today["host"] = sh.without_schedules(sh.run(["show", "ctrlcount", "J"], state=sh.BUILTIN).state)
    return _today["host"]


def later_run(line, rule, after):
    """`line` on today's host with the rule answering from the read's ask after `after`."""
    r = sh.run((line + " J").split(),
               state=dict(todays_host(), faults=[dict(sh.fault(sh.DCMD, ctrl=0, **rule), after=after)]))
    check("the rule was met", any(p.get("fault") for p in r.packets()), "\n".join(r.trace))
    return r


class BusyFromALaterAsk(e2ecase.Case):
    @e2ecase.cases([(line, name, rule, after) for line in ("/c0 show", "/c0 show all")
                    for name, rule, after in LATER_BUSY], key=lambda case: "%s, %s" % case[:2])
    def test_the_command_answers_busy(self, line, name, rule, after):
        r = later_run(line, rule, after)
        expect("answer", (r.code, status(r)["Status"], status(r)["Description"]), (250, "Failure", BUSY_TEXT))


# The lists the reports are built from, failing (not busy) with a firmware status from an ask after
# the controller's view was first built: the command fails with that status, its failure row
# carries it, the report shows none of the drive tables the failed read gives (no member outside
# its group, no enclosure as a drive), and the read is not asked again once it failed. (the read's
# name, its opcode, the asks it lets through first)
LATER_FAILED = [
    ("configuration read, from its third ask", sh.CFG_READ, 2),
    ("configuration read, from its fourth ask", sh.CFG_READ, 3),
    ("JBOD list, from its third ask", PD_LIST_QUERY, 2),
    ("JBOD list, from its fourth ask", PD_LIST_QUERY, 3),
    ("drive list, from its third ask", PD_GET_LIST, 2),
    ("drive list, from its fourth ask", PD_GET_LIST, 3),
]
CHECK_THE_CONFIGURATION = 4
CONFIGURATION_LISTS = [sh.CFG_READ, PD_GET_LIST, PD_LIST_QUERY, sh.LD_GET_LIST]


class FailedFromALaterAsk(e2ecase.Case):
    @e2ecase.cases([(line, name, opcode, after, failed) for line in ("/c0 show", "/c0 show all")
                    for name, opcode, after in LATER_FAILED for failed in (INVALID_ARGUMENTS, CHECK_THE_CONFIGURATION)],
                   key=lambda case: "%s, %s, status %d" % (case[0], case[1], case[4]))
    def test_the_report_fails_with_the_status_and_no_drive_outside_its_group(self, line, name, opcode, after, failed):
        r = later_run(line, dict(opcode=opcode, status=failed), after)
        expect("answer", (r.code, status(r)["Status"]), (failed, "Failure"))
        expect("the failure rows' status",
               [row["ErrCd"] for row in status(r).get("Detailed Status", []) if "EID" not in row], [failed])
        plain = sh.run_shared((line + " J").split(), state=todays_host())
        busy_sweep.judge_drive_tables(name, r, busy_sweep.listed_drives(plain))
        asks = lambda run, code: sum(1 for p in run.packets() if p.get("opcode") == "0x%08X" % code)
        expect("asks of the read", asks(r, opcode), after + 1)
        # Nor is a refresh the failed read ends made again: no list is read more than without the rule.
        expect("lists read beyond the run without the rule",
               [code for code in CONFIGURATION_LISTS if asks(r, code) > asks(plain, code)], [])


# A drive record the firmware answers busy or short for while the lists are built: asked once more;
# busy or short again, the command answers busy, a drive show with the rows of the drives it read
# and a busy row for each drive it could not read. (the rule's name, the rule, the exit status: a
# success lists every drive as without the rule)
BUSY_RECORD_READERS = ["/c0/eall/sall show", "/c0/e252/sall show", "/c0 show", "/c0/e252/s3 show"]
DRIVE_SHOWS = {"/c0/eall/sall show", "/c0/e252/sall show", "/c0/e252/s3 show"}
BUSY_RECORDS = [
    ("busy once", dict(status=BUSY, count=1), 0),
    ("short once", dict(short_reply=0, count=1), 0),
    ("short twice", dict(short_reply=0, count=2), 250),
    ("busy twice", dict(status=BUSY, count=2), 250),
    ("busy for 20 reads", dict(status=BUSY, count=20), 250),
]


def busy_drives(r):
    """The drives of the answer's busy rows, as "EID:Slt"."""
    rows = status(r).get("Detailed Status", [])
    return sorted("%s:%s" % (row["Drive"].split("/")[2][1:], row["Drive"].split("/")[3][1:]) for row in rows
                  if row["ErrCd"] == 250)


class BusyDriveRecord(e2ecase.Case):
    @e2ecase.cases([(line, name, rule, code) for line in BUSY_RECORD_READERS for name, rule, code in BUSY_RECORDS],
                   key=lambda case: "%s, %s" % (case[0], case[1]))
    def test_a_busy_record_never_drops_its_drive(self, line, name, rule, code):
        plain = unfaulted(line)
        r = run(line, sh.fault(sh.DCMD, opcode=sh.PD_GET_INFO, **rule))
        check("the rule was met", any(p.get("fault") for p in r.packets()), "\n".join(r.trace))
        if code == 0:
            expect("answer", (r.code, status(r)["Status"]), (0, "Success"))
            expect("every drive as without the rule", listed_drives(r), listed_drives(plain))
            return
        expect("answer", (r.code, status(r)["Status"], status(r)["Description"]), (code, "Failure", BUSY_TEXT))
        if line not in DRIVE_SHOWS:
            expect("no drive rows", listed_drives(r), {})
            return
        unread = busy_drives(r)
        check("a busy row for a drive it could not read", unread, str(status(r)))
        read = {k: [row for row in rows if row[0] not in unread] for k, rows in listed_drives(plain).items()}
        expect("the drives read as without the rule", listed_drives(r), {k: rows for k, rows in read.items() if rows})


# The reads the lists are built from, asked once more when short or busy: each goes out twice at
# most, however often it answers so.
ASKED_AGAIN = [("drive list", PD_GET_LIST), ("JBOD list", PD_LIST_QUERY), ("drive record", sh.PD_GET_INFO)]
ANSWERS = [("short", dict(short_reply=0)), ("busy", dict(status=BUSY))]


def sends_of_first_faulted(r):
    """How many times the first read the rule met went out: the answers the rule made in a row, and
    the one that answered after them (the next same packet may be the next read: a one-entry list
    is read whole by its head's length)."""
    packets = [p for p in r.packets() if "opcode" in p]
    first = next(i for i, p in enumerate(packets) if p.get("fault"))
    key = lambda p: (p["ctrl"], p["opcode"], p["mbox"], p["len"])
    same = 0
    while first + same < len(packets) and key(packets[first + same]) == key(packets[first]):
        same += 1
    faulted = 0
    while faulted < same and packets[first + faulted].get("fault"):
        faulted += 1
    return min(same, faulted + 1)


class AskedOnceMore(e2ecase.Case):
    @e2ecase.cases([(read, opcode, answer, rule) for read, opcode in ASKED_AGAIN for answer, rule in ANSWERS],
                   key=lambda case: "%s %s" % (case[0], case[2]))
    def test_a_read_goes_out_twice_at_most(self, read, opcode, answer, rule):
        for count, code in ((1, 0), (2, 250), (None, 250)):
            r = sh.run("/c0 show J".split(),
                       state=dict(JBOD_HOST, faults=[sh.fault(sh.DCMD, opcode=opcode, ctrl=0, count=count, **rule)]))
            expect("%s: answer" % count, r.code, code)
            expect("%s: sent" % count, sends_of_first_faulted(r), 2)


# The reads a RAID controller's overview row is built from, answering busy (twice, as a retry would):
# the system reports answer busy with the rows of the other controllers.
ROW_READS_BUSY = [
    ("drive list", sh.fault(sh.DCMD, opcode=PD_GET_LIST, ctrl=0, status=BUSY)),
    ("JBOD list", sh.fault(sh.DCMD, opcode=PD_LIST_QUERY, ctrl=0, status=BUSY)),
    ("a drive record", sh.fault(sh.DCMD, opcode=sh.PD_GET_INFO, ctrl=0, status=BUSY, count=2)),
]


class BusySystemReport(e2ecase.Case):
    @e2ecase.cases(ROW_READS_BUSY, key=lambda row: row[0])
    def test_a_busy_row_answers_busy_and_keeps_the_other_rows(self, _read, rule):
        for line in ("show", "show all"):
            plain = run(line).json()["Controllers"][0]["Response Data"]
            r = run(line, rule)
            data = r.json()["Controllers"][0]["Response Data"]
            expect(line + ": answer", (r.code, status(r)["Status"], status(r)["Status Code"], status(r)["Description"]),
                   (250, "Failure", 250, BUSY_TEXT))
            expect(line + ": the other controllers' rows",
                   (data["System Overview"], data["IT System Overview"]),
                   ([row for row in plain["System Overview"] if row["Ctl"] != 0], plain["IT System Overview"]))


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
        plain = unfaulted(line)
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
