#!/usr/bin/env python3
"""The run log: with RAV_RUNLOG=<file> set, every run simhost makes adds one JSON line to the file
(the script and its arguments, the words, the md5 of the state and driver files before and after the
run, the environment it added, the md5 of its standard output, its exit code and the case), and every
process that imported simhost adds one line with its own CPU time and its children's when it ends.

    runlog.py FILE     per script: runs, runs whose words, files and environment repeat an earlier
                       run of the same process (and how many of those answered the same), the
                       process's CPU seconds and its children's

Runs that repeat with another answer depend on more than their inputs (the host clock): they are not
the same run.
"""

import atexit
import collections
import hashlib
import json
import os
import resource
import sys

FILE = os.environ.get("RAV_RUNLOG")


def digest(path):
    """The md5 of a regular file (never a FIFO, which would wait for a writer), None when there is none."""
    if not os.path.isfile(path):
        return None
    try:
        with open(path, "rb") as f:
            return hashlib.md5(f.read()).hexdigest()
    except OSError:
        return None


def _write(line):
    line.update(script=os.path.basename(sys.argv[0]), argv=sys.argv[1:], pid=os.getpid())
    with open(FILE, "a") as f:
        f.write(json.dumps(line) + "\n")


def inputs(state_path, driver_path, own_state, env, stdin, program, library, preexec):
    """What a run starts from, taken before it starts."""
    return {"before": [digest(state_path), digest(driver_path), own_state],
            "env": {"env": {k: str(v) for k, v in (env or {}).items()}, "stdin": stdin, "program": program,
                    "library": library, "preexec": preexec is not None}}


def record(started, stdout, case):
    """One line for a finished run (`started`: simhost.Started with its `inputs`)."""
    line = dict(started.inputs, args=[str(a) for a in started.args],
                after=[digest(started.state_path), digest(os.path.join(started.workdir, "driver.json"))],
                stdout=hashlib.md5(stdout.encode()).hexdigest(), code=started.process.returncode,
                test=case.id() if case is not None else None)
    _write(line)


def _process_cpu():
    me, kids = resource.getrusage(resource.RUSAGE_SELF), resource.getrusage(resource.RUSAGE_CHILDREN)
    _write({"cpu": [me.ru_utime + me.ru_stime, kids.ru_utime + kids.ru_stime]})


if FILE:
    atexit.register(_process_cpu)


def summary(path):
    runs, repeats, same, seen = collections.Counter(), collections.Counter(), collections.Counter(), {}
    cpu = collections.defaultdict(lambda: [0.0, 0.0, 0])
    with open(path) as f:
        for text in f:
            line = json.loads(text)
            script = line["script"]
            if "cpu" in line:
                entry = cpu[script]
                entry[0], entry[1], entry[2] = entry[0] + line["cpu"][0], entry[1] + line["cpu"][1], entry[2] + 1
                continue
            runs[script] += 1
            key = json.dumps([line["pid"], line["args"], line["before"], line["env"]], sort_keys=True)
            if key in seen:
                repeats[script] += 1
                same[script] += seen[key] == (line["stdout"], line["code"])
            else:
                seen[key] = (line["stdout"], line["code"])
    print("%-40s %6s %7s %6s %8s %8s %5s" % ("script", "runs", "repeats", "same", "CPU-s", "kids-s", "procs"))
    for script in sorted(set(runs) | set(cpu), key=lambda s: -sum(cpu[s][:2])):
        own, kids, procs = cpu[script]
        print("%-40s %6d %7d %6d %8.1f %8.1f %5d" % (script, runs[script], repeats[script], same[script], own, kids,
                                                    procs))
    print("%-40s %6d %7d %6d %8.1f %8.1f %5d" % ("all", sum(runs.values()), sum(repeats.values()), sum(same.values()),
                                                sum(c[0] for c in cpu.values()), sum(c[1] for c in cpu.values()),
                                                sum(c[2] for c in cpu.values())))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    summary(sys.argv[1])
