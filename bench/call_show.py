#!/usr/bin/env python3
"""Cost of "ravcli /call show J" and "/call show all J" on large simulated hosts, beside /bin/true.

Builds hosts of 1x60, 2x120, 4x24 and 4x240 drives (controllers x drives each: RAID 5 groups with one
VD each over half the drives, each VD the whole of its group, two spares, the rest unconfigured).
Each command runs with the default debug level, with "nolog", and at the default level on a folder a run left before (a full log and
three earlier generations of 3 MiB: the start rotates them and drops the oldest); every run is
started directly (no shell) and paired with a /bin/true run, and the figure is the median of the per-pair ratios ravcli / true, with its spread (quartiles
and extremes); the medians of the wall and CPU times follow (CPU time varies less on a busy machine). Then: the growth from 4x24 to 4x240 drives, the firmware commands per drive with the
most-sent opcode and the most any one target got, and the debug-log lines one run writes (empty
lines not counted). On 4x240, a restore of /c0's saved configuration follows, each run from the
state its clear left ("/c0 get config", "/c0 delete config force", then "/c0 set config"): what
the stand-in's writes cost.

"--startup" measures "ravcli version" the same way on a host without controllers and on the 4x240
state file (bench/startup.sh).

"--goals" counts, under callgrind, the instructions of the runs the program's speed is held to and
prints each against its goal (a missed goal makes the exit status 1): the restore above at both
levels, "/call show all J" at the default level on 4x240, and "/c0 show nolog" on the built-in hosts
(as a first run makes them, measured on the run after it), on the same hosts with full event logs
(1,024 events a controller) and on them two years later (the first run after, catching up their
schedules), the last two against the built-in hosts' own count.

"--share" counts instead, under callgrind, the instructions of one "/call show all J" run per host
and level (and of the restore, with 4x240), and of them those spent in the stand-in libraries
(inclusive costs of their entry points): the stand-in's share against the program's own,
independent of the machine's load.

Usage: bench/call_show.py [path/to/ravcli] [--runs N] [--hosts 4x240,...] [--startup | --share | --goals]
(default: the release build, built when missing)
"""

import argparse
import collections
import glob
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import simhost  # noqa: E402

SIZES = ((1, 60), (2, 120), (4, 24), (4, 240))  # (controllers, drives per controller)
GROWTH = ((4, 24), (4, 240))  # same controllers, ten times the drives
SLOTS = 60  # drives per enclosure
GROUP = 8  # drives per drive group; every other group's worth of drives stays unconfigured
PER_DRIVE = 1953523712  # blocks a drive gives its group (of 1953525168), all taken by the group's VD
ENCLOSURE_BASE = 1000  # enclosure device ids, apart from the drives'
COMMANDS = (("show J", ["/call", "show", "J"]), ("show all J", ["/call", "show", "all", "J"]))
LEVELS = (("default", []), ("nolog", ["nolog"]))
# A host that ran before: the default level with a full log and its three earlier generations present
# (3 MiB each, the default rotation size and count), so the start rotates and drops the oldest.
EARLIER = ("earlier logs", [])
EARLIER_LOGS = ["ravcli.log"] + ["ravcli.log.%d" % g for g in (1, 2, 3)]
EARLIER_SIZE = 3 << 20
TRUE = "/bin/true"
RESTORE = (4, 240)  # the host the saved configuration is restored on
SAVED = "c0.cfg"
RESTORE_COMMAND = ["/c0", "set", "config", "file=" + SAVED]


def build_controller(ctrl_id, drives):
    """A controller with `drives` drives in enclosures of SLOTS slots: RAID 5 groups of GROUP drives
    with one VD each over the first half of the drives, two global spares, the rest unconfigured."""
    enclosures = [simhost.enclosure(ENCLOSURE_BASE + e, slots=SLOTS, position=e + 1)
                  for e in range((drives + SLOTS - 1) // SLOTS)]
    configured = (drives // 2) // GROUP * GROUP
    spares = [configured, configured + 1]
    rows = []
    for d in range(drives):
        state = "online" if d < configured else "hotSpare" if d in spares else "unconfiguredGood"
        rows.append(simhost.drive(d, d % SLOTS, enclosure=ENCLOSURE_BASE + d // SLOTS, state=state))
    arrays, lds = [], []
    for ref in range(configured // GROUP):
        members = list(range(ref * GROUP, (ref + 1) * GROUP))
        arrays.append(simhost.array(ref, members, size_blocks=PER_DRIVE))
        # A span's blocks are per drive: the VD holds (GROUP - 1) x PER_DRIVE blocks of data.
        lds.append(simhost.logical_drive(ref, ref, primary=5, blocks=PER_DRIVE, name="vd%d" % ref))
    return simhost.controller(ctrl_id, bus=0x10 + ctrl_id, drives=rows, enclosures=enclosures, arrays=arrays,
                              logical_drives=lds, spares=[simhost.spare(s) for s in spares])


def build_host(controllers, drives):
    return simhost.host(*[build_controller(c, drives) for c in range(controllers)])


def size_name(size):
    return "%dx%d" % size


class Bench:
    """Runs in one scratch folder; every run starts from the same state text and without a debug log
    (or with the earlier logs)."""

    def __init__(self, ravcli, runs):
        self.ravcli, self.runs = ravcli, runs
        self.work = tempfile.mkdtemp(prefix="ravcli-bench-")
        lib = os.path.join(os.path.dirname(ravcli), "libquarrix.so")
        if os.path.exists(lib):
            os.symlink(lib, os.path.join(self.work, "libquarrix.so"))
        self.state = os.path.join(self.work, "simhost.json")
        self.trace = os.path.join(self.work, "trace.txt")
        self.env = dict(os.environ, QUARRIX_SIM_STATE=self.state,
                        QXDRV_SIM_STATE=os.path.join(self.work, "driver.json"))
        self.env.pop("QUARRIX_SIM_TRACE", None)
        simhost.write_state(self.env["QXDRV_SIM_STATE"], simhost.NO_ADAPTERS)
        self.state_text = None

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def use(self, host):
        self.state_text = json.dumps(host, indent=2)

    def _reset(self, earlier=False):
        with open(self.state, "w") as f:
            f.write(self.state_text)
        for path in glob.glob(os.path.join(self.work, "ravcli.log*")):
            os.remove(path)
        if earlier:
            block = (b"x" * 127 + b"\n") * 8192
            for name in EARLIER_LOGS:
                with open(os.path.join(self.work, name), "wb") as f:
                    for _ in range(EARLIER_SIZE // len(block)):
                        f.write(block)
                    # On disk, as a run long ago left them: removing such a file frees its blocks.
                    f.flush()
                    os.fsync(f.fileno())

    def _timed(self, argv, env):
        """Wall seconds, exit code and CPU seconds (user and system) of one run."""
        start = time.perf_counter()
        p = subprocess.Popen(argv, cwd=self.work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        took = time.perf_counter() - start
        p.returncode = os.waitstatus_to_exitcode(status)
        return took, p.returncode, usage.ru_utime + usage.ru_stime

    def paired(self, args, earlier=False):
        """Per run: the ravcli time over the time of a /bin/true run beside it (their order alternates),
        and the ravcli times; returns (ratios, wall seconds, CPU seconds, exit codes). `earlier`: each
        run starts with the earlier logs present."""
        ratios, seconds, cpu, codes = [], [], [], set()
        for i in range(self.runs):
            self._reset(earlier)
            if i % 2 == 0:
                base = self._timed([TRUE], self.env)[0]
                took, code, used = self._timed([self.ravcli] + args, self.env)
            else:
                took, code, used = self._timed([self.ravcli] + args, self.env)
                base = self._timed([TRUE], self.env)[0]
            ratios.append(took / base)
            seconds.append(took)
            cpu.append(used)
            codes.add(code)
        return ratios, seconds, cpu, codes

    def traced(self, args):
        """One traced run: its packets (simhost's dicts), exit code, stdout and debug-log lines."""
        self._reset()
        if os.path.exists(self.trace):
            os.remove(self.trace)
        env = dict(self.env, QUARRIX_SIM_TRACE=self.trace)
        p = subprocess.run([self.ravcli] + args, cwd=self.work, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        with open(self.trace) as f:
            lines = [line.rstrip("\n") for line in f]
        log_lines = 0
        for path in glob.glob(os.path.join(self.work, "ravcli.log*")):
            with open(path, "rb") as f:
                log_lines += sum(1 for line in f if line != b"\n")
        return simhost.Run(p.stdout, "", p.returncode, lines, self.state).packets(), p.returncode, p.stdout, log_lines


def prepare_restore(bench):
    """Uses the state /c0's clear leaves on the RESTORE host, its configuration saved in SAVED first;
    the problem when either step fails, else None."""
    bench.use(build_host(*RESTORE))
    bench._reset()
    for args in (["/c0", "get", "config", "file=" + SAVED], ["/c0", "delete", "config", "force"]):
        code = subprocess.run([bench.ravcli] + args, cwd=bench.work, env=bench.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        if code != 0:
            return "%s %s: exit status %d" % (size_name(RESTORE), " ".join(args), code)
    with open(bench.state) as f:
        bench.state_text = f.read()
    return None


def spread(values):
    """median, quartiles and extremes of a list."""
    ordered = sorted(values)
    if len(ordered) >= 4:
        q1, _, q3 = statistics.quantiles(ordered, n=4)
    else:
        q1, q3 = ordered[0], ordered[-1]
    return {"median": statistics.median(ordered), "q1": q1, "q3": q3, "min": ordered[0], "max": ordered[-1]}


def spread_text(s, unit="x"):
    return "%.1f%s (quartiles %.1f-%.1f, range %.1f-%.1f)" % (s["median"], unit, s["q1"], s["q3"], s["min"],
                                                              s["max"])


def opcode_counts(packets):
    """Per opcode (or packet type for pass-through and library calls): packets sent, and the most sent
    to one target (controller and mailbox or device id)."""
    sent = collections.Counter()
    per_target = collections.Counter()
    for p in packets:
        if "opcode" in p:
            op, target = p["opcode"], (p.get("ctrl", ""), p.get("mbox", ""))
        else:
            op, target = "packet " + p["packet"], (p.get("ctrl", ""), p.get("dev", ""))
        sent[op] += 1
        per_target[(op, target)] += 1
    top = collections.Counter()
    for (op, _), n in per_target.items():
        top[op] = max(top[op], n)
    return sent, top


def measure_reports(bench, sizes, problems):
    rows = []
    for size in sizes:
        host = build_host(*size)
        drives = size[0] * size[1]
        bench.use(host)
        for name, args in COMMANDS:
            packets, code, out, log_lines = bench.traced(args)
            try:
                answered = len(json.loads(out)["Controllers"])
            except (ValueError, KeyError, TypeError):
                answered = -1
                problems.append("%s %s: stdout is not one JSON document" % (size_name(size), name))
            if answered >= 0 and answered != size[0]:
                problems.append("%s %s: %d controllers answered" % (size_name(size), name, answered))
            if code != 0:
                problems.append("%s %s: exit status %d" % (size_name(size), name, code))
            unmodelled = sum(1 for p in packets if p.get("unmodelled"))
            if unmodelled:
                problems.append("%s %s: %d unmodelled packets" % (size_name(size), name, unmodelled))
            sent, top = opcode_counts(packets)
            most, most_n = sent.most_common(1)[0] if sent else ("-", 0)
            repeated, repeated_n = top.most_common(1)[0] if top else ("-", 0)
            row = {"size": size, "command": name, "drives": drives, "packets": len(packets),
                   "most": most, "most_n": most_n, "repeated": repeated, "repeated_n": repeated_n,
                   "log_lines": log_lines}
            row.update(level_figures(bench, args, LEVELS + (EARLIER,), "%s %s" % (size_name(size), name), problems))
            rows.append(row)
    return rows


def level_figures(bench, args, levels, label, problems):
    """The paired figures of `args` at each level (the earlier build's for EARLIER), a problem for
    each level whose runs did not all exit 0."""
    row = {}
    for level, extra in levels:
        ratios, seconds, cpu, codes = bench.paired(args + extra, earlier=level == EARLIER[0])
        if codes != {0}:
            problems.append("%s %s: exit status %s" % (label, level, sorted(codes)))
        row[level] = spread(ratios)
        row[level + "_ms"] = 1000 * statistics.median(seconds)
        row[level + "_cpu"] = 1000 * statistics.median(cpu)
    return row


def measure_restore(bench, problems):
    """The restore's figures at each level, or None when it could not be prepared or did not restore."""
    problem = prepare_restore(bench)
    if problem is None:
        _, code, out, _ = bench.traced(RESTORE_COMMAND + ["J"])
        try:
            status = json.loads(out)["Controllers"][0]["Command Status"]["Status"]
        except (ValueError, KeyError, IndexError, TypeError):
            status = "no JSON answer"
        if code != 0 or status != "Success":
            problem = "%s restore: exit status %d, %s" % (size_name(RESTORE), code, status)
    if problem is not None:
        problems.append(problem)
        return None
    return level_figures(bench, RESTORE_COMMAND, LEVELS, "%s restore" % size_name(RESTORE), problems)


def print_restore(row):
    print()
    print("Restore of /c0's saved configuration on %s, from the state its clear left (%s)" % (
        size_name(RESTORE), " ".join(RESTORE_COMMAND)))
    for level, _ in LEVELS:
        print("%-8s %-44s  wall %.1f ms, cpu %.1f ms" % (level, spread_text(row[level]), row[level + "_ms"],
                                                       row[level + "_cpu"]))


def print_reports(rows):
    print("Paired runs: median of ravcli / %s per pair (quartiles, range)" % TRUE)
    print()
    head = "%-6s %-10s %6s  %-44s  %-44s" % ("host", "command", "drives", "default level", "nolog")
    print(head)
    for r in rows:
        print("%-6s %-10s %6d  %-44s  %-44s" % (size_name(r["size"]), r["command"], r["drives"],
                                                 spread_text(r["default"]), spread_text(r["nolog"])))
    print()
    print("Default level with a full log and three earlier generations present (the start rotates them)")
    for r in rows:
        print("%-6s %-10s %6d  %-44s  wall %.1f ms (%+.1f), cpu %.1f ms (%+.1f)" % (
            size_name(r["size"]), r["command"], r["drives"], spread_text(r[EARLIER[0]]), r[EARLIER[0] + "_ms"],
            r[EARLIER[0] + "_ms"] - r["default_ms"], r[EARLIER[0] + "_cpu"], r[EARLIER[0] + "_cpu"] - r["default_cpu"]))
    print()
    print("Medians in ms: wall and CPU (user + system) time of the ravcli runs")
    print("%-6s %-10s %8s %8s %8s %8s %9s  %-26s %-26s %10s" % (
        "host", "command", "wall dfl", "cpu dfl", "wall nol", "cpu nol", "pkt/drive", "most sent (per drive)",
        "most to one target", "log lines"))
    for r in rows:
        print("%-6s %-10s %8.1f %8.1f %8.1f %8.1f %9.2f  %-26s %-26s %10d" % (
            size_name(r["size"]), r["command"], r["default_ms"], r["default_cpu"], r["nolog_ms"], r["nolog_cpu"],
            r["packets"] / r["drives"],
            "%s %d (%.2f)" % (r["most"], r["most_n"], r["most_n"] / r["drives"]),
            "%s %d" % (r["repeated"], r["repeated_n"]), r["log_lines"]))
    by = {(r["size"], r["command"]): r for r in rows}
    small, large = GROWTH
    lines = []
    for name, _ in COMMANDS:
        if (small, name) in by and (large, name) in by:
            for level, _ in LEVELS:
                a, b = by[(small, name)][level]["median"], by[(large, name)][level]["median"]
                lines.append("growth %s -> %s, %s, %s: %.2f x (drives x %d)" % (
                    size_name(small), size_name(large), name, level, b / a,
                    (large[0] * large[1]) // (small[0] * small[1])))
    if lines:
        print()
        print("\n".join(lines))


def measure_startup(bench):
    print("ravcli version, paired runs: median of ravcli / %s per pair (quartiles, range)" % TRUE)
    for name, host in (("empty host", simhost.host()), ("4x240 state", build_host(4, 240))):
        bench.use(host)
        ratios, seconds, cpu, codes = bench.paired(["version"])
        print("%-12s %s, median %.2f ms wall, %.2f ms CPU%s" % (
            name, spread_text(spread(ratios)), 1000 * statistics.median(seconds), 1000 * statistics.median(cpu),
            "" if codes == {0} else ", exit status %s" % sorted(codes)))


STAND_INS = ("libquarrix.so", "libqxesxsim.so")


def entry_points(folder):
    """The functions the stand-in libraries export."""
    names = set()
    for lib in STAND_INS:
        listed = subprocess.run(["nm", "-D", "--defined-only", os.path.join(folder, lib)], capture_output=True,
                                text=True).stdout
        names.update(line.split()[2] for line in listed.splitlines() if len(line.split()) == 3 and
                     line.split()[1] == "T")
    return names


def counted(bench, args, entries):
    """Instructions of one run under callgrind: (the whole run's, those inside the stand-ins' entry points)."""
    out = os.path.join(bench.work, "callgrind.out")
    bench._reset()
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, bench.ravcli] + args,
                   cwd=bench.work, env=bench.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    report = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out], capture_output=True,
                            text=True).stdout
    os.remove(out)
    total, inside = 0, 0
    line_re = re.compile(r"^\s*([\d,]+) .*?:([A-Za-z_][A-Za-z_0-9]*) \[(.*)\]$")
    for line in report.splitlines():
        if line.strip().endswith("PROGRAM TOTALS"):
            total = int(line.split()[0].replace(",", ""))
            continue
        m = line_re.match(line)
        if m and m.group(2) in entries and os.path.basename(m.group(3)) in STAND_INS:
            inside += int(m.group(1).replace(",", ""))
    return total, inside


def measure_share(bench, sizes):
    if shutil.which("valgrind") is None or shutil.which("callgrind_annotate") is None:
        print("--share needs valgrind (callgrind)")
        return
    entries = entry_points(os.path.dirname(bench.ravcli))
    name, args = COMMANDS[-1]
    print("Instructions of one %s run (callgrind): the stand-in's, the program's own, their ratio" % name)
    def report(label, words, level):
        total, inside = counted(bench, words, entries)
        own = total - inside
        print("%-7s %-8s stand-in %8.1f M, program %8.1f M, stand-in / program %.2f" % (
            label, level, inside / 1e6, own / 1e6, inside / own if own else 0))

    for size in sizes:
        bench.use(build_host(*size))
        for level, extra in LEVELS:
            report(size_name(size), args + extra, level)
    if RESTORE in sizes:
        problem = prepare_restore(bench)
        if problem is not None:
            print("problem: " + problem)
            return
        for level, extra in LEVELS:
            report("restore", RESTORE_COMMAND + extra, level)


# Instructions (millions, under callgrind) each measured run may take at most.
RESTORE_GOAL = 135
SHOW_ALL_GOAL = 145
BUILT_IN_SHOW_GOAL = 30
# ... and at most this many times the built-in hosts' "/c0 show nolog".
FULL_LOGS_FACTOR = 1.2
BEHIND_FACTOR = 2
LOGGED_EVENTS = 1024  # the most a controller's log keeps
BEHIND_DAYS = 730


def built_in_hosts(bench):
    """Makes the bench's state texts those of the built-in hosts, as a first run writes them: (RAID
    host, driver host) texts."""
    driver = bench.env["QXDRV_SIM_STATE"]
    for path in (bench.state, driver):
        if os.path.exists(path):
            os.remove(path)
    subprocess.run([bench.ravcli, "/c0", "show", "nolog"], cwd=bench.work, env=bench.env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    texts = []
    for path in (bench.state, driver):
        with open(path) as f:
            texts.append(f.read())
    return texts


def with_full_logs(text):
    """The RAID host's state text with each controller's event log full: its own events over and
    over."""
    state = json.loads(text)
    for c in state["controllers"]:
        kept = c.get("events") or []
        if kept:
            c["events"] = [dict(kept[i % len(kept)]) for i in range(LOGGED_EVENTS)]
    return json.dumps(state, indent=2)


def days_later(text, days):
    """The RAID host's state text met `days` days after it was written (a clock standing then)."""
    state = json.loads(text)
    state["simClock"] = {"step": 60, "nowMs": int((time.time() + days * 86400) * 1000)}
    return json.dumps(state, indent=2)


def measure_goals(bench):
    """Prints each goal's count; the goals missed."""
    if shutil.which("valgrind") is None or shutil.which("callgrind_annotate") is None:
        print("--goals needs valgrind (callgrind)")
        return ["valgrind (callgrind) is not there"]
    rows = []
    problem = prepare_restore(bench)
    if problem is not None:
        return [problem]
    for level, extra in LEVELS:
        rows.append(("restore of /c0's configuration, %s, %s" % (size_name(RESTORE), level),
                     counted(bench, RESTORE_COMMAND + extra, ())[0], RESTORE_GOAL))
    bench.use(build_host(*RESTORE))
    rows.append(("/call show all J, %s, default" % size_name(RESTORE),
                 counted(bench, ["/call", "show", "all", "J"], ())[0], SHOW_ALL_GOAL))
    raid, driver = built_in_hosts(bench)
    bench.state_text = raid
    with open(bench.env["QXDRV_SIM_STATE"], "w") as f:
        f.write(driver)
    built_in = counted(bench, ["/c0", "show", "nolog"], ())[0]
    rows.append(("/c0 show nolog, built-in hosts", built_in, BUILT_IN_SHOW_GOAL))
    for what, text, factor in (("full event logs", with_full_logs(raid), FULL_LOGS_FACTOR),
                               ("%d days behind" % BEHIND_DAYS, days_later(raid, BEHIND_DAYS), BEHIND_FACTOR)):
        bench.state_text = text
        rows.append(("/c0 show nolog, built-in hosts, %s" % what, counted(bench, ["/c0", "show", "nolog"], ())[0],
                     factor * built_in / 1e6))
    print("Instructions of one run (callgrind) against their goals")
    missed = []
    for what, total, goal in rows:
        met = total <= goal * 1e6
        print("%-58s %7.1f M  goal %6.1f M  %s" % (what, total / 1e6, goal, "met" if met else "MISSED"))
        if not met:
            missed.append("%s: %.1f M, goal %.1f M" % (what, total / 1e6, goal))
    return missed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("ravcli", nargs="?", default=os.path.join(ROOT, "build", "release", "bin", "ravcli"))
    parser.add_argument("--runs", type=int, default=15, help="paired runs per figure (default 15)")
    parser.add_argument("--hosts", default=",".join(size_name(s) for s in SIZES),
                        help="comma-separated hosts, e.g. 4x24,4x240")
    parser.add_argument("--startup", action="store_true", help="measure 'ravcli version' only")
    parser.add_argument("--share", action="store_true", help="count the stand-in's instructions (callgrind)")
    parser.add_argument("--goals", action="store_true", help="count the measured runs against their goals (callgrind)")
    opts = parser.parse_args()
    if not os.path.exists(opts.ravcli):
        subprocess.run(["bash", "-c", '. ./scripts_common.sh && RAV_ROOT=$PWD rav_build "$PWD/build/release" '
                        "-DCMAKE_BUILD_TYPE=Release"], cwd=ROOT, check=True)
    sizes = []
    for word in opts.hosts.split(","):
        c, _, d = word.partition("x")
        sizes.append((int(c), int(d)))
    bench = Bench(os.path.abspath(opts.ravcli), max(1, opts.runs))
    problems = []
    try:
        if opts.startup:
            measure_startup(bench)
            return
        if opts.share:
            measure_share(bench, sizes)
            return
        if opts.goals:
            missed = measure_goals(bench)
            for line in missed:
                print("problem: " + line)
            if missed:
                sys.exit(1)
            return
        rows = measure_reports(bench, sizes, problems)
        restore = measure_restore(bench, problems) if RESTORE in sizes else None
    finally:
        bench.close()
    print_reports(rows)
    if restore is not None:
        print_restore(restore)
    for line in problems:
        print("problem: " + line)


if __name__ == "__main__":
    main()
