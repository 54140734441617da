"""Today's built-in host through a run of configuration writes, each through the real binary on one
state file: after every write the configuration is one a controller could hold (an array's VDs at one
level and within its size, a drive in one array at most, no spare that is also a member), and a VD
on a drive group it shares is not reconstructed."""

import json
import os

import e2ecase
import simhost as sh

# The writes, in order: (command, whether it must succeed). Operations finish on a step clock as
# the progress reads that follow them move it.
WRITES = [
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
    ("/c0/fall import", True),
    ("/c0/e251/s7 add hotsparedrive", True),
    ("/c0/v4 del", True),
    ("/c0 add vd each r0 drives=251:8-9", True),
    ("/c0/v1 del force", True),
    ("/c0 get config file={saved}", True),
    ("/c0 delete config force", True),
    ("/c0 set config file={saved}", True),
    ("/c0/v3 start migrate type=raid0 option=remove drives=251:3", True),
    ("/c0 add vd r6 size=500GB drives=251:12-15", True),
    ("/c0/v0 start migrate type=raid6 option=add drives=251:16", False),
    ("/c0/v2 del", True),
    ("/c0/v0 start migrate type=raid6 option=add drives=251:16", True),
    ("/c0/v0 expand size=100GB", True),
    ("/c1/v0 start migrate type=raid5 option=add drives=250:2", True),
    ("/c1 add vd r0 drives=250:3", True),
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
    def test_every_write_leaves_a_configuration_a_controller_holds(self):
        folder = self.scratch("ravcli-writes-")
        path = os.path.join(folder, "simhost.json")
        saved = os.path.join(folder, "c.cfg")
        r = sh.run(["/c0", "show", "J"], state=sh.BUILTIN, state_path=path)
        self.expect("the built-in host", violations(r.state), [])
        with open(path) as f:
            state = json.load(f)
        state["simClock"] = {"step": 1800}
        sh.write_state(path, state)
        for command, succeeds in WRITES:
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


if __name__ == "__main__":
    e2ecase.main()
