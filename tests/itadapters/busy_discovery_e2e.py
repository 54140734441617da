#!/usr/bin/env python3
"""An adapter whose driver stays busy through the discovery is a controller busy when it is
numbered: a command that numbers it ends at once with the busy answer alone and exits 255 (250 for
the system reports, which number the controllers themselves), and reaches no adapter; a command
for a controller numbered before it runs as usual. Real binary on the host of the discovery reads'
cases (/c0 and /c1 RAID controllers, the IT adapter /c2, the IR3 adapters /c3 and /c4), the driver
answering at once, on both of its roads."""

import json
import os
import shutil

import e2ecase
from e2ecase import expect, check
import simhost as sh

import discovery_reads_e2e as reads

# No case here reads a trace: the runs write none.
sh.TRACED = False

BUSY_TEXT = "At least one controller is busy, try after sometime"
EAGAIN = 11
ROADS = [("management road", True), ("control device", False)]
SYSTEM_REPORTS = ["show", "show all", "show ctrlcount"]


def run(line, ioc, management):
    """A J run with the adapter's driver requests busy for ever: (Run, the adapters it changed)."""
    driver = dict(reads.DRIVER, driver=dict(reads.DRIVER["driver"], managementRoad=management),
                  faults=[{"request": "mpi", "ioc": ioc, "errno": EAGAIN}])
    r, work = sh.run_kept((line + " J").split(), state=reads.RAID_HOST, driver=driver)
    try:
        with open(os.path.join(work, "driver.json")) as f:
            pages = [a["pages"] for a in json.load(f)["adapters"]]
    finally:
        shutil.rmtree(work)
    return r, reads.changed(pages)


def answers(r):
    return [(c["Command Status"]["Status"], c["Command Status"]["Description"]) for c in r.json()["Controllers"]]


class BusyDriver(e2ecase.Case):
    shards = 2

    @e2ecase.cases([(road, management, ioc) for road, management in ROADS for ioc in (reads.IT, reads.IR3)],
                   key=lambda case: "%s, ioc %d" % (case[0], case[2]))
    def test_a_busy_adapter_ends_every_command_that_numbers_it(self, _road, management, busy):
        for ioc, number in reads.NUMBER.items():
            line = reads.write(ioc)
            r, changed = run(line, busy, management)
            if number < reads.NUMBER[busy]:
                expect("%s: answer" % line, (r.code, answers(r)), (0, [("Success", "None")]))
                expect("%s: the adapter named changes, no other" % line, changed, [ioc])
                continue
            expect("%s: the busy answer alone" % line, (r.code, answers(r)), (255, [("Failure", BUSY_TEXT)]))
            expect("%s: no adapter changes" % line, changed, [])
            check("%s: no failed read named" % line, "its commands fail" not in r.stderr, r.stderr)
        for line in SYSTEM_REPORTS:
            r, _ = run(line, busy, management)
            expect("%s: the busy answer alone" % line, (r.code, answers(r)), (250, [("Failure", BUSY_TEXT)]))
        r, _ = run("/c0 show", busy, management)
        expect("/c0 show: numbered before it", (r.code, answers(r)), (0, [("Success", "None")]))


if __name__ == "__main__":
    e2ecase.main()
