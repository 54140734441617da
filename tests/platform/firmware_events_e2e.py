"""What the simulated controller logs and runs by itself, through the real binary: the event each
command adds (catalogue codes and texts, objects named as the tables name them), the schedules
that start their operations when the controller clock passes their next start (the status of the
consistency-check schedule following its pass, the excluded VDs left out, the battery's learn
cycle), the rates that
pace operations, the progress both copyback drives report, the time left of a running check and
the check a degraded VD refuses."""

import copy
import json
import time

import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

TB = 1953525168
SIZE = TB & ~2047
# The controller properties with every rate at 30 (the default) but the one given.
RATES = ("rebuild", "patrolRead", "bgi", "cc", "recon")


def properties(**rates):
    prop = bytearray(64)
    for i, name in enumerate(RATES):
        prop[8 + i] = rates.get(name, 30)
    return prop.hex()


CAPS = ["raidLevel0", "raidLevel1", "raidLevel5", "supportJbod", "supportGlobalHotSpares",
        "supportDedicatedHotSpares", "supportRevertibleHotSpares", "supportRebuildRate", "supportCcRate",
        "supportBgiRate", "supportReconstructRate", "supportPatrolReadRate", "supportAllowedOperations",
        "supportSuspendResumeBgOps", "ldReadPolicy", "ldWritePolicy", "ldIoPolicy", "ldAccessPolicy",
        "ldDiskCachePolicy"]


def raid_host(array_ref=0, spares=(), running=None, clock=None, rates=None, members=2, operation_seconds=None,
              battery=False, profile=None):
    """Array `array_ref` of `members` online SAS HDDs in slots 0.. carrying LD 0, a RAID 1 (or a
    RAID 5 on three); free drives in slots 4 to 8; `spares` are hot-spare records of those."""
    drives = [sh.drive(i, i, state="online") for i in range(members)]
    spare_ids = {s["deviceId"] for s in spares}
    drives += [sh.drive(i, i, state="hotSpare" if i in spare_ids else "unconfiguredGood") for i in range(4, 9)]
    ld = sh.logical_drive(0, array_ref, primary=1 if members == 2 else 5, blocks=SIZE, cachePolicy=0x0D,
                          consistent=1)
    if running:
        ld["progress"] = running
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=16)], drives=drives,
                      arrays=[sh.array(array_ref, list(range(members)), size_blocks=SIZE)], logical_drives=[ld],
                      spares=list(spares))
    c["profile"]["capabilities"] = list(CAPS)
    c["profile"]["properties"] = properties(**(rates or {}))
    if operation_seconds:
        c["profile"]["operationSeconds"] = operation_seconds
    if profile:
        c["profile"].update(profile)
    if battery:
        c["battery"] = {"type": 5, "temperature": 27, "status": 0, "chargePercent": 95, "voltage": 3950}
    state = sh.host(c)
    state["simClock"] = clock or {"step": 0}
    return state


def run(words, state):
    r = sh.run(words.split() + ["J"], state=state, env={"TZ": "UTC"})
    e2ecase.check("no sanitizer report for " + words, "Sanitizer" not in r.stderr and "runtime error" not in r.stderr,
                  r.stderr[-2000:])
    return r


def events(state):
    return state["controllers"][0].get("events", [])


def texts(state):
    return [e["description"] for e in events(state)]


def response(r):
    return json.loads(r.stdout)["Controllers"][0].get("Response Data", {})


def ctrl(r):
    return r.state["controllers"][0]


CC_RUNNING = {"activeOps": 1, "cc": 1000, "ccSeconds": 5}
SPARE4 = [sh.spare(4)]


class EventsOfCommands(e2ecase.Case):
    ROWS = [
        # (command, fixture options, texts the command adds, in order)
        ("/c0 add vd r5 drives=252:4-8 strip=64", {}, ["Created VD 1", "Background Initialization started on VD 1"]),
        ("/c0 add vd r5 drives=252:4-6 strip=64", {}, ["Created VD 1"]),
        ("/c0 add vd r1 drives=252:5-6 strip=64", {}, ["Created VD 1"]),
        ("/c0/v0 del force", {}, ["Deleted VD 0"]),
        ("/c0 delete config force", {}, ["Configuration cleared"]),
        ("/c0/e252/s4 add hotsparedrive", {}, ["Global Hot Spare created on PD 04(e252/s4) (global)"]),
        ("/c0/e252/s4 add hotsparedrive dgs=0", {"array_ref": 3},
         ["Dedicated Hot Spare created on PD 04(e252/s4) (DG 0)"]),
        ("/c0/e252/s4 delete hotsparedrive", {"spares": SPARE4}, ["Global Hot Spare PD 04(e252/s4) (global) disabled"]),
        ("/c0/v0 start cc", {}, ["Consistency Check started on VD 0"]),
        ("/c0/v0 stop cc", {"running": CC_RUNNING}, ["Consistency Check aborted on VD 0"]),
        ("/c0/v0 pause cc", {"running": CC_RUNNING}, ["Consistency Check suspended on VD 0"]),
        ("/c0/v0 start init full", {}, ["Full initialization started on VD 0"]),
        ("/c0/v0 start init force", {}, ["Fast initialization started on VD 0", "Initialization complete on VD 0"]),
        ("/c0/v0 set wrcache=wt", {}, ["VD 0 Properties updated to WT, RA, Direct, RW, Disk Cache Default"]),
        ("/c0/e252/s1 set offline", {},
         ["State change by user on PD 01(e252/s1) from Online to Offline", "State change on VD 0 from Optimal to Degraded"]),
        # The spare takes the row of drive group 0 (array reference 3): the tables' number names it.
        ("/c0/e252/s1 set offline", {"array_ref": 3, "spares": SPARE4},
         ["State change by user on PD 01(e252/s1) from Online to Offline", "State change on VD 0 from Optimal to Degraded",
          "Replaced Missing as PD 04(e252/s4) on array 0 row 1",
          "State change on PD 04(e252/s4) from Hot Spare to Rebuild", "Rebuild automatically started on PD 04(e252/s4)",
          "State change on PD 01(e252/s1) from Offline to Unconfigured Good"]),
        ("/c0/e252/s5 start initialization", {}, ["Clear started on PD 05(e252/s5)"]),
        ("/c0/e252/s5 start erase simple", {}, ["Erase started on PD 05(e252/s5)"]),
        ("/c0 start patrolread", {}, ["Patrol Read started"]),
        ("/c0 set rebuildrate=60", {}, ["Rebuild rate changed to 60%", "Controller properties changed"]),
        ("/c0 set prrate=50", {}, ["Patrol Read Rate changed to 50%", "Controller properties changed"]),
        ("/c0/bbu start learn", {"battery": True}, ["Battery relearn started"]),
    ]

    @e2ecase.cases(ROWS, key=lambda row: row[0] + "_" + "_".join(sorted(row[1])))
    def test_the_command_logs_its_events(self, words, options, expected):
        state = raid_host(**options)
        before = len(events(state))
        r = run(words, state)
        status, description, _ = self.outcome(r)
        self.expect("status", status, "Success")
        added = texts(r.state)[before:]
        self.expect("events added", added, expected)
        # Every record carries the row of its code: a known argument type and a class of the list.
        for e in events(r.state)[before:]:
            self.check("record of %s" % e["description"], e["argType"] in (0, 2, 8, 10, 15, 17, 19, 21, 22, 28)
                       and e["class"] in (0, 1, 2), str(e))

    def test_show_events_renders_them_as_the_controller_logged_them(self):
        r = run("/c0/e252/s1 set offline", raid_host(spares=SPARE4))
        r = run("/c0 show events", r.state)
        lines = response(r)["Text"]
        self.check("code and description", "Code: 0x00000073" in lines
                   and "Event Description: State change by user on PD 01(e252/s1) from Online to Offline" in lines,
                   "\n".join(lines[-40:]))
        # Argument type 15: the drive lines, then the states.
        at = lines.index("Event Description: State change by user on PD 01(e252/s1) from Online to Offline")
        self.expect("drive lines", lines[at + 3:at + 6], ["Device ID: 1", "Enclosure Index: 0", "Slot Number: 1"])


def schedule_host(kind, mode, next_offset, interval, **options):
    state = raid_host(**options)
    state["simClock"] = {"step": 0, "nowMs": int(time.time()) * 1000}
    now2000 = int(time.time()) - 946684800
    state["controllers"][0]["profile"][kind] = {"mode": mode, "nextStart": now2000 + next_offset, "interval": interval}
    return state, now2000


class Schedules(e2ecase.Case):
    def test_a_patrol_read_whose_start_has_passed_runs_and_the_next_start_moves_on(self):
        state, now = schedule_host("patrolRead", 0, -100, 3600)
        r = run("/c0 show patrolread", state)
        c = r.state["controllers"][0]
        self.expect("pass running", c.get("patrolReadStatus", {}).get("state"), 2)
        self.expect("logged", texts(r.state)[-1:], ["Patrol Read started"])
        self.expect("next start", c["profile"]["patrolRead"]["nextStart"], now - 100 + 3600)
        rows = {row["Ctrl_Prop"]: row["Value"] for row in response(r)["Controller Properties"]}
        self.expect("shown as active", rows.get("PR Current State"), "Active 0")

    def test_a_schedule_waits_for_its_time_or_its_mode(self):
        for name, kind, mode, offset in (("patrol read ahead", "patrolRead", 0, 600),
                                         ("patrol read manual", "patrolRead", 1, -100),
                                         ("check off", "consistencyCheck", 0, -100)):
            with self.subTest(name):
                state, now = schedule_host(kind, mode, offset, 3600)
                r = run("/c0 show", state)
                c = r.state["controllers"][0]
                self.expect("nothing started", (c.get("patrolReadStatus", {}).get("state", 0),
                                                c["logicalDrives"][0].get("progress", {}).get("activeOps", 0)), (0, 0))
                self.expect("next start kept", c["profile"][kind]["nextStart"], now + offset)

    def test_a_scheduled_check_starts_on_the_redundant_vds(self):
        state, now = schedule_host("consistencyCheck", 1, -7200, 3600)
        r = run("/c0/v0 show cc", state)
        self.expect("running", response(r)["VD Operation Status"][0]["Status"], "In progress")
        self.expect("logged", texts(r.state)[-1:], ["Consistency Check started on VD 0"])
        self.expect("next start past the clock", r.state["controllers"][0]["profile"]["consistencyCheck"]["nextStart"],
                    now - 7200 + 3 * 3600)


def two_mirrors(state):
    """A second RAID 1, LD 1 on drives 4 and 5, beside LD 0."""
    c = state["controllers"][0]
    for d in c["drives"]:
        if d["deviceId"] in (4, 5):
            d["state"] = "online"
    c["arrays"].append(sh.array(1, [4, 5], size_blocks=SIZE))
    c["logicalDrives"].append(sh.logical_drive(1, 1, primary=1, blocks=SIZE, consistent=1))
    return state


def schedule_record(size, mode, next_start, interval, excluded):
    """A schedule record in its long form (208 bytes patrol read, 168 the check) with an excluded list."""
    record = bytearray(size)
    record[0] = mode
    record[3] = len(excluded)
    for k, target in enumerate(excluded):
        record[4 + 2 * k:6 + 2 * k] = target.to_bytes(2, "little")
    at = 196 if size == 208 else 152
    record[at:at + 8] = next_start.to_bytes(4, "little") + interval.to_bytes(4, "little")
    return record.hex()


def cc_rows(r):
    return {row["Ctrl_Prop"]: row["Value"] for row in response(r)["Controller Properties"]}


class ScheduleStatus(e2ecase.Case):
    """The status of the consistency-check schedule follows its pass: active while its checks run,
    the VDs done counted, one more iteration when the last one ends."""

    def due_check(self):
        # Concurrent: both VDs check at once.
        state, _ = schedule_host("consistencyCheck", 2, -100, 3600, operation_seconds={"cc": 600})
        # Each read of a running check's progress moves the clock 60 s on: two VDs, two minutes a run.
        state["simClock"]["step"] = 60
        return two_mirrors(state)

    def progress_reads(self, r, times):
        for _ in range(times):
            r = run("/c0/vall show cc", r.state)
        return r

    def state_rows(self, r):
        rows = cc_rows(r)
        return rows.get("CC Current State"), rows.get("CC Number of iterations"), rows.get("CC Number of VD completed")

    def test_a_pass_is_active_until_its_checks_end(self):
        r = run("/c0 show cc", self.due_check())
        self.expect("started", self.state_rows(r), ("Active", "0", "0"))
        r = run("/c0 show cc", self.progress_reads(r, 2).state)
        self.expect("still running", self.state_rows(r), ("Active", "0", "0"))
        r = run("/c0 show cc", self.progress_reads(r, 3).state)
        self.expect("both done", self.state_rows(r), ("Stopped", "1", "2"))
        r = run("/c0 show cc", self.progress_reads(r, 2).state)
        self.expect("the next pass waits for its start", self.state_rows(r), ("Stopped", "1", "2"))

    def test_a_check_a_user_stops_aborts_the_pass(self):
        r = run("/c0 show cc", self.due_check())
        r = run("/c0/v0 stop cc", r.state)
        self.expect("stopped", self.outcome(r)[0], "Success")
        r = run("/c0 show cc", r.state)
        self.expect("the other still checks", self.state_rows(r), ("Active", "0", "0"))
        r = run("/c0 show cc", self.progress_reads(r, 10).state)
        self.expect("aborted, one done, no iteration", self.state_rows(r), ("Aborted", "0", "1"))

    def test_nothing_to_check_is_an_iteration_at_once(self):
        state = self.due_check()
        c = state["controllers"][0]
        c["profile"]["ccScheduleRecord"] = schedule_record(168, 1, c["profile"]["consistencyCheck"]["nextStart"], 3600,
                                                           [0, 1])
        r = run("/c0 show cc", state)
        self.expect("both excluded", self.state_rows(r), ("Stopped", "1", "0"))
        self.expect("no check runs", [ld.get("progress", {}).get("activeOps", 0) for ld in ctrl(r)["logicalDrives"]],
                    [0, 0])

    def test_patrol_read_leaves_out_the_drives_of_excluded_vds(self):
        now = int(time.time()) - 946684800
        for excluded, read in (([], [0, 1, 4, 5]), ([1], [0, 1]), ([0, 1], [])):
            with self.subTest(excluded=excluded):
                state, _ = schedule_host("patrolRead", 0, -100, 3600)
                c = two_mirrors(state)["controllers"][0]
                c["profile"]["patrolReadRecord"] = schedule_record(208, 0, now - 100, 3600, excluded)
                r = run("/c0 show patrolread", state)
                self.expect("drives read", sorted(d["deviceId"] for d in ctrl(r)["drives"]
                                                  if "patrolRead" in d.get("ops", {})), read)


class LearnSchedule(e2ecase.Case):
    """The battery's automatic learn cycle starts when the controller clock passes its next learn."""

    def host(self, next_offset, mode=0):
        state = raid_host(battery=True, clock={"step": 0, "nowMs": int(time.time()) * 1000})
        c = state["controllers"][0]
        now = int(time.time()) - 946684800
        # The controller clock runs from a set at the host's time.
        c["profile"]["controllerTime"] = dict(zip(("year", "month", "day", "hour", "minute", "second"),
                                                  time.gmtime(now + 946684800)[:6]))
        c["profile"]["controllerTimeSetAt"] = now
        c["battery"].update(autoLearnPeriod=7 * 86400, nextLearnTime=now + next_offset, autoLearnMode=mode)
        return state, now

    def test_a_due_learn_starts_and_the_next_moves_on(self):
        state, now = self.host(-100)
        r = run("/c0/bbu show status", state)
        battery = ctrl(r)["battery"]
        self.check("learning", battery["status"] & 0x40 and "learn" in battery, str(battery))
        self.expect("next learn a period on", battery["nextLearnTime"], now - 100 + 7 * 86400)
        self.expect("logged", texts(r.state)[-1:], ["Battery relearn started"])

    def test_a_learn_waits_for_its_time_its_mode_and_a_clock(self):
        for name, offset, mode, clock in (("ahead", 600, 0, True), ("disabled", -100, 1, True),
                                          ("no controller clock", -100, 0, False)):
            with self.subTest(name):
                state, now = self.host(offset, mode)
                if not clock:
                    for member in ("controllerTime", "controllerTimeSetAt"):
                        del state["controllers"][0]["profile"][member]
                battery = ctrl(run("/c0/bbu show status", state))["battery"]
                self.expect("no learn", (battery["status"] & 0x40, battery["nextLearnTime"]), (0, now + offset))


class Rates(e2ecase.Case):
    def rebuild_duration(self, state):
        d = next(d for d in state["controllers"][0]["drives"] if d["deviceId"] == 4)
        return d["ops"]["rebuild"]["timing"]["duration"]

    def test_the_rate_scales_the_base_duration(self):
        for rate, duration in ((30, 120), (60, 60), (15, 240)):
            with self.subTest(rate):
                r = run("/c0/e252/s1 set offline",
                        raid_host(spares=SPARE4, rates={"rebuild": rate}, operation_seconds={"rebuild": 120}))
                self.expect("duration", self.rebuild_duration(r.state), duration)

    def test_a_rate_set_while_it_runs_paces_the_rest(self):
        r = run("/c0/e252/s1 set offline", raid_host(spares=SPARE4, operation_seconds={"rebuild": 120}))
        r = run("/c0 set rebuildrate=60", r.state)
        self.expect("duration", self.rebuild_duration(r.state), 60)


class Progress(e2ecase.Case):
    def test_a_running_check_estimates_the_time_left(self):
        state = raid_host(clock={"step": 60}, operation_seconds={"cc": 600})
        r = run("/c0/v0 start cc", state)
        seen = []
        for _ in range(2):
            r = run("/c0/v0 show cc", r.state)
            row = response(r)["VD Operation Status"][0]
            seen.append((row["Progress%"], row["Estimated Time Left"]))
        self.expect("progress and time left", seen, [(0, "-"), (9, "9 Minutes")])

    def test_copyback_progress_shows_on_both_drives(self):
        state = raid_host(clock={"step": 30}, operation_seconds={"copyback": 120})
        r = run("/c0/e252/s1 start copyback target=252:5", state)
        self.expect("started", self.outcome(r)[0], "Success")
        for slot in (1, 5):
            r = run("/c0/e252/s%d show copyback" % slot, r.state)
            self.expect("s%d status" % slot, response(r)[0]["Status"], "In progress")


class DegradedCheck(e2ecase.Case):
    def degraded(self, **ld):
        state = raid_host()
        c = state["controllers"][0]
        c["arrays"][0]["drives"][1] = {"missing": True}
        c["drives"] = [d for d in c["drives"] if d["deviceId"] != 1]
        c["logicalDrives"][0].update(ld)
        return state

    def test_a_degraded_vd_offers_no_check(self):
        r = run("/c0/v0 start cc", self.degraded())
        status, _, code = self.outcome(r)
        self.expect("refused", status, "Failure")
        rows = json.loads(r.stdout)["Controllers"][0]["Command Status"]["Detailed Status"]
        self.expect("reason", rows[0]["ErrMsg"], "Start CC not possible")

    def test_a_check_sent_regardless_is_refused_by_the_firmware(self):
        # The LD's allowed-operations word offers the check all the same.
        r = run("/c0/v0 start cc", self.degraded(allowedOps=0xFFFFFFFF))
        rows = json.loads(r.stdout)["Controllers"][0]["Command Status"]["Detailed Status"]
        self.expect("firmware status", rows[0]["ErrCd"], 50)
        self.expect("nothing runs", r.state["controllers"][0]["logicalDrives"][0].get("progress", {}).get("activeOps", 0),
                    0)


class CopybackByCommands(e2ecase.Case):
    def test_a_member_put_back_in_its_slot_gets_its_data_back_from_the_spare(self):
        state = raid_host(spares=[dict(sh.spare(4), revertible=True)], clock={"step": 60},
                          operation_seconds={"rebuild": 60, "copyback": 60})
        r = run("/c0/e252/s1 set offline", state)
        r = run("/c0/e252/s4 show rebuild", r.state)  # the clock moves on: the rebuild ends
        self.expect("spare rebuilt", drive_state(r.state, 4), "online")
        # The old member is prepared for removal and spun up again: a drive put into its slot.
        for words in ("/c0/e252/s1 spindown", "/c0/e252/s1 spinup"):
            r = run(words, r.state)
            self.expect(words, self.outcome(r)[0], "Success")
        self.expect("copyback to the old member", drive_state(r.state, 1), "copyback")
        self.expect("logged", texts(r.state)[-3:], ["Inserted: PD 01(e252/s1)",
                                                    "CopyBack automatically started on PD 01(e252/s1) from PD 04(e252/s4)",
                                                    "State change on PD 01(e252/s1) from Unconfigured Good to Copyback"])
        shown = response(run("/c0/e252/s1 show", r.state))["Drive Information"][0]
        # The member keeps its row until the copy ends; the target serves its group as a spare
        # dedicated to it, whose drive groups the DG column lists.
        self.expect("the target in its group while it copies", (shown["State"], shown["DG"]), ("Cpybck", "0"))
        r = run("/c0/e252/s1 show copyback", r.state)
        self.expect("target shows it", response(r)[0]["Status"], "In progress")
        r = run("/c0/e252/s1 show copyback", r.state)
        self.expect("back in place", [e.get("deviceId") for e in r.state["controllers"][0]["arrays"][0]["drives"]],
                    [0, 1])
        self.expect("spare again", drive_state(r.state, 4), "hotSpare")


class BatteryLearn(e2ecase.Case):
    def test_a_learn_cycle_ends_by_itself(self):
        state = raid_host(battery=True, clock={"step": 0}, operation_seconds={"learn": 600})
        state["simClock"]["nowMs"] = int(time.time()) * 1000
        r = run("/c0/bbu start learn", state)
        self.expect("started", self.outcome(r)[0], "Success")
        battery = r.state["controllers"][0]["battery"]
        self.check("learning", battery["status"] & 0x40, str(battery))
        later = copy.deepcopy(r.state)
        later["simClock"]["nowMs"] += 601 * 1000
        r = run("/c0/bbu show status", later)
        battery = r.state["controllers"][0]["battery"]
        self.expect("learn bit gone", battery["status"] & 0x40, 0)
        self.check("last learn kept", battery.get("lastSuccessfulLearnTime", 0) > 0, str(battery))
        self.expect("logged", texts(r.state)[-3:],
                    ["Battery relearn started", "Battery started charging", "Battery relearn completed"])

    def test_the_turn_to_charging_has_its_moment_and_the_voltage_follows_the_charge(self):
        state = raid_host(battery=True, clock={"step": 0, "nowMs": int(time.time()) * 1000},
                          operation_seconds={"learn": 600})
        state["controllers"][0]["battery"].update(remainingCapacity=540, fullChargeCapacity=560,
                                                  design={"capacity": 600, "voltage": 3700})
        r = run("/c0/bbu start learn", state)
        (started,) = [e["timeStamp"] for e in events(r.state) if e["code"] == 151]

        def at(state, seconds):
            later = copy.deepcopy(state)
            later["simClock"]["nowMs"] += seconds * 1000
            return run("/c0/bbu show status", later)

        def voltage(run_):
            rows = response(run_)["BBU_Info"]
            return int(next(row["Value"] for row in rows if row["Property"] == "Voltage").split()[0])

        # Down to the design voltage at the lowest charge half way, back up to where it rested.
        volts = [voltage(at(r.state, t)) for t in (150, 300, 450, 1000)]
        self.check("falls, then rises", 3700 < volts[0] < 3950 and volts[1] == 3700 and 3700 < volts[2] < 3950, volts)
        self.expect("rests again", volts[3], 3950)
        # A run long after the end finds the turn at its own moment, not at the end's.
        seen = at(at(r.state, 150).state, 1000 - 150)
        self.expect("stamps", [(e["description"], e["timeStamp"] - started) for e in events(seen.state)[-3:]],
                    [("Battery relearn started", 0), ("Battery started charging", 300),
                     ("Battery relearn completed", 600)])


def drive_state(state, device_id):
    return next(d["state"] for d in state["controllers"][0]["drives"] if d["deviceId"] == device_id)


if __name__ == "__main__":
    e2ecase.main()
