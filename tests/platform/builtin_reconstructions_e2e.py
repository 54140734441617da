"""Reconstructions on today's built-in host, through the real binary: a migration whose new level
cannot hold its VD on the drives it leaves is refused, one that can keeps the VD's size; while a
migration adds drives, the configuration is the layout it started from (the drive group, its VD and
its free space agree), the group takes no new VD, and a configuration saved then restores that VD
without the migration; at the end the group is the new layout."""

import json
import os
import shutil

import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

# Reads that move a step clock on until the operations have ended.
SETTLE = ["/c0/vall show all", "/c1/vall show all"]


class Host:
    """A built-in host of the case's own, made by its first run, its clock moved by its reads."""

    def __init__(self, case, path=None):
        self.case = case
        self.path = path or os.path.join(case.scratch("ravcli-recon-"), "simhost.json")
        if path is None:
            self.run("/c0 show")
            self.edit(lambda state: state.update(simClock={"step": 0}))

    def run(self, words):
        state = sh.BUILTIN if not os.path.exists(self.path) else None
        return sh.run(words.split() + ["J"], state=state, state_path=self.path)

    def succeed(self, words):
        r = self.run(words)
        self.case.expect(words, self.case.outcome(r)[0], "Success")
        return r

    def edit(self, change):
        with open(self.path) as f:
            state = json.load(f)
        change(state)
        sh.write_state(self.path, state)

    def copy(self):
        other = os.path.join(os.path.dirname(self.path), "copy.json")
        shutil.copyfile(self.path, other)
        return Host(self.case, other)

    def finish(self):
        """Lets every operation end: each read moves the clock half an hour on."""
        self.edit(lambda state: state.update(simClock={"step": 1800}))
        for words in SETTLE * 2:
            self.run(words)

    def vd(self, ctrl, target):
        """(TYPE, Size) of a VD in the VD list."""
        data = self.case.answer(self.run("/c%d show" % ctrl)).get("Response Data", {})
        for v in data.get("VD LIST", []):
            if v["DG/VD"].split("/")[1] == str(target):
                return v["TYPE"], v["Size"]
        return None

    def group(self, dg):
        """The drive group as /c0 shows it: (its type, size, the drives of its topology rows), its
        VDs' (TYPE, Size) and its free extents' sizes."""
        data = self.case.answer(self.run("/c0 show")).get("Response Data", {})
        rows = [row for row in data.get("TOPOLOGY", []) if row["DG"] == dg]
        head = next((row for row in rows if row["Arr"] == "-"), {})
        drives = [row["EID:Slot"] for row in rows if row["Type"] == "DRIVE" and row["Arr"] != "-"]
        vds = [(v["TYPE"], v["Size"]) for v in data.get("VD LIST", []) if v["DG/VD"].startswith("%d/" % dg)]
        free = self.case.answer(self.run("/c0 show freespace")).get("Response Data", {})
        extents = [row["Size"] for row in free.get("FREE SPACE DETAILS", []) if row["DG"] == dg]
        return (head.get("Type"), head.get("Size"), drives), vds, extents


def refusal(case, r):
    """(Status, the rows' (ErrCd, ErrMsg)) of a J run."""
    s = case.status(r)
    return s.get("Status"), [(row.get("ErrCd"), row.get("ErrMsg")) for row in s.get("Detailed Status", [])]


class Capacity(e2ecase.Case):
    shards = 2
    # (case, commands before, the migration, its refusal or None, the VD (controller, target id) and
    # its (TYPE, Size) at the end)
    MIGRATIONS = [
        ("raid0_to_raid1_of_a_full_vd", [], "/c1/v0 start migrate type=raid1",
         (13, "drive doesn't have enough capacity"), (1, 0), ("RAID0", "1.819 TiB")),
        ("raid5_to_raid6_of_a_full_vd", ["/c0 add vd r5 drives=251:0-3"], "/c0/v3 start migrate type=raid6",
         (13, "disk doesn't have enough capacity"), (0, 3), ("RAID5", "5.458 TB")),
        ("a_drive_removed_from_a_full_vd", ["/c0 add vd r5 drives=251:0-3"],
         "/c0/v3 start migrate type=raid5 option=remove drives=251:3",
         (13, "disk doesn't have enough capacity"), (0, 3), ("RAID5", "5.458 TB")),
        # The VD's data would run past the end of its drive group, behind the space of the VD deleted.
        ("a_vd_that_starts_half_way", ["/c0/v0 del force"],
         "/c0/v2 start migrate type=raid1 option=remove drives=252:2",
         (13, "disk doesn't have enough capacity"), (0, 2), ("RAID5", "1.818 TB")),
        ("raid5_to_raid6_of_a_small_vd", ["/c0 add vd r5 size=100GB drives=251:0-3"],
         "/c0/v3 start migrate type=raid6", None, (0, 3), ("RAID6", "99.999 GB")),
        ("raid0_to_raid1_of_a_small_vd", ["/c0 add vd r0 size=100GB drives=251:0-1"],
         "/c0/v3 start migrate type=raid1", None, (0, 3), ("RAID1", "100.000 GB")),
    ]

    @e2ecase.cases(MIGRATIONS)
    def test_a_migration_keeps_what_its_vd_holds_or_is_refused(self, name, before, migration, refused, vd, end):
        h = Host(self)
        for words in before:
            h.succeed(words)
        r = h.run(migration)
        if refused:
            self.expect("refused", refusal(self, r), ("Failure", [refused]))
            self.expect("nothing started", [ld.get("recon") for c in r.state["controllers"]
                                            for ld in c.get("logicalDrives", []) if "recon" in ld], [])
        else:
            self.expect("started", self.outcome(r)[0], "Success")
        h.finish()
        self.expect("the VD at the end", h.vd(*vd), end)

    # A RAID 0 of B blocks per drive on two drives holds 2B blocks: a RAID 1 over the same two holds
    # them on an array of 2B blocks per drive, not one block less.
    EDGE = [("an_array_of_exactly_twice", 0, None), ("an_array_one_block_short", 1,
                                                     (13, "disk doesn't have enough capacity"))]

    @e2ecase.cases(EDGE)
    def test_the_new_level_holds_the_vd_to_its_last_block(self, name, short, refused):
        per_drive = 1 << 20
        h = Host(self)
        h.succeed("/c0 set coercion=0")

        def sized(state):
            for d in state["controllers"][0]["drives"]:
                if d["enclosure"] == 251 and d["slot"] in (0, 1):
                    d["sizeBlocks"] = 2 * per_drive
        h.edit(sized)
        h.succeed("/c0 add vd r0 size=1024MB drives=251:0-1")
        ctrl = json.load(open(h.path))["controllers"][0]
        self.expect("B blocks a drive", [ld["spans"] for ld in ctrl["logicalDrives"]][-1][0]["blocks"], per_drive)
        h.edit(lambda state: state["controllers"][0]["arrays"][-1].update(sizeBlocks=2 * per_drive - short))
        r = h.run("/c0/v3 start migrate type=raid1")
        if refused:
            self.expect("refused", refusal(self, r), ("Failure", [refused]))
        else:
            self.expect("started", self.outcome(r)[0], "Success")
        h.finish()
        self.expect("the VD at the end", h.vd(0, 3), ("RAID0" if refused else "RAID1", "1.000 GB"))

    def test_an_expansion_grows_by_whole_strips(self):
        h = Host(self)
        h.succeed("/c0/v2 del force")
        before = json.load(open(h.path))["controllers"][0]["logicalDrives"][0]
        h.succeed("/c0/v0 expand size=100GB")
        h.finish()
        ld = json.load(open(h.path))["controllers"][0]["logicalDrives"][0]
        grown = ld["spans"][0]["blocks"] - before["spans"][0]["blocks"]
        # A strip of 2^(n-1) KB is 2^n blocks.
        self.expect("grown by whole strips", (grown > 0, grown % (1 << ld["stripSize"])), (True, 0))

    def test_a_degraded_vd_is_not_reconstructed(self):
        # VD 1 ("boot"), the RAID 1 of drive group 1, has lost a member: a new layout would lay its
        # data over the missing one. The allowed operations say so, and the firmware refuses it too.
        for allowed in (True, False):
            with self.subTest(allowed_operations=allowed):
                h = Host(self)
                if not allowed:
                    h.edit(lambda state: state["controllers"][0]["profile"]["capabilities"].remove(
                        "supportAllowedOperations"))
                r = h.run("/c0/v1 start migrate type=raid0")
                self.expect("refused", refusal(self, r), ("Failure", [
                    (255, "Start Migrate not possible.") if allowed else
                    (50, "device state doesn't support requested command")]))
                h.finish()
                self.expect("the VD at the end", h.vd(0, 1), ("RAID1", "465.750 GB"))

    def test_a_level_without_redundancy_keeps_no_dedicated_spare(self):
        # Drive group 0 carries VD 0 alone once VD 2 is gone, and has 252:3 for its dedicated spare.
        h = Host(self)
        h.succeed("/c0/v2 del force")
        h.succeed("/c0/v0 start migrate type=raid0")
        h.finish()
        self.expect("a RAID 0", h.vd(0, 0)[0], "RAID0")
        drives = {row["EID:Slt"]: row["State"] for row in self.answer(h.run("/c0/eall/sall show")).get(
            "Response Data", {}).get("Drive Information", [])}
        self.expect("the spare serves it no longer", drives.get("252:3"), "UGood")
        # What the controller holds is a configuration it takes back.
        saved = os.path.join(os.path.dirname(h.path), "c.cfg")
        for words in ("/c0 get config file=%s" % saved, "/c0 delete config force", "/c0 set config file=%s" % saved):
            h.succeed(words)
        self.expect("restored", h.vd(0, 0)[0], "RAID0")


class Layout(e2ecase.Case):
    shards = 2
    # (case, commands before, the migration, the drive group, the group as it was: (type, size,
    # drives), its VDs, its free space; the group at the end)
    MIGRATIONS = [
        ("raid5_adds_a_drive", ["/c0/v2 del force"], "/c0/v0 start migrate type=raid5 option=add drives=251:3", 0,
         (("RAID5", "3.638 TB", ["252:0", "252:1", "252:2"]), [("RAID5", "1.819 TB")], ["1.818 TB"]),
         (("RAID5", "5.458 TB", ["252:0", "252:1", "252:2", "251:3"]), [("RAID5", "2.728 TB")], ["2.728 TB"])),
        ("raid5_becomes_raid0", ["/c0/v2 del force"], "/c0/v0 start migrate type=raid0 option=add drives=251:0", 0,
         (("RAID5", "3.638 TB", ["252:0", "252:1", "252:2"]), [("RAID5", "1.819 TB")], ["1.818 TB"]),
         (("RAID0", "7.277 TB", ["252:0", "252:1", "252:2", "251:0"]), [("RAID0", "3.638 TB")], ["3.637 TB"])),
        ("a_mirror_becomes_raid5", ["/c0 add vd r1 size=10GB drives=251:12,251:6"],
         "/c0/v3 start migrate type=raid5 option=add drives=251:2", 2,
         (("RAID1", "1.819 TB", ["251:12", "251:6"]), [("RAID1", "10.000 GB")], ["1.809 TB"]),
         (("RAID5", "3.638 TB", ["251:12", "251:6", "251:2"]), [("RAID5", "20.000 GB")], ["3.619 TB"])),
    ]

    @e2ecase.cases(MIGRATIONS)
    def test_the_configuration_is_one_layout_while_drives_are_added(self, name, before, migration, dg, was, end):
        h = Host(self)
        for words in before:
            h.succeed(words)
        h.succeed(migration)
        self.expect("while it runs", h.group(dg), was)
        # Neither the drives it shows nor those with the drives joining it take a VD until the end.
        level = was[1][0][0][4:]
        for drives in (was[0][2], end[0][2]):
            r = h.run("/c0 add vd r%s size=10GB drives=%s" % (level, ",".join(drives)))
            self.expect("no new VD on %s" % drives, (self.status(r).get("Status"), self.status(r).get("Description")),
                        ("Failure", "resources already in use"))
        saved = os.path.join(os.path.dirname(h.path), "c.cfg")
        h.succeed("/c0 get config file=%s" % saved)
        restored = h.copy()
        h.finish()
        self.expect("at the end", h.group(dg), end)
        # The saved configuration comes back as the layout it was, without the migration.
        restored.succeed("/c0 delete config force")
        restored.succeed("/c0 set config file=%s" % saved)
        group = restored.group(dg)
        self.expect("restored", (group[0], group[1]), (was[0], was[1]))
        rows = self.answer(restored.run("/c0/vall show migrate")).get("Response Data", {}).get(
            "VD Operation Status", [])
        self.expect("no migration runs", {row.get("Status") for row in rows}, {"Not in progress"})


class AddedDriveLeaves(e2ecase.Case):
    shards = 3
    # (case, how 251:3, the drive VD 0's migration adds, leaves while it runs: a command, or a fault
    # rule's state; its row in the drive list then, the refusal of a new VD on it, its state at the
    # end: None for a drive pulled)
    LEAVES = [
        ("set_offline", "/c0/e251/s3 set offline", ("Offln", "-"), "resources already in use", "unconfiguredGood"),
        ("failed", "failed", ("Failed", "-"), "physical disk does not have appropriate attributes",
         "unconfiguredBad"),
        ("pulled", "missing", None, None, None),
    ]

    @e2ecase.cases(LEAVES)
    def test_the_layout_it_started_from_stays_whole_and_a_spare_takes_the_row_at_the_end(self, name, how, row,
                                                                                          refused, end):
        h = Host(self)
        h.succeed("/c0/v2 del force")
        h.succeed("/c0/v0 start migrate type=raid5 option=add drives=251:3")
        if how.startswith("/"):
            h.succeed(how)
        else:
            h.edit(lambda state: state.update(faults=[{"ctrl": 0, "driveState": how, "drive": 15, "count": 1}]))
            h.run("/c0 show")
        # The group is the layout the migration started from; part of the VD's data lies on the
        # added row already: it is degraded from the moment the drive leaves, and the migration goes on.
        data = self.answer(h.run("/c0 show")).get("Response Data", {})
        self.expect("the VD", [(v["DG/VD"], v["State"]) for v in data.get("VD LIST", []) if v["DG/VD"] == "0/0"],
                    [("0/0", "Dgrd")])
        self.expect("its rows", [(t["EID:Slot"], t["State"]) for t in data.get("TOPOLOGY", [])
                                 if t["DG"] == 0 and t["Type"] == "DRIVE" and t["Arr"] != "-"],
                    [("252:0", "Onln"), ("252:1", "Onln"), ("252:2", "Onln")])
        drives = {d["EID:Slt"]: (d["State"], d["DG"]) for d in data.get("PD LIST", [])}
        self.expect("the drive that left", drives.get("251:3"), row)
        self.expect("the spare waits", drives.get("252:3"), ("DHS", "0"))
        if refused is not None:
            # A drive the migration names is in use.
            r = h.run("/c0 add vd r1 drives=251:3,251:4")
            self.expect("no VD on it", (self.status(r).get("Status"), self.status(r).get("Description")),
                        ("Failure", refused))
        # At the end the VD lies on the added row too: the spare takes it and rebuilds, in the group.
        h.finish()
        self.expect("at the end", h.group(0)[0], ("RAID5", "5.458 TB", ["252:0", "252:1", "252:2", "252:3"]))
        self.expect("the VD", h.vd(0, 0), ("RAID5", "2.728 TB"))
        c = json.load(open(h.path))["controllers"][0]
        self.expect("the drive that left", next((d["state"] for d in c["drives"] if d["deviceId"] == 15), None),
                    end)
        events = [e["description"] for e in c["events"]]
        done = events.index("Reconstruction complete on VD 0")
        self.expect("the spare's rebuild follows the end", events[done + 1:done + 4],
                    ["Replaced Missing as PD 03(e252/s3) on array 0 row 3",
                     "State change on PD 03(e252/s3) from Hot Spare to Rebuild",
                     "Rebuild automatically started on PD 03(e252/s3)"])
        left = [e for e in events[:done] if e == "State change on VD 0 from Optimal to Degraded"]
        self.expect("the VD's change was logged when the drive left", len(left), 1)


if __name__ == "__main__":
    e2ecase.main()
