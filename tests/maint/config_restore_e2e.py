"""Saving, clearing and restoring the configuration of a controller whose drive groups have
missing members, through the real binary on one state file per case: the controller takes back
what it saved, and a restore that stops halfway says how far it got."""
import json
import os
import e2ecase

import simhost as sh

PROPERTIES_SET, SSC_TARGETS_SET = 0x01020200, 0x03100100
HALF = 976761856


def degraded_host(ssd_cache=False):
    """A RAID 5 of drives 0-2 and a missing member carrying VDs 0 and 1; a RAID 1 of drive 4 and a
    missing member (VD 2); an optimal RAID 1 of drives 5, 6 (VD 3) with a dedicated spare 8; a
    global spare 7, a JBOD 9 and a free drive 10. With `ssd_cache`, the SSD 11 carries an SSD-cache
    VD 4 that caches VD 3."""
    drives = [sh.drive(i, i, state="online") for i in (0, 1, 2, 4, 5, 6)]
    drives += [sh.drive(7, 7, state="hotSpare"), sh.drive(8, 8, state="hotSpare"), sh.drive(9, 9, state="jbod"),
               sh.drive(10, 10)]
    c = sh.controller(
        0, enclosures=[sh.enclosure(252, slots=12)], drives=drives,
        arrays=[sh.array(0, [0, 1, 2], missing=1), sh.array(1, [4], missing=1), sh.array(2, [5, 6])],
        logical_drives=[sh.logical_drive(0, 0, primary=5, blocks=HALF, name="db"),
                        sh.logical_drive(1, 0, primary=5, blocks=HALF, start_block=HALF, name="logs"),
                        sh.logical_drive(2, 1, primary=1, name="mirror"),
                        sh.logical_drive(3, 2, primary=1, name="home")],
        spares=[sh.spare(7), sh.spare(8, dedicated_to=[2])])
    if ssd_cache:
        c["drives"].append(sh.drive(11, 11, media="SSD", state="online"))
        c["arrays"].append(sh.array(3, [11]))
        c["logicalDrives"].append(sh.logical_drive(4, 3, primary=0, sscdType=1, sscTargetIds=[3]))
        c["profile"]["capabilities"].append("ldSupportSscAssociation")
    return sh.host(c)


def lost_raid0_host():
    """A RAID 0 of drive 0 and a missing member (VD 0, offline) beside an optimal RAID 1."""
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=12)],
                      drives=[sh.drive(i, i, state="online") for i in (0, 1, 2)],
                      arrays=[sh.array(0, [0], missing=1), sh.array(1, [1, 2])],
                      logical_drives=[sh.logical_drive(0, 0, primary=0, name="scratch"),
                                      sh.logical_drive(1, 1, primary=1, name="home")])
    return sh.host(c)


def every_kind_host():
    """An LD of every kind: RAID 0, 1, 5 (two VDs), 6, 10, 50, 60, 1E and 00, an LD exposed as a JBOD,
    an SSD-cache VD caching VD 1, a degraded RAID 1; names, access, cache (a current policy apart from
    the default), disk-cache and power-saving policies; a global spare, a revertible spare with
    enclosure affinity dedicated to drive group 2, one dedicated to both arrays of the RAID 10; a
    JBOD drive and a free drive."""
    drives = [sh.drive(i, i % 24, enclosure=252 if i < 24 else 253, state="online") for i in range(38)]
    drives[36]["media"] = "SSD"
    drives += [sh.drive(i, i % 24, enclosure=253, state="hotSpare") for i in (38, 39, 40)]
    drives += [sh.drive(41, 17, enclosure=253, state="jbod"), sh.drive(42, 18, enclosure=253)]
    groups = [[0], [1, 2], [3, 4, 5], [6, 7, 8, 9], [10, 11], [12, 13], [14, 15, 16], [17, 18, 19],
              [20, 21, 22, 23], [24, 25, 26, 27], [28, 29, 30], [31, 32], [33, 34], [35], [36]]
    arrays = [sh.array(ref, members) for ref, members in enumerate(groups)] + [sh.array(15, [37], missing=1)]

    def spanned(target, refs, primary, **extra):
        ld = sh.logical_drive(target, refs[0], primary=primary, **extra)
        ld["spans"] = [dict(ld["spans"][0], array=ref) for ref in refs]
        return ld

    lds = [sh.logical_drive(0, 0, primary=0, name="stripe", cachePolicy=0x05, diskCachePolicy=1),
           sh.logical_drive(1, 1, primary=1, name="mirror", accessPolicy=2, cachePolicy=0x0D,
                            currentCachePolicy=0x0C),
           sh.logical_drive(2, 2, primary=5, qualifier=3, blocks=HALF, name="db", powerPolicy=2),
           sh.logical_drive(3, 2, primary=5, qualifier=3, blocks=HALF, start_block=HALF, name="logs", noBgi=1),
           sh.logical_drive(4, 3, primary=6, qualifier=3, name="vault", diskCachePolicy=2, stripSize=5),
           spanned(5, [4, 5], 1, name="r10"), spanned(6, [6, 7], 5, qualifier=3, name="r50"),
           spanned(7, [8, 9], 6, qualifier=3, name="r60"), sh.logical_drive(8, 10, primary=0x11, name="r1e"),
           spanned(9, [11, 12], 0, name="r00"), sh.logical_drive(10, 13, primary=0, flashVd=4),
           sh.logical_drive(11, 14, primary=0, name="cache", sscdType=1, sscTargetIds=[1]),
           sh.logical_drive(12, 15, primary=1, name="halfmirror")]
    spares = [sh.spare(38), dict(sh.spare(39, dedicated_to=[2]), revertible=True, enclosureAffinity=True),
              sh.spare(40, dedicated_to=[4, 5])]
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=24), sh.enclosure(253, slots=24)], drives=drives,
                      arrays=arrays, logical_drives=lds, spares=spares)
    c["profile"]["capabilities"] += ["raidLevel10", "raidLevel50", "raidLevel60", "supportSpanning",
                                     "supportRevertibleHotSpares", "ldSupportSscAssociation", "ldDiskCachePolicy",
                                     "ldAccessPolicy"]
    return sh.host(c)


def lost_members_host():
    """A RAID 6 of drives 0-4 of which 1 failed and 2 went offline (VD 0, degraded and no longer
    consistent); a RAID 1 of drive 5 and the failed drive 6 (VD 1); a RAID 5 of drive 7, the offline
    drive 8 and a missing member (VD 2, offline); a free drive 9."""
    drives = [sh.drive(i, i, state="online") for i in (0, 3, 4, 5, 7)]
    drives += [sh.drive(1, 1, state="failed"), sh.drive(2, 2, state="offline"), sh.drive(6, 6, state="failed"),
               sh.drive(8, 8, state="offline"), sh.drive(9, 9)]
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=12)], drives=sorted(drives, key=lambda d: d["deviceId"]),
                      arrays=[sh.array(0, [0, 1, 2, 3, 4]), sh.array(1, [5, 6]), sh.array(2, [7, 8], missing=1)],
                      logical_drives=[sh.logical_drive(0, 0, primary=6, qualifier=3, name="vault", consistent=0),
                                      sh.logical_drive(1, 1, primary=1, name="mirror"),
                                      sh.logical_drive(2, 2, primary=5, qualifier=3, name="lost", consistent=0)])
    return sh.host(c)


def kept(state):
    """What the controller keeps of its configuration: arrays, spares, and the LDs' settings that
    differ from a new LD's (sequence numbers and creation times move on), with the data on them ("image")."""
    c = state["controllers"][0]
    lds = [{k: v for k, v in ld.items() if k not in ("seqNum", "createdAt") and v not in (0, "", [], None)}
           for ld in c["logicalDrives"]]
    # The size each drive joins with is the restore's own: a fixture of the older shape keeps none.
    arrays = [dict(a, drives=[{k: v for k, v in row.items() if k != "coercedBlocks"} for row in a["drives"]])
              for a in c["arrays"]]
    return arrays, lds, [{k: v for k, v in s.items() if k != "coercedBlocks"} for s in c["spares"]]


# What a VD made anew by the restore gets of its own: its creation time and the NAA id holding it.
MADE_ANEW = ("Creation Date", "Creation Time", "SCSI NAA Id")


def without_clocks(value):
    """The report without its clock fields (the date and time the controller and the host read, and
    a VD's creation)."""
    if isinstance(value, dict):
        return {k: without_clocks(v) for k, v in value.items() if "date/time" not in k.lower() and k not in MADE_ANEW}
    if isinstance(value, list):
        return [without_clocks(v) for v in value]
    return value


class Host:
    """One state file that the runs of a case share (`state` BUILTIN: today's built-in host)."""

    def __init__(self, state):
        folder = sh.scratch_dir("config-restore-")
        self.path = os.path.join(folder, "state.json")
        self.saved = os.path.join(folder, "c.bin")
        if state is not sh.BUILTIN:
            sh.write_state(self.path, state)

    def run(self, *words, faults=None):
        if faults is not None:
            with open(self.path) as f:
                state = json.load(f)
            state["faults"] = list(faults)
            sh.write_state(self.path, state)
        return sh.run(list(words), state=sh.BUILTIN if not os.path.exists(self.path) else None,
                      state_path=self.path)

    def answer(self, *words):
        r = self.run(*words, "J")
        return r, json.loads(r.stdout)["Controllers"][0]

    def report(self):
        """What /c0 show all J shows of the configuration: the VD list, the topology rows and each
        drive's state."""
        _, doc = self.answer("/c0", "show", "all")
        data = doc["Response Data"]
        states = {row["EID:Slt"]: row["State"] for row in data.get("PD LIST", [])}
        return data.get("VD LIST"), data.get("TOPOLOGY"), states

    def save_and_clear(self):
        for words in (("/c0", "get", "config", "file=" + self.saved), ("/c0", "delete", "config", "force")):
            r, doc = self.answer(*words)
            assert r.code == 0, (words, doc)


class DegradedRestore(e2ecase.Case):
    def test_the_saved_configuration_comes_back_degraded(self):
        h = Host(degraded_host())
        vds, topology, states = h.report()
        self.assertEqual([(row["DG/VD"], row["State"]) for row in vds],
                         [("0/0", "Dgrd"), ("0/1", "Dgrd"), ("1/2", "Dgrd"), ("2/3", "Optl")])
        self.assertIn("Msng", [row["State"] for row in topology])
        h.save_and_clear()
        self.assertIsNone(h.report()[0])
        r, doc = h.answer("/c0", "set", "config", "file=" + h.saved)
        self.assertEqual((doc["Command Status"]["Status"], doc["Command Status"]["Description"], r.code),
                         ("Success", "Config data is restored to the adapter", 0))
        after = h.report()
        self.assertEqual(after[0], vds)
        self.assertEqual(after[1], topology)
        self.assertEqual(after[2], states)



class MissingRowsRestore(e2ecase.Case):
    # (case, the host, the commands that leave rows missing); on the built-in host VD 2 shares drive
    # group 0 with VD 0, and the spares stand in only with auto-rebuild on.
    MISSING = [
        ("raid0_of_a_fixture", lost_raid0_host, []),
        ("raid0_one_row", lambda: sh.BUILTIN,
         ["/c0 add vd r0 drives=251:0-1", "/c0/e251/s0 set offline", "/c0/e251/s0 set missing"]),
        ("raid5_two_rows", lambda: sh.BUILTIN,
         ["/c0 set autorebuild=off", "/c0/v2 del force", "/c0/e252/s2 set offline", "/c0/e252/s1 set offline",
          "/c0/e252/s1 set missing", "/c0/e252/s2 set missing"]),
        ("raid1_one_row", lambda: sh.BUILTIN,
         ["/c0 set autorebuild=off", "/c0 add vd r1 drives=251:0-1", "/c0/e251/s0 set offline",
          "/c0/e251/s0 set missing"]),
        # An array of missing rows only comes back too, its VD offline, beside the others.
        ("raid1_every_row", lambda: sh.BUILTIN,
         ["/c0 set autorebuild=off", "/c0 add vd r1 drives=251:0-1", "/c0/e251/s0 set offline",
          "/c0/e251/s0 set missing", "/c0/e251/s1 set offline", "/c0/e251/s1 set missing"]),
        ("raid10_a_whole_mirror", lambda: sh.BUILTIN,
         ["/c0 set autorebuild=off", "/c0 add vd r10 drives=251:0-3 pdperarray=2", "/c0/e251/s0 set offline",
          "/c0/e251/s0 set missing", "/c0/e251/s1 set offline", "/c0/e251/s1 set missing"]),
    ]

    @e2ecase.cases(MISSING)
    def test_rows_missing_when_saved_are_missing_when_restored(self, name, state, steps):
        h = Host(state())
        for words in steps:
            r, doc = h.answer(*words.split())
            self.assertEqual(r.code, 0, (words, doc))
        before = h.report()
        self.assertIn("Msng", [row["State"] for row in before[1]])
        h.save_and_clear()
        r, doc = h.answer("/c0", "set", "config", "file=" + h.saved)
        self.assertEqual((doc["Command Status"]["Status"], r.code), ("Success", 0), doc)
        self.assertEqual(h.report(), before)


class LostMembersRestore(e2ecase.Case):
    def test_members_lost_before_the_save_stay_lost(self):
        # The built-in host: a RAID 5 on 251:13-15 loses 251:13 (the global spare stands in, then
        # leaves with the array's second loss) and 251:14.
        lose = [("/c0", "add", "vd", "r5", "drives=251:13-15"), ("/c0/e251/s13", "set", "offline"),
                ("/c0/e251/s14", "set", "offline")]
        cases = [("the built-in host", sh.BUILTIN, lose), ("failed and offline members", lost_members_host(), [])]
        for name, state, steps in cases:
            with self.subTest(name):
                h = Host(state)
                for words in steps:
                    r, doc = h.answer(*words)
                    self.assertEqual(r.code, 0, doc)
                vds, topology, states = h.report()
                h.save_and_clear()
                r, doc = h.answer("/c0", "set", "config", "file=" + h.saved)
                self.assertEqual((doc["Command Status"]["Status"], r.code), ("Success", 0), doc)
                self.assertEqual(h.report(), (vds, topology, states))
                if state is sh.BUILTIN:
                    self.assertEqual([(row["State"], row["Consist"]) for row in vds if row["DG/VD"] == "2/3"],
                                     [("OfLn", "No")])
                    self.assertEqual((states["251:14"], states["251:15"]), ("Offln", "Onln"))
                else:
                    self.assertEqual([(row["State"], row["Consist"]) for row in vds],
                                     [("Dgrd", "No"), ("Dgrd", "Yes"), ("OfLn", "No")])
                    self.assertEqual([states["252:%d" % i] for i in (1, 2, 6, 8)],
                                     ["Failed", "Offln", "Failed", "Offln"])

    def test_a_cleared_failed_member_is_unconfigured_bad(self):
        h = Host(lost_members_host())
        h.save_and_clear()
        states = h.report()[2]
        self.assertEqual([states["252:%d" % i] for i in (1, 2, 6, 8, 9)], ["UBad", "UGood", "UBad", "UGood", "UGood"])
        # An unconfigured bad drive is taken back only for the row it failed in.
        r, doc = h.answer("/c0", "add", "vd", "r1", "drives=252:1,252:9")
        self.assertEqual(doc["Command Status"]["Status"], "Failure", doc)


class WholeRestore(e2ecase.Case):
    def test_save_clear_and_restore_give_back_the_whole_configuration(self):
        for name, state in (("the built-in host", sh.BUILTIN), ("an LD of every kind", every_kind_host())):
            with self.subTest(name):
                h = Host(state)
                reports = [("/c0", "show", "all"), ("/c0/vall", "show", "all")]
                before = [without_clocks(h.answer(*words)[1]) for words in reports]
                configuration = kept(h.run("/c0", "show").state)
                h.save_and_clear()
                r, doc = h.answer("/c0", "set", "config", "file=" + h.saved)
                self.assertEqual((doc["Command Status"]["Status"], r.code), ("Success", 0), doc)
                after = [without_clocks(h.answer(*words)[1]) for words in reports]
                self.assertEqual(before, after)
                self.assertEqual(configuration, kept(r.state))

    def test_the_data_stays_only_for_the_same_layout(self):
        # The built-in boot VD (drive 252:4 and a missing mirror) holds an operating system.
        cases = [
            # (what follows the clear, the VD, its delete without force succeeds)
            ("the saved configuration", ("/c0", "set", "config"), "/c0/v1", False),
            ("a new mirror over 252:4-5", ("/c0", "add", "vd", "r1", "drives=252:4-5"), "/c0/v0", True),
        ]
        for name, words, vd, blank in cases:
            with self.subTest(name):
                h = Host(sh.BUILTIN)
                h.save_and_clear()
                extra = ("file=" + h.saved,) if words[-1] == "config" else ()
                r, doc = h.answer(*(words + extra))
                self.assertEqual(("Success", 0), (doc["Command Status"]["Status"], r.code), doc)
                r, doc = h.answer(vd, "del")
                self.assertEqual(blank, r.code == 0, doc)
                self.assertNotIn("clearedLdData", r.state["controllers"][0])


class PartialRestore(e2ecase.Case):
    def test_a_restore_stopped_halfway_says_how_far_it_got(self):
        cases = [
            # (refused write, description, configuration there)
            (PROPERTIES_SET, "Config data is restored to the adapter, controller properties are not", True),
            (SSC_TARGETS_SET, "Config data and controller properties are restored to the adapter, "
                              "SSD-cache associations are not", True),
        ]
        for opcode, description, applied in cases:
            with self.subTest(opcode="0x%08X" % opcode):
                h = Host(degraded_host(ssd_cache=True))
                vds = h.report()[0]
                h.save_and_clear()
                r = h.run("/c0", "set", "config", "file=" + h.saved, "J",
                          faults=[sh.fault(sh.DCMD, opcode=opcode, status=sh.BUSY)])
                status = json.loads(r.stdout)["Controllers"][0]["Command Status"]
                self.assertEqual((status["Status"], status["Description"]), ("Failure", description))
                self.assertNotEqual(r.code, 0)
                # The properties write refused, nothing after it is sent.
                self.assertEqual(SSC_TARGETS_SET in r.dcmds(), opcode == SSC_TARGETS_SET)
                self.assertEqual(h.report()[0] == vds, applied)


if __name__ == "__main__":
    e2ecase.main()
