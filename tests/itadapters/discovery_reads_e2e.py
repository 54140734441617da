#!/usr/bin/env python3
"""An IT or IR3 adapter whose discovery read fails or stays short keeps its number: every command
for it fails with that read's status, and every command for an adapter after it fails with "the
controller numbers are uncertain: ..." and sends nothing, so that no command meant for one adapter
reaches the next one. A read that fails or is short once is read again and costs nothing. Real
binary on the frozen built-in hosts (/c0 and /c1 RAID controllers, the IT adapter /c2, the IR3
adapter /c3) with a second IR3 adapter, /c4, and an IT adapter whose event mask differs from the
IT library's, so that the library enables its events at start. The RAID controllers start no
scheduled operation of their own during a run: they only come first in the numbers."""

import copy
import functools
import json
import os
import shutil

import e2ecase
from e2ecase import expect, check
import builtin_hosts
import simhost as sh
import system_overview

IT, IR3, SECOND_IR3 = 0, 1, 2
# The adapters' numbers: the RAID controllers come first.
NUMBER = {IT: 2, IR3: 3, SECOND_IR3: 4}
SHORT, REFUSED, DRIVER_FAILED = 0x4045, 0x4022, 0x8017


def driver():
    d = builtin_hosts.builtin_2026_driver()
    d["driver"]["sleepPerMille"] = 0
    d["adapters"][IT]["eventMask"] = [1, 0, 0, 0]
    second = copy.deepcopy(d["adapters"][IR3])
    second.update({"ioc": SECOND_IR3, "hostNumber": second["hostNumber"] + 5})
    second["pci"]["bus"] = 9
    d["adapters"].append(second)
    return d


DRIVER = driver()
# The frozen RAID host without its schedules' next starts.
RAID_HOST = sh.without_schedules(builtin_hosts.builtin_2026_host())

# (road, the driver's rule, the adapter whose read fails, the read standard error names, its status)
RULES = [
    ("manufacturing page 5 short", {"pageType": 9, "pageNumber": 5, "ioc": IT, "shortReply": 8}, IT,
     "manufacturing page 5 read", SHORT),
    ("IOC page 0 short", {"pageType": 1, "pageNumber": 0, "ioc": IT, "shortReply": 0}, IT, "IOC page 0 read", SHORT),
    ("IOC page 0 refused", {"pageType": 1, "pageNumber": 0, "ioc": IT, "iocStatus": 34}, IT, "IOC page 0 read",
     REFUSED),
    # The board name comes with the page: without it the record cannot tell page 0 from page 5.
    ("manufacturing page 0 refused", {"pageType": 9, "pageNumber": 0, "ioc": IT, "action": 1}, IT,
     "manufacturing page 0 or 5 read", REFUSED),
    ("event query", {"request": "query", "ioc": IT, "errno": 5}, IT, "event registration", DRIVER_FAILED),
    ("event report", {"request": "report", "ioc": IT, "errno": 5}, IT, "event registration", DRIVER_FAILED),
    ("IOC log page 0", {"pageType": 15, "extType": 20, "pageNumber": 0, "ioc": IT}, IT, "event registration",
     REFUSED),
    ("event enable", {"request": "enable", "ioc": IT, "errno": 5}, IT, "event registration", DRIVER_FAILED),
    ("IR3 PCI information", {"request": "pci", "ioc": IR3, "errno": 5}, IR3, "PCI information read", DRIVER_FAILED),
]


def sas_address(ioc):
    return "500605B0000000%02X" % (0x10 + ioc)


def run(line, rule=None, once=False):
    """A J run on the driver host with the rule (firing once or always): (Run, the adapters' pages
    after it, the driver's trace)."""
    rules = [] if rule is None else [dict(rule, count=1) if once else rule]
    r, work = sh.run_kept((line + " J").split(), state=RAID_HOST, driver=dict(DRIVER, faults=rules))
    try:
        with open(os.path.join(work, "driver.json")) as f:
            pages = [a["pages"] for a in json.load(f)["adapters"]]
        with open(os.path.join(work, "driver-trace.txt")) as f:
            trace = f.read()
    finally:
        shutil.rmtree(work)
    return r, pages, trace


BEFORE = [a["pages"] for a in DRIVER["adapters"]]


def changed(pages):
    """The adapters (by ioc) whose pages the run changed."""
    return [DRIVER["adapters"][i]["ioc"] for i, (was, now) in enumerate(zip(BEFORE, pages)) if was != now]


@functools.lru_cache(maxsize=None)
def plain_run(line):
    """The run of `line` without a rule, once per process."""
    return run(line)[0]


def status(r):
    return r.json()["Controllers"][0]["Command Status"]


def failure_text(read, number, code):
    return "the %s of controller %d failed with status 0x%x" % (read, number, code)


def write(ioc):
    return "/c%d set sasadd=%s" % (NUMBER[ioc], sas_address(ioc))


class DiscoveryReads(e2ecase.Case):
    shards = 8

    @e2ecase.cases(RULES, key=lambda row: row[0])
    def test_a_read_that_fails_once_costs_nothing(self, _road, rule, _failed, _read, _code):
        for ioc in NUMBER:
            r, pages, _ = run(write(ioc), rule, once=True)
            expect("%s: answer" % write(ioc), (r.code, status(r)["Status"]), (0, "Success"))
            expect("%s: the adapter named changes, no other" % write(ioc), changed(pages), [ioc])

    @e2ecase.cases(RULES, key=lambda row: row[0])
    def test_a_read_that_always_fails_keeps_the_number_and_no_later_adapter_is_reached(self, _road, rule, failed,
                                                                                        read, code):
        text = failure_text(read, NUMBER[failed], code)
        for ioc in NUMBER:
            line = write(ioc)
            r, pages, trace = run(line, rule, once=False)
            if NUMBER[ioc] < NUMBER[failed]:
                expect("%s: answer" % line, (r.code, status(r)["Status"]), (0, "Success"))
                expect("%s: the adapter named changes, no other" % line, changed(pages), [ioc])
                continue
            own = NUMBER[ioc] == NUMBER[failed]
            expect("%s: answer" % line, (status(r)["Status"], status(r)["Description"], status(r)["Controller"]),
                   ("Failure", text if own else "the controller numbers are uncertain: " + text, NUMBER[ioc]))
            expect("%s: exit, the status's low byte" % line, r.code, code & 0xFF)
            expect("%s: no adapter changes" % line, changed(pages), [])
            check("%s: standard error names the adapter, the read and the status" % line,
                  "Controller %d: the %s failed with status 0x%x; its commands fail" % (NUMBER[failed], read, code)
                  in r.stderr, r.stderr)
            if not own:
                expect("%s: standard error says why, once" % line, r.stderr.count(
                    "Controllers %d and after: the controller numbers are uncertain" % (NUMBER[failed] + 1)), 1)
            # A show of the same adapter asks the driver exactly as much: what the driver saw is
            # the discovery, nothing of the command.
            _, _, shown = run("/c%d show" % NUMBER[ioc], rule, once=False)
            expect("%s: the driver saw the discovery only" % line, trace == shown, True)

    @e2ecase.cases(RULES, key=lambda row: row[0])
    def test_the_system_reports_list_every_adapter_at_its_number(self, _road, rule, failed, read, code):
        r, _, discovery = run("show ctrlcount", rule, once=False)
        data = r.json()["Controllers"][0]["Response Data"]
        expect("show ctrlcount", (data["Controller Count"], r.code), (5, 0))
        for line in ("show", "show all"):
            r, _, trace = run(line, rule, once=False)
            system_overview.check_overview(line, r, plain_run(line), NUMBER[failed], read, code, "0x%x" % code)
            if failed == IT:
                # Every adapter is the failed one or after it.
                expect(line + ": the driver saw the discovery only", trace == discovery, True)

    def test_without_a_rule_each_write_reaches_its_adapter(self):
        # What the tables guard against: each write changes the adapter of its number.
        for ioc in NUMBER:
            r, pages, _ = run(write(ioc))
            expect("%s: answer" % write(ioc), (r.code, changed(pages)), (0, [ioc]))


# The explorer's lines of the IT adapter, in their order.
EXPLORER = "QxItControllerExplorer::explore - "


class ExplorerLog(e2ecase.Case):
    def lines(self, faults):
        r, work = sh.run_kept(["show", "J"], state=RAID_HOST, driver=dict(builtin_hosts.builtin_2026_driver(),
                                                                          faults=faults))
        try:
            with open(os.path.join(work, "ravcli.log")) as f:
                text = f.read()
        finally:
            shutil.rmtree(work)
        lines = [line.split(EXPLORER, 1)[1].rstrip() for line in text.splitlines() if EXPLORER in line]
        start = lines.index("Controller count index:0")
        return r, lines[start:lines.index("Adapter is good") + 1]

    def test_each_request_is_logged_before_it_is_sent_and_the_location_only_once_read(self):
        # Without its location the adapter is listed, and the overview's own read of it fails too.
        for faults, location, code, exit_code in (([], ["Domain:0 Bus:5 device:0 Function:0"], "0x0", 0),
                                                  ([{"request": "pci", "ioc": IT, "errno": 5}], [], "0x8017", 0x17)):
            r, lines = self.lines(faults)
            expect("%s: exit" % faults, r.code, exit_code)
            (row, _) = r.json()["Controllers"][0]["Response Data"]["IT System Overview"]
            expect("%s: a PCI address only where it was read" % faults, "PCI Address" in row, not exit_code)
            expect("%s: lines" % faults, lines, [
                "Controller count index:0",
                "Issuing QX_GET_PCI_INFO to QXIT",
                "Issuing QX_GET_PCI_INFO to QXIT - retCode:%s" % code,
            ] + location + [
                "Issuing QX_GET_CTRL_INFO to QXIT",
                "Issuing QX_GET_CTRL_INFO to QXIT - retCode:0x0",
                "Adapter is good",
            ])


if __name__ == "__main__":
    e2ecase.main()
