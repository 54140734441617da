#!/usr/bin/env python3
"""The system reports (`show`, `show all`, `show ctrlcount`, `/call show`) on a busy controller, on
the built-in hosts (two RAID controllers, the IT and the IR3 adapter), by the rule every command
goes by once the controllers are numbered.

Reads: each distinct read of a report's plain run after numbering (a RAID packet told by its type,
command, controller and opcode; an adapter's MPI requests after those of discovery) answers busy
from its first place on and from its last place on ("always"), and busy at its first and its last
place only ("once"). Always: the report answers busy (250) with the rows of the other controllers as
without the rule and no row of the busy one, nor a drive of it that needs attention. Once: the
answer is that of the plain run, and a RAID read is asked once more and no other packet is sent (the
trace is the plain one with the one busy packet added). `show all` is swept for the reads `show`
does not make.

Numbering: a controller busy when it is numbered leaves the controllers before it as they are: the
reports list their rows and answer busy with no controller count, `show ctrlcount` answers busy with
no count, `/call show` gives their entries and one busy entry naming the busy controller, and
standard error names the busy controller once."""

import json
import os
import re
import shutil

import builtin_hosts
import e2ecase
from e2ecase import expect, check
import simhost as sh

BUSY_TEXT = "At least one controller is busy, try after sometime"

HOST = sh.without_schedules(builtin_hosts.builtin_2026_host())
HOST["simClock"] = {"step": 0}
DRIVER = builtin_hosts.builtin_2026_driver()
DRIVER["driver"]["sleepPerMille"] = 0
# The adapters' numbers after the two RAID controllers.
ADAPTER_NUMBER = {a["ioc"]: 2 + n for n, a in enumerate(DRIVER["adapters"])}
TABLES = ("System Overview", "IT System Overview")
LIBRARY_LIFE = {"0.0", "0.9"}
REQUEST = re.compile(r"mgmt callback \d+ (\w+) handle=(\d+)(.*) ok$")
CLOCK = re.compile(r'("(?:System Time|Current System Date/time|Controller Time)"\s*:\s*)"[^"]*"')
SHARDS = 4


def run(line, rules=(), driver_rules=(), form=" J"):
    """A J run (a text run with `form` ""): (Run, the driver trace)."""
    r, _, trace = sh.run_driven((line + form).split(), state=dict(HOST, faults=list(rules)),
                                driver=dict(DRIVER, faults=list(driver_rules)))
    return r, trace


_plain = {}


def plain(line):
    if line not in _plain:
        _plain[line] = run(line)
    return _plain[line]


def masked(r):
    return r.code, CLOCK.sub(r'\1""', r.stdout)


def ioc_of(handle):
    return DRIVER["adapters"][handle - 1]["ioc"]


def mpi_requests(trace, ioc):
    return [line for line in trace if REQUEST.match(line) and REQUEST.match(line).group(1) == "mpi"
            and ioc_of(int(REQUEST.match(line).group(2))) == ioc]


def key_of(packet):
    """A RAID packet's rule: its type, command, controller and opcode."""
    kind, cmd = (int(x) for x in packet["packet"].split("."))
    rule = {"type": kind, "cmd": cmd, "ctrl": int(packet["ctrl"])}
    if "opcode" in packet:
        rule["opcode"] = int(packet["opcode"], 16)
    return rule


def matches(rule, packet):
    return key_of(packet) == rule


def raid_reads(line):
    """(rule, the first and the last place of the read after numbering, as `after` values) for each
    distinct RAID read of the plain run of `line`."""
    numbered = len(plain("show ctrlcount")[0].packets()) - 1
    packets = plain(line)[0].packets()
    check("%s: the numbering reads come first" % line, packets[:numbered] == plain("show ctrlcount")[0].packets()[:-1])
    found = {}
    for p in packets[numbered:]:
        if p["packet"] in LIBRARY_LIFE:
            continue
        rule = key_of(p)
        key = json.dumps(rule, sort_keys=True)
        if key not in found:
            before = sum(1 for q in packets[:numbered] if matches(rule, q))
            found[key] = [rule, before, before]
        found[key][2] += 1
    return [(rule, first, last - 1) for rule, first, last in found.values()]


def driver_reads(line):
    """(ioc, the first and the last place of its MPI requests after discovery) for each adapter."""
    _, count_trace = plain("show ctrlcount")
    _, trace = plain(line)
    reads = []
    for ioc in sorted(ADAPTER_NUMBER):
        numbered, asked = len(mpi_requests(count_trace, ioc)), len(mpi_requests(trace, ioc))
        if asked > numbered:
            reads.append((ioc, numbered, asked - 1))
    return reads


def rows_of(line, swept):
    """(name, RAID rules, driver rules, mode, the busy controller) for the reads of `line` not in
    `swept`, which takes them."""
    rows = []
    for rule, first, last in raid_reads(line):
        key = json.dumps(rule, sort_keys=True)
        if key in swept:
            continue
        swept.add(key)
        text = "%d.%d ctrl %d%s" % (rule["type"], rule["cmd"], rule["ctrl"],
                                    " opcode 0x%08X" % rule["opcode"] if "opcode" in rule else "")
        for at in sorted({first, last}):
            busy = dict(rule, status=sh.BUSY, after=at)
            rows.append(("%s: %s always from %d" % (line, text, at), [busy], [], "always", rule["ctrl"]))
            rows.append(("%s: %s once at %d" % (line, text, at), [dict(busy, count=1)], [], "once", rule["ctrl"]))
    for ioc, first, last in driver_reads(line):
        key = "ioc %d" % ioc
        if key in swept:
            continue
        swept.add(key)
        for at in sorted({first, last}):
            busy = {"request": "mpi", "ioc": ioc, "errno": 11, "after": at}
            number = ADAPTER_NUMBER[ioc]
            rows.append(("%s: ioc %d mpi always from %d" % (line, ioc, at), [], [busy], "always", number))
        rows.append(("%s: ioc %d mpi once at %d" % (line, ioc, first), [],
                     [{"request": "mpi", "ioc": ioc, "errno": 11, "after": first, "count": 1}], "once",
                     ADAPTER_NUMBER[ioc]))
    return rows


def all_rows():
    swept = set()
    return rows_of("show", swept) + rows_of("show all", swept)


def without(data, number, row):
    """The plain report's listing without what a busy controller `number` would give: its drives that
    need attention, and its row where the read was one of the row's."""
    want = {}
    for table in TABLES:
        rows = [r for r in data.get(table, []) if r["Ctl"] != number or not row]
        if rows:
            want[table] = rows
    attention = {k: v for k, v in listed(data).get("Need Attention", {}).items() if k != "Controller %d" % number}
    if attention:
        want["Need Attention"] = attention
    return want


def listed(data):
    """The rows of a report's data; a drive that needs attention by its place and id."""
    found = {k: data[k] for k in TABLES if k in data}
    if "Need Attention" in data:
        found["Need Attention"] = {k: [(d["EID:Slt"], d["DID"]) for d in v] for k, v in data["Need Attention"].items()}
    return found


class Reads(e2ecase.Case):
    shards = SHARDS

    def setUp(self):
        self.rows = all_rows()
        check("reads of both RAID controllers and both adapters", {row[4] for row in self.rows} == {0, 1, 2, 3},
              str([row[0] for row in self.rows]))

    def sweep(self, shard):
        for name, rules, driver_rules, mode, number in self.rows[shard::SHARDS]:
            line = name.split(":")[0]
            r, _ = run(line, rules, driver_rules)
            base, _ = plain(line)
            if mode == "once":
                expect("%s: answer as without the rule" % name, masked(r), masked(base))
                if rules:
                    faulted = [l for l in r.trace if l.endswith(" fault")]
                    expect("%s: one busy packet, asked once more" % name, len(faulted), 1)
                    expect("%s: no other packet" % name, [l for l in r.trace if not l.endswith(" fault")], base.trace)
                continue
            answer = self.answer(r)
            status = answer.get("Command Status", {})
            expect("%s: busy" % name, (r.code, status.get("Status"), status.get("Description")),
                   (250, "Failure", BUSY_TEXT))
            data = answer.get("Response Data", {})
            # The reads only `show all` makes are those of the drives that need attention.
            expect("%s: the other controllers' rows, none of the busy one" % name, listed(data),
                   without(self.answer(base)["Response Data"], number, line == "show"))

    @e2ecase.cases(list(range(SHARDS)), key=lambda n: "%02d" % n)
    def test_a_busy_read_of_a_report(self, shard):
        self.sweep(shard)


# A controller busy when it is numbered: a RAID controller's information read at its detection, an
# adapter whose driver stays busy through its discovery.
NUMBERING = [
    ("RAID controller 1", [{"type": 1, "cmd": 0, "ctrl": 1, "status": sh.BUSY}], [], 1),
    ("RAID controller 1's OEM information", [{"type": 6, "cmd": 3, "ctrl": 1, "opcode": sh.OEM_INFO_GET,
                                              "status": sh.BUSY}], [], 1),
    ("RAID controller 0", [{"type": 1, "cmd": 0, "ctrl": 0, "status": sh.BUSY}], [], 0),
    ("the IR3 adapter", [], [{"request": "mpi", "ioc": 1, "errno": 11}], 3),
]


class Numbering(e2ecase.Case):
    @e2ecase.cases(NUMBERING, key=lambda row: row[0])
    def test_the_controllers_before_a_busy_one_stand(self, name, rules, driver_rules, busy):
        said = "Controller %d answered busy when it was numbered\n" % busy
        for line in ("show", "show all"):
            r, _ = run(line, rules, driver_rules)
            answer = self.answer(r)
            status = answer.get("Command Status", {})
            expect("%s: %s: busy" % (name, line), (r.code, status.get("Status"), status.get("Description")),
                   (250, "Failure", BUSY_TEXT))
            want = {}
            for key, value in listed(self.answer(plain(line)[0])["Response Data"]).items():
                if key == "Need Attention":
                    value = {k: v for k, v in value.items() if int(k.split()[1]) < busy}
                else:
                    value = [row for row in value if row["Ctl"] < busy]
                if value:
                    want[key] = value
            expect("%s: %s: the rows before the busy controller" % (name, line), listed(answer["Response Data"]), want)
            expect("%s: %s: no controller count" % (name, line),
                   ("Number of Controllers" in answer["Response Data"],
                    "Number of Controllers" in self.answer(plain(line)[0])["Response Data"]), (False, True))
            expect("%s: %s: standard error" % (name, line), r.stderr.count(said), 1)
        r, _ = run("show", rules, driver_rules, form="")
        check("%s: show, text: no controller count" % name, "Number of Controllers" not in r.stdout, r.stdout)
        r, _ = run("show ctrlcount", rules, driver_rules)
        answer = self.answer(r)
        expect("%s: show ctrlcount: busy, no count" % name,
               (r.code, answer.get("Command Status", {}).get("Description"), "Response Data" in answer),
               (250, BUSY_TEXT, False))
        r, _ = run("/call show", rules, driver_rules)
        entries = r.json()["Controllers"]
        expect("%s: /call show: an entry for each controller before the busy one, one busy entry naming it" % name,
               (r.code, len(entries), entries[-1]["Command Status"].get("Description"),
                entries[-1]["Command Status"].get("Controller")), (255, busy + 1, BUSY_TEXT, busy))
        r, _ = run("/call show", rules, driver_rules, form="")
        expect("%s: /call show, text: the busy entry names the busy controller" % name,
               (r.code, r.stdout.rstrip().splitlines()[-3:]),
               (255, ["Controller = %d" % busy, "Status = Failure", "Description = " + BUSY_TEXT]))
        for n in range(busy):
            alone = plain("/c%d show" % n)[0]
            expect("%s: /call show: /c%d's entry" % (name, n), CLOCK.sub(r'\1""', json.dumps(entries[n])),
                   CLOCK.sub(r'\1""', json.dumps(alone.json()["Controllers"][0])))
        for n in range(4):
            r, _ = run("/c%d show" % n, rules, driver_rules)
            if n < busy:
                expect("%s: /c%d show: as without the rule" % (name, n), masked(r), masked(plain("/c%d show" % n)[0]))
            else:
                expect("%s: /c%d show: busy alone" % (name, n),
                       (r.code, [e["Command Status"].get("Description") for e in r.json()["Controllers"]]),
                       (255, [BUSY_TEXT]))


if __name__ == "__main__":
    e2ecase.main()
