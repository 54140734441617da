"""A drive that joins an array, through the real binary: every road (an add on a group's free space
with its spare, a migration's added drive, a dedicated spare, a copyback's target, an insert and its
rebuild, the automatic takeover and the automatic copyback) checks the drive against the array the
same way, with one status per reason: 11 for a drive in use, foreign, a JBOD or shown as one, or
named twice; 38 for an unconfigured bad drive, one of another medium, interface or sector size, or
one too small. A copyback's source keeps its row until the copy ends, and a clear stops what runs on
the arrays it deletes as a user's stop would; a spare made for a degraded group rebuilds it at once;
a member or a spare keeps the size it joined the configuration with, whatever the coercion mode says
later; a foreign import checks its drives as every other road does."""

import itertools
import json
import os
import time

import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

GB = 2097152  # 512-byte blocks
SIZE = 100 * GB
IN_USE, ATTRIBUTES = 11, 38
JOINS, STAYS = "joins", "stays"

# The drives that meet the roads (device id = slot): members 0 and 1 of the RAID 1 of array 0, the
# drive 3 an LD shows as a JBOD, and the candidates.
CANDIDATES = {
    "smaller": (10, {"size_blocks": 60 * GB}),
    "ssd": (11, {"media": "SSD"}),
    "sata": (12, {"interface": "SATA"}),
    "sector": (13, {"blockSize": 4096}),
    "foreign": (14, {}),
    "jbod": (15, {"state": "jbod"}),
    "ubad": (16, {"state": "unconfiguredBad"}),
    "fits": (17, {}),
}
SLOTS = {name: [slot] for name, (slot, _) in CANDIDATES.items()}
SLOTS.update(hidden=[3], twice=[17, 17])


def host(degraded=False):
    """Array 0: a RAID 1 of two 100 GB SAS HDDs carrying 50 GB; array 2: the JBOD shown through a
    hidden RAID 0 LD; the candidates free (14 carries a foreign configuration); with `degraded`,
    array 1, a RAID 1 whose second drive is missing."""
    drives = [sh.drive(i, i, state="online", size_blocks=SIZE) for i in (0, 1)]
    drives.append(sh.drive(3, 3, interface="SATA", media="SSD", state="online", size_blocks=SIZE))
    for slot, extra in CANDIDATES.values():
        extra = dict(extra)
        drives.append(sh.drive(slot, slot, size_blocks=extra.pop("size_blocks", SIZE), **extra))
    arrays = [sh.array(0, [0, 1], size_blocks=SIZE), sh.array(2, [3], size_blocks=SIZE)]
    lds = [sh.logical_drive(0, 0, primary=1, blocks=SIZE // 2, name="mirror"),
           sh.logical_drive(2, 2, primary=0, blocks=SIZE, flashVd=4)]
    if degraded:
        drives.append(sh.drive(2, 2, state="online", size_blocks=SIZE))
        arrays.append(sh.array(1, [2], size_blocks=SIZE, missing=1))
        lds.append(sh.logical_drive(1, 1, primary=1, blocks=SIZE, name="degraded"))
    c = sh.controller(0, drives=drives, enclosures=[sh.enclosure(252, slots=24)], arrays=arrays, logical_drives=lds)
    c["foreignConfigs"] = [sh.foreign_config(arrays=[sh.array(0, [14], size_blocks=SIZE)],
                                             logical_drives=[sh.logical_drive(0, 0, primary=0, blocks=SIZE)])]
    c["profile"]["capabilities"] += ["supportEnhancedForeignImport"]
    c["profile"]["limits"] = {"minStripSize": 1, "maxStripSize": 11}
    return sh.host(c)


def stood_in(slot):
    """Drive 19 stood in for member 1 of array 0 and is online there; the drive in `slot` sits where
    member 1 was (revertible spares copy back to such a drive)."""
    state = host()
    c = state["controllers"][0]
    c["drives"] = [d for d in c["drives"] if d["deviceId"] != 1]
    c["drives"].append(sh.drive(19, 19, state="online", size_blocks=SIZE, revertTo={
        "spare": {"deviceId": 19, "revertible": True}, "deviceId": 1, "enclosure": 252, "slot": slot}))
    c["arrays"][0]["drives"][1] = {"deviceId": 19}
    return state


def ctrl(state):
    return state["controllers"][0]


def drive_state(state, device_id):
    return next(d["state"] for d in ctrl(state)["drives"] if d["deviceId"] == device_id)


def configuration(state):
    """What a refusal must leave as it was: the arrays, the spares and every drive's state."""
    c = ctrl(state)
    return c["arrays"], c.get("spares", []), sorted((d["deviceId"], d["state"]) for d in c["drives"])


def error_code(r):
    """The firmware status of a refused J run's detailed rows, None without one."""
    rows = e2ecase.answer(r).get("Command Status", {}).get("Detailed Status", [])
    return next((row["ErrCd"] for row in rows if "ErrCd" in row), None)


def run_j(words, state=None, **more):
    return sh.run(words.split() + ["J"], state=state, **more)


def command_road(words, degraded=False, then=None):
    """A road a command takes (`words` with the candidate's {slot} or its {drives}): JOINS when it
    succeeds (and `then`, a command that follows, does too), else the firmware's status, with the
    configuration left as it was."""

    def road(case, slots):
        state = host(degraded)
        drives = ",".join("252:%d" % s for s in slots)
        r = run_j(words.format(slot=slots[0], drives=drives), state)
        if case.status(r).get("Status") != "Success":
            case.expect("a refusal changes nothing", configuration(r.state), configuration(state))
            return error_code(r)
        if then is not None:
            case.expect(then, case.outcome(run_j(then.format(slot=slots[0]), r.state))[0], "Success")
        return JOINS

    return road


def takeover(case, slots):
    """A global spare made of the candidate; a member leaves service."""
    r = run_j("/c0/e252/s%d add hotsparedrive" % slots[0], host())
    case.expect("the spare made", case.outcome(r)[0], "Success")
    r = run_j("/c0/e252/s1 set offline", r.state)
    taken = ctrl(r.state)["arrays"][0]["drives"][1].get("deviceId") == slots[0]
    return JOINS if taken and drive_state(r.state, slots[0]) == "rebuild" else STAYS


def automatic_copyback(case, slots):
    """A revertible spare stands in; the candidate sits in the slot of the member it replaced."""
    r = run_j("/c0 show", stood_in(slots[0]))
    return JOINS if drive_state(r.state, slots[0]) == "copyback" else STAYS


ROADS = {
    "free_space_spare": command_road("/c0 add vd r1 size=10GB drives=252:0-1 strip=64 spares={drives}"),
    "migration": command_road("/c0/v0 start migrate type=raid5 option=add drives={drives}"),
    "dedicated_spare": command_road("/c0/e252/s{slot} add hotsparedrive dgs=0"),
    "copyback": command_road("/c0/e252/s0 start copyback target=252:{slot}"),
    "insert_rebuild": command_road("/c0/e252/s{slot} insert dg=1 array=0 row=1", degraded=True,
                                   then="/c0/e252/s{slot} start rebuild"),
    "takeover": takeover,
    "automatic_copyback": automatic_copyback,
}

# What each road answers for each drive it can meet (the program refuses the others itself before
# anything is sent, or the road cannot name them).
THE_STATES = dict(foreign=IN_USE, jbod=IN_USE, hidden=IN_USE, ubad=ATTRIBUTES)
THE_KINDS = dict(smaller=ATTRIBUTES, ssd=ATTRIBUTES, sata=ATTRIBUTES, sector=ATTRIBUTES, fits=JOINS)
CELLS = {
    "free_space_spare": dict(smaller=ATTRIBUTES, ssd=ATTRIBUTES, sata=ATTRIBUTES, twice=IN_USE, fits=JOINS),
    "migration": dict(THE_STATES, smaller=ATTRIBUTES, ssd=ATTRIBUTES, sata=ATTRIBUTES, twice=IN_USE, fits=JOINS),
    "dedicated_spare": THE_KINDS,
    "copyback": dict(THE_STATES, **THE_KINDS),
    "insert_rebuild": dict(THE_STATES, **THE_KINDS),
    "takeover": dict(smaller=STAYS, ssd=STAYS, sata=STAYS, sector=STAYS, fits=JOINS),
    "automatic_copyback": dict({name: STAYS for name in THE_STATES}, smaller=STAYS, ssd=STAYS, sata=STAYS,
                               sector=STAYS, fits=JOINS),
}
TABLE = [(road, drive, want) for road, cells in CELLS.items() for drive, want in cells.items()]


class JoiningRoads(e2ecase.Case):
    shards = 2

    @e2ecase.cases(TABLE, key=lambda row: "%s_%s" % row[:2])
    def test_a_drive_joins_an_array_as_every_road_checks_it(self, road, drive, want):
        self.expect("%s of %s" % (road, drive), ROADS[road](self, SLOTS[drive]), want)


def builtin(case):
    """A state file the first run creates from today's built-in host."""
    path = os.path.join(case.scratch("ravcli-joins-"), "simhost.json")
    sh.run(["/c0", "show", "J"], state=sh.BUILTIN, state_path=path)
    return path


def load(path):
    with open(path) as f:
        return json.load(f)


def on(path, words):
    return sh.run(words.split() + ["J"], state_path=path)


def edit(path, change):
    """Rewrites the state file after `change(state)`."""
    state = load(path)
    change(state)
    sh.write_state(path, state)


def standing_clock(path):
    """The host's clock stands still until `later` moves it."""
    edit(path, lambda state: state.update(simClock={"step": 0, "nowMs": int(time.time()) * 1000}))


def later(path, seconds):
    edit(path, lambda state: state["simClock"].update(nowMs=state["simClock"]["nowMs"] + seconds * 1000))


def edit_drives(path, sizes):
    """The drives of `sizes` (device id: {member: value}) rewritten."""
    def change(state):
        for d in ctrl(state)["drives"]:
            d.update(sizes.get(d["deviceId"], {}))
    edit(path, change)


def finish_operations(path):
    """Every operation ends: a step clock moved on by the progress reads."""
    state = load(path)
    state["simClock"] = {"step": 1800}
    sh.write_state(path, state)
    for words in ("/c0/eall/sall show rebuild", "/c0/eall/sall show copyback") * 2:
        on(path, words)


def drive_rows(case, path):
    """{"EID:Slt": (State, DG)} of /c0's drive list."""
    rows = case.answer(on(path, "/c0/eall/sall show")).get("Response Data", {}).get("Drive Information", [])
    return {row["EID:Slt"]: (row["State"], row["DG"]) for row in rows}


def member_rows(case, path):
    """{(DG, Arr, Row): (EID:Slot, State)} of /c0's topology."""
    rows = case.answer(on(path, "/c0 show")).get("Response Data", {}).get("TOPOLOGY", [])
    return {(row["DG"], row["Arr"], row["Row"]): (row["EID:Slot"], row["State"]) for row in rows
            if row["Row"] != "-"}


class CopybackRows(e2ecase.Case):
    shards = 3

    # (case, source, its drive list row, target, its row while it copies); the copy stands as the
    # state file says.
    COPIES = [
        ("group_member", (0, "252:0", ("Onln", 0)), (12, "251:0", ("Cpybck", "0"))),
        ("hidden_jbod", (9, "252:9", ("Onln", "-")), (5, "252:5", ("Cpybck", "-"))),
    ]

    @e2ecase.cases(COPIES)
    def test_the_source_keeps_its_row_while_it_copies(self, name, source, target):
        path = builtin(self)
        topology = member_rows(self, path)
        state = load(path)
        for d in ctrl(state)["drives"]:
            if d["deviceId"] == source[0]:
                d["ops"] = {"copyback": {"progress": 0, "seconds": 0, "target": target[0]}}
            if d["deviceId"] == target[0]:
                d["state"] = "copyback"
        sh.write_state(path, state)
        self.expect("the topology's rows", member_rows(self, path), topology)
        rows = drive_rows(self, path)
        self.expect("the drive list", (rows[source[1]], rows[target[1]]), (source[2], target[2]))

    def test_the_target_takes_the_row_when_the_copy_ends(self):
        path = builtin(self)
        r = on(path, "/c0/e252/s0 start copyback target=251:0")
        self.expect("started", self.outcome(r)[0], "Success")
        self.expect("while it copies", member_rows(self, path)[(0, 0, 0)], ("252:0", "Onln"))
        finish_operations(path)
        self.expect("at the end", member_rows(self, path)[(0, 0, 0)], ("251:0", "Onln"))
        rows = drive_rows(self, path)
        self.expect("the drive list at the end", (rows["251:0"], rows["252:0"]), (("Onln", 0), ("UGood", "-")))

    def test_the_drive_shown_as_a_jbod_is_not_copied_as_a_jbod_is_not(self):
        path = builtin(self)
        for source in ("/c0/e252/s8", "/c0/e252/s9"):
            r = on(path, "%s start copyback target=252:5" % source)
            rows = self.status(r).get("Detailed Status", [])
            self.expect(source, [row.get("ErrMsg") for row in rows], ["Operation not allowed."])
        self.expect("nothing copies", drive_state(load(path), 5), "unconfiguredGood")

    # (case, controller, source, target, the target's row in the drive list while it copies); a spare
    # may serve the RAID 5 of /c0's drive group 0, none the RAID 0 of /c1's.
    SAVED = [
        ("redundant_group", 0, "/c0/e252/s0", "251:0", ("Cpybck", "0")),
        ("raid0_group", 1, "/c1/e250/s0", "250:2", ("Cpybck", "-")),
    ]

    @e2ecase.cases(SAVED)
    def test_a_configuration_saved_while_it_copies_is_taken_back(self, name, n, source, target, row):
        path = builtin(self)
        saved = os.path.join(os.path.dirname(path), "c.cfg")
        self.expect("started", self.outcome(on(path, "%s start copyback target=%s" % (source, target)))[0], "Success")
        rows = self.answer(on(path, "/c%d/eall/sall show" % n)).get("Response Data", {}).get("Drive Information", [])
        self.expect("the target's row", {r["EID:Slt"]: (r["State"], r["DG"]) for r in rows}.get(target), row)
        vds = [ld["targetId"] for ld in load(path)["controllers"][n]["logicalDrives"]]
        for words in ("/c%d get config file=%s" % (n, saved), "/c%d delete config force" % n,
                      "/c%d set config file=%s" % (n, saved)):
            self.expect(words, self.outcome(on(path, words))[0], "Success")
        self.expect("the VDs are back", [ld["targetId"] for ld in load(path)["controllers"][n]["logicalDrives"]], vds)

    # (case, the commands that start it, the drive it runs on, its stop's event, the drive's state after
    # the clear)
    RUNNING = [
        ("copyback", ["/c0/e252/s0 start copyback target=251:0"], 12,
         "Copyback aborted by user on PD 0c(e251/s0) and src is PD 00(e252/s0)"),
        ("rebuild", ["/c0/e252/s1 set offline"], 3, "Rebuild aborted by user on PD 03(e252/s3)"),
    ]

    # (how drive group 0 goes: the commands, the event that says so); VDs 0 and 2 share the group
    REMOVALS = [("clear", ["/c0 delete config force"], "Configuration cleared"),
                ("delete", ["/c0/v2 del force", "/c0/v0 del force"], "Deleted VD 0")]

    @e2ecase.cases([(c[0] + "_" + r[0],) + c[1:] + r[1:] for c, r in itertools.product(RUNNING, REMOVALS)])
    def test_a_clear_stops_what_runs_on_the_arrays_it_deletes(self, name, commands, device_id, stopped, removal,
                                                              removed):
        path = builtin(self)
        for words in commands + removal:
            self.expect(words, self.outcome(on(path, words))[0], "Success")
        events = [e["description"] for e in ctrl(load(path))["events"]]
        cleared = len(events) - 1 - events[::-1].index(removed)
        self.check("stopped before the removal", stopped in events[:cleared], events[-8:])
        self.expect("the drive free", drive_state(load(path), device_id), "unconfiguredGood")
        # The drive's last state change names the state it ends in.
        drive = stopped.split(" on ")[1].split(" and ")[0]
        changes = [e for e in events if e.startswith("State change on %s " % drive)]
        self.expect("its last change", changes[-1].split(" to ")[-1], "Unconfigured Good")
        # A new VD on the old drives: nothing that ran goes on into it.
        self.expect("a new VD", self.outcome(on(path, "/c0 add vd r1 drives=252:0-1"))[0], "Success")
        finish_operations(path)
        later = [e["description"] for e in ctrl(load(path))["events"]][cleared:]
        ended = [t for t in later if t.startswith(("CopyBack complete", "Rebuild complete"))]
        self.expect("nothing ends after the clear", ended, [])
        self.expect("the drive still free", drive_state(load(path), device_id), "unconfiguredGood")


class SpareForDegradedGroup(e2ecase.Case):
    shards = 3

    # (case, the spare record the state file holds already, the command that makes a spare); drive
    # group 1, a RAID 1 of SSDs, has lost a member; 252:5 is an SSD that fits it.
    SPARES = [
        ("global", None, "/c0/e252/s5 add hotsparedrive"),
        ("dedicated", None, "/c0/e252/s5 add hotsparedrive dgs=1"),
        ("loaded_pair", {"deviceId": 5}, "/c0/e251/s0 add hotsparedrive"),
    ]

    @e2ecase.cases(SPARES)
    def test_a_spare_made_for_a_degraded_group_rebuilds_it_at_once(self, name, kept, words):
        for auto_rebuild in (True, False):
            path = builtin(self)
            if not auto_rebuild:
                self.expect("auto rebuild off", self.outcome(on(path, "/c0 set autorebuild=off"))[0], "Success")
            if kept is not None:
                state = load(path)
                ctrl(state)["spares"].append(kept)
                next(d for d in ctrl(state)["drives"] if d["deviceId"] == 5)["state"] = "hotSpare"
                sh.write_state(path, state)
                self.expect("a state file holding the pair stays as it is", member_rows(self, path)[(1, 0, 1)],
                            ("-", "Msng"))
            self.expect(words, self.outcome(on(path, words))[0], "Success")
            rows = member_rows(self, path)
            events = [e["description"] for e in ctrl(load(path))["events"]]
            if auto_rebuild:
                self.expect("the spare takes the missing row", rows[(1, 0, 1)], ("252:5", "Rbld"))
                self.expect("logged", events[-1], "Rebuild automatically started on PD 05(e252/s5)")
                finish_operations(path)
                self.expect("rebuilt", member_rows(self, path)[(1, 0, 1)], ("252:5", "Onln"))
            else:
                self.expect("without auto rebuild it waits", rows[(1, 0, 1)], ("-", "Msng"))
                # Turned on, auto rebuild starts onto the spare that waited, as a spare made would.
                self.expect("on", self.outcome(on(path, "/c0 set autorebuild=on"))[0], "Success")
                self.expect("the spare takes the missing row", member_rows(self, path)[(1, 0, 1)], ("252:5", "Rbld"))
                self.expect("logged", [e["description"] for e in ctrl(load(path))["events"]][-3:],
                            ["Replaced Missing as PD 05(e252/s5) on array 1 row 1",
                             "State change on PD 05(e252/s5) from Hot Spare to Rebuild",
                             "Rebuild automatically started on PD 05(e252/s5)"])


def layout(state):
    """Each array's drives and size per drive, each LD's spans, each spare and the arrays it serves."""
    c = ctrl(state)
    return (sorted(([row.get("deviceId") for row in a["drives"]], a["sizeBlocks"]) for a in c["arrays"]),
            sorted((ld["targetId"], [(s["startBlock"], s["blocks"]) for s in ld["spans"]]) for ld in c["logicalDrives"]),
            sorted((s["deviceId"], s.get("dedicatedTo")) for s in c.get("spares", [])))


def coerced_size(case, path, drive):
    """The coerced blocks the drive's show all gives."""
    r = on(path, "%s show all" % drive)
    name = "Drive %s" % drive
    section = case.answer(r).get("Response Data", {}).get(name + " - Detailed Information", {}).get(
        name + " Device attributes", {})
    return int(section.get("Coerced size", "[0x0 ").split("[")[1].split()[0], 16)


class CoercionAtJoin(e2ecase.Case):
    shards = 3

    # (mode, blocks per unit a free drive is coerced to)
    @e2ecase.cases([(0, 1), (2, GB)], key=lambda row: "mode_%d" % row[0])
    def test_a_member_keeps_the_size_it_joined_with(self, mode, unit):
        path = builtin(self)
        self.expect("set", self.outcome(on(path, "/c0 set coercion=%d" % mode))[0], "Success")
        c = ctrl(load(path))
        raw = {d["deviceId"]: d["sizeBlocks"] for d in c["drives"]}
        # 252:4, a member of drive group 1; 252:5 the same kind of drive, free.
        self.expect("the member: its group's size per drive", coerced_size(self, path, "/c0/e252/s4"),
                    c["arrays"][1]["sizeBlocks"])
        self.expect("the free drive: as the mode says", coerced_size(self, path, "/c0/e252/s5"), raw[5] // unit * unit)

    # (mode, the unit in bytes): a drive of 4 KiB blocks is coerced to the same bytes as one of 512.
    @e2ecase.cases([(1, 128 << 20), (2, 1 << 30)], key=lambda row: "mode_%d" % row[0])
    def test_a_drive_of_4k_blocks_is_coerced_to_the_modes_bytes(self, mode, unit):
        path = builtin(self)
        raw = 488370001  # 4 KiB blocks: a little under 2 TB, no whole number of either unit

        def four_k(state):
            for d in ctrl(state)["drives"]:
                if d["enclosure"] == 251 and d["slot"] == 5:
                    d.update(blockSize=4096, sizeBlocks=raw)
        edit(path, four_k)
        self.expect("set", self.outcome(on(path, "/c0 set coercion=%d" % mode))[0], "Success")
        blocks = unit // 4096
        self.expect("coerced", coerced_size(self, path, "/c0/e251/s5"), raw // blocks * blocks)

    RESTORES = [
        ("mode_changed_after_the_save", [], ["/c0 set coercion=2"]),
        ("vd_made_in_mode_0", ["/c0 set coercion=0", "/c0 add vd r1 drives=251:0-1"], ["/c0 set coercion=1"]),
        # The spare fitted the group when it was made; the mode coerces it below the group's size now.
        ("its_spare_made_in_mode_0", ["/c0 set coercion=0", "/c0 add vd r1 drives=251:0-1",
                                      "/c0/e251/s2 add hotsparedrive dgs=2"], ["/c0 set coercion=1"]),
    ]

    @e2ecase.cases(RESTORES)
    def test_a_restore_gives_back_what_was_saved_whatever_the_mode(self, name, before, after):
        path = builtin(self)
        saved = os.path.join(os.path.dirname(path), "c.cfg")
        for words in before + ["/c0 get config file=%s" % saved]:
            self.expect(words, self.outcome(on(path, words))[0], "Success")
        configured = layout(load(path))
        for words in after + ["/c0 delete config force"]:
            self.expect(words, self.outcome(on(path, words))[0], "Success")
        r = on(path, "/c0 set config file=%s" % saved)
        self.expect("restored", self.outcome(r)[0], "Success")
        self.expect("as it was saved", layout(r.state), configured)

    @e2ecase.cases([("global", ""), ("dedicated", " dgs=2")])
    def test_a_restored_spare_stands_in_as_it_did_when_saved(self, name, dgs):
        # Saved in mode 0; the restore's add meets mode 1, then takes the saved properties back.
        path = builtin(self)
        saved = os.path.join(os.path.dirname(path), "c.cfg")
        for words in ("/c0/e252/s7 delete hotsparedrive", "/c0 set coercion=0", "/c0 add vd r1 drives=251:0-1",
                      "/c0/e251/s2 add hotsparedrive" + dgs, "/c0 get config file=%s" % saved, "/c0 set coercion=1",
                      "/c0 delete config force", "/c0 set config file=%s" % saved, "/c0 set coercion=1",
                      "/c0/e251/s0 set offline"):
            self.expect(words, self.outcome(on(path, words))[0], "Success")
        self.expect("the spare stands in", stand_in(self, path, "251:2"), "Rbld")

    def test_a_member_smaller_than_its_group_refuses_the_file(self):
        # No drive holds less than its group's size per drive: such a state names the two.
        path = builtin(self)
        edit_drives(path, {4: {"sizeBlocks": 976762584 // 2}})
        r = on(path, "/c0/e252/s4 show all")
        self.expect("252:4 of drive group 1", (self.outcome(r)[0], [l for l in r.stderr.splitlines() if l.startswith(
            "simulated")]), ("Failure", ["simulated host: %s: controllers[0]: array 1 of 976748544 blocks per drive "
                                         "is larger than drive 4 (488381292 blocks)" % path]))

    def test_a_group_grows_no_further_than_its_members_joined_with(self):
        path = builtin(self)
        for words in ("/c0 set coercion=2", "/c0 add vd r1 size=100GB drives=251:0-1", "/c0 set coercion=0"):
            self.expect(words, self.outcome(on(path, words))[0], "Success")
        size = ctrl(load(path))["arrays"][-1]["sizeBlocks"]
        r = on(path, "/c0/v3 expand size=10GB expandarray")
        self.expect("expanded", self.outcome(r)[0], "Success")
        self.expect("the array's size per drive", ctrl(r.state)["arrays"][-1]["sizeBlocks"], size)


def stand_in(case, path, slot):
    """The state of the drive's row in the topology, None when it has none."""
    return next((state for at, state in member_rows(case, path).values() if at == slot), None)


class SpareKeepsItsSize(e2ecase.Case):
    shards = 3

    # (mode the spare is made in, mode set after): coarser and finer.
    @e2ecase.cases([(0, 1), (0, 2), (1, 2), (2, 0)], key=lambda row: "made_%d_then_%d" % row)
    def test_a_spare_keeps_the_size_it_was_made_with(self, made, after):
        # Drives the three modes coerce to three sizes: 251:0-1 and their spare 251:5.
        path = builtin(self)
        standing_clock(path)
        edit_drives(path, {i: {"sizeBlocks": 14907 * 262144 + 56160} for i in (12, 13, 17)})
        for words in ("/c0/e252/s7 delete hotsparedrive", "/c0 set coercion=%d" % made,
                      "/c0 add vd r1 drives=251:0-1", "/c0/e251/s5 add hotsparedrive"):
            self.expect(words, self.outcome(on(path, words))[0], "Success")
        size = coerced_size(self, path, "/c0/e251/s5")
        self.expect("mode set", self.outcome(on(path, "/c0 set coercion=%d" % after))[0], "Success")
        self.expect("the size it was made with", coerced_size(self, path, "/c0/e251/s5"), size)
        self.expect("a member offline", self.outcome(on(path, "/c0/e251/s0 set offline"))[0], "Success")
        self.expect("it stands in", stand_in(self, path, "251:5"), "Rbld")
        later(path, 3600)
        self.expect("rebuilt an hour later", stand_in(self, path, "251:5"), "Onln")

    def test_a_larger_drive_that_stands_in_joins_with_the_size_the_mode_gives(self):
        # Mode 1: 251:2 and 251:3 stand in, in turn, for both members of a group of 1.819 TB drives.
        raw, mode = 7814100672, 7814100672 // 262144 * 262144
        path = builtin(self)
        standing_clock(path)
        edit_drives(path, {14: {"sizeBlocks": raw}, 15: {"sizeBlocks": raw}})
        for words in ("/c0/e252/s7 delete hotsparedrive", "/c0 add vd r1 drives=251:0-1",
                      "/c0/e251/s2 add hotsparedrive dgs=2", "/c0/e251/s0 set offline", 7200,
                      "/c0/e251/s3 add hotsparedrive dgs=2", "/c0/e251/s1 set offline", 7200):
            if isinstance(words, int):
                later(path, words)
                continue
            self.expect(words, self.outcome(on(path, words))[0], "Success")
        self.expect("the stand-ins", [stand_in(self, path, s) for s in ("251:2", "251:3")], ["Onln", "Onln"])
        self.expect("251:2's size", coerced_size(self, path, "/c0/e251/s2"), mode)
        r = on(path, "/c0/v3 expand size=100GB expandarray")
        self.expect("expanded", self.outcome(r)[0], "Success")
        self.expect("the group's size per drive", ctrl(r.state)["arrays"][-1]["sizeBlocks"], mode)


def foreign_rows(case, path, words, table):
    """The rows of a foreign report's table, and its total of foreign drive groups."""
    data = case.answer(on(path, words)).get("Response Data", {})
    return data.get(table, []), data.get("Total foreign Drive Groups")


def preview_rows(case, path):
    """(DG, EID:Slot, State) of the import preview's VD and drive rows."""
    rows, _ = foreign_rows(case, path, "/c0/fall import preview", "FOREIGN PREVIEW")
    return [(row["DG"], row["EID:Slot"], row["State"]) for row in rows if row["Arr"] == "-" or row["Row"] != "-"]


def import_events(before, after):
    """(code, description) of the import's events 219 and 264 after `before`."""
    return [(e["code"], e["description"]) for e in ctrl(after)["events"][len(ctrl(before)["events"]):]
            if e["code"] in (219, 264)]


class ForeignImportJoins(e2ecase.Case):
    shards = 3

    # (case, what 252:13 of the built-in foreign RAID 1 "archive" is made, its state then, the import's
    # status: None imports, and the drive and why the event of the group left foreign says it stays:
    # of two drives of different kinds, the first checked is named).
    OTHER_KIND = "is not of the kind of its array's drives"
    EDITS = [
        ("half_size", {"sizeBlocks": 976748544}, "UGood", ATTRIBUTES, "PD 25(e252/s13) is smaller than its array"),
        ("ssd", {"media": "SSD"}, "UGood", ATTRIBUTES, "PD 24(e252/s12) " + OTHER_KIND),
        ("sata", {"interface": "SATA"}, "UGood", ATTRIBUTES, "PD 24(e252/s12) " + OTHER_KIND),
        ("sector", {"blockSize": 4096}, "UGood", ATTRIBUTES, "PD 24(e252/s12) " + OTHER_KIND),
        ("unconfigured_bad", {"state": "unconfiguredBad"}, "UBad", ATTRIBUTES, "PD 25(e252/s13) is unconfigured bad"),
        ("jbod", {"state": "jbod"}, "JBOD", IN_USE, "PD 25(e252/s13) is in use"),
        ("as_it_is", {}, "UGood", None, None),
    ]

    @e2ecase.cases(EDITS)
    def test_a_group_the_import_refuses_stays_in_sight(self, name, change, state, want, why):
        # Every foreign report reads the preview: the group shows in each, and the preview shows it as
        # the import leaves it, its VD offline and its drives as they are; the import takes nothing.
        path = builtin(self)
        edit_drives(path, {37: change})
        before = load(path)
        self.expect("/c0/fall show", foreign_rows(self, path, "/c0/fall show", "FOREIGN CONFIGURATION"),
                    ([{"DG": 0, "EID:Slot": "-", "Type": "RAID1", "State": "Frgn", "Size": "931.500 GB", "NoVDs": 1}], 1))
        vds, total = foreign_rows(self, path, "/c0/fall show all", "Foreign VD List")
        self.expect("/c0/fall show all", ([vd["Name"] for vd in vds], total), (["archive"], 1))
        rows, total = foreign_rows(self, path, "/c0 show", "FOREIGN CONFIGURATION")
        self.expect("/c0 show", ([(row["DG"], row["State"]) for row in rows], total), ([(0, "Frgn")], 1))
        shown = [(0, "-", "Optl"), (0, "252:12", "Onln"), (0, "252:13", "Onln")] if want is None else \
            [(0, "-", "OfLn"), (0, "252:12", "UGood"), (0, "252:13", state)]
        self.expect("the preview", preview_rows(self, path), shown)
        r = on(path, "/c0/fall import")
        self.expect("the import", (self.outcome(r)[0], r.code), ("Success", 0) if want is None else ("Failure", want))
        self.expect("its events", import_events(before, r.state),
                    [(219, "Foreign Configuration Imported")] if want is None else [])
        if want is not None:
            kept = lambda s: (ctrl(s)["foreignConfigs"], ctrl(s)["arrays"], [d["state"] for d in ctrl(s)["drives"]])
            self.expect("nothing changed", kept(r.state), kept(before))

    # (case, what 252:13 is made, the drives of a second foreign RAID 1 "other", the group the import
    # leaves foreign, its drives' states in the preview, and why its event says it stays).
    BESIDE = [(name, change, [30, 31], "archive", ["UGood", state], why)
              for name, change, state, want, why in EDITS if want is not None] + [
        ("sata_beside_sas", {}, [6, 31], "other", ["UGood", "UGood"], "PD 06(e252/s6) " + OTHER_KIND),
        ("both_join", {}, [30, 31], None, None, None),
    ]

    @e2ecase.cases(BESIDE)
    def test_an_import_that_takes_a_group_answers_success(self, name, change, drives, left, states, why):
        path = builtin(self)

        def second(state):
            ctrl(state)["foreignConfigs"].append(sh.foreign_config(
                arrays=[sh.array(0, drives, size_blocks=1953497088)],
                logical_drives=[sh.logical_drive(0, 0, primary=1, blocks=1953497088, name="other")]))
            for d in ctrl(state)["drives"]:
                d.update(change if d["deviceId"] == 37 else {})
        edit(path, second)
        before = load(path)
        # The preview in the configurations' order: the group the import takes imported, the other
        # still foreign.
        shown = {}
        for dg, at, state in preview_rows(self, path):
            shown.setdefault(("archive", "other")[dg], []).append(state)
        self.expect("the preview", shown, {group: ["OfLn"] + states if group == left else ["Optl", "Onln", "Onln"]
                                           for group in ("archive", "other")})
        vds, total = foreign_rows(self, path, "/c0/fall show all", "Foreign VD List")
        previewed = {vd["Name"]: vd["VD"] for vd in vds}
        self.expect("both groups in sight", (sorted(previewed), total), (["archive", "other"], 2))
        r = on(path, "/c0/fall import")
        self.expect("the import", (self.outcome(r)[0], r.code), ("Success", 0))
        self.expect("one event per group", import_events(before, r.state),
                    [(219, "Foreign Configuration Imported")] * (2 if left is None else 1) +
                    ([] if left is None else [(264, "Partial foreign configuration imported, PDs not imported: " + why)]))
        # The VDs imported are those the preview showed imported, with the target ids it gave them.
        imported = {ld["name"]: ld["targetId"] for ld in ctrl(r.state)["logicalDrives"] if ld["name"] in previewed}
        self.expect("the VDs imported", imported, {n: vd for n, vd in previewed.items() if n != left})
        self.expect("still foreign", [ld["name"] for f in ctrl(r.state).get("foreignConfigs", [])
                                      for ld in f["logicalDrives"]], [] if left is None else [left])

    def test_a_foreign_drive_takes_no_jbod(self):
        # 252:12 belongs to the foreign RAID 1 until it is imported or cleared: both roads that make
        # a JBOD refuse it, and the import takes the whole group.
        path = builtin(self)
        for words in ("/c0/e252/s12 set jbod", "/c0/e252/s12 set jbod force"):
            r = on(path, words)
            self.expect(words, (self.outcome(r)[0], r.code), ("Failure", IN_USE))
            self.expect("252:12 stays", drive_state(r.state, 36), "unconfiguredGood")
        r = on(path, "/c0/fall import")
        self.expect("the import", self.outcome(r)[0], "Success")
        self.expect("both members", (drive_state(r.state, 36), drive_state(r.state, 37)), ("online", "online"))


if __name__ == "__main__":
    e2ecase.main()
