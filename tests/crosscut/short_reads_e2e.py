#!/usr/bin/env python3
"""The records the reports read, through the real binary on the frozen default host, each answered
by a reply that does not fill it: the command never succeeds on the short record's zeros; it answers
as it does when the controller answers that read busy, and nothing is written. A reply short only
once is read again. The event read asks for up to 128 events: its reply is judged by the count it
gives, not by the buffer's last byte. A command whose one buffer carries its request and brings
the reply back is judged on the bytes its reply fills beyond the request; one that acts is sent
once, whatever its reply."""

import json
import os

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


def unfaulted(line, state=PLAIN):
    """`line` without a rule: one run for every case of the process that compares with it."""
    return sh.run_shared((line + " J").split(), state=dict(state, faults=[]), driver=sweep.DRIVER)


CLOCKS = ("System Time", "Current Controller Date/Time", "Current System Date/time")


def unclocked(node):
    """`node` without the members that read the host's or the controller's running clock."""
    if isinstance(node, dict):
        return {k: unclocked(v) for k, v in node.items() if k not in CLOCKS}
    if isinstance(node, list):
        return [unclocked(v) for v in node]
    return node


def answer(r):
    """The run's answer without the running clocks."""
    return unclocked(r.json())


def status(r):
    return r.json()["Controllers"][0]["Command Status"]


def events_run(*rules):
    return sh.run("/c0 show events".split(), state=dict(PLAIN, faults=list(rules)), driver=sweep.DRIVER)


class ShortRecords(e2ecase.Case):
    @e2ecase.cases(CASES, key=lambda row: row[0])
    def test_a_short_reply_is_no_record(self, _record, line, opcode, length, _cut):
        plain = unfaulted(line)
        expect("without the fault", (plain.code, status(plain)["Status"]), (0, "Success"))
        short = run(line, sh.fault(sh.DCMD, opcode=opcode, short_reply=length))
        busy = run(line, sh.fault(sh.DCMD, opcode=opcode, status=sweep.BUSY))
        check("not a success", status(short)["Status"] != "Success" and short.code != 0,
              json.dumps(status(short)) + " exit %d" % short.code)
        expect("the answer of a busy read", (answer(short), short.code), (answer(busy), busy.code))
        if opcode != FLASH_INFO:  # the report shows the flash size as NA and goes on
            expect("a busy read answers busy", (busy.code, status(busy)["Status"]), (250, "Failure"))
        expect("nothing written", short.state["controllers"] == PLAIN["controllers"], True)

    @e2ecase.cases(CASES, key=lambda row: row[0])
    def test_a_reply_short_once_is_read_again(self, _record, line, opcode, length, cut):
        plain = unfaulted(line)
        r = run(line, sh.fault(sh.DCMD, opcode=opcode, short_reply=length, count=cut))
        expect("answer", (r.code, answer(r)), (0, answer(plain)))
        expect("reads", r.dcmds().count(opcode), plain.dcmds().count(opcode) + 1)

    def test_the_reports_named_by_the_short_record_answer_busy(self):
        for line, opcode, length in (("/c0/e252/s0 show", PD_GET_INFO, 100), ("/c0 show", PD_GET_LIST, 40)):
            r = run(line, sh.fault(sh.DCMD, opcode=opcode, short_reply=length))
            expect(line, (status(r)["Status"], status(r)["Description"]), ("Failure", BUSY_TEXT))


SAS_CONFIG_PAGE, FLASH_INFO, SPAN_LIST, MFG_EXT_PAGE = 0x07040000, 0x010F0600, 0x03020200, 0x01400100
AUTO_PARAMS, CSR_EXPORT = 0x04070100, 0x01300100
files = sh.scratch_dir("ravcli-two-way-")


def two_way_host(drives=0, capabilities=(), **extra):
    """One controller with `drives` free drives, extra capabilities and platform security pages."""
    c = sh.controller(0, drives=[sh.drive(i, i) for i in range(drives)], enclosures=[sh.enclosure(slots=24)],
                      **extra)
    c["profile"]["capabilities"] += ["supportPlatformSecurity"] + list(capabilities)
    c["profile"]["securityPages"] = {"slotGroups": 1, "slots": 2,
                                     "certificateAlgorithms": [{"base": 0x11, "hash": 0x41}]}
    c["spdmSlots"] = {"0/1": {"chain": "3082aabb"}}
    # Strips of 64 KiB by default, from 512 bytes to 1 MiB.
    defaults = bytearray(76)
    defaults[10] = 7
    c["profile"]["mfcDefaults"] = defaults.hex()
    c["profile"]["limits"] = {"minStripSize": 1, "maxStripSize": 11}
    # A clock that stands still: the runs compared stamp their events alike.
    return dict(sh.host(c), simClock={"step": 0, "nowMs": 1798000000000})


SPANS = two_way_host(drives=4, capabilities=["supportUnevenSpan"])
SECURE = two_way_host()
SUBJECT, REQUEST = os.path.join(files, "subject.txt"), os.path.join(files, "request.csr")
with open(SUBJECT, "w") as subject_file:
    subject_file.write("CN=two-way")

# (record, host, command, its opcode, the bytes a short reply writes, short of those the reply
# fills beyond the request; whether the firmware keeps nothing of the command; the sends of a
# reply short every time)
TWO_WAY = [
    # A phy other than 0: its page address is request bytes the reply's window must leave out.
    ("SAS phy page", PLAIN, "/c0/p8 show all", SAS_CONFIG_PAGE, 8, True, 2),
    ("flash information", PLAIN, "/c0 show all", FLASH_INFO, 0, True, 2),
    ("span list", SPANS, "/c0 add vd r1 drives=252:0-3", SPAN_LIST, 8, True, 2),
    ("manufacturing extended page", SECURE, "/c0 show security spdm slotgroup=0 slot=1", MFG_EXT_PAGE, 40, True, 2),
    ("auto-configuration before its write", PLAIN, "/c0 set autoconfig=r0", AUTO_PARAMS, 8, True, 2),
    # The export makes the signing request it answers, which the firmware keeps: it is an act,
    # never sent again.
    ("signing request", SECURE,
     "/c0 export security spdm slotgroup=0 slot=1 subject=%s file=%s" % (SUBJECT, REQUEST),
     CSR_EXPORT, 284, False, 1),
]
READS = [row for row in TWO_WAY if row[-1] == 2]

ERASE = two_way_host()
ERASE["controllers"][0]["profile"]["flashBadBlocks"] = 5
ERASED = "Flash Erase Completed. Please reboot the system."


def run_on(state, line, *rules):
    return sh.run((line + " J").split(), state=dict(state, faults=list(rules)), driver=sweep.DRIVER)


class TwoWayReads(e2ecase.Case):
    @e2ecase.cases(TWO_WAY, key=lambda row: row[0])
    def test_a_short_reply_is_no_record(self, _record, state, line, opcode, length, quiet, sends):
        plain = unfaulted(line, state)
        expect("without the fault", (plain.code, status(plain)["Status"]), (0, "Success"))
        short = run_on(state, line, sh.fault(sh.DCMD, opcode=opcode, short_reply=length))
        busy = run_on(state, line, sh.fault(sh.DCMD, opcode=opcode, status=sweep.BUSY))
        expect("the answer of a busy read", (answer(short), short.code), (answer(busy), busy.code))
        if opcode != FLASH_INFO:  # the report shows the flash size as NA and goes on
            expect("a busy read answers busy", (busy.code, status(busy)["Status"]), (250, "Failure"))
        expect("sent again only when it does not act", short.dcmds().count(opcode), sends)
        if quiet:
            expect("nothing written", short.state["controllers"], busy.state["controllers"])

    def test_the_signing_request_short_once_is_not_made_again(self):
        line = TWO_WAY[-1][2]
        r = run_on(SECURE, line, sh.fault(sh.DCMD, opcode=CSR_EXPORT, short_reply=284, count=1))
        expect("answer", (r.code, status(r)["Status"]), (250, "Failure"))
        expect("one export", r.dcmds().count(CSR_EXPORT), 1)
        expect("the request the firmware made", r.state["controllers"][0]["spdmSlots"]["0/1"].get("csrPending"), True)

    @e2ecase.cases(READS, key=lambda row: row[0])
    def test_a_reply_short_once_is_read_again(self, _record, state, line, opcode, length, _quiet, _sends):
        plain = unfaulted(line, state)
        r = run_on(state, line, sh.fault(sh.DCMD, opcode=opcode, short_reply=length, count=1))
        expect("answer", (r.code, answer(r)), (0, answer(plain)))
        expect("reads", r.dcmds().count(opcode), plain.dcmds().count(opcode) + 1)
        expect("state", r.state["controllers"], plain.state["controllers"])


class ShortErase(e2ecase.Case):
    def test_the_erase_is_sent_once_and_keeps_its_status_without_a_count(self):
        plain = run_on(ERASE, "/c0 flasherase")
        expect("whole reply", (plain.code, status(plain)["Description"], status(plain)["Detailed Status"]),
               (0, ERASED, [{"Ctrl": 0, "Property": "Bad Block Count", "Value": 5}]))
        for rule in (sh.fault(sh.DCMD, opcode=FLASH_INFO, short_reply=0),
                     sh.fault(sh.DCMD, opcode=FLASH_INFO, short_reply=8, count=1)):
            with self.subTest(rule=rule):
                r = run_on(ERASE, "/c0 flasherase", rule)
                expect("status", (r.code, status(r)["Status"], status(r)["Description"]), (0, "Success", ERASED))
                check("no count", "Detailed Status" not in status(r), json.dumps(status(r)))
                expect("one erase", (r.dcmds().count(FLASH_INFO), r.state["controllers"][0].get("flashErases")),
                       (1, 1))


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
