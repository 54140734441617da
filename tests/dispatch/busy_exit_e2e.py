#!/usr/bin/env python3
"""A processor whose read meets a busy firmware returns busy (250), and the run keeps it: the exit
status is 250, so that a script can tell to try again, and the one answer says so. The processor's
rows stay as it made them; the busy text is the answer's description. One row per processor that
returns the busy status of a read, each with the busy rule on its first read (the first the
controller check does not make itself), and one per processor over the drive selection, which
answers busy for a controller that cannot say which enclosures it holds. Real binary on the frozen
default host."""

import json
import re

import builtin_hosts
import e2ecase
from e2ecase import expect, check
import simhost as sh

BUSY_TEXT = "At least one controller is busy, try after sometime"
BUSY_RESULT = 250
HOST = sh.without_schedules(builtin_hosts.builtin_2026_host())

PROPERTIES_GET = 0x01020100
MFG_GET = 0x010E0301
LD_GET_INFO = 0x03020000
LD_PROGRESS = 0x03080000
LD_ALLOWED_OPS = 0x030B0000
PD_ERROR_STATS = 0x02020200
PD_PROGRESS = 0x02060000
PHY_CONNECTIONS = 0x07010000

# (processor, command, its first read, the ErrCd of the rows it made)
PROCESSORS = [
    ("property show", "/c0 show rebuildrate", PROPERTIES_GET, [250]),
    ("summary", "/c0 show", MFG_GET, [250]),
    ("show all", "/c0 show all", MFG_GET, [250]),
    ("property set", "/c0 set rebuildrate=30", PROPERTIES_GET, []),
    ("vd progress", "/c0/v0 show cc", LD_PROGRESS, [250]),
    ("vd start", "/c0/v0 start init", LD_ALLOWED_OPS, [250]),
    ("vd pause", "/c0/v0 pause cc", LD_ALLOWED_OPS, [255]),
    ("vd set", "/c0/v1 set HostAccess=ExclusiveAccess", LD_GET_INFO, [250]),
    ("drive error counter reset", "/c0/e252/s3 reset errorcounters type=2", PD_ERROR_STATS, [250]),
    ("drive show", "/c0/e252/sall show jbod", LD_GET_INFO, [250]),
    ("drive progress", "/c0/e252/s0 show rebuild", PD_PROGRESS, [250]),
    ("enclosure phy error counters", "/c0/e252 show phyerrorcounters", PHY_CONNECTIONS, []),
]


def run(line, opcode=None, json_output=True, host=HOST, busy=None):
    """`line` on `host`, with the busy rule on DCMD `opcode` or on the packet `busy`."""
    if opcode:
        busy = sh.fault(sh.DCMD, opcode=opcode, status=sh.BUSY)
    if busy:
        host = dict(host, faults=[busy])
    return sh.run(line.split() + (["J"] if json_output else []), state=host)


def busy_run(line, opcode, host=HOST, busy=None):
    """`line` with the busy rule on `opcode` (or `busy`), under J and in text: one busy answer and
    exit 250 in both; the J run."""
    r = run(line, opcode, host=host, busy=busy)
    check("the busy answer was asked", any(p.get("fault") for p in r.packets()), "\n".join(r.trace))
    answers = r.json()["Controllers"]
    expect("one answer", len(answers), 1)
    status = answers[0]["Command Status"]
    expect("answer", (status.get("Controller"), status["Status"], status["Description"]), (0, "Failure", BUSY_TEXT))
    expect("exit: busy", r.code, BUSY_RESULT)

    text = run(line, opcode, json_output=False, host=host, busy=busy)
    expect("text: the busy text once", text.stdout.count(BUSY_TEXT), 1)
    expect("text: exit", text.code, BUSY_RESULT)
    return r


class BusyProcessors(e2ecase.Case):
    shards = 2

    @e2ecase.cases(PROCESSORS)
    def test_the_run_keeps_busy_and_the_answer_its_rows(self, name, line, opcode, codes):
        status = busy_run(line, opcode).json()["Controllers"][0]["Command Status"]
        expect("its rows", [row.get("ErrCd") for row in status.get("Detailed Status", [])], codes)

    @e2ecase.cases(PROCESSORS)
    def test_without_the_fault_nothing_is_busy(self, name, line, opcode, codes):
        r = run(line)
        check("no busy text", BUSY_TEXT not in r.stdout, r.stdout)
        check("exit", r.code != BUSY_RESULT, str(r.code))


PD_GET_INFO = 0x02020000
ENCL_GET_LIST = 0x09010000

# The drive selection of the drive processors cannot tell which enclosures a busy controller holds:
# it answers busy. (processor, command, the read that answers busy; {image} is a microcode file.)
SELECTIONS = [
    ("drive show", "/c0/e252/s0 show", PD_GET_INFO),
    ("drive show", "/c0/e252/sall show", ENCL_GET_LIST),
    ("drive progress", "/c0/e252/s0 show rebuild", ENCL_GET_LIST),
    ("drive error counters", "/c0/e252/s3 show errorcounters", ENCL_GET_LIST),
    ("drive error counter reset", "/c0/e252/s3 reset errorcounters type=1", ENCL_GET_LIST),
    ("drive phy error counter reset", "/c0/e252/s0 reset phyerrorcounters", ENCL_GET_LIST),
    ("drive state", "/c0/e252/s0 set offline", ENCL_GET_LIST),
    ("drive start", "/c0/e252/s3 start locate", ENCL_GET_LIST),
    ("hot spare", "/c0/e252/s5 add hotsparedrive", PD_GET_INFO),
    ("drive microcode", "/c0/e252/s3 download src={image}", ENCL_GET_LIST),
    ("enclosure microcode", "/c0/e252 download src={image}", ENCL_GET_LIST),
]


def image():
    path = sh.scratch_dir("busy-selection-") + "/image.bin"
    with open(path, "wb") as f:
        f.write(bytes(range(256)) * 16)
    return path


class BusyDriveSelection(e2ecase.Case):
    @e2ecase.cases(SELECTIONS)
    def test_a_busy_selection_answers_busy_and_keeps_its_code(self, name, line, opcode):
        r = busy_run(line.format(image=image()), opcode)
        expect("nothing written", r.state["controllers"] == HOST["controllers"], True)

    @e2ecase.cases(SELECTIONS)
    def test_without_the_fault_the_drives_are_selected(self, name, line, opcode):
        r = run(line.format(image=image()))
        check("no busy text", BUSY_TEXT not in r.stdout, r.stdout)
        check("exit", r.code not in (BUSY_RESULT, 255), "%d\n%s" % (r.code, r.stdout[-600:]))


# Drive 5 a JBOD: the guards before a destructive step scan it, or a VD, for partitions.
JBOD_HOST = json.loads(json.dumps(HOST))
JBOD_HOST["controllers"][0]["drives"][5]["state"] = "jbod"
SECTORS_BUSY = sh.fault(sh.SCSI, status=sh.BUSY)

# The processors that read a drive's or a VD's sectors before they act: a busy controller is no
# partition found nor none, the command answers busy and changes nothing. (processor, command,
# the rows' ErrCd with the fault)
GUARDS = [
    ("drive state of a JBOD", "/c0/e252/s5 set good", [250]),
    ("vd start init", "/c0/v0 start init", [250]),
    ("vd start erase", "/c0/v0 start erase", [250]),
    ("controller jbod off", "/c0 set jbod=off", []),
]


class BusyGuards(e2ecase.Case):
    @e2ecase.cases(GUARDS)
    def test_a_busy_guard_read_answers_busy_and_changes_nothing(self, name, line, codes):
        r = busy_run(line, None, host=JBOD_HOST, busy=SECTORS_BUSY)
        status = r.json()["Controllers"][0]["Command Status"]
        expect("its rows", [row.get("ErrCd") for row in status.get("Detailed Status", [])], codes)
        expect("nothing written", r.state["controllers"] == JBOD_HOST["controllers"], True)

    @e2ecase.cases(GUARDS)
    def test_without_the_fault_the_guard_decides(self, name, line, codes):
        r = run(line, host=JBOD_HOST)
        check("no busy text", BUSY_TEXT not in r.stdout, r.stdout)
        check("exit", r.code != BUSY_RESULT, str(r.code))


LOCATE_START = 0x02070100
PD_STATE_SET = 0x02030100
LD_INIT_START = 0x03060100
LD_SECURE_ERASE_START = 0x03130100
LD_INIT_ABORT = 0x03060200
LD_CC_ABORT = 0x03050200
LD_BGOP_SUSPEND_RESUME = 0x03120200

# Drives 5 and 6 JBODs: the state change scans each for partitions.
TWO_JBODS_HOST = json.loads(json.dumps(JBOD_HOST))
TWO_JBODS_HOST["controllers"][0]["drives"][6]["state"] = "jbod"
# A read is asked once more when busy: busy for both asks, it stays busy.
SECTORS_BUSY_ONCE = sh.fault(sh.SCSI, status=sh.BUSY, count=2)
LOCATE_FAILS = sh.fault(sh.DCMD, opcode=LOCATE_START, status=sh.INVALID_CONTROLLER)


def running_host(progress):
    """HOST with VDs 0 and 1 running the operation of `progress`; the later VDs idle."""
    host = json.loads(json.dumps(HOST))
    for ld in host["controllers"][0]["logicalDrives"][:2]:
        ld["progress"] = dict(progress)
    return host


INIT_RUNNING = running_host({"activeOps": 4, "fgi": 100})
CC_RUNNING = running_host({"activeOps": 1, "cc": 100})
CC_PAUSED = running_host({"activeOps": 1, "pausedOps": 1, "cc": 100})


def busy_once(opcode):
    return sh.fault(sh.DCMD, opcode=opcode, status=sh.BUSY, count=1)


def busy_read(opcode):
    """A read busy for its one more ask too: the first read of `opcode` stays busy."""
    return sh.fault(sh.DCMD, opcode=opcode, status=sh.BUSY, count=2)


LOCATE_STOP = 0x02070200
PD_CLEAR_ABORT = 0x02050200
PD_REBUILD_ABORT = 0x02040200
PD_COPYBACK_ABORT = 0x020B0200
PD_REBUILD_SUSPEND_RESUME = 0x020E0100
PD_COPYBACK_SUSPEND_RESUME = 0x020E0200
CFG_MAKE_SPARE = 0x04040000
CFG_REMOVE_SPARE = 0x04050000
INVALID_ARGUMENTS = 3


def drives_running(op, slots, encl=252, **record):
    """HOST with the drives `slots` of enclosure `encl` running the drive operation `op` (its
    record `record`), on a controller that pauses and resumes background operations."""
    host = json.loads(json.dumps(HOST))
    c = host["controllers"][0]
    c["profile"]["capabilities"].append("supportSuspendResumeBgOps")
    for d in c["drives"]:
        if d["enclosure"] == encl and d["slot"] in slots:
            if op == "rebuild":
                d["state"] = "rebuild"
            d["ops"] = {op: dict(record)}
    return host


CLEARING = drives_running("clear", (0, 1, 2), encl=251, progress=0)
REBUILDING = drives_running("rebuild", (0, 1, 2), progress=0)
REBUILD_PAUSED = drives_running("rebuild", (0, 1, 2), progress=0, paused=True)
COPYING_BACK = drives_running("copyback", (0, 1, 2), target=5, progress=0)
COPYBACK_PAUSED = drives_running("copyback", (0, 1, 2), target=5, progress=0, paused=True)


def busy_then_failing(opcode):
    """The first request of `opcode` busy, every later one refused with invalid arguments."""
    return [busy_once(opcode), sh.fault(sh.DCMD, opcode=opcode, status=INVALID_ARGUMENTS)]


def sent(opcode):
    """How many requests of DCMD `opcode` a run sent, whatever they answered."""
    return lambda r: len([p for p in r.packets() if int(p.get("opcode", "0"), 16) == opcode])


def requests(opcode):
    """The objects a run sent DCMD `opcode` to, whatever it answered: the VD's target id or the
    drive's device id in mailbox byte 0 (every id here is below 256)."""
    return lambda r: [int(p["mbox"].split(":")[0], 16) & 0xFF for p in r.packets()
                      if int(p.get("opcode", "0"), 16) == opcode]


def sector_reads(r):
    """The drives or VDs whose sectors a run read (a read the fault answered names no device)."""
    return [int(p["dev"]) for p in r.packets() if p["packet"] == "%d.%d" % sh.SCSI and "dev" in p]


# Walks over several VDs or drives whose first object stays busy: that object has its busy
# row, the later ones are walked as without the fault (each its row, the same requests), and the
# run answers busy whatever they answered. (processor, command, host, fault rules, the rows' ErrCd,
# what the walk reached, that with the busy rule, that without it)
WALKS = [
    ("vd start init", "/c0/vall start init", HOST, [SECTORS_BUSY_ONCE], [250, 0, 0], requests(LD_INIT_START),
     [1, 2], [0, 1, 2]),
    ("vd start erase", "/c0/vall start erase", HOST, [SECTORS_BUSY_ONCE], [250, 0, 0],
     requests(LD_SECURE_ERASE_START), [1, 2], [0, 1, 2]),
    ("vd stop init", "/c0/vall stop init", INIT_RUNNING, [busy_once(LD_INIT_ABORT)], [250, 0, 255],
     requests(LD_INIT_ABORT), [0, 1], [0, 1]),
    ("vd stop cc", "/c0/vall stop cc", CC_RUNNING, [busy_once(LD_CC_ABORT)], [250, 0, 255], requests(LD_CC_ABORT),
     [0, 1], [0, 1]),
    # The pause and resume rows say -1 whatever the firmware answered.
    ("vd pause cc, the allowed operations busy", "/c0/vall pause cc", CC_RUNNING, [busy_read(LD_ALLOWED_OPS)],
     [255, 0, 255], requests(LD_BGOP_SUSPEND_RESUME), [1], [0, 1]),
    ("vd pause cc", "/c0/vall pause cc", CC_RUNNING, [busy_once(LD_BGOP_SUSPEND_RESUME)], [255, 0, 255],
     requests(LD_BGOP_SUSPEND_RESUME), [0, 1], [0, 1]),
    ("vd resume cc", "/c0/vall resume cc", CC_PAUSED, [busy_once(LD_BGOP_SUSPEND_RESUME)], [255, 0, 255],
     requests(LD_BGOP_SUSPEND_RESUME), [0, 1], [0, 1]),
    # The later drives refused: the run still answers busy.
    ("drive state of JBODs, scanned", "/c0/e252/s5-8 set good", TWO_JBODS_HOST, [SECTORS_BUSY_ONCE],
     [250, 255, 255, 255], sector_reads, [6], [5, 6]),
    ("drive state of JBODs, changed", "/c0/e252/s5,6 set good force", TWO_JBODS_HOST, [busy_once(PD_STATE_SET)],
     [250, 0], requests(PD_STATE_SET), [5, 6], [5, 6]),
    ("drive start", "/c0/e252/s0-2 start locate", HOST, [busy_once(LOCATE_START)], [250, 0, 0],
     requests(LOCATE_START), [0, 1, 2], [0, 1, 2]),
    # The later drives failing otherwise: the run still answers busy.
    ("drive start, later drives failing", "/c0/e252/s0-2 start locate", HOST,
     [busy_once(LOCATE_START), LOCATE_FAILS], [250, 32778, 32778], requests(LOCATE_START), [0, 1, 2], [0, 1, 2]),
    # The stop, pause and resume walks of drives and the spare walks, the later drives failing.
    ("drive stop locate", "/c0/e252/s0-2 stop locate", HOST, busy_then_failing(LOCATE_STOP), [250, 3, 3],
     requests(LOCATE_STOP), [0, 1, 2], [0, 1, 2]),
    ("drive stop initialization", "/c0/e251/s0-2 stop initialization", CLEARING, busy_then_failing(PD_CLEAR_ABORT),
     [250, 3, 3], requests(PD_CLEAR_ABORT), [12, 13, 14], [12, 13, 14]),
    ("drive stop rebuild", "/c0/e252/s0-2 stop rebuild", REBUILDING, busy_then_failing(PD_REBUILD_ABORT),
     [250, 3, 3], requests(PD_REBUILD_ABORT), [0, 1, 2], [0, 1, 2]),
    ("drive stop copyback", "/c0/e252/s0-2 stop copyback", COPYING_BACK, busy_then_failing(PD_COPYBACK_ABORT),
     [250, 3, 3], requests(PD_COPYBACK_ABORT), [0, 1, 2], [0, 1, 2]),
    ("drive pause rebuild", "/c0/e252/s0-2 pause rebuild", REBUILDING, busy_then_failing(PD_REBUILD_SUSPEND_RESUME),
     [250, 3, 3], requests(PD_REBUILD_SUSPEND_RESUME), [0, 1, 2], [0, 1, 2]),
    ("drive resume rebuild", "/c0/e252/s0-2 resume rebuild", REBUILD_PAUSED,
     busy_then_failing(PD_REBUILD_SUSPEND_RESUME), [250, 3, 3], requests(PD_REBUILD_SUSPEND_RESUME), [0, 1, 2],
     [0, 1, 2]),
    ("drive pause copyback", "/c0/e252/s0-2 pause copyback", COPYING_BACK,
     busy_then_failing(PD_COPYBACK_SUSPEND_RESUME), [250, 3, 3], requests(PD_COPYBACK_SUSPEND_RESUME), [0, 1, 2],
     [0, 1, 2]),
    ("drive resume copyback", "/c0/e252/s0-2 resume copyback", COPYBACK_PAUSED,
     busy_then_failing(PD_COPYBACK_SUSPEND_RESUME), [250, 3, 3], requests(PD_COPYBACK_SUSPEND_RESUME), [0, 1, 2],
     [0, 1, 2]),
    ("hot spare add", "/c0/e251/s0-2 add hotsparedrive", HOST, busy_then_failing(CFG_MAKE_SPARE), [250, 3, 3],
     sent(CFG_MAKE_SPARE), 3, 3),
    ("hot spare delete", "/c0/e252/s3,7 delete hotsparedrive", HOST, busy_then_failing(CFG_REMOVE_SPARE), [250, 3],
     requests(CFG_REMOVE_SPARE), [3, 7], [3, 7]),
]


class BusyWalks(e2ecase.Case):
    @e2ecase.cases(WALKS)
    def test_the_busy_object_has_its_row_and_the_walk_goes_on(self, name, line, host, rules, codes, reached,
                                                               with_busy, without):
        r = busy_run(line, None, host=dict(host, faults=rules))
        status = r.json()["Controllers"][0]["Command Status"]
        expect("its rows", [row.get("ErrCd") for row in status.get("Detailed Status", [])], codes)
        expect("the objects reached", reached(r), with_busy)

    @e2ecase.cases(WALKS)
    def test_without_the_busy_answer_every_object_is_reached(self, name, line, host, rules, codes, reached,
                                                              with_busy, without):
        r = run(line, host=dict(host, faults=rules[1:]))
        check("no busy text", BUSY_TEXT not in r.stdout, r.stdout)
        check("exit", r.code != BUSY_RESULT, str(r.code))
        expect("the objects reached", reached(r), without)


def vds_shown(r):
    """The VDs an answer shows: its table rows' numbers, or the members of a detailed view."""
    d = r.json()["Controllers"][0].get("Response Data", {})
    shown = [int(row["DG/VD"].split("/")[1]) for row in d.get("Virtual Drives", [])]
    shown += [row["VD"] for row in d.get("VD Operation Status", [])]
    shown += [int(k[len("/c0/v"):]) for k in d if k.startswith("/c0/v")]
    return shown


VD_MEMBERS = re.compile(r"^(/c0/v|PDs for VD |VD)(\d+)")


def shown_only(data, shown):
    """The answer data `data` with the VDs `shown` only."""
    kept = {}
    for k, v in data.items():
        if k == "Virtual Drives":
            v = [row for row in v if int(row["DG/VD"].split("/")[1]) in shown]
        elif k == "VD Operation Status":
            v = [row for row in v if row["VD"] in shown]
        elif VD_MEMBERS.match(k) and int(VD_MEMBERS.match(k).group(2)) not in shown:
            continue
        kept[k] = v
    return kept


# Shows over several VDs whose first VD's read stays busy: that VD has its busy row, the
# later ones are shown as without the fault, and the show answers busy. (command, the read, the VDs
# shown, the rows' ErrCd; a detailed view shows what it read before the progress)
VD_SHOWS = [
    ("/c0/vall show", LD_GET_INFO, [1, 2], [250, 0, 0]),
    ("/c0/vall show all", LD_GET_INFO, [1, 2], [250, 0, 0]),
    ("/c0/v0,2 show", LD_GET_INFO, [2], [250, 0]),
    ("/c0/vall show cc", LD_PROGRESS, [1, 2], [250, 0, 0]),
    ("/c0/vall show init", LD_PROGRESS, [1, 2], [250, 0, 0]),
    ("/c0/vall show all", LD_PROGRESS, [0, 1, 2], [250, 0, 0]),
    ("/c0/v0,2 show init", LD_PROGRESS, [2], [250, 0]),
    ("/c0/v0,2 show cc", LD_PROGRESS, [2], [250, 0]),
]


class BusyVdShows(e2ecase.Case):
    @e2ecase.cases(VD_SHOWS, key=lambda row: "%s, %x" % (row[0], row[1]))
    def test_a_busy_vd_keeps_its_row_and_the_show_answers_busy(self, line, opcode, shown, codes):
        r = busy_run(line, None, busy=busy_read(opcode))
        status = r.json()["Controllers"][0]["Command Status"]
        expect("its rows", [row.get("ErrCd") for row in status.get("Detailed Status", [])], codes)
        expect("the VDs shown", vds_shown(r), shown)
        later = [vd for vd in shown if vd != 0]
        expect("the later VDs as without the fault", shown_only(r.json()["Controllers"][0]["Response Data"], later),
               shown_only(run(line).json()["Controllers"][0]["Response Data"], later))


if __name__ == "__main__":
    e2ecase.main()
