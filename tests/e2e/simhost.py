"""End-to-end helpers: build a fixture host, run the real binary against it, read its packet trace.

A test builds a host with `host(controller(...), ..., faults=[fault(...)])`, runs a command with
`run(["/c0", "show", "J"], state=that_host)` and checks the returned `Run`: its stdout, stderr,
exit code, the packet trace and the state file as the run left it.

The binaries come from $RAV_BIN (set by CTest). Every run gets its own temporary folder, which
is also its working directory, so debug logs and state files never mix between tests; an INI file
there (quarrixconfit.ini) keeps the IT library's debug log in it too. A script whose cases read no
trace sets TRACED off (a run's `traced=False` does so for one run), and RAV_RUNLOG=<file> logs every
run (runlog.py).
"""

import atexit
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import builtin_hosts

# RAV_RUNLOG=<file>: one line per run in the file (see runlog.py).
runlog = __import__("runlog") if os.environ.get("RAV_RUNLOG") else None

# The test configuration of ./test.sh when RAV_BIN is not set.
BIN = os.environ.get("RAV_BIN", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "test", "bin"))

# Library statuses and firmware statuses the fault rules commonly use.
BUSY = 0x8046
INVALID_CONTROLLER = 0x800A
NOT_INITIALISED = 0x8002

# Packets (command type, command).
INIT, CTRL_LIST, EXIT = (0, 0), (0, 3), (0, 9)
CTRL_INFO, PCI_INFO, DRIVER_VER = (1, 0), (1, 11), (1, 19)
SCSI, STP, DCMD, NVME, SMP = (6, 0), (6, 2), (6, 3), (6, 4), (6, 5)

# DCMD opcodes.
OEM_INFO_GET = 0x010E8481
CTRL_GET_INFO = 0x01010000
CFG_READ = 0x04010000
CFG_ADD = 0x04020000
LD_GET_LIST = 0x03010000
LD_DELETE = 0x03090000
PD_GET_INFO = 0x02020000

# Array layouts: bytes per array record of the configuration.
STANDARD_ARRAYS, EXTENDED_ARRAYS = 288, 544


def drive(device_id, slot, interface="SAS", media="HDD", state="unconfiguredGood", size_blocks=1953525168,
          enclosure=252, **extra):
    """One drive of a controller; `extra` adds or overrides members."""
    d = {"deviceId": device_id, "seqNum": 1, "enclosure": enclosure, "slot": slot, "interface": interface,
         "media": media, "state": state, "sizeBlocks": size_blocks, "blockSize": 512, "vendor": "SIM",
         "model": "SIMHD-S2000", "serialNumber": "SIM%04d" % device_id, "firmware": "N004"}
    d.update(extra)
    return d


def enclosure(device_id=252, slots=16, **extra):
    """One enclosure of a controller; `extra` adds or overrides members."""
    e = {"deviceId": device_id, "slots": slots, "position": 1, "connector": 0, "type": 2, "vendor": "QEN",
         "product": "VirtualSES", "sasAddress": "0x500605B00000ABFF"}
    e.update(extra)
    return e


def array(ref, device_ids, size_blocks=1953523712, missing=0):
    """A drive group row: array `ref` on the drives (device ids), plus `missing` absent drives."""
    return {"ref": ref, "sizeBlocks": size_blocks,
            "drives": [{"deviceId": i} for i in device_ids] + [{"missing": True}] * missing}


def logical_drive(target_id, array_ref, primary=1, qualifier=0, blocks=1953523712, start_block=0, name="",
                  **extra):
    """A logical drive with one span on array `array_ref`; `extra` adds or overrides members."""
    ld = {"targetId": target_id, "seqNum": 1, "name": name,
          "raid": {"primary": primary, "qualifier": qualifier, "secondary": 0}, "stripSize": 8,
          "spans": [{"array": array_ref, "startBlock": start_block, "blocks": blocks}]}
    ld.update(extra)
    return ld


def spare(device_id, dedicated_to=None):
    """A hot spare: global, or dedicated to the listed array references."""
    s = {"deviceId": device_id}
    if dedicated_to is not None:
        s["dedicatedTo"] = list(dedicated_to)
    return s


def controller(ctrl_id, oem_id=0, device_id=0x0010, sub_vendor_id=0x1E81, sub_device_id=0x4010, bus=0x3B,
               drives=(), enclosures=(), arrays=(), logical_drives=(), spares=(), array_layout=STANDARD_ARRAYS,
               **extra):
    """One RAID-family controller with library id `ctrl_id`, its configuration in the firmware's
    terms (arrays, logical drives, spares); `extra` adds or overrides members."""
    c = {
        "id": ctrl_id,
        "pci": {"vendorId": 0x1E81, "deviceId": device_id, "subVendorId": sub_vendor_id,
                "subDeviceId": sub_device_id, "bus": bus, "device": 0, "function": 0, "domain": 0},
        "oemId": oem_id,
        "driver": {"name": "qxraid", "version": "7.728.02.00"},
        "profile": {"productName": "VastaRAID 9760-16i", "serialNumber": "SIM%06d" % ctrl_id,
                    "arrayLayout": array_layout,
                    "capabilities": ["raidLevel0", "raidLevel1", "raidLevel5", "raidLevel6", "supportJbod",
                                     "supportGlobalHotSpares", "supportDedicatedHotSpares"]},
        "enclosures": list(enclosures),
        "drives": list(drives),
        "arrays": list(arrays), "logicalDrives": list(logical_drives), "spares": list(spares), "events": [],
    }
    c.update(extra)
    return c


def without_schedules(state):
    """A copy of the host document `state` whose controllers' patrol-read and consistency-check
    schedules have no next start, so that the firmware starts nothing of its own during a run."""
    doc = json.loads(json.dumps(state))
    for c in doc.get("controllers", []):
        for name in ("patrolRead", "consistencyCheck"):
            schedule = c.get("profile", {}).get(name)
            if isinstance(schedule, dict):
                schedule["nextStart"] = 0
    return doc


def fault(packet, status=None, opcode=None, ctrl=None, count=None, over_length=None, short_reply=None,
          list_count=None):
    """A fault rule for a packet such as DCMD or (1, 0): return `status`, report a data length
    `over_length` bytes larger than the request, write only `short_reply` bytes, or report
    `list_count` controllers. `count` limits the calls it applies to (consumed counts persist)."""
    rule = {"type": packet[0], "cmd": packet[1]}
    for key, value in (("status", status), ("opcode", opcode), ("ctrl", ctrl), ("count", count),
                       ("overLength", over_length), ("shortReply", short_reply), ("listCount", list_count)):
        if value is not None:
            rule[key] = value
    return rule


def host(*controllers, faults=()):
    """A host document with the given controllers and fault rules."""
    return {"version": 1, "controllers": list(controllers), "faults": list(faults)}


# The first line of a sanitizer's report: AddressSanitizer, LeakSanitizer, UBSan's "runtime error"
# and any tool's summary line; not the allocator's warning that it returns null as it was told to.
_SANITIZER_REPORT = re.compile(
    r"^.*(?:ERROR: \w*Sanitizer|WARNING: \w*Sanitizer(?! failed to allocate)|\bruntime error: |"
    r"^SUMMARY: \w*Sanitizer).*$", re.M)


def sanitizer_report(stderr, lines=30):
    """The sanitizer report in a run's standard error from its first line on (at most `lines`
    lines), "" when there is none."""
    found = _SANITIZER_REPORT.search(stderr or "")
    if found is None:
        return ""
    return "\n".join(stderr[found.start():].splitlines()[:lines])


# The suite's sanitizer options, as tests/CMakeLists.txt gives them to every entry: leaks are checked at
# exit, and an allocation keeps 10 frames of its stack for a report, not 30 (each allocation costs less).
SUITE_ASAN_OPTIONS = "detect_leaks=1:malloc_context_size=10"


def asan_options(options=""):
    """ASAN_OPTIONS for a run: the environment's (the suite's when it sets none) with each
    `name=value` of `options` ("detect_leaks=0:allocator_may_return_null=1") set over them."""
    merged = {}
    for item in (os.environ.get("ASAN_OPTIONS", SUITE_ASAN_OPTIONS) + ":" + options).split(":"):
        name, sep, value = item.partition("=")
        if sep:
            merged.pop(name, None)
            merged[name] = value
    return ":".join("%s=%s" % item for item in merged.items())


# Called with every finished Run (the harness checks them; see e2ecase).
_observers = []


def observe(callback):
    """Calls `callback(run)` with every Run that `run`, `start` or `run_kept` finish (and that other
    helpers hand to `finished`)."""
    if callback not in _observers:
        _observers.append(callback)


def finished(run):
    """Hands a finished run to the observers: an object with `args`, `code`, `stdout`, `stderr`,
    `sanitizer_report()` and `sanitizer_expected`, such as Run."""
    for callback in list(_observers):
        callback(run)


class Completed:
    """A run made without `run` (a script's own subprocess call), as the observers see it."""

    def __init__(self, args, code, stdout, stderr):
        text = lambda out: out.decode("utf-8", "replace") if isinstance(out, bytes) else (out or "")
        self.args, self.code, self.stdout, self.stderr = list(args), code, text(stdout), text(stderr)
        self.sanitizer_expected = False

    def sanitizer_report(self):
        return sanitizer_report(self.stderr)


def finished_process(done):
    """Hands a program run made with subprocess.run (its CompletedProcess) to the observers, so
    that its standard error is checked as a `run`'s is; returns `done`."""
    args = done.args[1:] if isinstance(done.args, (list, tuple)) else []
    finished(Completed(args, done.returncode, done.stdout, done.stderr))
    return done


class Run:
    """What one run left: `stdout`, `stderr`, `code`, `trace` (one text line per packet),
    `state_path` and `state` (the state file parsed after the run, None when it does not parse or is no
    regular file), `args` (the words it ran)."""

    def __init__(self, stdout, stderr, code, trace, state_path, args=()):
        self.stdout, self.stderr, self.code, self._trace, self.state_path = stdout, stderr, code, trace, state_path
        self.args = list(args)
        # Set by a case that expects a sanitizer report, or that checked it itself.
        self.sanitizer_expected = False
        # The file's text now (its folder may go right after), parsed when `state` is first read.
        self._state_text, self._state = None, None
        if os.path.isfile(state_path):  # never a FIFO, which would wait for a writer
            try:
                with open(state_path) as f:
                    self._state_text = f.read()
            except (OSError, ValueError):
                pass

    @property
    def trace(self):
        """The packet trace's lines; a run made without its traces (TRACED off) has none to read."""
        if self._trace is None:
            raise AssertionError("`%s` ran without its traces (simhost.TRACED is off)" % " ".join(self.args))
        return self._trace

    @property
    def driver_state(self):
        """The driver host document the run left (None when the run's folder held none, or it does
        not parse)."""
        text, self._driver_text = getattr(self, "_driver_text", None), None
        if text is not None:
            try:
                self._driver_state = json.loads(text)
            except (ValueError, RecursionError):
                self._driver_state = None
        return getattr(self, "_driver_state", None)

    @property
    def state(self):
        if self._state_text is not None:
            text, self._state_text = self._state_text, None
            try:
                self._state = json.loads(text)
            except (ValueError, RecursionError):
                self._state = None
        return self._state

    def packets(self):
        """The trace as dicts: {"packet": "6.3", "ctrl": "0", "opcode": "0x010E8481", "status": "0x0", ...};
        the words "fault" and "unmodelled" become True members."""
        result = []
        for line in self.trace:
            words = line.split()
            entry = {"packet": words[0]}
            for word in words[1:]:
                key, sep, value = word.partition("=")
                entry[key] = value if sep else True
            result.append(entry)
        return result

    def dcmds(self):
        """The DCMD opcodes sent, as integers, in order."""
        return [int(p["opcode"], 16) for p in self.packets() if "opcode" in p]

    def json(self):
        """stdout parsed as JSON."""
        return json.loads(self.stdout)

    def sanitizer_report(self):
        """The sanitizer report in standard error ("" when none); see `sanitizer_report`."""
        return sanitizer_report(self.stderr)


def _prepare(workdir, program, library):
    """The program to start: the built one, or a copy alone in `workdir` ("missing": no library
    beside it; "noentry": a library without the entry point)."""
    built = os.path.join(BIN, program)
    if library == "stand-in":
        return built
    exe = os.path.join(workdir, program)
    shutil.copy2(built, exe)
    if library == "noentry":
        shutil.copy2(os.path.join(BIN, "libquarrix_noentry.so"), os.path.join(workdir, "libquarrix.so"))
    elif library != "missing":
        raise ValueError("library must be stand-in, missing or noentry")
    return exe


def write_state(path, state):
    """Writes a state document (a dict) or raw text (a str, e.g. a corrupt file) to `path`,
    creating its folder when needed."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        f.write(state if isinstance(state, str) else json.dumps(state))


class Started:
    """A run in progress (see `start`); `wait()` gives its `Run`."""

    def __init__(self, process, workdir, trace_path, state_path, cleanup, args=()):
        self.process, self.workdir, self.trace_path, self.state_path = process, workdir, trace_path, state_path
        self._cleanup = cleanup
        self.args = list(args)

    def wait(self, timeout=120):
        try:
            out, err = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()  # a hung run must not outlive its test
            self.process.communicate()
            if self._cleanup:
                shutil.rmtree(self.workdir, ignore_errors=True)
            raise
        trace = None if self.trace_path is None else []
        if trace is not None and os.path.exists(self.trace_path):
            with open(self.trace_path) as f:
                trace = [line.rstrip("\n") for line in f]
        result = Run(out, err, self.process.returncode, trace, self.state_path, self.args)
        driver = os.path.join(self.workdir, "driver.json")
        if os.path.isfile(driver):
            try:
                with open(driver) as f:
                    result._driver_text = f.read()
            except (OSError, ValueError):
                pass
        if runlog:
            runlog.record(self, out, getattr(sys.modules.get("e2ecase"), "_current", None))
        if self._cleanup:
            shutil.rmtree(self.workdir, ignore_errors=True)
        finished(result)
        return result


# The IT library's INI file and debug log; a run's INI (in its working directory) puts the log in a
# folder of its own there, apart from the files a command writes.
IT_INI, IT_LOG, IT_DEBUG_DIR = "quarrixconfit.ini", "quarrixdebugit.txt", "it-debug"

# A driver host without adapters: runs that are not about IT adapters see none.
NO_ADAPTERS = {"adapters": []}

# The simulated platform's clock: every wait of the program (spin-ups, busy retries, settling
# pauses) is a platform sleep, which the driver host's "sleepPerMille" scales. Runs take it as
# 0, instant, unless their driver host names its own rate.
INSTANT_WAITS = 0


def _with_clock(driver):
    """The driver host document `driver` with the runs' clock rate where it names none."""
    if not isinstance(driver, dict):
        return driver
    doc = dict(driver)
    settings = doc.get("driver")
    if settings is None or isinstance(settings, dict):
        settings = dict(settings or {})
        settings.setdefault("sleepPerMille", INSTANT_WAITS)
        doc["driver"] = settings
    return doc


class _BuiltIn:
    def __repr__(self):
        return "BUILTIN"


# As `state` or `driver`: the state file is left missing, so the library creates it from today's
# built-in host. A run that names no host meets the frozen ones of builtin_hosts instead.
BUILTIN = _BuiltIn()


def scratch_dir(prefix):
    """A temporary folder removed when the test process ends."""
    path = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, path, True)
    return path

# Runs write their packet and driver traces. A script none of whose cases reads a trace turns it off:
# the platform's tracing costs a run about a tenth of its time, and a trace asked of such a run raises.
TRACED = True


def start(args, state=None, state_path=None, program="ravcli", library="stand-in", env=None, stdin=None,
          driver=NO_ADAPTERS, preexec=None, traced=None):
    """Starts the program with `args` (a list of words) without waiting.

    `state`: a host document or raw text written to the state file first (None: the file is left as
    it is, or, when missing, written from the frozen built-in host of builtin_hosts; BUILTIN: left
    missing, so the library creates it from today's built-in host). `state_path`: the state file
    (default: one in the run's own folder; share one path between runs to make them meet).
    `library`: "stand-in", "missing" or "noentry". `env`: more environment variables.
    `driver`: the simulated driver's host document ("default": the frozen built-in one, the IT and
    the IR3 adapter; BUILTIN: today's built-in one); its waits are instant unless it sets
    "sleepPerMille" itself (INSTANT_WAITS). `preexec`: called in the new process before the program
    starts (its resource limits, signals). `traced`: whether the run writes its traces (None: TRACED).
    """
    workdir = tempfile.mkdtemp(prefix="ravcli-e2e-")
    # The IT library reads its INI from the working directory: its debug log stays in the run's
    # folder instead of the machine's /var/log.
    os.mkdir(os.path.join(workdir, IT_DEBUG_DIR))
    with open(os.path.join(workdir, IT_INI), "w") as f:
        f.write("DEBUGDIR=%s\n" % os.path.join(workdir, IT_DEBUG_DIR))
    if state_path is None:
        state_path = os.path.join(workdir, "state.json")
    if state is None and not os.path.lexists(state_path):
        state = builtin_hosts.builtin_2026_host_text()
    if state is not None and state is not BUILTIN:
        write_state(state_path, state)
    environment = dict(os.environ)
    environment.setdefault("ASAN_OPTIONS", SUITE_ASAN_OPTIONS)
    environment["QUARRIX_SIM_STATE"] = state_path
    environment["QXDRV_SIM_STATE"] = os.path.join(workdir, "driver.json")
    if TRACED if traced is None else traced:
        trace_path = environment["QUARRIX_SIM_TRACE"] = os.path.join(workdir, "trace.txt")
        environment["QXDRV_SIM_TRACE"] = os.path.join(workdir, "driver-trace.txt")
    else:
        trace_path = None
        environment.pop("QUARRIX_SIM_TRACE", None)
        environment.pop("QXDRV_SIM_TRACE", None)
    if driver == "default":
        write_state(environment["QXDRV_SIM_STATE"], _with_clock(builtin_hosts.builtin_2026_driver()))
    elif driver is not BUILTIN:
        write_state(environment["QXDRV_SIM_STATE"], _with_clock(driver))
    environment.update(env or {})
    exe = _prepare(workdir, program, library)
    inputs = runlog.inputs(state_path, environment["QXDRV_SIM_STATE"], state_path == os.path.join(workdir, "state.json"),
                           env, stdin, program, library, preexec) if runlog else None
    process = subprocess.Popen([exe] + list(args), cwd=workdir, env=environment, text=True,
                               stdin=subprocess.PIPE if stdin is not None else subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=preexec)
    if stdin is not None:
        process.stdin.write(stdin)
        process.stdin.close()
        process.stdin = None
    started = Started(process, workdir, trace_path, state_path, cleanup=True, args=args)
    started.inputs = inputs
    return started


def run(args, state=None, state_path=None, program="ravcli", library="stand-in", env=None, stdin=None,
        timeout=120, driver=NO_ADAPTERS, preexec=None, traced=None):
    """Runs the program to its end and returns its `Run` (see `start` for the arguments)."""
    return start(args, state, state_path, program, library, env, stdin, driver, preexec, traced).wait(timeout)


COMMAND_LINES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "command_lines.txt")


def command_lines():
    """The lines of command_lines.txt that the sweeps run, each once, in the file's order."""
    with open(COMMAND_LINES) as f:
        return list(dict.fromkeys(" ".join(line.split()) for line in f if line.strip() and not line.startswith("#")))


_shared = {}


def run_shared(args, state=None, **more):
    """`run` for an answer that several cases of one process read as it stands (a reference they
    compare with, an answer each row checks a part of): the first call with these words, this host
    and these arguments runs the program, later calls get that same Run. The host is taken as it is
    at the call, a document and not a state file that runs change (no `state_path`); the Run, its
    `state` too, is never changed by a caller."""
    if "state_path" in more:
        raise ValueError("a shared run takes its host as a document, not a state file")
    key = json.dumps([[str(word) for word in args], state, sorted(more.items())], sort_keys=True, default=repr)
    if key not in _shared:
        _shared[key] = run(args, state=state, **more)
    return _shared[key]


_HOST_OS = (re.compile(r'("Operating system"\s*:\s*")[^"]*"'), re.compile(r"(?m)^(Operating system = ).*$"))


def host_neutral(text):
    """`text` with the host's operating system name and release (the status's "Operating system",
    read from the machine the test runs on) as "-", so that a golden holds on every machine."""
    return _HOST_OS[1].sub(r"\1-", _HOST_OS[0].sub(r'\1-"', text))


def compare_golden(test, path, text):
    """Asserts that `text` is the golden file at `path`; UPDATE_GOLDEN=1 rewrites the file first."""
    text = host_neutral(text)
    if os.environ.get("UPDATE_GOLDEN"):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    with open(path) as f:
        test.assertEqual(f.read(), text, os.path.basename(path))


# Drive-security flags of a drive record: FDE capable, secured, locked, locked by a foreign key.
FDE_CAPABLE, SECURED, LOCKED, FOREIGN_KEY_LOCKED = 0x01, 0x04, 0x08, 0x10


def lock_key_verifier(salt, key):
    """The salted, iterated SHA-256 verifier the simulated controller keeps instead of a key."""
    import hashlib
    digest = hashlib.sha256((salt + key).encode()).digest()
    for _ in range(4095):
        digest = hashlib.sha256(digest).digest()
    return digest.hex()


def foreign_config(arrays=(), logical_drives=(), spares=(), lock_key=None, salt="5a17f00d5a17f00d5a17f00d5a17f00d"):
    """A foreign configuration carried by drives of the controller (arrays, logical drives and spares
    in the firmware's terms, as for `controller`); `lock_key` locks it by that key (the drives themselves
    carry the LOCKED and FOREIGN_KEY_LOCKED flags in "securityFlags")."""
    f = {"arrays": list(arrays), "logicalDrives": list(logical_drives), "spares": list(spares)}
    if lock_key is not None:
        f["lockKey"] = {"salt": salt, "keyVerifier": lock_key_verifier(salt, lock_key)}
    return f


# --- SAS domain: controller phys, expanders and their links --------------------------------------

def phy(sas_address=0, connector=0, port=0, speed=8, **extra):
    """One controller phy (an entry of the controller profile's "phys"): the SAS address attached
    (0: nothing), its connector (255: disabled), SAS port and maximum speed code; `extra` adds
    "currentSpeed", "portValid", "attachedPhy". Device type and attached phy follow from the domain."""
    p = {"sasAddress": sas_address, "connector": connector, "port": port, "speed": speed}
    p.update(extra)
    return p


def sas_link(phy_id, to, to_phy=0, virtual=False):
    """A link of expander phy `phy_id` to the SAS address `to` ("controller" for the controller),
    arriving at its phy `to_phy`; `virtual` marks the expander's virtual phy to its SES device."""
    link = {"phy": phy_id, "to": to, "toPhy": to_phy}
    if virtual:
        link["virtual"] = 1
    return link


def expander(sas_address, phys=24, links=(), zoning=False, fanout=False, smp_ports=None, phy_errors=None):
    """An expander of the controller's SAS domain (a member of the controller's "expanders").
    `smp_ports`: the controller ports it answers SMP on (zoning); `phy_errors`: {phy: [invalid
    dwords, disparity errors, sync losses, reset problems]}."""
    e = {"sasAddress": sas_address, "phys": phys, "links": list(links), "zoning": 1 if zoning else 0,
         "fanout": 1 if fanout else 0}
    if smp_ports is not None:
        e["smpPorts"] = list(smp_ports)
    if phy_errors:
        e["phyErrors"] = {str(k): list(v) for k, v in phy_errors.items()}
    return e


def ses_type(element_type, count, status=(), names=(), overall=""):
    """One type descriptor header of an enclosure's SES pages ("ses": {"types": [...]}): its element
    status words (4 bytes, most significant first; absent ones OK) and element descriptor names."""
    return {"type": element_type, "count": count, "status": list(status), "names": list(names),
            "overall": overall}


def event(code=0, cls=0, locale=0xFFFF, time_stamp=0, arg_type=0, data=b"", description=""):
    """One event-log record: `cls` the signed class, `data` the argument area (record bytes 32 on, at
    most 96), `time_stamp` seconds since 2000 or 0xFF000000 + seconds since the controller's start."""
    return {"code": code, "class": cls & 0xFF, "locale": locale, "timeStamp": time_stamp, "argType": arg_type,
            "data": bytes(data).hex(), "description": description}


def events(*records, first=1, clear=None, shutdown=None, boot=None):
    """Controller members of an event log whose records carry sequence numbers from `first` on;
    the markers default to `first`. Splat into controller(**events(...))."""
    markers = {k: v for k, v in (("clear", clear), ("shutdown", shutdown), ("boot", boot)) if v is not None}
    return {"events": list(records), "firstEventSeqNum": first, "eventMarkers": markers}


def tty_log(text="", setting=1):
    """Controller member of the firmware terminal log: its text and setting (0 off, 1 on, 2 off this boot)."""
    return {"ttyLog": {"setting": setting, "text": text}}


def host_facts(**facts):
    """Host member answering the support log's host commands and files, keyed by command text or path."""
    return {"hostFacts": dict(facts)}


def golden_differs(path, text, regen=False):
    """True when `text` is not the golden file at `path`; `regen` (or UPDATE_GOLDEN=1) rewrites it first."""
    text = host_neutral(text)
    if regen or os.environ.get("UPDATE_GOLDEN"):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    with open(path) as f:
        return f.read() != text


def run_kept(args, state=None, **more):
    """`run` whose folder (the run's working directory) is kept: (Run, folder); the caller removes it."""
    started = start(args, state, **more)
    started._cleanup = False
    return started.wait(), started.workdir


def run_driven(args, state=None, **more):
    """`run` that also reads what the simulated driver kept: (Run, the driver host document after
    the run, the driver trace as lines)."""
    r, work = run_kept(args, state, **more)
    try:
        with open(os.path.join(work, "driver.json")) as f:
            driver = json.load(f)
        trace_path = os.path.join(work, "driver-trace.txt")
        trace = [] if r._trace is not None else None
        if trace is not None and os.path.exists(trace_path):
            with open(trace_path) as f:
                trace = [line.rstrip("\n") for line in f]
    finally:
        shutil.rmtree(work)
    return r, driver, trace


def snapdump(ident, size, time=(2023, 7, 4, 9, 5, 3), kind=1, fmt=0, **extra):
    """A stored snapdump; its bytes are (i * 7 + id) & 0xFF unless `data` (hex) is given."""
    d = {"id": ident, "size": size, "time": list(time), "type": kind, "format": fmt}
    d.update(extra)
    return d


def snapdump_bytes(ident, size):
    return bytes((i * 7 + ident) & 0xFF for i in range(size))


def driver_sleeps(trace_path):
    """The waits a run made through the platform's sleep: the "sleep <ms>" lines of a driver trace
    (QXDRV_SIM_TRACE), with the driver host's "sleepPerMille": 0 making them instant."""
    if not os.path.exists(trace_path):
        return []
    with open(trace_path) as f:
        return [line.strip() for line in f if line.startswith("sleep")]


def os_device(uid, vpd83=b"", paths=((0, 0, 0),), image=None, sectors=None, node=None, vpd_fails=False, **extra):
    """An OS device of the driver host's storage view: its UID, VPD page 0x83 (bytes), paths
    [(channel, target, lun)], its first sectors from a sector image ("mbr", "gpt", "gptEsp",
    "blank"; `gptEntries` changes the header's entry count) with single blocks replaced by raw
    bytes (`sectors`: {lba: 512 bytes}), its node."""
    d = dict(extra, uid=uid, vpd83=bytes(vpd83).hex(), paths=[list(p) for p in paths])
    if image is not None:
        d["image"] = image
    if sectors:
        d["sectors"] = {str(lba): bytes(b).hex() for lba, b in sectors.items()}
    if node is not None:
        d["node"] = node
    if vpd_fails:
        d["vpdFails"] = True
    return d


def os_adapter(name, bus, device=0, function=0, devices=()):
    """A vmkernel adapter of the storage view: its name, the PCI function it is, its OS devices."""
    return {"name": name, "bus": bus, "device": device, "function": function, "devices": list(devices)}


def os_view(*adapters, by_id=(), rescan_failures=0, in_cos=False):
    """The driver host's "osView": adapters (os_adapter), by-id links [(name, link)], the number
    of rescans that fail before one succeeds, and whether the program runs in the console OS
    (disks are then read through the node their by-id link names)."""
    return {"adapters": list(adapters), "byId": [{"name": n, "link": l} for n, l in by_id],
            "rescanFailures": rescan_failures, "inCos": in_cos}


def gpt_header(entries=128, entry_size=128, signature=b"EFI PART"):
    """A GPT header sector (LBA 1) claiming `entries` entries of `entry_size` bytes from LBA 2."""
    s = bytearray(512)
    s[0:8] = signature
    s[72:80] = (2).to_bytes(8, "little")
    s[80:84] = entries.to_bytes(4, "little")
    s[84:88] = entry_size.to_bytes(4, "little")
    return bytes(s)
