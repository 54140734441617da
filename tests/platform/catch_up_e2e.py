"""A host whose clock stood still for long catches up its schedules at its next run in one piece:
what that run answers, logs and leaves in its state is, byte for byte, what it is when the run
plays every period one after another (QUARRIX_SIM_EVERY_PERIOD), on hosts whose periods repeat
in many ways and on hosts where they cannot be left out."""

import json
import re

import builtin_hosts
import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

# The frozen host's schedules first start in November 2024; its runs here stand two years on.
YEAR = 365 * 86400
TWO_YEARS_ON_MS = 1795176000000  # 2026-11-20 12:00 UTC
FROZEN_SET_AT = 785232000  # its controllers' clock set, seconds since 2000 (2024-11-18 08:00)
WEEK = 7 * 86400
# The machine's own clock in an answer.
SYSTEM_TIME = re.compile(r'("System Time"\s*:\s*)"[^"]*"')
# Summer time from the last Sunday of March to the last Sunday of October, one hour ahead.
SUMMER_TIME = "CET-1CEST,M3.5.0,M10.5.0/3"


def learning(state):
    """The battery of /c0 learns by itself every four weeks from 2024-11-19 on."""
    battery = state["controllers"][0]["battery"]
    battery.update(autoLearnMode=0, autoLearnPeriod=4 * WEEK, nextLearnTime=FROZEN_SET_AT + 86400)
    return state


def record(size, mode, at, next_start, interval, excluded=()):
    """A schedule record as written last (the long form): its mode, the excluded target ids and
    its next start and interval at `at`."""
    r = bytearray(size)
    r[0] = mode
    r[3] = len(excluded)
    for k, target in enumerate(excluded):
        r[4 + 2 * k:6 + 2 * k] = target.to_bytes(2, "little")
    r[at:at + 4] = next_start.to_bytes(4, "little")
    r[at + 4:at + 8] = interval.to_bytes(4, "little")
    return r.hex()


def with_records(state):
    """/c0's schedules as the records a set wrote: patrol read leaving VD 1 out, the check every
    two weeks."""
    profile = state["controllers"][0]["profile"]
    profile["patrolReadRecord"] = record(208, 0, 196, profile["patrolRead"]["nextStart"], WEEK, excluded=(1,))
    profile["ccScheduleRecord"] = record(168, 1, 152, profile["consistencyCheck"]["nextStart"], 2 * WEEK)
    return state


def odd_periods(state):
    """/c0 reads every three days and checks its VDs all at once every four weeks: a period of
    twelve weeks."""
    profile = state["controllers"][0]["profile"]
    profile["patrolRead"]["interval"] = 3 * 86400
    profile["consistencyCheck"]["mode"] = 2
    return state


def full_log(state):
    """/c0's log holds as many events as it keeps: every event logged drops the oldest."""
    c = state["controllers"][0]
    c["events"] = [dict(c["events"][i % len(c["events"])]) for i in range(1024)]
    c["firstEventSeqNum"] = 5000
    return state


def clock_set_later(state):
    """/c0's clock was set to a time past its schedules' next starts: they start once, at the
    set, and not one by one."""
    state["controllers"][0]["profile"]["controllerTime"].update(year=2025, month=6)
    return state


def reading(state):
    """A patrol read of /c0 runs when the clock stops: the drives it reads end it later."""
    c = state["controllers"][0]
    started = (FROZEN_SET_AT + 946684800) + 3600
    for d in c["drives"]:
        if d.get("state") == "online":
            d["ops"] = {"patrolRead": {"progress": 0, "seconds": 0,
                                       "timing": {"startedAt": started, "from": 0, "secondsFrom": 0,
                                                  "duration": 5 * 86400}}}
    c["patrolReadStatus"] = {"state": 2, "done": 0, "iterations": 3,
                             "passDrives": sum(1 for d in c["drives"] if "ops" in d)}
    return state


def long_reads(state):
    """/c0's patrol read takes four days of each week: the other schedules start while it reads."""
    state["controllers"][0]["profile"]["operationSeconds"] = {"patrolRead": 4 * 86400}
    return state


def standing_at(ms):
    return lambda state: dict(state, simClock={"step": 60, "nowMs": ms})


def frozen(*changes, at=TWO_YEARS_ON_MS):
    state = builtin_hosts.builtin_2026_host()
    for change in changes:
        state = change(state)
    return standing_at(at)(state)


# (case, host, environment): each run once playing every period and once as users run it.
HOSTS = [
    ("frozen host two years on", frozen(), {}),
    ("with a learn cycle", frozen(learning), {}),
    ("schedules as records", frozen(learning, with_records), {}),
    ("a period of twelve weeks", frozen(odd_periods), {}),
    ("a full event log", frozen(learning, full_log), {}),
    ("summer time", frozen(learning), {"TZ": SUMMER_TIME}),
    ("clock set past the starts", frozen(learning, clock_set_later), {}),
    ("a patrol read running", frozen(learning, reading), {}),
    ("reads of four days", frozen(learning, long_reads), {}),
    ("six weeks on", frozen(learning, at=1731715200000 + 6 * WEEK * 1000), {}),
    ("ten years on", frozen(learning, at=TWO_YEARS_ON_MS + 8 * YEAR * 1000), {}),
]


class SkippedPeriods(e2ecase.Case):
    shards = 2

    @e2ecase.cases(HOSTS)
    def test_host(self, name, state, env):
        text = json.dumps(state, indent=2, sort_keys=True)
        runs = {}
        for way, more in (("every period", {"QUARRIX_SIM_EVERY_PERIOD": "1"}), ("as users run it", {})):
            folder = self.scratch()
            path = folder + "/state.json"
            r = sh.run(["/call", "show", "J", "nolog"], state=text, state_path=path, env=dict(env, **more))
            with open(path) as f:
                runs[way] = (SYSTEM_TIME.sub(r'\1""', r.stdout), r.stderr, r.code, f.read())
        played, skipped = runs["every period"], runs["as users run it"]
        self.check("the state moved on", played[3] != text)
        for part, at in (("standard output", 0), ("standard error", 1), ("exit status", 2), ("state", 3)):
            self.expect(part, skipped[at], played[at])


if __name__ == "__main__":
    e2ecase.main()
