#!/usr/bin/env python3
"""The records the reports read, through the real binary on the frozen default host, each answered
by a reply that does not fill it: the command never succeeds on the short record's zeros; it answers
as it does when the controller answers that read busy, and nothing is written. A reply short only
once is read again. The event read asks for up to 128 events: its reply is judged by the count it
gives, not by the buffer's last byte."""

import json

import e2ecase
from e2ecase import expect, check
import simhost as sh

import default_host_sweep_e2e as sweep

PD_GET_INFO, PD_GET_LIST, LD_GET_INFO, ENCL_GET_LIST = 0x02020000, 0x02010000, 0x03020000, 0x09010000
CFG_READ, BBU_GET_STATUS, PROPERTIES_GET, EVENT_GET = 0x04010000, 0x05010000, 0x01020100, 0x01040300
BUSY_TEXT = "At least one controller is busy, try after sometime"
EVENT_HEAD, EVENT_SIZE = 8, 256

PLAIN = sh.without_schedules(sweep.HOST)

# (record, command, its opcode, the bytes a short reply writes, the first of its reads that is
# longer: the drive and enclosure lists' head reads are not)
CASES = [
    ("drive", "/c0/e252/s0 show", PD_GET_INFO, 100, 1),
    ("drive list", "/c0 show", PD_GET_LIST, 40, 2),
    ("VD", "/c0/v0 show all", LD_GET_INFO, 200, 1),
    ("enclosure list", "/c0/eall show", ENCL_GET_LIST, 100, 2),
    ("configuration", "/c0/vall show", CFG_READ, 100, 1),
    ("battery", "/c0/bbu show", BBU_GET_STATUS, 20, 1),
    ("properties", "/c0 show rebuildrate", PROPERTIES_GET, 30, 1),
]


def run(line, *rules):
    return sh.run((line + " J").split(), state=dict(PLAIN, faults=list(rules)), driver=sweep.DRIVER)


def answer(r):
    """The run's answer without the host's clock."""
    doc = json.loads(json.dumps(r.json()))
    for c in doc["Controllers"]:
        c.get("Response Data", {}).pop("System Time", None)
    return doc


def status(r):
    return r.json()["Controllers"][0]["Command Status"]


def events_run(*rules):
    return sh.run("/c0 show events".split(), state=dict(PLAIN, faults=list(rules)), driver=sweep.DRIVER)


class ShortRecords(e2ecase.Case):
    @e2ecase.cases(CASES, key=lambda row: row[0])
    def test_a_short_reply_is_no_record(self, _record, line, opcode, length, _cut):
        plain = run(line)
        expect("without the fault", (plain.code, status(plain)["Status"]), (0, "Success"))
        short = run(line, sh.fault(sh.DCMD, opcode=opcode, short_reply=length))
        busy = run(line, sh.fault(sh.DCMD, opcode=opcode, status=sweep.BUSY))
        check("not a success", status(short)["Status"] != "Success" and short.code != 0,
              json.dumps(status(short)) + " exit %d" % short.code)
        expect("the answer of a busy read", (answer(short), short.code), (answer(busy), busy.code))
        expect("nothing written", short.state["controllers"] == PLAIN["controllers"], True)

    @e2ecase.cases(CASES, key=lambda row: row[0])
    def test_a_reply_short_once_is_read_again(self, _record, line, opcode, length, cut):
        plain = run(line)
        r = run(line, sh.fault(sh.DCMD, opcode=opcode, short_reply=length, count=cut))
        expect("answer", (r.code, answer(r)), (0, answer(plain)))
        expect("reads", r.dcmds().count(opcode), plain.dcmds().count(opcode) + 1)

    def test_the_reports_named_by_the_short_record_answer_busy(self):
        for line, opcode, length in (("/c0/e252/s0 show", PD_GET_INFO, 100), ("/c0 show", PD_GET_LIST, 40)):
            r = run(line, sh.fault(sh.DCMD, opcode=opcode, short_reply=length))
            expect(line, (status(r)["Status"], status(r)["Description"]), ("Failure", BUSY_TEXT))


class ShortEvents(e2ecase.Case):
    def test_the_event_read_is_judged_by_its_count(self):
        plain = events_run()
        expect("without the fault", plain.code, 0)
        events = plain.stdout.count("seqNum:")
        check("events listed", events > 1, plain.stdout[-300:])
        busy = events_run(sh.fault(sh.DCMD, opcode=EVENT_GET, status=sweep.BUSY))
        # Cut inside an event, and at the end of the first one while the count says more.
        for length in (EVENT_HEAD + EVENT_SIZE + 100, EVENT_HEAD + EVENT_SIZE):
            r = events_run(sh.fault(sh.DCMD, opcode=EVENT_GET, short_reply=length))
            expect("%d bytes: as busy" % length, (r.stdout, r.code), (busy.stdout, busy.code))
            check("%d bytes: no event shown" % length, "seqNum:" not in r.stdout, r.stdout[-300:])
        # Every event the reply counts, far short of the 128 the read has room for.
        r = events_run(sh.fault(sh.DCMD, opcode=EVENT_GET, short_reply=EVENT_HEAD + EVENT_SIZE * events))
        expect("every counted event", (r.stdout, r.code), (plain.stdout, 0))


if __name__ == "__main__":
    e2ecase.main()
