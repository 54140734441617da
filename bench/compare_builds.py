#!/usr/bin/env python3
"""Byte-for-byte comparison of two builds on a fixed host.

Runs every command form of tests/e2e/command_lines.txt (in text and with J) and the adapters' forms
below on the frozen rich host of the sweep (two RAID controllers, an IT and an IR3 adapter), once
with each build, every run from the same state files in a folder of its own, and compares:

- standard output (the host's own clock masked: "System Time", the support log's "Date/Time"),
  standard error and the exit status;
- the state files afterwards (both hosts) and every other file the run left in its folder (saved
  configurations, dumps), byte for byte;
- the packet traces of both stand-ins, each line with the digest of the reply it got
  (QUARRIX_SIM_TRACE_REPLIES, QXDRV_SIM_TRACE_REPLIES);
- the debug logs (ravcli.log and the adapter libraries' logs), their time stamps and the heap
  addresses a line names masked.

The host's clock stands still ("simClock" stepped from a fixed time) and the driver does not sleep,
so a run depends on nothing but its build. A form whose runs differ is run again with the second
build: when that run differs from the second build's first, the form is reported as unsteady (it
depends on time or order, not on the build) rather than as a difference.

Usage: bench/compare_builds.py BEFORE AFTER [--jobs N] [--forms REGEX] [--keep DIR]
BEFORE and AFTER are build folders (holding bin/ravcli) or their bin/ folders. Exit status 0 when no
form differs.
"""

import argparse
import concurrent.futures
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINES = os.path.join(ROOT, "tests", "e2e", "command_lines.txt")
HOST = os.path.join(ROOT, "tests", "crosscut", "sweep_host.json")
DRIVER = os.path.join(ROOT, "tests", "crosscut", "sweep_driver.json")

# The adapters, a few reports and the help and version the shared list leaves out.
MORE = [
    "/c2 show", "/c2 show all", "/c2 show vpd", "/c2/eall show", "/c2/sall show", "/c2/sall show all",
    "/c2/pall show", "/c3 show", "/c3 show all", "/c3/vall show", "/c3/sall show", "/c3/eall show",
    "/c0/bbu show all", "/c0/eall/sall show all", "/c0/vall show all", "/c1 show all", "/c1/eall/sall show",
    # the help table and the version banner
    "help", "/c0 show help", "/cx add vd help", "/cx/ex/sx show help", "version",
]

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


def forms():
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


def fixed_states():
    with open(HOST) as f:
        host = json.load(f)
    with open(DRIVER) as f:
        driver = json.load(f)
    host["simClock"] = {"step": 60, "nowMs": FIXED_MS}
    driver.setdefault("driver", {})["sleepPerMille"] = 0
    return json.dumps(host, indent=2), json.dumps(driver, indent=2)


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
    env = dict(os.environ, QUARRIX_SIM_STATE=state, QXDRV_SIM_STATE=driver,
               QUARRIX_SIM_TRACE=os.path.join(work, "trace.txt"),
               QXDRV_SIM_TRACE=os.path.join(work, "driver-trace.txt"), QUARRIX_SIM_TRACE_REPLIES="1",
               QXDRV_SIM_TRACE_REPLIES="1", QUARRIX_INI_FILE_PATH=work)
    p = subprocess.run([exe] + words, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=300)
    stdout = p.stdout
    for pattern in SYSTEM_TIME:
        stdout = pattern.sub(rb"\1<time>", stdout)
    items = {"exit status": str(p.returncode).encode(), "stdout": stdout, "stderr": p.stderr}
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


def differences(a, b):
    """The items whose bytes differ, with a short diff of the first."""
    names = sorted(set(a) | set(b))
    differing = [n for n in names if a.get(n) != b.get(n)]
    detail = ""
    if differing:
        n = differing[0]
        left = (a.get(n) or b"<absent>").decode("utf-8", "replace").splitlines()
        right = (b.get(n) or b"<absent>").decode("utf-8", "replace").splitlines()
        detail = "\n".join(list(difflib.unified_diff(left, right, "before", "after", lineterm="", n=1))[:16])
    return differing, detail


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--forms", help="only the forms matching this regular expression")
    ap.add_argument("--keep", help="a folder for the runs (default: a temporary one, removed)")
    args = ap.parse_args()
    before, after = program(args.before), program(args.after)
    states = fixed_states()
    todo = [(line, j) for line, j in forms() if not args.forms or re.search(args.forms, line)]
    scratch = args.keep or tempfile.mkdtemp(prefix="ravcli-compare-")
    os.makedirs(scratch, exist_ok=True)

    def one(numbered):
        index, (line, j) = numbered
        words = line.split() + (["J"] if j else [])
        work = os.path.join(scratch, "run%03d" % index)
        a, b = run(before, words, states, work), run(after, words, states, work)
        differing, detail = differences(a, b)
        steady = True
        if differing:
            again = run(after, words, states, work)
            steady = not differences(b, again)[0]
        traced = b"reply=" in a.get("trace trace.txt", b"") and b"reply=" in b.get("trace trace.txt", b"")
        return " ".join(words), differing, detail, steady, traced, len(a)

    results = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for result in pool.map(one, enumerate(todo)):
                results.append(result)
                name, differing, detail, steady, _, _ = result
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
    items = sum(r[5] for r in results)
    print("%d runs per build, %d items compared: %d differ, %d unsteady; reply digests in %d of %d traces" %
          (len(results), items, len(differ), len(unsteady), len(results) - len(untraced), len(results)))
    return 1 if differ or unsteady else 0


if __name__ == "__main__":
    sys.exit(main())
