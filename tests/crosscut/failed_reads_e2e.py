#!/usr/bin/env python3
"""Reads a command cannot do without fail the command, in text and with J, instead of answering
as if the record were empty. Real binary on the frozen rich host."""

import e2ecase
from e2ecase import expect, check
import simhost as sh

import default_host_sweep_e2e as sweep

# No case here reads a trace: the runs write none.
sh.TRACED = False

BUSY, FAILED = sweep.BUSY, sweep.FAILED
ENCLOSURE_LIST, BATTERY_PROPERTIES = 0x09010000, 0x05050100


def faulted(*rules):
    return dict(sweep.HOST, faults=list(rules))


# (case, command, opcode that fails, status it answers)
NEEDED = [
    ("summary, enclosure list busy", "/c0 show", ENCLOSURE_LIST, BUSY),
    ("summary, enclosure list failing", "/c0 show", ENCLOSURE_LIST, FAILED),
    ("report, enclosure list failing", "/c0 show all", ENCLOSURE_LIST, FAILED),
    ("every controller's summary", "/call show", ENCLOSURE_LIST, BUSY),
    ("enclosures", "/c0/eall show", ENCLOSURE_LIST, FAILED),
    ("one enclosure", "/c0/e252 show", ENCLOSURE_LIST, FAILED),
    ("energy pack properties", "/c0/bbu show properties", BATTERY_PROPERTIES, FAILED),
    ("energy pack learn settings", "/c0/bbu show learn", BATTERY_PROPERTIES, BUSY),
]


class NeededReads(e2ecase.Case):
    @e2ecase.cases(NEEDED)
    def test_a_needed_read_that_fails_fails_the_command(self, case, line, opcode, status):
        host = faulted(sh.fault((6, 3), opcode=opcode, status=status))
        r = sh.run((line + " J").split(), state=host, driver=sweep.DRIVER)
        statuses = [c["Command Status"]["Status"] for c in r.json()["Controllers"]]
        check("J: a failure", "Failure" in statuses, r.stdout[:800])
        check("J: exit non-zero", r.code != 0, str(r.code))
        r = sh.run(line.split(), state=host, driver=sweep.DRIVER)
        check("text: a failure", "Status = Failure" in r.stdout, r.stdout[:800])
        check("text: exit non-zero", r.code != 0, str(r.code))

    def test_without_the_fault_the_same_commands_succeed(self):
        for line in sorted({row[1] for row in NEEDED}):
            r = sh.run((line + " J").split(), state=sweep.HOST, driver=sweep.DRIVER)
            expect(line, (r.code, [c["Command Status"]["Status"] for c in r.json()["Controllers"]]),
                   (0, ["Success"] * len(r.json()["Controllers"])))


# Drive commands over each way of naming drives, with the enclosure lists unread.
DRIVE_LINES = ["/c0/e252/s3 show", "/c0/eall/sall show", "/c0/e252/s3 start locate", "/c0/e252/s3 show rebuild",
               "/c0/eall/sall show errorcounters"]


class UnreadEnclosures(e2ecase.Case):
    @e2ecase.cases(DRIVE_LINES, key=str)
    def test_a_drive_command_fails_with_the_lists_status(self, line):
        plain = sh.run((line + " J").split(), state=sweep.HOST, driver=sweep.DRIVER)
        expect("without the fault", plain.code, 0)
        host = faulted(sh.fault((6, 3), opcode=ENCLOSURE_LIST, status=FAILED))
        r = sh.run((line + " J").split(), state=host, driver=sweep.DRIVER)
        entry = r.json()["Controllers"][0]
        expect("exit and status", (r.code, entry["Command Status"]["Status"]), (FAILED, "Failure"))
        # The enclosures were not read: none is "not found", and no drive is "not found" in them.
        expect("no enclosure or drive named absent",
               [row for row in entry["Command Status"].get("Detailed Status", []) if "not found" in str(row)], [])


if __name__ == "__main__":
    e2ecase.main()
