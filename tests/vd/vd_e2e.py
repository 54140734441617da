"""VD show, background operations, migration, expansion and the JBOD show through the real binary
on fixture hosts.

Every JSON answer is parsed with Python's json module and must be the only thing on standard
output; the show answers are compared, text and JSON, with the goldens in golden/ (UPDATE_GOLDEN=1
rewrites them). Operations run one after another on one state file, as an administrator would.

The goldens are the program's own output: they lock the layout only, not the values; list-row and
show all values are pinned by hand in vd_show_values_e2e.py and ../ctrl/summary_values_e2e.py.
"""
import json
import os
import re
import struct
import sys

import e2ecase
from e2ecase import expect, fail
import simhost as sh
from classic_hosts import classic_host

HERE = os.path.dirname(os.path.abspath(__file__))

# DCMD opcodes the operations send.
ALLOWED_OPS, PROGRESS = 0x030B0000, 0x03080000
INIT_START, INIT_ABORT, CC_START, CC_ABORT = 0x03060100, 0x03060200, 0x03050100, 0x03050200
ERASE_START, ERASE_ABORT, BGOP_PAUSE_RESUME = 0x03130100, 0x03130200, 0x03120200
RECON_START, ARRAY_SIZE_SET, PD_SPIN_UP = 0x03070100, 0x04060000, 0x020D0200
STARTS = {INIT_START, INIT_ABORT, CC_START, CC_ABORT, ERASE_START, ERASE_ABORT, BGOP_PAUSE_RESUME, RECON_START,
          ARRAY_SIZE_SET}

GB = 2 * 1024 * 1024  # 512-byte blocks
CAPS = ["supportAllowedOperations", "supportSuspendResumeBgOps", "supportOceWithoutAddingDrives",
        "ldSupportScsiUnmap"]


def vd_host(oem_id=0, caps=CAPS, vd0=None, vd1=None, drives=None, array0=None, faults=()):
    """VD 0: RAID 5 of 100 GB on three drives with 100 GB free behind it; VD 1: RAID 1 on two
    drives; EPD 2 on one drive; drive 252:6 unconfigured (512-byte blocks), 252:7 unconfigured
    with 4096-byte blocks."""
    per_drive = 100 * GB
    d = [sh.drive(10 + s, s, state="online", size_blocks=per_drive) for s in range(6)]
    d += [sh.drive(16, 6, size_blocks=per_drive), sh.drive(17, 7, size_blocks=per_drive, blockSize=4096)]
    for key, extra in (drives or {}).items():
        d[key - 10].update(extra)
    a0 = sh.array(0, [10, 11, 12], size_blocks=per_drive)
    a0.update(array0 or {})
    lds = [sh.logical_drive(0, 0, primary=5, blocks=per_drive // 2, name="data", ldFlags=0x10),
           sh.logical_drive(1, 1, primary=1, blocks=per_drive, name="mirror"),
           sh.logical_drive(2, 2, primary=0, blocks=per_drive, flashVd=4)]
    lds[0].update(vd0 or {})
    lds[1].update(vd1 or {})
    c = sh.controller(0, oem_id=oem_id, enclosures=[sh.enclosure(252, slots=12)], drives=d,
                      arrays=[a0, sh.array(1, [13, 14], size_blocks=per_drive), sh.array(2, [15], size_blocks=per_drive)],
                      logical_drives=lds)
    c["profile"]["capabilities"] += list(caps)
    return sh.host(c, faults=list(faults))


def stepped(state, step, **seconds):
    """The host's clock moves `step` seconds with each progress read of a running operation, which
    takes the given seconds (by kind)."""
    state["simClock"] = {"step": step}
    state["controllers"][0]["profile"]["operationSeconds"] = seconds
    return state


def masked(text):
    return re.sub(r"(?m)^Operating system = .*$", "Operating system = -", text)


# The controller's entry of a J run (the harness's one JSON helper).
answer = e2ecase.answer


class Session:
    """Runs one command after another on one state file."""

    def __init__(self, state, program="ravcli"):
        self.state, self.program, self.path = state, program, None

    def run(self, words):
        r = sh.run(words.split(), state=self.state if self.path is None else None, state_path=self.path,
                   program=self.program, env={"TZ": "UTC"})
        self.state = r.state
        self.path = None
        return r

    def j(self, words):
        r = self.run(words + " J")
        return r, answer(r)


def status(doc):
    return doc.get("Command Status", {})


def rows(doc):
    return status(doc).get("Detailed Status", [])


def ld(state, target):
    for l in state["controllers"][0]["logicalDrives"]:
        if l["targetId"] == target:
            return l
    return None


def sent(r, opcode):
    """The mailboxes (12 bytes) of the DCMDs with that opcode, in order."""
    out = []
    for line in r.trace:
        m = re.search(r"opcode=0x([0-9A-F]{8}) mbox=([0-9A-F]{8}):([0-9A-F]{8}):([0-9A-F]{8})", line)
        if m and int(m.group(1), 16) == opcode:
            out.append(struct.pack("<3I", *(int(m.group(i), 16) for i in (2, 3, 4))))
    return out


def operations(r):
    """The operation commands a run sent, by opcode."""
    return [op for op in (int(m.group(1), 16) for m in (re.search(r"opcode=0x([0-9A-F]{8})", l) for l in r.trace) if m)
            if op in STARTS]


# --- goldens: the show answers of each host, text and JSON ----------------------------------------
GOLDEN_COMMANDS = ["/c0/v0 show", "/c0/v0 show all", "/c0/vall show init", "/c0/jbodall show", "/c0/v0 show unmap"]
GOLDEN_HOSTS = {
    "default": (classic_host(), "ravcli"),
    "fixture": (vd_host(), "ravcli"),
    "fixture_oem3": (vd_host(3), "ravcli"),
    "fixture_valtcli": (vd_host(2), "valtcli"),
}


def golden_check(name, state, program):
    text, docs = "", []
    for command in GOLDEN_COMMANDS:
        t = Session(state, program).run(command)
        r, doc = Session(state, program).j(command)
        expect("%s %s: exit codes of text and J agree" % (name, command), t.code, r.code)
        failed = status(doc).get("Status") == "Failure"
        if failed:
            expect("%s %s: a failure exits non-zero" % (name, command), r.code != 0, True)
        text += "== %s (exit %d)\n%s" % (command, t.code, masked(t.stdout))
        status(doc)["Operating system"] = "-"
        docs.append({"command": command, "exit": r.code, "answer": doc})
    for suffix, content in ((".txt", text), (".json", json.dumps(docs, indent=1) + "\n")):
        path = os.path.join(HERE, "golden", name + suffix)
        e2ecase.golden(path, content)


# --- show cases -----------------------------------------------------------------------------------
def show_check():
    r, doc = Session(vd_host()).j("/c0/v5 show init")
    expect("v5 show init: one failed row", rows(doc),
           [{"VD": 5, "Status": "Failed", "ErrCd": 255, "ErrMsg": "Invalid VD number"}])
    expect("v5 show init: no table, failure, non-zero exit",
           ("Response Data" in doc, status(doc).get("Status"), r.code != 0), (False, "Failure", True))

    r, doc = Session(vd_host()).j("/c0/vall show init")
    table = doc.get("Response Data", {}).get("VD Operation Status", [])
    expect("vall show init: VDs 0 and 1, the EPD skipped", [row["VD"] for row in table], [0, 1])
    expect("vall show init: success", (status(doc).get("Status"), r.code), ("Success", 0))

    r, doc = Session(vd_host(faults=[sh.fault(sh.DCMD, status=12, opcode=PROGRESS, count=1)])).j("/c0/v1,0 show init")
    expect("a failed progress query: the other drive's row stays",
           ([x["VD"] for x in doc.get("Response Data", {}).get("VD Operation Status", [])],
            [(x["VD"], x["Status"], x["ErrCd"]) for x in rows(doc)], status(doc).get("Status"), r.code != 0),
           ([0], [(1, "Failed", 12), (0, "Success", 0)], "Failure", True))

    r, doc = Session(vd_host()).j("/c0/v2 show")
    expect("v2 show (an EPD): the kind check's row", [x.get("ErrMsg") for x in rows(doc)], ["Invalid VD number"])

    r, doc = Session(vd_host()).j("/c0/jbodall show erase")
    table = doc.get("Response Data", {}).get("JBOD Operation Status", [])
    expect("jbodall show erase: the EPD alone, keyed JBOD", [row.get("JBOD") for row in table], [2])

    r, doc = Session(vd_host()).j("/c0/jbod2,9 show")
    expect("jbod 2 and 9: the table", [x.get("ID") for x in doc.get("Response Data", {}).get("JBOD List", [])], [2])
    expect("jbod 2 and 9: rows", [(x["JBOD"], x["Operation"], x["ErrMsg"]) for x in rows(doc)],
           [(2, "Show", "-"), (9, "-", "Invalid JBOD number")])
    expect("jbod 2 and 9: failure", (status(doc).get("Status"), r.code != 0), ("Failure", True))
    r, doc = Session(vd_host()).j("/c0/jbod1 show")
    expect("jbod 1 (a VD)", ([x["ErrMsg"] for x in rows(doc)], "Response Data" in doc), (["Invalid JBOD number"], False))

    r, doc = Session(vd_host(caps=[])).j("/c0/v0 show unmap")
    expect("show unmap without the capability", [(x["ErrCd"], x["ErrMsg"]) for x in rows(doc)],
           [(255, "SCSI Unmap not supported.")])
    expect("show unmap without the capability: failure", (status(doc).get("Status"), r.code != 0), ("Failure", True))

    # With the controller's unmap off every drive shows "N/A", whatever its own setting.
    off = vd_host()
    record = bytearray(64)
    record[36] = 0x20
    off["controllers"][0]["profile"]["properties"] = record.hex()
    for command, title, key in (("/c0/vall show unmap", "VD Operation Status", "VD"),
                                ("/c0/jbodall show unmap", "JBOD Operation Status", "JBOD")):
        r, doc = Session(vd_host()).j(command)
        on = [(x[key], x["Unmap Enabled"]) for x in doc.get("Response Data", {}).get(title, [])]
        r, doc = Session(off).j(command)
        expect("%s, controller unmap on and off" % command,
               (on, [(x[key], x["Unmap Enabled"]) for x in doc.get("Response Data", {}).get(title, [])]),
               ([(0, "Yes"), (1, "No")], [(0, "N/A"), (1, "N/A")]) if key == "VD" else ([(2, "No")], [(2, "N/A")]))

    r, doc = Session(vd_host(vd0={"noBgi": 1})).j("/c0/vall show autobgi")
    expect("show autobgi", doc.get("Response Data", {}).get("VD Operation Status"),
           [{"VD": 0, "AutoBGI": "OFF"}, {"VD": 1, "AutoBGI": "ON"}])

    # A started check estimates from its pace at once (60 s a percent of 6000 s); a run later it
    # shows its progress.
    s = Session(stepped(vd_host(caps=CAPS + ["supportPointInTimeProgress"]), 1500, cc=6000))
    s.run("/c0/v0 start cc")
    r, doc = s.j("/c0/v0 show cc")
    expect("show cc at 0 %%", doc.get("Response Data", {}).get("VD Operation Status"),
           [{"VD": 0, "Operation": "CC", "Progress%": 0, "Status": "In progress",
             "Estimated Time Left": "1 Hours 40 Minutes"}])
    r, doc = s.j("/c0/v0 show cc")
    expect("show cc after one run", doc.get("Response Data", {}).get("VD Operation Status"),
           [{"VD": 0, "Operation": "CC", "Progress%": 24, "Status": "In progress",
             "Estimated Time Left": "1 Hours 15 Minutes"}])


# --- operations: rows, exit status and what was sent ---------------------------------------------
def row_view(doc):
    return [(x.get("VD", x.get("JBOD")), x.get("Operation"), x.get("Status"), x.get("ErrMsg")) for x in rows(doc)]


OPERATIONS = [
    # (name, host, commands run before, command, rows, description, failed, operations sent)
    ("init refused on a user partition", dict(vd0={"image": "mbr"}), [], "/c0/v0 start init",
     [(0, "INIT", "Failed", "VD has OS/FS, use 'force' option")], "None", True, []),
    # A partition table that a busy controller does not give is no partition: the command answers busy.
    ("init refused when the partition table cannot be read", dict(faults=[sh.fault(sh.SCSI, status=sh.BUSY)]), [],
     "/c0/v0 start init", [(0, "INIT", "Failed", "Failed to start INIT")],
     "At least one controller is busy, try after sometime", True, []),
    ("init refused, alternate words", dict(oem_id=3, vd0={"image": "mbr"}), [], "/c0/v0 start init",
     [(0, "INIT", "Failed", "LD has OS/FS, use 'force' option")], "None", True, []),
    ("init with force", dict(vd0={"image": "mbr"}), [], "/c0/v0 start init force",
     [], "Start INIT Operation Success", False, [INIT_START]),
    ("full init refused by allowed-ops byte 3", dict(vd0={"allowedOps": 0xFFFFFFFF}), [], "/c0/v0 start init full",
     [(0, "INIT", "Failed", "Start FGI not possible")], "None", True, []),
    ("vall cc with one VD never initialised", dict(vd1={"consistent": 0}), [], "/c0/vall start cc",
     [(0, "CC", "Success", "-"), (1, "CC", "Failed", "VD not Initialized")], "None", True, [CC_START]),
    ("vall cc with force", dict(vd1={"consistent": 0}), [], "/c0/vall start cc force",
     [], "Start CC Operation Success", False, [CC_START, CC_START]),
    ("cc on a VD and a number not configured", {}, [], "/c0/v0,7 start cc",
     [(0, "CC", "Success", "-"), (7, "-", "Failed", "Invalid VD number")], "None", True, [CC_START]),
    ("erase normal with both patterns", {}, [], "/c0/v0 start erase normal patterna=10101010 patternb=1",
     [], "Start ERASE Operation Success", False, [ERASE_START]),
    ("plain erase", {}, [], "/c0/v0 start erase", [], "Start ERASE Operation Success", False, [ERASE_START]),
    ("nine-character pattern", {}, [], "/c0/v0 start erase normal patterna=101010101",
     [(0, "ERASE", "Failed", "Erase pattern exceeds 8 bits")], "None", True, []),
    ("pattern of other digits", {}, [], "/c0/v0 start erase normal patterna=12",
     [(0, "ERASE", "Failed", "Erase pattern must be 1 to 8 digits of 0 and 1")], "None", True, []),
    ("erase already running", {}, ["/c0/v0 start erase"], "/c0/v0 start erase",
     [(0, "ERASE", "Failed", "Erase in progress")], "None", True, []),
    ("threepass erase", {}, [], "/c0/v0 start erase threepass",
     [(0, "ERASE", "Failed", "Invalid Erase option")], "None", True, []),
    ("stop init while idle", {}, [], "/c0/v0 stop init",
     [(0, "INIT", "Failed", "Init not in progress")], "None", True, []),
    ("abort cc", {}, ["/c0/v0 start cc"], "/c0/v0 abort cc", [], "Stop CC Operation Success", False, [CC_ABORT]),
    ("stop bgi sends the cc abort", dict(vd0={"progress": {"activeOps": 2, "bgi": 100}}), [], "/c0/v0 stop bgi",
     [], "Stop BGI Operation Success", False, [CC_ABORT]),
    ("stop a paused cc", {}, ["/c0/v0 start cc", "/c0/v0 pause cc"], "/c0/v0 stop cc",
     [], "Stop CC Operation Success", False, [CC_ABORT]),
    ("jbod stop erase not allowed", dict(), [], "/c0/jbod2 stop erase",
     [(2, "ERASE", "Failed", "ERASE not in progress")], "None", True, []),
    ("pause without the capability", dict(caps=["supportAllowedOperations"]), ["/c0/v0 start cc"],
     "/c0/v0 pause cc", [], "Not supported by FW", True, []),
    ("pause a number not configured", {}, [], "/c0/v7 pause cc",
     [(7, "-", "Failed", "Invalid VD number")], "None", True, []),
    ("pause a number not configured, alternate words", dict(oem_id=3), [], "/c0/v7 pause cc",
     [(7, "-", "Failed", "Invalid LD number")], "None", True, []),
    ("resume a number not configured, alternate words", dict(oem_id=3), [], "/c0/v9 resume cc",
     [(9, "-", "Failed", "Invalid VD number")], "None", True, []),
    ("resume without the capability", dict(caps=["supportAllowedOperations"]), [], "/c0/v0 resume cc",
     [], "Not supported by FW", True, []),
    ("pause bgi on a running check", {}, ["/c0/v0 start cc"], "/c0/v0 pause bgi",
     [], "Pause BGI Operation Success", False, [BGOP_PAUSE_RESUME]),
    ("resume while nothing is paused", {}, ["/c0/v0 start cc"], "/c0/v0 resume bgi",
     [(0, "BGI", "Failed", "Resume BGI not possible")], "None", True, []),
]


def operation_row(name, host, before, command, want_rows, description, failed, ops):
    s = Session(vd_host(**host))
    for b in before:
        s.run(b)
    r, doc = s.j(command)
    expect("%s: rows" % name, row_view(doc), want_rows)
    expect("%s: description" % name, status(doc).get("Description"), description)
    expect("%s: status and exit" % name, (status(doc).get("Status") == "Failure", r.code != 0), (failed, failed))
    expect("%s: sent" % name, operations(r), ops)


def operations_check():
    # What the erase starts carried: kind, pattern A, pattern B in mailbox bytes 4 to 6.
    for command, want in (("/c0/v0 start erase normal patterna=10101010 patternb=1", b"\x01\xaa\x01"),
                          ("/c0/v0 start erase", b"\x00\xaa\x55"),
                          ("/c0/v0 start erase thorough patternb=1", b"\x02\xaa\x01")):
        r = Session(vd_host()).run(command)
        expect("%s: mailbox" % command, [m[4:7] for m in sent(r, ERASE_START)], [want])
    r = Session(vd_host()).run("/c0/v0 start init force")
    expect("fast init: LD reference and byte 4", [m[:5] for m in sent(r, INIT_START)], [b"\x00\x00\x01\x00\x00"])

    # Pause, then resume, as the next runs' show sees them.
    s = Session(stepped(vd_host(), 60, cc=240))
    s.run("/c0/v0 start cc")
    s.run("/c0/v0 pause cc")
    seen = []
    for command in ("/c0/v0 show cc", "/c0/v0 resume cc", "/c0/v0 show cc"):
        r, doc = s.j(command)
        table = doc.get("Response Data", {}).get("VD Operation Status", [{}])
        seen.append(table[0].get("Status") if "show" in command else status(doc).get("Description"))
    expect("pause then resume", seen, ["Paused", "Resume CC Operation Success", "In progress"])
    r, doc = s.j("/c0/v0 show cc")
    expect("resumed check goes on", doc.get("Response Data", {}).get("VD Operation Status", [{}])[0].get(
        "Progress%"), 24)

    # A check runs to its end over four runs, shows as complete, and is gone in the next; its progress is
    # never ahead of the time run, nor its time left short of what is left.
    s = Session(stepped(vd_host(), 60, cc=240))
    s.run("/c0/v0 start cc")
    seen = []
    for _ in range(6):
        r, doc = s.j("/c0/v0 show cc")
        row = doc.get("Response Data", {}).get("VD Operation Status", [{}])[0]
        seen.append((row.get("Progress%"), row.get("Status"), row.get("Estimated Time Left")))
    expect("cc to its end", seen, [(0, "In progress", "-"), (24, "In progress", "3 Minutes"),
                                   (49, "In progress", "2 Minutes"), (74, "In progress", "1 Minutes"),
                                   (100, "Completed", "-"), ("-", "Not in progress", "-")])


# --- migration -----------------------------------------------------------------------------------
def migration_check():
    r, doc = Session(vd_host()).j("/c0/v0,1 start migrate type=raid5 option=add drives=252:6")
    expect("two VDs", (status(doc).get("Description"), r.code), ("Multiple VD's specified", 255))
    expect("two VDs: nothing sent", operations(r), [])

    r, doc = Session(vd_host()).j("/c0/v0 start migrate type=raid5 option=add drives=252:7")
    expect("4096-byte drive", status(doc).get("Description"), "Migrate operation failed due to block size mismatch.")
    r, doc = Session(vd_host(3)).j("/c0/v0 start migrate type=raid5 option=add drives=252:7")
    expect("4096-byte drive, alternate words", status(doc).get("Description"),
           "Transformation operation failed due to block size mismatch.")

    r1e = CAPS + ["supportUnevenSpan"]
    for name, host, command, want in (
            ("RAID 1 of three drives", dict(caps=r1e), "/c0/v1 start migrate type=raid1 option=add drives=252:6",
             "Conversion to this Raid level is not possible."),
            ("RAID 1E to RAID 5", dict(caps=r1e, vd1={"raid": {"primary": 0x11, "qualifier": 0, "secondary": 0}}),
             "/c0/v1 start migrate type=raid5 option=add drives=252:6", "Conversion to this Raid level is not possible.")):
        r, doc = Session(vd_host(**host)).j(command)
        expect("%s: refused" % name, (status(doc).get("Description"), r.code, operations(r)), (want, 255, []))
    s = Session(vd_host(caps=r1e, vd1={"raid": {"primary": 0x11, "qualifier": 0, "secondary": 0}}))
    r, doc = s.j("/c0/v1 start migrate type=raid10 option=add drives=252:6")
    expect("RAID 1E to RAID 10 sends level 0x11", ld(r.state, 1).get("recon", {}).get("newPrl"), 0x11)

    r, doc = Session(vd_host()).j("/c0/v0 start migrate type=raid5 option=add drives=252:0-40")
    expect("more drives than a request holds", (status(doc).get("Description"), r.code, operations(r)),
           ("At most 32 drives can be added or removed at once", 255, []))

    # The drive entries carry device id and sequence number: a drive whose number moved on is refused.
    s = Session(vd_host(drives={16: {"seqNum": 7}}))
    r, doc = s.j("/c0/v0 start migrate type=raid5 option=add drives=252:6")
    expect("the drive's sequence number", (ld(r.state, 0).get("recon", {}).get("drives"), r.code), ([16], 0))
    s = Session(vd_host())
    r, doc = s.j("/c0/v0 start migrate type=raid5 option=add drives=252:6,252:9")
    expect("a missing drive: its row, the migration goes on",
           [(x.get("Drive", x.get("VD")), x.get("ErrMsg")) for x in rows(doc)],
           [("/c0/e252/s9", "Failed to access Physical Device"), (0, "-")])
    expect("a missing drive: failure", (status(doc).get("Status"), r.code != 0), ("Failure", True))
    # The request as the firmware parsed it: add, RAID 5, one drive (device 16), no percentage.
    # The drive is a member from the start, the VD's data on the three rows it had until the end.
    expect("the request", ld(r.state, 0).get("recon"), {"op": 1, "newPrl": 5, "drives": [16], "percent": 0,
                                                          "rows": 3})
    expect("the request's mailbox", [m[:4] for m in sent(r, RECON_START)], [b"\x00\x00\x01\x00"])

    # An added drive in power saving is spun up first; one that does not come up ends the run.
    spin = CAPS + ["pdSetPowerStateForCfg"]
    r, doc = Session(vd_host(caps=spin, drives={16: {"powerState": 1}})).j(
        "/c0/v0 start migrate type=raid5 option=add drives=252:6")
    expect("spin-up before the request", ([op for op in (PD_SPIN_UP, RECON_START) if sent(r, op)], r.code,
                                          r.state["controllers"][0]["drives"][6].get("powerState")),
           ([PD_SPIN_UP, RECON_START], 0, 0))
    r, doc = Session(vd_host(caps=spin, drives={16: {"powerState": 1, "spinUpStatus": 85}})).j(
        "/c0/v0 start migrate type=raid5 option=add drives=252:6")
    expect("a drive that does not spin up", (status(doc).get("Status"), r.code, sent(r, RECON_START)),
           ("Failure", 85, []))

    s = Session(stepped(vd_host(), 60, recon=240))
    r, doc = s.j("/c0/v0 start migrate type=raid0 option=add drives=252:6")
    expect("migration started", (status(doc).get("Description"), r.code), ("Start Reconstruction Operation Success", 0))
    seen = []
    for _ in range(5):
        r, doc = s.j("/c0/v0 show migrate")
        seen.append(doc.get("Response Data", {}).get("VD Operation Status", [{}])[0].get("Status"))
    expect("migration to its end", seen, ["In progress"] * 4 + ["Completed"])
    r, doc = s.j("/c0/v0 show")
    vd = doc.get("Response Data", {}).get("Virtual Drives", [{}])[0]
    expect("after the migration: level and size", (vd.get("TYPE"), vd.get("Size")), ("RAID0", "200.000 GB"))
    s.run("/c0/v0 show migrate")
    r, doc = s.j("/c0/v0 start migrate type=raid6 option=add drives=252:6")
    expect("the added drive is no longer free", [x.get("ErrMsg") for x in rows(doc)], ["resources already in use"])


# --- expansion -----------------------------------------------------------------------------------
def expansion_check():
    r, doc = Session(vd_host()).j("/c0/vall show expansion")
    expect("show expansion", doc.get("Response Data", {}).get("EXPANSION INFORMATION"),
           [{"VD": 0, "Size": "100.000 GB", "OCE": "Y", "NoArrExp": "100.000 GB", "WithArrExp": "-", "Status": "-"},
            {"VD": 1, "Size": "100.000 GB", "OCE": "N", "NoArrExp": "-", "WithArrExp": "-", "Status": "-"}])
    expect("show expansion: success", (status(doc).get("Description"), r.code), ("None", 0))

    r, doc = Session(vd_host()).j("/c0/v0,9 show expansion")
    expect("show expansion of 0 and 9", ([x["VD"] for x in doc.get("Response Data", {}).get(
        "EXPANSION INFORMATION", [])], rows(doc), status(doc).get("Description"), r.code != 0),
           ([0], [{"VD": 9, "Status": "Not Found"}], "None", True))
    r, doc = Session(vd_host()).j("/c0/v2 show expansion")
    expect("show expansion of the EPD", rows(doc), [{"VD": 2, "Status": "Invalid VD number"}])
    r, doc = Session(vd_host(caps=["supportAllowedOperations"])).j("/c0/v0 show expansion")
    expect("show expansion without the capability", status(doc).get("Description"),
           "Online Capacity Expansion without adding drives is not supported")

    big = {i: {"sizeBlocks": 200 * GB} for i in (10, 11, 12)}
    r, doc = Session(vd_host(drives=big)).j("/c0/v0 show expansion")
    expect("larger drives: with array expansion", doc.get("Response Data", {}).get(
        "EXPANSION INFORMATION", [{}])[0].get("WithArrExp"), "300.000 GB")

    for size, percent, absolute in (("10GB", 10, "10.000 GB"), ("14.5GB", 15, "15.000 GB"), ("100GB", 100, "100.000 GB")):
        r, doc = Session(vd_host()).j("/c0/v0 expand size=" + size)
        row = doc.get("Response Data", {}).get("EXPANSION RESULT", [{}])[0]
        expect("expand %s: row" % size, (row.get("FreSpc"), row.get("%FreSpc"), row.get("AbsUsrSz")),
               ("100.000 GB", percent, absolute))
        # No drive is added: the request names the VD's own drives.
        expect("expand %s: the request" % size, ld(r.state, 0).get("recon"),
               {"op": 0, "newPrl": 5, "drives": [10, 11, 12], "percent": percent})
        expect("expand %s: percentage sent" % size, ld(r.state, 0).get("recon", {}).get("percent"), percent)
    r, doc = Session(vd_host()).j("/c0/v0 expand size=10GB")
    row = doc.get("Response Data", {}).get("EXPANSION RESULT", [{}])[0]
    expect("expand 10GB: the worked example", row,
           {"VD": 0, "Size": "100.000 GB", "FreSpc": "100.000 GB", "ReqSize": "10.000 GB", "AbsUsrSz": "10.000 GB",
            "%FreSpc": 10, "NewSize": "110.000 GB", "Status": "-", "NoArrExp": "100.000 GB"})
    expect("expand 10GB: success", (status(doc).get("Description"), r.code), ("expansion operation succeeded", 0))

    # One KB (two blocks) more than the free space behind the VD.
    over = "size=104857601KB"
    r, doc = Session(vd_host(drives=big)).j("/c0/v0 expand " + over)
    expect("one block too many, larger drives", rows(doc),
           [{"VD": 0, "Status": "Insufficient Space, expand array to get the additional space"}])
    expect("one block too many: failure", (status(doc).get("Description"), r.code != 0),
           ("expansion operation failed", True))
    r, doc = Session(vd_host()).j("/c0/v0 expand " + over)
    expect("one block too many", rows(doc), [{"VD": 0, "Status": "Insufficient Space"}])
    r, doc = Session(vd_host(drives=big)).j("/c0/v0 expand %s expandarray" % over)
    expect("expandarray: the array grown to its drives", (len(sent(r, ARRAY_SIZE_SET)),
           r.state["controllers"][0]["arrays"][0]["sizeBlocks"], r.code), (1, 200 * GB, 0))
    r, doc = Session(vd_host()).j("/c0/v1 expand size=1GB")
    expect("no free extent", rows(doc), [{"VD": 1, "Status": "OCE Not possible"}])
    four_k = {i: {"blockSize": 4096} for i in (10, 11, 12)}
    r, doc = Session(vd_host(drives=four_k)).j("/c0/v0 expand size=2KB")
    expect("a request below one 4096-byte block", rows(doc),
           [{"VD": 0, "Status": "Online Capacity Expansion with size zero is not needed"}])
    r, doc = Session(vd_host(drives=four_k)).j("/c0/v0 expand size=1MB")
    row = doc.get("Response Data", {}).get("EXPANSION RESULT", [{}])[0]
    expect("1 MB on 4096-byte blocks", (row.get("ReqSize"), row.get("%FreSpc"), ld(r.state, 0).get("recon", {}).get(
        "percent")), ("1.000 MB", 1, 1))
    # A block size the drives do not report (0) counts the request in 512-byte blocks.
    unreported = {i: {"blockSize": 0} for i in (10, 11, 12)}
    r, doc = Session(vd_host(drives=unreported)).j("/c0/v0 expand size=1GB")
    row = doc.get("Response Data", {}).get("EXPANSION RESULT", [{}])[0]
    expect("a block size not reported", (row.get("ReqSize"), row.get("%FreSpc"), row.get("NewSize"), operations(r)),
           ("1.000 GB", 1, "101.000 GB", [RECON_START]))
    # A VD of two spans on two arrays: a row per span in the show, one request for the VD.
    host = vd_host()
    c = host["controllers"][0]
    c["drives"] += [sh.drive(18 + i, 8 + i, state="online", size_blocks=100 * GB) for i in range(4)]
    c["arrays"] += [sh.array(3, [18, 19], size_blocks=100 * GB), sh.array(4, [20, 21], size_blocks=100 * GB)]
    spanned = sh.logical_drive(3, 3, primary=1, blocks=50 * GB, name="spanned")
    spanned["spans"].append({"array": 4, "startBlock": 0, "blocks": 50 * GB})
    # The stand-in reconstructs no spanned VD (bit 4 clear): this one's word is an idle VD's with bit 4.
    spanned["allowedOps"] = 0xFEB9FFF5
    c["logicalDrives"].append(spanned)
    r, doc = Session(host).j("/c0/v3 show expansion")
    expect("two spans: two show rows", [(x["VD"], x["OCE"], x["NoArrExp"]) for x in doc.get(
        "Response Data", {}).get("EXPANSION INFORMATION", [])], [(3, "Y", "50.000 GB"), (3, "Y", "50.000 GB")])
    r, doc = Session(host).j("/c0/v3 expand size=10GB")
    expect("two spans: one request, one row", (operations(r), [x["VD"] for x in doc.get(
        "Response Data", {}).get("EXPANSION RESULT", [])], r.code), ([RECON_START], [3], 0))
    r, doc = Session(vd_host()).j("/c0/v5 expand size=1GB")
    expect("expand a VD that is not there", (rows(doc), r.code != 0), ([{"VD": 5, "Status": "Not Found"}], True))


def explore():
    s = Session(vd_host())
    for c in sys.argv[2:]:
        r = s.run(c)
        print("== %s (exit %d)\n%s" % (c, r.code, r.stdout))
        for line in r.trace:
            if "opcode" in line and "0x0301" not in line:
                print("   ", line)


if __name__ == "__main__" and len(sys.argv) > 1 and sys.argv[1] == "--explore":
    explore()
    sys.exit(0)


class Golden(e2ecase.Case):
    shards = 4

    @e2ecase.cases([(name, state, program) for name, (state, program) in GOLDEN_HOSTS.items()])
    def test_golden(self, name, state, program):
        golden_check(name, state, program)


class Show(e2ecase.Case):
    def test_show(self):
        show_check()


class OperationRows(e2ecase.Case):
    shards = 4

    @e2ecase.cases(OPERATIONS)
    def test_operation(self, *row):
        operation_row(*row)


class Operations(e2ecase.Case):
    def test_operations(self):
        operations_check()


class Migration(e2ecase.Case):
    def test_migration(self):
        migration_check()


class Expansion(e2ecase.Case):
    def test_expansion(self):
        expansion_check()


if __name__ == "__main__":
    e2ecase.main()
