"""VD creation (/c0 add vd ..., add jbod) through the real binary on fixture hosts.

One table of creation lines: each runs on its own host, and the configuration it left is read
back by the next run's /c0 show J (parsed with Python's json module) and from the state file.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import builtin_hosts  # noqa: E402
import e2ecase  # noqa: E402
import simhost as sh  # noqa: E402
from e2ecase import check, expect, fail  # noqa: E402,F401
import vdfixture as vf  # noqa: E402

GB = 2097152  # 512-byte blocks


def answer(run):
    """Command Status and Response Data of a run's JSON answer."""
    try:
        doc = json.loads(run.stdout)["Controllers"][0]
    except (ValueError, KeyError, IndexError) as e:
        return {"Description": "not one JSON answer: %s" % e}, {}
    return doc["Command Status"], doc.get("Response Data", {})


def create(words, state):
    """Runs the creation line, then /c0 show J on the same state: (code, status, show data, state)."""
    path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "vd-create-%d.json" % os.getpid())
    sh.write_state(path, state)
    r = sh.run(["/c0"] + words.split() + ["J"], state_path=path)
    status, _ = answer(r)
    show = sh.run(["/c0", "show", "J"], state_path=path)
    _, data = answer(show)
    os.remove(path)
    return r, status, data, show.state["controllers"][0] if show.state else {}


def vd_rows(data):
    return [(v["TYPE"], v["Name"]) for v in data.get("VD LIST", [])]


def lds(ctrl):
    return ctrl.get("logicalDrives", [])


DEFAULT = vf.host(vf.ctrl(vf.drives(12)))
# Slot 0 a 512-byte drive, slots 1-2 4 KiB drives: sizes convert with the user's drives' block size.
MIXED_BLOCKS = vf.host(vf.ctrl(vf.drives(1) + vf.drives(2, first=1, blockSize=4096, size_blocks=244190646)))
MIXED_INTERFACE = vf.host(vf.ctrl(vf.drives(2) + vf.drives(2, first=2, interface="SATA")))
MIXED_MEDIA = vf.host(vf.ctrl(vf.drives(2) + vf.drives(2, first=2, media="SSD")))
IN_USE = vf.host(vf.ctrl(vf.drives(4, state="online")[:2] + vf.drives(2, first=2),
                         arrays=[sh.array(0, [0, 1])], logical_drives=[sh.logical_drive(0, 0, name="old")]))

# HDDs in slots 0-2, SSDs in 3-4, a self-encrypting drive in 5.
KINDS = vf.drives(3) + vf.drives(2, first=3, media="SSD") + vf.drives(1, first=5, securityFlags=4)
OPTIONS = vf.host(vf.ctrl(KINDS))
MORE = vf.host(vf.ctrl(KINDS, capabilities=["ldSupportPowersaveMaxWithCache", "supportVdCacheBypass",
                                            "supportEmulatedDrives", "ldSupportScsiUnmap"]))
NO_POWER_SAVING = vf.host(vf.ctrl(KINDS, without=["ldPowerSavings"]))

# name, host, words, exit code, description, VD rows of the next show, extra check of the state
CASES = [
    ("r0 one drive", DEFAULT, "add vd r0 drives=252:0", 0, "Add VD Succeeded.", [("RAID0", "")], None),
    ("r1 two drives", DEFAULT, "add vd r1 drives=252:0-1", 0, "Add VD Succeeded.", [("RAID1", "")], None),
    ("r5 with options", DEFAULT, "add vd r5 size=10gb name=data drives=252:0-3 wb ra strip=256", 0,
     "Add VD Succeeded.", [("RAID5", "data")],
     lambda c: (lds(c)[0]["stripSize"], lds(c)[0]["spans"][0]["blocks"] * 3 <= 10 * GB < (lds(c)[0]["spans"][0]["blocks"] + 512) * 3)),
    ("r6 four drives", DEFAULT, "add vd r6 drives=252:0-3", 0, "Add VD Succeeded.", [("RAID6", "")], None),
    ("r10 two clauses", DEFAULT, "add vd r10 drives=252:0-1 drives=252:2-3", 0, "Add VD Succeeded.",
     [("RAID10", "")], lambda c: len(lds(c)[0]["spans"])),
    ("r10 pdperarray", DEFAULT, "add vd r10 drives=252:0-3 pdperarray=2", 0, "Add VD Succeeded.", [("RAID10", "")],
     lambda c: [a["drives"] for a in c["arrays"]]),
    ("r50 pdperarray", DEFAULT, "add vd r50 drives=252:0-5 pdperarray=3", 0, "Add VD Succeeded.",
     [("RAID50", "")], lambda c: len(lds(c)[0]["spans"])),
    ("r60 pdperarray", DEFAULT, "add vd r60 drives=252:0-7 pdperarray=4", 0, "Add VD Succeeded.",
     [("RAID60", "")], lambda c: len(lds(c)[0]["spans"])),
    ("r00 two clauses", DEFAULT, "add vd r00 drives=252:0 drives=252:1", 0, "Add VD Succeeded.", [("RAID00", "")],
     None),
    ("each", vf.host(vf.ctrl(vf.drives(3))), "add vd each r0 name=a,b", 0, "Add VD Succeeded.",
     [("RAID0", "a"), ("RAID0", "b"), ("RAID0", "")], None),
    ("three sizes", DEFAULT, "add vd r1 size=10gb,20gb,remaining name=a,b,c drives=252:0-1", 0, "Add VD Succeeded.",
     [("RAID1", "a"), ("RAID1", "b"), ("RAID1", "c")],
     lambda c: [(s["startBlock"] == 0 or None, len(c["arrays"])) for s in lds(c)[0]["spans"]]),
    ("size all", DEFAULT, "add vd r1 size=all drives=252:0-1", 0, "Add VD Succeeded.", [("RAID1", "")],
     lambda c: (lds(c)[0]["spans"][0]["blocks"], c["arrays"][0]["sizeBlocks"])),
    ("size in MB", DEFAULT, "add vd r0 size=512 drives=252:0", 0, "Add VD Succeeded.", [("RAID0", "")],
     lambda c: lds(c)[0]["spans"][0]["blocks"]),
    ("hot spare", DEFAULT, "add vd r1 drives=252:0-1 spares=252:5", 0, "Add VD Succeeded.", [("RAID1", "")],
     lambda c: c["spares"]),
    ("cached, direct, pdcache off", DEFAULT, "add vd r1 drives=252:0-1 pdcache=off cached", 0, "Add VD Succeeded.",
     [("RAID1", "")], lambda c: lds(c)[0]["diskCachePolicy"]),
    ("4K drives size", MIXED_BLOCKS, "add vd r0 size=1gb drives=252:1", 0, "Add VD Succeeded.", [("RAID0", "")],
     lambda c: lds(c)[0]["spans"][0]["blocks"]),
    ("maximum power saving", OPTIONS, "add vd r1 drives=252:0-1 ds=max", 0, "Add VD Succeeded.", [("RAID1", "")],
     lambda c: lds(c)[0]["powerPolicy"]),
    ("automatic power saving", OPTIONS, "add vd r1 drives=252:3-4 ds=auto", 0, "Add VD Succeeded.",
     [("RAID1", "")], lambda c: lds(c)[0]["powerPolicy"]),
    ("maximum without caching", MORE, "add vd r1 drives=252:0-1 ds=maxnocache", 0, "Add VD Succeeded.",
     [("RAID1", "")], lambda c: lds(c)[0]["powerPolicy"]),
    ("self-encrypting drive with force", OPTIONS, "add vd r0 drives=252:5 force", 0, "Add VD Succeeded.",
     [("RAID0", "")], None),
    ("unmap", MORE, "add vd r1 drives=252:0-1 unmap", 0, "Add VD Succeeded.", [("RAID1", "")],
     lambda c: lds(c)[0]["ldFlags"] & 0x10),
    ("cache bypass", MORE, "add vd r1 drives=252:0-1 cbsize=2 cbmode=3", 0, "Add VD Succeeded.", [("RAID1", "")],
     lambda c: lds(c)[0]["cacheBypass"]),
    # refusals: nothing changes
    ("maximum without caching unsupported", OPTIONS, "add vd r1 drives=252:0-1 ds=maxnocache", 255,
     "Invalid power savings level input", [], None),
    ("maximum on SSDs", OPTIONS, "add vd r1 drives=252:3-4 ds=max", 255, "Invalid power savings level input", [],
     None),
    ("power saving unsupported", NO_POWER_SAVING, "add vd r1 drives=252:0-1 ds=auto", 255,
     "Controller does not support Power savings on VD", [], None),
    ("exclusive access", OPTIONS, "add vd r1 drives=252:0-1 exclusiveaccess", 255,
     "Controller does not support Cluster", [], None),
    ("cache bypass unsupported", OPTIONS, "add vd r1 drives=252:0-1 cbsize=1 cbmode=1", 255,
     "Controller does not support Cachebypass on a VD ", [], None),
    ("cache bypass mode first", MORE, "add vd r1 drives=252:0-1 cbsize=8 cbmode=8", 255,
     "Valid range for  cache bypass mode is from 0 to 7", [], None),
    ("protection information", OPTIONS, "add vd r1 drives=252:0-1 pi", 255,
     "Controller does not support Data Protection.", [], None),
    ("emulation unsupported", OPTIONS, "add vd r1 drives=252:0-1 emulationtype=1", 255,
     "Controller does not support Emulated Drives ", [], None),
    ("emulation type 3", MORE, "add vd r1 drives=252:0-1 emulationtype=3", 255,
     "Valid range for EmulationType is from 0 to 2", [], None),
    ("self-encrypting drive", OPTIONS, "add vd r0 drives=252:5", 255,
     "Using SED drive for a non secured VD. Please use 'force' option to complete the operation.", [], None),
    ("force write-back", OPTIONS, "add vd r1 drives=252:0-1 fwb", 255, "Unsupported writecache option", [], None),
    ("unmap unsupported", OPTIONS, "add vd r1 drives=252:0-1 unmap", 255, "Controller does not support SCSI unmap ",
     [], None),
    ("name of 16 characters", DEFAULT, "add vd r1 name=abcdefghijklmnop drives=252:0-1", 255,
     "VD name cannot be exceeded more than 15 characters", [], None),
    ("strip not a power of two", DEFAULT, "add vd r1 drives=252:0-1 strip=48", 255,
     "Controller Doesn't support the given Strip size", [], None),
    ("strip above the profile", DEFAULT, "add vd r1 drives=252:0-1 strip=2048", 255,
     "Controller Doesn't support the given Strip size", [], None),
    ("caching conflict", DEFAULT, "add vd r1 drives=252:0-1 wb wt", 255, "Invalid combination of caching option", [],
     None),
    ("array size mismatch", DEFAULT, "add vd r10 drives=252:0-1 drives=252:2-4", 255, "Array size mismatch", [], None),
    ("pdperarray mismatch", DEFAULT, "add vd r50 drives=252:0-5 pdperarray=4", 255,
     "PD per array does not match with the specified arrays", [], None),
    ("spanned level, one span", DEFAULT, "add vd r10 drives=252:0-3", 30,
     "operation not possible for current RAID level, Cannot create configuration with 1 span", [], None),
    ("too few drives", DEFAULT, "add vd r5 drives=252:0-1", 255, "Cannot create configuration with 2 drives", [],
     None),
    ("too big", DEFAULT, "add vd r1 size=2tb drives=252:0-1", 13,
     "disk doesn't have enough capacity, Insufficient space.", [], None),
    ("below one stripe", DEFAULT, "add vd r5 size=1mb drives=252:0-2", 255,
     "Operation add VD failed due to invalid VD size", [], None),
    ("one stripe with a spare", DEFAULT, "add vd r5 size=2mb drives=252:0-2 spares=252:3", 0, "Add VD Succeeded.",
     [("RAID5", "")], None),
    ("first size remaining", DEFAULT, "add vd r1 size=remaining drives=252:0-1", 255,
     "First VD size cannot not be remaining", [], None),
    ("drive not present", DEFAULT, "add vd r1 drives=252:0,252:20", 255, "Invalid PDs specified", [], None),
    ("drives in use", IN_USE, "add vd r1 drives=252:1-2", 11, "resources already in use", [("RAID1", "old")], None),
    ("mixed interfaces", MIXED_INTERFACE, "add vd r1 drives=252:1-2", 38,
     "physical disk does not have appropriate attributes", [], None),
    ("mixed media", MIXED_MEDIA, "add vd r1 drives=252:1-2", 38, "physical disk does not have appropriate attributes",
     [], None),
    ("mixed block sizes", MIXED_BLOCKS, "add vd r1 drives=252:0-1", 255,
     "Cannot create configuration with drives of different block size.", [], None),
    ("spare with another block size", MIXED_BLOCKS, "add vd r0 drives=252:1 spares=252:0", 255,
     "Cannot set a Drive with different block size as Hot Spare.", [], None),
    ("each with a size", DEFAULT, "add vd each r0 size=1gb", None, None, [], None),
]

EXTRA = {
    "maximum power saving": 2,
    "automatic power saving": 1,
    "maximum without caching": 6,
    "unmap": 0x10,
    "cache bypass": (2 << 2) | (3 << 5),
    "r5 with options": (9, True),
    "r10 two clauses": 2,
    "r10 pdperarray": [[{"deviceId": i, "coercedBlocks": 1953525120} for i in (0, 1)],
                       [{"deviceId": i, "coercedBlocks": 1953525120} for i in (2, 3)]],
    "r50 pdperarray": 2,
    "r60 pdperarray": 2,
    "three sizes": [(True, 1)],
    "size in MB": 1048576,
    # The drives' whole 1,953,525,168 blocks (coercion mode 0 leaves them so) down to the strip.
    "size all": (1953525120, 1953525120),
    "hot spare": [{"deviceId": 5, "dedicatedTo": [0], "revertible": True, "coercedBlocks": 1953525168}],
    "cached, direct, pdcache off": 2,
    "4K drives size": GB // 8,
}


class AddVd(e2ecase.Case):
    shards = 5

    @e2ecase.cases(CASES)
    def test_case(self, name, state, words, code, description, rows, check):
        r, status, data, ctrl = create(words, state)
        if code is None:  # a line the grammar refuses
            expect(name + " refused", r.code != 0, True)
            return
        expect(name, (r.code, status.get("Description"), vd_rows(data)), (code, description, rows))
        if check is not None:
            try:
                got = check(ctrl)
            except (KeyError, IndexError, TypeError) as e:
                got = "state not as expected: %r" % e
            expect(name + " state", got, EXTRA[name])
        expect(name + " state file valid", bool(ctrl), True)


class Placement(e2ecase.Case):
    def test_placement_and_free_space(self):
        # The three VDs of one command are placed one after the other in one drive group.
        r, status, data, ctrl = create("add vd r1 size=10gb,20gb,remaining drives=252:0-1", DEFAULT)
        spans = [ld["spans"][0] for ld in lds(ctrl)]
        expect("sizes in order", [(s["array"], s["startBlock"] < t["startBlock"]) for s, t in zip(spans, spans[1:])],
               [(0, True), (0, True)])
        expect("drive groups", [v["DG/VD"].split("/")[0] for v in data.get("VD LIST", [])], ["0", "0", "0"])

        # Free space of an existing group: the same drives again make a second VD after the first.
        ONE_VD = vf.host(vf.ctrl(vf.drives(2, state="online") + vf.drives(2, first=2), arrays=[sh.array(0, [0, 1])],
                                 logical_drives=[sh.logical_drive(0, 0, blocks=10 * GB, name="first")]))
        r, status, data, ctrl = create("add vd r1 size=20gb name=second drives=252:0-1", ONE_VD)
        expect("free space", (r.code, status.get("Description"), vd_rows(data)),
               (0, "Add VD Succeeded.", [("RAID1", "first"), ("RAID1", "second")]))
        expect("free space extent", [(s["array"], s["startBlock"], s["blocks"]) for s in lds(ctrl)[1]["spans"]],
               [(0, 10 * GB, 20 * GB)])
        r, status, data, ctrl = create("add vd r1 size=remaining drives=252:0-1", ONE_VD)
        expect("free space remaining", (r.code, len(lds(ctrl))), (0, 2))
        r, status, data, ctrl = create("add vd r5 drives=252:0-1", ONE_VD)
        expect("free space, other level", (r.code, status.get("Description")),
               (11, "resources already in use, some of the CFG resources conflict with each other or the current config."))


class OemWordingAndAfter(e2ecase.Case):
    def test_oem_wording_after_vd_and_failure_rows(self):
        # The OEM wording: rows under "LD" in KiB units, and a 64 KB strip for SSDs when none is given.
        OEM = vf.host(vf.ctrl(KINDS, oem_id=3, strip=8))
        r, status, data, ctrl = create("add vd r1 size=10gb,2tb drives=252:0-1", OEM)
        expect("OEM rows", (r.code, [(row.get("LD"), row.get("Status")) for row in status.get("Detailed Status", [])]),
               (13, [("10.000 GiB", "Success"), ("2.000 TiB", "Failed")]))
        r, status, data, ctrl = create("add vd r1 drives=252:3-4", OEM)
        expect("OEM SSD strip", (r.code, [ld["stripSize"] for ld in lds(ctrl)]), (0, [7]))
        r, status, data, ctrl = create("add vd r1 drives=252:0-1", OEM)
        expect("OEM HDD strip", (r.code, [ld["stripSize"] for ld in lds(ctrl)]), (0, [8]))

        # After a given VD: the free extent right behind it; a VD right behind it refuses the command.
        GAPS = vf.host(vf.ctrl(vf.drives(2, state="online"), arrays=[sh.array(0, [0, 1])],
                               logical_drives=[sh.logical_drive(0, 0, blocks=10 * GB),
                                               sh.logical_drive(1, 0, blocks=10 * GB, start_block=20 * GB),
                                               sh.logical_drive(2, 0, blocks=10 * GB, start_block=30 * GB)]))
        for after, code, start in ((None, 0, 10 * GB), (2, 0, 40 * GB), (0, 0, 10 * GB)):
            words = "add vd r1 size=1gb drives=252:0-1" + ("" if after is None else " aftervd=%d" % after)
            r, status, data, ctrl = create(words, GAPS)
            new = [ld["spans"][0]["startBlock"] for ld in lds(ctrl) if ld["targetId"] == 3]
            expect("after %r" % after, (r.code, new), (code, [start]))
        r, status, data, ctrl = create("add vd r1 size=1gb drives=252:0-1 aftervd=1", GAPS)
        expect("after a VD followed by a VD", (r.code, status.get("Description"), len(lds(ctrl))),
               (3, "invalid arguments , Insufficient space after specified ld", 3))

        # A successful command shows no table; a later VD that fails shows every row.
        r, status, data, ctrl = create("add vd r1 size=10gb,2tb drives=252:0-1", DEFAULT)
        expect("second VD too big", (r.code, [(row.get("Status"), row.get("ErrCd")) for row in status.get("Detailed Status", [])],
                                     len(lds(ctrl))), (13, [("Success", 0), ("Failed", 13)], 1))


class JbodsAndEach(e2ecase.Case):
    def test_jbods_and_each(self):
        # JBODs: every configurable drive, or the named ones; a drive in a VD gets its own row.
        r, status, data, ctrl = create("add jbod", IN_USE)
        expect("add jbod", (r.code, status.get("Description"), [d["state"] for d in ctrl["drives"]]),
               (0, "Add JBOD Succeeded.", ["online", "online", "jbod", "jbod"]))
        r, status, data, ctrl = create("add jbod drives=252:1-2", IN_USE)
        expect("add jbod named", (r.code, status.get("Description"),
                                  [(row["Drive"], row["Status"], row["Description"]) for row in status.get("Detailed Status", [])]),
               (255, "Add JBOD Failed.", [("252:1", "Failed", "Not Configurable"), ("252:2", "Success", "-")]))
        ALL_IN_USE = vf.host(vf.ctrl(vf.drives(2, state="online"), arrays=[sh.array(0, [0, 1])],
                                     logical_drives=[sh.logical_drive(0, 0)]))
        r, status, data, ctrl = create("add jbod", ALL_IN_USE)
        expect("add jbod, nothing configurable", (r.code, status.get("Status")), (255, "Failure"))

        # Each: a hot spare gets its own row and the others are made.
        SPARE = vf.host(vf.ctrl(vf.drives(1, state="hotSpare") + vf.drives(2, first=1), spares=[sh.spare(0)]))
        r, status, data, ctrl = create("add vd each r0 drives=252:0-2", SPARE)
        expect("each with a spare", (r.code, [(row["Drive"], row["ErrCd"], row["Description"])
                                              for row in status.get("Detailed Status", [])], len(lds(ctrl))),
               (255, [("252:0", 255, "Not Configurable"), ("252:1", 0, "Add VD"), ("252:2", 0, "Add VD")], 2))


class RefusalsAndSpinUp(e2ecase.Case):
    def test_firmware_refusals_layouts_and_spin_up(self):
        # Fault rules: the controller refuses the record; the firmware's text is the description.
        r, status, data, ctrl = create("add vd r1 drives=252:0-1",
                                       vf.host(vf.ctrl(vf.drives(2)), faults=[sh.fault(sh.DCMD, status=12, opcode=sh.CFG_ADD)]))
        expect("CFG_ADD refused", (r.code, status.get("Description"), lds(ctrl)), (12, "device does not exist", []))
        r, status, data, ctrl = create("add vd r1 size=10gb,10gb drives=252:0-1",
                                       vf.host(vf.ctrl(vf.drives(2)),
                                               faults=[sh.fault(sh.DCMD, status=13, opcode=sh.CFG_ADD, count=1)]))
        expect("CFG_ADD refused once", (r.code, [row.get("Description") for row in status.get("Detailed Status", [])]),
               (13, ["disk doesn't have enough capacity"]))

        # The layout the controller computes for a mirror over more than two drives: span counts and drives
        # per span beyond the record or the drives given are refused, not followed.
        for layout in ({"spans": 9, "drivesPerSpan": [3]}, {"spans": 1, "drivesPerSpan": [200]}):
            r, status, data, ctrl = create("add vd r1 drives=252:0-2",
                                           vf.host(vf.ctrl(vf.drives(3), capabilities=["supportUnevenSpan"],
                                                           spanListAnswer=layout)))
            expect("span list %r" % layout, (r.code, status.get("Description"), lds(ctrl)), (255, "Add VD Failed.", []))

        # Spun-down drives are spun up first; one the controller cannot spin up yet is asked again.
        SPUN_DOWN = vf.host(vf.ctrl(vf.drives(1, powerState=1, spinUpStatus=85) + vf.drives(1, first=1, powerState=1),
                                    capabilities=["pdSetPowerStateForCfg"]))
        r, status, data, ctrl = create("add vd r1 drives=252:0-1", SPUN_DOWN)
        expect("spin-up", (r.code, [d.get("powerState") for d in ctrl["drives"]], len(lds(ctrl)),
                           r.dcmds().count(0x020D0200)), (0, [0, 0], 1, 2))


# A busy controller before the write: every read the command makes itself answers busy (or short,
# which the access layer takes for busy) from one of its calls on. The command's own reads run
# from its OEM read (the run's second; the controller check asks first) to the write; the named
# drives' records come with the controller check's model.
BUILTIN = sh.without_schedules(builtin_hosts.builtin_2026_host())
BUSY_LINE = "/c0 add vd r1 drives=251:10-11"
OEM_INFO_GET, CFG_ADD = 0x010E8481, 0x04020000
OWN_READS = [("OEM information", OEM_INFO_GET), ("manufacturing defaults", 0x010E0201),
             ("controller information", sh.CTRL_GET_INFO), ("LD list", 0x03010000), ("configuration", sh.CFG_READ),
             ("controller properties", 0x01020100), ("LD list query", 0x03010100)]
NAMED_DRIVE = 22  # 251:10


def busy_run(*rules):
    return sh.run((BUSY_LINE + " J").split(), state=dict(BUILTIN, faults=list(rules)))


def unfaulted_run():
    """The command without a rule: one run for every case that compares with it."""
    return sh.run_shared((BUSY_LINE + " J").split(), state=dict(BUILTIN, faults=[]))


def before_write(r):
    """The run's packets up to the write, as (opcode, mailbox word 0)."""
    sent = [(int(p["opcode"], 16), int(p["mbox"].split(":")[0], 16)) for p in r.packets() if "opcode" in p]
    return sent[:[op for op, _ in sent].index(CFG_ADD)]


class BusyBeforeTheWrite(e2ecase.Case):
    @e2ecase.cases(OWN_READS + [("named drive record", sh.PD_GET_INFO)])
    def test_busy_answers_busy_and_writes_nothing(self, name, opcode):
        plain = unfaulted_run()
        expect("plain: created", (plain.code, len(lds(plain.state["controllers"][0]))),
               (0, len(BUILTIN["controllers"][0]["logicalDrives"]) + 1))
        sent = before_write(plain)
        if opcode == sh.PD_GET_INFO:
            calls = [[op for op, _ in sent[:i]].count(opcode) for i, p in enumerate(sent) if p == (opcode, NAMED_DRIVE)]
        else:
            own = [i for i, (op, _) in enumerate(sent) if op == OEM_INFO_GET][1]
            calls = [[op for op, _ in sent[:i]].count(opcode) for i in range(own, len(sent)) if sent[i][0] == opcode]
        check("%s read by the command" % name, calls != [], str(sent))
        for skipped in calls:
            for kind, rule in (("busy", dict(status=sh.BUSY)), ("short", dict(short_reply=0))):
                passed = [sh.fault(sh.DCMD, opcode=opcode, count=skipped)] if skipped else []
                r = busy_run(*passed + [sh.fault(sh.DCMD, opcode=opcode, **rule)])
                status, _ = answer(r)
                expect("%s from call %d on, %s: answer" % (name, skipped + 1, kind),
                       (r.code, status.get("Status"), status.get("Description")),
                       (250, "Failure", "At least one controller is busy, try after sometime"))
                expect("%s from call %d on, %s: nothing written" % (name, skipped + 1, kind),
                       (CFG_ADD in r.dcmds(), r.state["controllers"][0]["logicalDrives"]),
                       (False, BUILTIN["controllers"][0]["logicalDrives"]))


if __name__ == "__main__":
    e2ecase.main()
