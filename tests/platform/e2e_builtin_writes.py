"""Today's built-in host through a run of configuration writes, each through the real binary on one
state file: after every write the configuration is one a controller could hold (an array's VDs at one
level and within its size, a drive in one array at most, no spare that is also a member), and a VD
on a drive group it shares is not reconstructed. A seeded walk of what a user types (VDs of every
level, deletes, expansions, migrations, spares, drive states, foreign configurations, saved
configurations, operations, clock jumps and rates) checks the same after each step, and that the state
reads back, drive states agree with the arrays, the drive list's groups with the topology, events keep
their order and operations move forward."""

import json
import os
import random
import re
import time

import e2ecase
import simhost as sh

# The writes, in chains that each start from a fresh built-in host and run in order: (command, whether
# it must succeed). Operations finish on a step clock as the progress reads that follow them move it.
CHAINS = [
    ("migrations and spares", [
        ("/c0/v0 start migrate type=raid6 option=add drives=251:10-11", False),
        ("/c0/v2 start migrate type=raid0 option=add drives=251:10", False),
        ("/c0/v2 expand size=100GB", False),
        ("/c0 add vd r5 name=sweep drives=251:0-2", True),
        ("/c0/v3 start migrate type=raid6 option=add drives=251:3", True),
        ("/c0 add vd r1 drives=251:4-5", True),
        ("/c0/e251/s6 add hotsparedrive dgs=3", True),
        ("/c0/e251/s0 set offline", True),
        ("/c0/e252/s1 set offline", True),
        ("/c0/e251/s4 set offline", True),
    ]),
    ("foreign and saved configurations", [
        ("/c0 add vd r1 drives=251:4-5", True),
        ("/c0/e251/s4 set offline", True),
        ("/c0/fall import", True),
        ("/c0/e251/s7 add hotsparedrive", True),
        ("/c0/v3 del", True),
        ("/c0 add vd each r0 drives=251:8-9", True),
        ("/c0/v1 del force", True),
        ("/c0 get config file={saved}", True),
        ("/c0 delete config force", True),
        ("/c0 set config file={saved}", True),
    ]),
    ("removals, expansions and the second controller", [
        ("/c0 add vd r6 drives=251:0-3", True),
        ("/c0/v3 start migrate type=raid0 option=remove drives=251:3", True),
        ("/c0 add vd r6 size=500GB drives=251:12-15", True),
        ("/c0/v0 start migrate type=raid6 option=add drives=251:16", False),
        ("/c0/v2 del", True),
        ("/c0/v0 start migrate type=raid6 option=add drives=251:16", True),
        ("/c0/v0 expand size=100GB", True),
        ("/c1/v0 start migrate type=raid5 option=add drives=250:2", True),
        ("/c1 add vd r0 drives=250:3", True),
    ]),
]

# Reads that move the step clock until the operations of the writes have ended.
SETTLE = ["/c0/vall show all", "/c0/eall/sall show rebuild", "/c1/vall show all"]


def data_drives(level, drives):
    """Drives' worth of data a span of `drives` drives holds at primary level `level`."""
    return {0: drives, 1: drives // 2, 0x11: drives // 2, 5: drives - 1, 6: drives - 2}.get(level, 0)


def violations(state):
    """What no controller holds, in the configuration of each controller of `state`."""
    found = []
    for c in state["controllers"]:
        where = "/c%d" % c["id"]
        arrays = {a["ref"]: a for a in c.get("arrays", [])}
        owner = {}
        for ref, a in arrays.items():
            for row in a["drives"]:
                if "deviceId" not in row:
                    continue
                if row["deviceId"] in owner:
                    found.append("%s: drive %d in arrays %d and %d" % (where, row["deviceId"], owner[row["deviceId"]],
                                                                       ref))
                owner[row["deviceId"]] = ref
        for s in c.get("spares", []):
            if s["deviceId"] in owner:
                found.append("%s: spare %d is a member of array %d" % (where, s["deviceId"], owner[s["deviceId"]]))
        levels, extents, data = {}, {}, {}
        for ld in c.get("logicalDrives", []):
            level = ld["raid"]["primary"]
            for span in ld["spans"]:
                ref = span["array"]
                levels.setdefault(ref, []).append(level)
                extents.setdefault(ref, []).append((span["startBlock"], span["blocks"], ld["targetId"]))
                rows = len(arrays[ref]["drives"]) if ref in arrays else 0
                data[ref] = data.get(ref, 0) + span["blocks"] * data_drives(level, rows)
        for ref, kinds in levels.items():
            if len(set(kinds)) > 1:
                found.append("%s: array %d carries VDs of levels %s" % (where, ref, sorted(set(kinds))))
            # What the array holds at the level of its first VD.
            rows = len(arrays[ref]["drives"]) if ref in arrays else 0
            holds = arrays[ref]["sizeBlocks"] * data_drives(kinds[0], rows) if ref in arrays else 0
            if data[ref] > holds:
                found.append("%s: VDs of %d blocks on array %d holding %d" % (where, data[ref], ref, holds))
        for ref, spans in extents.items():
            size = arrays[ref]["sizeBlocks"] if ref in arrays else 0
            spans.sort()
            for start, blocks, target in spans:
                if start + blocks > size:
                    found.append("%s: VD %d ends at block %d of array %d, of %d" % (where, target, start + blocks,
                                                                                   ref, size))
            for (start, blocks, a), (after, _, b) in zip(spans, spans[1:]):
                if start + blocks > after:
                    found.append("%s: VDs %d and %d overlap on array %d" % (where, a, b, ref))
    return found


class Writes(e2ecase.Case):
    shards = len(CHAINS)

    @e2ecase.cases(CHAINS)
    def test_every_write_leaves_a_configuration_a_controller_holds(self, _chain, writes):
        folder = self.scratch("ravcli-writes-")
        path = os.path.join(folder, "simhost.json")
        saved = os.path.join(folder, "c.cfg")
        r = sh.run(["/c0", "show", "J"], state=sh.BUILTIN, state_path=path)
        self.expect("the built-in host", violations(r.state), [])
        with open(path) as f:
            state = json.load(f)
        state["simClock"] = {"step": 1800}
        sh.write_state(path, state)
        for command, succeeds in writes:
            words = command.format(saved=saved).split() + ["J"]
            r = sh.run(words, state_path=path)
            self.expect("%s: exit 0" % command, r.code == 0, succeeds)
            for read in SETTLE * 2:
                r = sh.run(read.split() + ["J"], state_path=path)
            self.expect("after %s" % command, violations(r.state), [])


class SharedGroup(e2ecase.Case):
    def test_a_vd_on_a_shared_drive_group_is_not_reconstructed(self):
        # VDs 0 and 2 share drive group 0; the migration of either is refused by its allowed
        # operations, before anything is sent.
        for vd in ("v0", "v2"):
            with self.subTest(vd):
                path = os.path.join(self.scratch("ravcli-shared-"), "simhost.json")
                r = sh.run(("/c0/%s start migrate type=raid6 option=add drives=251:10-11 J" % vd).split(),
                           state=sh.BUILTIN, state_path=path)
                self.expect("refused", (self.status(r).get("Status"), r.code != 0), ("Failure", True))
                self.expect("the row", [row.get("ErrMsg") for row in self.status(r).get("Detailed Status", [])],
                            ["Start Migrate not possible."])
                c = r.state["controllers"][0]
                self.expect("nothing started", [ld.get("recon") for ld in c["logicalDrives"]], [None] * 4)
                self.expect("the drives stay free", [d["state"] for d in c["drives"] if d["deviceId"] in (22, 23)],
                            ["unconfiguredGood"] * 2)

    def test_the_firmware_refuses_the_request_itself(self):
        # Without the allowed-operations check the request reaches the firmware: refused with 50.
        state_path = os.path.join(self.scratch("ravcli-shared-"), "simhost.json")
        sh.run(["/c0", "show", "J"], state=sh.BUILTIN, state_path=state_path)
        with open(state_path) as f:
            state = json.load(f)
        caps = state["controllers"][0]["profile"]["capabilities"]
        caps.remove("supportAllowedOperations")
        sh.write_state(state_path, state)
        r = sh.run("/c0/v0 start migrate type=raid6 option=add drives=251:10-11 J".split(), state_path=state_path)
        self.expect("the firmware's refusal",
                    [row.get("ErrMsg") for row in self.status(r).get("Detailed Status", [])],
                    ["device state doesn't support requested command"])
        self.expect("nothing started", r.state["controllers"][0]["logicalDrives"][0].get("recon"), None)


# The walk: what a user types, drawn from the state the last step left.
# (level, least drives, drives per span of a spanned level)
LEVELS = [("r0", 1, 0), ("r1", 2, 0), ("r5", 3, 0), ("r6", 4, 0), ("r10", 4, 2), ("r50", 6, 3), ("r60", 8, 4)]
SEEDS = [11, 23, 37, 41, 53, 67, 79, 97, 103, 131]
STEPS = 30
# Reads after each step, in turn: they move the step clock and give what the checks compare.
READS = ["/c0/vall show all", "/c0/eall/sall show rebuild", "/c0/vall show cc", "/c0/vall show init"]
STATE_REFUSED = re.compile(r"controller \d+: .*|the state file .*", re.I)


def places(c, states=None):
    """"e:s" of the drives of `c` (in one of `states` when given)."""
    return ["%d:%d" % (d["enclosure"], d["slot"]) for d in c["drives"] if states is None or d["state"] in states]


def step_command(rng, c, saved, clock):
    """One command a user could type on /c0 `c`, some of which the controller must refuse."""
    free = places(c, ("unconfiguredGood",))
    every = places(c)
    # Drives a migration is adding, of a foreign configuration, JBODs, SSDs, SATA and smaller drives.
    adding = {n for ld in c.get("logicalDrives", []) for n in ld.get("recon", {}).get("drives", [])}
    foreign = {row["deviceId"] for f in c.get("foreignConfigs", []) for a in f.get("arrays", [])
               for row in a["drives"] if "deviceId" in row}
    smallest = min(d["sizeBlocks"] for d in c["drives"])
    tricky = ["%d:%d" % (d["enclosure"], d["slot"]) for d in c["drives"]
              if d["deviceId"] in adding | foreign or d["state"] == "jbod" or d["media"] == "SSD"
              or d["interface"] == "SATA" or d["sizeBlocks"] == smallest] or every
    vds = [ld["targetId"] for ld in c.get("logicalDrives", [])]
    groups = len(c.get("arrays", []))

    def some(pool, n):
        pool = list(pool)
        rng.shuffle(pool)
        picked = pool[:n]
        if rng.random() < 0.3 and picked:  # now and then a drive that is not free, or of another kind
            picked[rng.randrange(len(picked))] = rng.choice(tricky)
        return ",".join(picked) or "251:0"

    kind = rng.choice(["add"] * 5 + ["del", "expand", "migrate", "migrate", "spare", "spare", "unspare", "state",
                                     "state", "foreign", "config", "rebuild", "op", "clock", "rate"])
    vd = "/c0/v%d" % rng.choice(vds) if vds else "/c0/v0"
    if kind == "add":
        name, least, per = rng.choice(LEVELS)
        if name in ("r10", "r50", "r60"):
            per += rng.randrange(2) * (1 if name != "r10" else 2)
            words = "/c0 add vd %s drives=%s pdperarray=%d" % (name, some(free, per * rng.choice([2, 3])), per)
        else:
            words = "/c0 add vd %s drives=%s" % (name, some(free, least + (rng.randrange(3) if name != "r1" else 0)))
        if rng.random() < 0.3:
            words += " size=%dGB" % rng.choice([50, 200, 900])
        return words
    if kind == "del":
        return "%s del force" % vd
    if kind == "expand":
        return "%s expand size=%dGB" % (vd, rng.choice([10, 100, 1000]))
    if kind == "migrate":
        target = rng.choice(["raid0", "raid1", "raid5", "raid6"])
        if rng.random() < 0.3:
            return "%s start migrate type=%s option=remove drives=%s" % (vd, target, some(every, 1))
        return "%s start migrate type=%s option=add drives=%s" % (vd, target, some(free, rng.choice([1, 2])))
    if kind == "spare":
        words = "/c0/e%s/s%s add hotsparedrive" % tuple(some(free, 1).split(":"))
        if groups and rng.random() < 0.6:
            words += " dgs=%d" % rng.randrange(groups)
        return words
    if kind == "unspare":
        return "/c0/e%s/s%s delete hotsparedrive" % tuple(rng.choice(every).split(":"))
    if kind == "state":
        verb = rng.choice(["offline", "online", "missing", "good", "good force", "jbod"])
        return "/c0/e%s/s%s set %s" % (tuple(rng.choice(every + tricky).split(":")) + (verb,))
    if kind == "foreign":
        return rng.choice(["/c0/fall import", "/c0/fall del", "/c0/fall import preview"])
    if kind == "config":
        return rng.choice(["/c0 get config file=%s" % saved, "/c0 delete config force",
                           "/c0 set config file=%s" % saved])
    if kind == "rebuild":
        return "/c0/e%s/s%s start rebuild" % tuple(rng.choice(every).split(":"))
    if kind == "op":
        return "%s start %s" % (vd, rng.choice(["cc", "cc force", "init", "init force"]))
    if kind == "clock":
        clock[0] += rng.choice([600, 3600, 86400, 4 * 86400])
        return "/c0 set time=%s" % time.strftime("%Y%m%d %H:%M:%S", time.gmtime(clock[0]))
    clock[1] = True
    return "/c0 set %s=%d" % (rng.choice(["rebuildrate", "ccrate", "bgirate", "reconrate"]), rng.choice([10, 30, 60, 90]))


def drive_state_violations(c):
    """Drive states that disagree with the arrays and spares of `c`."""
    found = []
    members = {row["deviceId"] for a in c.get("arrays", []) for row in a["drives"] if "deviceId" in row}
    spares = {s["deviceId"] for s in c.get("spares", [])}
    adding = {n for ld in c.get("logicalDrives", []) for n in ld.get("recon", {}).get("drives", [])}
    for n in adding:
        if n not in members:
            found.append("/c0 drive %d, added by a migration, is in no array" % n)
    for d in c["drives"]:
        at = "/c0 drive %d (%d:%d) %s" % (d["deviceId"], d["enclosure"], d["slot"], d["state"])
        if d["deviceId"] in members and d["state"] in ("unconfiguredGood", "unconfiguredBad", "hotSpare"):
            found.append(at + ", a member of an array")
        if d["deviceId"] not in members and d["state"] in ("online", "offline", "rebuild"):
            found.append(at + ", in no array")
        if (d["state"] == "hotSpare") != (d["deviceId"] in spares):
            found.append(at + (", in the spare list" if d["deviceId"] in spares else ", not in the spare list"))
    return found


def member_violations(c):
    """Arrays of `c` whose members no controller of the built-in settings combines (no mix of HDD and SSD,
    nor of SAS and SATA), that take a drive of a foreign configuration, or that are larger than their
    smallest member; spanned VDs of spans of unequal drive counts or under reconstruction; dedicated
    spares for an array without redundancy, smaller than its members or of another kind."""
    found = []
    drives = {d["deviceId"]: d for d in c["drives"]}
    foreign = {row["deviceId"] for f in c.get("foreignConfigs", []) for a in f.get("arrays", [])
               for row in a["drives"] if "deviceId" in row}
    arrays = {a["ref"]: a for a in c.get("arrays", [])}
    kinds = {}
    for ref, a in arrays.items():
        members = [drives[row["deviceId"]] for row in a["drives"] if row.get("deviceId") in drives]
        kinds[ref] = {(d["media"], "SATA" if d["interface"] == "SATA" else "SAS") for d in members}
        if len(kinds[ref]) > 1:
            found.append("/c0 array %d mixes %s" % (ref, sorted(kinds[ref])))
        for d in members:
            if d["deviceId"] in foreign:
                found.append("/c0 array %d holds drive %d of a foreign configuration" % (ref, d["deviceId"]))
            if a["sizeBlocks"] > d["sizeBlocks"]:
                found.append("/c0 array %d of %d blocks on drive %d of %d" % (ref, a["sizeBlocks"], d["deviceId"],
                                                                              d["sizeBlocks"]))
    level = {}
    for ld in c.get("logicalDrives", []):
        spans = ld["spans"]
        for span in spans:
            level[span["array"]] = ld["raid"]["primary"]
        counts = {len(arrays[sp["array"]]["drives"]) for sp in spans if sp["array"] in arrays}
        if len(counts) > 1:
            found.append("/c0 VD %d has spans of %s drives" % (ld["targetId"], sorted(counts)))
        if len(spans) > 1 and ld.get("recon"):
            found.append("/c0 VD %d of %d spans is reconstructed" % (ld["targetId"], len(spans)))
    for sp in c.get("spares", []):
        d = drives.get(sp["deviceId"])
        for ref in sp.get("dedicatedTo", []):
            if ref not in arrays or d is None:
                continue
            if level.get(ref) == 0:
                found.append("/c0 spare %d dedicated to array %d without redundancy" % (sp["deviceId"], ref))
            if d["sizeBlocks"] < arrays[ref]["sizeBlocks"]:
                found.append("/c0 spare %d smaller than array %d's drives" % (sp["deviceId"], ref))
            kind = (d["media"], "SATA" if d["interface"] == "SATA" else "SAS")
            if kinds.get(ref) and kind not in kinds[ref]:
                found.append("/c0 spare %d of %s for array %d of %s" % (sp["deviceId"], kind, ref, sorted(kinds[ref])))
    return found


def group_violations(drives, topology):
    """Drives whose DG in the drive list is not the one the topology gives them."""
    by_place = {}
    for row in topology:
        if row.get("Type") == "DRIVE" and row.get("Arr") != "-":
            by_place[row["EID:Slot"]] = row["DG"]
    found = []
    for row in drives:
        want = by_place.get(row["EID:Slt"], "-")
        if row.get("DG", "-") != want and (isinstance(row.get("DG"), int) or want != "-"):
            found.append("%s: DG %s in the drive list, %s in the topology" % (row["EID:Slt"], row.get("DG"), want))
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


def operations(c, answers):
    """{operation: (its start, progress, minutes left or None)} of the LDs and drives of `c`, with the time
    left the reads gave."""
    ops = {}
    for ld in c.get("logicalDrives", []):
        progress = ld.get("progress", {})
        for name, timing in progress.get("timing", {}).items():
            ops["VD %d %s" % (ld["targetId"], name)] = (timing.get("startedAt"), progress.get(name, 0), None)
    for d in c["drives"]:
        for name, op in d.get("ops", {}).items():
            ops["PD %d %s" % (d["deviceId"], name)] = (op.get("timing", {}).get("startedAt"), op.get("progress", 0),
                                                       None)
    for doc in answers:
        for row in doc.get("VD Operation Status", []) if isinstance(doc, dict) else []:
            match = re.match(r"(\d+) Minutes", str(row.get("Estimated Time Left", "")))
            key = "VD %s %s" % (row.get("VD"), str(row.get("Operation", "")).lower())
            if match and key in ops:
                ops[key] = ops[key][:2] + (int(match.group(1)),)
    return ops


def event_violations(events, since):
    """Events logged from index `since` on whose time stamps go back (times since boot left out)."""
    stamps = [e["timeStamp"] for e in events[since:] if e["timeStamp"] < 0xFF000000]
    return ["event time %d after %d" % (b, a) for a, b in zip(stamps, stamps[1:]) if b < a]


class Walk(e2ecase.Case):
    shards = len(SEEDS)

    @e2ecase.cases(SEEDS, key=lambda seed: "seed_%d" % seed)
    def test_a_seeded_walk_keeps_every_configuration_one_a_controller_holds(self, seed):
        rng = random.Random(seed)
        folder = self.scratch("ravcli-walk-")
        path = os.path.join(folder, "simhost.json")
        saved = os.path.join(folder, "c.cfg")
        r = sh.run(["/c0", "show", "J"], state=sh.BUILTIN, state_path=path)
        with open(path) as f:
            state = json.load(f)
        state["simClock"] = {"step": 120}
        sh.write_state(path, state)
        c = state["controllers"][0]
        since = len(c.get("events", []))
        clock = [int(time.time()), False]
        before = {}
        for n in range(STEPS):
            command = step_command(rng, c, saved, clock)
            at = "seed %d step %d `%s`" % (seed, n, command)
            r = sh.run(command.split() + ["J"], state_path=path)
            answers = []
            for read in [READS[n % len(READS)]] + (["/c0/eall/sall show", "/c0/dall show"] if n % 4 == 3 else []):
                got = sh.run(read.split() + ["J"], state_path=path)
                self.expect("%s: the state is read back" % at, STATE_REFUSED.findall(got.stderr), [])
                try:
                    answers.append(got.json()["Controllers"][0].get("Response Data", {}))
                except (ValueError, KeyError, IndexError):
                    answers.append({})
            if r.state is None or got.state is None:
                self.fail_case("%s: the state file no longer parses" % at)
                return
            c = got.state["controllers"][0]
            found = (violations(got.state) + drive_state_violations(c) + member_violations(c) +
                     event_violations(c.get("events", []), since))
            if len(answers) == 3:
                found += group_violations(answers[1].get("Drive Information", []), answers[2].get("TOPOLOGY", []))
            after = operations(c, answers)
            found += moves_back(before, after, clock[1])
            before, clock[1] = after, False
            self.expect("after %s" % at, found, [])
            if found:
                return


if __name__ == "__main__":
    e2ecase.main()
