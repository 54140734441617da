"""VD deletion (/c0/vN del, /c0/vall del, /c0/jbodN del) and /c0 delete config through the real binary.

Each case runs on its own fixture host; the rows, the exit code, the LD deletes sent (packet trace)
and the configuration the state file keeps are checked.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2ecase  # noqa: E402
import simhost as sh  # noqa: E402
from e2ecase import expect, fail  # noqa: E402,F401
import vdfixture as vf  # noqa: E402

GB = 2097152
CFG_CLEAR = 0x04030000
PINNED = "controller has data in cache for offline or missing virtual disks"


def run(words, state):
    r = sh.run(["/c0"] + words.split() + ["J"], state=state)
    try:
        status = json.loads(r.stdout)["Controllers"][0]["Command Status"]
    except (ValueError, KeyError, IndexError) as e:
        status = {"Description": "not one JSON answer: %s" % e}
    ctrl = r.state["controllers"][0] if r.state else {}
    return r, status, ctrl


def rows(status):
    return [(row.get("VD", row.get("JBOD")), row["Status"], row["ErrCd"], row["ErrMsg"])
            for row in status.get("Detailed Status", [])]


def targets(ctrl):
    return [ld["targetId"] for ld in ctrl.get("logicalDrives", [])]


def deletes(r):
    return r.dcmds().count(sh.LD_DELETE)


def two_vds(image1="blank", capabilities=(), **extra):
    """VD 0 and VD 1 on one RAID 1 group of drives 0 and 1; drives 2 and 3 free."""
    return vf.host(vf.ctrl(vf.drives(2, state="online") + vf.drives(2, first=2), capabilities=capabilities,
                           arrays=[sh.array(0, [0, 1])],
                           logical_drives=[sh.logical_drive(0, 0, blocks=10 * GB),
                                           sh.logical_drive(1, 0, blocks=10 * GB, start_block=10 * GB, image=image1)],
                           **extra))


class Delete(e2ecase.Case):
    def test_delete_partitions_and_refusals(self):
        # Deleting: the drives of a group whose last VD goes are free again.
        r, status, ctrl = run("/v0,1 del", two_vds())
        expect("delete both", (r.code, status["Description"], targets(ctrl), ctrl.get("arrays"),
                               [d["state"] for d in ctrl["drives"]]),
               (0, "Delete VD succeeded", [], [], ["unconfiguredGood"] * 4))
        r, status, ctrl = run("/v1,1 del", two_vds())
        expect("a repeated number deletes once", (r.code, targets(ctrl), deletes(r)), (0, [0], 1))
        r, status, ctrl = run("/v1,7 del", two_vds())
        expect("one number not in use", (r.code, status["Description"], rows(status), targets(ctrl)),
               (255, "Delete VD failed", [(1, "Success", 0, "-"), (7, "Failed", 255, "Invalid VD number")], [0]))
        r, status, ctrl = run("/vall del", two_vds())
        expect("all", (r.code, targets(ctrl), deletes(r)), (0, [], 2))

        # A partition table on the VD: refused without force, nothing sent; force deletes it.
        r, status, ctrl = run("/v1 del", two_vds(image1="mbr"))
        expect("OS/FS without force", (r.code, rows(status), targets(ctrl), deletes(r)),
               (255, [(1, "Failed", 255, "VD has OS/FS, use 'force' option")], [0, 1], 0))
        r, status, ctrl = run("/v1 del force", two_vds(image1="gpt"))
        expect("OS/FS with force", (r.code, status["Description"], targets(ctrl)), (0, "Delete VD succeeded", [0]))

        # The controller's refusals: a fault rule on LD delete, and cache data held for the VD.
        r, status, ctrl = run("/v0,1 del", dict(two_vds(), faults=[sh.fault(sh.DCMD, status=12, opcode=sh.LD_DELETE,
                                                                            count=1)]))
        expect("LD delete refused", (r.code, status["Description"], rows(status), targets(ctrl)),
               (255, "Delete VD failed", [(0, "Failed", 12, "device does not exist"), (1, "Success", 0, "-")], [0]))
        r, status, ctrl = run("/v1 del", two_vds(pinnedTargetIds=[1]))
        expect("pinned cache", (r.code, rows(status), targets(ctrl)), (255, [(1, "Failed", 84, PINNED)], [0, 1]))
        r, status, ctrl = run("/v1 del discardcache", two_vds(capabilities=["supportDiscardCacheDuringLdDelete"],
                                                              pinnedTargetIds=[1]))
        expect("pinned cache discarded", (r.code, targets(ctrl), ctrl.get("pinnedTargetIds")), (0, [0], []))
        r, status, ctrl = run("/v1 del discardcache", two_vds(pinnedTargetIds=[1]))
        expect("discardcache unsupported", (r.code, status["Description"], targets(ctrl)),
               (255, "DiscardCache not supported on Virtual Drive", [0, 1]))

    def test_a_failed_member_stays_bad_until_a_user_makes_it_good(self):
        # Drive 1 of the group fails while the VDs stand; deleting them frees drive 0 alone.
        def failed_member():
            return dict(two_vds(), faults=[{"ctrl": 0, "driveState": "failed", "drive": 1, "count": 1}])
        cases = [("/v0,1 del", failed_member()), ("delete config", failed_member())]
        for words, state in cases:
            with self.subTest(words):
                r, status, ctrl = run(words, state)
                expect("deleted", (r.code, targets(ctrl)), (0, []))
                expect("states", [d["state"] for d in ctrl["drives"]],
                       ["unconfiguredGood", "unconfiguredBad", "unconfiguredGood", "unconfiguredGood"])
                r, status, ctrl = run("/e252/s1 show", r.state)
                expect("shown", json.loads(r.stdout)["Controllers"][0]["Response Data"]["Drive Information"][0]["State"],
                       "UBad")
                r, status, after = run("add vd r0 drives=252:1", r.state)
                expect("no VD on it", (r.code != 0, targets(after)), (True, []))
                r, status, after = run("/e252/s1 set good", r.state)
                expect("set good", (r.code, [d["state"] for d in after["drives"]][1]), (0, "unconfiguredGood"))
                r, status, after = run("add vd r0 drives=252:1", r.state)
                expect("then it takes one", (r.code, targets(after)), (0, [0]))


LD_GET_INFO = 0x03020000
LD_LIST = 0x03010000
BUSY = "At least one controller is busy, try after sometime"


def first_passes(packet, opcode, **effect):
    """The rules that let the first `opcode` through (a rule without an effect, used once) and give
    every later one `effect`: a read the guard makes again after an earlier one succeeded."""
    return [sh.fault(packet, opcode=opcode, count=1), sh.fault(packet, opcode=opcode, **effect)]


class GuardReads(e2ecase.Case):
    """The OS/FS guards read the VD before a deletion: a read that fails answers its own failure
    (busy: 250 and the busy text), never the guard's refusal; and nothing is deleted either way."""

    def test_a_failed_read_is_no_partition_found(self):
        busy_info = [sh.fault(sh.DCMD, opcode=LD_GET_INFO, status=sh.BUSY)]
        refusal = "VD has OS/FS, use 'force' option"
        # (name, command, VD 1's image, fault rules, exit, description, rows)
        for name, words, image, faults, code, description, want_rows in (
                ("the VD: its guard", "/v1 del", "mbr", [], 255, "Delete VD failed", [(1, "Failed", 255, refusal)]),
                ("the VD: LD info busy", "/v1 del", "mbr", busy_info, 250, BUSY, [(1, "Failed", 250, "Delete VD failed")]),
                ("the VD: LD info busy once read", "/v1 del", "mbr",
                 first_passes(sh.DCMD, LD_GET_INFO, status=sh.BUSY), 250, BUSY, [(1, "Failed", 250, "Delete VD failed")]),
                ("the VD: its sectors busy", "/v1 del", "mbr", [sh.fault(sh.SCSI, status=sh.BUSY)], 250, BUSY,
                 [(1, "Failed", 250, "Delete VD failed")]),
                ("the VD: its sectors unreadable", "/v1 del", "blank", [sh.fault(sh.SCSI, status=3)], 255,
                 "Delete VD failed", [(1, "Failed", 3, "invalid arguments ")]),
                ("the configuration: its guard", "delete config", "mbr", [], 255, refusal, []),
                ("the configuration: LD info busy", "delete config", "mbr", busy_info, 250, BUSY, []),
                ("the configuration: LD info busy, forced", "delete config force", "mbr", busy_info, 250, BUSY, []),
                ("the configuration: VD count busy", "delete config", "blank",
                 [sh.fault(sh.DCMD, opcode=LD_LIST, status=sh.BUSY)], 250, BUSY, []),
                ("the configuration: its sectors busy", "delete config", "mbr", [sh.fault(sh.SCSI, status=sh.BUSY)],
                 250, BUSY, [])):
            r, status, ctrl = run(words, dict(two_vds(image1=image), faults=faults))
            expect(name, (r.code, status["Description"], rows(status)), (code, description, want_rows))
            expect(name + ": nothing deleted", (targets(ctrl), deletes(r), CFG_CLEAR in r.dcmds()), ([0, 1], 0, False))
            if faults:
                expect(name + ": the fault met", any(p.get("fault") for p in r.packets()), True)


class JbodsAndClear(e2ecase.Case):
    def test_jbods_clear_and_foreign(self):
        # JBODs: the VD commands pass over them; /jbodall deletes every JBOD.
        JBOD = vf.host(vf.ctrl(vf.drives(2, state="online") + vf.drives(1, first=2, state="jbod"),
                               arrays=[sh.array(0, [0, 1])], logical_drives=[sh.logical_drive(0, 0)]))
        r, status, ctrl = run("/vall del", JBOD)
        expect("vall keeps the JBOD", (r.code, targets(ctrl), [d["state"] for d in ctrl["drives"]]),
               (0, [], ["unconfiguredGood", "unconfiguredGood", "jbod"]))

        # Clearing the configuration.
        r, status, ctrl = run("delete config", two_vds(image1="mbr"))
        expect("clear with OS/FS", (r.code, status["Description"], targets(ctrl), CFG_CLEAR in r.dcmds()),
               (255, "VD has OS/FS, use 'force' option", [0, 1], False))
        r, status, ctrl = run("delete config force", two_vds(image1="mbr"))
        expect("clear with force", (r.code, status["Description"], targets(ctrl), ctrl.get("arrays"),
                                    [d["state"] for d in ctrl["drives"]]),
               (0, "Configuration cleared successfully", [], [], ["unconfiguredGood"] * 4))
        r, status, ctrl = run("delete config", vf.host(vf.ctrl(vf.drives(2))))
        expect("clear without VDs", (r.code, status["Description"]), (0, "Configuration cleared successfully"))
        r, status, ctrl = run("delete config", two_vds(pinnedTargetIds=[0]))
        expect("clear with pinned cache", (r.code, status["Description"], targets(ctrl)), (84, PINNED, [0, 1]))
        r, status, ctrl = run("delete config force", two_vds(pinnedTargetIds=[0]))
        expect("clear pinned with force", (r.code, targets(ctrl), ctrl.get("pinnedTargetIds")), (0, [], []))
        r, status, ctrl = run("delete config", dict(two_vds(), faults=[sh.fault(sh.DCMD, status=3, opcode=CFG_CLEAR)]))
        expect("clear refused", (r.code, status["Description"], targets(ctrl)), (3, "invalid arguments ", [0, 1]))
        # The legacy line is a text of the table output only.
        NEEDS_FORCE = dict(two_vds(), faults=[sh.fault(sh.DCMD, status=102, opcode=CFG_CLEAR)])
        r, status, ctrl = run("delete config", NEEDS_FORCE)
        text = sh.run(["/c0", "delete", "config"], state=NEEDS_FORCE)
        expect("clear needs force", (r.code, status["Description"], "\nPlease use 'force' option\n" in text.stdout),
               (102, "LD Cached data is present on a (this) SSCD", True))

        # A drive holding a foreign configuration is no part of the controller's own: clearing leaves it
        # foreign, and it cannot be configured.
        FOREIGN = two_vds()
        FOREIGN["controllers"][0]["foreignConfigs"] = [{"arrays": [sh.array(7, [3])],
                                                        "logicalDrives": [sh.logical_drive(7, 7, primary=0)], "spares": []}]
        r, status, ctrl = run("delete config force", FOREIGN)
        expect("clear with a foreign configuration", (r.code, targets(ctrl), len(ctrl.get("foreignConfigs", []))),
               (0, [], 1))
        show = sh.run(["/c0", "show", "J"], state=ctrl and dict(FOREIGN, controllers=[ctrl]))
        pds = json.loads(show.stdout)["Controllers"][0]["Response Data"]["PD LIST"]
        expect("foreign drive after the clear", [(p["EID:Slt"], p["DG"]) for p in pds],
               [("252:0", "-"), ("252:1", "-"), ("252:2", "-"), ("252:3", "F")])
        add = sh.run(["/c0", "add", "vd", "r1", "drives=252:2-3", "J"], state=dict(FOREIGN, controllers=[ctrl]))
        expect("foreign drive not configurable", add.code != 0 and not add.state["controllers"][0]["logicalDrives"], True)


if __name__ == "__main__":
    e2ecase.main()
