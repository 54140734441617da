#!/usr/bin/env python3
"""Byte-for-byte comparison of two builds on fixed hosts.

Runs, once with each build, every run from the same state files in a folder of its own:
- "rich": every command form of tests/e2e/command_lines.txt (in text and with J) and the adapters'
  forms below on the frozen rich host of the sweep (two RAID controllers, an IT and an IR3 adapter);
- "builtin": the same forms on the frozen built-in hosts (a first run's, tests/e2e/builtin_2026_*);
- "4x240": the reports of LARGE (in text and with J) on 4 controllers of 240 drives each
  (bench/call_show.py's host) without adapters;
- "long-lived": the forms of LONG_LIVED on the frozen built-in hosts met two years on, each
  controller's event log full (its first run catches up two years of schedules);
- "discovery", "raid-road", "busy", "requests": the fault roads of the discovery sweep (the
  adapters' and the RAID library's), of the busy sweep and of the adapters' request sweep
  (bench/fault_roads.py), each once with J: a fault rule at each distinct read of the sweeps'
  traces, once and always (the request sweep's for good), derived at run time from the runs of
  BEFORE;
and compares:

- standard output (the host's own clock masked: "System Time", the support log's "Date/Time"),
  standard error (the sanitizers' own lines, "==<pid>==...", left out: a sanitized build's report
  still differs by its exit status and the lines of the report itself) and the exit status;
- the state files afterwards (both hosts) and every other file the run left in its folder (saved
  configurations, dumps), byte for byte;
- the packet traces of both stand-ins, each line with the digest of the reply it got
  (QUARRIX_SIM_TRACE_REPLIES, QXDRV_SIM_TRACE_REPLIES);
- the debug logs (ravcli.log and the adapter libraries' logs), their time stamps, the heap
  addresses a line names and the thread the adapter libraries' lines name masked. A sanitized build's qsort runs the comparator over the list before
  it sorts (a check of the sanitizers), on each element and the next: the drive getters' lines of
  that pass, and only those, may stand in its log beyond the other build's. Every line the other
  build writes must stand in it in the same order, its own sort's getter lines too (the empty lines
  that end the log's blocks of 64 KiB left out, as the added lines move them).

The host's clock stands still ("simClock" stepped from a fixed time) and the driver does not sleep,
so a run depends on nothing but its build. Standard output is a pipe, as a script reads it. A run
that ends by a signal (a crash, an abort) fails by itself, whatever the other build did. A form
whose runs differ is run again with the second build: when that run differs from the second
build's first, the form is reported as unsteady (it depends on time or order, not on the build)
rather than as a difference.

Nothing else is masked: the builds may differ in their optimisation and their checks (a test build,
a release build, a sanitized clang build), not in what a run answers, writes or logs. A sanitized
build runs with ASAN_OPTIONS and UBSAN_OPTIONS that stop at the first report unless the environment
names its own.

Usage: bench/compare_builds.py BEFORE AFTER [--jobs N]
                               [--hosts rich,builtin,4x240,long-lived,discovery,raid-road,busy,requests]
                               [--forms REGEX] [--keep DIR]
BEFORE and AFTER are build folders (holding bin/ravcli) or their bin/ folders. --forms picks the runs
whose words, or a road's name, match. Exit status 0 when forms ran, none differs and none ended by
a signal.
"""

import argparse
import concurrent.futures
import difflib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(ROOT, "tests", "e2e"), os.path.join(ROOT, "bench")]
import simhost  # noqa: E402
from call_show import build_host  # noqa: E402
import fault_roads  # noqa: E402

LINES = os.path.join(ROOT, "tests", "e2e", "command_lines.txt")
HOSTS = {
    "rich": (os.path.join(ROOT, "tests", "crosscut", "sweep_host.json"),
             os.path.join(ROOT, "tests", "crosscut", "sweep_driver.json")),
    "builtin": (os.path.join(ROOT, "tests", "e2e", "builtin_2026_host.json"),
                os.path.join(ROOT, "tests", "e2e", "builtin_2026_driver.json")),
    "4x240": None,  # built by build_host
    "long-lived": None,  # the frozen built-in hosts, by long_lived
}
ROADS = list(fault_roads.SWEEPS)  # the sweeps' fault roads, derived from the first build's runs

# The adapters, a few reports and the help and version the shared list leaves out.
MORE = [
    "/c2 show", "/c2 show all", "/c2 show vpd", "/c2/eall show", "/c2/sall show", "/c2/sall show all",
    "/c2/pall show", "/c3 show", "/c3 show all", "/c3/vall show", "/c3/sall show", "/c3/eall show",
    "/c0/bbu show all", "/c0/eall/sall show all", "/c0/vall show all", "/c1 show all", "/c1/eall/sall show",
    # the help table and the version banner
    "help", "/c0 show help", "/cx add vd help", "/cx/ex/sx show help", "version",
]

# The reports on the large host: every controller, one controller, its drives, its VDs, at the default
# level (the debug log compared) and without the log.
LARGE = ["/call show", "/call show all", "/call show all nolog", "/c1 show all", "/c1/eall/sall show all",
         "/c2/vall show all", "/call/eall show", "/c3/sall show"]

# The reports, the event log read and written, on the long-lived host.
LONG_LIVED = ["/call show", "/call show all", "/c0 show events", "/c0 show eventloginfo", "/c0 delete events",
              "/c0 set bgirate=31", "/c0/vall show all", "/c1 show all"]
LOGGED_EVENTS = 1024  # the most a controller's log keeps
TWO_YEARS_MS = 2 * 365 * 86400 * 1000

FIXED_MS = 1735300000000  # the host clock of every run
STAMP = [
    # ravcli.log: "Sun Dec 27 20:01:02.123 2026 : "
    re.compile(rb"[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]{1,6})?( [0-9]{4})?"),
    re.compile(rb"[0-9]{4}[-/][0-9]{2}[-/][0-9]{2}[ T_][0-9]{2}[:.][0-9]{2}[:.][0-9]{2}(\.[0-9]{1,6})?"),
    re.compile(rb"[0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]{1,6})?"),
]
# The host's own clock in an answer (the controllers' clocks follow the still simulated one).
SYSTEM_TIME = [
    re.compile(rb'(System (?:Time|Date/time)"? *:? *=? *"?)[0-9]{2}/[0-9]{2}/[0-9]{4},? [0-9:]{8}'),
    # the support log's heading
    re.compile(rb"(Date/Time: +)[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [AP]M"),
]
# The lines of the drive getters a sort's comparator calls (a sanitized build's qsort calls it more).
COMPARATOR_LINE = re.compile(rb"<time> : Drive deviceID=([0-9]+) \(PdDataMfi::(getEnclDeviceId|getSlotNumber)\) "
                             rb"value=[0-9]+")
# A sanitizer's own lines name its process.
SANITIZER = re.compile(rb"^==[0-9]+==.*\n?", re.M)
# Heap addresses a log line names (the drive list a model frees).
ADDRESS = re.compile(rb"(pdListPtr_=)[0-9a-f]+")
# The adapter libraries' lines name their thread.
THREAD = re.compile(rb"(<time> : )[0-9]{6,}(: )")
LOGS = re.compile(r"(\.log|\.txt)(\.[0-9]+)?$")
OWN = {"simhost.json", "qxdrvsim.json"}
INI = {"quarrixconfit.ini", "quarrixconf.ini"}


def command_lines():
    with open(LINES) as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def forms_of(host):
    if host == "4x240":
        lines = LARGE
    elif host == "long-lived":
        lines = LONG_LIVED
    else:
        lines = command_lines()
        lines += [line for line in MORE if line not in lines]
    out = []
    for line in lines:
        out.append((line, False))
        if "logfile" not in line:  # a log file takes the answer off the console
            out.append((line, True))
    return out


def program(folder):
    for candidate in (os.path.join(folder, "bin", "ravcli"), os.path.join(folder, "ravcli")):
        if os.path.isfile(candidate):
            return os.path.abspath(candidate)
    sys.exit("no ravcli in %s" % folder)


def pinned(host, driver):
    """The texts of the state files of a RAID host and a driver host (documents), the host's clock
    standing at FIXED_MS and the driver's sleeps instant."""
    host, driver = json.loads(json.dumps(host)), json.loads(json.dumps(driver))
    host["simClock"] = {"step": 60, "nowMs": FIXED_MS}
    driver.setdefault("driver", {})["sleepPerMille"] = 0
    return json.dumps(host, indent=2), json.dumps(driver, indent=2)


def long_lived():
    """The frozen built-in hosts' texts with each controller's event log full (its own events over
    and over), their clock standing two years after FIXED_MS."""
    with open(HOSTS["builtin"][0]) as f:
        host = json.load(f)
    with open(HOSTS["builtin"][1]) as f:
        driver = json.load(f)
    for c in host["controllers"]:
        kept = c.get("events") or []
        if kept:
            c["events"] = [dict(kept[i % len(kept)]) for i in range(LOGGED_EVENTS)]
    host_text, driver_text = pinned(host, driver)
    host = json.loads(host_text)
    host["simClock"]["nowMs"] += TWO_YEARS_MS
    return json.dumps(host, indent=2), driver_text


def fixed_states(name):
    if name == "long-lived":
        return long_lived()
    if HOSTS[name] is None:
        return pinned(build_host(4, 240), simhost.NO_ADAPTERS)
    with open(HOSTS[name][0]) as f:
        host = json.load(f)
    with open(HOSTS[name][1]) as f:
        driver = json.load(f)
    return pinned(host, driver)


def runs_of(hosts, before, forms):
    """(name, words, state texts) of every run on the hosts named, those whose words or road
    match `forms` (a regular expression, None: all)."""
    todo = []
    for h in hosts:
        if h in ROADS:
            found = [(words.split(), "%s (%s)" % (words, road), pinned(host, driver))
                     for road, words, host, driver in fault_roads.roads(os.path.dirname(before), h)]
        else:
            states = fixed_states(h)
            found = [(line.split() + (["J"] if j else []), None, states) for line, j in forms_of(h)]
        for words, road, states in found:
            name = road or "%s (%s)" % (" ".join(words), h)
            if not forms or re.search(forms, road or " ".join(words)):
                todo.append((name, words, states))
    return todo


def mask(data):
    for pattern in STAMP:
        data = pattern.sub(b"<time>", data)
    data = THREAD.sub(rb"\1<thread>\2", data)
    return ADDRESS.sub(rb"\1<address>", data)


def run(exe, words, states, work):
    """One run in the folder `work` (made afresh; the runs of one form share its name, so texts
    that name a file match; it stays until the next run there): {item: bytes} of everything compared."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    state, driver = os.path.join(work, "simhost.json"), os.path.join(work, "qxdrvsim.json")
    # The adapter libraries log into the folder too.
    ini = "DEBUGLEVEL=3\nDEBUGDIR=%s\n" % work
    for path, text in ((state, states[0]), (driver, states[1]), (os.path.join(work, "quarrixconfit.ini"), ini),
                       (os.path.join(work, "quarrixconf.ini"), ini)):
        with open(path, "w") as f:
            f.write(text)
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    env.update(QUARRIX_SIM_STATE=state, QXDRV_SIM_STATE=driver,
               QUARRIX_SIM_TRACE=os.path.join(work, "trace.txt"),
               QXDRV_SIM_TRACE=os.path.join(work, "driver-trace.txt"), QUARRIX_SIM_TRACE_REPLIES="1",
               QXDRV_SIM_TRACE_REPLIES="1", QUARRIX_INI_FILE_PATH=work)
    p = subprocess.run([exe] + words, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=300)
    stdout = p.stdout
    for pattern in SYSTEM_TIME:
        stdout = pattern.sub(rb"\1<time>", stdout)
    items = {"exit status": str(p.returncode).encode(), "stdout": stdout, "stderr": SANITIZER.sub(b"", p.stderr)}
    for name in sorted(os.listdir(work)):
        path = os.path.join(work, name)
        if not os.path.isfile(path) or os.path.islink(path) or name.endswith(".lock") or name in INI:
            continue
        with open(path, "rb") as f:
            data = f.read()
        if name in ("trace.txt", "driver-trace.txt"):
            items["trace " + name] = data
        elif name in OWN:
            items["state " + name] = data
        elif LOGS.search(name):
            items["log " + name] = mask(data)
        else:
            items["file " + name] = data
    return items


# A run started directly ends by a signal as a negative status; a shell between reports 128 + the
# signal. An exit status is a status's low byte, any number (0x4091 exits 145), so only the signals
# of a crash are read so.
CRASHES = {128 + s for s in (signal.SIGILL, signal.SIGTRAP, signal.SIGABRT, signal.SIGBUS, signal.SIGFPE,
                             signal.SIGKILL, signal.SIGSEGV, signal.SIGSYS)}


def signalled(items):
    """The signal that ended the run whose items these are, None when it exited."""
    code = int(items["exit status"])
    if code < 0:
        return -code
    return code - 128 if code in CRASHES else None


def sanitized(exe):
    with open(exe, "rb") as f:
        return b"__asan_init" in f.read()


def _call_at(lines, at):
    """(first, second) drive of the comparator call whose four getter lines start at `at`, else None."""
    found = [COMPARATOR_LINE.fullmatch(line) for line in lines[at:at + 4]]
    if len(found) < 4 or not all(found):
        return None
    drives = [m.group(1) for m in found]
    getters = [m.group(2) for m in found]
    if getters != [b"getEnclDeviceId", b"getSlotNumber"] * 2 or drives[0] != drives[1] or drives[2] != drives[3]:
        return None
    return (drives[0], drives[2]) if drives[0] != drives[2] else None


def check_pass_at(lines, at):
    """The number of lines of the sanitizer's pass over a list at `at`, 0 when none starts there: its
    qsort calls the comparator on each element and the next before it sorts, so the pass is a chain of
    calls (a, b), (b, c), ... over distinct drives, and the sort's own first call, over two of them,
    follows it."""
    seen, end, last = set(), at, None
    while True:
        call = _call_at(lines, end)
        if call is None or (last is not None and call[0] != last) or call[1] in seen:
            break
        if last is None:
            seen.add(call[0])
        seen.add(call[1])
        last, end = call[1], end + 4
    sort = _call_at(lines, end)
    return end - at if end > at and sort is not None and set(sort) <= seen else 0


def _agreeing(a, i, b, j, most):
    """How many lines from a[i] and b[j] on are the same, at most `most`."""
    n = 0
    while n < most and i + n < len(a) and j + n < len(b) and a[i + n] == b[j + n]:
        n += 1
    return n


def only_comparator_calls_added(plain, checked):
    """Whether the log `checked` is the log `plain` with the sanitizer's comparator passes added
    (`check_pass_at`), every other line the same and in the same order (the empty lines that end the
    log's blocks left out, as the added lines move them). Where a pass and the plain build's own
    sort begin alike, the reading under which more of the lines after it agree is taken."""
    a = [line for line in plain.splitlines() if line]
    b = [line for line in checked.splitlines() if line]
    i = j = 0
    while j < len(b):
        added = check_pass_at(b, j) if COMPARATOR_LINE.fullmatch(b[j]) else 0
        if i < len(a) and a[i] == b[j]:
            if added:
                window = added + 64
                if _agreeing(a, i, b, j + added, window) >= _agreeing(a, i, b, j, window):
                    j += added
                    continue
            i, j = i + 1, j + 1
        elif added:
            j += added
        else:
            return False
    return i == len(a)


def same(name, x, y, checked):
    """Whether item `name` is the same in both builds; `checked`: which of them (0, 1) is sanitized
    when only one is."""
    if x == y:
        return True
    if checked is None or x is None or y is None or not name.startswith("log "):
        return False
    plain, other = (y, x) if checked == 0 else (x, y)
    return only_comparator_calls_added(plain, other)


def differences(a, b, checked=None):
    """The items whose bytes differ, with a short diff of the first."""
    names = sorted(set(a) | set(b))
    differing = [n for n in names if not same(n, a.get(n), b.get(n), checked)]
    detail = ""
    if differing:
        n = differing[0]
        left = (a.get(n) or b"<absent>").decode("utf-8", "replace").splitlines()
        right = (b.get(n) or b"<absent>").decode("utf-8", "replace").splitlines()
        # From the first line that differs: a diff of whole large logs takes minutes.
        first = next((i for i, (x, y) in enumerate(zip(left, right)) if x != y), min(len(left), len(right)))
        start = max(first - 1, 0)
        left, right = left[start:start + 200], right[start:start + 200]
        detail = "\n".join(list(difflib.unified_diff(left, right, "before", "after", lineterm="", n=1))[:16])
    return differing, detail


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--hosts", default=",".join(list(HOSTS) + ROADS),
                    help="the hosts to run on (default: %(default)s)")
    ap.add_argument("--forms", help="only the forms matching this regular expression")
    ap.add_argument("--keep", help="a folder for the runs (default: a temporary one, removed)")
    args = ap.parse_args()
    before, after = program(args.before), program(args.after)
    hosts = args.hosts.split(",")
    known = list(HOSTS) + ROADS
    unknown = [h for h in hosts if h not in known]
    if unknown:
        sys.exit("unknown hosts: %s (known: %s)" % (", ".join(unknown), ", ".join(known)))
    checked = {(True, False): 0, (False, True): 1}.get((sanitized(before), sanitized(after)))
    todo = runs_of(hosts, before, args.forms)
    # Absolute: each run's state and trace paths are read in its own folder.
    scratch = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix="ravcli-compare-")
    os.makedirs(scratch, exist_ok=True)

    def one(numbered):
        index, (name, words, states) = numbered
        work = os.path.join(scratch, "run%04d" % index)
        a, b = run(before, words, states, work), run(after, words, states, work)
        signals = [(build, signalled(items)) for build, items in (("before", a), ("after", b))
                   if signalled(items) is not None]
        differing, detail = differences(a, b, checked)
        steady = True
        if differing:
            again = run(after, words, states, work)
            steady = not differences(b, again)[0]
        traced = b"reply=" in a.get("trace trace.txt", b"") and b"reply=" in b.get("trace trace.txt", b"")
        return name, differing, detail, steady, traced, len(a), signals

    results = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for result in pool.map(one, enumerate(todo)):
                results.append(result)
                name, differing, detail, steady, _, _, signals = result
                for build, number in signals:
                    print("SIGNAL %s: the %s build ended by signal %d" % (name, build, number))
                if differing:
                    print("%s %s: %s" % ("DIFFERS" if steady else "UNSTEADY", name, ", ".join(differing)))
                    if detail:
                        print("    " + detail.replace("\n", "\n    "))
    finally:
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)
    differ = [r for r in results if r[1] and r[3]]
    unsteady = [r for r in results if r[1] and not r[3]]
    untraced = [r for r in results if not r[4]]
    crashed = [r for r in results if r[6]]
    items = sum(r[5] for r in results)
    print("%d runs per build, %d items compared: %d differ, %d unsteady, %d ended by a signal; reply digests in "
          "%d of %d traces" % (len(results), items, len(differ), len(unsteady), len(crashed),
                               len(results) - len(untraced), len(results)))
    if not results:
        print("no form to run")
    return 1 if differ or unsteady or crashed or not results else 0


if __name__ == "__main__":
    sys.exit(main())
