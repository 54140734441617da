#!/usr/bin/env python3
"""A read the RAID reports are built of that fails for good shows no value of its own, on today's
built-in RAID host: for each report a script reads, each distinct read of its plain trace after
numbering (a DCMD by its opcode, a pass-through by its packet and operation code) is failed with a
firmware status (3) from its first, its second and its last place on, and the answer is judged:

- one JSON document;
- exit 0 only when every "Command Status" says "Success", and then only for an answer with every
  row of the run without the rule (a member the failed read gives may be left out of its row);
- a failure exits with the read's status (or the code the report gives for that road, FAILED_CODES);
- no value of the failed read: every member the answer shows is the one the run without the rule
  shows, and every row of a list one of its rows (rows may be left out, none may change), but for
  the placeholder words of PLACEHOLDERS.

A read is swept in the first command of its group that sends it (the commands one processor
answers share their reads). A read added to a report later joins without a new row."""

import json

import e2ecase
from e2ecase import expect, check
import simhost as sh

import busy_sweep_e2e as busy_sweep

FAILED = 3
PD_GET_INFO = sh.PD_GET_INFO

# The reports, by the processor that answers them; in each group a read is swept with the first
# command that sends it.
GROUPS = [
    ["/c0 show all", "/c0 show"],
    ["/c0/vall show", "/c0/vall show all"],
    ["/c0/eall/sall show all"],
    ["/c0/dall show"],
    ["show"],
    ["/c0/fall show", "/c0/fall show all", "/c0/fall import preview"],
]

# Reads a report goes on without, each shown by a word of its own where its value would be, as the
# report's rules give them: (the read's packet, opcode or operation code) -> the members that show
# the word. A failure of such a read may answer Success.
PLACEHOLDERS = {
    ("6.3", 0x01140200): {"sCC"},  # consistency-check schedule: "-"
    ("6.3", 0x01030100): {"Alarm"},  # alarm state: "Unknown"
    ("6.3", 0x010F0600): {"Ostrel Flash Size"},  # backup flash query: "NA"
    ("6.3", 0x010E0302): {"BatteryFRU"},  # manufacturing page 2: "N/A"
    ("6.3", 0x05010000): {"BBU Status", "BBU", "State"},  # battery status: "NA", "Msng", left out
    ("6.3", 0x05050100): {"Battery learn Reoccurrence", "Next Battery Learn", "Next Learn"},  # "NA"
    ("6.3", 0x05030000): {"Mode", "MfgDate"},  # battery design record: left out
    ("6.3", 0x05070100): set(),  # battery modes
    ("6.3", 0x04070100): {"Type"},  # automatic-configuration behaviour: the drive's exposure left out
    ("6.3", 0x07010000): {"Port#", "Connector Name"},  # phy connections: the connector text
    ("6.3", 0x07030000): {"Port#", "Connector Name"},  # connectors
    ("6.3", 0x09010000): {"Connector Name"},  # a drive's enclosure connector text
    ("6.3", 0x02020000): {"TOPOLOGY"},  # a member whose record is unread: "Msng"
    ("6.0", 0xA1): {"Model"},  # ATA identify: the inquiry's model text
    ("6.4", None): {"Model", "Firmware Revision", "Model Number"},  # NVMe identify: the record's texts
    ("6.3", 0x020A0000): set(),  # drive validation record
    ("6.3", 0x02020100): set(),  # SMART record
    ("6.3", 0x0C010000): {"Connector Name"},  # lane connections: the connector text
    ("6.0", 0x12): {"SN"},  # a drive's INQUIRY: the record's serial text
    ("6.3", 0x01080101): set(),  # controller time
    ("6.3", 0x010E0201): {"Emulation type"},  # manufacturing defaults, read again by a VD's report
    ("1.11", None): {"PCI Address"},  # PCI information: "NA"
}

# Roads whose report answers its own code for a failed read: (command, packet, opcode, the ask it
# fails from) -> code.
FAILED_CODES = {}
# Roads left as they stand: (command, packet, opcode) -> from which ask on.
LEFT = {}

def read_of(rule):
    """(packet, opcode or operation code) of a read's rule."""
    packet = "%d.%d" % (rule["type"], rule["cmd"])
    return packet, rule.get("opcode", rule.get("scsiOpcode"))


def without(value, words):
    """`value` without the members named in `words`, wherever they stand."""
    if isinstance(value, dict):
        return {k: without(v, words) for k, v in value.items() if k not in words}
    if isinstance(value, list):
        return [without(v, words) for v in value]
    return value


def shown_but_not_read(plain, faulted, path=""):
    """The paths where `faulted` shows what `plain` does not: a member it adds, a value it changes,
    a row that is none of the plain list's rows."""
    if isinstance(plain, dict) and isinstance(faulted, dict):
        found = []
        for k, v in faulted.items():
            if k not in plain:
                found.append("%s/%s added" % (path, k))
            else:
                found += shown_but_not_read(plain[k], v, path + "/" + k)
        return found
    if isinstance(plain, list) and isinstance(faulted, list):
        # A row may be left out, or end early at a read that failed; it never changes.
        return ["%s[%d] %s" % (path, i, json.dumps(row)[:120]) for i, row in enumerate(faulted)
                if not any(part_of(row, was) for was in plain)]
    return [] if plain == faulted else ["%s %s -> %s" % (path, json.dumps(plain)[:60], json.dumps(faulted)[:60])]


def part_of(row, whole):
    """Whether `row` is `whole` or `whole` with members left out."""
    if isinstance(row, dict) and isinstance(whole, dict):
        return all(k in whole and whole[k] == v for k, v in row.items())
    return row == whole


def rows_left_out(plain, faulted, path=""):
    """The lists of `plain` that `faulted` shows with fewer rows, or leaves out whole."""
    if isinstance(plain, dict) and isinstance(faulted, dict):
        return [found for k, v in plain.items()
                for found in (rows_left_out(v, faulted[k], path + "/" + k) if k in faulted
                              else ["%s/%s" % (path, k)] if isinstance(v, list) else [])]
    if isinstance(plain, list) and isinstance(faulted, list):
        if len(faulted) < len(plain):
            return ["%s %d -> %d rows" % (path, len(plain), len(faulted))]
        return [found for i, (a, b) in enumerate(zip(plain, faulted)) for found in rows_left_out(a, b, "%s[%d]" % (path, i))]
    return []


def data(r):
    return [c.get("Response Data", {}) for c in r.json()["Controllers"]]


_made = {}


def rows():
    """(command, its plain run, the read's key, its rule, the asks let through first) for every read
    swept, in one order."""
    if "rows" in _made:
        return _made["rows"]
    host = busy_sweep.hosts()[0]
    found = []
    for group in GROUPS:
        swept = set()
        for line in group:
            plain = sh.run((line + " J").split(), state=host)
            packets = plain.packets()
            for key, rule, place in busy_sweep.sweep_places(busy_sweep.raid_reads(packets)):
                if rule["ctrl"] != 0 or key in swept:
                    continue
                swept.add(key)
                before = sum(1 for p in packets[:place] if busy_sweep.raid_matches(rule, p))
                found.append((line, plain, key, rule, before))
    _made["rows"] = found
    return found


class FailedReadSweep(e2ecase.Case):
    shards = 12

    def judge(self, line, plain, key, rule, before):
        name = "%s: %s" % (line, key)
        rules = [dict(rule, status=FAILED, **({"after": before} if before else {}))]
        r = sh.run((line + " J").split(), state=dict(busy_sweep.hosts()[0], faults=rules))
        try:
            answers = r.json()["Controllers"]
        except ValueError:
            check("%s: one JSON document" % name, False, r.stdout[-2000:])
            return
        check("%s: the rule was met" % name, any(p.get("fault") for p in r.packets()), "\n".join(r.trace[-5:]))
        packet, code = read_of(rule)
        if before + 1 >= LEFT.get((line, packet, code), 1 << 30):
            return
        words = PLACEHOLDERS.get((packet, code), PLACEHOLDERS.get((packet, None), set()))
        statuses = [a["Command Status"]["Status"] for a in answers]
        if r.code == 0:
            expect("%s: every answer a success" % name, statuses, ["Success"] * len(statuses))
            expect("%s: a success leaves no row out" % name,
                   [found for was, now in zip(busy_sweep.untimed(data(plain)), busy_sweep.untimed(data(r))) for found in rows_left_out(was, now)],
                   [])
        else:
            check("%s: a failure" % name, "Failure" in statuses, str(statuses))
            expect("%s: exit" % name, r.code, FAILED_CODES.get((line, packet, code, before + 1), FAILED))
        shown = busy_sweep.untimed(without(data(r), words))
        expect("%s: nothing shown the run without the rule does not show" % name,
               [found for was, now in zip(busy_sweep.untimed(without(data(plain), words)), shown)
                for found in shown_but_not_read(was, now)], [])

    @e2ecase.cases(list(range(12)), key=str)
    def test_a_failed_read_shows_no_value(self, shard):
        for row in rows()[shard::12]:
            self.judge(*row)


if __name__ == "__main__":
    e2ecase.main()
