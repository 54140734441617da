"""What a RAID controller answers the seeded walk's commands, worked out from its state before the
command: Success, the firmware's status with its text, or the program's own refusal when it looks
first (a drive's or VD's allowed operations, a guard of its own); and what the firmware does by itself
afterwards (a hot spare standing in for a member that left)."""

import os
import re

# Blocks of 512 bytes each coercion mode rounds a drive down to (0: none).
COERCION = {0: 1, 1: 262144, 2: 2097152}
GB = 2097152

FW_TABLE = os.path.join(os.environ.get("RAV_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..")),
                        "access", "FwStatusTable.cpp")

IN_USE, NO_DEVICE, NOT_ENOUGH, LEVEL, ATTRIBUTES, BAD_ARGUMENT, WRONG_STATE = 11, 12, 13, 30, 38, 3, 50
# LD operation bits of the progress record.
CC, BGI, FGI, RECON, ERASE = 0x01, 0x02, 0x04, 0x08, 0x10
# One operation at a time: a background initialization is one too.
BUSY = CC | BGI | FGI | RECON | ERASE
OP_NAMES = {CC: "cc", BGI: "bgi", FGI: "fgi", RECON: "recon", ERASE: "erase"}

# What a start may not run beside in its drive group (an array and every array an LD on it spans):
# what runs or is paused there, by kind ("other op", "other recon": of an LD but the start's own).
GROUP_TABLE = {"recon": {"rebuild", "copy", "other op", "other recon"},
               "init": {"rebuild", "copy", "other recon"},
               "rebuild": {"recon", "init"},
               "copy": {"rebuild", "recon", "init"}}

REBUILDING = "Rebuild is going on. Please save config later"
NOT_ALLOWED = "Operation not allowed."


def firmware_wordings():
    """{status: (text, OEM text)} of the program's firmware status table."""
    with open(FW_TABLE) as f:
        text = f.read()
    return {int(code): (plain, oem or plain)
            for code, plain, oem in re.findall(r'\{(\d+), "([^"]*)"(?:, "([^"]*)")?', text)}


FW = firmware_wordings()


class Answer:
    """What a command must answer: Success (no texts), or a refusal carrying one of `texts` (and, for
    the firmware's, its status `code` in the rows that give one); `why` says what calls for it."""

    def __init__(self, texts=(), code=None, why=""):
        self.texts, self.code, self.why = set(texts), code, why

    @property
    def success(self):
        return not self.texts

    def __repr__(self):
        return "Success" if self.success else "%s%s" % (sorted(self.texts), "" if self.code is None else
                                                         " (status %d)" % self.code)


SUCCESS = Answer(why="nothing refuses it")


def data_drives(level, drives):
    """Drives' worth of data a span of `drives` drives holds at primary level `level`."""
    return {0: drives, 1: drives // 2, 0x11: drives // 2, 5: drives - 1, 6: drives - 2}.get(level, 0)


def tolerated(level, drives):
    """Members a span of `drives` drives at `level` may lack and still hold its data."""
    return {1: max(drives - 1, 0), 0x11: max(drives - 1, 0), 5: 1, 6: 2}.get(level, 0)


def rows_state(level, rows, gone):
    """0 offline, 1 partially degraded, 2 degraded, 3 optimal: a span of `rows` rows at `level` with
    `gone` of them lacking their member."""
    return 0 if gone > tolerated(level, rows) else (1 if level == 6 and gone == 1 else 2) if gone else 3


def least_drives(level):
    return {0: 1, 1: 2, 5: 3, 6: 4}.get(level, 0)


def kind(d):
    """What a drive must share with the members of an array it joins."""
    return d["media"], d["interface"], d.get("blockSize", 512)


def place(d):
    return "%d:%d" % (d["enclosure"], d["slot"])


class Controller:
    """One controller of a state file, indexed for the rules below."""

    def __init__(self, c):
        self.c = c
        self.oem = c.get("oemId") == 3
        self.drives = {d["deviceId"]: d for d in c["drives"]}
        self.arrays = {a["ref"]: a for a in c.get("arrays", [])}
        self.lds = c.get("logicalDrives", [])
        self.spares = {s["deviceId"]: s for s in c.get("spares", [])}
        self.member_of = {row["deviceId"]: ref for ref, a in self.arrays.items() for row in a["drives"]
                          if "deviceId" in row}
        self.foreign = {row["deviceId"] for f in c.get("foreignConfigs", []) for a in f.get("arrays", [])
                        for row in a["drives"] if "deviceId" in row}
        self.exposed = {span["array"] for ld in self.lds if ld.get("flashVd") for span in ld["spans"]}
        self.named = {i for ld in self.lds for i in ld.get("recon", {}).get("drives", [])}

    # --- words ---------------------------------------------------------------------------------

    def own(self, text, oem_text=None, why=""):
        """The program's own refusal, in this controller's terminology."""
        return Answer({oem_text if self.oem and oem_text else text}, why=why)

    def fw(self, code, why=""):
        """The firmware's refusal with `code`, as the program words it here."""
        return Answer({FW[code][1 if self.oem else 0]}, code, why)

    # --- what the state says -------------------------------------------------------------------

    def prop(self, byte):
        return int(self.c["profile"]["properties"][2 * byte:2 * byte + 2], 16)

    def coercion_mode(self):
        return self.prop(17)

    def rebuilds_by_itself(self):
        return self.prop(19) == 0

    def copies_back(self):
        """Copyback on: a spare that stood in copies back to a replacement in the old slot."""
        return self.prop(32) & 0x01 == 0

    def member(self, d):
        """In an array's row, and not the drive of an LD shown as a JBOD (the JBOD it is shown as)."""
        ref = self.member_of.get(d["deviceId"])
        return ref is not None and ref not in self.exposed

    def epd(self, d):
        return self.member_of.get(d["deviceId"]) in self.exposed

    def lds_on(self, ref):
        return [ld for ld in self.lds if any(span["array"] == ref for span in ld["spans"])]

    def array_of(self, ld, span=0):
        return self.arrays.get(ld["spans"][span]["array"]) if ld["spans"] else None

    def lacks(self, row, lost=()):
        """Whether an array row has no member its data is on: missing, or a drive offline, failed or
        rebuilding (or one of `lost`)."""
        d = self.drives.get(row.get("deviceId"))
        return d is None or row.get("missing") or d["state"] in ("offline", "failed", "rebuild") or \
            d["deviceId"] in lost

    def data_rows(self, ld, a, first):
        """The rows an LD's data lies on: a reconstruction's added rows count from its end."""
        rows = len(a["drives"])
        recon = ld.get("recon", {})
        return min(rows, recon["rows"]) if first and "rows" in recon else rows

    def ld_state(self, ld, lost=()):
        """"Optl", "Pdgd", "Dgrd" or "OfLn", as the LD's rows leave it (without the drives `lost`)."""
        level, worst = ld["raid"]["primary"], 3
        for i, span in enumerate(ld["spans"]):
            a = self.arrays.get(span["array"])
            if a is None:
                return "OfLn"
            rows = self.data_rows(ld, a, i == 0)
            gone = sum(1 for row in a["drives"][:rows] if self.lacks(row, lost))
            worst = min(worst, rows_state(level, rows, gone))
            # Part of the data already lies on the rows a reconstruction adds, in its new layout over
            # every row.
            everywhere = gone + sum(1 for row in a["drives"][rows:] if self.lacks(row, lost))
            if everywhere != gone:
                worst = min(worst, rows_state(ld["recon"].get("newPrl", level), len(a["drives"]), everywhere))
        return ["OfLn", "Pdgd", "Dgrd", "Optl"][worst]

    def ops(self, ld):
        """(active, paused) operation bits of an LD, but those that ended and still report complete."""
        p = ld.get("progress", {})
        done = sum(bit for bit, name in OP_NAMES.items() if "doneAt" in p.get("timing", {}).get(name, {}))
        return p.get("activeOps", 0) & ~done, p.get("pausedOps", 0) & ~done

    def group(self, ref):
        """The array refs of the drive group holding array `ref`: it and every array an LD on it spans."""
        refs = {ref}
        while True:
            more = {span["array"] for ld in self.lds if any(sp["array"] in refs for sp in ld["spans"])
                    for span in ld["spans"]}
            if more <= refs:
                return refs
            refs |= more

    def lds_on_group(self, ref):
        refs = self.group(ref)
        return [ld for ld in self.lds if any(span["array"] in refs for span in ld["spans"])]

    def group_runs(self, ref, own=None):
        """What runs or is paused in the group of array `ref`: "rebuild", "copy", "recon" (also one stopped
        with its offline VD), "init" (a full initialization or an erase), and "other op", "other recon" of
        the LDs but `own`."""
        refs, found = self.group(ref), set()
        for r in refs:
            for row in self.arrays.get(r, {}).get("drives", []):
                d = self.drives.get(row.get("deviceId"))
                if d is not None and d["state"] == "rebuild":
                    found.add("rebuild")
                if d is not None and "copyback" in d.get("ops", {}):
                    found.add("copy")
        for ld in self.lds:
            if not any(span["array"] in refs for span in ld["spans"]):
                continue
            active, paused = self.ops(ld)
            running = (active | paused) & BUSY
            recon = bool(ld.get("recon")) or bool(running & RECON)
            if recon:
                found.add("recon")
            if running & (FGI | ERASE):
                found.add("init")
            if ld is not own:
                found |= ({"other op"} if running else set()) | ({"other recon"} if recon else set())
        return found

    def group_refuses(self, ref, start, own=None):
        """Whether the group of array `ref` runs what a start of `start` ("recon", "init", "rebuild",
        "copy") may not run beside."""
        return bool(self.group_runs(ref, own) & GROUP_TABLE[start])

    def may_reconstruct(self, ld):
        """Neither migrated nor expanded but alone on its array, of one span, optimal and idle."""
        active, paused = self.ops(ld)
        return not (active | paused) & BUSY and self.ld_state(ld) == "Optl" and len(ld["spans"]) == 1 and \
            len(self.lds_on(ld["spans"][0]["array"])) == 1

    def size_of(self, d):
        """The coerced size the controller holds for a drive: a member's or spare's kept size, else
        the coercion mode's."""
        ref = self.member_of.get(d["deviceId"])
        if ref is not None:
            row = next(r for r in self.arrays[ref]["drives"] if r.get("deviceId") == d["deviceId"])
            if "coercedBlocks" in row:
                return min(row["coercedBlocks"], d["sizeBlocks"])
        spare = self.spares.get(d["deviceId"])
        if spare is not None and "coercedBlocks" in spare:
            return min(spare["coercedBlocks"], d["sizeBlocks"])
        unit = COERCION.get(self.coercion_mode(), 1)
        return d["sizeBlocks"] // unit * unit

    def present_kinds(self, a):
        return {kind(self.drives[row["deviceId"]]) for row in a["drives"] if row.get("deviceId") in self.drives}

    def os_fs(self, ld):
        """Whether an LD's partition table holds a user partition."""
        return ld.get("image") in ("mbr", "gpt", "gptEsp")

    # --- a drive joining an array --------------------------------------------------------------

    def join_status(self, a, d, spare_may_join=False):
        """The firmware's status for a drive joining array `a`, None when it may."""
        i = d["deviceId"]
        if i in self.foreign or i in self.member_of or i in self.named:
            return IN_USE
        if d["state"] == "unconfiguredBad":
            return ATTRIBUTES
        if d["state"] != "unconfiguredGood" and not (spare_may_join and d["state"] == "hotSpare"):
            return IN_USE
        if self.size_of(d) < a["sizeBlocks"]:
            return ATTRIBUTES
        kinds = self.present_kinds(a)
        if kinds and kind(d) not in kinds:
            return ATTRIBUTES
        return None

    def spare_fits(self, s, a):
        """Whether hot spare `s` may stand in for a member of array `a`."""
        dedicated = self.spares[s["deviceId"]].get("dedicatedTo", [])
        return s["state"] == "hotSpare" and (not dedicated or a["ref"] in dedicated) and \
            self.join_status(a, s, spare_may_join=True) is None

    def serves(self, a):
        """Whether a spare stands in for a member array `a` lacks: every LD on it redundant, none
        offline."""
        lds = self.lds_on(a["ref"])
        return bool(lds) and a["ref"] not in self.exposed and all(
            tolerated(ld["raid"]["primary"], len(a["drives"])) > 0 and self.ld_state(ld) != "OfLn" for ld in lds)

    def lacking(self, refs=None, drives=None):
        """[(array, row)] of the rows a spare stands in for: rows that lack their member and rebuild
        nothing, outside a reconstruction's added rows, of arrays a spare serves; `refs` and `drives`
        (the rows holding them) narrow the arrays and rows looked at."""
        found = []
        for ref, a in self.arrays.items():
            # A row waits while its group runs what a rebuild may not start beside.
            if refs is not None and ref not in refs or not self.serves(a) or self.group_refuses(ref, "rebuild"):
                continue
            for index, row in enumerate(a["drives"]):
                d = self.drives.get(row.get("deviceId"))
                if not self.lacks(row) or d is not None and (d["state"] == "rebuild" or d["deviceId"] in self.named) \
                        or drives is not None and row.get("deviceId") not in drives:
                    continue
                found.append((a, index))
        return found

    def idle_beside(self, refs=None, spares=None, drives=None):
        """[(array ref, row, spare id)] of the rows a spare stands in for (`lacking`) with a hot spare
        that fits them left idle; `spares` narrows the spares looked at."""
        return [(a["ref"], index, sid) for a, index in self.lacking(refs, drives) for sid in sorted(self.spares)
                if sid in self.drives and (spares is None or sid in spares) and self.spare_fits(self.drives[sid], a)]

    # --- the answers ---------------------------------------------------------------------------

    def state_set(self, d, verb):
        """`<drive> set <verb>`: online, offline, missing, good, good force, jbod."""
        state, member = d["state"], self.member(d)
        if verb == "online":
            return SUCCESS if member and state == "offline" else self.own(NOT_ALLOWED, why="no offline member")
        if verb == "offline":
            return SUCCESS if member and state == "online" else self.own(NOT_ALLOWED, why="no online member")
        if verb == "missing":
            if not (member and state == "offline"):
                return self.own(NOT_ALLOWED, why="no offline member")
            return self.fw(WRONG_STATE, "a drive a reconstruction adds") if d["deviceId"] in self.named else SUCCESS
        if verb.startswith("good"):
            force = verb.endswith("force")
            if self.epd(d):
                ld = next(ld for ld in self.lds if ld.get("flashVd") and
                          ld["spans"][0]["array"] == self.member_of[d["deviceId"]])
                if not force and self.os_fs(ld):
                    return self.own("JBOD has OS/FS, Use 'force' option.", why="the JBOD's VD holds a file system")
                return SUCCESS
            if state == "jbod" and not force:
                return self.own("Drive is JBOD with OS/FS! Use 'force' option to confirm." if "sectors" in d else
                                "Drive is JBOD! Use 'force' option to confirm.", why="a JBOD without force")
            return SUCCESS if state in ("unconfiguredBad", "jbod") and not member else \
                self.own(NOT_ALLOWED, why="neither bad nor a JBOD")
        if verb == "jbod":
            return SUCCESS if state == "unconfiguredGood" else self.own(NOT_ALLOWED, why="not unconfigured good")
        raise ValueError(verb)

    def rebuild(self, d):
        """`<drive> start rebuild`."""
        if not (self.member(d) and d["state"] in ("offline", "failed")):
            return self.own(NOT_ALLOWED, why="no offline or failed member")
        if d["deviceId"] in self.named:
            return self.fw(WRONG_STATE, "a drive a reconstruction adds")
        if not self.serves(self.arrays[self.member_of[d["deviceId"]]]):
            return self.fw(WRONG_STATE, "a group that lost its data: nothing to rebuild from")
        if self.group_refuses(self.member_of[d["deviceId"]], "rebuild"):
            return self.fw(IN_USE, "a reconstruction, initialization or erase in its group")
        return SUCCESS

    def drive_pause(self, d, verb, op):
        """`<drive> pause|resume rebuild|copyback`."""
        running = d.get("ops", {}).get(op)
        if op == "rebuild" and d["state"] != "rebuild":
            running = None
        paused = bool(running and running.get("paused"))
        ok = running is not None and paused == (verb == "resume")
        return SUCCESS if ok else self.own("%s %s is not allowed." % (verb.capitalize(), op.capitalize()),
                                           why="no %s to %s" % (op, verb))

    def vd_pause(self, ld, verb):
        """`/cN/vX pause|resume cc`."""
        active, paused = self.ops(ld)
        ok = (active if verb == "pause" else paused) & (CC | BGI)
        return SUCCESS if ok else self.own("%s CC not possible" % verb.capitalize(), why="no check to %s" % verb)

    def patrol_pause(self, verb):
        """`/cN pause|resume patrolread`."""
        state = self.c.get("patrolReadStatus", {}).get("state", 0)
        if state == (2 if verb == "pause" else 3):
            return SUCCESS
        return Answer({"Failed" if verb == "pause" else "resumePr failed"}, WRONG_STATE, "no pass to %s" % verb)

    def migrate(self, ld, level, op=0, drives=()):
        """`/cN/vX start migrate type=raid<level> [option=add|remove drives=...]` (op 1 add, 2 remove)."""
        if not self.may_reconstruct(ld):
            return self.own("Start Migrate not possible.", "Start Transformation not possible.",
                            why="a VD not alone, idle and optimal")
        a = self.array_of(ld)
        if op == 1:
            present = [self.drives[row["deviceId"]] for row in a["drives"] if row.get("deviceId") in self.drives]
            block = present[0].get("blockSize", 512) if present else 0
            if any(d.get("blockSize", 512) != block for d in drives):
                return self.own("Migrate operation failed due to block size mismatch.",
                                "Transformation operation failed due to block size mismatch.", why="another sector size")
        seen = set()
        for d in drives:
            if d["deviceId"] in seen:
                return self.fw(IN_USE, "a drive named twice")
            seen.add(d["deviceId"])
            if op == 1:
                status = self.join_status(a, d)
                if status is not None:
                    return self.fw(status, "a drive that may not join")
            elif self.member_of.get(d["deviceId"]) != a["ref"]:
                return self.fw(BAD_ARGUMENT, "a drive not of the VD's array")
        rows = len(a["drives"])
        after = rows + len(drives) if op == 1 else rows - len(drives) if op == 2 else rows
        if least_drives(level) == 0 or after < least_drives(level) or (level == 1 and after != 2):
            return self.fw(LEVEL, "a level the drives cannot make")
        span = ld["spans"][0]
        held = span["blocks"] * data_drives(ld["raid"]["primary"], rows)
        per_drive = max(span["blocks"], -(-held // data_drives(level, after)))
        if per_drive > a["sizeBlocks"] or span["startBlock"] > a["sizeBlocks"] - per_drive:
            return self.fw(NOT_ENOUGH, "a layout that cannot hold the VD")
        return self.beside_group(ld, "recon")

    def beside_group(self, ld, start):
        """Success for a reconstruction or an initialization of `ld` the firmware takes, unless its group
        runs what it may not start beside."""
        if self.group_refuses(ld["spans"][0]["array"], start, own=ld):
            return self.fw(IN_USE, "an operation its group runs")
        return SUCCESS

    def free_extents(self, a):
        """[(start, blocks)] per drive of array `a` that no LD holds, in block order."""
        taken = sorted((span["startBlock"], span["blocks"]) for ld in self.lds for span in ld["spans"]
                       if span["array"] == a["ref"])
        found, at = [], 0
        for start, blocks in taken + [(a["sizeBlocks"], 0)]:
            if start > at:
                found.append((at, start - at))
            at = max(at, start + blocks)
        return found

    def expand(self, ld, blocks):
        """`/cN/vX expand size=...` of `blocks` 512-byte blocks, without `expandarray`; None where the
        answer hangs on rounding (a request within a strip of the free space)."""
        if not self.may_reconstruct(ld):
            return self.own("Expansion not possible", why="a VD not alone, idle and optimal")
        a = self.array_of(ld)
        extents = self.free_extents(a)
        if not extents:
            return self.own("OCE Not possible", why="no free space")
        level, rows = ld["raid"]["primary"], len(a["drives"])
        usable = extents[-1][1] * data_drives(level, rows)
        present = [self.drives[row["deviceId"]] for row in a["drives"] if row.get("deviceId") in self.drives]
        block = present[0].get("blockSize", 512) if present else 512
        wanted = blocks // (block // 512)
        if abs(wanted - usable) < 4096 * rows:
            return None
        if wanted > usable:
            smallest = min(self.size_of(d) for d in present)
            extra = 0
            if a["sizeBlocks"] < smallest:
                held = ld["spans"][0]["blocks"] * data_drives(level, rows)
                first = extents[0][1] * data_drives(level, rows) if len(extents) > 1 else 0
                extra = smallest * data_drives(level, rows) - held - first - usable
            if usable + extra >= wanted:
                return self.own("Insufficient Space, expand array to get the additional space", why="the array's size")
            return self.own("Insufficient Space", why="more than the free space")
        span = ld["spans"][0]
        if extents[-1][0] < span["startBlock"] + span["blocks"]:
            return self.fw(NOT_ENOUGH, "free space only before the VD")
        return self.beside_group(ld, "recon")

    def vd_op(self, ld, words):
        """`/cN/vX start cc|init [force]`."""
        force = words.endswith("force")
        active, paused = self.ops(ld)
        busy = (active | paused) & BUSY
        if words.startswith("cc"):
            if busy or self.ld_state(ld) != "Optl":
                return self.own("Start CC not possible", why="a VD not optimal or running an operation")
            if ld.get("consistent", 1) == 0 and not force:
                return self.own("VD not Initialized", why="an inconsistent VD")
            return SUCCESS
        if busy:
            return self.own("Start FGI not possible", why="a VD running an operation")
        if self.os_fs(ld) and not force:
            return self.own("VD has OS/FS, use 'force' option", "LD has OS/FS, use 'force' option",
                            why="a VD holding a file system")
        if self.ld_state(ld) == "OfLn":
            return self.fw(WRONG_STATE, "an offline VD")
        return self.beside_group(ld, "init")

    def unspare(self, d):
        return SUCCESS if d["state"] == "hotSpare" else self.own("Device state invalid", why="no hot spare")

    def save(self):
        return self.own(REBUILDING, why="a drive rebuilding") if any(
            d["state"] == "rebuild" for d in self.drives.values()) else SUCCESS

    def restore(self, places):
        """`/cN set config file=...` of a saved configuration naming the drives at `places` onto an
        empty configuration (an array of missing rows only comes back as saved); None when its refusal
        hangs on the order of the record."""
        by_place = {place(d): d for d in self.drives.values()}
        codes = set()
        for at in places:
            d = by_place[at]
            if d["deviceId"] in self.foreign or d["state"] not in ("unconfiguredGood", "unconfiguredBad"):
                codes.add(IN_USE)
            elif d["state"] == "unconfiguredBad":
                codes.add(ATTRIBUTES)
        if len(codes) > 1:
            return None
        return self.fw(codes.pop(), "a saved drive no longer free") if codes else SUCCESS

    def foreign_import(self):
        """`/cN/fall import`: a success when it takes a foreign group; refused when every group has a
        drive no member can be (the first group's refusal)."""
        refusals = []
        for f in self.c.get("foreignConfigs", []):
            refusal = None
            for a in f.get("arrays", []):
                for row in a["drives"]:
                    d = self.drives.get(row.get("deviceId"))
                    if refusal is None and d is not None and d["state"] == "jbod":
                        refusal = self.fw(IN_USE, "a foreign drive made a JBOD")
                    if refusal is None and d is not None and d["state"] == "unconfiguredBad":
                        refusal = self.fw(ATTRIBUTES, "a foreign drive gone bad")
            if refusal is None:
                return SUCCESS
            refusals.append(refusal)
        return refusals[0] if refusals else SUCCESS

    def drive_class(self, d):
        """The class the program counts a drive in for a new VD: NVMe apart, else medium and SAS or
        not (it mixes no classes)."""
        return "nvme" if d["interface"] == "NVMe" else (d["media"], d["interface"] == "SAS")

    def configurable(self, d):
        """Free for a new VD as the program sees it: unconfigured good, no member, spare or foreign drive."""
        i = d["deviceId"]
        return d["state"] == "unconfiguredGood" and i not in self.foreign and i not in self.member_of and \
            i not in self.spares

    def new_mirror(self, fit, d):
        """The program's own refusal of `/cN add vd r1 drives=<fit>,<d>` (`fit` a free drive), looking at
        the drives named and at the free drives it could make a VD of before it asks the firmware, None
        where it asks."""
        if d["state"] in ("unconfiguredBad", "failed"):
            return self.fw(ATTRIBUTES, "a drive gone bad")
        if not self.configurable(d):
            return self.fw(IN_USE, "a drive not free beside a free one")
        counts = {}
        for x in self.drives.values():
            if self.configurable(x):
                counts[self.drive_class(x)] = counts.get(self.drive_class(x), 0) + 1
        if max(counts.values(), default=0) < 2:
            return self.own("Operation not possible for the RAID level/Drives specified.",
                            why="no two free drives of one class")
        for x in (fit, d):
            if x.get("blockSize", 512) != fit.get("blockSize", 512):
                return self.own("Cannot create configuration with drives of different block size.",
                                why="another sector size")
            if self.drive_class(x) != "nvme" and counts.get(self.drive_class(x), 0) < 2:
                return self.own("Invalid PDs specified", why="no two free drives of its class")
        return None

    def join(self, road, a, d, twice=False):
        """Drive `d` (`twice`: named twice) joining array `a` by `road` (for an add, `a` holds the free
        drive named beside it): the program's refusal where it looks first, else the firmware's status,
        None when it may join."""
        if road == "spare" and not self.configurable(d):
            return self.own("Device state invalid.", why="a spare of a drive not free")
        if road == "insert" and d["state"] != "unconfiguredGood":
            return self.own(NOT_ALLOWED, why="an insert of a drive not unconfigured good")
        present = [self.drives[row["deviceId"]] for row in a["drives"] if row.get("deviceId") in self.drives]
        if road == "migrate" and present and d.get("blockSize", 512) != present[0].get("blockSize", 512):
            return self.own("Migrate operation failed due to block size mismatch.",
                            "Transformation operation failed due to block size mismatch.", why="another sector size")
        if road == "add":
            own = self.new_mirror(present[0], d)
            if own is not None:
                return own
        if road == "copyback" and self.group_refuses(a["ref"], "copy"):
            return self.fw(IN_USE, "an operation its group runs")
        if twice:
            return self.fw(IN_USE, "a drive named twice")
        status = self.join_status(a, d, spare_may_join=road == "copyback")
        return None if status is None else self.fw(status, "a drive that may not join")
