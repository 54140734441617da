"""A seeded walk of what a user types on today's built-in host (with two drives of 4 KB sectors),
both RAID controllers, each step through the real binary on one state file: VDs of every level,
deletes, expansions, migrations, spares, copybacks, inserts, rebuilds, drive states, foreign and saved
configurations (also saved, cleared and restored in one step), operations started, paused and
resumed, the coercion mode, auto-rebuild turned off and on, a flash and a restart, the clock moved on
and set back, and rates; and the stories a controller must keep straight: a spare made before a mode
change standing in after it, a configuration saved with missing rows restored, one with an array
of missing rows only restored, a drive a reconstruction adds going offline, auto-rebuild turned on
beside a spare that fits, a copy whose source leaves (set offline, failed or pulled; on a redundant
group or a RAID 0), a configuration saved during a copy restored, and an automatic copyback (a spare
that stood in for a failed member copying back to it once it is made good) beside a rebuild in its
group and stopped by a user.

Each answer is judged by what the controller's state before it calls for (walk_answers): a drive's
state, its group's redundancy, what runs, sizes and kinds give one answer, Success, the firmware's
status with its text, or the program's own refusal where it looks first, and that answer it must be.
A drive that may not join (smaller than the group, of another medium, interface or sector size,
foreign, unconfigured bad, a JBOD, in use or named twice) is drawn on every road (an add, a migration,
a dedicated spare, a copyback, an insert), and so is one that fits, which must be taken.

After each step the configuration is one a controller holds (configuration_checks), the state reads
back, drive states agree with the arrays, the drive list's groups with the topology, each VD's state
with its rows, events keep their order and operations move forward; every member and spare shows the
size it joined the configuration with, unchanged while it stays, and every other drive the size the
coercion mode gives it; a drive that joined a group was large enough for it; a VD's capacity falls
only by its delete, a clear, a restore or an import; a drive group's size is its VDs and its free
space; a restored configuration is the one saved, its VDs in the states saved (one saved during its
reconstruction in the state the rows it started from give it); and where the firmware
is to take a hot spare by itself (a member set offline, a spare made, auto-rebuild turned on, a
reconstruction's end) no spare that fits is left idle beside a row that lacks its member. After every
look, the clock's own moves and what the firmware starts by itself included, each drive group and VD
runs only what the one operation table lets run side by side (walk_answers.GROUP_TABLE): no copy beside
a rebuild, no reconstruction beside anything, no initialization beside a rebuild or a copy, one
operation a VD, none that its VD can no longer bear; a spare that stood in copies back as soon as
nothing holds its group, and a copy back a user stopped does not start again by itself."""

import calendar
import collections
import importlib.util
import json
import os
import random
import re
import time

import e2ecase
import simhost as sh
from configuration_checks import violations
from walk_answers import (BGI, CC, COERCION, ERASE, FGI, FW_TABLE, GB, OP_NAMES, RECON, SUCCESS, Answer, Controller,
                          data_drives, kind, place)

# No case here reads a trace: the runs write none.
sh.TRACED = False

TIMES = {}
# WALK_SEEDS and WALK_STEPS walk further (the suite's entries are its 18 seeds).
SEEDS = list(range(1, int(os.environ.get("WALK_SEEDS", 18)) + 1))
STEPS = int(os.environ.get("WALK_STEPS", 16))
# The host clock stands while a step runs and while the reads after it look, so that they see one
# moment, the one the next step is drawn at and runs at; between some steps and their reads it moves
# on by one of these (seconds): an operation of the default rate ends within a few steps. A save is
# read at its own moment, so that the reads show what it saved.
CLOCK_MOVES = [600, 900, 1200, 1800]
# A step's command that takes a drive away by a fault rule: "<FAULT> <controller> <how> <device id>".
FAULT = "@fault"
# A step's command that moves the host clock on: "<LATER> <seconds>".
LATER = "@later"
CLOCK_MOVES_PER_STEP = 0.35

# (level, least drives, drives per span of a spanned level)
LEVELS = [("r0", 1, 0), ("r1", 2, 0), ("r5", 3, 0), ("r6", 4, 0), ("r10", 4, 2), ("r50", 6, 3), ("r60", 8, 4)]
PRIMARY = {"r0": 0, "r1": 1, "r5": 5, "r6": 6, "r10": 1, "r50": 5, "r60": 6}
# Drives of /c0 given 4 KB sectors, and their size in those sectors: a whole number of every
# coercion unit but a few sectors, counted in sectors or in bytes alike.
SECTOR_4K = {"251:18", "251:19"}
SIZE_4K = 233 * COERCION[2] + 7000

EPOCH_2000 = 946684800
STATE_REFUSED = re.compile(r"controller \d+: .*|the state file .*", re.I)
SECTORS = re.compile(r"\[0x([0-9a-fA-F]+) Sectors\]")

OLD_IMAGE = "The image file has older version than or same as that on the controller. The controller is not flashed"
MAKE_IMAGE = os.path.join(os.path.dirname(FW_TABLE), "..", "platform", "make_fw_image.py")


def make_image(args):
    """Runs platform/make_fw_image.py with `args`."""
    found = importlib.util.spec_from_file_location("make_fw_image", MAKE_IMAGE)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    module.main(args)


def coerced(raw, unit):
    return raw // unit * unit


def coercion_mode(c):
    """Byte 17 of the controller properties."""
    return int(c["profile"]["properties"][34:36], 16)


def runs_something(c):
    """Whether an operation runs on a drive or LD of `c`, or a reconstruction waits to end."""
    return any("startedAt" in op.get("timing", {}) for d in c["drives"] for op in d.get("ops", {}).values()) or \
        any(ld.get("recon") or any("startedAt" in t for t in ld.get("progress", {}).get("timing", {}).values())
            for ld in c.get("logicalDrives", []))


def schedule_due(c, now):
    """Whether the patrol-read or consistency-check schedule of `c` starts by host clock `now` (Unix
    seconds): the controller clock (seconds since 2000, local) runs on from its last set."""
    profile = c["profile"]
    t = profile.get("controllerTime")
    if t is None:
        return False
    clock = calendar.timegm((t["year"], t["month"], t["day"], t["hour"], t["minute"], t["second"])) - EPOCH_2000
    if "controllerTimeSetAt" in profile:
        clock += calendar.timegm(time.localtime(now)) - EPOCH_2000 - profile["controllerTimeSetAt"]
    schedules = [(profile.get("patrolRead", {}), (0,)), (profile.get("consistencyCheck", {}), (1, 2))]
    return any(s.get("mode") in modes and 0 < s.get("nextStart", 0) <= clock + 60 for s, modes in schedules)


def members_of(c):
    """{device id: array ref} of the drives in an array's rows."""
    return {row["deviceId"]: a["ref"] for a in c.get("arrays", []) for row in a["drives"] if "deviceId" in row}


def foreign_of(c):
    return {row["deviceId"] for f in c.get("foreignConfigs", []) for a in f.get("arrays", [])
            for row in a["drives"] if "deviceId" in row}


def lds_on(c, ref):
    return [ld for ld in c.get("logicalDrives", []) if any(span["array"] == ref for span in ld["spans"])]


def size_range(text):
    """The KB a size text of the program stands for: [low, high). A size is shown in the largest unit
    it holds one of, its whole number of the unit below in thousandths, cut."""
    match = re.match(r"([0-9]+)(?:\.([0-9]{3}))? ([KMGTP])i?B$", str(text).strip())
    if match is None:
        return None
    whole, thousandths, unit = int(match.group(1)), match.group(2), "KMGTP".index(match.group(3))
    if unit == 0 or thousandths is None:
        scale = 1024 ** unit
        return whole * scale, (whole + 1) * scale
    below = 1024 ** (unit - 1)
    low = -(-int(thousandths) * 1024 // 1000)
    high = -(-(int(thousandths) + 1) * 1024 // 1000)
    return (whole * 1024 + low) * below, (whole * 1024 + high) * below


class Reads:
    """What the walk read of a controller after a step: its drives (`drives`: {"e:s": {"state", "dg",
    "coerced"}}, the drive reads, and `drive_state`, the controller's state they were read at), what
    `/cN/dall show all` showed (`shown`: the topology, the VD list, the free space) and the progress
    reads' answers."""

    def __init__(self, drives, shown, drive_state, answers):
        self.drives, self.shown, self.drive_state, self.answers = drives, shown, drive_state, answers
        self.topology = shown.get("TOPOLOGY", [])
        self.state = drive_state
        # {target id: the least KB its shown size stands for}
        self.sizes = {int(v["DG/VD"].split("/")[1]): (size_range(v["Size"]) or (0, 0))[0]
                      for v in shown.get("VD LIST", [])}

    def groups(self):
        """{DG: [array refs]} from the topology's drive rows and the arrays of the state."""
        members = members_of(self.state)
        by_place = {place(d): d["deviceId"] for d in self.state["drives"]}
        found = collections.defaultdict(set)
        for row in self.topology:
            if row.get("Type") == "DRIVE" and row.get("Arr") != "-" and row.get("EID:Slot") in by_place:
                ref = members.get(by_place[row["EID:Slot"]])
                if ref is not None:
                    found[row["DG"]].add(ref)
        return {dg: sorted(refs) for dg, refs in found.items()}

    def missing_rows(self):
        """(DG, array, row) of the topology's missing drives."""
        return [(row["DG"], row["Arr"], row["Row"]) for row in self.topology
                if row.get("Type") == "DRIVE" and row.get("State") == "Msng" and row.get("Arr") != "-"]

    def saved_places(self):
        """The drives a configuration saved now names: its members and spares."""
        return sorted({row["EID:Slot"] for row in self.topology if row.get("Type") == "DRIVE" and
                       re.match(r"\d+:\d+$", str(row.get("EID:Slot")))})


class Step:
    """One step: its kind, the controller, its commands and the answer each must give (`expect`, then
    `then`: [(words, answer)] run while the ones before succeed); `saves`, the index of the command
    whose moment a restore is compared with; `takeover`, where the firmware is to take a fitting spare
    by itself after it: (array refs, spare ids), None for all."""

    def __init__(self, kind, ctrl, words, expect, then=(), saves=None, takeover=None, road=None):
        self.kind, self.ctrl, self.words, self.expect = kind, ctrl, words, expect
        self.then = list(then)
        self.saves, self.takeover = saves, takeover
        self.road = road or kind   # the road it is counted under

    @property
    def commands(self):
        return [(self.words, self.expect)] + self.then


def answer_of(r):
    """(Status, [texts], [status codes]) of a J run, the detailed rows' first, (None, [its first line], [])
    when it printed no JSON answer."""
    try:
        s = r.json()["Controllers"][0]["Command Status"]
    except (ValueError, KeyError, IndexError, TypeError):
        return None, [(r.stdout.strip().splitlines() or [""])[0][:120]], []
    rows = [row for row in s.get("Detailed Status", []) if isinstance(row, dict)]
    texts = [row["ErrMsg"] for row in rows if row.get("ErrMsg")]
    texts += [row["Status"] for row in rows if row.get("Status") not in (None, "Success", "Failure", "Failed")]
    codes = [row["ErrCd"] for row in rows if isinstance(row.get("ErrCd"), int) and row["ErrCd"] != 0]
    return s.get("Status"), texts + [s["Description"] for _ in (1,) if s.get("Description") not in (None, "None")], codes


def judge(want, r):
    """What is wrong with an answer that must be `want`, None when nothing is."""
    status, texts, codes = answer_of(r)
    if status is None:
        return "no JSON answer: %s" % texts[0]
    if want.success:
        return None if status == "Success" else "must succeed (%s), refused with %s" % (want.why, texts)
    if status == "Success":
        return "succeeded, but %s calls for %s" % (want.why, want)
    if not set(texts) & want.texts:
        return "refused with %s %s, but %s calls for %s" % (texts, codes, want.why, want)
    if want.code is not None and codes and want.code not in codes:
        return "refused with status %s, but %s calls for %s" % (codes, want.why, want)
    return None


def tally_key(r):
    status, texts, _ = answer_of(r)
    return "Success" if status == "Success" else (texts or [str(status)])[0]


# What the reads of a controller follow when nothing was typed on it: the clock moving on.
TIME_PASSES = {n: Step("time", n, "the clock moving on", SUCCESS) for n in (0, 1)}


class Walker:
    """A walk on a host of its own: its draws, its runs, and what it knows of each controller."""

    def __init__(self, case, seed):
        self.case, self.seed, self.rng = case, seed, random.Random(seed)
        self.folder = case.scratch("ravcli-walk-")
        self.path = os.path.join(self.folder, "simhost.json")
        sh.run(["/c0", "show", "J"], state=sh.BUILTIN, state_path=self.path)
        with open(self.path) as f:
            state = json.load(f)
        state["simClock"] = {"step": 0, "nowMs": int(time.time()) * 1000}
        for d in state["controllers"][0]["drives"]:
            if place(d) in SECTOR_4K:
                d["blockSize"], d["sizeBlocks"] = 4096, SIZE_4K
        sh.write_state(self.path, state)
        self.state = state
        now = int(time.time())
        self.clock = {0: now, 1: now}       # the controller clock the walk last set
        self.rate_changed = False
        self.admitted = {0: {}, 1: {}}      # device id: its coerced size when it last stood free
        self.since = {n: len(c.get("events", [])) for n, c in enumerate(state["controllers"][:2])}
        self.saved = {}                     # controller: the reads of its configuration when last saved
        self.flashes = {0: [], 1: []}       # the images made, in order: (file, package)
        self.running = {0: None, 1: None}   # the package of the image each runs, None the built-in one
        self.pending = {0: None, 1: None}
        self.tally = collections.Counter()
        self.road_counts = collections.Counter()  # (road, "Success" or "refused")
        self.ops, self.reads, self.stale, self.last = {}, {}, set(), 0
        self.met = set()  # (controller, road, reason) of the joins drawn
        self.recon_sizes = {0: {}, 1: {}}  # controller: {target id: its size when its reconstruction started}
        self.held = {0: {}, 1: {}}  # controller: {drive a user stopped a copy back onto: events before the stop}

    def start(self):
        """What the host shows before the first step: [what is wrong]."""
        return self.look(0, TIME_PASSES[0]) + self.look(1, TIME_PASSES[1])

    # --- what the walk knows -----------------------------------------------------------------

    def ctrl(self, n):
        return self.state["controllers"][n]

    def rules(self, n):
        return Controller(self.ctrl(n))

    def drives(self, n, states=None):
        c = self.ctrl(n)
        foreign = foreign_of(c)
        return [d for d in c["drives"] if d["deviceId"] not in foreign and (states is None or d["state"] in states)]

    def size_of(self, n, d):
        """The coerced size the drive showed at the last read."""
        return self.reads[n].drives.get(place(d), {}).get("coerced", d["sizeBlocks"])

    def vds(self, n):
        return [ld for ld in self.ctrl(n).get("logicalDrives", []) if not ld.get("flashVd")]

    def alone(self, n, ld):
        """A VD of one span, alone on its array, running nothing, with every member online."""
        c = self.ctrl(n)
        if len(ld["spans"]) != 1 or len(lds_on(c, ld["spans"][0]["array"])) != 1 or ld.get("recon"):
            return None
        if ld.get("progress", {}).get("activeOps") or ld.get("progress", {}).get("timing"):
            return None
        a = next((a for a in c.get("arrays", []) if a["ref"] == ld["spans"][0]["array"]), None)
        drives = {d["deviceId"]: d for d in c["drives"]}
        if a is None or any("deviceId" not in row or drives[row["deviceId"]]["state"] != "online"
                            or drives[row["deviceId"]].get("ops") for row in a["drives"]):
            return None
        return a

    def group_of(self, n, ref):
        """The DG number the topology gives an array."""
        return next((dg for dg, refs in self.reads[n].groups().items() if ref in refs), None)

    def joiners(self, n, a, exclude=()):
        """{reason: [drive]} of the drives that may not join array `a`, and "fits": those that may."""
        c = self.ctrl(n)
        drives = {d["deviceId"]: d for d in c["drives"]}
        present = [drives[row["deviceId"]] for row in a["drives"] if "deviceId" in row]
        if not present:
            return {}
        want = kind(present[0])
        foreign, members = foreign_of(c), members_of(c)
        found = collections.defaultdict(list)
        for d in c["drives"]:
            if d["deviceId"] in exclude:
                continue
            if d["deviceId"] in foreign:
                found["foreign"].append(d)
            elif d["deviceId"] in members:
                found["in use"].append(d)
            elif d["state"] == "jbod":
                found["jbod"].append(d)
            elif d["state"] == "unconfiguredBad":
                found["unconfigured bad"].append(d)
            elif d["state"] != "unconfiguredGood":
                continue
            elif kind(d)[0] != want[0] and kind(d)[1:] == want[1:]:
                found["medium"].append(d)
            elif kind(d)[1] != want[1] and kind(d)[0] == want[0] and kind(d)[2] == want[2]:
                found["interface"].append(d)
            elif kind(d)[2] != want[2] and kind(d)[:2] == want[:2]:
                found["sector"].append(d)
            elif kind(d) != want:
                continue
            elif self.size_of(n, d) < a["sizeBlocks"]:
                found["smaller"].append(d)
            else:
                found["fits"].append(d)
        return found

    # --- the draws ---------------------------------------------------------------------------

    def pick(self, pool):
        pool = list(pool)
        return self.rng.choice(pool) if pool else None

    def drive_words(self, n, d):
        return "/c%d/e%d/s%d" % (n, d["enclosure"], d["slot"])

    def draw_add(self, n):
        """An add of free drives of one kind at a level they make: it must succeed."""
        by_kind = collections.defaultdict(list)
        for d in self.drives(n, ("unconfiguredGood",)):
            by_kind[kind(d)].append(d)
        name, least, per = self.rng.choice(LEVELS)
        spans = self.rng.choice([2, 3]) if per else 1
        if per:
            per += self.rng.randrange(2) * (2 if name == "r10" else 1)
        else:
            per = least + (self.rng.randrange(3) if name != "r1" else 0)
        pools = [pool for pool in by_kind.values() if len(pool) >= per * spans]
        if not pools:
            name, per, spans, pools = "r0", 1, 1, list(by_kind.values())
        if not pools:
            return None
        pool = list(self.rng.choice(pools))
        self.rng.shuffle(pool)
        picked = pool[:per * spans]
        words = "/c%d add vd %s" % (n, name)
        # A VD that leaves room on its group, which an expansion can take.
        if self.rng.random() < 0.5:
            room = min(self.size_of(n, d) for d in picked) * data_drives(PRIMARY[name], per) * spans
            size = self.rng.choice([50, 200, 900])
            if size * GB <= room:
                words += " size=%dGB" % size
        words += " drives=%s" % ",".join(place(d) for d in picked)
        if per and spans > 1:
            words += " pdperarray=%d" % per
        return Step("add", n, words, SUCCESS)

    def roads(self, n):
        """(road, the array a drive would join, the command with %s for the drive) of every road a drive
        may take now: a migration's added drive (a VD alone on its array), a dedicated spare (a
        redundant group of one array), a copyback's target (an array whose members are all online and
        idle), an insert (a missing row) and an add beside a free drive."""
        c = self.ctrl(n)
        found = []
        for ld in self.vds(n):
            a = self.alone(n, ld)
            if a is not None and ld["raid"]["primary"] in (0, 1, 5, 6):
                level = ld["raid"]["primary"] if ld["raid"]["primary"] != 1 else 5
                found.append(("migrate", a, "/c%d/v%d start migrate type=raid%d option=add drives=%%s" % (
                    n, ld["targetId"], level)))
        exposed = {span["array"] for ld in c.get("logicalDrives", []) if ld.get("flashVd") for span in ld["spans"]}
        drives = {d["deviceId"]: d for d in c["drives"]}
        groups = self.reads[n].groups()
        for a in c.get("arrays", []):
            if a["ref"] in exposed or any(ld.get("recon") for ld in lds_on(c, a["ref"])):
                continue
            dg = self.group_of(n, a["ref"])
            rows = [drives[row["deviceId"]] for row in a["drives"] if "deviceId" in row]
            if dg is not None and all(ld["raid"]["primary"] != 0 for ld in lds_on(c, a["ref"])) and \
                    len(groups.get(dg, [])) == 1:
                found.append(("spare", a, "%%s add hotsparedrive dgs=%d" % dg))
            if len(rows) == len(a["drives"]) and all(d["state"] == "online" and not d.get("ops") for d in rows):
                found.append(("copyback", a, "%s start copyback target=%%s" % self.drive_words(
                    n, self.rng.choice(rows))))
        for dg, arr, row in self.reads[n].missing_rows():
            refs = groups.get(dg, [])
            a = next((a for a in c.get("arrays", []) if refs and a["ref"] == refs[min(arr, len(refs) - 1)]), None)
            if a is not None:
                found.append(("insert", a, "%%s insert dg=%d array=%d row=%d" % (dg, arr, row)))
        free = self.drives(n, ("unconfiguredGood",))
        if free:
            fit = self.rng.choice(free)
            beside = {"ref": None, "sizeBlocks": 0, "drives": [{"deviceId": fit["deviceId"]}]}
            found.append(("add", beside, "/c%d add vd r1 drives=%s,%%s" % (n, place(fit))))
        return found

    # How often each reason is drawn, against the others: the size, which the coercion mode moves,
    # and a foreign drive, which looks free, the most; a drive in use, which every road meets, the least.
    REASON_WEIGHTS = {"fits": 3, "smaller": 6, "foreign": 4, "sector": 4, "in use": 0.5, "twice": 0.5}

    def join_cells(self, n):
        """{reason: [(road, the command, the drive, the array)]} of the drives the roads may meet now."""
        drives = {d["deviceId"]: d for d in self.ctrl(n)["drives"]}
        cells = collections.defaultdict(list)
        for road, a, words in self.roads(n):
            exclude = [row["deviceId"] for row in a["drives"] if "deviceId" in row] if road == "add" else []
            found = self.joiners(n, a, exclude)
            if road == "add":
                # The new array takes the size of its smallest drive; a drive named twice is one.
                found.pop("smaller", None)
                found.pop("fits", None)
                found["twice"] = [drives[exclude[0]]]
            elif road == "migrate" and found.get("fits"):
                found["twice"] = found["fits"]
            for why, pool in found.items():
                for d in pool:
                    cells[why].append((road, words, d, a))
        return cells

    def draw_join(self, n, cells=None):
        """A drive drawn to join an array by one of the roads: one that fits must be taken, any other
        refused for its reason; a missing row takes one that fits first."""
        cells = cells if cells is not None else self.join_cells(n)
        if not cells:
            return None
        reasons = sorted(cells)
        inserts = [cell for cell in cells.get("fits", []) if cell[0] == "insert"]
        if inserts and self.rng.random() < 0.5:
            why, roads = "fits", ["insert"]
        else:
            why = self.rng.choices(reasons, [self.REASON_WEIGHTS.get(r, 1) for r in reasons])[0]
            # Each road as often as the others, whatever number of drives it may meet, and one that has
            # not met the reason yet first.
            roads = sorted({cell[0] for cell in cells[why]})
        road = self.rng.choice([r for r in roads if (n, r, why) not in self.met] or roads)
        self.met.add((n, road, why))
        road, words, d, a = self.rng.choice([cell for cell in cells[why] if cell[0] == road])
        named = self.drive_words(n, d) if road in ("spare", "insert") else place(d)
        if why == "twice":
            named = "%s,%s" % (named, named) if road == "migrate" else named
        want = self.rules(n).join(road, a, d, why == "twice") or Answer(why="a drive that fits (%s)" % place(d))
        takeover = (None, {d["deviceId"]}) if road == "spare" and want.success else None
        return Step(road, n, words % named, want, takeover=takeover)

    def draw_migrate(self, n, holds=False):
        """A migration to another level on the VD's own drives, or one that removes a drive: most often
        (`holds`: only) one that holds the VD on a VD that may be reconstructed."""
        rules = self.rules(n)
        holding = [(ld, level) for ld in self.vds(n) if rules.may_reconstruct(ld) for level in (0, 1, 5, 6)
                   if level != ld["raid"]["primary"] and rules.migrate(ld, level).success]
        if holding and (holds or self.rng.random() < 0.7):
            ld, level = self.rng.choice(holding)
        elif holds or not holding and self.rng.random() < 0.5:
            return None
        else:
            ld = self.pick(self.vds(n))
            if ld is None:
                return None
            level = self.rng.choice([level for level in (0, 1, 5, 6) if level != ld["raid"]["primary"]])
        vd = "/c%d/v%d" % (n, ld["targetId"])
        refs = {span["array"] for span in ld["spans"]}
        present = [rules.drives[row["deviceId"]] for ref in refs if ref in rules.arrays
                   for row in rules.arrays[ref]["drives"] if row.get("deviceId") in rules.drives]
        if self.rng.random() < 0.2 and present and not holds:
            level, d = self.rng.choice([0, 5, 6]), self.rng.choice(present)
            return Step("migrate", n, "%s start migrate type=raid%d option=remove drives=%s" % (vd, level, place(d)),
                        rules.migrate(ld, level, 2, [d]), road="migrate remove")
        return Step("migrate", n, "%s start migrate type=raid%d" % (vd, level), rules.migrate(ld, level),
                    road="migrate level")

    def draw_spare(self, n):
        """A global spare of a free drive: it must be taken."""
        d = self.pick(self.drives(n, ("unconfiguredGood",)))
        if d is None:
            return None
        return Step("spare", n, "%s add hotsparedrive" % self.drive_words(n, d), SUCCESS, takeover=(None, {d["deviceId"]}),
                    road="global spare")

    def draw_unspare(self, n):
        spares = self.drives(n, ("hotSpare",))
        d = self.rng.choice(spares) if spares and self.rng.random() < 0.7 else self.rng.choice(self.ctrl(n)["drives"])
        return Step("unspare", n, "%s delete hotsparedrive" % self.drive_words(n, d), self.rules(n).unspare(d))

    def state_step(self, n, d, verb):
        rules = self.rules(n)
        want = rules.state_set(d, verb)
        takeover = None
        if verb == "offline" and want.success:
            takeover = ({rules.member_of[d["deviceId"]]}, None)
        return Step("state", n, "%s set %s" % (self.drive_words(n, d), verb), want, takeover=takeover,
                    road="set " + verb.split()[0])

    def draw_state(self, n):
        """A drive state set: most often on a drive the verb applies to (an online member set offline, an
        offline member set online or missing, an unconfigured-bad drive set good), else on any."""
        rules = self.rules(n)
        members = [d for d in rules.drives.values() if rules.member(d) and not d.get("ops")]
        aimed = [("offline", [d for d in members if d["state"] == "online"]),
                 ("online", [d for d in members if d["state"] == "offline"]),
                 ("missing", [d for d in members if d["state"] == "offline"]),
                 ("good", self.drives(n, ("unconfiguredBad",)))]
        aimed = [(verb, pool) for verb, pool in aimed if pool]
        if aimed and self.rng.random() < 0.6:
            verb, pool = self.rng.choice(aimed)
            return self.state_step(n, self.rng.choice(pool), verb)
        verb = self.rng.choice(["offline", "online", "missing", "good", "good force", "jbod"])
        return self.state_step(n, self.rng.choice(self.ctrl(n)["drives"]), verb)

    def draw_rebuild(self, n):
        """A rebuild of an offline member, or of any drive."""
        rules = self.rules(n)
        offline = [d for d in rules.drives.values() if rules.member(d) and d["state"] in ("offline", "failed")]
        if not offline and self.rng.random() < 0.6:
            return None
        d = self.rng.choice(offline) if offline and self.rng.random() < 0.8 else self.rng.choice(self.ctrl(n)["drives"])
        return Step("rebuild", n, "%s start rebuild" % self.drive_words(n, d), rules.rebuild(d), road="start rebuild")

    def free_space(self, rules, ld):
        """Blocks of 512 bytes an expansion of `ld` may take now without expanding its array (0: none)."""
        a = rules.array_of(ld)
        extents = rules.free_extents(a) if a is not None else []
        if not extents or not rules.may_reconstruct(ld):
            return 0
        block = kind(rules.drives[a["drives"][0]["deviceId"]])[2] if "deviceId" in a["drives"][0] else 512
        return extents[-1][1] * data_drives(ld["raid"]["primary"], len(a["drives"])) * (block // 512)

    def draw_expand(self, n, roomy_only=False):
        """An expansion, most often (`roomy_only`: only) of a VD with room behind it by less than that
        room."""
        rules = self.rules(n)
        roomy = [ld for ld in self.vds(n) if self.free_space(rules, ld) >= 2 * GB]
        if roomy_only and not roomy:
            return None
        if roomy and (roomy_only or self.rng.random() < 0.8):
            ld = self.rng.choice(roomy)
            sizes = [max(1, self.free_space(rules, ld) // GB // self.rng.choice([2, 4]))]
        elif not roomy and self.rng.random() < 0.5:
            return None
        else:
            ld, sizes = self.pick(self.vds(n)), [10, 100, 1000]
        if ld is None:
            return None
        for size in self.rng.sample(sizes, len(sizes)):
            want = rules.expand(ld, size * GB)
            if want is not None:
                return Step("expand", n, "/c%d/v%d expand size=%dGB" % (n, ld["targetId"], size), want)
        return None

    def draw_vd_op(self, n):
        """A delete, a consistency check or an initialization."""
        ld = self.pick(self.vds(n))
        if ld is None:
            return None
        vd = "/c%d/v%d" % (n, ld["targetId"])
        if self.rng.random() < 0.25:
            return Step("del", n, "%s del force" % vd, SUCCESS)
        words = self.rng.choice(["cc", "cc force", "init", "init force", "init full"])
        return Step("op", n, "%s start %s" % (vd, words), self.rules(n).vd_op(ld, words),
                    road="start " + ("init full" if "full" in words else words.split()[0]))

    def draw_pause(self, n):
        """A pause or resume of what runs, or of anything."""
        c, rules = self.ctrl(n), self.rules(n)
        options = []
        for d in c["drives"]:
            for op in ("rebuild", "copyback"):
                if op in d.get("ops", {}):
                    verb = "resume" if d["ops"][op].get("paused") else "pause"
                    options.append(("%s %s %s" % (self.drive_words(n, d), verb, op), rules.drive_pause(d, verb, op)))
        for ld in self.vds(n):
            active, paused = rules.ops(ld)
            if (active | paused) & 0x03:
                verb = "resume" if paused & 0x03 else "pause"
                options.append(("/c%d/v%d %s cc" % (n, ld["targetId"], verb), rules.vd_pause(ld, verb)))
        if not (options and self.rng.random() < 0.8):
            d, ld = self.rng.choice(c["drives"]), self.pick(self.vds(n))
            verb = self.rng.choice(["pause", "resume"])
            options = [("%s %s rebuild" % (self.drive_words(n, d), verb), rules.drive_pause(d, verb, "rebuild")),
                       ("%s %s copyback" % (self.drive_words(n, d), verb), rules.drive_pause(d, verb, "copyback")),
                       ("/c%d %s patrolread" % (n, verb), rules.patrol_pause(verb))]
            if ld is not None:
                options.append(("/c%d/v%d %s cc" % (n, ld["targetId"], verb), rules.vd_pause(ld, verb)))
        words, want = self.rng.choice(options)
        return Step("pause", n, words, want)

    def draw_clock(self, n):
        """The controller clock moved on, or set back."""
        moved = self.rng.choice([600, 3600, 86400, 4 * 86400, -3600, -2 * 86400])
        self.clock[n] += moved
        return Step("clock", n, "/c%d set time=%s" % (n, time.strftime("%Y%m%d %H:%M:%S", time.gmtime(self.clock[n]))),
                    SUCCESS)

    def draw_rate(self, n):
        self.rate_changed = True
        return Step("rate", n, "/c%d set %s=%d" % (n, self.rng.choice(["rebuildrate", "ccrate", "bgirate", "reconrate"]),
                                                   self.rng.choice([10, 30, 60, 90])), SUCCESS)

    def draw_coercion(self, n):
        """Another coercion mode: none, then a coarser one, makes the drives a group was made of smaller
        than the group."""
        mode = coercion_mode(self.ctrl(n))
        return Step("coercion", n, "/c%d set coercion=%d" % (n, self.rng.choice([m for m in (0, 0, 1, 2) if m != mode])),
                    SUCCESS)

    def draw_foreign(self, n):
        if not self.ctrl(n).get("foreignConfigs") and self.rng.random() < 0.7:
            return None
        word = self.rng.choice(["import", "del", "import preview"])
        want = self.rules(n).foreign_import() if word == "import" else SUCCESS
        return Step("foreign", n, "/c%d/fall %s" % (n, word), want, road="foreign " + word)

    def restore_words(self, n, saved):
        """A save, a clear and a restore: what was saved comes back, an array of missing rows only too."""
        rules = self.rules(n)
        return [("/c%d get config file=%s" % (n, saved), rules.save()), ("/c%d delete config force" % n, SUCCESS),
                ("/c%d set config file=%s" % (n, saved), rules.restore(()))]

    def draw_config(self, n):
        """A save, a clear or a restore alone (onto an empty configuration); or all three in one step."""
        saved = os.path.join(self.folder, "c%d.cfg" % n)
        rules = self.rules(n)
        if self.rng.random() < 0.5:
            (words, want), *then = self.restore_words(n, saved)
            return Step("restore", n, words, want, then=then, saves=0, road="save, clear, restore")
        word = self.rng.choice(["get", "delete", "set"])
        if word == "get":
            return Step("save", n, "/c%d get config file=%s" % (n, saved), rules.save())
        if word == "delete":
            return Step("clear", n, "/c%d delete config force" % n, SUCCESS)
        if n not in self.saved or rules.arrays or rules.spares or rules.lds:
            return None
        want = rules.restore(self.saved[n].saved_places())
        return Step("restore", n, "/c%d set config file=%s" % (n, saved), want) if want is not None else None

    def draw_flash(self, n):
        """A flash of a newer image (it must succeed) or of the last one again (refused once it runs);
        or a restart, which runs what was flashed."""
        if self.rng.random() < 0.4:
            return Step("restart", n, "/c%d restart" % n, SUCCESS)
        images = self.flashes[n]
        if images and self.rng.random() < 0.3:
            image, package = images[-1]
        else:
            k = len(images) + 1
            image = os.path.join(self.folder, "c%d-%d.rom" % (n, k))
            package = "52.%d.0-5200" % (27 + k)
            make_image(["raid9760" if n == 0 else "raid9740", image, "--version", "5.%d.00-4100" % (270 + k),
                        "--package", package])
            images.append((image, package))
        want = Answer({OLD_IMAGE}, why="an image no newer than the running one") if self.running[n] == package \
            else SUCCESS
        step = Step("flash", n, "/c%d download file=%s" % (n, image), want)
        step.package = package
        return step

    # --- the stories a controller must keep straight ----------------------------------------

    def fitting_free(self, n, rules, a):
        """Free drives that may join array `a` as a spare made now."""
        return [d for d in self.drives(n, ("unconfiguredGood",)) if rules.join_status(a, d) is None]

    def draw_autorebuild(self, n):
        """Auto-rebuild turned on (when off) or off; or turned off, a spare made that fits a row that
        lacks its member, and turned on again: the spare stands in then."""
        rules = self.rules(n)
        on = "/c%d set autorebuild=on" % n
        if not rules.rebuilds_by_itself():
            return Step("autorebuild", n, on, SUCCESS, takeover=(None, None), road="autorebuild on")
        off = "/c%d set autorebuild=off" % n
        beside = [(a, d) for a, _ in rules.lacking() for d in self.fitting_free(n, rules, a)]
        if not beside or self.rng.random() < 0.1:
            return Step("autorebuild", n, off, SUCCESS, road="autorebuild off")
        a, d = self.rng.choice(beside)
        dg = self.group_of(n, a["ref"])
        spare = "%s add hotsparedrive%s" % (self.drive_words(n, d), " dgs=%d" % dg if dg is not None and
                                          self.rng.random() < 0.5 and len(self.reads[n].groups().get(dg, [])) == 1 else "")
        return Step("autorebuild", n, off, SUCCESS, then=[(spare, SUCCESS), (on, SUCCESS)], takeover=(None, None),
                    road="autorebuild on beside a spare")

    def online_members(self, rules):
        """Online idle members of arrays whose VDs run no reconstruction and that keep a drive besides."""
        found = []
        for d in rules.drives.values():
            ref = rules.member_of.get(d["deviceId"])
            if rules.member(d) and d["state"] == "online" and not d.get("ops") and \
                    not any(ld.get("recon") for ld in rules.lds_on(ref)) and \
                    sum(1 for row in rules.arrays[ref]["drives"] if "deviceId" in row) > 1:
                found.append(d)
        return found

    def emptied_arrays(self, rules):
        """Arrays of online idle members only, none of them an LD shown as a JBOD, whose VDs run no
        reconstruction: each member may be set offline and pulled."""
        return [a for ref, a in sorted(rules.arrays.items()) if ref not in rules.exposed and a["drives"] and
                all("deviceId" in row and rules.drives[row["deviceId"]]["state"] == "online" and
                    not rules.drives[row["deviceId"]].get("ops") for row in a["drives"]) and
                not any(ld.get("recon") for ld in rules.lds_on(ref))]

    def copy_pairs(self, n, rules, redundant):
        """[(source, target, array)] of the copies that may start now: an online member of an array
        whose rows are all online and idle (of a redundant one when `redundant`) onto a free drive or a
        spare that may join it."""
        c = self.ctrl(n)
        exposed = {span["array"] for ld in c.get("logicalDrives", []) if ld.get("flashVd") for span in ld["spans"]}
        found = []
        for a in c.get("arrays", []):
            if a["ref"] in exposed or any(ld.get("recon") for ld in lds_on(c, a["ref"])) or \
                    redundant and not rules.serves(a) or rules.group_refuses(a["ref"], "copy"):
                continue
            rows = [rules.drives.get(row.get("deviceId")) for row in a["drives"]]
            if not rows or not all(d is not None and d["state"] == "online" and not d.get("ops") for d in rows):
                continue
            targets = [d for d in self.drives(n, ("unconfiguredGood", "hotSpare"))
                       if rules.join_status(a, d, spare_may_join=True) is None]
            found += [(src, d, a) for src in rows for d in targets]
        return found

    def draw_story(self, n):
        """One of the stories: a spare made in one coercion mode standing in after a change of mode; a
        configuration saved with a missing row, cleared and restored; the same with every row of an
        array missing; a drive a migration adds set offline while it runs; a copy whose source leaves (set offline, failed or pulled) on a
        redundant group or a RAID 0; a configuration saved during a copy, cleared and restored."""
        rules = self.rules(n)
        story = self.rng.choices(["mode", "missing", "emptied", "recon", "copy leaves", "copy saved"],
                                  [3, 4, 2, 3, 4, 3])[0]
        if story in ("copy leaves", "copy saved"):
            pairs = self.copy_pairs(n, rules, story == "copy saved")
            if not pairs:
                return None
            src, d, a = self.rng.choice(pairs)
            start = ("%s start copyback target=%s" % (self.drive_words(n, src), place(d)), SUCCESS)
            if story == "copy saved":
                (words, want), *then = [start] + self.restore_words(n, os.path.join(self.folder, "c%d.cfg" % n))
                return Step("restore", n, words, want, then=then, saves=1, road="a configuration saved during a copy")
            how = self.rng.choice(["set offline", "failed", "missing"])
            leave = "%s set offline" % self.drive_words(n, src) if how == "set offline" else \
                "%s %d %s %d" % (FAULT, n, how, src["deviceId"])
            kind_of = "a redundant group" if rules.serves(a) else "a RAID 0"
            return Step("copy", n, start[0], SUCCESS, then=[(leave, SUCCESS)], takeover=({a["ref"]}, None),
                        road="a copy whose source leaves (%s, on %s)" % (how, kind_of))
        members = self.online_members(rules)
        if story == "mode" and rules.rebuilds_by_itself():
            pairs = [(m, d) for m in members if rules.serves(rules.arrays[rules.member_of[m["deviceId"]]])
                     for d in self.fitting_free(n, rules, rules.arrays[rules.member_of[m["deviceId"]]])]
            if not pairs:
                return None
            m, d = self.rng.choice(pairs)
            mode = self.rng.choice([x for x in (0, 1, 2) if x != rules.coercion_mode()])
            return Step("spare", n, "%s add hotsparedrive" % self.drive_words(n, d), SUCCESS,
                        then=[("/c%d set coercion=%d" % (n, mode), SUCCESS),
                              ("%s set offline" % self.drive_words(n, m), SUCCESS)],
                        takeover=({rules.member_of[m["deviceId"]]}, None), road="spare across a mode change")
        if story == "missing" and members and rules.save().success:
            # Most often a row its VDs cannot spare: they come back offline.
            spent = [m for m in members if any(rules.ld_state(ld, lost={m["deviceId"]}) == "OfLn"
                                               for ld in rules.lds_on(rules.member_of[m["deviceId"]]))]
            m = self.rng.choice(spent if spent and self.rng.random() < 0.6 else members)
            saved = os.path.join(self.folder, "c%d.cfg" % n)
            commands = [("%s set offline" % self.drive_words(n, m), SUCCESS),
                        ("%s set missing" % self.drive_words(n, m), SUCCESS)] + self.restore_words(n, saved)
            # Auto-rebuild off first, where a spare would take the row.
            if rules.rebuilds_by_itself() and rules.serves(rules.arrays[rules.member_of[m["deviceId"]]]):
                commands.insert(0, ("/c%d set autorebuild=off" % n, SUCCESS))
            (words, want), *then = commands
            return Step("restore", n, words, want, then=then, saves=len(commands) - 3,
                        road="missing rows saved and restored")
        if story == "emptied" and rules.save().success:
            emptied = self.emptied_arrays(rules)
            if not emptied:
                return None
            a = self.rng.choice(emptied)
            saved = os.path.join(self.folder, "c%d.cfg" % n)
            members = [rules.drives[row["deviceId"]] for row in a["drives"]]
            commands = [("%s set %s" % (self.drive_words(n, m), verb), SUCCESS) for m in members
                        for verb in ("offline", "missing")] + self.restore_words(n, saved)
            # No spare takes a row while the others go.
            if rules.rebuilds_by_itself():
                commands.insert(0, ("/c%d set autorebuild=off" % n, SUCCESS))
            (words, want), *then = commands
            return Step("restore", n, words, want, then=then, saves=len(commands) - 3,
                        road="an array of missing rows only saved and restored")
        if story == "recon":
            cells = [cell for cell in self.join_cells(n).get("fits", []) if cell[0] == "migrate"]
            if not cells:
                return None
            _, words, d, _ = self.rng.choice(cells)
            return Step("migrate", n, words % place(d), SUCCESS,
                        then=[("%s set offline" % self.drive_words(n, d), SUCCESS)],
                        road="an added drive set offline")
        return None

    def draw_copy_back(self, n):
        """A member of a redundant group that runs nothing fails and a spare stands in (auto-rebuild
        turned on and a free drive that fits made a spare first, where a row lacking its member would
        not take them); once rebuilt, the failed drive made good again takes the copy back (an
        automatic copyback); then either a rebuild starts in the group (another member set offline and
        rebuilt: the copy gives way and takes up again when the rebuild has ended) or a user stops the
        copy (it stays stopped)."""
        rules = self.rules(n)
        quiet = not rules.lacking()
        if not rules.copies_back() or not (quiet or rules.rebuilds_by_itself()):
            return None
        unit = COERCION.get(rules.coercion_mode(), 1)
        pairs = []
        for m in self.online_members(rules):
            ref = rules.member_of[m["deviceId"]]
            a = rules.arrays[ref]
            # The failed drive, free again, must be able to join its array once more; a spare that
            # fits stands in, and each one that may copies back (revertible).
            fits = [rules.spares[s["deviceId"]] for s in rules.drives.values()
                    if s["deviceId"] in rules.spares and rules.spare_fits(s, a)]
            made = [] if fits or not quiet else self.fitting_free(n, rules, a)[:1]
            if not rules.serves(a) or rules.group_runs(ref) or coerced(m["sizeBlocks"], unit) < a["sizeBlocks"] or \
                    not (fits or made) or not all(s.get("revertible") for s in fits):
                continue
            others = [o for o in self.online_members(rules) if o is not m and rules.member_of[o["deviceId"]] in
                      rules.group(ref)]
            pairs += [(m, o, made) for o in others]
        if not pairs:
            return None
        m, o, made = self.rng.choice(pairs)
        commands = [] if rules.rebuilds_by_itself() else [("/c%d set autorebuild=on" % n, SUCCESS)]
        commands += [("%s add hotsparedrive" % self.drive_words(n, d), SUCCESS) for d in made]
        commands += [("%s %d failed %d" % (FAULT, n, m["deviceId"]), SUCCESS), ("%s 86400" % LATER, SUCCESS),
                     ("%s set good" % self.drive_words(n, m), SUCCESS)]

        def source(state):
            """The drive that copies back onto the failed one (the failed one itself, which refuses the
            stop, when none does)."""
            return next((d for d in state["controllers"][n]["drives"]
                         if d.get("ops", {}).get("copyback", {}).get("target") == m["deviceId"]), m)

        if self.rng.random() < 0.5:
            commands += [("/c%d set autorebuild=off" % n, SUCCESS),
                         ("%s set offline" % self.drive_words(n, o), SUCCESS),
                         ("%s start rebuild" % self.drive_words(n, o), SUCCESS)]
            road = "an automatic copyback beside a rebuild in its group"
        else:
            commands.append((lambda state: "%s stop copyback" % self.drive_words(n, source(state)), SUCCESS))
            road = "an automatic copyback stopped by a user"
        (words, want), *then = commands
        step = Step("story", n, words, want, then=then, road=road)
        step.holds = m["deviceId"] if "stopped" in road else None
        return step

    DRAWS = [("add", 4), ("join", 7), ("migrate", 3), ("spare", 1), ("unspare", 1), ("state", 2), ("rebuild", 1),
             ("expand", 1), ("vd_op", 1.5), ("pause", 2), ("clock", 1), ("rate", 1), ("coercion", 2), ("foreign", 1),
             ("config", 2), ("flash", 1), ("autorebuild", 2), ("story", 3), ("copy_back", 2)]

    def draw(self):
        """The next step, on the controller of the last one more often than not; [what is wrong with
        that controller, read again first when the clock has moved since it was read]."""
        n = self.last if self.rng.random() < 0.7 else 1 - self.last
        self.last = n
        found = self.look(n, TIME_PASSES[n]) if n in self.stale else []
        # A drive smaller than a group is met only where the steps before left one (a coarser mode, a
        # smaller drive freed): then it is drawn more often.
        smaller = self.join_cells(n).get("smaller")
        if smaller and self.rng.random() < 0.5:
            return self.draw_join(n, {"smaller": smaller}), found
        # So is an offline member (auto-rebuild off, no spare that fits, a VD without redundancy):
        # set online, marked missing or rebuilt.
        rules = self.rules(n)
        offline = [d for d in rules.drives.values() if rules.member(d) and d["state"] == "offline"]
        if offline and self.rng.random() < 0.4:
            verb = self.rng.choice(["online", "missing", "rebuild"])
            rebuildable = [d for d in offline if rules.serves(rules.arrays[rules.member_of[d["deviceId"]]])]
            d = self.rng.choice(rebuildable if verb == "rebuild" and rebuildable and self.rng.random() < 0.8
                                else offline)
            if verb == "rebuild":
                return Step("rebuild", n, "%s start rebuild" % self.drive_words(n, d), rules.rebuild(d),
                            road="start rebuild"), found
            return self.state_step(n, d, verb), found
        # And a VD that a migration on its own drives or an expansion may take.
        step = self.draw_migrate(n, holds=True) if self.rng.random() < 0.12 else None
        step = step or (self.draw_expand(n, roomy_only=True) if self.rng.random() < 0.12 else None)
        if step is not None:
            return step, found
        while True:
            name = self.rng.choices([d for d, _ in self.DRAWS], [w for _, w in self.DRAWS])[0]
            step = getattr(self, "draw_" + name)(n)
            if step is not None:
                return step, found

    # --- the runs and what they show ---------------------------------------------------------

    def run(self, words):
        if words.startswith(FAULT):
            return self.lose(*words.split()[1:])
        if words.startswith(LATER):
            return self.later(int(words.split()[1]))
        t = time.time()
        r = sh.run(words.split() + ["J"], state_path=self.path)
        if os.environ.get("WALK_TIMES"):
            key = re.sub(r"/c\d+", "/cN", words.split(" file=")[0]) if " show" in words else "command"
            TIMES[key] = TIMES.get(key, 0) + time.time() - t
        return r

    def later(self, seconds):
        """The host clock moved on by `seconds`, read at the next packet (a show of /c0)."""
        with open(self.path) as f:
            state = json.load(f)
        state["simClock"]["nowMs"] += seconds * 1000
        sh.write_state(self.path, state)
        self.stale |= {0, 1}
        return sh.run(["/c0", "show", "J"], state_path=self.path)

    def lose(self, n, how, device_id):
        """A drive of controller `n` failed or pulled by a fault rule, at the next packet naming the
        controller (a show); the spent rule goes."""
        with open(self.path) as f:
            state = json.load(f)
        state["faults"] = [{"ctrl": int(n), "driveState": how, "drive": int(device_id), "count": 1}]
        sh.write_state(self.path, state)
        r = sh.run(["/c%s" % n, "show", "J"], state_path=self.path)
        with open(self.path) as f:
            state = json.load(f)
        state.pop("faults", None)
        sh.write_state(self.path, state)
        r._state_text, r._state = None, state
        return r

    def response(self, r):
        try:
            return r.json()["Controllers"][0].get("Response Data", {})
        except (ValueError, KeyError, IndexError, TypeError):
            return {}

    def refused_state(self, r):
        """The state file's refusal a read met, or the file gone."""
        if STATE_REFUSED.findall(r.stderr) or r.state is None:
            return ["the state no longer reads back: %s" % (STATE_REFUSED.findall(r.stderr) or "it does not parse")]
        return []

    def shows(self, n):
        """(the /cN/dall show all answer, what is wrong with the state file)."""
        r = self.run("/c%d/dall show all" % n)
        return self.response(r), self.refused_state(r)

    def drive_key(self, c):
        """What the drive reads depend on: the arrays, spares, VDs, drive states and the coercion mode."""
        return json.dumps([c.get("arrays"), c.get("spares"), [(ld["targetId"], ld["raid"], ld["spans"], ld.get("recon"))
                                                               for ld in c.get("logicalDrives", [])],
                           [(d["deviceId"], d["state"]) for d in c["drives"]], coercion_mode(c)])

    def read(self, n, progress=None, state=None):
        """Reads controller `n`: its groups and its drives, unless nothing they show changed since they
        were read last (`state`, the state a step left, at the moment of that read), then, when given,
        the `progress` read; (Reads, [what is wrong])."""
        last, found = self.reads.get(n), []
        if last is not None and n not in self.stale and state is not None and \
                self.drive_key(state["controllers"][n]) == last.key:
            self.state = state
            shown, drives, state = last.shown, last.drives, state["controllers"][n]
        else:
            r3 = self.run("/c%d/dall show all" % n)
            found = self.refused_state(r3)
            if found:
                return None, found
            self.state = r3.state
            shown, state = self.response(r3), r3.state["controllers"][n]
        if last is not None and self.drive_key(state) == last.key:
            drives = last.drives
        else:
            r1 = self.run("/c%d/eall/sall show all" % n)
            found += self.refused_state(r1)
            if found:
                return None, found
            drives, answer = {}, self.response(r1)
            for key, rows in answer.items():
                if key.endswith("Detailed Information") or not isinstance(rows, list) or not rows:
                    continue
                attrs = answer.get("%s - Detailed Information" % key, {}).get("%s Device attributes" % key, {})
                size = SECTORS.search(str(attrs.get("Coerced size", "")))
                drives[rows[0].get("EID:Slt")] = {"state": rows[0].get("State"), "dg": rows[0].get("DG"),
                                                  "coerced": int(size.group(1), 16) if size else None}
        answers = []
        if progress:
            last_run = self.run(progress)
            answers.append(self.response(last_run))
            found += self.refused_state(last_run)
            if found:
                return None, found
            self.state = last_run.state
        reads = Reads(drives, shown, state, answers)
        reads.key = self.drive_key(state)
        return reads, []

    # --- a step and its checks ---------------------------------------------------------------

    PROGRESS = ["/c%d/eall/sall show rebuild", "/c%d/vall show cc", "/c%d/vall show init"]

    def runs(self, step, words, want):
        """Runs one command of a step and judges its answer."""
        r = self.run(words)
        self.tally[tally_key(r)] += 1
        if os.environ.get("WALK_TRACE"):
            print("  %-70s %s (%s: %s, %s)" % (words, tally_key(r), step.road, want, want.why))
        wrong = judge(want, r)
        return r, (["`%s`: %s" % (words, wrong)] if wrong else []) + self.refused_state(r)

    def move_clock(self):
        """Moves the clock on now and then; whether it moved."""
        if self.rng.random() >= CLOCK_MOVES_PER_STEP:
            return False
        with open(self.path) as f:
            state = json.load(f)
        state["simClock"]["nowMs"] += self.rng.choice(CLOCK_MOVES) * 1000
        sh.write_state(self.path, state)
        # What a controller shows moves on with the clock where something runs or a schedule starts.
        self.stale |= {n for n in (0, 1) if runs_something(state["controllers"][n]) or
                       schedule_due(state["controllers"][n], state["simClock"]["nowMs"] // 1000)}
        return True

    def take(self, step, index):
        """Runs a step, moves the clock on and looks; [what is wrong]."""
        n = step.ctrl
        was_empty = not self.ctrl(n).get("arrays")
        found, snapshot, succeeded = [], None, True
        state = self.state
        for k, (words, want) in enumerate(step.commands):
            # A command drawn from what the ones before it left.
            words = words(state) if callable(words) else words
            r, wrong = self.runs(step, words, want)
            state = r.state if r.state is not None else state
            found += wrong
            if r.state is None or wrong:
                return found
            succeeded = answer_of(r)[0] == "Success"
            if not succeeded:
                break
            if k == step.saves:
                snapshot, refused = self.shows(n)
                snapshot = as_restored(snapshot, r.state["controllers"][n])
                found += refused
        whole = succeeded and k == len(step.commands) - 1
        self.road_counts[(step.road, "Success" if whole else "refused")] += 1
        if step.kind == "restore" and not step.then and succeeded and was_empty and n in self.saved:
            snapshot = self.saved[n].shown
        elif not whole:
            snapshot = None
        if step.kind == "clock" and succeeded:
            # Events logged from here on carry the clock as set.
            self.since[n] = len(r.state["controllers"][n].get("events", []))
        if getattr(step, "holds", None) is not None and whole:
            # The copy the user stopped: {its target: the events logged up to the stop}.
            self.held[n][step.holds] = len(state["controllers"][n].get("events", []))
        moved = step.kind not in ("save", "restore") and self.move_clock()
        found += self.look(n, step, self.PROGRESS[index % 3] % n if moved else None, r.state)
        if found:
            return found
        if whole and step.takeover is not None:
            found += takeover_violations("/c%d" % n, self.rules(n), *step.takeover)
        restored = self.reads[n].shown
        if snapshot is not None:
            again = regrown(self.ctrl(n))
            saved, now = configuration_shown(snapshot, again), configuration_shown(restored, again)
            for part in ("topology", "vds", "free"):
                if saved[part] != now[part]:
                    found.append("/c%d restored %s %s, saved %s" % (n, part, now[part], saved[part]))
        c = self.ctrl(n)
        if step.kind == "save" and succeeded:
            self.saved[n] = Reads({}, as_restored(self.reads[n].shown, c), c, [])
        elif step.saves is not None and whole:
            self.saved[n] = Reads({}, snapshot, c, [])
        if step.kind == "flash" and succeeded:
            self.pending[n] = step.package
        if step.kind == "restart" and succeeded and self.pending[n]:
            self.running[n], self.pending[n] = self.pending[n], None
            if c["profile"].get("firmwarePackage") != self.running[n]:
                found.append("/c%d runs package %s after the restart, %s was flashed" % (
                    n, c["profile"].get("firmwarePackage"), self.running[n]))
        return found

    def look(self, n, step, progress=None, state=None):
        """Reads controller `n` after `step` (the clock's own move is a step too; `state`: the state the
        step left) and checks what it shows; [what is wrong]."""
        where, before = "/c%d" % n, self.reads.get(n)
        reads, found = self.read(n, progress, state)
        if reads is None:
            return found
        self.stale.discard(n)
        c = self.ctrl(n)
        found += violations(self.state)
        found += drive_state_violations(where, c) + member_violations(where, c)
        found += event_violations(where, c.get("events", []), self.since[n])
        found += group_violations(where, reads.drives, reads.topology)
        # A restore makes its drives join again.
        rejoined = before is None or step.kind == "restore" or step.then
        found += size_violations(where, reads.drive_state, reads.drives,
                                 None if rejoined else (before.drive_state, before.drives))
        found += group_size_violations(where, reads.shown)
        if before is not None:
            restored = step.kind == "restore" or step.words.endswith("/fall import")
            found += joiner_violations(where, before.drive_state, reads.drive_state, self.admitted[n], restored)
            found += capacity_violations(where, before.sizes, reads.sizes, step)
            # A VD shows the size it had until its reconstruction ends.
            for ld in c.get("logicalDrives", []):
                target = ld["targetId"]
                if not ld.get("recon"):
                    self.recon_sizes[n].pop(target, None)
                    continue
                was = self.recon_sizes[n].setdefault(target, before.sizes.get(target))
                if was is not None and reads.sizes.get(target) not in (was, None):
                    found.append("%s VD %d of %d KB when its reconstruction started shows %d KB" % (
                        where, target, was, reads.sizes[target]))
        rules = Controller(c)
        found += vd_state_violations(where, rules, reads.shown)
        found += operation_violations(where, rules) + copyback_waits(where, rules)
        found += held_copy_violations(where, c, self.held[n])
        if before is not None:
            # A reconstruction that ended lies on the rows it added: a spare takes one that lacks its drive.
            running = {ld["targetId"] for ld in c.get("logicalDrives", []) if ld.get("recon")}
            added = {i for ld in before.drive_state.get("logicalDrives", []) if ld.get("recon", {}).get("op") == 1
                     and ld["targetId"] not in running for i in ld["recon"].get("drives", [])}
            if added:
                found += takeover_violations(where, rules, None, None, added)
        ops = operations(where, c, reads.answers)
        found += moves_back(self.ops.get(n, {}), ops, self.rate_changed)
        self.ops[n], self.rate_changed = ops, False
        for d in reads.drive_state["drives"]:
            if d["state"] in ("unconfiguredGood", "hotSpare") and reads.drives.get(place(d), {}).get("coerced"):
                self.admitted[n][d["deviceId"]] = reads.drives[place(d)]["coerced"]
        self.reads[n] = reads
        return found

# --- what no controller shows ----------------------------------------------------------------
# --- what no controller shows ----------------------------------------------------------------


def drive_state_violations(where, c):
    """Drive states that disagree with the arrays and spares of `c`."""
    found = []
    members = members_of(c)
    spares = {s["deviceId"] for s in c.get("spares", [])}
    for ld in c.get("logicalDrives", []):
        for n in ld.get("recon", {}).get("drives", []):
            if n not in members:
                found.append("%s drive %d, added by a migration, is in no array" % (where, n))
    for d in c["drives"]:
        at = "%s drive %d (%s) %s" % (where, d["deviceId"], place(d), d["state"])
        if d["deviceId"] in members and d["state"] in ("unconfiguredGood", "unconfiguredBad", "hotSpare"):
            found.append(at + ", a member of an array")
        if d["deviceId"] not in members and d["state"] in ("online", "offline", "rebuild"):
            found.append(at + ", in no array")
        if (d["state"] == "hotSpare") != (d["deviceId"] in spares):
            found.append(at + (", in the spare list" if d["deviceId"] in spares else ", not in the spare list"))
        # A copy runs from an online member onto a drive in copyback, and only so.
        copy = d.get("ops", {}).get("copyback")
        if copy is not None and (d["deviceId"] not in members or d["state"] != "online"):
            found.append(at + ", copying to drive %s though no online member" % copy.get("target"))
        if d["state"] == "copyback" and not any(o.get("ops", {}).get("copyback", {}).get("target") == d["deviceId"]
                                                for o in c["drives"]):
            found.append(at + ", no copy runs onto it")
    return found


def member_violations(where, c):
    """Arrays of `c` that mix drives of another medium, interface or sector size, or take a drive of a
    foreign configuration; spanned VDs of spans of unequal drive counts or under reconstruction;
    dedicated spares for an array without redundancy, smaller than its drives or of another kind."""
    found = []
    drives = {d["deviceId"]: d for d in c["drives"]}
    foreign = foreign_of(c)
    arrays = {a["ref"]: a for a in c.get("arrays", [])}
    kinds = {}
    for ref, a in arrays.items():
        members = [drives[row["deviceId"]] for row in a["drives"] if row.get("deviceId") in drives]
        kinds[ref] = {kind(d) for d in members}
        if len(kinds[ref]) > 1:
            found.append("%s array %d mixes %s" % (where, ref, sorted(kinds[ref])))
        for d in members:
            if d["deviceId"] in foreign:
                found.append("%s array %d holds drive %d of a foreign configuration" % (where, ref, d["deviceId"]))
    level = {}
    for ld in c.get("logicalDrives", []):
        spans = ld["spans"]
        for span in spans:
            level[span["array"]] = ld["raid"]["primary"]
        counts = {len(arrays[sp["array"]]["drives"]) for sp in spans if sp["array"] in arrays}
        if len(counts) > 1:
            found.append("%s VD %d has spans of %s drives" % (where, ld["targetId"], sorted(counts)))
        if len(spans) > 1 and ld.get("recon"):
            found.append("%s VD %d of %d spans is reconstructed" % (where, ld["targetId"], len(spans)))
    for sp in c.get("spares", []):
        d = drives.get(sp["deviceId"])
        for ref in sp.get("dedicatedTo", []):
            if ref not in arrays or d is None:
                continue
            if level.get(ref) == 0:
                found.append("%s spare %d dedicated to array %d without redundancy" % (where, sp["deviceId"], ref))
            if d["sizeBlocks"] < arrays[ref]["sizeBlocks"]:
                found.append("%s spare %d smaller than array %d's drives" % (where, sp["deviceId"], ref))
            if kinds.get(ref) and kind(d) not in kinds[ref]:
                found.append("%s spare %d of %s for array %d of %s" % (where, sp["deviceId"], kind(d), ref,
                                                                      sorted(kinds[ref])))
    return found


def kept_sizes(c):
    """{device id: (its role, the size the configuration keeps for it or None)}: a member's role its
    array, a spare's "spare"."""
    kept = {row["deviceId"]: (a["ref"], row.get("coercedBlocks")) for a in c.get("arrays", []) for row in a["drives"]
            if "deviceId" in row}
    kept.update((s["deviceId"], ("spare", s.get("coercedBlocks"))) for s in c.get("spares", []))
    return kept


def size_violations(where, c, drives, before=None):
    """Drives whose coerced size, as `drives` (the drive reads) show it, is not the one they hold: a
    member or a spare the size it joined the configuration with (a member no smaller than its array's
    size per drive, neither above the drive's own size); without one kept, as an older state holds
    them, a member its array's size per drive (its whole size when larger than that by the unit the
    size was coerced to or more: a larger drive that replaced a member) and a spare, as any other drive,
    its size coerced by today's mode. With `before` ((state, drive reads) of the last look, a step
    between that joins nothing anew), a drive that stayed in its array or a spare shows what it showed."""
    found = []
    arrays = {a["ref"]: a for a in c.get("arrays", [])}
    kept, mode = kept_sizes(c), coercion_mode(c)
    was = kept_sizes(before[0]) if before is not None else {}
    for d in c["drives"]:
        got, raw = drives.get(place(d), {}).get("coerced"), d["sizeBlocks"]
        at = "%s drive %d (%s) of %d blocks shows %s" % (where, d["deviceId"], place(d), raw, got)
        role, size = kept.get(d["deviceId"], (None, None))
        if role is not None and was.get(d["deviceId"], (None,))[0] == role:
            shown = before[1].get(place(d), {}).get("coerced")
            if shown is not None and got != shown:
                found.append("%s, %s when it was read before, in the same role" % (at, shown))
        if size is not None:
            low = min(raw, arrays[role]["sizeBlocks"]) if role != "spare" else 0
            if got != min(size, raw) or not low <= got <= raw:
                found.append("%s, joined with %d%s" % (at, size, "" if role == "spare" else
                                                      ", a member of array %d of %d blocks per drive" % (
                                                          role, arrays[role]["sizeBlocks"])))
        elif role not in (None, "spare"):
            per_drive = arrays[role]["sizeBlocks"]
            unit = next((u for u in (COERCION[2], COERCION[1]) if per_drive % u == 0), 2048)
            want = raw if coerced(raw, unit) > per_drive else per_drive
            if got != min(want, raw):
                found.append("%s, a member of array %d of %d blocks per drive" % (at, role, per_drive))
        elif got != coerced(raw, COERCION.get(mode, 1)):
            found.append("%s, coercion mode %d gives %d" % (at, mode, coerced(raw, COERCION.get(mode, 1))))
    return found


def vd_state_violations(where, rules, shown):
    """VDs whose state in the VD list is not the one their rows leave them in."""
    lds = {ld["targetId"]: ld for ld in rules.lds}
    found = []
    for v in shown.get("VD LIST", []):
        target = int(v["DG/VD"].split("/")[1])
        if target in lds and v.get("State") != rules.ld_state(lds[target]):
            found.append("%s VD %d is %s, its rows leave it %s" % (where, target, v.get("State"),
                                                                  rules.ld_state(lds[target])))
    return found


def operation_violations(where, rules):
    """Operations that run beside what they may not run beside, in one drive group or on one VD: a
    copy beside a rebuild, a reconstruction beside any other operation, an initialization or an erase
    beside a rebuild or a copy; a second operation of one VD; a check or a background initialization on
    a VD that is not optimal, an initialization, an erase or a reconstruction running on an offline
    one; a copy in a group that holds an offline VD."""
    found = []
    for ref in sorted(rules.arrays):
        if ref != min(rules.group(ref)):
            continue
        at = "%s DG of array %d" % (where, ref)
        runs, lds = rules.group_runs(ref), rules.lds_on_group(ref)
        found += ["%s runs %s beside %s" % (at, a, b) for a, b in
                  [("copy", "rebuild"), ("init", "rebuild"), ("init", "copy"), ("recon", "rebuild"), ("recon", "copy")]
                  if {a, b} <= runs]
        if "recon" in runs and sum(1 for ld in lds if ld.get("recon") or any(rules.ops(ld))) > 1:
            found.append("%s reconstructs beside another VD's operation" % at)
        if "copy" in runs and any(rules.ld_state(ld) == "OfLn" for ld in lds):
            found.append("%s copies beside an offline VD" % at)
        for ld in lds:
            active, paused = rules.ops(ld)
            names = [OP_NAMES[bit] for bit in sorted(OP_NAMES) if (active | paused) & bit]
            state = rules.ld_state(ld)
            if len(names) > 1:
                found.append("%s VD %d runs %s at once" % (where, ld["targetId"], names))
            if (active | paused) & (CC | BGI) and state != "Optl" or \
                    (active | paused) & (FGI | ERASE | RECON) and state == "OfLn":
                found.append("%s VD %d runs %s though %s" % (where, ld["targetId"], names, state))
    return found


def copyback_waits(where, rules):
    """Spares that stood in for a member and are online beside a replacement in the old slot that may join
    their array, on a controller that copies back, in a group that runs nothing a copy may not start
    beside and holds no offline VD, with no copy running: an automatic copyback waits for nothing."""
    if not rules.copies_back():
        return []
    found = []
    for s in rules.drives.values():
        back, ref = s.get("revertTo"), rules.member_of.get(s["deviceId"])
        if not back or ref is None or s["state"] != "online" or s.get("ops", {}).get("copyback") or \
                rules.group_refuses(ref, "copy") or any(rules.ld_state(ld) == "OfLn" for ld in rules.lds_on_group(ref)):
            continue
        for d in rules.drives.values():
            if (d.get("enclosure"), d["slot"]) != (back.get("enclosure"), back.get("slot")) or \
                    d["deviceId"] == back.get("deviceId") and not back.get("replaced") or \
                    rules.join_status(rules.arrays[ref], d) is not None:
                continue
            found.append("%s spare %d (%s) that stood in does not copy back to %s" % (
                where, s["deviceId"], place(s), place(d)))
    return found


def held_copy_violations(where, c, held):
    """Copies back that a user stopped and that started again by themselves while nothing replaced the
    drive they copied onto; `held` forgets one once the drive may be replaced anew (it went bad, and
    made good again it counts as a replacement) or no spare that stood in names it any more."""
    found = []
    drives = {d["deviceId"]: d for d in c["drives"]}
    for target, since in list(held.items()):
        if target not in drives or drives[target]["state"] == "unconfiguredBad" or \
                not any((d.get("revertTo") or {}).get("deviceId") == target for d in c["drives"]):
            del held[target]
            continue
        name = "on PD %02x(e%d/s%d) from" % (target, drives[target]["enclosure"], drives[target]["slot"])
        found += ["%s the copy a user stopped started again: %s" % (where, e["description"])
                  for e in c.get("events", [])[since:] if e["code"] == 281 and name in e["description"]]
    return found


def takeover_violations(where, rules, refs, spares, drives=None):
    """Rows (of the arrays `refs`, or holding `drives`) that lack their member beside a hot spare (of
    `spares`) that fits them, where the firmware takes one by itself."""
    if not rules.rebuilds_by_itself():
        return []
    return ["%s array %d row %d lacks its member beside hot spare %d (%s), which fits it" % (
        where, ref, row, sid, place(rules.drives[sid])) for ref, row, sid in rules.idle_beside(refs, spares, drives)]


def joiner_violations(where, before, after, admitted, restored):
    """Drives that joined an array between `before` and `after` (controller states) though their
    coerced size when they last stood free (`admitted`; their whole size for a `restored` or imported
    configuration, which gives the size per drive it was saved with) was less than its size per drive."""
    found = []
    was = members_of(before)
    arrays = {a["ref"]: a for a in after.get("arrays", [])}
    for d in after["drives"]:
        ref = members_of(after).get(d["deviceId"])
        if ref is None or was.get(d["deviceId"]) == ref:
            continue
        had = d["sizeBlocks"] if restored else admitted.get(d["deviceId"], d["sizeBlocks"])
        if had < arrays[ref]["sizeBlocks"]:
            found.append("%s drive %d (%s) of %d blocks joined array %d of %d blocks per drive" % (
                where, d["deviceId"], place(d), had, ref, arrays[ref]["sizeBlocks"]))
    return found


def capacity_violations(where, before, after, step):
    """VDs whose capacity (`before` and `after`: {target id: the least KB the size shown stands for})
    fell or that are gone, but by their delete, a clear, a restore or an import. A size is shown cut,
    never rounded up: a smaller one shown is a smaller VD."""
    if step.kind in ("clear", "restore") or step.words.endswith("/fall import"):
        return []
    deleted = re.match(r"/c\d+/v(\d+) del", step.words)
    found = []
    for target, kb in before.items():
        if deleted and int(deleted.group(1)) == target:
            continue
        if target not in after:
            found.append("%s VD %d of %d KB is gone" % (where, target, kb))
        elif after[target] < kb:
            found.append("%s VD %d of %d KB holds %d" % (where, target, kb, after[target]))
    return found


def group_size_violations(where, shown):
    """Drive groups whose size, as the topology shows it, is not their VDs' and their free space's, to
    the precision the sizes are shown at (all from one answer, one moment)."""
    found = []
    for row in shown.get("TOPOLOGY", []):
        if row.get("Arr") != "-" or row.get("Type") == "DRIVE":
            continue
        dg, size = row["DG"], size_range(row.get("Size"))
        low = high = 0
        parts = []
        for vd in shown.get("VD LIST", []):
            group, target = (int(x) for x in vd["DG/VD"].split("/"))
            if group == dg:
                part = size_range(vd["Size"])
                low, high = low + part[0], high + part[1] - 1
                parts.append("VD %d %s" % (target, vd["Size"]))
        for free in shown.get("FREE SPACE DETAILS", []):
            if free["DG"] == dg:
                part = size_range(free["Size"])
                low, high = low + part[0], high + part[1] - 1
                parts.append("free %s" % free["Size"])
        if size is None or high < size[0] or low >= size[1]:
            found.append("%s DG %d of %s holds %s" % (where, dg, row.get("Size"), " + ".join(parts) or "nothing"))
    return found


def group_violations(where, drives, topology):
    """Drives whose DG in the drive reads is not the one the topology gives them."""
    by_place = {}
    for row in topology:
        if row.get("Type") == "DRIVE" and row.get("Arr") != "-":
            by_place[row["EID:Slot"]] = row["DG"]
    found = []
    for at, d in sorted(drives.items()):
        want = by_place.get(at, "-")
        if d["dg"] != want and (isinstance(d["dg"], int) or want != "-"):
            found.append("%s %s: DG %s in the drive list, %s in the topology" % (where, at, d["dg"], want))
    return found


def configuration_shown(shown, regrown=()):
    """What a configuration shows, but for the states of its drives: the topology's rows, the VDs and
    the free space; the rows of the drives `regrown` without their size."""
    rows = [(r.get("DG"), r.get("Arr"), r.get("Row"), r.get("EID:Slot"), r.get("Type"),
             None if r.get("EID:Slot") in regrown and r.get("Type") == "DRIVE" else r.get("Size"), r.get("PDC"))
            for r in shown.get("TOPOLOGY", [])]
    vds = [(v.get("DG/VD"), v.get("TYPE"), v.get("State"), v.get("Size"), v.get("Name"), v.get("Cache"),
            v.get("Access")) for v in shown.get("VD LIST", [])]
    free = [(f.get("DG"), f.get("AftrVD"), f.get("Size")) for f in shown.get("FREE SPACE DETAILS", [])]
    return {"topology": rows, "vds": vds, "free": free}


def without_copy_targets(shown, c):
    """What a configuration saved now restores: `shown` with the copies' targets as they were before
    the copy: the rows of a target that was no spare gone (a restore gives it back free), those of a
    spare where its own role shows it (a hot spare row of each group it is dedicated to, or of none
    for a global one, among the spare rows in the order of the spares)."""
    spares = [s["deviceId"] for s in c.get("spares", [])]
    dedicated = {s["deviceId"]: s.get("dedicatedTo", []) for s in c.get("spares", [])}
    targets = {place(d): d["deviceId"] for d in c["drives"] if d["state"] == "copyback"}
    rows = shown.get("TOPOLOGY", [])
    kept = [row for row in rows if row.get("EID:Slot") not in targets]
    places = {d["deviceId"]: place(d) for d in c["drives"]}
    group_of = {}
    for a in c.get("arrays", []):
        members = {places.get(row.get("deviceId")) for row in a["drives"]}
        group_of.update({a["ref"]: row["DG"] for row in kept if row.get("Arr") != "-" and row.get("EID:Slot") in members})

    def spare_row(row):
        return row.get("Arr") == "-" and row.get("Type") == "DRIVE"

    for at, device_id in sorted(targets.items(), key=lambda t: spares.index(t[1]) if t[1] in spares else 0):
        if device_id not in spares:
            continue
        was = next(row for row in rows if row.get("EID:Slot") == at)
        groups = sorted({group_of[ref] for ref in dedicated[device_id] if ref in group_of}) \
            if dedicated[device_id] else ["-"]
        for group in groups:
            # After the group's rows and the rows of the spares before it in the list.
            after = [k for k, row in enumerate(kept) if row.get("DG") == group and not (
                spare_row(row) and row.get("DID") in spares and spares.index(row["DID"]) > spares.index(device_id))]
            if not after:
                after = [k for k, row in enumerate(kept) if row.get("DG") != "-"]
            kept.insert(after[-1] + 1 if after else 0, dict(was, DG=group, State="DHS" if group != "-" else "GHS"))
    restored = dict(shown)
    restored["TOPOLOGY"] = kept
    return restored


def as_restored(shown, c):
    """What a configuration saved now restores: `shown` with the copies' targets as they were before
    the copy (`without_copy_targets`), and a VD under reconstruction in the state the rows it started
    from give it (the configuration holds that layout, the added drives in no group)."""
    kept = without_copy_targets(shown, c)
    before = json.loads(json.dumps(c))
    for ld in before.get("logicalDrives", []):
        recon = ld.pop("recon", None)
        if recon and "rows" in recon:
            a = next(a for a in before["arrays"] if a["ref"] == ld["spans"][0]["array"])
            a["drives"] = a["drives"][:recon["rows"]]
    rules = Controller(before)
    states = {ld["targetId"]: rules.ld_state(ld) for ld in rules.lds
              if any(l["targetId"] == ld["targetId"] and l.get("recon") for l in c.get("logicalDrives", []))}
    kept["VD LIST"] = [dict(v, State=states.get(int(v["DG/VD"].split("/")[1]), v.get("State")))
                       for v in shown.get("VD LIST", [])]
    return kept


def regrown(c):
    """Drives a restored configuration sizes anew: members larger than their array's size per drive by
    a coercion unit, which join with the size the coercion mode gives them then, and spares, whose size
    is the mode's then raised to the size per drive of an array they may serve."""
    drives = {d["deviceId"]: d for d in c["drives"]}
    unit = COERCION.get(coercion_mode(c), 1)
    arrays = c.get("arrays", [])
    found = {place(drives[row["deviceId"]]) for a in arrays for row in a["drives"]
             if row.get("deviceId") in drives and row.get("coercedBlocks", 0) > a["sizeBlocks"] and
             row["coercedBlocks"] == coerced(drives[row["deviceId"]]["sizeBlocks"], unit)}
    for s in c.get("spares", []):
        d = drives.get(s["deviceId"])
        serves = [a["sizeBlocks"] for a in arrays if a["ref"] in s.get("dedicatedTo", [a["ref"]])]
        if d is not None and s.get("coercedBlocks") in [coerced(d["sizeBlocks"], unit)] + serves:
            found.add(place(d))
    return found


def moves_back(before, after, rate_changed):
    """Operations of the same start whose progress fell, or whose time left grew on unchanged rates."""
    found = []
    for key, (started, progress, left) in after.items():
        if key in before and before[key][0] == started:
            if progress < before[key][1]:
                found.append("%s: progress %d after %d" % (key, progress, before[key][1]))
            if left is not None and before[key][2] is not None and not rate_changed and left > before[key][2]:
                found.append("%s: %d minutes left after %d" % (key, left, before[key][2]))
    return found


def operations(where, c, answers):
    """{operation: (its start, progress, minutes left or None)} of the LDs and drives of `c`, with the time
    left the reads gave."""
    ops = {}
    for ld in c.get("logicalDrives", []):
        progress = ld.get("progress", {})
        for name, timing in progress.get("timing", {}).items():
            ops["%s VD %d %s" % (where, ld["targetId"], name)] = (timing.get("startedAt"), progress.get(name, 0), None)
    for d in c["drives"]:
        for name, op in d.get("ops", {}).items():
            ops["%s PD %d %s" % (where, d["deviceId"], name)] = (op.get("timing", {}).get("startedAt"),
                                                                 op.get("progress", 0), None)
    for doc in answers:
        for row in doc.get("VD Operation Status", []) if isinstance(doc, dict) else []:
            match = re.match(r"(\d+) Minutes", str(row.get("Estimated Time Left", "")))
            key = "%s VD %s %s" % (where, row.get("VD"), str(row.get("Operation", "")).lower())
            if match and key in ops:
                ops[key] = ops[key][:2] + (int(match.group(1)),)
    return ops


def event_violations(where, events, since):
    """Events logged from index `since` on whose time stamps go back (times since boot left out)."""
    stamps = [e["timeStamp"] for e in events[since:] if e["timeStamp"] < 0xFF000000]
    return ["%s event time %d after %d" % (where, b, a) for a, b in zip(stamps, stamps[1:]) if b < a]


class Walk(e2ecase.Case):
    shards = 18

    @e2ecase.cases(SEEDS, key=lambda seed: "seed_%d" % seed)
    def test_a_seeded_walk_is_answered_and_kept_as_a_controller_would(self, seed):
        walker = Walker(self, seed)
        found = walker.start()
        self.expect("the built-in host", found, [])
        for index in range(STEPS if not found else 0):
            step, found = walker.draw()
            if found:
                self.fail_case("seed %d before step %d, the clock moving on:\n  %s" % (seed, index, "\n  ".join(found)))
                break
            found = walker.take(step, index)
            if found:
                self.fail_case("seed %d step %d `%s`:\n  %s" % (seed, index, step.words, "\n  ".join(found)))
                break
        print("seed %d: %s" % (seed, dict(walker.tally.most_common())))
        print("seed %d roads: %s" % (seed, json.dumps(sorted("%s|%s|%d" % (road, end, k)
                                                           for (road, end), k in walker.road_counts.items()))))
        if TIMES:
            print(TIMES)


if __name__ == "__main__":
    e2ecase.main()
