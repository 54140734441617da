#!/usr/bin/env python3
"""The RAID-family library's start, through the real binary on the built-in hosts: a start that
fails or answers busy is asked once more, so that once costs nothing. Failed twice (a status, or a
lock on the simulated host that another run holds), no controller number is certain: every command
but `version` and `help` fails naming the start and its status, an adapter's too, nothing but the
start and the exit reaches the library and no controller changes; "Failed to Exit ..." is not said.
Busy twice, the run answers as for a controller busy when it is numbered before the first one: busy
alone (255), and busy for the system reports (250)."""

import fcntl
import json
import os
import re
import shutil
import tempfile

import builtin_hosts
import e2ecase
from e2ecase import expect, check
import simhost as sh

BUSY_TEXT = "At least one controller is busy, try after sometime"
START_FAILED = "the controller numbers are uncertain: the RAID controllers' library failed to start with status 0x%X"
START = {"type": 0, "cmd": 0}
HOST = sh.without_schedules(builtin_hosts.builtin_2026_host())
HOST["simClock"] = {"step": 0}
DRIVER = builtin_hosts.builtin_2026_driver()
DRIVER["driver"]["sleepPerMille"] = 0
COMMANDS = ["show ctrlcount", "show", "show all", "/c0 show", "/c1/v0 del force", "/c2 show",
            "/c3/e0/s0 start locate", "/call show"]
SYSTEM_REPORTS = {"show ctrlcount", "show", "show all"}
CLOCK = re.compile(r'("(?:System Time|Current System Date/time|Controller Time)"\s*:\s*)"[^"]*"')


def run(line, rules=(), env=None, state_path=None):
    """A J run: (Run, the adapters of the driver state after it)."""
    r, driver, _ = sh.run_driven((line + " J").split(), state=dict(HOST, faults=list(rules)), driver=DRIVER,
                                 env=env, state_path=state_path)
    return r, driver["adapters"]


_plain = {}


def plain(line):
    if line not in _plain:
        _plain[line] = run(line)
    return _plain[line]


def descriptions(r):
    return [e.get("Command Status", {}).get("Description") for e in r.json()["Controllers"]]


class Start(e2ecase.Case):
    @e2ecase.cases([("status 1", 1), ("busy", sh.BUSY)], key=lambda row: row[0])
    def test_a_start_failed_once_costs_nothing(self, name, status):
        for line in ("show ctrlcount", "/c2 show", "/c0 show"):
            r, adapters = run(line, [dict(START, status=status, count=1)])
            base, base_adapters = plain(line)
            expect("%s: %s: answer as without the rule" % (name, line), (r.code, CLOCK.sub(r'\1""', r.stdout)),
                   (base.code, CLOCK.sub(r'\1""', base.stdout)))
            expect("%s: %s: the adapters as without the rule" % (name, line), adapters, base_adapters)
            expect("%s: %s: the start asked twice" % (name, line),
                   [p.get("fault", False) for p in r.packets() if p["packet"] == "0.0"], [True, False])
            expect("%s: %s: standard error" % (name, line), r.stderr, base.stderr)

    def check_failed(self, name, r, adapters, line, status):
        expect("%s: %s: one failure naming the start" % (name, line),
               (r.code, [e["Command Status"]["Status"] for e in r.json()["Controllers"]], descriptions(r)),
               (255, ["Failure"], [START_FAILED % status]))
        check("%s: %s: no failed exit" % (name, line), "Failed to Exit" not in r.stderr, r.stderr)
        expect("%s: %s: the start asked twice, then the exit alone" % (name, line),
               [p["packet"] for p in r.packets()], ["0.0", "0.0", "0.9"])
        expect("%s: %s: no controller changed" % (name, line), (r.state["controllers"], adapters),
               (HOST["controllers"], DRIVER["adapters"]))

    def test_a_start_that_fails_twice_fails_every_command(self):
        for line in COMMANDS:
            r, adapters = run(line, [dict(START, status=1)])
            self.check_failed("status 1", r, adapters, line, 1)
            expect("status 1: %s: standard error says why once" % line,
                   r.stderr.count("library failed to start with status 0x1"), 1)
        for line in ("version", "help"):
            r, _ = run(line, [dict(START, status=1)])
            expect("status 1: %s: exit" % line, r.code, 0)

    def test_a_held_lock_fails_every_command(self):
        folder = tempfile.mkdtemp(prefix="ravcli-lock-")
        self.addCleanup(shutil.rmtree, folder)
        path = os.path.join(folder, "state.json")
        sh.write_state(path, HOST)
        with open(path + ".lock", "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            for line in ("show ctrlcount", "/c2 show", "/call show"):
                r, adapters = run(line, env={"QUARRIX_SIM_LOCK_WAIT": "0"}, state_path=path)
                expect("held lock: %s: one failure naming the start" % line, (r.code, descriptions(r)),
                       (255, [START_FAILED % 0x8002]))
                expect("held lock: %s: the lock named once" % line,
                       r.stderr.count("gave up after 0 s: another run still holds the simulated host"), 1)
                check("held lock: %s: no failed exit" % line, "Failed to Exit" not in r.stderr, r.stderr)
                expect("held lock: %s: no adapter changed" % line, adapters, DRIVER["adapters"])
        with open(path) as f:
            expect("held lock: the state as it was", json.load(f)["controllers"], HOST["controllers"])

    def test_a_start_busy_twice_answers_busy(self):
        for line in COMMANDS:
            r, adapters = run(line, [dict(START, status=sh.BUSY)])
            code = 250 if line in SYSTEM_REPORTS else 255
            expect("busy: %s: busy" % line, (r.code, descriptions(r)), (code, [BUSY_TEXT]))
            data = self.answer(r).get("Response Data", {})
            expect("busy: %s: no controller listed" % line,
                   [k for k in ("Controller Count", "System Overview", "IT System Overview") if k in data], [])
            expect("busy: %s: standard error says so once" % line,
                   r.stderr.count("library answered busy when it was started"), 1)
            check("busy: %s: no failed exit" % line, "Failed to Exit" not in r.stderr, r.stderr)
            expect("busy: %s: the start asked twice, then the exit alone" % line, [p["packet"] for p in r.packets()],
                   ["0.0", "0.0", "0.9"])
            expect("busy: %s: no controller changed" % line, (r.state["controllers"], adapters),
                   (HOST["controllers"], DRIVER["adapters"]))


if __name__ == "__main__":
    e2ecase.main()
