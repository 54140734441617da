#!/usr/bin/env python3
"""The records the IT and IR3 reports read, through the real binary on the frozen built-in hosts
(the RAID controllers starting no scheduled operation of their own during a run), each answered short by the driver's "shortReply" rule: a configuration page answered as a shorter
page (its header says so), a SCSI read cut into a data underrun. The command never succeeds on the
short record's zeros: it answers as it does when the driver fails that same request (the texts and
rows of that read's failure; the status codes differ), and nothing is written. Without the rule
every report succeeds."""

import collections
import copy
import json
import os
import re
import shutil

import e2ecase
from e2ecase import expect, check
import builtin_hosts
import simhost as sh
import it_e2e as base
from itctrl_e2e import VPD_FILE, VPD_IMAGE
import page_needs

IT, IR3 = 0, 1
ATA_PASS_THROUGH_12, RECEIVE_DIAGNOSTIC = 0xA1, 0x1C
INVALID_FIELD = 0x04


def mfg_page(number, ioc):
    """The report's own read of a manufacturing page from NVRAM (the libraries read the current copy)."""
    return {"pageType": 9, "pageNumber": number, "action": 6, "ioc": ioc}


def mfg_page11():
    """Manufacturing page 11 with a host trace buffer of 1024 KB at most, 256 KB at least, 64 KB steps."""
    p = bytearray(88)
    p[1], p[2], p[3] = len(p) // 4, 11, 9
    p[78], p[80:82], p[82:84] = 64, (1024).to_bytes(2, "little"), (256).to_bytes(2, "little")
    return base.page(9, 11, bytes(p), attributes=0x20)


def driver():
    """The frozen driver host, its waits instant, with manufacturing page 11 on the IT adapter, whose
    shelf reports a failed power supply, so that its enclosure status page says "Fault" and a page
    cut before that bit reads "OK"."""
    d = builtin_hosts.builtin_2026_driver()
    d["driver"]["sleepPerMille"] = 0
    d["adapters"][IT]["pages"].append(mfg_page11())
    shelf = d["adapters"][IT]["topology"]["enclosures"][0]
    shelf["ses"] = {"types": [sh.ses_type(0x17, 12), sh.ses_type(0x02, 2, status=[0x04000000]),
                              sh.ses_type(0x03, 3), sh.ses_type(0x04, 2, status=[0x01002D00] * 2),
                              sh.ses_type(0x06, 1), sh.ses_type(0x07, 1)]}
    return d


DRIVER = driver()
# The frozen RAID host without its schedules' next starts: its controllers only come first in the numbers.
RAID_HOST = sh.without_schedules(builtin_hosts.builtin_2026_host())

def own_page(kind, number, ioc, action=None, ext=None, after=None):
    """A page the library reads for itself: without an action the rule cuts the header request too, so
    that the page is whole by its own header but shorter than the fields the library takes. With
    `after`, the reads that find the adapter go through first."""
    rule = {"pageType": kind, "pageNumber": number, "ioc": ioc}
    if action is not None:
        rule["action"] = action
    if ext is not None:
        rule["extType"] = ext
    if after is not None:
        rule["after"] = after
    return rule


# The IR3 library reads its IOC and manufacturing pages twice, header and page, while it finds the
# adapter: a rule after those reads cuts the report's own.
FOUND = 4


def short_of(name):
    """One byte less than the library's caller takes from the page (QxPageNeeds.def)."""
    (bytes_,) = [b for n, _, _, _, _, _, b in page_needs.rows() if n == name]
    return bytes_ - 1


# (read, command, the request the rule names, the bytes the short answer leaves, whether the failed
# read fails the report)
CASES = [
    ("manufacturing page 0 of /c2 show", "/c2 show", mfg_page(0, IT), 28, True),
    ("manufacturing page 5 of /c2 show all", "/c2 show all", mfg_page(5, IT), 4, True),
    ("ATA IDENTIFY of /c2/eall/sall show", "/c2/eall/sall show", {"scsiOpcode": ATA_PASS_THROUGH_12, "ioc": IT}, 40,
     False),
    ("SES status page of /c2/eall show", "/c2/eall show",
     {"scsiOpcode": RECEIVE_DIAGNOSTIC, "pageCode": 2, "ioc": IT}, 1, True),
    ("manufacturing page 0 of /c3 show", "/c3 show", mfg_page(0, IR3), 28, True),
    # The libraries' own reads, each cut one byte short of what its caller takes: the IOC page's ids
    # and the board's, the SAS address, the firmware versions, the spin-up settings, the connectors
    # of the enclosure list and the enclosure of /c3.
    ("IOC page 0 of the IT adapter", "/c2 show all", own_page(1, 0, IT), short_of("kItCtrlInfoIocPage0"), False),
    ("manufacturing page 5 of the IT adapter", "/c2 show all", own_page(9, 5, IT, action=1),
     short_of("kItCtrlInfoMfgPage5"), False),
    ("manufacturing page 0 of the IT adapter", "/c2 show all", own_page(9, 0, IT, action=1),
     short_of("kItCtrlInfoMfgPage0"), False),
    ("IO unit page 0 of the IT adapter", "/c2 show all", own_page(0, 0, IT), short_of("kItCtrlInfoIoUnitPage0"),
     False),
    ("IO unit page 11 of the IT adapter", "/c2 show all", own_page(0, 11, IT, action=1),
     short_of("kItSpinUpIoUnitPage11"), True),
    ("manufacturing page 7 of the IT adapter", "/c2/eall show all", own_page(9, 7, IT), short_of("kItCtrlInfoMfgPage7"),
     True),
    ("SAS enclosure page 0 of the IR3 adapter", "/c3 show", own_page(15, 0, IR3, ext=0x15),
     short_of("kIr3CacheEnclosurePage0"), False),
    ("IOC page 0 of the IR3 adapter", "/c3 show all", own_page(1, 0, IR3), short_of("kIr3CtrlInfoIocPage0"), True),
    ("manufacturing page 0 of the IR3 adapter", "/c3 show all", own_page(9, 0, IR3), short_of("kIr3CtrlInfoMfgPage0"),
     True),
    ("manufacturing page 5 of the IR3 adapter", "/c3 show", own_page(9, 5, IR3), short_of("kIr3CtrlInfoMfgPage5"), True),
    ("IO unit page 0 of the IR3 adapter", "/c3 show all", own_page(0, 0, IR3), short_of("kIr3CtrlInfoIoUnitPage0"),
     False),
    ("IOC page 0 of /c3 show all", "/c3 show all", own_page(1, 0, IR3, after=FOUND), short_of("kIr3CtrlInfoIocPage0"),
     True),
    ("manufacturing page 5 of /c3 show all", "/c3 show all", own_page(9, 5, IR3, after=FOUND),
     short_of("kIr3CtrlInfoMfgPage5"), True),
]


def run(line, *rules):
    return sh.run((line + " J").split(), state=RAID_HOST, driver=dict(DRIVER, faults=list(rules)))


def answer(r):
    """The run's answer without the clock and the failure codes (a short reply and a failed request
    fail the read with statuses of their own, which a failed discovery read names)."""
    doc = json.loads(r.stdout)
    text = json.dumps(doc)
    text = re.sub(r'"(ErrCd|Error Code)": -?\d+', r'"\1": 0', text)
    text = re.sub(r"failed with status 0x[0-9a-f]+", "failed with status S", text)
    text = re.sub(r'"(System Time|Current System Date/time)": "[^"]*"', r'"\1": ""', text)
    return json.loads(text)


def status(r):
    return r.json()["Controllers"][0]["Command Status"]


def pages(path, number):
    """The IT adapter's manufacturing page of that number in the driver state file."""
    with open(path) as f:
        d = json.load(f)
    return [p for p in d["adapters"][IT]["pages"] if p.get("type") == 9 and p.get("number") == number]


def short_text(what, number):
    """The description of a setting whose request `what` ("header", "current copy", "NVRAM copy")
    came back short."""
    return "The %s of manufacturing page %d came back short; nothing was written." % (what, number)


# Settings that read a manufacturing page from NVRAM, change it and write it back.
WRITES = [
    ("host trace buffer", ("set", "htbparams", "maxsize=256", "minsize=0", "decrementsize=16"), 11),
    ("SAS address", ("set", "sasadd=500605B000000010"), 5),
]


class ShortReplies(e2ecase.Case):
    answers_held = True
    shards = 4

    @e2ecase.cases(CASES, key=lambda row: row[0])
    def test_a_short_reply_is_no_record(self, _read, line, request, length, _fails):
        short = run(line, dict(request, shortReply=length))
        failed = run(line, dict(request, iocStatus=INVALID_FIELD))
        # A command that says nothing of its own for the failed read names the page that stayed short.
        said, named, other = answer(short), None, answer(failed)
        for ctrl, was in zip(said["Controllers"], other["Controllers"]):
            description = ctrl["Command Status"].get("Description", "")
            if was["Command Status"].get("Description") == "None" and re.fullmatch(
                    r"the .* page \d+ read of controller \d+ failed with status S", description):
                named = description
                ctrl["Command Status"]["Description"] = "None"
        expect("the answer of the failed read", said, other)
        if named is not None:
            check("the short page named", "%d read" % request.get("pageNumber", -1) in named, named)
        expect("the exit of the failed read", short.code != 0, failed.code != 0)
        expect("the status of the failed read", status(short)["Status"], status(failed)["Status"])

    @e2ecase.cases(CASES, key=lambda row: row[0])
    def test_the_page_fails_the_report_or_the_drive_shows_its_inquiry_model(self, _read, line, request, length,
                                                                             fails):
        r = run(line, dict(request, shortReply=length))
        if "scsiOpcode" in request and request["scsiOpcode"] == ATA_PASS_THROUGH_12:
            # The model falls back to the INQUIRY product text, as for a failed IDENTIFY.
            expect("status", (r.code, status(r)["Status"]), (0, "Success"))
            rows = r.json()["Controllers"][0]["Response Data"]["Drive Information"]
            sata = [row["Model"] for row in rows if row["Intf"] == "SATA"]
            check("SATA models", sata and all(m.strip() for m in sata), str(sata))
        elif fails:
            check("not a success", status(r)["Status"] == "Failure" and r.code != 0,
                  json.dumps(status(r)) + " exit %d" % r.code)

    def test_a_short_page_of_the_ir3_library_fails_with_the_data_underrun(self):
        for rule in (own_page(1, 0, IR3, after=FOUND), own_page(9, 0, IR3, after=FOUND),
                     own_page(9, 5, IR3, after=FOUND)):
            with self.subTest(rule=rule):
                r = run("/c3 show all", dict(rule, shortReply=8))
                (row,) = status(r)["Detailed Status"]
                expect("status, exit and code", (status(r)["Status"], r.code, row["ErrCd"]), ("Failure", 69, 0x4045))

    def test_a_page_shorter_than_the_fields_read_fails_the_two_step_read(self):
        # The page's own header says 16 bytes: the SAS address (bytes 16-23) is not in it, asked
        # twice: the read stayed short. A header the adapter refuses fails the read. Neither shows
        # an address, nor says it is not programmed. The library asks the header once for its own
        # reads and keeps the length: the rule cuts the headers of the command's read after it.
        for ctrl, ioc in (("/c2", IT), ("/c3", IR3)):
            for rule, code, why in (({"shortReply": 16}, 0x45, 0x4045), ({"iocStatus": 34}, 255, 0x8111)):
                with self.subTest(ctrl=ctrl, rule=rule):
                    r = sh.run((ctrl + " show sasadd J").split(), state=RAID_HOST, driver=dict(DRIVER, faults=[
                        dict({"pageType": 9, "pageNumber": 5, "action": 0, "after": 1, "ioc": ioc}, **rule)]))
                    expect("status, exit and description", (status(r)["Status"], r.code, status(r)["Description"]),
                           ("Failure", code, "the manufacturing page 5 read of controller %s failed with status 0x%x"
                            % (ctrl[2:], why)))
                    expect("no row", r.json()["Controllers"][0].get("Response Data"), None)
            whole = sh.run((ctrl + " show sasadd J").split(), state=RAID_HOST, driver=DRIVER)
            (row,) = whole.json()["Controllers"][0]["Response Data"]["Controller Properties"]
            check("the address without the rule", row["Value"].strip() not in ("", "0"), row["Value"])


# A page an adapter's library reads for the report's own record that stays short once the adapters
# are found: (command, the rule, the read it names, the controller).
STAYS_SHORT = [
    ("/c2 show", own_page(1, 0, IT, action=1, after=4), "IOC page 0", 2),
    ("/c2 show", own_page(9, 0, IT, action=1, after=4), "manufacturing page 0", 2),
    ("/c2 show", own_page(9, 5, IT, action=1, after=4), "manufacturing page 5", 2),
    ("/c2 show", own_page(9, 7, IT, action=1, after=4), "manufacturing page 7", 2),
    ("/c3 show", own_page(1, 0, IR3, after=FOUND), "IOC page 0", 3),
    ("/c3 show", own_page(9, 5, IR3, after=FOUND), "manufacturing page 5", 3),
]


# A drive selection whose drive list cannot be read for a page of it that stays short or is refused:
# (command, the page, the read it names, the controller, whether the command would change something).
# The IT library's drive list reads manufacturing page 7; the IR3 selection reads the controller's
# IOC page 0 first.
SELECTIONS = [(line % 2, own_page(9, 7, IT, action=1, after=4), "manufacturing page 7", 2, changes)
              for line, changes in (("/c%d/e0/s0 show", False), ("/c%d/eall/sall show", False),
                                    ("/c%d/e0/s0 start locate", True), ("/c%d/e0/s0 set bootdrive=on", True))] + [
    (line % 3, own_page(1, 0, IR3, after=FOUND), "IOC page 0", 3, changes)
    for line, changes in (("/c%d/e0/s0 show", False), ("/c%d/e0/s0 start locate", True))]
# How the page fails: the rule's members and the status the read then fails with.
PAGE_FAILURES = [("short", {"shortReply": 8}, 0x4045), ("refused", {"iocStatus": INVALID_FIELD}, 0x4004)]

class StaysShort(base.HostCase):
    answers_held = True
    @e2ecase.cases(STAYS_SHORT, key=lambda row: "%s %s" % (row[0], row[2]))
    def test_a_page_that_stays_short_names_its_read(self, line, rule, read, number):
        r = run(line, dict(rule, shortReply=8))
        s = status(r)
        expect("status, exit and description", (s["Status"], r.code, s["Description"]),
               ("Failure", 0x45, "the %s read of controller %d failed with status 0x4045" % (read, number)))

    @e2ecase.cases([row + failure for row in SELECTIONS for failure in PAGE_FAILURES],
                   key=lambda row: "%s %s %s" % (row[0], row[2], row[5]))
    def test_a_selection_whose_drive_list_is_unread_names_the_read(self, line, rule, read, number, changes, _how,
                                                                   fault, code):
        # The read found nothing out: the answer never says that no drive was found. A command that
        # would have changed something exits 255, as "No drive found!" does; a show with the status.
        r = run(line, dict(rule, **fault))
        s = status(r)
        expect("status, exit and description", (s["Status"], r.code, s["Description"]),
               ("Failure", 255 if changes else code & 0xFF,
                "the %s read of controller %d failed with status 0x%x" % (read, number, code)))
        check("no drive found said", "No drive found!" not in r.stdout, r.stdout[-400:])

    # (command, adapter, the page's header rule, the description, each phy's failure row or None)
    PHY_SHOWS = [(line, ioc, rule, description, failure)
                 for ioc in (IT, IR3)
                 for line, rule, description, failure in (
                     # SAS IO unit page 0's header, after discovery's.
                     ("/c%d/pall show", own_page(15, 0, ioc, action=0, ext=0x10, after=1),
                      "Unable to retrieve SAS Phy information", None),
                     # SAS phy page 1's header, of each phy the show reads.
                     ("/c%d/p0 show phyerrorcounters", own_page(15, 1, ioc, action=0, ext=0x13),
                      "Show Phy Error Counters", "error reading phy error counters"),
                     ("/c%d/pall show phyerrorcounters", own_page(15, 1, ioc, action=0, ext=0x13),
                      "Show Phy Error Counters", "error reading phy error counters"))]
    PHY_SHOWS = [(line % (ioc + 2), ioc, rule, description, failure)
                 for line, ioc, rule, description, failure in PHY_SHOWS]

    @e2ecase.cases(PHY_SHOWS, key=lambda row: row[0])
    def test_a_phy_show_whose_page_header_stays_short_shows_no_value(self, line, ioc, rule, description, failure):
        # The show's header request asks the header twice (the exchange's own, then its answer):
        # both cut to the page's 8-byte header, the show asks the request once more; cut every
        # time, it shows no rate or counter of a page it did not read.
        header = dict(rule, shortReply=8)
        r = run(line, dict(header, count=2))
        expect("short twice: the answer without the rule", (r.code, answer(r)), (0, answer(plain(line))))
        r = run(line, header)
        s = status(r)
        expect("short always: status, exit and description", (s["Status"], r.code, s["Description"]),
               ("Failure", 0x45, description))
        expect("no value shown", "Response Data" in r.json()["Controllers"][0], False)
        if failure is not None:
            expect("each phy's failure", {(row["ErrCd"], row["ErrMsg"]) for row in s["Detailed Status"]},
                   {(0x4045, failure)})

    @e2ecase.cases([("/c2/p0 set state=off", "Unable to retrieve Phy Information"),
                    ("/c2/p1,2 set state=off", "Unable to retrieve Phy Information"),
                    ("/c2/pall set state=off", "Failed")], key=lambda row: row[0])
    def test_a_phy_state_whose_page_header_stays_short_writes_nothing(self, line, message):
        # SAS IO unit page 1's header, after discovery's, cut to the page's 8-byte header: twice
        # (the header request's two asks) costs nothing; every time, the page is not written.
        header = dict(own_page(15, 1, IT, action=0, ext=0x10, after=1), shortReply=8)
        plain_run, plain_driver, _ = sh.run_driven((line + " J").split(), state=RAID_HOST,
                                                   driver=dict(DRIVER, faults=[]))
        r, driver, trace = sh.run_driven((line + " J").split(), state=RAID_HOST,
                                         driver=dict(DRIVER, faults=[dict(header, count=2)]))
        expect("short twice: the answer without the rule", (r.code, answer(r)), (0, answer(plain_run)))
        expect("short twice: written as without the rule", adapter_pages(driver, IT), adapter_pages(plain_driver, IT))
        check("the plain run changes the page", adapter_pages(plain_driver, IT) != adapter_pages(DRIVER, IT))
        r, driver, trace = sh.run_driven((line + " J").split(), state=RAID_HOST,
                                         driver=dict(DRIVER, faults=[header]))
        s = status(r)
        expect("short always: status, exit and description", (s["Status"], r.code, s["Description"]),
               ("Failure", 255, "The header of SAS IO unit page 1 came back short; nothing was written."))
        rows = r.json()["Controllers"][0].get("Response Data", {}).get("Phy Info", []) + s.get("Detailed Status", [])
        expect("each phy's failure", {(row["ErrCd"], row["ErrMsg"]) for row in rows if "ErrMsg" in row},
               {(0x4045, message)})
        expect("nothing written", adapter_pages(driver, IT), adapter_pages(DRIVER, IT))
        expect("no page write sent", [t for t in trace if " action=2 page=15.1 " in t], [])

    def test_a_short_header_of_a_setting_write_is_the_nvram_copys(self):
        # The header the library asks for the write of the tracer number (the first after discovery
        # is the setting's read's, which passes): on both roads the NVRAM copy came back short.
        for ctrl, ioc in (("/c2", IT), ("/c3", IR3)):
            with self.subTest(ctrl):
                rule = dict(own_page(9, 0, ioc, action=0, after=1), shortReply=8)
                r = run(ctrl + " set tracernumber=NEWTR", rule)
                expect("status and description", (status(r)["Status"], status(r)["Description"]),
                       ("Failure", short_text("NVRAM copy", 0)))

    def test_a_page_header_asked_through_the_page_command_is_asked_again(self):
        # The program's own header request of manufacturing page 5, then its read: each library
        # asks the header for each, and for the header request asks it again for the answer and
        # logs both lengths.
        for ctrl, ioc, ini, log in (("/c2", IT, sh.IT_INI, sh.IT_LOG), ("/c3", IR3, "quarrixconf.ini",
                                                                          "quarrixdebugir-3.txt")):
            with self.subTest(ctrl):
                counts = []
                for words in (("show", "ctrlcount"), (ctrl, "show", "sasadd")):
                    h = self.host(DRIVER)
                    with open(os.path.join(h.dir, ini), "w") as f:
                        f.write("DEBUGLEVEL=2\nDEBUGDIR=%s\n" % h.dir)
                    r = h.run(*words, "J")
                    expect("%s: exit" % (words,), r.code, 0)
                    counts.append(sum(" mpi handle=%d function=0x04 action=0 page=9.5 " % (ioc + 1) in line
                                      for line in r.trace))
                    with open(os.path.join(h.dir, log), errors="replace") as f:
                        logged = [line for line in f if "GetSASConfigPageFunc: Buffer Size (0x" in line]
                expect("the header requests of the show's own", counts[1] - counts[0], 3)
                check("the lengths logged", re.search(r"Buffer Size \(0x[0-9a-f]+\) actual page Size \(0x[0-9a-f]+\)",
                                                      "".join(logged)) is not None, "".join(logged))


class NothingWritten(base.HostCase):
    answers_held = True
    @e2ecase.cases(WRITES, key=lambda row: row[0])
    def test_a_setting_whose_page_read_is_short_writes_nothing(self, _setting, words, number):
        for rule, written in ((None, True), ({"shortReply": 8}, False)):
            d = dict(DRIVER, faults=[dict(mfg_page(number, IT), **rule)] if rule else [])
            h = self.host(d)
            before = pages(h.driver, number)
            r = h.run("/c2", *words, "J")
            expect("%s: status" % rule, status(r)["Status"], "Success" if written else "Failure")
            expect("%s: written" % rule, pages(h.driver, number) != before, written)
            if rule:
                # The header was whole: the description names the read that was short. The read is
                # asked once more, and only once, and the page is not written.
                expect("%s: why" % rule, status(r)["Description"], short_text("NVRAM copy", number))
                sent = [sum(" action=%d page=9.%d " % (action, number) in line for line in r.trace)
                        for action in (6, 4)]
                expect("%s: reads and writes of the page" % rule, sent, [2, 0])


def nvram_page(driver, ioc, number):
    """The NVRAM copy of an adapter's manufacturing page in a driver host (a state file's name, or
    the host itself)."""
    if isinstance(driver, str):
        with open(driver) as f:
            driver = json.load(f)
    (page,) = [p for p in driver["adapters"][ioc]["pages"] if p.get("type") == 9 and p.get("number") == number]
    return bytes.fromhex(page.get("nvram", page["current"]))


def field(at, text):
    """The page with the text, padded to its 16 bytes, at `at`."""
    return lambda page: page[:at] + text.encode().ljust(16, b"\0") + page[at + 16:]


def vpd(page):
    return page[:4] + VPD_IMAGE + page[4 + len(VPD_IMAGE):]


def sas_addresses(page):
    """Each phy entry the page holds (16 bytes from byte 16, as many as its count at byte 4 gives)
    takes the address plus its phy number; the device names at entry byte 8 stay."""
    page = bytearray(page)
    for j in range(page[4]):
        at = 16 + 16 * j
        if at + 16 <= len(page):
            page[at:at + 8] = (0x500605B000000010 + j).to_bytes(8, "little")
    return bytes(page)


def trace_buffer(page):
    page = bytearray(page)
    page[78], page[80:82], page[82:84] = 16, (256).to_bytes(2, "little"), (0).to_bytes(2, "little")
    return bytes(page)


ROADS = [("IT", "/c2", IT), ("IR3", "/c3", IR3)]
# (setting, its words, the page it writes, the page as it writes it, whether the first header after
# discovery is the setting's own header request, whether the IR3 road takes it)
SETTINGS = [
    ("tracer number", ("set", "tracernumber=NEWTRACER"), 0, field(60, "NEWTRACER"), False, True),
    ("assembly number", ("set", "assemblynumber=NEWASSEMBLY"), 0, field(44, "NEWASSEMBLY"), False, True),
    ("SAS address", ("set", "sasadd=500605B000000010"), 5, sas_addresses, True, True),
    ("host trace buffer", ("set", "htbparams", "maxsize=256", "minsize=0", "decrementsize=16"), 11, trace_buffer,
     True, False),
    ("VPD", ("set", "updatevpd", "file=v.txt"), 1, vpd, False, True),
]
VPD_FILES = {"v.txt": VPD_FILE.encode()}
HEADER_CASES = [(road, ctrl, ioc) + setting[:-1] for road, ctrl, ioc in ROADS for setting in SETTINGS
                if road == "IT" or setting[-1]]


class HeaderShort(base.HostCase):
    """Each page header a setting asks for, from the first after discovery on, answered short (or
    refused) once or from then on: the setting either writes its bytes and nothing else and answers
    Success, or writes nothing and fails, saying which of its requests came back short: its own
    header request, or the read or write whose header the library asked. The headers are counted by
    the driver's own rule matching, so that a header request added to a setting joins the sweep."""
    answers_held = True

    shards = 3

    @e2ecase.cases(HEADER_CASES, key=lambda row: row[0] + " " + row[3])
    def test_a_short_header_writes_the_setting_whole_or_nothing(self, _road, ctrl, ioc, _setting, words, number,
                                                                 write, own_header):
        line = (ctrl,) + words + ("J",)
        header = own_page(9, number, ioc, action=0)
        h, r, sent = self.matching(DRIVER, header, *line, files=VPD_FILES)
        before = nvram_page(DRIVER, ioc, number)
        written = write(before)
        expect("without the rule", (status(r)["Status"], r.code, nvram_page(h.driver, ioc, number)),
               ("Success", 0, written))
        check("the setting changes its page", written != before)
        _, _, discovery = self.matching(DRIVER, header, "show", "ctrlcount")
        check("the setting asks for its page's header", sent > discovery, "%d, %d" % (sent, discovery))
        rules = []
        for after in range(discovery, sent):
            header = own_page(9, number, ioc, action=0, after=after)
            rules += [(dict(header, shortReply=8, count=1), False), (dict(header, shortReply=8), True)]
        rules.append((dict(own_page(9, number, ioc, action=0, after=discovery), iocStatus=INVALID_FIELD), True))
        for rule, fails in rules:
            h = self.host(dict(DRIVER, faults=[rule]), VPD_FILES)
            r = h.run(*line)
            now = nvram_page(h.driver, ioc, number)
            name = "%s after %d%s" % ("refused" if "iocStatus" in rule else "short", rule["after"],
                                      " once" if "count" in rule else "")
            if now == written and not fails:
                expect(name + ": written whole", (status(r)["Status"], r.code), ("Success", 0))
                continue
            expect(name + ": nothing written", now, before)
            expect(name + ": failed", (status(r)["Status"], r.code != 0), ("Failure", True))
            if "shortReply" in rule:
                # Nothing was written for a page that came back short on the way: a failed read.
                expect(name + ": exit", r.code, 255)
                texts = [short_text("header", number)] if own_header and rule["after"] == discovery else [
                    short_text(what, number) for what in ("header", "current copy", "NVRAM copy")]
                check(name + ": why", status(r)["Description"] in texts, status(r)["Description"])


def plain(line):
    """The run of `line` without a rule, one for every case that reads it."""
    return sh.run_shared((line + " J").split(), state=RAID_HOST, driver=dict(DRIVER, faults=[]))


class WithoutTheRule(e2ecase.Case):
    answers_held = True
    @e2ecase.cases(sorted({row[1] for row in CASES}), key=lambda line: line)
    def test_each_report_succeeds(self, line):
        r = plain(line)
        expect("answer", (r.code, status(r)["Status"]), (0, "Success"))

    def test_the_shelf_reads_fault_and_the_boards_are_named(self):
        rows = plain("/c2/eall show").json()["Controllers"][0]["Response Data"]["Properties"]
        expect("shelf state", [row["State"] for row in rows], ["Fault"])
        for line in ("/c2 show", "/c3 show"):
            data = plain(line).json()["Controllers"][0]["Response Data"]
            check(line + " board name", data.get("Board Name", "") != "", json.dumps(data)[:300])


# The reads of an adapter's row in the system overview: (the adapter, the rule that fails its read,
# the read the description names). Each rule counts from the row's own read on.
OVERVIEW_READS = [
    (IT, dict(own_page(1, 0, IT), shortReply=8), "IOC page 0 read"),
    (IT, dict(mfg_page(5, IT), shortReply=8), "manufacturing page 5 read"),
    (IT, {"request": "pci", "ioc": IT, "errno": 5}, "PCI information read"),
    (IR3, dict(own_page(1, 0, IR3), shortReply=8), "controller information read"),
    (IR3, dict(mfg_page(5, IR3), iocStatus=INVALID_FIELD), "manufacturing page 5 read"),
    (IR3, {"request": "pci", "ioc": IR3, "errno": 5}, "PCI information read"),
]


class OverviewRow(base.HostCase):
    """An adapter whose read for its row of `show` or `show all` fails after discovery shows no value
    of that record: its row is the one its discovery gives a failed adapter ("Model" "Failed", what
    its discovery read), and the overview fails with the read's status, naming the adapter and the
    read. The other rows stand as without the failure."""
    answers_held = True

    @e2ecase.cases(OVERVIEW_READS, key=lambda row: "ioc %d %s" % (row[0], row[2]))
    def test_the_row_is_marked_failed_and_the_overview_fails_with_the_read(self, ioc, rule, read):
        _, _, discovery = self.matching(DRIVER, rule, "show", "ctrlcount")
        number = 2 + ioc
        for line in ("show", "show all"):
            r = run(line, dict(rule, after=discovery))
            answer, before = r.json()["Controllers"][0], plain(line).json()["Controllers"][0]
            data, was = answer["Response Data"], before["Response Data"]
            expect(line + ": rows", data["IT System Overview"],
                   [dict(row, Model="Failed") if row["Ctl"] == number else row for row in was["IT System Overview"]])
            for member in ("System Overview", "Need Attention"):
                expect("%s: %s" % (line, member), data.get(member), was.get(member))
            s = answer["Command Status"]
            found = re.fullmatch(r"the %s of controller %d failed with status 0x([0-9a-f]+)" % (read, number),
                                 s["Description"])
            check(line + ": the description names the adapter and the read", found is not None, s["Description"])
            code = int(found.group(1), 16)
            expect(line + ": status and exit", (s["Status"], s["Status Code"], r.code), ("Failure", code, code & 0xFF))


def once(rule, after=None):
    return dict(rule, count=1, **({} if after is None else {"after": after}))


def discovered(rule, driver=DRIVER):
    """How many requests the rule matches while the adapters are discovered (`show ctrlcount`):
    given that `after`, the rule answers the first request of the command."""
    unreached = 100000
    _, work = sh.run_kept(["show", "ctrlcount", "J"], state=RAID_HOST,
                          driver=dict(driver, faults=[dict(rule, after=unreached)]))
    try:
        with open(os.path.join(work, "driver.json")) as f:
            (left,) = json.load(f)["faults"]
    finally:
        shutil.rmtree(work)
    return unreached - left["after"]


def page_length(ioc, kind, number):
    (page,) = [p for p in DRIVER["adapters"][ioc]["pages"] if (p["type"], p["number"]) == (kind, number)]
    return len(bytes.fromhex(page["current"]))


def device_cache_reads(ioc, line):
    """The reads the adapter's device cache is built of, each refused ("not there") or short once at
    its first request: the INQUIRY of the first device, SAS device page 0 (its first request is the
    header of the walk's first read) and SAS enclosure page 0."""
    rows = []
    for name, request in (("INQUIRY", {"scsiOpcode": 0x12, "pageCode": 0, "ioc": ioc}),
                          ("SAS device page 0", own_page(15, 0, ioc, ext=0x12)),
                          ("SAS enclosure page 0", own_page(15, 0, ioc, ext=0x15))):
        for how, fault in (("refused", {"iocStatus": 0x22}), ("short", {"shortReply": 8})):
            also = SPOILED_READ if how == "short" and "pageType" in request else {}
            rows.append(("ioc %d %s %s once for %s" % (ioc, name, how, line), line, once(dict(request, **fault)), also))
    return rows


# A page answered short or refused once is asked again: (read, command, the rule, the requests of
# the page's other actions that go once more with it). The request the rule meets goes once more,
# and nothing else does, but where a short answer spoiled another: a header answered short gives
# its page's read a length the read does not confirm (the read goes once more too), and a read
# answered short has its length asked again (on the page-record road the exchange's own header,
# and the one the read asks for the length it no longer holds). The IR3 library reads its pages
# while it finds the adapter (the rule's first answer) and for the command after FOUND of them.
SPOILED_READ = {1: 1}
MFG5 = own_page(9, 5, IR3)
ONCE = [
    ("IR3 manufacturing page 5 at discovery", "/c3 set sasadd=500605B000000013", once(dict(MFG5, shortReply=8)),
     SPOILED_READ),
    ("IR3 manufacturing page 0 at discovery", "/c3 set sasadd=500605B000000013",
     once(dict(own_page(9, 0, IR3), shortReply=8)), SPOILED_READ),
    ("IR3 IOC page 0 at discovery", "/c3 set sasadd=500605B000000013", once(dict(own_page(1, 0, IR3), shortReply=8)),
     SPOILED_READ),
    ("the show's IR3 manufacturing page 5", "/c3 show all", once(dict(MFG5, action=6, shortReply=8)), {0: 2}),
    # Discovery and the enclosure list read manufacturing page 7 six times before the show's own read.
    ("the show's IT manufacturing page 7", "/c2/eall show all", once(dict(own_page(9, 7, IT), iocStatus=INVALID_FIELD),
                                                                     after=6), {}),
    # A header one word short at discovery gives a length the page's read does not confirm: it is
    # not kept for the setting's reads.
    ("IT manufacturing page 5's header a word short at discovery", "/c2 set sasadd=500605B000000012",
     once(dict(own_page(9, 5, IT, action=0), shortReply=page_length(IT, 9, 5) - 1)), {}),
    ("IR3 manufacturing page 5's header a word short at discovery", "/c3 set sasadd=500605B000000013",
     once(dict(own_page(9, 5, IR3, action=0), shortReply=page_length(IR3, 9, 5) - 1)), {}),
    # A header request asks the header twice, the second for its answer (discovery asks each page's
    # header once before): that answer short, a page shorter than the first gave, is asked once more.
    ("the phy show's SAS IO unit page 0 header at its answer", "/c2/pall show",
     once(dict(own_page(15, 0, IT, action=0, ext=0x10), shortReply=8), after=2), {}),
    ("the IR3 phy show's SAS IO unit page 0 header at its answer", "/c3/pall show",
     once(dict(own_page(15, 0, IR3, action=0, ext=0x10), shortReply=8), after=2), {}),
    ("the IT setting's own header at its answer", "/c2 set sasadd=500605B000000012",
     once(dict(own_page(9, 5, IT, action=0), shortReply=8), after=2), {}),
    ("the IR3 setting's own header at its answer", "/c3 set sasadd=500605B000000013",
     once(dict(MFG5, action=0, shortReply=8), after=2), {}),
    # The IR3 library asks a page's header once more right before it writes the page: after the
    # setting's header request (two), its read's exchange and its write's own.
    ("IR3 manufacturing page 5's header before its write, refused", "/c3 set sasadd=500605B000000013",
     once(dict(MFG5, action=0, iocStatus=INVALID_FIELD), after=5), {}),
    ("IR3 manufacturing page 5's header before its write, short", "/c3 set sasadd=500605B000000013",
     once(dict(MFG5, action=0, shortReply=8), after=5), {}),
    ("IR3 manufacturing page 0's header before its write", "/c3 set tracernumber=NEWTRACER",
     once(dict(own_page(9, 0, IR3, action=0), iocStatus=INVALID_FIELD), after=4), {}),
    # The boot drive writes BIOS page 2 twice, each after its header request, read and exchange.
    ("IR3 BIOS page 2's header before its second write", "/c3/e0/s0 set bootdrive=on",
     once(dict(own_page(2, 2, IR3, action=0), iocStatus=INVALID_FIELD), after=5), {}),
] + device_cache_reads(IT, "/c2/e0/s0 start locate") + device_cache_reads(IR3, "/c3/e0/s3 start locate")


_plain_traces = {}


def request_key(line):
    """The members a fault rule names an MPI request of a driver trace line by: a page by its type,
    number and extended type, a SCSI request by its operation and page code; None for the others."""
    page = re.search(r" page=(\d+)\.(\d+) ext=(\d+)", line)
    if page:
        kind, number, ext = map(int, page.groups())
        return (("pageType", kind), ("pageNumber", number)) + ((("extType", ext),) if kind == 15 else ())
    scsi = re.search(r" cdb=([0-9a-f]{2})[0-9a-f]{2}([0-9a-f]{2})", line)
    if scsi:
        return (("scsiOpcode", int(scsi.group(1), 16)), ("pageCode", int(scsi.group(2), 16)))
    return None


def plain_trace(line):
    """The driver trace of `line` without a rule, one for every case that reads it."""
    if line not in _plain_traces:
        _plain_traces[line] = sh.run_driven((line + " J").split(), state=RAID_HOST, driver=dict(DRIVER, faults=[]))[2]
    return _plain_traces[line]


def rule_requests(trace, rule):
    """The actions (None for a SCSI read), in trace order, of the driver trace's requests to the
    rule's adapter of the page or SCSI read the rule names."""
    handle = 1 + [a["ioc"] for a in DRIVER["adapters"]].index(rule["ioc"])
    actions = []
    for line in trace:
        key = request_key(line)
        if key is None or not re.search(r" mpi handle=%d " % handle, line):
            continue
        if all(rule.get(member) == value for member, value in key):
            action = re.search(r" action=(\d+)", line)
            actions.append(int(action.group(1)) if action else None)
    return actions


def page_requests(trace, rule):
    """Those requests counted by action."""
    return collections.Counter(rule_requests(trace, rule))


def met_action(trace, rule):
    """The action of the request the rule meets in the trace of a run without it: the first after
    the `after` of those it matches (of the rule's own action, where it names one)."""
    actions = [a for a in rule_requests(trace, rule) if "action" not in rule or a == rule["action"]]
    return actions[rule.get("after", 0)]


class OnceMore(e2ecase.Case):
    answers_held = True
    shards = 3

    @e2ecase.cases(ONCE, key=lambda row: row[0])
    def test_a_page_short_or_refused_once_costs_nothing(self, _read, line, rule, also):
        r, _, trace = sh.run_driven((line + " J").split(), state=RAID_HOST, driver=dict(DRIVER, faults=[rule]))
        expect("exit and status", (r.code, status(r)["Status"]), (0, "Success"))
        expect("the answer without the rule", answer(r), answer(plain(line)))
        # Nor does it cost requests: the request it failed is asked once more, and nothing else
        # is. Each request of the page (a header, a read of one copy, a write) goes as often as
        # without the rule, but the one of the failed request's action: once more (and those the
        # short answer spoiled).
        asked, before = page_requests(trace, rule), page_requests(plain_trace(line), rule)
        want = collections.Counter(also)
        want[met_action(plain_trace(line), rule)] += 1
        more = {action: asked[action] - before[action] for action in set(asked) | set(before) | set(want)}
        expect("the page's requests: the failed one once more, none beyond it (%s without the rule)" % dict(before),
               more, {action: want[action] for action in more})

    def test_a_settings_first_request_failed_once_by_the_driver_costs_nothing(self):
        # The first request after discovery is the setting's own header request of the page.
        for ioc, line in ((IT, "/c2 set sasadd=500605B000000012"), (IR3, "/c3 set sasadd=500605B000000013")):
            with self.subTest(line):
                request = {"request": "mpi", "ioc": ioc, "errno": 5}
                r = run(line, once(request, after=discovered(request)))
                expect("exit and status", (r.code, status(r)["Status"]), (0, "Success"))
                expect("the answer without the rule", answer(r), answer(plain(line)))

    def test_ioc_page_6_refused_once_answers_as_refused_always(self):
        # The page's "not there" is read once: the adapter takes the mode of a missing page 6, and keeps it.
        page6 = own_page(1, 6, IR3, action=1)
        for line in ("/c3 set sasadd=500605B000000013", "/c3 show all"):
            with self.subTest(line):
                r = run(line, once(page6))
                expect("exit and status", (r.code, status(r)["Status"]), (0, "Success"))
                expect("the answer of the page refused always", answer(r), answer(run(line, page6)))

    def test_an_unread_controller_record_shows_no_value_and_its_failure_is_named(self):
        # IOC page 0 short from the show's own read on: the controller record cannot be read.
        r = run("/c3 show", dict(own_page(1, 0, IR3), shortReply=8, after=FOUND))
        expect("exit", r.code, 0x4045 & 0xFF)
        expect("failure rows", [row["ErrMsg"] for row in status(r)["Detailed Status"]],
               ["Failed to get Ctrl info", "Failed to get PD Info"])
        data = r.json()["Controllers"][0]["Response Data"]
        for label in ("Product Name", "Serial Number", "SAS Address", "Vendor Id", "Device Id", "SubVendor Id",
                      "SubDevice Id"):
            expect("%s left out" % label, label in data, False)
        expect("the board's own page is read", data.get("Board Name"), "QX 9600-8i IR")



def sbr_driver():
    """The driver host with manufacturing page 2 on both adapters, its current copy apart from the
    stored one, so that `set sbr` writes the page."""
    d = copy.deepcopy(DRIVER)
    stored = bytes([0, 4, 2, 9]) + bytes(range(1, 13))
    for adapter in d["adapters"]:
        entry = base.page(9, 2, stored[:8] + b"\xff" * 8, attributes=0x20)
        entry["nvram"] = stored.hex()
        adapter["pages"].append(entry)
    return d


SBR_DRIVER = sbr_driver()
# The adapters' property commands on both roads (the host trace buffer on the IT adapter only),
# each with the host it runs on.
PROPERTY_COMMANDS = [("%s %s" % (ctrl, words.format(address=0x10 + ioc)), host)
                     for ctrl, ioc in (("/c2", IT), ("/c3", IR3))
                     for words, host, it_only in (
                         ("show sasadd", DRIVER, False), ("show tracernumber", DRIVER, False),
                         ("show boardname", DRIVER, False), ("show assemblynumber", DRIVER, False),
                         ("show vpd", DRIVER, False),
                         ("show htbparams", DRIVER, True), ("set sasadd=500605B0000000{address:02X}", DRIVER, False),
                         ("set tracernumber=NEWTRACER", DRIVER, False),
                         ("set assemblynumber=NEWASSEMBLY", DRIVER, False),
                         ("set sbr", SBR_DRIVER, False),
                         ("set htbparams maxsize=256 minsize=0 decrementsize=16", DRIVER, True),
                         ("set htbparams=off", DRIVER, True))
                     if ioc == IT or not it_only]
# The reads the program names, by page type (an extended page by its extended type).
PAGE_NAMES = {0: "IO unit", 1: "IOC", 2: "BIOS", 9: "manufacturing", 0x10: "SAS IO unit"}

_numbering = {}


def numbering_trace(driver):
    """The driver trace of discovery and numbering on that host: a plain `show ctrlcount`'s."""
    if id(driver) not in _numbering:
        _numbering[id(driver)] = sh.run_driven(["show", "ctrlcount", "J"], state=RAID_HOST,
                                               driver=dict(driver, faults=[]))[2]
    return _numbering[id(driver)]


def command_pages(trace, driver, ioc):
    """The configuration pages the command asks the adapter for after numbering, in the order first
    asked: ((page type, number, extended type), the action of its first request that is not a
    header request, or None)."""
    numbering = numbering_trace(driver)
    start = 0
    while start < min(len(trace), len(numbering)) and trace[start] == numbering[start]:
        start += 1
    found = collections.OrderedDict()
    for line in trace[start:]:
        m = re.search(r" mpi handle=(\d+) function=0x04 action=(\d+) page=(\d+)\.(\d+) ext=(\d+) ", line)
        if not m or int(m.group(1)) != ioc + 1:
            continue
        key = (int(m.group(3)), int(m.group(4)), int(m.group(5)))
        action = int(m.group(2))
        if found.get(key) is None:
            found[key] = action if action != 0 else None
    return list(found.items())


def adapter_pages(driver, ioc):
    """The adapter's pages in a driver host (a state file's name, or the host itself)."""
    if isinstance(driver, str):
        with open(driver) as f:
            driver = json.load(f)
    return next(a for a in driver["adapters"] if a["ioc"] == ioc)["pages"]


class PropertyPages(base.HostCase):
    """Each configuration page a property command of an adapter asks for after numbering, taken
    from the command's own trace, with the page's header short from then on, every request of it
    short, or its read refused: a show shows no value of the page and fails, naming the read ("the
    manufacturing page 5 read of controller 2 failed with status 0x4045", exit 69, for a page that
    stays short); a set writes nothing and fails, saying what came back short (exit 255) or naming
    the read that failed. None answers busy. Only a short header whose length the read does not
    take (a library that knows the page's length already) may leave the page whole: the command
    then answers and writes as without the rule. A command added to the table joins with its
    pages."""

    shards = 4

    @e2ecase.cases(PROPERTY_COMMANDS, key=lambda row: row[0])
    def test_a_page_that_stays_short_or_fails_is_no_value_and_names_its_read(self, line, driver):
        ioc = IR3 if line.startswith("/c3") else IT
        number, words = 2 + ioc, (line + " J").split()
        plain_host = self.host(driver)
        plain = plain_host.run(*words)
        expect("without a rule", (plain.code, status(plain)["Status"]), (0, "Success"))
        pages = command_pages(plain.trace, driver, ioc)
        check("the command asks for a page", pages, "\n".join(plain.trace[-10:]))
        setting = words[1] == "set"
        for (kind, page_number, ext), read_action in pages:
            check("a page of a known name", kind in PAGE_NAMES, str(kind))
            request = own_page(kind, page_number, ioc, ext=ext if kind == 15 else None)
            modes = [("header short", dict(request, action=0, shortReply=8)),
                     ("read refused", dict(request, iocStatus=INVALID_FIELD,
                                           **({} if read_action is None else {"action": read_action})))]
            # SBR takes its page's two copies whole, as long as their header gives them: cut alike
            # with their header, they are a shorter page to it.
            if line.split()[-1] != "sbr":
                modes.append(("every request short", dict(request, shortReply=8)))
            for mode, rule in modes:
                name = "%s %d: %s" % (PAGE_NAMES[kind], page_number, mode)
                h = self.host(dict(driver, faults=[dict(rule, after=discovered(rule, driver))]))
                r = h.run(*words)
                s = status(r)
                check(name + ": no busy answer", r.code != 250 and "busy" not in s["Description"], r.stdout[-800:])
                read = "the %s page %d read of controller %d failed with status 0x" % (PAGE_NAMES[kind],
                                                                                       page_number, number)
                if mode == "header short" and s["Status"] == "Success":
                    expect(name + ": the answer without the rule", answer(r), answer(plain))
                    expect(name + ": written as without the rule", adapter_pages(h.driver, ioc),
                           adapter_pages(plain_host.driver, ioc))
                    continue
                if setting:
                    expect(name + ": nothing written", adapter_pages(h.driver, ioc), adapter_pages(driver, ioc))
                    if mode == "read refused":
                        check(name + ": the read named", (s["Status"], r.code != 0, s["Description"][:len(read)])
                              == ("Failure", True, read), json.dumps(s) + " exit %d" % r.code)
                    else:
                        expect(name + ": status and exit", (s["Status"], r.code), ("Failure", 255))
                        check(name + ": what came back short", s["Description"] in [
                            short_text(what, page_number) for what in ("header", "current copy", "NVRAM copy")],
                              s["Description"])
                    continue
                data = r.json()["Controllers"][0].get("Response Data", {})
                rows = data.get("Controller Properties", []) + s.get("Detailed Status", [])
                expect(name + ": no value shown", [row for row in rows if row.get("Status") != "Failed"], [])
                # The VPD's lines are its text: none of them is shown.
                expect(name + ": no VPD line", [t for t in data.get("Text", []) if " : " in t], [])
                if mode == "read refused":
                    check(name + ": the read named", (s["Status"], r.code != 0, s["Description"][:len(read)])
                          == ("Failure", True, read), json.dumps(s) + " exit %d" % r.code)
                else:
                    expect(name + ": status, exit and description", (s["Status"], r.code, s["Description"]),
                           ("Failure", 0x45, read + "4045"))


if __name__ == "__main__":
    e2ecase.main()
