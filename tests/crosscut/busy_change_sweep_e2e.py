#!/usr/bin/env python3
"""Busy only where nothing changed: a command that changes a controller, run with the controller
staying busy for one of its requests, on every road (RAID, IT, IR3), for the commands of the busy
sweep that change a controller and a few that read or change again after their first change.

The places come from each command's plain run: its first change (on the driver road the first
request of the firmware's write requests below, on the RAID road the first DCMD that carries no
data back or a pass-through that sends data), each distinct read before it at its last place
before it, and every request after it. The request at the place stays busy: on the driver road
through the library's 181 tries (then the driver answers again), on the RAID road asked twice.

Before the first change (the first change itself given up by the driver sends nothing either): the
run exits 250 with "At least one controller is busy, try after sometime", and the controller is as
it was. After it: the answer is the change's own, never busy: the plain run's answer with the
state the plain run left, or the command's own failure (its own text) with the change sent."""

import json
import re

import e2ecase
from e2ecase import expect, check
import busy_sweep_e2e as sweep

RAID, IT, IR3 = sweep.RAID, sweep.IT, sweep.IR3
TRIES = 181

REQUEST = re.compile(r"mgmt callback \d+ (\w+) handle=(\d+)")


# Beside the busy sweep's commands that change a controller: two that read after their change,
# one that sends a change per key.
MORE = [
    (RAID, "/c0/v0 set wrcache=wb", True),
    (RAID, "/c0 set consistencycheck=seq delay=24", True),
    (RAID, "/c0 set bios state=on Mode=IE abs=off", True),
]


def change_commands(kind):
    """The commands that change the controller (`get nvdata` changes a file only)."""
    return [line for k, line, changes in sweep.COMMANDS + MORE if k == kind and changes and "nvdata" not in line]


def driver_places(trace, ioc):
    """(place, rule, before) for the plain run's requests to the adapter after numbering: each
    distinct read before the first change at its last place before it, the first change, and
    every request after it; the rule lets the requests of its name before the place through."""
    numbering = sweep.driver_numbering()
    start = 0
    while start < min(len(trace), len(numbering)) and trace[start] == numbering[start]:
        start += 1
    mine = []
    seen = {}
    for i, line in enumerate(trace):
        m = REQUEST.match(line)
        if not m or sweep.handle_ioc(int(m.group(2))) != ioc:
            continue
        name = m.group(1)
        before = seen.get(name, 0)
        seen[name] = before + 1
        if i >= start and name in ("mpi", "reset"):
            mine.append((i, line, {"request": name, "ioc": ioc, "errno": sweep.DRIVER_BUSY, "after": before,
                                   "count": TRIES}))
    first = next((n for n, (_, line, _) in enumerate(mine) if sweep.CHANGE.search(line + " ")), None)
    if first is None:
        return []
    reads = {}
    for n, (i, line, rule) in enumerate(mine[:first]):
        reads[re.sub(r" (ok|errno=\d+)$", "", line.split(" ", 3)[3])] = (line, rule, True)
    return list(reads.values()) + [(line, rule, n <= first) for n, (i, line, rule) in enumerate(mine)
                                   if n >= first]


def raid_places(packets, ctrl):
    """(place, rules, before) on the RAID road: each distinct read before the first change at its
    last place before it, and every packet after it but the library's exit, each asked twice busy."""
    first = sweep.raid_first_change(packets)
    if first == len(packets):
        return []
    rows = {}
    for place, p in enumerate(packets):
        kind, cmd = (int(x) for x in p["packet"].split("."))
        if kind == 0 or kind == 1 or place == first or int(p.get("ctrl", "-1")) != ctrl:
            continue
        if int(p.get("opcode", "0"), 16) == sweep.OEM_INFO_GET:
            continue
        rule = {"type": kind, "cmd": cmd, "ctrl": ctrl}
        if "opcode" in p:
            rule["opcode"] = int(p["opcode"], 16)
        if "cdb" in p:
            rule["scsiOpcode"] = int(p["cdb"][:2], 16)
        rules = sweep.raid_rules(rule, place, packets, status=sweep.LIBRARY_BUSY, count=2)
        key = (repr(rule), place < first) if place < first else place
        rows[key] = (" ".join(p["packet"] if k == "packet" else "%s=%s" % (k, v) for k, v in p.items()
                              if k not in ("status", "reply")), rules, place < first)
    return list(rows.values())


def state(r, driver, kind):
    """The named controller's state; an enclosure whose slots were read but never written holds an
    empty slot status, as one never read holds none."""
    now = sweep.controllers(r, driver, kind)
    if kind != RAID:
        now = json.loads(json.dumps(now))
        for e in now.get("topology", {}).get("enclosures", []):
            if e.get("slotStatus") == {}:
                del e["slotStatus"]
    return now


def kind_rows(kind):
    rows = []
    for line in change_commands(kind):
        if "{image}" in line:
            line = line.format(image=sweep.image(kind))
        plain = sweep.run(line)
        r, _, trace = plain
        if kind == RAID:
            places = [(name, rules, before) for name, rules, before in raid_places(r.packets(), 0)]
        else:
            places = [(name, [rule], before) for name, rule, before in driver_places(trace, sweep.IOC[kind])]
        check("%s: places around its first change" % line, places, "\n".join(trace[-5:]))
        rows += [(line, plain, name, rules, before) for name, rules, before in places]
    return rows


# The entries each kind's rows are spread over.
SHARDS = {RAID: 4, IT: 2, IR3: 3}


class ChangeSweep(e2ecase.Case):
    answers_held = True
    shards = sum(SHARDS.values())

    @e2ecase.cases([(kind, shard) for kind in (RAID, IT, IR3) for shard in range(SHARDS[kind])],
                   key=lambda row: "%s %d" % row)
    def test_busy_only_before_the_first_change(self, kind, shard):
        host_doc, driver_doc = sweep.hosts()
        was = state(None, driver_doc, kind) if kind != RAID else sweep.untimed(host_doc["controllers"][0])
        road = "raid_faults" if kind == RAID else "driver_faults"
        for line, (plain, plain_driver, _), name, rules, before in kind_rows(kind)[shard::SHARDS[kind]]:
            row = "%s: %s %s" % (line, "before" if before else "after", name)
            r, driver, trace = sweep.run(line, **{road: rules})
            status = r.json()["Controllers"][0]["Command Status"]
            now = state(r, driver, kind)
            if before:
                expect("%s: answer" % row, (r.code, status["Status"], status["Description"]),
                       (sweep.BUSY, "Failure", sweep.BUSY_TEXT))
                expect("%s: nothing changed" % row, now, was)
                continue
            check("%s: the change's own answer" % row,
                  r.code != sweep.BUSY and status["Description"] != sweep.BUSY_TEXT,
                  "%d %s" % (r.code, status))
            if r.code == plain.code:
                expect("%s: answer as without the rule" % row, sweep.answer(r), sweep.answer(plain))
            else:
                expect("%s: its own failure" % row, status["Status"], "Failure")
            # A read after the change leaves what the plain run left; a later write given up leaves
            # what the writes before it made.
            if r.code == plain.code and not sweep.CHANGE.search(name + " "):
                expect("%s: changed as without the rule" % row, now, state(plain, plain_driver, kind))
            else:
                check("%s: the change was sent" % row, now != was)


if __name__ == "__main__":
    e2ecase.main()
