#!/usr/bin/env python3
"""Cost of "ravcli /call show J" on large simulated hosts, beside "ravcli version".

Builds hosts of 1x60, 2x120 and 4x240 drives (controllers x drives each, with drive groups, VDs and
spares), times both commands (median of several runs), reads one packet trace per host and prints
the firmware commands per drive, the most often any one drive was asked for its info, and whether
time and commands grow linearly with the drives.

Then the full report "/call show all J" on the 4x240 host: its time, packets and repeated reads.

Usage: bench/call_show.py [path/to/ravcli] [--runs N]   (default: the release build, built when missing)
"""

import argparse
import collections
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import simhost  # noqa: E402

SIZES = ((1, 60), (2, 120), (4, 240))  # (controllers, drives per controller)
SLOTS = 60  # drives per enclosure
GROUP = 8  # drives per drive group; every other group's worth of drives stays unconfigured
ENCLOSURE_BASE = 1000  # enclosure device ids, apart from the drives'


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
        arrays.append(simhost.array(ref, members))
        lds.append(simhost.logical_drive(ref, ref, primary=5, blocks=1953523712 * (GROUP - 1),
                                         name="vd%d" % ref))
    return simhost.controller(ctrl_id, bus=0x10 + ctrl_id, drives=rows, enclosures=enclosures, arrays=arrays,
                              logical_drives=lds, spares=[simhost.spare(s) for s in spares])


def build_host(controllers, drives):
    return simhost.host(*[build_controller(c, drives) for c in range(controllers)])


class Bench:
    def __init__(self, ravcli, runs):
        self.ravcli, self.runs = ravcli, runs
        self.work = tempfile.mkdtemp(prefix="ravcli-bench-")
        lib = os.path.join(os.path.dirname(ravcli), "libquarrix.so")
        if os.path.exists(lib):
            os.symlink(lib, os.path.join(self.work, "libquarrix.so"))
        self.state = os.path.join(self.work, "simhost.json")
        self.trace = os.path.join(self.work, "trace.txt")

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def _run(self, args, host, trace=False):
        """One run on a fresh copy of `host`; returns (seconds, exit code, stdout)."""
        simhost.write_state(self.state, host)
        env = dict(os.environ, QUARRIX_SIM_STATE=self.state,
                   QXDRV_SIM_STATE=os.path.join(self.work, "driver.json"))
        simhost.write_state(env["QXDRV_SIM_STATE"], simhost.NO_ADAPTERS)
        env.pop("QUARRIX_SIM_TRACE", None)
        if trace:
            if os.path.exists(self.trace):
                os.remove(self.trace)
            env["QUARRIX_SIM_TRACE"] = self.trace
        start = time.perf_counter()
        p = subprocess.run([self.ravcli] + args, cwd=self.work, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        return time.perf_counter() - start, p.returncode, p.stdout

    def median_ms(self, args, host):
        return 1000 * statistics.median(self._run(args, host)[0] for _ in range(self.runs))

    def traced(self, args, host):
        """The packets of one traced run, as simhost's dicts, and the run's exit code and stdout."""
        _, code, out = self._run(args, host, trace=True)
        with open(self.trace) as f:
            lines = [line.rstrip("\n") for line in f]
        return simhost.Run(out, "", code, lines, self.state).packets(), code, out


def repeats(packets):
    """Per opcode (or packet type for pass-through): the most calls with the same controller and
    target (mailbox, or device id), and how many targets got that many."""
    counts = collections.Counter()
    for p in packets:
        if "opcode" in p:
            counts[(p["opcode"], p["ctrl"], p.get("mbox", ""))] += 1
        elif "dev" in p:
            counts[("packet " + p["packet"], p.get("ctrl", ""), p["dev"])] += 1
    worst = {}
    for (op, _, _), n in counts.items():
        top, many = worst.get(op, (0, 0))
        worst[op] = (n, 1) if n > top else (top, many + (n == top))
    return worst


def show_all(bench, host, size, problems):
    """The full report of every controller: one traced run for its packets, then the median time."""
    packets, code, out = bench.traced(["/call", "show", "all", "J"], host)
    try:
        controllers = len(json.loads(out)["Controllers"])
    except (ValueError, KeyError, TypeError):
        controllers = 0
        problems.append("%s: show all stdout is not one JSON document" % size)
    if controllers != len(host["controllers"]):
        problems.append("%s: show all answered %d controllers" % (size, controllers))
    worst = repeats(packets)
    drives = sum(len(c["drives"]) for c in host["controllers"])
    return {"size": size, "drives": drives, "ms": bench.median_ms(["/call", "show", "all", "J"], host),
            "packets": len(packets), "worst": worst, "code": code,
            "pd_top": worst.get("0x%08X" % simhost.PD_GET_INFO, (0, 0))[0],
            "unmodelled": sum(1 for p in packets if p.get("unmodelled"))}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("ravcli", nargs="?", default=os.path.join(ROOT, "build", "release", "bin", "ravcli"))
    parser.add_argument("--runs", type=int, default=5)
    opts = parser.parse_args()
    if not os.path.exists(opts.ravcli):
        subprocess.run(["bash", "-c", '. ./scripts_common.sh && RAV_ROOT=$PWD rav_build "$PWD/build/release" '
                        "-DCMAKE_BUILD_TYPE=Release"], cwd=ROOT, check=True)
    bench = Bench(os.path.abspath(opts.ravcli), opts.runs)
    rows, findings, problems = [], [], []
    try:
        for controllers, per in SIZES:
            host = build_host(controllers, per)
            drives = controllers * per
            packets, code, out = bench.traced(["/call", "show", "J"], host)
            try:
                json.loads(out)
            except ValueError:
                problems.append("%dx%d: stdout is not one JSON document" % (controllers, per))
            if code != 0:
                problems.append("%dx%d: exit status %d" % (controllers, per, code))
            info = [p for p in packets if p.get("opcode") == "0x%08X" % simhost.PD_GET_INFO]
            unmodelled = sum(1 for p in packets if p.get("unmodelled"))
            worst = repeats(packets)
            pd_top = worst.get("0x%08X" % simhost.PD_GET_INFO, (0, 0))[0]
            for op, (n, many) in sorted(worst.items()):
                if n > 1:  # the same read sent again to the same target
                    findings.append("%dx%d: %s sent up to %d times to the same target (%d targets)" % (
                        controllers, per, op, n, many))
            version = bench.median_ms(["version"], host)
            show = bench.median_ms(["/call", "show", "J"], host)
            rows.append({"size": "%dx%d" % (controllers, per), "drives": drives, "version": version, "show": show,
                         "per_drive_ms": (show - version) / drives, "packets": len(packets),
                         "per_drive_packets": len(packets) / drives, "pd_info": len(info), "pd_top": pd_top,
                         "unmodelled": unmodelled, "code": code})
        full = show_all(bench, build_host(*SIZES[-1]), "%dx%d" % SIZES[-1], problems)
    finally:
        bench.close()

    print("%-7s %6s %11s %11s %10s %8s %9s %8s %8s %6s %4s" % (
        "host", "drives", "version ms", "show J ms", "ms/drive", "packets", "pkt/drive", "PD info", "max/drv",
        "unmod", "rc"))
    for r in rows:
        print("%-7s %6d %11.1f %11.1f %10.3f %8d %9.2f %8d %8d %6d %4d" % (
            r["size"], r["drives"], r["version"], r["show"], r["per_drive_ms"], r["packets"],
            r["per_drive_packets"], r["pd_info"], r["pd_top"], r["unmodelled"], r["code"]))

    small, large = rows[0], rows[-1]
    packet_ratio = large["per_drive_packets"] / small["per_drive_packets"]
    time_ratio = large["per_drive_ms"] / small["per_drive_ms"] if small["per_drive_ms"] > 0 else float("nan")
    print()
    print("per-drive ratio %s/%s: packets %.2f, time %.2f (1.00 is linear)" % (
        large["size"], small["size"], packet_ratio, time_ratio))
    once = all(r["pd_top"] <= 1 for r in rows)
    print("drive info fetched at most once per drive: %s" % ("yes" if once else "no"))
    print("packets linear in drives (ratio <= 1.25): %s" % ("yes" if packet_ratio <= 1.25 else "no"))
    print("time linear in drives (ratio <= 1.5): %s" % ("yes" if time_ratio <= 1.5 else "no"))
    print()
    print("/call show all J on %s: %.1f ms, %d packets (%.2f per drive), PD info max %d per drive, %d unmodelled, "
          "rc %d" % (full["size"], full["ms"], full["packets"], full["packets"] / full["drives"], full["pd_top"],
                     full["unmodelled"], full["code"]))
    for op, (n, many) in sorted(full["worst"].items()):
        if n > 1:
            print("show all repeat: %s sent up to %d times to the same target (%d targets)" % (op, n, many))
    for line in findings:
        print("repeat: " + line)
    for line in problems:
        print("problem: " + line)


if __name__ == "__main__":
    main()
