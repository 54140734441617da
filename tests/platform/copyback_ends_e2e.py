"""Copybacks, reconstructions and background initializations meeting drives that leave and
operations that overlap, on the built-in host's two RAID controllers, through the real binary: a
copy stops the moment its source or target leaves and gives its target back; nothing is copied
from a drive that is not online; a copyback waits for no rebuild; a configuration saved during a
copy restores its target as it was; a drive a reconstruction adds degrades its VD when it leaves;
a background initialization is one operation; and a state an older run left with a drive in
copyback and no copy running is settled when it is read.

The host clock stands ("step" 0) and each case moves it on itself (`later`), nothing is waited out."""

import json
import os

import e2ecase
import simhost as sh

sh.TRACED = False

NOW = 1800000000 * 1000  # the standing host clock, in milliseconds

# Per controller: the online source and a free target of a redundant group (built by `redundant` on
# /c1, whose own VD is a RAID 0), its second member, a hot spare for that group, and the RAID 0 roads.
C0 = {"n": 0, "source": "252:0", "target": "251:0", "other": "252:1", "spare": "252:3"}
C1 = {"n": 1, "source": "250:0", "target": "250:2", "other": "250:1", "spare": "250:3"}


def drive_path(n, place):
    e, s = place.split(":")
    return "/c%d/e%s/s%s" % (n, e, s)


class Host:
    """A state file of the frozen built-in host on a standing clock, and the runs on it."""

    def __init__(self, case):
        self.case = case
        self.path = os.path.join(case.scratch(), "simhost.json")
        sh.run(["/c0", "show", "J"], state_path=self.path)
        self.edit(lambda s: s.__setitem__("simClock", {"step": 0, "nowMs": NOW}))

    def state(self):
        with open(self.path) as f:
            return json.load(f)

    def edit(self, change):
        s = self.state()
        change(s)
        sh.write_state(self.path, s)

    def later(self, seconds):
        self.edit(lambda s: s["simClock"].__setitem__("nowMs", s["simClock"]["nowMs"] + seconds * 1000))

    def run(self, words):
        r = sh.run(words.split() + ["J"], state_path=self.path)
        self.case.check_sanitizers(words, r)
        return r

    def ok(self, words):
        r = self.run(words)
        self.case.expect("`%s` succeeds" % words, self.case.status(r, 0).get("Status"), "Success")
        return r

    def codes(self, words):
        """The error codes and texts of the detailed rows of a refused command."""
        s = self.case.status(self.run(words), 0)
        return [(row.get("ErrCd"), row.get("ErrMsg")) for row in s.get("Detailed Status", []) if isinstance(row, dict)]

    def fault(self, n, how, device_id):
        """A fault rule that takes the drive away at the next packet naming controller `n`."""
        rule = {"ctrl": n, "driveState": how, "drive": device_id, "count": 1}
        self.edit(lambda s: s.__setitem__("faults", [rule]))
        self.run("/c%d show" % n)

    def ctrl(self, n):
        return self.state()["controllers"][n]

    def drive(self, n, place):
        e, s = (int(x) for x in place.split(":"))
        return next((d for d in self.ctrl(n)["drives"] if d.get("enclosure") == e and d["slot"] == s), None)

    def shown(self, n, place):
        """(State, DG) of the drive as `/cN/eE/sS show` lists it."""
        rows = self.case.answer(self.run("%s show" % drive_path(n, place))).get("Response Data", {})
        row = (rows.get("Drive Information") or [{}])[0]
        return row.get("State"), row.get("DG")

    def vd_state(self, n, vd):
        rows = self.case.answer(self.run("/c%d/v%d show" % (n, vd))).get("Response Data", {}).get("Virtual Drives", [])
        return rows[0].get("State") if rows else None

    def events(self, n, since=0):
        return [(e["code"], e["description"]) for e in self.ctrl(n).get("events", [])[since:]]

    def codes_since(self, n, since, codes):
        return [code for code, _ in self.events(n, since) if code in codes]

    def in_progress(self, n, what):
        """The drives `/cN/eall/sall show <what>` (rebuild, copyback) lists in progress."""
        rows = self.case.answer(self.run("/c%d/eall/sall show %s" % (n, what))).get("Response Data", [])
        return sorted(row["Drive-ID"] for row in rows if row.get("Status") == "In progress")

    def vd_row(self, n, vd):
        rows = self.case.answer(self.run("/c%d/v%d show" % (n, vd))).get("Response Data", {}).get("Virtual Drives", [])
        return (rows[0].get("State"), rows[0].get("Size")) if rows else None


def redundant(host, c):
    """/c1's RAID 0 made a RAID 1 over the same two drives (the built-in /c0 is redundant as it is)."""
    if c["n"] == 1:
        host.ok("/c1/v0 del force")
        host.ok("/c1 add vd r1 drives=250:0-1")


LEAVES = [(c, how) for c in (C0, C1) for how in ("set offline", "failed", "missing")]


class SourceLeaves(e2ecase.Case):
    shards = 2

    @e2ecase.cases(LEAVES, key=lambda row: "c%d_%s" % (row[0]["n"], row[1]))
    def test_a_copy_stops_when_its_source_leaves_and_its_target_is_free_again(self, c, how):
        host, n = Host(self), c["n"]
        redundant(host, c)
        source = host.drive(n, c["source"])
        host.ok("%s start copyback target=%s" % (drive_path(n, c["source"]), c["target"]))
        host.later(300)
        since = len(host.ctrl(n).get("events", []))
        if how == "set offline":
            host.ok("%s set offline" % drive_path(n, c["source"]))
        else:
            host.fault(n, how, source["deviceId"])
        failed = [e for e in host.events(n, since) if e[0] == 282]
        self.expect("the stop is logged", [t for _, t in failed],
                    ["CopyBack failed on PD %02x(e%s/s%s) due to source PD %02x(e%s/s%s) error" % (
                        host.drive(n, c["target"])["deviceId"], *c["target"].split(":"), source["deviceId"],
                        *c["source"].split(":"))])
        host.later(86400)
        self.expect("the target is unconfigured good", host.shown(n, c["target"]), ("UGood", "-"))
        self.check("no copy runs", all("copyback" not in d.get("ops", {}) for d in host.ctrl(n)["drives"]))
        self.check("nothing was copied", not any(e[0] == 278 for e in host.events(n)))
        # What the target refused while it stood in copyback, it takes now.
        host.ok("%s add hotsparedrive" % drive_path(n, c["target"]))

    @e2ecase.cases([C0, C1], key=lambda c: "c%d" % c["n"])
    def test_a_spare_target_goes_back_to_its_role_and_may_take_the_row(self, c):
        host, n = Host(self), c["n"]
        redundant(host, c)
        host.ok("%s add hotsparedrive dgs=0" % drive_path(n, c["target"]))
        # The group's own spare goes, so that the target is the one that fits.
        if n == 0:
            host.ok("%s delete hotsparedrive" % drive_path(n, c["spare"]))
        host.ok("%s start copyback target=%s" % (drive_path(n, c["source"]), c["target"]))
        self.expect("the target copies", host.drive(n, c["target"])["state"], "copyback")
        host.ok("%s set offline" % drive_path(n, c["source"]))
        self.expect("the spare stands in for the source", host.drive(n, c["target"])["state"], "rebuild")
        host.later(86400)
        self.expect("and is a member at the end", host.shown(n, c["target"]), ("Onln", 0))


class TargetLeaves(e2ecase.Case):
    @e2ecase.cases([(c, how) for c in (C0, C1) for how in ("failed", "missing")],
                   key=lambda row: "c%d_%s" % (row[0]["n"], row[1]))
    def test_a_copy_stops_when_its_target_leaves_and_the_source_keeps_its_row(self, c, how):
        host, n = Host(self), c["n"]
        redundant(host, c)
        target = host.drive(n, c["target"])
        host.ok("%s start copyback target=%s" % (drive_path(n, c["source"]), c["target"]))
        host.fault(n, how, target["deviceId"])
        self.check("the stop is logged", any(e[0] == 277 for e in host.events(n)), host.events(n)[-6:])
        host.later(86400)
        self.expect("the source stays online in its group", host.shown(n, c["source"]), ("Onln", 0))
        self.check("nothing was copied", not any(e[0] == 278 for e in host.events(n)))
        if how == "failed":
            self.expect("the failed target is unconfigured bad", host.drive(n, c["target"])["state"],
                        "unconfiguredBad")


class NothingFromOffline(e2ecase.Case):
    @e2ecase.cases([(C0, "/c0 add vd r0 drives=251:0-1", "251:0", "251:2", 3), (C1, None, "250:0", "250:2", 0)],
                   key=lambda row: "c%d" % row[0]["n"])
    def test_a_raid0_whose_source_goes_offline_stays_offline(self, c, add, source, target, vd):
        host, n = Host(self), c["n"]
        if add:
            host.ok(add)
        host.ok("%s start copyback target=%s" % (drive_path(n, source), target))
        host.later(300)
        host.ok("%s set offline" % drive_path(n, source))
        self.expect("offline at once", host.vd_state(n, vd), "OfLn")
        since = len(host.ctrl(n).get("events", []))
        host.later(3600)
        self.expect("and offline after the copy's time", host.vd_state(n, vd), "OfLn")
        self.expect("the target is free", host.shown(n, target), ("UGood", "-"))
        self.check("nothing copied, no VD came back", not any(e[0] in (278, 81) for e in host.events(n, since)),
                   host.events(n, since))

    @e2ecase.cases([C0, C1], key=lambda c: "c%d" % c["n"])
    def test_no_copyback_into_a_group_that_rebuilds(self, c):
        host, n = Host(self), c["n"]
        redundant(host, c)
        if n == 0:
            host.ok("%s set offline" % drive_path(n, c["other"]))
        else:
            host.ok("/c1 set autorebuild=off")
            host.ok("%s set offline" % drive_path(n, c["other"]))
            host.ok("%s start rebuild" % drive_path(n, c["other"]))
        self.expect("refused as a second operation",
                    host.codes("%s start copyback target=%s" % (drive_path(n, c["source"]), c["target"])),
                    [(11, "resources already in use")])
        self.expect("the target stays free", host.drive(n, c["target"])["state"], "unconfiguredGood")

    def test_a_rebuild_into_the_group_stops_its_copy(self):
        host = Host(self)
        host.ok("/c0/e252/s0 start copyback target=251:0")
        host.ok("/c0/e252/s1 set offline")
        self.check("the copy gives way, logged", any(
            t == "Copyback aborted on PD 0c(e251/s0) from PD 00(e252/s0), as rebuild required in the array"
            for _, t in host.events(0)), host.events(0)[-8:])
        self.expect("the spare rebuilds", host.drive(0, "252:3")["state"], "rebuild")
        self.expect("the target is free", host.drive(0, "251:0")["state"], "unconfiguredGood")


class SavedDuringCopy(e2ecase.Case):
    @e2ecase.cases([C0, C1], key=lambda c: "c%d" % c["n"])
    def test_a_configuration_saved_during_a_copy_restores_its_target_as_it_was(self, c):
        host, n = Host(self), c["n"]
        redundant(host, c)
        saved = os.path.join(self.scratch(), "c.cfg")
        host.ok("%s start copyback target=%s" % (drive_path(n, c["source"]), c["target"]))
        host.later(60)
        host.ok("/c%d get config file=%s" % (n, saved))
        self.expect("the copy's target shows in the source's group", host.shown(n, c["target"]), ("Cpybck", "0"))
        host.ok("/c%d delete config force" % n)
        host.ok("/c%d set config file=%s" % (n, saved))
        self.expect("the target comes back unconfigured good", host.shown(n, c["target"]), ("UGood", "-"))
        self.expect("the source is a member again", host.shown(n, c["source"]), ("Onln", 0))
        self.check("no spare was made of it", all(s["deviceId"] != host.drive(n, c["target"])["deviceId"]
                                                  for s in host.ctrl(n).get("spares", [])))

    # (case, the commands that make the target the spare it is, the target, its row in the drive list);
    # each copy runs from 252:0 into /c0's drive group 0.
    SPARES = [
        ("global", [], "252:7", ("GHS", "-")),
        ("dedicated_to_the_group", [], "252:3", ("DHS", "0")),
        ("dedicated_to_two_others", ["/c0 add vd r1 drives=251:0-1", "/c0 add vd r1 drives=251:3-4",
                                     "/c0/e251/s2 add hotsparedrive dgs=2,3"], "251:2", ("DHS", "2,3")),
    ]

    @e2ecase.cases(SPARES)
    def test_a_spare_saved_as_a_copys_target_comes_back_the_spare_it_was(self, name, commands, target, row):
        host = Host(self)
        for words in commands:
            host.ok(words)
        device_id = host.drive(0, target)["deviceId"]

        def role():
            return [(s.get("dedicatedTo"), s.get("revertible")) for s in host.ctrl(0)["spares"]
                    if s["deviceId"] == device_id]
        was = role()
        self.expect("the spare before the copy", host.shown(0, target), row)
        saved = os.path.join(self.scratch(), "c.cfg")
        host.ok("/c0/e252/s0 start copyback target=%s" % target)
        host.later(60)
        host.ok("/c0 get config file=%s" % saved)
        self.expect("the copy's target shows in the source's group", host.shown(0, target), ("Cpybck", "0"))
        host.ok("/c0 delete config force")
        host.ok("/c0 set config file=%s" % saved)
        self.expect("the spare it was", (host.shown(0, target), role()), (row, was))


class AddedDriveLeaves(e2ecase.Case):
    @e2ecase.cases([
        ("c0 raid5", 0, ["/c0/v2 del force", "/c0/v0 start migrate type=raid5 option=add drives=251:3"], "251:3", 0,
         "Dgrd"),
        ("c1 raid5", 1, ["/c1/v0 start migrate type=raid5 option=add drives=250:2"], "250:2", 0, "Dgrd"),
        ("c1 raid0", 1, ["/c1/v0 start migrate type=raid0 option=add drives=250:2"], "250:2", 0, "OfLn"),
    ])
    def test_the_vd_follows_an_added_drive_that_leaves(self, _, n, commands, added, vd, state):
        host = Host(self)
        for words in commands:
            host.ok(words)
        since = len(host.ctrl(n).get("events", []))
        host.ok("%s set offline" % drive_path(n, added))
        self.expect("the VD's state from the moment it leaves", host.vd_state(n, vd), state)
        self.check("with its state change logged", any(e[0] == 81 and "from Optimal to" in e[1]
                                                        for e in host.events(n, since)), host.events(n, since))
        if state == "OfLn":
            return
        self.check("the reconstruction goes on", "recon" in host.ctrl(n)["logicalDrives"][0])
        host.later(90000)
        host.run("/c%d show" % n)
        ld = host.ctrl(n)["logicalDrives"][0]
        self.expect("it ends at its new level", ("recon" in ld, ld["raid"]["primary"]), (False, 5))
        if n == 0:
            # The row is rebuilt onto the group's spare afterwards.
            self.expect("the spare took the row", host.shown(0, "252:3"), ("Onln", 0))
            self.expect("and the VD is optimal", host.vd_state(0, 0), "Optl")
        else:
            self.expect("no spare: it stays degraded", host.vd_state(1, 0), "Dgrd")


def bgi_host(host, n, allowed=None):
    """VD 0 of controller `n` running a background initialization (`allowed`: its allowed-operations
    word as the state gives it)."""
    def change(s):
        ld = s["controllers"][n]["logicalDrives"][0]
        ld["progress"] = {"activeOps": 2, "bgi": 1000, "timing": {"bgi": {
            "startedAt": NOW // 1000, "from": 1000, "secondsFrom": 0, "duration": 1800}}}
        if allowed is not None:
            ld["allowedOps"] = allowed
    host.edit(change)


class OneOperation(e2ecase.Case):
    def test_a_new_raid6_runs_its_background_initialization_alone(self):
        host = Host(self)
        host.ok("/c0 add vd r6 drives=251:0-6")
        self.check("its initialization runs", host.ctrl(0)["logicalDrives"][-1].get("progress", {}).get("activeOps") == 2)
        self.expect("a check is not offered meanwhile", host.codes("/c0/v3 start cc"), [(255, "Start CC not possible")])

    @e2ecase.cases([0, 1], key=lambda n: "c%d" % n)
    def test_a_check_sent_during_a_background_initialization_is_refused(self, n):
        host = Host(self)
        bgi_host(host, n)
        self.expect("the allowed operations say so", host.codes("/c%d/v0 start cc" % n),
                    [(255, "Start CC not possible")])
        # Sent as a record that allows everything would have it: the firmware refuses it.
        bgi_host(host, n, allowed=0xFFFFFFFF)
        self.expect("the firmware refuses a second operation", host.codes("/c%d/v0 start cc" % n),
                    [(11, "resources already in use")])
        self.expect("the initialization goes on alone", host.ctrl(n)["logicalDrives"][0]["progress"]["activeOps"], 2)


# Per level: a VD over drives of enclosure 251 whose drive 251:0 fails and is copied back to, and a
# member of its group (of the other span where the level spans) that goes offline beside the copy.
COPY_BACK_LEVELS = [
    ("raid1", "r1 drives=251:0-1", "251:1"),
    ("raid5", "r5 drives=251:0-2", "251:1"),
    ("raid6", "r6 drives=251:0-3", "251:1"),
    ("raid10", "r10 drives=251:0-3 pdperarray=2", "251:2"),
    ("raid50", "r50 drives=251:0-5 pdperarray=3", "251:3"),
]


class AutomaticCopyback(e2ecase.Case):
    shards = 2

    @e2ecase.cases(COPY_BACK_LEVELS)
    def test_a_copy_back_gives_way_to_a_rebuild_in_its_group_and_a_stop_holds(self, _, add, other):
        host = Host(self)
        host.ok("/c0 delete config force")
        host.ok("/c0 add vd " + add)
        spares = ["/c0/e251/s10", "/c0/e251/s11"]
        for spare in spares:
            host.ok("%s add hotsparedrive" % spare)
        failed = host.drive(0, "251:0")
        host.fault(0, "failed", failed["deviceId"])
        host.later(3600)
        host.ok("/c0/e251/s0 set good")
        source = next(d for d in host.ctrl(0)["drives"] if d.get("ops", {}).get("copyback"))
        copy = sorted(["/c0/e251/s0", drive_path(0, "%d:%d" % (source["enclosure"], source["slot"]))])
        self.expect("the spare that stood in copies back", host.in_progress(0, "copyback"), copy)
        host.later(300)
        since = len(host.ctrl(0)["events"])
        host.ok("%s set offline" % drive_path(0, other))
        self.expect("the copy gives way to the rebuild", host.codes_since(0, since, (281, 295)), [295])
        rebuilding = host.in_progress(0, "rebuild")
        self.expect("and waits beside it", (host.in_progress(0, "copyback"), len(rebuilding)), ([], 1))
        self.check("the other spare rebuilds", rebuilding[0] in spares and rebuilding[0] not in copy, rebuilding)
        # The rebuild takes 1800 s, and so does the copy that follows it.
        host.later(1900)
        self.expect("taken up again once the rebuild has ended", host.in_progress(0, "copyback"), copy)
        since = len(host.ctrl(0)["events"])
        host.ok("%s stop copyback" % copy[1])
        host.later(3600)
        self.expect("a user's stop holds", (host.in_progress(0, "copyback"), host.codes_since(0, since, (281, 278))),
                    ([], []))
        self.expect("the drive stays free", host.shown(0, "251:0"), ("UGood", "-"))


# What a VD can bear no longer when it loses members: the setup on /c0, the drives that leave, the
# VD's state then, the event of the operation's stop and that of an end it must never reach.
UNBEARABLE = [
    ("check", ["/c0 add vd r5 drives=251:0-2", "/c0/v3 start cc"], ["251:0"], "Dgrd", 61, 58),
    ("background initialization", ["/c0 add vd r5 drives=251:0-4"], ["251:0"], "Dgrd", 51, 48),
    ("full initialization", ["/c0 add vd r5 drives=251:0-2", "/c0/v3 start init full"], ["251:0", "251:1"], "OfLn",
     68, 72),
    ("erase", ["/c0 add vd r5 drives=251:0-2", "/c0/v3 start erase"], ["251:0", "251:1"], "OfLn", 426, 429),
    ("reconstruction", ["/c0 add vd r0 drives=251:0-1", "/c0/v3 start migrate type=raid0 option=add drives=251:2"],
     ["251:2"], "OfLn", 75, 74),
    ("copy", ["/c0 add vd r0 drives=251:0-1", "/c0/e251/s0 start copyback target=251:2"], ["251:1"], "OfLn", 282,
     278),
]


class UnbearableOperations(e2ecase.Case):
    shards = 2

    @e2ecase.cases(UNBEARABLE)
    def test_an_operation_its_vd_cannot_bear_stops_with_its_own_event(self, _, setup, leaving, state, stop, end):
        host = Host(self)
        host.ok("/c0 set autorebuild=off")
        for words in setup:
            host.ok(words)
        size = host.vd_row(0, 3)[1]
        host.later(300)
        since = len(host.ctrl(0)["events"])
        for place in leaving:
            host.ok("%s set offline" % drive_path(0, place))
        self.expect("the VD's state", host.vd_row(0, 3)[0], state)
        self.expect("the operation stops at once", host.codes_since(0, since, (stop, end)), [stop])
        host.later(7 * 86400)
        self.expect("and never ends", (host.vd_row(0, 3), host.codes_since(0, since, (stop, end))),
                    ((state, size), [stop]))
        self.check("nothing runs on it", not host.ctrl(0)["logicalDrives"][-1].get("progress", {}).get("activeOps") and
                   all("copyback" not in d.get("ops", {}) for d in host.ctrl(0)["drives"]))

    def test_a_stopped_reconstruction_goes_on_once_its_vd_is_back(self):
        host = Host(self)
        host.ok("/c0 add vd r0 drives=251:0-1")
        host.ok("/c0/v3 start migrate type=raid0 option=add drives=251:2")
        host.later(300)
        host.ok("/c0/e251/s2 set offline")
        host.later(86400)
        since = len(host.ctrl(0)["events"])
        host.ok("/c0/e251/s2 set online")
        self.expect("it goes on", host.codes_since(0, since, (74, 78)), [78])
        host.later(3600)
        self.expect("and ends, the VD grown", (host.vd_row(0, 3), host.codes_since(0, since, (74, 78))),
                    (("Optl", "5.458 TB"), [78, 74]))


IN_USE = [(11, "resources already in use")]

# A start the group of its drive or VD refuses, beside what runs there: the setup on /c0 (a VD 3 over
# drives of enclosure 251), the start, and the events a start would have logged.
GROUP_ORDERS = [
    ("a reconstruction beside a copy",
     ["/c0 add vd r5 drives=251:0-2", "/c0/e251/s1 start copyback target=251:10"],
     "/c0/v3 start migrate type=raid5 option=add drives=251:9", (80,)),
    ("a full initialization beside a rebuild", ["/c0 add vd r5 drives=251:0-2", "/c0/e251/s0 set offline",
                                                "/c0/e251/s0 start rebuild"], "/c0/v3 start init full force", (71,)),
    ("a fast initialization beside a rebuild", ["/c0 add vd r5 drives=251:0-2", "/c0/e251/s0 set offline",
                                                "/c0/e251/s0 start rebuild"], "/c0/v3 start init force", (70, 72)),
    ("an erase beside a rebuild", ["/c0 add vd r5 drives=251:0-2", "/c0/e251/s0 set offline",
                                   "/c0/e251/s0 start rebuild"], "/c0/v3 start erase", (428,)),
    ("an initialization beside a copy", ["/c0 add vd r5 drives=251:0-2", "/c0/e251/s1 start copyback target=251:10"],
     "/c0/v3 start init full force", (71,)),
    ("a rebuild beside an initialization", ["/c0 add vd r5 drives=251:0-2", "/c0/v3 start init full",
                                            "/c0/e251/s0 set offline"], "/c0/e251/s0 start rebuild", (105,)),
    ("a copy beside an initialization", ["/c0 add vd r5 drives=251:0-2", "/c0/v3 start init full"],
     "/c0/e251/s1 start copyback target=251:10", (276,)),
    ("a rebuild beside a reconstruction", ["/c0 add vd r5 drives=251:0-2",
                                           "/c0/v3 start migrate type=raid5 option=add drives=251:3",
                                           "/c0/e251/s0 set offline"], "/c0/e251/s0 start rebuild", (105,)),
    ("a copy in one span beside a rebuild in the other", ["/c0 add vd r50 drives=251:0-5 pdperarray=3",
                                                          "/c0/e251/s3 set offline", "/c0/e251/s3 start rebuild"],
     "/c0/e251/s0 start copyback target=251:10", (276,)),
]


class OneOperationTable(e2ecase.Case):
    shards = 2

    @e2ecase.cases(GROUP_ORDERS)
    def test_a_start_beside_what_its_group_runs_is_refused(self, _, setup, start, started):
        host = Host(self)
        host.ok("/c0 set autorebuild=off")
        for words in setup:
            host.ok(words)
        host.later(300)
        since = len(host.ctrl(0)["events"])
        self.expect("refused by the firmware", host.codes(start), IN_USE)
        self.expect("nothing started", host.codes_since(0, since, started), [])

    @e2ecase.cases([
        ("initialization", "/c0/v3 start init full", 72),
        ("reconstruction", "/c0/v3 start migrate type=raid5 option=add drives=251:3", 74),
    ])
    def test_a_spare_waits_for_what_holds_its_group(self, _, start, end):
        host = Host(self)
        host.ok("/c0 add vd r5 drives=251:0-2")
        host.ok(start)
        since = len(host.ctrl(0)["events"])
        host.ok("/c0/e251/s0 set offline")
        self.expect("no spare stands in meanwhile", host.in_progress(0, "rebuild"), [])
        host.later(3600)
        host.run("/c0 show")
        self.expect("one does once it has ended", host.codes_since(0, since, (end, 106)), [end, 106])


class OlderStates(e2ecase.Case):
    @e2ecase.cases([
        ("target alone", False),
        ("source left its group", True),
    ])
    def test_a_drive_left_in_copyback_is_given_back_when_the_state_is_read(self, _, source_op):
        host = Host(self)

        def stuck(s):
            c = s["controllers"][0]
            target = next(d for d in c["drives"] if d["deviceId"] == 12)
            target["state"] = "copyback"
            if source_op:
                # A source that left its array as an older run left it, still holding its copy.
                free = next(d for d in c["drives"] if d["deviceId"] == 13)
                free["ops"] = {"copyback": {"progress": 100, "seconds": 3, "target": 12}}
        host.edit(stuck)
        self.expect("read as free", host.shown(0, "251:0"), ("UGood", "-"))
        self.check("no copy is left", all("copyback" not in d.get("ops", {}) for d in host.ctrl(0)["drives"]))
        host.ok("/c0/e251/s0 add hotsparedrive")


if __name__ == "__main__":
    e2ecase.main()
