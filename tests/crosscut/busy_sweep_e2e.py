#!/usr/bin/env python3
"""A read that finds a controller busy once the controllers are numbered answers busy, on every
road: a table of commands for each kind of controller (RAID, IT, IR3) on today's built-in hosts, and
for the distinct reads of their traces after numbering a run with the controller busy for that read
and every later one ("always"), a run with it busy once, and on the RAID road a run with the
replies to a DCMD read cut to nothing ("short").

Always and short: the run exits 250, its one answer says "At least one controller is busy, try after
sometime", and, where the read comes before the command's first change, the controller's state is
as it was. On the RAID road a DCMD read given up busy is not asked again in that run, and the drive
tables hold drives only, each with the drive group it has in the run without the rule (no member
shown outside its group because its group was not read), as many rows as the count above them. Once: the read is asked again (at once on the RAID road, by the library's transport on
the driver road), and the answer, its exit status and the state are those of the run without the
rule.

The reads come from each command's plain run. On the RAID road they are the library's packets after
the named controller's OEM information read but the DCMDs that carry no data back (the changes) and
the library's exit; a DCMD is told by its opcode, a SCSI request by its operation code, any other
packet by its type and command. On the driver road they are the adapter's MPI requests after the
driver requests of a plain `show ctrlcount` (discovery and numbering), told by their function and
page and action or operation code. The rule meets a read at its first, its second and its last
place after numbering: the packets or requests of the same kind before it are let through.

A command that changes something is swept "always" for every read of its own, since what it sends
after a busy read is its own; a show is swept for the reads (at each of the three places) no command
before it in the table has, and a read asked once more or cut short is the provider's to judge and
is swept once for each kind and place. A read added to a command later joins without a new row.

The hosts, the plain runs and the rows are derived once per run of the suite (the fixture entry
Plain) and read by the shards."""

import concurrent.futures
import json
import os
import re
import subprocess
import sys

import e2ecase
from e2ecase import expect, check
import fixtures
import simhost as sh

BUSY_TEXT = "At least one controller is busy, try after sometime"
BUSY = 250
LIBRARY_BUSY = sh.BUSY
DRIVER_BUSY = 11
OEM_INFO_GET = sh.OEM_INFO_GET

RAID, IT, IR3 = "RAID", "IT", "IR3"


_made = {}


def hosts():
    """Today's built-in hosts as documents, made once: the RAID host without its schedules
    (nothing of the firmware's own starts during a run), the driver host with its sleeps instant."""
    if "hosts" not in _made:
        r, driver, _ = sh.run_driven(["show", "ctrlcount", "J"], state=sh.BUILTIN, driver=sh.BUILTIN)
        driver["driver"]["sleepPerMille"] = 0
        _made["hosts"] = sh.without_schedules(r.state), driver
    return _made["hosts"]


IOC = {IT: 0, IR3: 1}
NUMBER = {RAID: 0, IT: 2, IR3: 3}
IMAGE_KIND = {IT: "it", IR3: "ir3"}


def image(kind):
    """A firmware image the adapter of `kind` flashes, made once."""
    if kind not in _made:
        path = os.path.join(sh.scratch_dir("busy-sweep-"), IMAGE_KIND[kind] + ".rom")
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "make_fw_image.py")
        subprocess.run([sys.executable, "-S", script, IMAGE_KIND[kind], path], check=True, capture_output=True)
        _made[kind] = path
    return _made[kind]


def sas_address(kind):
    """A SAS address the adapter takes that is not its own."""
    return "500605B0000000%02X" % (0x10 + IOC[kind])


# (kind, command line, whether it changes something: the controller or a file; {image} is a firmware
# image of the kind) on the built-in hosts: /c0 the RAID controller, /c2 the IT adapter, /c3 the
# IR3 adapter. The commands that change come first, so that every read of theirs is swept with them.
COMMANDS = [
    (RAID, "/c0/v0 start cc force", True),
    (RAID, "/c0/v0 set name=busy", True),
    (RAID, "/c0 add vd r0 drives=251:0", True),
    (RAID, "/c0/v2 del force", True),
    (RAID, "/c0/e252/s0 start locate", True),
    (RAID, "/c0 show", False),
    (RAID, "/c0 show all", False),
    (RAID, "/c0/vall show", False),
    (RAID, "/c0/eall/sall show", False),
]
for _kind in (IT, IR3):
    _n = NUMBER[_kind]
    COMMANDS += [
        (_kind, "/c%d/e0/s0 start locate" % _n, True),
        (_kind, "/c%d set sasadd=%s" % (_n, sas_address(_kind)), True),
        (_kind, "/c%d get nvdata file=nvdata.bin" % _n, True),
        (_kind, "/c%d download file={image}" % _n, True),
        (_kind, "/c%d show" % _n, False),
        (_kind, "/c%d show all" % _n, False),
        (_kind, "/c%d/eall/sall show" % _n, False),
    ]

# The entries each kind's rows are spread over.
SHARDS = {RAID: 9, IT: 12, IR3: 24}
FIXTURE = "busy_sweep"
# The plain runs side by side.
WORKERS = 4


def run(line, raid_faults=(), driver_faults=()):
    """A J run of `line`: (Run, the driver host after it, the driver trace)."""
    host, driver = hosts()
    return sh.run_driven((line + " J").split(), state=dict(host, faults=list(raid_faults)),
                         driver=dict(driver, faults=list(driver_faults)))


# --- the RAID road -------------------------------------------------------------------------------

def sweep_places(occurrences):
    """(key, rule, place) for each distinct read at its first, second and last place in the trace,
    from (key, rule, place) for each of its places in trace order; the key of a later place names
    the ask it is."""
    places = {}
    for key, rule, place in occurrences:
        places.setdefault(key, []).append((rule, place))
    return [(key + (" at ask %d" % (n + 1) if n else ""),) + at[n]
            for key, at in places.items() for n in sorted({0, min(1, len(at) - 1), len(at) - 1})]


def raid_reads(packets):
    """(key, rule, place) for each place of each distinct read after numbering: the packets
    before the first that is neither the library's own (type 0), its controller list (1.0) nor an
    OEM information read are numbering."""
    start = 0
    while start < len(packets) and (packets[start]["packet"].startswith("0.") or packets[start]["packet"] == "1.0"
                                    or int(packets[start].get("opcode", "0"), 16) == OEM_INFO_GET):
        start += 1
    reads = []
    for place in range(start, len(packets)):
        p = packets[place]
        kind, cmd = (int(x) for x in p["packet"].split("."))
        if kind == 0 or (p["packet"] == "6.3" and p.get("dir") in ("0", "1")):
            continue
        rule = {"type": kind, "cmd": cmd, "ctrl": int(p["ctrl"])}
        if "opcode" in p:
            rule["opcode"] = int(p["opcode"], 16)
        if "cdb" in p:
            rule["scsiOpcode"] = int(p["cdb"][:2], 16)
        reads.append((json.dumps(rule, sort_keys=True), rule, place))
    return reads


def answered(packet):
    return packet.get("status") == "0x0"


def raid_matches(rule, packet):
    return (packet["packet"] == "%d.%d" % (rule["type"], rule["cmd"]) and int(packet["ctrl"]) == rule["ctrl"]
            and ("opcode" not in rule or int(packet.get("opcode", "-1"), 16) == rule["opcode"])
            and ("scsiOpcode" not in rule or int(packet.get("cdb", "FFFF")[:2], 16) == rule["scsiOpcode"]))


def raid_rules(rule, place, packets, **answer):
    """The rule answering `answer` for the read at `place` and every later one, and before it a
    rule that lets the same packets before that place through."""
    before = sum(1 for p in packets[:place] if raid_matches(rule, p))
    return ([dict(rule, count=before)] if before else []) + [dict(rule, **answer)]


def same_read(packet):
    """Whether a packet is the DCMD read `packet` is: its controller, opcode and mailbox."""
    key = lambda p: (p["packet"], p.get("ctrl"), p.get("opcode"), p.get("mbox"), p.get("dir"))
    return lambda p: key(p) == key(packet)


def asks_of(packets, packet):
    """How many of `packets` ask the read `packet` is."""
    return sum(1 for p in packets if same_read(packet)(p))


def raid_first_change(packets):
    return next((i for i, p in enumerate(packets) if p["packet"] == "6.3" and p.get("dir") in ("0", "1")),
                len(packets))


def raid_asked_again(r, rule):
    """The packet the busy rule met once went out again at once."""
    packets = r.packets()
    met = [i for i, p in enumerate(packets) if p.get("fault") and p.get("status") == "0x%X" % LIBRARY_BUSY]
    if len(met) != 1:
        return False
    # A faulted line leaves out what the packet did not reach (a SCSI request's device).
    asked = {k: v for k, v in packets[met[0]].items() if k not in ("status", "fault")}
    return met[0] + 1 < len(packets) and all(packets[met[0] + 1].get(k) == v for k, v in asked.items())


# --- the driver road -----------------------------------------------------------------------------

REQUEST = re.compile(r"mgmt callback \d+ (\w+) handle=(\d+)(.*?) (ok|errno=\d+)$")
# What tells one MPI request from another: its function and, by function, its page and action or
# its operation code.
DETAIL = re.compile(r" (function=0x[0-9a-f]+|action=\d+|page=[\d.]+|ext=\d+|type=\d+)|cdb=([0-9a-f]{2})")
# The firmware's write requests: page writes (write current, current from default, write NVRAM),
# firmware download, a RAID action but the reads of a disk's indicator and of compatibility, the
# toolbox, an enclosure processor's status write, IO unit control, the reset.
CHANGE = re.compile(r"function=0x04 action=[234] |function=0x09 |function=0x15 action=0x(?!01 |23 )|function=0x17 "
                    r"|function=0x18 action=0 |function=0x1b |^mgmt callback \d+ reset ")


def handle_ioc(handle):
    """The adapter a management handle reaches: minor version n, adapter n."""
    return hosts()[1]["adapters"][handle - 1]["ioc"]


def driver_numbering():
    """The driver trace of discovery and numbering: that of a plain `show ctrlcount`."""
    if "trace" not in _numbering:
        _numbering["trace"] = run("show ctrlcount")[2]
    return _numbering["trace"]


_numbering = {}


def driver_reads(trace, ioc):
    """(key, rule, place) for each place of each distinct MPI request to the adapter after the
    trace of numbering; the rule lets the adapter's MPI requests before it through."""
    numbering = driver_numbering()
    start = 0
    while start < min(len(trace), len(numbering)) and trace[start] == numbering[start]:
        start += 1
    reads, seen = [], {}
    for i, line in enumerate(trace):
        m = REQUEST.match(line)
        if not m or handle_ioc(int(m.group(2))) != ioc:
            continue
        name = m.group(1)
        before = seen.get(name, 0)
        seen[name] = before + 1
        if i < start or name != "mpi":
            continue
        detail = " ".join(a or "cdb=" + b for a, b in DETAIL.findall(m.group(3)))
        reads.append(("%s %s" % (name, detail), {"request": name, "ioc": ioc, "errno": DRIVER_BUSY, "after": before}, i))
    return reads


def driver_first_change(trace, ioc):
    return next((i for i, line in enumerate(trace)
                 if REQUEST.match(line) and handle_ioc(int(REQUEST.match(line).group(2))) == ioc
                 and CHANGE.search(line + " ")), len(trace))


def driver_asked_again(trace, rule):
    """The request the busy rule met once was asked again by the library."""
    lines = [line for line in trace if REQUEST.match(line)]
    met = [i for i, line in enumerate(lines) if line.endswith("errno=%d" % DRIVER_BUSY)]
    if len(met) != 1 or met[0] + 1 >= len(lines):
        return False
    again = REQUEST.match(lines[met[0] + 1])
    return again.group(1) == rule["request"] and again.group(4) == "ok"


# --- the judgement -------------------------------------------------------------------------------

# Members that tell the time of the run, not what it read.
CLOCK = re.compile(r"tim|date|createdAt|stamp", re.I)


def untimed(value):
    if isinstance(value, dict):
        return {k: untimed(v) for k, v in value.items() if not CLOCK.search(k)}
    if isinstance(value, list):
        return [untimed(v) for v in value]
    return value


def controllers(r, driver, kind):
    """The named controller's state: the RAID controller's (its events without their times), or
    the adapter's."""
    if kind == RAID:
        return untimed(r.state["controllers"][NUMBER[RAID]])
    return next(a for a in driver["adapters"] if a["ioc"] == IOC[kind])


def answer(r):
    return untimed(r.json()["Controllers"])


# The drive tables of the RAID answers, each with the count above it.
DRIVE_TABLES = {"PD LIST": "Physical Drives", "Drive LIST": "Physical Drives", "JBOD LIST": "JBOD Drives",
                "Drive Information": None}


def drive_rows(r):
    """{(controller, table): rows} of every drive table of the answer."""
    return {(c["Command Status"].get("Controller"), table): c["Response Data"][table]
            for c in r.json()["Controllers"] for table in DRIVE_TABLES if table in c.get("Response Data", {})}


def listed_drives(r):
    """(EID:Slt, DG) of every row of the answer's drive tables."""
    return sorted({(row["EID:Slt"], row["DG"]) for rows in drive_rows(r).values() for row in rows})


def judge_drive_tables(name, r, listed):
    """Drives only, each in the drive group (`listed`: (EID:Slt, DG) of the run without the rule)
    it has without the rule, as many as their count says."""
    listed = {tuple(pair) for pair in listed}
    for (number, table), rows in drive_rows(r).items():
        where = "%s: %s of controller %s" % (name, table, number)
        check("%s: no enclosure" % where, not [row for row in rows if row["EID:Slt"].endswith(":255")], str(rows))
        expect("%s: drives in the groups they have" % where,
               [row for row in rows if (row["EID:Slt"], row["DG"]) not in listed], [])
    for c in r.json()["Controllers"]:
        data = c.get("Response Data", {})
        for table, count in DRIVE_TABLES.items():
            if count in data and (table in data or table == "PD LIST" and "Drive LIST" not in data):
                expect("%s: %s of controller %s" % (name, count, c["Command Status"].get("Controller")),
                       data[count], len(data.get(table, [])))


def command_lines(kind):
    """(command line, whether it changes something) of the kind's commands in the table's order;
    "{image}" stands for a firmware image of the kind."""
    return [(line, changes) for k, line, changes in COMMANDS if k == kind]


def with_image(line, kind):
    return line.format(image=image(kind)) if "{image}" in line else line


def plain_of(kind, r, driver):
    """What the rows compare with of a plain run: its exit, its answer, the controller's state and
    the drives its tables list."""
    return {"code": r.code, "answer": answer(r), "state": controllers(r, driver, kind),
            "listed": listed_drives(r) if kind == RAID else []}


def kind_rows(kind, runs):
    """The rows of a kind from the plain runs of its commands (`runs`: {command line: (Run, driver,
    trace)}), in one order: [command line, the read's key, the mode ("always", "once" or "short"),
    its fault rules, [the read's rule, on the RAID road its packet where the rule meets it with the
    asks of it a run may send (those up to there and one more)], its place less the place of the
    command's first change]."""
    rows, swept, asked = [], set(), set()
    for line, changes in command_lines(kind):
        r, _, trace = runs[line]
        packets = r.packets()
        if kind == RAID:
            first = raid_first_change(packets)
            # A DCMD's reply that stays short answers as a busy one (where it answers at all).
            reads = [(key, raid_rules(rule, place, packets, status=LIBRARY_BUSY),
                      raid_rules(rule, place, packets, status=LIBRARY_BUSY, count=1),
                      raid_rules(rule, place, packets, shortReply=0)
                      if "opcode" in rule and answered(packets[place]) else None, rule,
                      place - first, [packets[place], asks_of(packets[:place + 1], packets[place]) + 1])
                     for key, rule, place in sweep_places(raid_reads(packets))]
        else:
            first = driver_first_change(trace, IOC[kind])
            reads = [(key, [rule], [dict(rule, count=1)], None, rule, place - first, None)
                     for key, rule, place in sweep_places(driver_reads(trace, IOC[kind]))]
        check("%s: reads after numbering" % line, reads, "\n".join(trace[-5:]))
        for key, always, once, short, rule, since, met in reads:
            fresh = key not in asked
            if changes or key not in swept:
                rows.append([line, key, "always", always, [rule, met], since])
            if fresh:
                rows.append([line, key, "once", once, [rule, met], since])
            if fresh and short:
                rows.append([line, key, "short", short, [rule, met], since])
            swept.add(key)
            asked.add(key)
    return rows


def derive():
    """The hosts, the trace of numbering, the plain runs and the rows: {"hosts": [RAID host,
    driver host], "numbering": trace, "plain": {kind: {line: plain_of}}, "rows": {kind: [...]}}."""
    host, driver = hosts()
    lines = [(kind, line) for kind in (RAID, IT, IR3) for line, _ in command_lines(kind)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
        numbering = pool.submit(driver_numbering)
        runs = list(pool.map(lambda at: run(with_image(at[1], at[0])), lines))
        numbering = numbering.result()
    by_kind = {kind: {} for kind in (RAID, IT, IR3)}
    for (kind, line), done in zip(lines, runs):
        by_kind[kind][line] = done
    return {"hosts": [host, driver], "numbering": numbering,
            "plain": {kind: {line: plain_of(kind, r, d) for line, (r, d, _) in by_kind[kind].items()}
                      for kind in by_kind},
            "rows": {kind: kind_rows(kind, by_kind[kind]) for kind in by_kind}}


def sweep():
    """The fixture as its entry wrote it (derived here outside the suite); the hosts and the trace
    of numbering are then those it derived."""
    data = fixtures.shared(FIXTURE, derive)
    _made.setdefault("hosts", tuple(data["hosts"]))
    _numbering.setdefault("trace", data["numbering"])
    return data


class Plain(e2ecase.Case):
    """The hosts, the plain runs and the rows of the sweep, written once for its shards."""

    answers_held = True
    fixture_setup = FIXTURE

    def test_the_plain_runs_and_the_rows(self):
        data = fixtures.write(FIXTURE, derive)
        for kind in (RAID, IT, IR3):
            check("%s: rows" % kind, data["rows"][kind], "")


class Sweep(e2ecase.Case):
    answers_held = True
    fixtures_required = (FIXTURE,)
    shards = sum(SHARDS.values())

    def sweep(self, kind, shard):
        data = sweep()
        host_doc, driver_doc = hosts()
        before = (untimed(host_doc["controllers"][NUMBER[RAID]]) if kind == RAID else
                  next(a for a in driver_doc["adapters"] if a["ioc"] == IOC[kind]))
        road = "raid_faults" if kind == RAID else "driver_faults"
        for line, key, mode, rules, (rule, met), since in data["rows"][kind][shard::SHARDS[kind]]:
            plain = data["plain"][kind][line]
            name = "%s: %s %s" % (line, key, mode)
            r, driver, trace = run(with_image(line, kind), **{road: rules})
            if mode != "once":
                status = r.json()["Controllers"][0]["Command Status"]
                if kind == RAID:
                    judge_drive_tables(name, r, plain["listed"])
                if met is not None and "opcode" in met[0]:
                    # Asked as without the rule up to its place, there once more, and never again.
                    expect("%s: asks of the read" % name, asks_of(r.packets(), met[0]), met[1])
                if since > 0:
                    # After the command's first change the answer is that change's own, never busy
                    # (busy_change_sweep_e2e judges what it says).
                    check("%s: not busy after the first change" % name,
                          r.code != BUSY and status["Description"] != BUSY_TEXT, r.stdout[-2000:])
                    continue
                expect("%s: answer" % name, (r.code, status["Status"], status["Description"]),
                       (BUSY, "Failure", BUSY_TEXT))
                if since < 0:
                    expect("%s: nothing changed" % name, controllers(r, driver, kind), before)
                continue
            asked = raid_asked_again(r, rule) if kind == RAID else driver_asked_again(trace, rule)
            check("%s: asked again" % name, asked, "\n".join(r.trace if kind == RAID else trace)[-3000:])
            expect("%s: answer as without the rule" % name, (r.code, answer(r)), (plain["code"], plain["answer"]))
            expect("%s: state as without the rule" % name, controllers(r, driver, kind), plain["state"])

    @e2ecase.cases([(kind, shard) for kind in (RAID, IT, IR3) for shard in range(SHARDS[kind])],
                   key=lambda row: "%s %d" % row)
    def test_a_busy_read_answers_busy(self, kind, shard):
        self.sweep(kind, shard)


if __name__ == "__main__":
    e2ecase.main()
