#!/usr/bin/env python3
"""Every request the driver sees while the adapters are discovered, failed in turn: no failed read
moves an adapter's number. The rows come from the driver trace of a plain `show ctrlcount` on the
host of discovery_reads_e2e (the IT adapter and two IR3 adapters), without RAID controllers, so that
the adapters are /c0, /c1 and /c2: each driver request (adapter information, PCI information, MPI
request, event query, enable and report) and each configuration request (page and action) of an
adapter fails always (short to nothing and to one word less than each caller of the page takes,
refused with IOC status 0x22; errno 5 and busy), and, at the first and the last place it is asked
and at every place of a request asked at most four times, once (short to nothing and refused;
errno 5 and busy) and twice (short to nothing; errno 5). The second IR3 adapter's pages are read
as the first one's: only its driver requests fail. A request added to discovery later joins the
sweep without a new row.

Each row runs `show ctrlcount` once: the count holds all three adapters, a failure is that of the
adapter the rule names, and a request failed once fails nothing. A request short or failed by the
driver once is asked again and changes no answer: under each such row one of the adapter's `show`
and `/eall show`, taken in turn over the places and failures of a request, answers as without the
rule, the clock masked (a page refused as not there is an answer a single page read takes). These
checks go to the shards grouped by adapter and command, so that a shard asks the answers without a
rule of one or two commands, each once.
Where an adapter fails in a way the shard has not seen yet, a command of each family in turn goes
to it and to the adapter after it: each is refused with the failed read, or with "the controller
numbers are uncertain", and the driver sees nothing of it, judged by the requests to that adapter
and its state against the count's run; EveryFamily sends every family after one failed adapter of
each library.

RaidRoad does the same for the RAID library's road on the built-in host (the two RAID controllers,
the IT and the IR3 adapter): each packet of the packet trace of its `show ctrlcount` between the
library's start and its exit (type, command, controller, opcode) answers busy, status 1 and short,
always from its first place and once at its first and its last place. Each row's count says which
controller fails or is busy (always: busy or short is busy at numbering, status 1 a failure, and
the controller list refused whatever fails it), and a VD delete or a write, a download and a
locate, one of them for each controller in turn, reach the controller named or none, judged by
every controller's state (RAID host and driver) against the count's run."""

import functools
import json
import os
import re
import shutil
import subprocess
import sys

import builtin_hosts
import e2ecase
from e2ecase import expect, check
import simhost as sh
import discovery_reads_e2e as reads
import page_needs

IT, IR3, SECOND_IR3 = reads.IT, reads.IR3, reads.SECOND_IR3
HOST = {"version": 2, "controllers": []}
NUMBER = {IT: 0, IR3: 1, SECOND_IR3: 2}
LIBRARY = {IT: "it", IR3: "ir3", SECOND_IR3: "ir3"}
DRIVER = reads.DRIVER
SHARDS = 36

REQUEST = re.compile(r"mgmt callback \d+ (\w+) handle=(\d+)(.*) ok$")
PAGE = re.compile(r" function=0x04 action=(\d+) page=(\d+)\.(\d+) ext=(\d+)")
FAILED = re.compile(r"Controller (\d+): the (.+?) failed with status (0x[0-9a-f]+); its commands fail")
UNCERTAIN = re.compile(r"Controllers (\d+) and after: the controller numbers are uncertain")

ONCE, TWICE, ALWAYS = "once", "twice", "always"
# The commands whose answers a request failed once leaves as they are, for the adapter it reaches.
ANSWERS = ["/c%d show", "/c%d/eall show"]
BUSY = "At least one controller is busy, try after sometime"


def run(line, rule=None):
    """A J run on the sweep host: (Run, the adapters of the driver state after it, the trace)."""
    r, driver, trace = sh.run_driven((line + " J").split(), state=HOST,
                                     driver=dict(DRIVER, faults=[rule] if rule else []))
    return r, driver["adapters"], trace


def ioc_of(handle):
    """The adapter a management handle reaches: minor version n, adapter n."""
    return DRIVER["adapters"][handle - 1]["ioc"]


def requests(trace):
    """The driver requests of a trace in order: (ioc, the request rule, the page rule or None)."""
    found = []
    for line in trace:
        m = REQUEST.match(line)
        if not m:
            continue
        ioc = ioc_of(int(m.group(2)))
        page = None
        p = PAGE.match(m.group(3))
        if p:
            action, kind, number, ext = (int(x) for x in p.groups())
            page = {"pageType": kind, "pageNumber": number, "action": action, "ioc": ioc}
            if kind == 15:
                page["extType"] = ext
        found.append((ioc, {"request": m.group(1), "ioc": ioc}, page))
    return found


def places(count):
    """Where a request asked `count` times is failed: its first and last place, every place of one
    asked at most four times."""
    return sorted(set(range(count)) if count <= 4 else {0, count - 1})


def faults(rule, ioc):
    """The failures of a request: short to nothing and to one word less than each caller of the page
    takes, refused, for a page; errno 5 and busy for a driver request."""
    if "pageType" not in rule:
        return [("errno 5", {"errno": 5}), ("busy", {"errno": 11})]
    shown = [("short 0", {"shortReply": 0})]
    for need in page_needs.needs(LIBRARY[ioc], rule["pageType"], rule.get("extType", 0), rule["pageNumber"]):
        shown.append(("short %d" % (need - 1), {"shortReply": need - 1}))
    return shown + [("refused", {"iocStatus": 0x22})]


def key_text(rule):
    if "pageType" in rule:
        page = "%d.%d" % (rule["pageType"], rule["pageNumber"])
        if "extType" in rule:
            page += "/%d" % rule["extType"]
        return "ioc%d page %s action %d" % (rule["ioc"], page, rule["action"])
    return "ioc%d %s" % (rule["ioc"], rule["request"])


def rows_of(trace):
    """(name, rule, mode, the command a once row's answer is judged by or None) for every request of
    the trace, in one fixed order."""
    asked = {}
    for ioc, request, page in requests(trace):
        for rule in (request, page):
            if rule is not None:
                asked.setdefault(json.dumps(rule, sort_keys=True), [rule, 0])[1] += 1
    rows = []
    for r, (rule, count) in enumerate(asked[k] for k in sorted(asked)):
        # The second IR3 adapter reads its pages as the first does: only its driver requests fail.
        if "pageType" in rule and rule["ioc"] == SECOND_IR3:
            continue
        kinds = faults(rule, rule["ioc"])
        for kind, fault in kinds:
            rows.append(("%s %s always" % (key_text(rule), kind), dict(rule, **fault), ALWAYS, None))
        # Once: short to nothing and refused, or errno 5 and busy; twice: short, or errno 5.
        for p, at in enumerate(places(count)):
            for k, (kind, fault) in enumerate((kinds[0], kinds[-1])):
                # "Not there" is an answer; a short or failed request is asked again and changes
                # nothing: one of the adapter's commands, in turn, tells.
                answer = None if "iocStatus" in fault else ANSWERS[(r + p + k) % len(ANSWERS)]
                rows.append(("%s %s once at %d" % (key_text(rule), kind, at),
                             dict(rule, after=at, count=1, **fault), ONCE, answer))
            kind, fault = kinds[0]
            rows.append(("%s %s twice at %d" % (key_text(rule), kind, at), dict(rule, after=at, count=2, **fault),
                         TWICE, None))
    return rows


# One command of every family the adapters take; each row with a failed adapter sends the next.
IMAGES = {}


def image(ioc):
    return image_of(LIBRARY[ioc])


def image_of(kind):
    if kind not in IMAGES:
        path = os.path.join(sh.scratch_dir("ravcli-sweep-"), kind + ".rom")
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "make_fw_image.py")
        subprocess.run([sys.executable, "-S", script, kind, path], check=True, capture_output=True)
        IMAGES[kind] = path
    return IMAGES[kind]


FAMILIES = [
    ("download", lambda n, ioc: "/c%d download file=%s" % (n, image(ioc))),
    ("start", lambda n, ioc: "/c%d/e0/s0 start locate" % n),
    ("stop", lambda n, ioc: "/c%d/e0/s0 stop locate" % n),
    ("delete", lambda n, ioc: "/c%d delete events" % n),
    ("get", lambda n, ioc: "/c%d get nvdata file=nvdata.bin" % n),
    ("set", lambda n, ioc: "/c%d set sasadd=%s" % (n, reads.sas_address(ioc))),
    ("restart", lambda n, ioc: "/c%d restart" % n),
    ("show", lambda n, ioc: "/c%d show" % n),
]

IOC_AT = {number: ioc for ioc, number in NUMBER.items()}

CLOCK = re.compile(r'("(?:System Time|Current System Date/time)"\s*:\s*)"[^"]*"')


def masked(r):
    """A run's exit status and its answer with the clock fields emptied."""
    return r.code, CLOCK.sub(r'\1""', r.stdout)


@functools.lru_cache(maxsize=None)
def plain(line):
    """The masked answer of `line` without a rule, once per process."""
    return masked(run(line)[0])


def handle_lines(trace, ioc):
    return [line for line in trace if REQUEST.match(line) and ioc_of(int(REQUEST.match(line).group(2))) == ioc]


ASKED = re.compile(r"mgmt callback \d+ \w+ handle=(\d+)")


def cut_at_numbering(trace, ioc):
    """Discovery's requests up to the end of the numbering of the adapter answered busy: the
    trace up to that adapter's last request, whatever its answer."""
    asked = [i for i, line in enumerate(trace) if ASKED.match(line) and ioc_of(int(ASKED.match(line).group(1))) == ioc]
    return trace[:asked[-1] + 1]


class SweepCase(e2ecase.Case):
    """The checks of a row."""
    answers_held = True

    def check_count(self, name, rule, mode):
        r, adapters, trace = run("show ctrlcount", rule)
        if r.code == 250:
            # An adapter whose driver stays busy is busy when it is numbered: the system command
            # answers busy alone, and so does every command for it and for the adapters after it.
            description = r.json()["Controllers"][0]["Command Status"].get("Description")
            expect("%s: busy at discovery" % name, (mode, rule.get("errno"), description), (ALWAYS, 11, BUSY))
            return NUMBER[rule["ioc"]], None, 0xFF, adapters, trace
        expect("%s: count and exit" % name, (r.json()["Controllers"][0]["Response Data"]["Controller Count"], r.code),
               (3, 0))
        failed = FAILED.findall(r.stderr)
        uncertain = UNCERTAIN.findall(r.stderr)
        if mode == ONCE:
            expect("%s: nothing fails" % name, failed, [])
            return None
        own = NUMBER[rule["ioc"]]
        expect("%s: only the adapter the rule names fails" % name, [int(n) for n, _, _ in failed][:1] in ([], [own]),
               True)
        expect("%s: one failure" % name, len(failed) <= 1, True)
        if not failed:
            return None
        expect("%s: the numbers after it are uncertain" % name, uncertain, [str(own + 1)] if own + 1 < 3 else [])
        _, read, status = failed[0]
        return own, read, int(status, 16), adapters, trace

    def check_answer(self, name, rule, form):
        """The adapter's answer to the command under a rule that fails a request once: that without
        the rule."""
        line = form % NUMBER[rule["ioc"]]
        got, want = masked(run(line, rule)[0]), plain(line)
        expect("%s: %s: exit as without the rule" % (name, line), got[0], want[0])
        expect("%s: %s: answer as without the rule" % (name, line), got[1], want[1])

    def refused(self, name, rule, number, text, status, family, adapters, trace):
        """One command of the family for the adapter of `number`, under the rule: refused with
        `text`, nothing sent."""
        ioc = IOC_AT[number]
        line = FAMILIES[family][1](number, ioc)
        r, after, sent = run(line, rule)
        answer = self.answer(r).get("Command Status", {})
        expect("%s: %s: answer" % (name, line), (answer.get("Status"), answer.get("Description")), ("Failure", text))
        expect("%s: %s: exit" % (name, line), r.code, (status & 0xFF) or 1)
        # After an adapter busy when it is numbered, the walk for one number ends there: each adapter
        # sees discovery's requests up to that numbering, and nothing after it.
        asked = handle_lines(sent, ioc)
        discovered = handle_lines(cut_at_numbering(trace, rule["ioc"]) if text == BUSY else trace, ioc)
        expect("%s: %s: the adapter's requests are those of discovery" % (name, line), asked, discovered)
        expect("%s: %s: no adapter changed" % (name, line), after, adapters)


class Sweep(SweepCase):
    answers_held = True
    shards = SHARDS

    def setUp(self):
        _, _, trace = run("show ctrlcount")
        self.rows = rows_of(trace)
        # Grouped by adapter and command, so that a shard asks few answers without a rule.
        self.answers = sorted(((name, rule, answer) for name, rule, _, answer in self.rows if answer),
                              key=lambda row: (row[1]["ioc"], row[2]))
        check("the trace of discovery holds every adapter's requests",
              {ioc for ioc, _, _ in requests(trace)} == set(NUMBER), str(len(trace)))

    def sweep(self, shard):
        # A command can tell only what an earlier one of the same failure did not: one per failure.
        told = set()
        for i, (name, rule, mode, _) in enumerate(self.rows):
            if i % SHARDS != shard:
                continue
            failure = self.check_count(name, rule, mode)
            if failure is None or failure[:3] in told:
                continue
            told.add(failure[:3])
            own, read, status, adapters, trace = failure
            text = BUSY if read is None else "the %s of controller %d failed with status 0x%x" % (read, own, status)
            family = (i + len(told)) % len(FAMILIES)
            self.refused(name, rule, own, text, status, family, adapters, trace)
            if own + 1 < 3:
                after = text if read is None else "the controller numbers are uncertain: " + text
                self.refused(name, rule, own + 1, after, status, (family + 1) % len(FAMILIES), adapters, trace)
        for j, (name, rule, form) in enumerate(self.answers):
            if j * SHARDS // len(self.answers) == shard:
                self.check_answer(name, rule, form)

    @e2ecase.cases(list(range(SHARDS)), key=lambda n: "%02d" % n)
    def test_no_failed_read_moves_a_number(self, shard):
        self.sweep(shard)


# Failed always, a read of one adapter of each library, of which the sweep sends every family to
# the adapter after it, whatever the rows that fail in a shard.
FAILING = [
    ("the IT adapter's information", {"request": "info", "ioc": IT, "errno": 5}),
    ("the IR3 adapter's manufacturing page 5", {"pageType": 9, "pageNumber": 5, "action": 1, "ioc": IR3,
                                                "iocStatus": 0x22}),
]


class EveryFamily(SweepCase):
    answers_held = True
    @e2ecase.cases(FAILING, key=lambda row: row[0])
    def test_every_family_is_refused_after_a_failed_adapter(self, name, rule):
        failure = self.check_count(name, rule, ALWAYS)
        check("%s: the adapter fails" % name, failure is not None and failure[0] + 1 < 3, str(failure))
        if failure is None or failure[0] + 1 >= 3:
            return
        own, read, status, adapters, trace = failure
        text = "the controller numbers are uncertain: the %s of controller %d failed with status 0x%x" % (read, own,
                                                                                                         status)
        for family in range(len(FAMILIES)):
            self.refused(name, rule, own + 1, text, status, family, adapters, trace)


# The control device: each library asks every adapter number for its information, so that both
# find an adapter whose information fails there; it is listed once.
CONTROL = dict(DRIVER, driver=dict(DRIVER["driver"], managementRoad=False))
CONTROL_RULES = [
    ("the first IR3 adapter's information once", {"request": "info", "ioc": IR3, "errno": 5, "count": 1}, None),
    ("the IT adapter's information busy once", {"request": "info", "ioc": IT, "errno": 11, "count": 1}, None),
    ("the IT adapter's information always", {"request": "info", "ioc": IT, "errno": 5}, IT),
    ("the first IR3 adapter's information busy always", {"request": "info", "ioc": IR3, "errno": 11}, IR3),
]
CONTROL_FAILED = [
    ("the first IR3 adapter's information always", {"request": "info", "ioc": IR3, "errno": 5, "road": "ioctl"}, IR3),
]


class ControlDevice(e2ecase.Case):
    answers_held = True
    def write(self, number, rule):
        """`set sasadd` for /c<number> on the control device: (Run, the adapters (by ioc) it changed)."""
        line = "/c%d set sasadd=%s J" % (number, reads.sas_address(IOC_AT[number]))
        r, work = sh.run_kept(line.split(), state=HOST, driver=dict(CONTROL, faults=[rule]))
        try:
            with open(os.path.join(work, "driver.json")) as f:
                pages = [a["pages"] for a in json.load(f)["adapters"]]
        finally:
            shutil.rmtree(work)
        return r, [a["ioc"] for a, now in zip(DRIVER["adapters"], pages) if a["pages"] != now]

    @e2ecase.cases(CONTROL_RULES, key=lambda row: row[0])
    def test_an_adapter_whose_information_fails_keeps_its_number(self, name, rule, failed):
        for number, ioc in sorted(IOC_AT.items()):
            r, changed = self.write(number, rule)
            reached = failed is None or number < NUMBER[failed]
            expect("%s: /c%d: answer" % (name, number), self.answer(r).get("Command Status", {}).get("Status"),
                   "Success" if reached else "Failure")
            expect("%s: /c%d: the adapter named changes, no other" % (name, number), changed, [ioc] if reached else [])

    @e2ecase.cases([row for row in CONTROL_RULES + CONTROL_FAILED if row[1]["errno"] == 5], key=lambda row: row[0])
    def test_an_adapter_the_driver_shows_is_listed_once(self, name, rule, failed):
        # Each library probes every number of the control device: an adapter whose information
        # fails there is one failed row, and the count is that of the adapters the driver has.
        def run_on(*words):
            return sh.run(list(words) + ["J"], state=HOST, driver=dict(CONTROL, faults=[rule]))

        r = run_on("show", "ctrlcount")
        expect("%s: count" % name, (self.answer(r).get("Response Data", {}).get("Controller Count"), r.code),
               (len(NUMBER), 0))
        rows = self.answer(run_on("show")).get("Response Data", {}).get("IT System Overview", [])
        expect("%s: show: the failed rows" % name, [row["Ctl"] for row in rows if row.get("Model") == "Failed"],
               [] if failed is None else [NUMBER[failed]])
        expect("%s: a number beyond the adapters" % name,
               self.answer(run_on("/c%d" % len(NUMBER), "show")).get("Command Status", {}).get("Description"),
               "Controller %d not found" % len(NUMBER))


# The RAID library's road: the built-in host with a standing clock and no schedules, so that what
# changes in a run is the command's doing; each RAID controller takes the images of its kind.
RAID_HOST = sh.without_schedules(builtin_hosts.builtin_2026_host())
RAID_HOST["simClock"] = {"step": 0}
RAID_KIND = ["raid9760", "raid9740"]
for _c, _word in zip(RAID_HOST["controllers"], (b"QX40", b"QX41")):
    _c["profile"]["imageCheckword"] = int.from_bytes(_word, "little")
RAID_DRIVER = builtin_hosts.builtin_2026_driver()
RAID_DRIVER["driver"]["sleepPerMille"] = 0
# The controllers in number order: (kind, index in its host's list).
RAID_ROAD = [("raid", 0), ("raid", 1), ("driver", 0), ("driver", 1)]
SHORT_REPLY = 8
RAID_FAULTS = [("busy", {"status": sh.BUSY}), ("status 1", {"status": 1}), ("short", {"shortReply": SHORT_REPLY})]
RAID_SHARDS = 5
LIBRARY_LIFE = {"0.0", "0.9"}  # the library's start and exit
RAID_FAILED = re.compile(r"Controller (\d+): the (.+?) failed with status (0x[0-9a-f]+|\d+)[ ;]")
LIST_REFUSED = "the controller numbers are uncertain: the RAID controllers' library refused its controller list"
LIST_PACKET = (0, 3)

# A command of each family for each controller: a VD delete or a write, a download, a locate.
RAID_FAMILIES = [
    lambda n: ["/c%d/v0 del force" % n, "/c%d set sasadd=%s" % (n, reads.sas_address(n - 2))][n >= 2],
    lambda n: "/c%d download file=%s" % (n, image_of((RAID_KIND + ["it", "ir3"])[n])),
    lambda n: ["/c0/e252/s0", "/c1/e250/s0", "/c2/e0/s0", "/c3/e0/s0"][n] + " start locate",
]


def raid_run(line, rule=None):
    """A J run on the built-in host: (Run, every controller's state in number order)."""
    r, work = sh.run_kept((line + " J").split(), state=dict(RAID_HOST, faults=[rule] if rule else []),
                          driver=RAID_DRIVER)
    try:
        with open(os.path.join(work, "driver.json")) as f:
            adapters = json.load(f)["adapters"]
    finally:
        shutil.rmtree(work)
    states = {"raid": r.state["controllers"], "driver": adapters}
    return r, [states[kind][i] for kind, i in RAID_ROAD]


def raid_rows(r):
    """(name, rule, mode) for every packet of the count's run between the library's start and exit."""
    asked = {}
    for p in r.packets():
        if p["packet"] in LIBRARY_LIFE:
            continue
        kind, cmd = (int(x) for x in p["packet"].split("."))
        rule = {"type": kind, "cmd": cmd, "ctrl": int(p["ctrl"])}
        if "opcode" in p:
            rule["opcode"] = int(p["opcode"], 16)
        asked.setdefault(json.dumps(rule, sort_keys=True), [rule, 0])[1] += 1
    rows = []
    for rule, count in (asked[k] for k in sorted(asked)):
        text = "%d.%d ctrl %d%s" % (rule["type"], rule["cmd"], rule["ctrl"],
                                    " opcode 0x%08X" % rule["opcode"] if "opcode" in rule else "")
        for kind, fault in RAID_FAULTS:
            rows.append(("%s %s always" % (text, kind), dict(rule, **fault), ALWAYS))
            for at in sorted({0, count - 1}):
                rows.append(("%s %s once at %d" % (text, kind, at), dict(rule, after=at, count=1, **fault), ONCE))
    return rows


class RaidRoad(e2ecase.Case):
    answers_held = True
    shards = RAID_SHARDS

    def setUp(self):
        r, _ = raid_run("show ctrlcount")
        self.rows = raid_rows(r)
        check("the trace of discovery holds both RAID controllers' reads",
              {p["ctrl"] for p in r.packets() if p["packet"] == "1.0"} == {"0", "1"}, str(r.trace))

    def numbering(self, name, rule, mode):
        """What the count's run under the rule says of the numbers: (the first controller that fails
        or is busy, or None, the answer of every command for it, that of those after it, the exit)."""
        r, states = raid_run("show ctrlcount", rule)
        answer = self.answer(r).get("Command Status", {})
        if mode == ONCE:
            expect("%s: count, exit and standard error" % name,
                   (r.json()["Controllers"][0].get("Response Data"), r.code, RAID_FAILED.findall(r.stderr)),
                   ({"Controller Count": len(RAID_ROAD)}, 0, []))
            return None, None, None, 0, states
        if mode == ALWAYS:
            # The controller list refuses whatever fails it; any other numbering read stays busy
            # under a busy or short rule, and fails its controller under status 1.
            want = ("refused" if (rule["type"], rule["cmd"]) == LIST_PACKET else
                    "failed" if rule.get("status") == 1 else "busy")
            got = ("refused" if answer.get("Description", "").startswith(LIST_REFUSED) else
                   "busy" if r.code == 250 else "failed" if RAID_FAILED.findall(r.stderr) else "answered")
            expect("%s: the answer the rule's kind gives" % name, got, want)
        if answer.get("Description", "").startswith(LIST_REFUSED):
            return 0, answer["Description"], answer["Description"], 255, states
        if r.code == 250:
            # Busy when numbered: the controller the rule names, where it stayed busy or short.
            expect("%s: busy" % name, (answer.get("Description"), "status" in rule and rule["status"] != sh.BUSY),
                   (BUSY, False))
            return rule["ctrl"], BUSY, BUSY, 255, states
        failed = RAID_FAILED.findall(r.stderr)
        expect("%s: count, exit and one failure, of the controller the rule names" % name,
               (r.json()["Controllers"][0].get("Response Data"), r.code, [int(f[0]) for f in failed]),
               ({"Controller Count": len(RAID_ROAD)}, 0, [rule["ctrl"]]))
        if not failed:
            return None, None, None, 0, states
        number, read, status = failed[0]
        text = "the %s of controller %s failed with status %s" % (read, number, status)
        own = text if status.startswith("0x") else None
        return int(number), own, "the controller numbers are uncertain: " + text, (int(status, 0) & 0xFF) or 1, states

    def sweep(self, shard):
        for i, (name, rule, mode) in enumerate(self.rows):
            if i % RAID_SHARDS != shard:
                continue
            first, own, after, code, before = self.numbering(name, rule, mode)
            for n in range(len(RAID_ROAD)):
                line = RAID_FAMILIES[(i + n) % len(RAID_FAMILIES)](n)
                r, now = raid_run(line, rule)
                changed = [k for k, (a, b) in enumerate(zip(now, before)) if a != b]
                answer = self.answer(r).get("Command Status", {})
                if first is None or n < first:
                    expect("%s: %s: reached" % (name, line), (answer.get("Status"), r.code, changed), ("Success", 0, [n]))
                    continue
                text = own if n == first else after
                expect("%s: %s: refused, nothing changed" % (name, line),
                       (answer.get("Status"), r.code, changed), ("Failure", code, []))
                if text is not None:
                    expect("%s: %s: answer" % (name, line), answer.get("Description"), text)

    @e2ecase.cases(list(range(RAID_SHARDS)), key=lambda n: "%02d" % n)
    def test_no_failed_read_moves_a_number(self, shard):
        self.sweep(shard)


if __name__ == "__main__":
    e2ecase.main()
