"""The fault roads of the end-to-end sweeps, as bench/compare_builds.py runs them with both builds.

A road is one command line on a RAID host and a driver host, one of them with the fault rules of a
sweep's row: the rows of tests/itadapters/discovery_sweep_e2e.py (`show ctrlcount` with each driver
request and page of the adapters' discovery failed in each of the sweep's ways, and each packet of
the RAID library's road on the built-in host answering busy, status 1 or short) and those of
tests/crosscut/busy_sweep_e2e.py (each command of its table with each read after numbering busy,
busy once, cut short) and those of tests/itadapters/request_sweep_e2e.py (each adapter show and
set with each of its reads refused, short or failed for good at its first place). Of the
discovery rows, those that fail a read always and those that fail it once at its first place; the
busy sweep's rows are each a distinct read already.

The sweeps derive their rows at run time from the traces of plain runs, so that a read added to a
command later joins without a new row; here their own code derives them, with the build given, as
one end-to-end case per sweep: a check of theirs that fails (a command without reads) fails the
derivation. SWEEPS names the four: "discovery" (the adapters' discovery), "raid-road" (the RAID
library's), "busy" and "requests".
"""

import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(ROOT, "tests", d) for d in ("e2e", "itadapters", "crosscut")]
import e2ecase  # noqa: E402
import simhost  # noqa: E402
import busy_sweep_e2e as busy  # noqa: E402
import discovery_sweep_e2e as discovery  # noqa: E402
import request_sweep_e2e as requests  # noqa: E402


def _kept(mode, rule):
    """A discovery row the comparison runs: a read failed always, or once at its first place."""
    return mode == discovery.ALWAYS or (mode == discovery.ONCE and rule.get("after") == 0)


def _discovery():
    """`show ctrlcount` with each request and page of the adapters' discovery failed."""
    _, _, trace = discovery.run("show ctrlcount")
    return [(name, "show ctrlcount J", discovery.HOST, dict(discovery.DRIVER, faults=[rule]))
            for name, rule, mode, *_ in discovery.rows_of(trace) if _kept(mode, rule)]


def _raid_road():
    """`show ctrlcount` with each packet of the RAID library's road failed."""
    plain, _ = discovery.raid_run("show ctrlcount")
    return [(name, "show ctrlcount J", dict(discovery.RAID_HOST, faults=[rule]), discovery.RAID_DRIVER)
            for name, rule, mode in discovery.raid_rows(plain) if _kept(mode, rule)]


def _busy():
    """Each command of the busy sweep's table with each of its reads after numbering busy."""
    found = []
    data = busy.sweep()
    host, driver = data["hosts"]
    for kind in (busy.RAID, busy.IT, busy.IR3):
        for line, key, mode, rules, _, _ in data["rows"][kind]:
            raid, adapters = (rules, []) if kind == busy.RAID else ([], rules)
            line = busy.with_image(line, kind)
            found.append(("%s: %s %s" % (line, key, mode), line + " J", dict(host, faults=raid),
                          dict(driver, faults=adapters)))
    return found


def _requests():
    """Each adapter show and set with each of its reads failed for good (twice) at its first place."""
    found = []
    for name, line, _, _, _, mode, rule, _ in requests.sweep()["rows"]:
        if mode == "twice" and name.endswith(" at its first place"):
            found.append((name, line + " J", requests.RAID_HOST, dict(requests.DRIVER, faults=[rule])))
    return found


# The sweeps by the names compare_builds gives their roads, in the order it runs them.
SWEEPS = {"discovery": _discovery, "raid-road": _raid_road, "busy": _busy, "requests": _requests}


class _Derivation(e2ecase.Case):
    def __init__(self, sweep):
        super().__init__()
        self.sweep = sweep

    def runTest(self):
        self.roads = [("%s: %s" % (self.sweep, name),) + tuple(rest) for name, *rest in SWEEPS[self.sweep]()]


def roads(bindir, sweep):
    """[(name, words, RAID host document, driver host document)] of every road of the sweep named
    (a key of SWEEPS), derived from the runs of the build whose binaries are in `bindir`; exits the
    program when the sweep's own checks fail."""
    simhost.BIN = bindir
    case = _Derivation(sweep)
    result = unittest.TestResult()
    case.run(result)
    problems = result.failures + result.errors
    if problems:
        sys.exit("the roads of %s could not be derived:\n" % sweep + "\n".join(text for _, text in problems))
    return case.roads
