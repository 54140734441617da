"""The simulated firmware over time, through the real binary: operations that progress with the
host clock and end by themselves, hot spares that take over a member leaving service and give it
back by copyback, the controller clock after a set, and the events the firmware logs.

Each case builds its own host; the state's "simClock" runs the clock fast ("scale") or moves it
only when an operation's progress is read ("step"), so the cases do not wait for real minutes."""

import copy
import datetime
import json
import e2ecase

import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

TB = 1953525168
SIZE = TB & ~2047
AUTO_REBUILD_OFF = "00" * 19 + "01" + "00" * 44
COPYBACK_OFF = "00" * 32 + "01" + "00" * 31


def raid_host(level=1, members=2, spares=(), drives=(), operation_seconds=None, properties=None, clock=None,
              faults=(), caps=(), second_array=False):
    """Array 0 of `members` online SAS HDDs in slots 0.. carrying LD 0 of `level`; `spares` are
    (device id, slot, extra drive members, spare record members); more drives in `drives`; with
    `second_array` array 1 on drives 12 and 13 carrying LD 1, a RAID 1."""
    d = [sh.drive(i, i, state="online") for i in range(members)]
    spare_records = []
    for device_id, slot, extra, record in spares:
        d.append(sh.drive(device_id, slot, state="hotSpare", **extra))
        spare_records.append(dict({"deviceId": device_id}, **record))
    d += list(drives)
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=16), sh.enclosure(253, slots=8)], drives=d,
                      arrays=[sh.array(0, list(range(members)), size_blocks=SIZE)],
                      logical_drives=[sh.logical_drive(0, 0, primary=level, blocks=SIZE)], spares=spare_records)
    c["profile"]["capabilities"] += list(caps)
    if second_array:
        c["drives"] += [sh.drive(12, 12, state="online"), sh.drive(13, 13, state="online")]
        c["arrays"].append(sh.array(1, [12, 13], size_blocks=SIZE))
        c["logicalDrives"].append(sh.logical_drive(1, 1, primary=1, blocks=SIZE))
    if operation_seconds:
        c["profile"]["operationSeconds"] = operation_seconds
    if properties:
        c["profile"]["properties"] = properties
    state = sh.host(c, faults=list(faults))
    state["simClock"] = clock or {"scale": 1}
    return state


def run(words, state=None, state_path=None, env=None):
    r = sh.run(words.split() + ["J"], state=state, state_path=state_path, env=dict({"TZ": "UTC"}, **(env or {})))
    assert "Sanitizer" not in r.stderr and "runtime error" not in r.stderr, r.stderr[-2000:]
    return r


def response(r):
    return e2ecase.answer(r).get("Response Data", {})


def ctrl(r):
    return r.state["controllers"][0]


def drive(state, device_id):
    return next((d for d in state["controllers"][0]["drives"] if d["deviceId"] == device_id), None)


def members(state):
    return [e.get("deviceId", "missing") for e in state["controllers"][0]["arrays"][0]["drives"]]


def vd_state(r):
    return response(run("/c0/v0 show", r.state))["Virtual Drives"][0]["State"]


def event_texts(state):
    return [e["description"] for e in state["controllers"][0].get("events", [])]


class HotSpareTakeover(e2ecase.Case):
    def test_a_member_taken_offline_is_rebuilt_onto_the_spare_and_the_array_is_optimal_again(self):
        # A thousand simulated seconds per real second: the two-minute rebuild ends within a blink.
        state = raid_host(spares=[(4, 4, {}, {"dedicatedTo": [0]})], operation_seconds={"rebuild": 120},
                          clock={"scale": 1000})
        r = run("/c0/e252/s1 set offline", state)
        self.assertEqual(0, r.code, r.stdout)
        self.assertEqual([0, 4], members(r.state))
        self.assertEqual(("rebuild", "unconfiguredGood"), (drive(r.state, 4)["state"], drive(r.state, 1)["state"]))
        self.assertEqual([], ctrl(r)["spares"])
        # Two hundred simulated seconds on, a run finds the rebuild done: nothing but time moved it.
        later = dict(r.state, simClock=dict(r.state["simClock"]))
        later["simClock"]["nowMs"] += 200 * 1000
        after = run("/c0/v0 show", later)
        self.assertEqual("Optl", response(after)["Virtual Drives"][0]["State"])
        self.assertEqual("online", drive(after.state, 4)["state"])
        texts = event_texts(after.state)
        for expected in ("State change by user on PD 01(e252/s1) from Online to Offline",
                         "State change on VD 0 from Optimal to Degraded",
                         "Replaced Missing as PD 04(e252/s4) on array 0 row 1",
                         "Rebuild automatically started on PD 04(e252/s4)", "Rebuild complete on PD 04(e252/s4)",
                         "State change on VD 0 from Degraded to Optimal"):
            self.assertIn(expected, texts)
        self.assertLess(texts.index("Rebuild automatically started on PD 04(e252/s4)"),
                        texts.index("Rebuild complete on PD 04(e252/s4)"))

    def test_the_rebuild_progresses_with_time_and_estimates_its_end(self):
        # Each progress read moves the clock 60 s: a 240 s rebuild is a quarter further each time.
        state = raid_host(spares=[(4, 4, {}, {})], operation_seconds={"rebuild": 240}, clock={"step": 60},
                          caps=["supportPointInTimeProgress"])
        r = run("/c0/e252/s0 set offline", state)
        seen = []
        for _ in range(5):
            r = run("/c0/e252/s4 show rebuild", r.state)
            row = response(r)[0]
            seen.append((row["Progress%"], row["Status"], row["Estimated Time Left"]))
        # The progress is the time run over the rebuild's length, rounded down: never ahead of it.
        self.assertEqual([(0, "In progress", "3 Minutes"), (24, "In progress", "2 Minutes"),
                          (49, "In progress", "1 Minutes"), (74, "In progress", "50 Seconds"),
                          ("-", "Not in progress", "-")], seen)
        self.assertEqual("online", drive(r.state, 4)["state"])

    def test_a_paused_rebuild_goes_on_from_where_it_stood(self):
        # Each progress read moves the clock 300 s of the 1800 s rebuild; paused, it stands.
        state = raid_host(spares=[(4, 4, {}, {})], clock={"step": 300},
                          caps=["supportPointInTimeProgress", "supportSuspendResumeBgOps"])
        r = run("/c0/e252/s0 set offline", state)
        seen = []
        for verb in ("show", "show", "pause", "show", "resume", "show", "show"):
            r = run("/c0/e252/s4 %s rebuild" % verb, r.state)
            self.assertEqual(0, r.code, r.stdout)
            if verb == "show":
                row = response(r)[0]
                seen.append((row["Progress%"], row["Status"]))
        self.assertEqual([(0, "In progress"), (16, "In progress"), ("-", "Paused"), (33, "In progress"),
                          (49, "In progress")], seen)

    def test_which_spare_stands_in(self):
        ssd = {"media": "SSD"}
        cases = [
            # (name, spares, level, expected spare or None)
            ("a dedicated spare before a global one", [(4, 4, {}, {}), (5, 5, {}, {"dedicatedTo": [0]})], 1, 5),
            ("a spare of another array is not used", [(5, 5, {}, {"dedicatedTo": [1]})], 1, None),
            ("one in the member's enclosure first", [(4, 0, {"enclosure": 253}, {}), (5, 5, {}, {})], 1, 5),
            ("another medium is no stand-in", [(4, 4, ssd, {})], 1, None),
            ("another interface is no stand-in", [(4, 4, {"interface": "SATA"}, {})], 1, None),
            ("a smaller drive is no stand-in", [(4, 4, {"sizeBlocks": TB // 2}, {}), (5, 5, {}, {})], 1, 5),
            ("RAID 0 has nothing to rebuild", [(4, 4, {}, {})], 0, None),
        ]
        for name, spares, level, expected in cases:
            with self.subTest(name):
                r = run("/c0/e252/s1 set offline", raid_host(level=level, spares=spares, second_array=True))
                self.assertEqual(0, r.code, r.stdout)
                self.assertEqual([0, expected if expected is not None else 1], members(r.state))
                if expected is not None:
                    self.assertEqual("rebuild", drive(r.state, expected)["state"])

    def test_without_auto_rebuild_the_member_stays_offline(self):
        r = run("/c0/e252/s1 set offline", raid_host(spares=[(4, 4, {}, {})], properties=AUTO_REBUILD_OFF))
        self.assertEqual(([0, 1], "offline", "hotSpare"),
                         (members(r.state), drive(r.state, 1)["state"], drive(r.state, 4)["state"]))

    def test_a_fault_rule_fails_or_pulls_a_member(self):
        for how, left_state in (("failed", "unconfiguredBad"), ("missing", None), ("offline", "unconfiguredGood")):
            with self.subTest(how):
                rule = {"driveState": how, "drive": 1, "count": 1}
                r = run("/c0 show", raid_host(level=5, members=3, spares=[(4, 4, {}, {})], faults=[rule]))
                self.assertEqual([0, 4, 2], members(r.state))
                self.assertEqual("rebuild", drive(r.state, 4)["state"])
                self.assertEqual(left_state, (drive(r.state, 1) or {}).get("state"))
                # The same run already shows the array rebuilding.
                self.assertIn("Rbld", r.stdout)

    def test_a_second_member_lost_during_the_rebuild_aborts_it_and_the_array_stays_lost(self):
        # (name, spare record, how the two members go); the clock stands still but where set.
        lose_by_rules = [{"driveState": "failed", "drive": 1, "count": 1},
                         {"driveState": "failed", "drive": 0, "count": 1}]
        cases = [
            ("set offline, dedicated spare", {"dedicatedTo": [0]}, "commands"),
            ("set offline, global spare", {}, "commands"),
            ("two members failed by fault rules", {"dedicatedTo": [0]}, "rules"),
        ]
        for name, record, how in cases:
            with self.subTest(name):
                state = raid_host(level=5, members=3, spares=[(4, 4, {}, record)], operation_seconds={"rebuild": 120},
                                  clock={"step": 60, "nowMs": 800000000000},
                                  faults=lose_by_rules if how == "rules" else ())
                if how == "commands":
                    r = run("/c0/e252/s1 set offline", state)
                    self.assertEqual(("rebuild", [0, 4, 2]), (drive(r.state, 4)["state"], members(r.state)))
                    r = run("/c0/e252/s0 set offline", r.state)
                    self.assertEqual(0, r.code, r.stdout)
                else:
                    r = run("/c0 show", state)
                # The spare is the spare it was, its row a missing member; the LD stays offline.
                self.assertEqual("missing", members(r.state)[1])
                self.assertEqual("hotSpare", drive(r.state, 4)["state"])
                self.assertNotIn("rebuild", drive(r.state, 4).get("ops", {}))
                self.assertEqual([dict({"deviceId": 4}, **record)], ctrl(r)["spares"])
                self.assertIn("Rebuild failed on PD 04(e252/s4) due to source drive error",
                              event_texts(r.state))
                self.assertEqual("OfLn", vd_state(r))
                # Long after the rebuild's time: nothing was rebuilt from what was left.
                later = copy.deepcopy(r.state)
                later["simClock"]["nowMs"] += 3600 * 1000
                after = run("/c0/v0 show", later)
                self.assertEqual("OfLn", response(after)["Virtual Drives"][0]["State"])
                self.assertEqual("hotSpare", drive(after.state, 4)["state"])

    def test_a_rule_on_a_drive_the_array_cannot_lose_takes_the_ld_offline(self):
        rule = {"driveState": "failed", "drive": 1, "count": 1}
        r = run("/c0 show", raid_host(level=0, spares=[(4, 4, {}, {})], faults=[rule]))
        self.assertEqual(([0, 1], "failed"), (members(r.state), drive(r.state, 1)["state"]))
        self.assertEqual("OfLn", vd_state(r))


class Copyback(e2ecase.Case):
    def test_a_replacement_in_the_old_slot_gets_the_data_back_and_the_spare_is_a_spare_again(self):
        state = raid_host(spares=[(4, 4, {}, {"dedicatedTo": [0], "revertible": True})],
                          operation_seconds={"rebuild": 60, "copyback": 120}, clock={"step": 60})
        r = run("/c0/e252/s1 set offline", state)
        r = run("/c0/e252/s4 show rebuild", r.state)  # the clock moves on: the rebuild ends
        self.assertEqual("online", drive(r.state, 4)["state"])
        # Nothing to copy back to yet; then a new drive is put into slot 1.
        state = copy.deepcopy(r.state)
        drives = state["controllers"][0]["drives"]
        drives[:] = [d for d in drives if d["deviceId"] != 1] + [sh.drive(9, 1)]
        r = run("/c0/e252/s4 show copyback", state)
        self.assertEqual("In progress", response(r)[0]["Status"])
        self.assertEqual("copyback", drive(r.state, 9)["state"])
        r = run("/c0/e252/s4 show copyback", r.state)
        self.assertEqual([0, 9], members(r.state))
        self.assertEqual(("online", "hotSpare"), (drive(r.state, 9)["state"], drive(r.state, 4)["state"]))
        self.assertEqual([{"deviceId": 4, "dedicatedTo": [0], "revertible": True}], ctrl(r)["spares"])
        self.assertIn("CopyBack complete on PD 09(e252/s1) from PD 04(e252/s4)", event_texts(r.state))

    def test_no_copyback_when_it_is_off_or_the_spare_does_not_revert(self):
        for name, revertible, properties in (("copyback off", True, COPYBACK_OFF), ("not revertible", False, None)):
            with self.subTest(name):
                state = raid_host(spares=[(4, 4, {}, {"revertible": revertible})], drives=[sh.drive(9, 9)],
                                  operation_seconds={"rebuild": 60}, clock={"step": 60}, properties=properties)
                r = run("/c0/e252/s1 set offline", state)
                r = run("/c0/e252/s4 show rebuild", r.state)
                state = copy.deepcopy(r.state)
                drive(state, 9)["slot"] = 1
                drives = state["controllers"][0]["drives"]
                drives[:] = [d for d in drives if d["deviceId"] != 1]
                r = run("/c0/e252/s4 show copyback", state)
                self.assertEqual("Not in progress", response(r)[0]["Status"])
                self.assertEqual(("online", "unconfiguredGood"), (drive(r.state, 4)["state"], drive(r.state, 9)["state"]))


class LdOperations(e2ecase.Case):
    def test_a_check_ends_by_itself_reports_complete_for_a_minute_and_is_gone(self):
        state = raid_host(operation_seconds={"cc": 100}, clock={"step": 0})
        r = run("/c0/v0 start cc", state)
        self.assertEqual(0, r.code, r.stdout)
        state = copy.deepcopy(r.state)
        started = state["controllers"][0]["logicalDrives"][0]["progress"]["timing"]["cc"]["startedAt"]
        # Half the time is just under half the work (65535 parts): the progress is never ahead of the time.
        for offset, expected in ((50, (49, "In progress")), (100, (100, "Completed")), (170, ("-", "Not in progress"))):
            state["simClock"]["nowMs"] = (started + offset) * 1000
            r = run("/c0/v0 show cc", state)
            row = response(r)["VD Operation Status"][0]
            self.assertEqual(expected, (row["Progress%"], row["Status"]), offset)
            state = copy.deepcopy(r.state)
        self.assertIn("Consistency Check done on VD 0", event_texts(state))

    def test_a_check_that_reports_complete_is_neither_paused_nor_in_the_way(self):
        state = raid_host(operation_seconds={"cc": 100}, clock={"step": 0},
                          caps=("supportSuspendResumeBgOps", "supportAllowedOperations"))
        r = run("/c0/v0 start cc", state)
        state = copy.deepcopy(r.state)
        state["simClock"]["nowMs"] = (ctrl(r)["logicalDrives"][0]["progress"]["timing"]["cc"]["startedAt"] + 130) * 1000
        r = run("/c0/v0 pause cc", state)
        self.assertEqual(["Pause CC not possible"], [row["ErrMsg"] for row in self.status(r).get("Detailed Status", [])])
        r = run("/c0/v0 start migrate type=raid0", r.state)
        self.assertEqual("Success", self.status(r)["Status"], r.stdout)
        progress = ctrl(r)["logicalDrives"][0]["progress"]
        self.assertEqual((8, 0), (progress["activeOps"], progress.get("pausedOps", 0)))

    def test_an_older_state_operation_goes_on_from_where_it_stood(self):
        state = raid_host(operation_seconds={"cc": 100, "rebuild": 100}, clock={"step": 0},
                          drives=[sh.drive(5, 5, state="online")])
        c = state["controllers"][0]
        c["logicalDrives"][0]["progress"] = {"activeOps": 1, "cc": 32768, "ccSeconds": 50}
        drive(state, 1)["state"] = "rebuild"
        drive(state, 1)["rebuildPercent"] = 50
        r = run("/c0/v0 show cc", state)
        self.assertEqual(50, response(r)["VD Operation Status"][0]["Progress%"])
        state = copy.deepcopy(r.state)
        state["simClock"]["nowMs"] += 60 * 1000
        r = run("/c0/v0 show cc", state)
        self.assertEqual("Completed", response(r)["VD Operation Status"][0]["Status"])
        self.assertEqual("online", drive(r.state, 1)["state"])


class PatrolRead(e2ecase.Case):
    def test_a_pass_reads_every_member_and_counts_an_iteration(self):
        state = raid_host(members=3, operation_seconds={"patrolRead": 60}, clock={"step": 60})
        state["controllers"][0]["patrolReadStatus"] = {"state": 0, "iterations": 4}
        r = run("/c0 start patrolread", state)
        self.assertEqual(0, r.code, r.stdout)
        self.assertEqual(2, ctrl(r)["patrolReadStatus"]["state"])
        r = run("/c0/e252/s0 show patrolread", r.state)
        self.assertEqual("In progress", response(r)[0]["Status"])
        r = run("/c0 show", r.state)
        self.assertEqual({"state": 0, "iterations": 5, "done": 3}, ctrl(r)["patrolReadStatus"])
        self.assertIn("Patrol Read complete", event_texts(r.state))


class ControllerClock(e2ecase.Case):
    def test_the_clock_runs_from_the_time_set(self):
        state = raid_host(clock={"step": 0})
        r = run("/c0 set time=20250301 22:05:09", state)
        self.assertEqual(0, r.code, r.stdout)
        state = copy.deepcopy(r.state)
        # An hour, a minute and a second later on the host clock.
        state["simClock"]["nowMs"] += 3661 * 1000
        r = run("/c0 show time", state)
        self.assertEqual("2025/03/01 23:06:10", response(r)["Controller Properties"][0]["Value"])
        r = run("/c0 show all", state)
        self.assertEqual("03/01/2025, 23:06:10", response(r)["Basics"]["Current Controller Date/Time"])
        r = run("/c0 show", state)
        self.assertEqual("03/01/2025 23:06:10", response(r)["Controller Time"])
        # The set itself is logged with the time it set; later events carry the running clock.
        time_set = [e for e in state["controllers"][0]["events"] if e["code"] == 44]
        self.assertEqual(["Time established as 03/01/25 22:05:09; (0 seconds since power on)"],
                         [e["description"] for e in time_set])
        r = run("/c0/e252/s1 set offline", state)
        (offline,) = [e for e in ctrl(r)["events"] if e["description"].endswith("from Online to Offline")]
        self.assertEqual(time_set[0]["timeStamp"] + 3661, offline["timeStamp"])

    def test_a_controller_that_was_never_set_keeps_its_answers(self):
        r = run("/c0 show time", raid_host())
        self.assertEqual([], [row.get("Value") for row in response(r).get("Controller Properties", [])
                              if row.get("Value") not in (None, "-")])


class ClockSpeed(e2ecase.Case):
    """A "simClock" written anew, with another scale and without the position it kept, goes on from
    where the clock stood; a state without one runs on the real clock again."""

    def ahead(self, r, seconds):
        """The state of run `r` as if its clock had run `seconds` ahead of the real one since."""
        state = copy.deepcopy(r.state)
        for member in ("simClock", "simClockPosition"):
            state[member]["nowMs"] += seconds * 1000
        return state

    def stamps(self, state):
        return [e["timeStamp"] for e in ctrl_of(state)["events"] if e["description"].startswith("Rebuild rate")]

    def test_a_new_speed_keeps_the_clock(self):
        r = run("/c0 set rebuildrate=40", raid_host(clock={"scale": 600}))
        state = self.ahead(r, 10 * 3600)
        stood = state["simClock"]["nowMs"]
        state["simClock"] = {"scale": 60}
        r = run("/c0 set rebuildrate=50", state)
        self.assertGreaterEqual(r.state["simClock"]["nowMs"], stood)
        self.assertEqual(60, r.state["simClockPosition"]["scale"])
        first, second = self.stamps(r.state)
        self.assertGreaterEqual(second - first, 10 * 3600, "the events stay in order")

    def test_the_real_clock_takes_over_without_a_simclock(self):
        r = run("/c0 show", raid_host(clock={"scale": 600}))
        state = self.ahead(r, 10 * 3600)
        del state["simClock"]
        r = run("/c0 set rebuildrate=50", state)
        self.assertNotIn("simClockPosition", r.state)


def ctrl_of(state):
    return state["controllers"][0]


EPOCH_2000 = 946684800
NOW = 1800000000  # the standing host clock of the cases below, Unix seconds


def at_2000(unix_seconds):
    """A Unix time as the controller counts it (seconds since 2000, UTC here)."""
    return unix_seconds - EPOCH_2000


def clocked_host(**more):
    """raid_host on a host clock standing at NOW, the controller clock set to the host's a day
    before (so it runs with it and schedules fall due), no schedule of its own unless a case gives
    one."""
    state = raid_host(clock={"step": 0, "nowMs": NOW * 1000}, **more)
    p = state["controllers"][0]["profile"]
    t = datetime.datetime.fromtimestamp(NOW - 86400, datetime.timezone.utc)
    p["controllerTime"] = {"year": t.year, "month": t.month, "day": t.day, "hour": t.hour, "minute": t.minute,
                           "second": t.second}
    p["controllerTimeSetAt"] = at_2000(NOW - 86400)
    p["patrolRead"] = {"mode": 2}
    p["consistencyCheck"] = {"mode": 0}
    return state


def later(state, seconds):
    state = copy.deepcopy(state)
    state["simClock"]["nowMs"] += seconds * 1000
    return state


def stamped(state, prefixes=("Consistency", "Patrol", "Rebuild", "State change on VD")):
    return [(e["description"], e["timeStamp"]) for e in ctrl_of(state)["events"]
            if e["description"].startswith(prefixes)]


class ScheduledChecks(e2ecase.Case):
    def test_sequential_checks_one_vd_after_another_and_concurrent_all_at_once(self):
        # (mode, the statuses of VD 0 and VD 1 30 s after the schedule's start, and 130 s after)
        cases = [(1, ["In progress", "Not in progress"], ["Completed", "In progress"]),
                 (2, ["In progress", "In progress"], ["Completed", "Completed"])]
        for mode, first, second in cases:
            with self.subTest(mode=mode):
                state = clocked_host(second_array=True, operation_seconds={"cc": 100})
                start = at_2000(NOW) - 30
                state["controllers"][0]["profile"]["consistencyCheck"] = {"mode": mode, "nextStart": start,
                                                                         "interval": 7 * 86400}
                r = run("/c0/vall show cc", state)
                self.assertEqual(first, [row["Status"] for row in response(r)["VD Operation Status"]])
                r = run("/c0/vall show cc", later(r.state, 100))
                self.assertEqual(second, [row["Status"] for row in response(r)["VD Operation Status"]])
                r = run("/c0 show", later(r.state, 1000))
                self.assertEqual({"state": 0, "iterations": 1, "done": 2}, ctrl(r)["ccScheduleStatus"])
                checks = stamped(r.state, ("Consistency",))
                if mode == 1:
                    self.assertEqual([("Consistency Check started on VD 0", start),
                                      ("Consistency Check done on VD 0", start + 100),
                                      ("Consistency Check started on VD 1", start + 100),
                                      ("Consistency Check done on VD 1", start + 200)], checks)
                else:
                    self.assertEqual([start, start, start + 100, start + 100], [t for _, t in checks])

    def test_a_sequential_pass_leaves_out_a_vd_that_cannot_check_and_ends_when_a_user_stops_one(self):
        state = clocked_host(second_array=True, operation_seconds={"cc": 100})
        state["controllers"][0]["profile"]["consistencyCheck"] = {"mode": 1, "nextStart": at_2000(NOW) - 10,
                                                                 "interval": 7 * 86400}
        # VD 1 lost a member: nothing to check it against, so the pass is VD 0 alone.
        degraded = copy.deepcopy(state)
        drive(degraded, 12)["state"] = "offline"
        r = run("/c0 show", later(degraded, 500))
        self.assertEqual({"state": 0, "iterations": 1, "done": 1}, ctrl(r)["ccScheduleStatus"])
        self.assertNotIn("Consistency Check started on VD 1", event_texts(r.state))
        # Stopping the check that runs aborts the pass: the VD queued behind it never starts.
        r = run("/c0/v0 stop cc", state)
        self.assertEqual(0, r.code, r.stdout)
        r = run("/c0 show", later(r.state, 500))
        self.assertEqual(3, ctrl(r)["ccScheduleStatus"]["state"])
        self.assertNotIn("Consistency Check started on VD 1", event_texts(r.state))


class EventMoments(e2ecase.Case):
    """What the firmware does between two runs is logged at the time it did it, not at the time
    of the run that notices it."""

    def test_starts_and_ends_carry_their_own_time(self):
        base = at_2000(NOW)
        scheduled_cc = clocked_host(operation_seconds={"cc": 100})
        scheduled_cc["controllers"][0]["profile"]["consistencyCheck"] = {"mode": 2, "nextStart": base - 732,
                                                                        "interval": 7 * 86400}
        patrol = clocked_host(operation_seconds={"patrolRead": 600})
        patrol["controllers"][0]["profile"]["patrolRead"] = {"mode": 0, "nextStart": base - 3700, "interval": 3600}
        # (name, host, a command run at NOW or None, the events the run 1000 s later finds)
        cases = [
            ("a scheduled check", scheduled_cc, None,
             [("Consistency Check started on VD 0", base - 732), ("Consistency Check done on VD 0", base - 632)]),
            ("a patrol read's end and the next pass", patrol, None,
             [("Patrol Read started", base - 3700), ("Patrol Read complete", base - 3100),
              ("Patrol Read started", base - 100), ("Patrol Read complete", base + 500)]),
            ("a check a user started", clocked_host(operation_seconds={"cc": 100}), "/c0/v0 start cc",
             [("Consistency Check started on VD 0", base), ("Consistency Check done on VD 0", base + 100)]),
            ("a rebuild onto a spare", clocked_host(spares=[(4, 4, {}, {})], operation_seconds={"rebuild": 120}),
             "/c0/e252/s1 set offline",
             [("State change on VD 0 from Optimal to Degraded", base),
              ("Rebuild automatically started on PD 04(e252/s4)", base),
              ("Rebuild complete on PD 04(e252/s4)", base + 120),
              ("State change on VD 0 from Degraded to Optimal", base + 120)]),
        ]
        for name, state, words, expected in cases:
            with self.subTest(name):
                if words:
                    r = run(words, state)
                    self.assertEqual(0, r.code, r.stdout)
                    state = r.state
                r = run("/c0 show", later(state, 1000))
                self.assertEqual(expected, stamped(r.state))
                stamps = [e["timeStamp"] for e in ctrl(r)["events"]]
                self.assertEqual(sorted(stamps), stamps, "the log runs forward")

    def test_a_clock_set_past_the_schedules_starts_them_once_at_the_set(self):
        base = at_2000(NOW)
        state = clocked_host(second_array=True, operation_seconds={"cc": 100, "patrolRead": 600})
        p = state["controllers"][0]["profile"]
        week = 7 * 86400
        p["consistencyCheck"] = {"mode": 1, "nextStart": base + 3600, "interval": week}
        p["patrolRead"] = {"mode": 0, "nextStart": base + 3600, "interval": week}
        # Three days and five seconds past both starts.
        set_to = base + 3600 + 3 * 86400 + 5
        t = datetime.datetime(2000, 1, 1) + datetime.timedelta(seconds=set_to)
        r = run(t.strftime("/c0 set time=%Y%m%d %H:%M:%S"), state)
        self.assertEqual(0, r.code, r.stdout)
        r = run("/c0/vall show cc", r.state)
        self.assertEqual(["In progress", "Not in progress"],
                         [row["Status"] for row in response(r)["VD Operation Status"]])
        r = run("/c0 show", later(r.state, 1000))
        self.assertEqual([("Patrol Read started", set_to), ("Consistency Check started on VD 0", set_to),
                          ("Consistency Check done on VD 0", set_to + 100),
                          ("Consistency Check started on VD 1", set_to + 100),
                          ("Consistency Check done on VD 1", set_to + 200), ("Patrol Read complete", set_to + 600)],
                         stamped(r.state, ("Consistency", "Patrol")))
        self.assertEqual({"state": 0, "iterations": 1, "done": 2}, ctrl(r)["ccScheduleStatus"])
        self.assertEqual(base + 3600 + week, ctrl(r)["profile"]["consistencyCheck"]["nextStart"])

    def test_a_check_started_by_its_schedule_has_run_since_its_start(self):
        state = clocked_host(operation_seconds={"cc": 1000})
        state["controllers"][0]["profile"]["consistencyCheck"] = {"mode": 2, "nextStart": at_2000(NOW) - 250,
                                                                 "interval": 7 * 86400}
        r = run("/c0/v0 show cc", state)
        self.assertEqual(24, response(r)["VD Operation Status"][0]["Progress%"])


class TimeLeft(e2ecase.Case):
    def test_the_first_read_after_a_start_estimates_from_the_pace(self):
        # Point-in-time progress: the seconds field is the 18 s one percent takes of 1800 s, from
        # the start, so 100 % to go reads 30 minutes before any time has passed.
        cases = [("/c0/v0 start cc", "/c0/v0 show cc"), ("/c0/v0 start init full", "/c0/v0 show init"),
                 ("/c0/e252/s1 set offline", "/c0/e252/s4 show rebuild")]
        for start, show in cases:
            with self.subTest(start):
                state = raid_host(spares=[(4, 4, {}, {})], clock={"step": 0}, caps=["supportPointInTimeProgress"])
                r = run(start, state)
                self.assertEqual(0, r.code, r.stdout)
                r = run(show, r.state)
                rows = response(r)
                row = (rows["VD Operation Status"] if isinstance(rows, dict) else rows)[0]
                self.assertEqual(("In progress", "30 Minutes"), (row["Status"], row["Estimated Time Left"]))

    def test_the_estimate_follows_the_time_run(self):
        # Each read moves the clock 300 s of an 1800 s operation, 18 s a percent: the progress read
        # is never ahead of the time run, and the time left is what is left of the 30 minutes.
        cases = [("/c0/v0 start cc", "/c0/v0 show cc"), ("/c0/e252/s1 set offline", "/c0/e252/s4 show rebuild")]
        for start, show in cases:
            with self.subTest(start):
                state = raid_host(spares=[(4, 4, {}, {})], clock={"step": 300}, caps=["supportPointInTimeProgress"])
                r = run(start, state)
                self.assertEqual(0, r.code, r.stdout)
                seen = []
                for _ in range(6):
                    r = run(show, r.state)
                    rows = response(r)
                    seen.append((rows["VD Operation Status"] if isinstance(rows, dict) else rows)[0]
                                ["Estimated Time Left"])
                self.assertEqual(["30 Minutes", "25 Minutes", "20 Minutes", "15 Minutes", "10 Minutes", "5 Minutes"],
                                 seen)

    def test_a_rate_set_while_it_runs_gives_the_new_pace_at_once(self):
        # Five seconds into an 1800 s operation its rate doubles or triples: 900 s or 600 s in all,
        # of which under 15 or 10 minutes are left.
        cases = [("/c0/e252/s1 set offline", "/c0 set rebuildrate=60", "/c0/e252/s4 show rebuild", "14 Minutes"),
                 ("/c0/v0 start cc", "/c0 set ccrate=90", "/c0/v0 show cc", "9 Minutes")]
        for start, rate, show, expected in cases:
            with self.subTest(rate):
                state = raid_host(spares=[(4, 4, {}, {})], clock={"step": 0},
                                  caps=["supportPointInTimeProgress", "supportRebuildRate", "supportCcRate"])
                r = run(start, state)
                self.assertEqual(0, r.code, r.stdout)
                state = copy.deepcopy(r.state)
                state["simClock"]["nowMs"] += 5000
                r = run(rate, state)
                self.assertEqual(0, r.code, r.stdout)
                # The clock stands: the estimate comes from the pace the operation runs at now.
                for _ in range(2):
                    r = run(show, r.state)
                    rows = response(r)
                    row = (rows["VD Operation Status"] if isinstance(rows, dict) else rows)[0]
                    self.assertEqual(("In progress", expected), (row["Status"], row["Estimated Time Left"]))



if __name__ == "__main__":
    e2ecase.main()
