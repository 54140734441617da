"""Every member of the simulated hosts' states is read by its type: a member holding another JSON
type than its own refuses the file with one line naming the member's path and what it must be, and
the file is never written over.

The sweep takes every member path of the built-in hosts and of a RAID host with operations running
and fault rules (made by the program's own commands), list items and numbered maps collapsed, and
puts each JSON type the member does not take at its first place; the states are loaded through the
hosts' own loaders in one process (state_probe). A few rows go through the program itself."""

import json
import os
import re
import shutil
import subprocess

import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

PROBE = os.path.join(sh.BIN, "state_probe")

# A value of each JSON type, by the kind it stands for.
VALUES = {"list": [], "obj": {}, "str": "x", "int": 1, "bool": True, "null": None}
# What the refusal says a member of the kind must be: one of these words.
WORDS = {"list": ("a list",), "obj": ("an object",), "int": ("number",), "hex": ("number",),
         "str": ("text", "one of"), "bool": ("true or false",), "null": ("null",)}

# Members of two forms (platform/README.md) whose states here show only one: the other kind they take.
TWO_FORMS = {
    "controllers[].profile.lanes": {"int"},  # a count, or the lanes
    "adapters[].topology.devices[].attachedPhy": {"int"},  # one phy, or one per link
}

IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


def kind_of(value):
    if isinstance(value, bool):
        return "bool"
    if isinstance(value, int):
        return "int"
    if isinstance(value, str):
        # A number written as hex text: a number member.
        return "hex" if value.startswith("0x") else "str"
    if value is None:
        return "null"
    return "list" if isinstance(value, list) else "obj"


def member_paths(doc):
    """{collapsed path: [pointer of its first place, that place's path, the kinds it holds anywhere]}:
    "controllers[].drives[].ops.rebuild.timing", a map's numbered names as "*"."""
    found = {}

    def walk(value, collapsed, pointer, named):
        if collapsed:
            entry = found.setdefault(collapsed, [pointer, named, set()])
            entry[2].add(kind_of(value))
        if isinstance(value, dict):
            for key, item in value.items():
                escaped = key.replace("~", "~0").replace("/", "~1")
                step = ("." + key if named else key) if IDENTIFIER.match(key) else "[%s]" % json.dumps(key)
                walk(item, "%s%s" % (collapsed + "." if collapsed else "", key if IDENTIFIER.match(key) else "*"),
                     pointer + "/" + escaped, named + step)
        elif isinstance(value, list):
            for i, item in enumerate(value):
                walk(item, collapsed + "[]", "%s/%d" % (pointer, i), "%s[%d]" % (named, i))

    walk(doc, "", "", "")
    return found


def wrong_kinds(path, kinds):
    """The kinds of value the member at `path`, seen holding `kinds`, does not take."""
    takes = set(kinds) | TWO_FORMS.get(path, set())
    if "hex" in takes:
        takes |= {"int"}
    return [k for k in VALUES if k not in takes]


def sweep_cases(doc, paths=None):
    """(pointer, value, path, kinds) for every member path of `doc` (of `paths` only, when given)
    and kind of value the member does not take."""
    cases = []
    for path, (pointer, named, kinds) in sorted(member_paths(doc).items()):
        if paths is not None and path not in paths:
            continue
        for kind in wrong_kinds(path, kinds):
            cases.append((pointer, VALUES[kind], named, kinds | TWO_FORMS.get(path, set())))
    return cases


def make_states(folder):
    """The built-in RAID and driver hosts as the program makes them; their paths."""
    paths = {"host": os.path.join(folder, "host.json"), "driver": os.path.join(folder, "driver.json")}
    r = sh.run(["/call", "show", "nolog"], state=sh.BUILTIN, state_path=paths["host"], driver=sh.BUILTIN,
               env={"QXDRV_SIM_STATE": paths["driver"]})
    assert r.code == 0, r.stderr
    return paths


# What makes the running host: commands that start an operation of each kind the firmware times
# (a check, a spare's rebuild, a patrol read, a learn cycle, an erase, a clear, a migration), the
# configuration and key members they leave, then fault rules of each form.
RUNNING_COMMANDS = [
    "/c0/v0 start cc",
    "/c0 add vd r1 drives=251:0-1",
    "/c0/e252/s5 add hotsparedrive dgs=1",
    "/c0 start patrolread",
    "/c0/bbu start learn",
    "/c0/e251/s5 start erase simple",
    "/c0/e251/s6 start initialization",
    "/c1/v0 start migrate type=raid0 option=add drives=250:2",
    "/c0 set securitykey=Abcd@1234",
]
HOST_RULES = [
    {"type": 6, "cmd": 3, "ctrl": 0, "opcode": 0x01010000, "status": 0x8046, "count": 1},
    {"type": 6, "cmd": 0, "scsiOpcode": 0x12, "overLength": 4},
    {"type": 1, "cmd": 0, "shortReply": 8},
    {"type": 0, "cmd": 3, "listCount": 2},
    {"opcode": 0x02020000, "driveState": "failed", "drive": 12, "count": 1},
]
DRIVER_RULES = [
    {"road": "mgmt", "request": "mpi", "ioc": 0, "errno": 11, "after": 1, "count": 3},
    {"pageType": 15, "extType": 20, "pageNumber": 0, "action": 1, "iocStatus": 34, "ioc": 0, "count": 1},
    {"scsiOpcode": 18, "pageCode": 131, "handle": 9, "shortReply": 36},
    {"mutation": "removeDevice", "request": "report", "handle": 9, "count": 0},
]


def make_running_states(folder):
    """The built-in hosts after RUNNING_COMMANDS, with the fault rules; their paths."""
    built_in = states("built-in")
    paths = {name: os.path.join(folder, os.path.basename(path)) for name, path in built_in.items()}
    for name in paths:
        shutil.copyfile(built_in[name], paths[name])
    with open(paths["host"]) as f:
        state = json.load(f)
    state["simClock"] = {"scale": 1}
    sh.write_state(paths["host"], state)
    env = {"QXDRV_SIM_STATE": paths["driver"]}
    for command in RUNNING_COMMANDS:
        r = sh.run(command.split() + ["J", "nolog"], state_path=paths["host"], driver=sh.BUILTIN, env=env)
        assert r.json()["Controllers"][0]["Command Status"]["Status"] == "Success", (command, r.stdout)
    for name, rules in (("host", HOST_RULES), ("driver", DRIVER_RULES)):
        with open(paths[name]) as f:
            state = json.load(f)
        state["faults"] = rules
        sh.write_state(paths[name], state)
    return paths


_states = {}


def states(kind):
    """The states of `kind` ("built-in" or "running"), made once per process."""
    if kind not in _states:
        folder = sh.scratch_dir("ravcli-types-%s-" % kind)
        _states[kind] = (make_states if kind == "built-in" else make_running_states)(folder)
    return _states[kind]


PREFIX = {"host": "simulated host", "driver": "simulated driver"}


def host_cases(host):
    """The sweep of one host: its running state's every member path, and those its built-in state
    has besides; (state file, cases) each."""
    running, built_in = states("running")[host], states("built-in")[host]
    docs = {}
    for path in (running, built_in):
        with open(path) as f:
            docs[path] = json.load(f)
    besides = set(member_paths(docs[built_in])) - set(member_paths(docs[running]))
    return [(running, sweep_cases(docs[running])), (built_in, sweep_cases(docs[built_in], besides))]


class Sweep(e2ecase.Case):
    """Each host's member paths, each wrong kind of value; the RAID host's in two halves."""

    shards = 3

    def sweep(self, host, part=0, parts=1):
        wrong = []
        total = 0
        for path, cases in host_cases(host):
            cases = cases[part::parts]
            total += len(cases)
            wrong += self.probe(host, path, cases)
        self.assertGreater(total, 100)
        self.assertEqual([], wrong, "\n".join(wrong[:40]))

    def probe(self, host, path, cases):
        """What the loads of the cases said that is not the refusal they must give."""
        if not cases:
            return []
        folder = sh.scratch_dir("ravcli-probe-")
        lines = "".join("%s\t%s\n" % (pointer, json.dumps(value)) for pointer, value, _, _ in cases)
        # An allocation's stack is kept for no report: the loads make many.
        env = dict(os.environ, QUARRIX_SIM_STATE=os.path.join(folder, "unused.json"),
                   ASAN_OPTIONS=sh.asan_options("malloc_context_size=0"))
        done = subprocess.run([PROBE, host, path, folder], input=lines, capture_output=True, text=True, env=env)
        self.assertEqual(0, done.returncode, done.stderr[-3000:])
        self.assertEqual("", sh.sanitizer_report(done.stderr))
        answers = [json.loads(line) for line in done.stdout.splitlines()]
        self.assertEqual(len(cases), len(answers))
        head = "%s: %s/state" % (PREFIX[host], folder)
        wrong = []
        for (pointer, value, named, kinds), answer in zip(cases, answers):
            said = answer["said"].splitlines()
            refusal = re.match(r"^.*?\.json: (.*) is not (.*)$", said[0]) if len(said) == 1 else None
            fine = (refusal is not None and said[0].startswith(head) and refusal.group(1) == named
                    and all(any(w in refusal.group(2) for w in WORDS[k]) for k in kinds) and answer["kept"])
            if not fine:
                wrong.append("%s = %s: %s (file %s)" % (named, json.dumps(value), answer["said"].strip() or "accepted",
                                                        "kept" if answer["kept"] else "written over"))
        return wrong

    def test_the_raid_host_first_half(self):
        self.sweep("host", 0, 2)

    def test_the_raid_host_second_half(self):
        self.sweep("host", 1, 2)

    def test_the_driver_host(self):
        self.sweep("driver")


def put(doc, path, value):
    at = doc
    for step in path[:-1]:
        at = at[step]
    at[path[-1]] = value


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


# A member of the wrong type in each host, and what a command then answers: the refusal line, the
# command failing (the RAID host's controllers uncertain, the driver's adapter not there), and
# `version` and `help` answering as ever.
ROWS = [
    ("an array's size", "host", ["controllers", 0, "arrays", 0, "sizeBlocks"], [],
     "controllers[0].arrays[0].sizeBlocks is not a number", "/c0 set rebuildrate=40"),
    ("an LD's RAID level", "host", ["controllers", 0, "logicalDrives", 0, "raid"], 1,
     "controllers[0].logicalDrives[0].raid is not an object", "/c0/v0 show"),
    ("a drive's interface", "host", ["controllers", 0, "drives", 0, "interface"], "SCSI",
     'controllers[0].drives[0].interface is not one of "SAS", "SATA", "NVMe"', "/c0/e252/s0 show"),
    ("a fraction", "host", ["controllers", 1, "drives", 2, "slot"], 1.5,
     "controllers[1].drives[2].slot: the number 1.5 is not a whole number of at most 64 bits", "/c1 show"),
    ("the management road", "driver", ["driver", "managementRoad"], 0,
     "driver.managementRoad is not true or false", "/c2 show"),
    ("a device's kind", "driver", ["adapters", 0, "topology", "devices", 0, "kind"], "bogus",
     'adapters[0].topology.devices[0].kind is not one of "sas", "sata", "sep", "tape", "expander", "nvme", '
     '"pcieSwitch"', "/c2/eall/sall show"),
]


class Refusals(e2ecase.Case):
    @e2ecase.cases(ROWS)
    def test_a_member_of_the_wrong_type_refuses_the_file(self, name, host, where, value, line, command):
        built = states("built-in")
        folder = sh.scratch_dir("ravcli-refusal-")
        paths = {h: os.path.join(folder, os.path.basename(built[h])) for h in built}
        for h in paths:
            shutil.copyfile(built[h], paths[h])
        with open(paths[host]) as f:
            doc = json.load(f)
        put(doc, where, value)
        sh.write_state(paths[host], doc)
        text = read_bytes(paths[host])
        env = {"QXDRV_SIM_STATE": paths["driver"]}
        for words in (["version"], ["help"]):
            r = sh.run(words + ["nolog"], state_path=paths["host"], driver=sh.BUILTIN, env=env)
            self.expect("%s answers" % words[0], (r.code, bool(r.stdout.strip()), r.stderr), (0, True, ""))
        r = sh.run(command.split() + ["J", "nolog"], state_path=paths["host"], driver=sh.BUILTIN, env=env)
        status = r.json()["Controllers"][0]["Command Status"]
        self.expect("the command fails", status["Status"], "Failure")
        self.expect("one line names the member",
                    [l for l in r.stderr.splitlines() if l.startswith("simulated")],
                    ["%s: %s: %s" % (PREFIX[host], paths[host], line)])
        self.expect("the file is kept", read_bytes(paths[host]), text)


if __name__ == "__main__":
    e2ecase.main()
