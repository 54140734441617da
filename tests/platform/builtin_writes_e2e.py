"""Today's built-in host through a run of configuration writes, each through the real binary on one
state file: after every write the configuration is one a controller could hold (an array's VDs at one
level and within its size, a drive in one array at most, no spare that is also a member, the drives a
reconstruction adds members of its array), and a VD on a drive group it shares or of more than one
span is not reconstructed. A reconstruction's added drives, a dedicated spare and the drive shown as
a JBOD are refused what a controller refuses them; no road ends in a state file the next run
refuses, and a refused file fails every command but version and help before anything is sent (the
seeded walk of what a user types is seeded_walk_e2e)."""

import json
import os

import e2ecase
import simhost as sh
from configuration_checks import violations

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


def settle(path):
    """Two rounds of the SETTLE reads on the state file, the last read's Run. A round that leaves the
    state as it found it ends the reading: a read that finds no operation running keeps the clock
    where it stands, so every later round would find and leave that same state."""
    with open(path) as f:
        before = json.load(f)
    for _ in range(2):
        for read in SETTLE:
            r = sh.run(read.split() + ["J"], state_path=path)
        if r.state == before:
            break
        before = r.state
    return r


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
            self.expect("after %s" % command, violations(settle(path).state), [])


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


def fresh(case):
    """A state file that the first run creates from today's built-in host."""
    return os.path.join(case.scratch("ravcli-writes-"), "simhost.json")


def run_j(path, command, **more):
    """One J run of `command` on the state file."""
    return sh.run(command.split() + ["J"], state_path=path, **more)


def error_of(case, r):
    """(Status, the detailed rows' (ErrCd, ErrMsg), or the Description without rows) of a J run."""
    s = case.status(r)
    rows = [(row.get("ErrCd"), row.get("ErrMsg")) for row in s.get("Detailed Status", []) if "ErrMsg" in row]
    return s.get("Status"), rows or s.get("Description")


def group_numbers(case, path):
    """The drive group of each drive "EID:Slot" in the topology and in the drive list of /c0."""
    topology, listed = {}, {}
    for row in case.answer(run_j(path, "/c0 show")).get("Response Data", {}).get("TOPOLOGY", []):
        if row.get("EID:Slot", "-") != "-" and row.get("Arr", "-") != "-":
            topology[row["EID:Slot"]] = row["DG"]
    for row in case.answer(run_j(path, "/c0/eall/sall show")).get("Response Data", {}).get("Drive Information", []):
        if isinstance(row.get("DG"), int):
            listed[row["EID:Slt"]] = row["DG"]
    return topology, listed


def finish_operations(path):
    """Lets every operation of the state end: a step clock moved on by the progress reads."""
    with open(path) as f:
        state = json.load(f)
    state["simClock"] = {"step": 1800}
    sh.write_state(path, state)
    settle(path)


class Migrations(e2ecase.Case):
    shards = 2
    def test_added_drives_are_members_from_the_start(self):
        path = fresh(self)
        run_j(path, "/c0 add vd r0 drives=251:0", state=sh.BUILTIN)
        r = run_j(path, "/c0/v3 start migrate type=raid5 option=add drives=251:1,251:2")
        self.expect("started", self.outcome(r)[0], "Success")
        self.expect("the configuration", violations(r.state), [])
        def added():
            drives = {row["EID:Slt"]: (row["State"], row["DG"]) for row in self.answer(
                run_j(path, "/c0/eall/sall show")).get("Response Data", {}).get("Drive Information", [])}
            return [drives.get(d) for d in ("251:1", "251:2")]

        # The group shows the layout it had until the end; the drives joining it are online.
        self.expect("the added drives are online, the group as it was", added(), [("Onln", "-")] * 2)
        vd = self.answer(run_j(path, "/c0/v3 show")).get("Response Data", {}).get("Virtual Drives", [{}])[0]
        self.expect("the VD as it was until the end", (vd.get("TYPE"), vd.get("Size")), ("RAID0", "1.819 TB"))
        r = run_j(path, "/c0 add vd r1 drives=251:1,251:2")
        self.expect("no other VD takes them", error_of(self, r), ("Failure", "resources already in use"))
        finish_operations(path)
        r = run_j(path, "/c0/v3 show")
        vd = self.answer(r).get("Response Data", {}).get("Virtual Drives", [{}])[0]
        self.expect("at the end", (vd.get("TYPE"), vd.get("Size")), ("RAID5", "3.638 TB"))
        self.expect("the added drives in the group at the end", added(), [("Onln", 2)] * 2)
        self.expect("the configuration at the end", violations(r.state), [])

    # (case, commands before, the VD's base drive, the drive added, the firmware's refusal, whether
    # an add of the two drives gives it too)
    JOINERS = [
        ("ssd_to_hdd", [], "251:0", "251:20", (38, "physical disk does not have appropriate attributes"), True),
        ("sata_to_sas", [], "251:0", "252:6", (38, "physical disk does not have appropriate attributes"), True),
        ("smaller", ["/c0/e252/s3 delete hotsparedrive"], "252:3", "251:0",
         (38, "physical disk does not have appropriate attributes"), False),
        ("foreign", [], "251:0", "252:12", (11, "resources already in use"), True),
        ("configured", [], "251:0", "252:0", (11, "resources already in use"), True),
        ("jbod", [], "251:0", "252:8", (11, "resources already in use"), True),
    ]

    @e2ecase.cases(JOINERS)
    def test_a_drive_an_add_refuses_does_not_join(self, name, before, base, added, refusal, add_agrees):
        path = fresh(self)
        sh.run(["/c0", "show", "J"], state=sh.BUILTIN, state_path=path)
        for command in before + ["/c0 add vd r0 drives=%s" % base]:
            self.expect(command, self.outcome(run_j(path, command))[0], "Success")
        r = run_j(path, "/c0/v3 start migrate type=raid5 option=add drives=%s" % added)
        self.expect("refused", error_of(self, r), ("Failure", [refusal]))
        self.expect("nothing started", [ld.get("recon") for ld in r.state["controllers"][0]["logicalDrives"]],
                    [None] * len(r.state["controllers"][0]["logicalDrives"]))
        if add_agrees:
            r = run_j(path, "/c0 add vd r0 drives=251:1,%s" % added)
            self.expect("an add of the drive says the same", error_of(self, r), ("Failure", refusal[1]))

    @e2ecase.cases([("raid60", "r60 drives=251:0-7 pdperarray=4", "raid6", "251:8"),
                    ("raid10", "r10 drives=251:0-3 pdperarray=2", "raid5", "251:4")])
    def test_a_spanned_vd_is_not_reconstructed(self, name, vd, level, added):
        path = fresh(self)
        run_j(path, "/c0 add vd %s" % vd, state=sh.BUILTIN)
        allowed = run_j(path, "/c0/v3 start migrate type=%s option=add drives=%s" % (level, added))
        self.expect("refused by its allowed operations", error_of(self, allowed),
                    ("Failure", [(255, "Start Migrate not possible.")]))
        # Without the allowed-operations check the request reaches the firmware.
        with open(path) as f:
            state = json.load(f)
        state["controllers"][0]["profile"]["capabilities"].remove("supportAllowedOperations")
        sh.write_state(path, state)
        r = run_j(path, "/c0/v3 start migrate type=%s option=add drives=%s" % (level, added))
        self.expect("the firmware's refusal", error_of(self, r),
                    ("Failure", [(50, "device state doesn't support requested command")]))
        self.expect("the configuration", violations(r.state), [])


    def test_a_spanned_expansion_grows_every_span_alike(self):
        path = fresh(self)
        run_j(path, "/c0 add vd r10 size=100GB drives=251:0-3 pdperarray=2", state=sh.BUILTIN)
        # A controller that says the VD may be expanded: an idle VD's allowed operations with bit 4.
        with open(path) as f:
            state = json.load(f)
        state["controllers"][0]["logicalDrives"][-1]["allowedOps"] = 0xFEB9FFF5
        sh.write_state(path, state)
        r = run_j(path, "/c0/v3 expand size=100GB")
        self.expect("expanded", self.outcome(r)[0], "Success")
        finish_operations(path)
        with open(path) as f:
            vd = json.load(f)["controllers"][0]["logicalDrives"][-1]
        blocks = [span["blocks"] for span in vd["spans"]]
        self.expect("the spans alike and grown", (len(set(blocks)), blocks[0] > 50 * 2097152), (1, True))


class DedicatedSpares(e2ecase.Case):
    # (case, commands before, the spare, its drive groups, the refusal or None)
    SPARES = [
        ("raid0_ssd", ["/c0 add vd r0 drives=252:6"], "/c0/e251/s23", "2",
         (30, "operation not possible for current RAID level")),
        ("raid0_same_kind", ["/c0 add vd r0 drives=251:0"], "/c0/e251/s1", "2",
         (30, "operation not possible for current RAID level")),
        ("smaller", ["/c0/fall del"], "/c0/e252/s12", "0", (38, "physical disk does not have appropriate attributes")),
        ("ssd_for_hdd", [], "/c0/e251/s22", "0", (38, "physical disk does not have appropriate attributes")),
        ("hdd_for_ssd", [], "/c0/e251/s0", "1", (38, "physical disk does not have appropriate attributes")),
        ("nvme_for_sas", ["/c0 add vd r1 drives=251:20-21"], "/c0/e252/s10", "2",
         (38, "physical disk does not have appropriate attributes")),
        ("fits", [], "/c0/e251/s0", "0", None),
        ("fits_larger", [], "/c0/e251/s21", "1", None),
    ]

    @e2ecase.cases(SPARES)
    def test_a_dedicated_spare_must_be_able_to_stand_in(self, name, before, spare, groups, refusal):
        path = fresh(self)
        sh.run(["/c0", "show", "J"], state=sh.BUILTIN, state_path=path)
        for command in before:
            self.expect(command, self.outcome(run_j(path, command))[0], "Success")
        r = run_j(path, "%s add hotsparedrive dgs=%s" % (spare, groups))
        if refusal is None:
            self.expect("taken", self.outcome(r)[0], "Success")
        else:
            self.expect("refused", error_of(self, r), ("Failure", [refusal]))
        self.expect("the configuration", violations(r.state), [])


class ExposedJbod(e2ecase.Case):
    def test_the_drive_shown_as_a_jbod_is_refused_as_a_jbod_is(self):
        path = fresh(self)
        run_j(path, "/c0 add vd r1 drives=251:0-1", state=sh.BUILTIN)
        for verb in ("offline", "missing"):
            with self.subTest(verb):
                answers = [error_of(self, run_j(path, "%s set %s" % (d, verb))) for d in ("/c0/e252/s8", "/c0/e252/s9")]
                self.expect("both refused alike", answers, [("Failure", [(255, "Operation not allowed.")])] * 2)
        with open(path) as f:
            drive = [d for d in json.load(f)["controllers"][0]["drives"] if d["deviceId"] == 9][0]
        self.expect("the drive stays the JBOD's", drive["state"], "online")
        topology, listed = group_numbers(self, path)
        self.expect("the drive list's groups are the topology's", listed, topology)
        self.expect("the new group", listed.get("251:0"), 2)

    @e2ecase.cases(["missing", "failed"], key=lambda how: how)
    def test_a_lost_jbod_drive_takes_its_hidden_vd_along(self, how):
        path = fresh(self)
        run_j(path, "/c0 add vd r1 drives=251:0-1", state=sh.BUILTIN)
        with open(path) as f:
            state = json.load(f)
        state["faults"] = [{"ctrl": 0, "driveState": how, "drive": 9, "count": 1}]
        sh.write_state(path, state)
        r = run_j(path, "/c0 show")
        self.expect("the hidden VD goes", [ld["targetId"] for ld in r.state["controllers"][0]["logicalDrives"]],
                    [0, 1, 2, 3])
        self.expect("the configuration", violations(r.state), [])
        topology, listed = group_numbers(self, path)
        self.expect("the drive list's groups are the topology's", listed, topology)
        self.expect("the new group", listed.get("251:0"), 2)


class StateReadBack(e2ecase.Case):
    # Roads that once ended in a state file the next run refused: the drives of a running
    # migration taken by a new VD, a foreign drive migrated or inserted into an array.
    ROADS = [
        ("migration_then_add", ["/c0 add vd r0 drives=251:0",
                                "/c0/v3 start migrate type=raid5 option=add drives=251:1,251:2",
                                "/c0 add vd r1 drives=251:1,251:2"]),
        ("foreign_migrated", ["/c0 add vd r0 drives=251:0",
                              "/c0/v3 start migrate type=raid5 option=add drives=251:1,252:12"]),
        ("foreign_inserted", ["/c0/e252/s12 insert dg=1 array=0 row=1"]),
    ]

    @e2ecase.cases(ROADS)
    def test_the_next_run_reads_what_a_run_wrote(self, name, commands):
        path = fresh(self)
        sh.run(["/c0", "show", "J"], state=sh.BUILTIN, state_path=path)
        for command in commands:
            r = run_j(path, command)
            self.expect("%s: nothing refused" % command, r.stderr, "")
            self.expect("%s: the state reads back" % command, r.state is not None, True)
        finish_operations(path)
        r = run_j(path, "/c0 show", driver=sh.BUILTIN)
        self.expect("nothing refused", r.stderr, "")
        self.expect("/c0 is the RAID controller", (self.outcome(r)[0], self.answer(r).get("Response Data", {}).get(
            "Product Name")), ("Success", "VastaRAID 9760-16i"))
        self.expect("the configuration", violations(r.state), [])


def with_drive_in_two_arrays(text):
    """The built-in host's text, hand-edited: drive 4 of array 1 also a member of array 0."""
    state = json.loads(text)
    state["controllers"][0]["arrays"][0]["drives"].append({"deviceId": 4})
    return json.dumps(state, indent=2)


class RefusedState(e2ecase.Case):
    FILES = [
        ("repeated_key", lambda text: '{"controllers": [{"id": 0, "id": 1}]}', "appears twice"),
        ("damaged", lambda text: text[:len(text) // 2], "simulated host"),
        ("drive_in_two_arrays", with_drive_in_two_arrays, "drive 4 is in two arrays"),
    ]
    COMMANDS = ["show", "/c0 show", "/c1 show", "/c2 show", "/call show", "/c0/v0 del force", "/c2 show all"]

    @e2ecase.cases(FILES)
    def test_every_command_fails_before_anything_is_sent(self, name, edit, reason):
        path = fresh(self)
        sh.run(["/c0", "show", "J"], state=sh.BUILTIN, state_path=path)
        with open(path) as f:
            text = edit(f.read())
        sh.write_state(path, text)
        for command in self.COMMANDS:
            with self.subTest(command):
                r = run_j(path, command, driver=sh.BUILTIN)
                statuses = [c.get("Command Status", {}).get("Status") for c in r.json().get("Controllers", [])]
                self.expect("every answer fails", (statuses and set(statuses), r.code != 0), ({"Failure"}, True))
                self.check("standard error names the file and the reason",
                           path in r.stderr and reason in r.stderr, r.stderr)
                self.expect("the controller numbers are uncertain", [
                    c["Command Status"].get("Description", "").startswith("the controller numbers are uncertain")
                    for c in r.json()["Controllers"]], [True] * len(statuses))
                self.expect("nothing sent to a controller", [p["packet"] for p in r.packets()
                                                              if not p["packet"].startswith("0.")], [])
                with open(path) as f:
                    self.expect("the file is kept as it is", f.read(), text)
        for command in ("version", "help"):
            with self.subTest(command):
                r = sh.run(command.split(), state_path=path, driver=sh.BUILTIN)
                self.expect("%s succeeds" % command, (r.code, "Failure" in r.stdout), (0, False))


if __name__ == "__main__":
    e2ecase.main()
