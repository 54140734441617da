"""Every member of the simulated hosts' states is read by its type: a member holding another JSON
type than its own, or a number beyond its field, refuses the file with one line naming the member's
path and what it must be, and the file is never written over.

The sweep takes every member the hosts' loaders read from their shapes (state_probe lists them
with their forms), present in the states or not, and puts each JSON type the member does not take,
and the number past its field's end, at its first place in a RAID host with operations running and
fault rules (made by the program's own commands) and in the built-in driver host with fault rules,
each list of theirs cut to its first item; a member the state does not hold is added, with the
objects and lists above it. The states are loaded through the hosts' own loaders in one process
(state_probe). A few rows go through the program itself, and so do the driver states refused or
locked (DriverRefusals): every command but `version` and `help` fails, naming the reason, the RAID
controllers' commands and the system reports included, and none reaches a controller."""

import fcntl
import json
import os
import re
import shutil
import subprocess

import e2ecase
import simhost as sh

# The runs write no trace unless a case reads one.
sh.TRACED = False

PROBE = os.path.join(sh.BIN, "state_probe")
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# A value of each JSON type, by the kind it stands for ("hex": a number written as a text).
VALUES = {"list": [], "obj": {}, "str": "x", "hex": "0x1", "int": 1, "bool": True, "null": None}
# The kinds each form of a shape takes; a name takes none of these texts.
TAKES = {"number": {"int", "hex"}, "digits": {"int"}, "among": set(), "signed": {"int"}, "text": {"str", "hex"}, "hex": set(), "name": set(),
         "boolean": {"bool"}, "null": {"null"}, "object": {"obj"}, "map": {"obj"}, "list": {"list"},
         "any": set(VALUES)}
# What the refusal says a member of the form must be: one of these words.
WORDS = {"number": ("number",), "digits": ("number",), "among": ("the number",), "signed": ("number",), "text": ("text",), "hex": ("hexadecimal",),
         "name": ("one of", "the text"), "boolean": ("true or false",), "null": ("null",),
         "object": ("an object",), "map": ("an object",), "list": ("a list",)}

IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


def shape(host):
    """[(steps, forms)] of every member the host reads, as state_probe lists them."""
    done = subprocess.run([PROBE, "shape", host], capture_output=True, text=True,
                          env=dict(os.environ, ASAN_OPTIONS=sh.asan_options("malloc_context_size=0")))
    assert done.returncode == 0 and sh.sanitizer_report(done.stderr) == "", done.stderr[-3000:]
    return [(row["path"], row["forms"]) for row in map(json.loads, done.stdout.splitlines())]


def step_name(key):
    """A member's name as the refusal's path writes it."""
    return "." + key if IDENTIFIER.match(key) else "[%s]" % json.dumps(key)


def escaped(key):
    return str(key).replace("~", "~0").replace("/", "~1")


def place(doc, steps, value):
    """Where `value` goes for the member at `steps` in `doc`: (JSON pointer, the value put there, the
    member's path as a refusal names it). The member's first place: the first item of each list,
    the first member of each map; what the document does not hold is added, the value inside."""
    at, pointer, path = doc, "", ""
    keys = []
    for step in steps:
        if isinstance(step, list):
            key = 0 if isinstance(at, list) and at else None
        elif isinstance(step, dict):
            key = next(iter(at), None) if isinstance(at, dict) else None
        elif step.endswith("*"):
            key = next((k for k in at if k.startswith(step[:-1])), None) if isinstance(at, dict) else None
        else:
            key = step if isinstance(at, dict) and step in at else None
        if key is None:
            break
        keys.append(key)
        at = at[key]
        pointer += "/" + escaped(key)
    # The rest of the way is added: in the container that lacks its first step, or in place of a
    # value of another form.
    rest = steps[len(keys):]
    added = [0 if isinstance(step, list) else "x" if isinstance(step, dict) else
             step[:-1] + "0" if step.endswith("*") else step for step in rest]
    built = value
    for key in reversed(added[1:]):
        built = [built] if isinstance(key, int) else {key: built}
    if rest:
        if isinstance(at, list if isinstance(added[0], int) else dict):
            pointer += "/" + escaped(added[0])
        else:
            built = [built] if isinstance(added[0], int) else {added[0]: built}
    for key in keys + added:
        path += "[%d]" % key if isinstance(key, int) else step_name(key)
    return pointer, built, path.lstrip(".")


def wrong_values(forms):
    """The values the member of `forms` does not take, each with its kind: every other JSON type,
    and past the end of a whole number's field."""
    takes = set()
    for f in forms:
        takes |= TAKES[f["form"]]
        if f["form"] == "name" and VALUES["str"] in f["names"]:
            takes.add("str")
        if f["form"] == "among" and VALUES["int"] in f["values"]:
            takes |= {"int", "hex"}
    values = [(kind, VALUES[kind]) for kind in VALUES if kind not in takes]
    ends = [f["max"] for f in forms if f["form"] in ("number", "digits") and "max" in f]
    unbounded = any(f["form"] in ("number", "digits", "signed") and "max" not in f for f in forms)
    if ends and not unbounded:
        values.append(("past its end", max(ends) + 1))
    # Hexadecimal digits of another count than the member's.
    for f in forms:
        if f["form"] == "hex" and "digits" in f:
            values.append(("digits short of its count", "00" * (min(f["digits"]) // 2 - 1)))
        elif f["form"] == "hex" and "max" in f:
            values.append(("digits past its end", "00" * (f["max"] // 2 + 1)))
    among = [v for f in forms if f["form"] == "among" for v in f["values"]]
    if among and not unbounded and not ends:
        values.append(("not among its numbers", max(among) + 1))
    return values


def sweep_cases(doc, listing):
    """(pointer, what is put there, path, forms, value) for every member of the listing and value it
    does not take;
    the members that take anything, apart."""
    cases, anything = [], []
    for steps, forms in listing:
        if any(f["form"] == "any" for f in forms):
            anything.append(json.dumps(steps))
            continue
        for _, value in wrong_values(forms):
            pointer, put, named = place(doc, steps, value)
            cases.append((pointer, put, named, forms, value))
    return cases, anything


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


def first_items(value):
    """The value with each list cut to its first item."""
    if isinstance(value, dict):
        return {key: first_items(item) for key, item in value.items()}
    if isinstance(value, list):
        return [first_items(item) for item in value[:1]]
    return value


def host_cases(host):
    """The sweep of one host on its running state, its lists cut to their first items (the check
    names the first member at fault: the other items only lengthen each load): (state file, cases,
    the members that take anything)."""
    with open(states("running")[host]) as f:
        doc = first_items(json.load(f))
    path = os.path.join(sh.scratch_dir("ravcli-types-first-"), "%s.json" % host)
    sh.write_state(path, doc)
    return (path,) + sweep_cases(doc, shape(host))


# The parts each host's cases are loaded in, side by side.
RAID_PARTS, DRIVER_PARTS = 6, 2


class Sweep(e2ecase.Case):
    """Each host's members, each value of another kind, in parts."""

    shards = RAID_PARTS + DRIVER_PARTS

    def sweep(self, host, part=0, parts=1):
        path, cases, anything = host_cases(host)
        self.assertEqual([], anything, "members read as any value")
        cases = cases[part::parts]
        self.assertGreater(len(cases), 100)
        wrong = self.probe(host, path, cases)
        self.assertEqual([], wrong, "\n".join(wrong[:40]))

    def probe(self, host, path, cases):
        """What the loads of the cases said that is not the refusal they must give."""
        folder = sh.scratch_dir("ravcli-probe-")
        lines = "".join("%s\t%s\n" % (pointer, json.dumps(put)) for pointer, put, _, _, _ in cases)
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
        for (_, _, named, forms, value), answer in zip(cases, answers):
            said = answer["said"].splitlines()
            refusal = re.match(r"^.*?\.json: (.*) is not (.*)$", said[0]) if len(said) == 1 else None
            fine = (refusal is not None and said[0].startswith(head) and refusal.group(1) == named
                    and all(any(w in refusal.group(2) for w in WORDS[f["form"]]) for f in forms) and answer["kept"])
            if not fine:
                wrong.append("%s = %s: %s (file %s)" % (named, json.dumps(value), answer["said"].strip() or "accepted",
                                                        "kept" if answer["kept"] else "written over"))
        return wrong

    @e2ecase.cases([("host", part, RAID_PARTS) for part in range(RAID_PARTS)] +
                   [("driver", part, DRIVER_PARTS) for part in range(DRIVER_PARTS)],
                   key=lambda row: "%s part %d" % (row[0], row[1] + 1))
    def test_each_member_refuses_each_value_of_another_kind(self, host, part, parts):
        self.sweep(host, part, parts)


# The code that reads the hosts' states.
READERS = [os.path.join(ROOT, "platform", folder) for folder in ("simhost", "simfw", "iocsim", "quarrix")]
# Every road that takes a member by its name, and the places of its arguments that name one: what a
# name written out there reads (or writes) must be a member of the shapes.
ROADS = {
    "num": (1,), "number": (1,), "numberOf": (1,), "text": (1,), "textOf": (1,), "memberOf": (1,),
    "findMember": (1,), "hasMember": (1,), "listOf": (1,), "listIn": (1,), "members": (1,), "items": (1,),
    "isArray": (1,), "idOf": (1,), "member": (1,), "flag": (1,), "oneOrMany": (1,), "loadRecord": (1,),
    "storeRecord": (1,), "getRecord": (1,), "setRecord": (1,), "bytesOf": (1,), "hexBytes": (1,), "bytes": (1,),
    "getBytes": (1,), "putBytes": (1, 3), "keep": (1,), "findIn": (1, 2), "indexList": (1, 2), "lookUp": (2, 3),
    "listed": (1,), "marker": (1,), "part": (1,), "count": (1,), "countOf": (2,), "status": (1,),
    "schedule": (1, 4), "setSchedule": (1,), "setPowerState": (1,), "startTiming": (1,), "continueTiming": (1,),
    "resetPhyCounters": (1, 2), "driveRuns": (1,), "opOf": (1,), "opPaused": (1,), "endDriveOp": (1,),
    "startDriveOp": (2,), "setDriveOpPaused": (1,), "suspendResume": (1,), "pSecCount": (1,),
}
# Calls given a name written out that is no member of a state: the built-in hosts' builders (drives,
# controllers, adapters by their values), texts and values, the C library, the process's environment.
NOT_ROADS = {
    "adapter", "controller", "drive", "enclosure", "device", "shelfDrive", "ld", "link", "infoText", "keyword",
    "add", "literal", "json", "string", "push_back", "erase", "putText", "field", "fault", "isKind", "setState",
    "validateController", "dlsym", "fopen", "getenv", "memcmp", "memcpy", "strcmp", "strncmp", "runTool", "trace",
    "tracing", "tracingReplies", "visibility", "contains", "find", "value", "at",
}
# The member-name forms read without a road's call.
READS = [re.compile(r'\.(?:contains|value|find|at)\(\s*"([A-Za-z_][A-Za-z0-9_]*)"'),
         re.compile(r'\["([A-Za-z_][A-Za-z0-9_]*)"\]')]
# Lists of names a loop or a table reads members by.
NAME_LISTS = [re.compile(r'for \(const char\* \w+ : \{([^}]*)\}\)'),
              re.compile(r'const char\*(?: const)? \w+\[\] = \{([^}]*)\}')]
NAME = re.compile(r'"([A-Za-z_][A-Za-z0-9_]*)"')
# Names read as keys of maps the shapes let hold any name: a drive's operations, the platform
# security's request counters.
MAP_KEYS = {"copyback", "rebuild", "clear", "erase", "sanitize", "slotRequests", "certificateImports"}


def calls(source):
    """(function, argument place, the name written out there) of every call given a name."""
    source = re.sub(r"//[^\n]*", "", source)
    for start in re.finditer(r"([A-Za-z_][A-Za-z0-9_:]*)\s*\(", source):
        args, depth, quoted, at, here = [], 1, False, start.end(), ""
        while at < len(source) and depth > 0:
            ch = source[at]
            if quoted:
                here += ch
                if ch == "\\":
                    here += source[at + 1]
                    at += 1
                elif ch == '"':
                    quoted = False
            elif ch == '"':
                quoted, here = True, here + ch
            elif ch in "([{":
                depth, here = depth + 1, here + ch
            elif ch in ")]}":
                depth -= 1
                here += ch if depth > 0 else ""
            elif ch == "," and depth == 1:
                args, here = args + [here.strip()], ""
            else:
                here += ch
            at += 1
        for place, arg in enumerate(args + [here.strip()]):
            named = re.fullmatch(r'"([A-Za-z_][A-Za-z0-9_]*)"', arg)
            if named:
                yield start.group(1).split("::")[-1], place, named.group(1)


def unlisted_names(sources, listed):
    """The names the sources read that no shape lists, and the calls given a name by no known road."""
    prefixes = tuple(name[:-1] for name in listed if name.endswith("*"))
    known = listed | MAP_KEYS
    unlisted, unknown = set(), set()

    def read(name, where):
        if name not in known and not name.startswith(prefixes):
            unlisted.add("%s (%s)" % (name, where))

    for where, source in sources:
        for function, place, name in calls(source):
            if function in ROADS:
                if place in ROADS[function]:
                    read(name, where)
            elif function not in NOT_ROADS:
                unknown.add("%s(... \"%s\" ...) (%s)" % (function, name, where))
        for form in READS:
            for m in form.finditer(source):
                read(m.group(1), where)
        for form in NAME_LISTS:
            for m in form.finditer(source):
                for n in NAME.finditer(m.group(1)):
                    read(n.group(1), where)
    return sorted(unlisted), sorted(unknown)


def reader_sources():
    for folder in READERS:
        for name in sorted(os.listdir(folder)):
            if name.endswith(".cpp") and not name.endswith("Shape.cpp"):
                with open(os.path.join(folder, name)) as f:
                    yield name, f.read()


def listed_names():
    listed = set()
    for host in ("host", "driver"):
        for steps, _ in shape(host):
            listed.update(step for step in steps if isinstance(step, str))
    return listed


class ReadNames(e2ecase.Case):
    def test_every_member_the_hosts_read_by_name_is_in_their_shapes(self):
        # A member the code reads that no shape names is read without its type; a call given a name
        # by a road this list does not know is one no check holds.
        unlisted, unknown = unlisted_names(reader_sources(), listed_names())
        self.assertEqual([], unlisted, "read by name, in no shape")
        self.assertEqual([], unknown, "given a name by an unknown road: list it in ROADS or NOT_ROADS")

    @e2ecase.cases([
        ("a flag", 'bool on = flag(ctrl, "plantedFlag", false);'),
        ("an id", 'uint64_t n = idOf(item, "plantedId");'),
        ("a member", 'const json& m = member(ld, "plantedMember");'),
        ("a record", 'loadRecord(ctrl, "plantedRecord", &r, sizeof(r));'),
        ("bytes", 'std::vector<uint8_t> b = bytesOf(e, "plantedBytes", 8);'),
        ("hex bytes", 'std::vector<uint8_t> b = hexBytes(psoc, "plantedHex");'),
        ("one or many", 'std::vector<uint64_t> p = oneOrMany(d, "plantedPhys");'),
        ("an operation", 'json* op = opOf(drive, "plantedOp");'),
        ("a name list", 'for (const char* member : {"value", "plantedCounter"}) put(num(e, member));'),
        ("a name table", 'const char* const kNames[] = {"image", "plantedName"};'),
        ("an unknown road", 'uint64_t n = plantedRoad(ctrl, "plantedName");'),
    ], key=lambda row: row[0])
    def test_a_name_read_on_any_road_is_caught(self, name, line):
        unlisted, unknown = unlisted_names([("planted.cpp", "void f() {\n    %s\n}\n" % line)], listed_names())
        self.assertEqual(1, len(unlisted + unknown), (line, unlisted, unknown))


HERE = os.path.dirname(os.path.abspath(__file__))


def path_text(steps):
    """A listed path as one text: members by name, [] an item of a list, {} a member of a map."""
    return "".join("[]" if isinstance(s, list) else "{}" if isinstance(s, dict) else "." + s for s in steps)[1:]


def form_text(form):
    """A form with its bound: "number <= 255", "among 0 512 4096", "hex 64 digits", "name SAS|SATA"."""
    words = form["form"]
    if "max" in form:
        words += " <= %d" % form["max"]
    if "digits" in form:
        words += " %s digits" % " or ".join(str(d) for d in form["digits"])
    if "values" in form:
        words += " " + " ".join(str(v) for v in form["values"])
    if "names" in form:
        words += " " + "|".join(form["names"])
    return words


class ShapeListing(e2ecase.Case):
    """The members each host reads, with their forms and bounds, as reviewed: a member whose form or
    bound changes is a difference from the listing (UPDATE_GOLDEN=1 writes it anew, on purpose)."""

    @e2ecase.cases([("host",), ("driver",)])
    def test_every_member_has_its_reviewed_form_and_bound(self, host):
        text = "".join("%s  %s\n" % (path_text(steps), ", ".join(form_text(f) for f in forms))
                       for steps, forms in shape(host))
        self.golden(os.path.join(HERE, "golden", "state_shape_%s.txt" % host), text)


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


ADAPTERS_REFUSED = "the controller numbers are uncertain: the adapters' library refused its controller list: "
# A driver state refused or taken by another run: (what, how the state is spoiled, the reason, the
# line on standard error after the file's name).
DRIVER_ROWS = [
    ("a wrong type", "bus", "adapters[0].pci.bus is not a number from 0 to 255",
     "adapters[0].pci.bus is not a number from 0 to 255"),
    ("a cut file", "cut", "not valid JSON", "not valid JSON"),
    ("a held lock", "lock", "another run holds the simulated driver",
     "gave up after 0 s: another run still holds the simulated driver"),
]
# Each command with the controller its answer names (None: no controller).
DRIVER_COMMANDS = [("show ctrlcount", None), ("show", None), ("/c0 show", 0), ("/c0 set rebuildrate=40", 0),
                   ("/c2 show", 2), ("/c3/e0/s0 start locate", 3)]


class DriverRefusals(e2ecase.Case):
    @e2ecase.cases(DRIVER_ROWS)
    def test_a_refused_driver_state_fails_every_command(self, name, spoil, reason, line):
        built = states("built-in")
        folder = sh.scratch_dir("ravcli-driver-refusal-")
        paths = {h: os.path.join(folder, os.path.basename(built[h])) for h in built}
        for h in paths:
            shutil.copyfile(built[h], paths[h])
        with open(paths["driver"]) as f:
            doc = json.load(f)
        if spoil == "bus":
            doc["adapters"][0]["pci"]["bus"] = "zz"
        sh.write_state(paths["driver"], json.dumps(doc)[:len(json.dumps(doc)) // 2] if spoil == "cut" else doc)
        text = read_bytes(paths["driver"])
        env = {"QXDRV_SIM_STATE": paths["driver"], "QXDRV_SIM_LOCK_WAIT": "0"}
        with open(paths["driver"] + ".lock", "w") as held:
            if spoil == "lock":
                fcntl.flock(held, fcntl.LOCK_EX)
            for words in (["version"], ["help"]):
                r = sh.run(words + ["nolog"], state_path=paths["host"], driver=sh.BUILTIN, env=env)
                self.expect("%s answers" % words[0], (r.code, bool(r.stdout.strip()), r.stderr), (0, True, ""))
            sent = None
            for command, number in DRIVER_COMMANDS:
                r = sh.run(command.split() + ["J", "nolog"], state_path=paths["host"], driver=sh.BUILTIN, env=env,
                           traced=True)
                entries = [e["Command Status"] for e in r.json()["Controllers"]]
                self.expect("%s: one failure naming the reason" % command,
                            (r.code, [(e["Status"], e.get("Controller"), e["Description"]) for e in entries]),
                            (255, [("Failure", number, ADAPTERS_REFUSED + reason)]))
                self.expect("%s: the driver's line on standard error" % command, r.stderr.splitlines(),
                            ["simulated driver: %s: %s" % (paths["driver"], line)])
                sent = r.dcmds() if sent is None else sent
                self.expect("%s: nothing sent past the numbering" % command, r.dcmds(), sent)
        self.expect("the file is kept", read_bytes(paths["driver"]), text)


if __name__ == "__main__":
    e2ecase.main()
