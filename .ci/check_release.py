#!/usr/bin/env python3
"""The release build as a user runs it: a short list of commands on the built-in hosts (as a first
run creates them, in a folder of its own) and the big report on a large generated host, each held to
the rules every end-to-end run is held to: with J exactly one JSON document on standard output, and
an exit status that agrees with its Command Statuses (e2ecase.exit_rule), and no sanitizer report
on standard error (for a sanitized build); each command also answers as it should (Success, or
the Failure it is listed with).

Usage: .ci/check_release.py [folder of the binaries, default build/release/bin]
(.ci/run also runs it on the clang fuzz configuration's build/fuzz/bin)
"""

import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(ROOT, "tests", "e2e"), os.path.join(ROOT, "bench")]
import simhost  # noqa: E402
from call_show import build_host  # noqa: E402
from e2ecase import exit_rule, json_statuses  # noqa: E402

# (words, the Command Status every controller answers; None: no status, the version banner)
BUILT_IN = (
    ("version", None),
    ("show J", "Success"),
    ("/call show J", "Success"),
    ("/call show all J", "Success"),
    ("/c0 show J", "Success"),
    ("/c0/vall show J", "Success"),
    ("/c2 show all J", "Success"),
    ("/c3 show all J", "Success"),
    ("/c0/e252/s99 show J", "Failure"),
    ("/c0 show", "Success"),
    ("/call show all", "Success"),
)
# The big report on 4 controllers of 240 drives, at the default level and without the debug log.
LARGE = (("/call show all J", "Success"), ("/call show all J nolog", "Success"))

# A text answer's Command Status: the line after each "Controller = <n>" of its status block.
TEXT_STATUS = re.compile(r"^Controller = \d+\nStatus = (\w+)$", re.M)


def statuses_of(words, stdout):
    """The Command Statuses of a run's answer; None when a J answer is not one such document."""
    if "J" in words:
        return json_statuses(stdout)
    return TEXT_STATUS.findall(stdout)


def check(binary, work, words, want, env):
    """What is wrong with one run of `words` (a list of lines, empty when nothing)."""
    args = words.split()
    done = subprocess.run([binary] + args, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, errors="replace", timeout=300)
    problems = []
    report = simhost.sanitizer_report(done.stderr)
    if report:
        problems.append("sanitizer report:\n" + report)
    if want is None:
        if done.returncode != 0 or " Ver " not in done.stdout:
            problems.append("exit %d, no version banner" % done.returncode)
    else:
        statuses = statuses_of(args, done.stdout)
        if statuses is None:
            problems.append("standard output is not one JSON document with a Command Status per controller")
        else:
            broken = exit_rule(done.returncode, statuses)
            if broken:
                problems.append(broken)
            if not statuses or any(s != want for s in statuses):
                problems.append("statuses %s, expected %s" % (statuses, want))
    if problems:
        problems.append("standard output begins:\n" + done.stdout[:800])
        problems.append("standard error:\n" + done.stderr[-800:])
    return problems


def main():
    bindir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release", "bin"))
    binary = os.path.join(bindir, "ravcli")
    failed = passed = 0
    with tempfile.TemporaryDirectory(prefix="ravcli-release-") as work:
        # The IT library reads its INI from the working directory: its debug log stays in here.
        os.mkdir(os.path.join(work, simhost.IT_DEBUG_DIR))
        with open(os.path.join(work, simhost.IT_INI), "w") as f:
            f.write("DEBUGDIR=%s\n" % os.path.join(work, simhost.IT_DEBUG_DIR))
        env = dict(os.environ, QUARRIX_SIM_STATE=os.path.join(work, "simhost.json"),
                   QXDRV_SIM_STATE=os.path.join(work, "qxdrvsim.json"))
        env.pop("QUARRIX_SIM_TRACE", None)
        env.pop("QXDRV_SIM_TRACE", None)
        large = dict(env, QUARRIX_SIM_STATE=os.path.join(work, "large.json"),
                     QXDRV_SIM_STATE=os.path.join(work, "large-driver.json"))
        simhost.write_state(large["QUARRIX_SIM_STATE"], build_host(4, 240))
        simhost.write_state(large["QXDRV_SIM_STATE"], simhost.NO_ADAPTERS)
        runs = [(w, s, env, "built-in host") for w, s in BUILT_IN] + [(w, s, large, "4x240") for w, s in LARGE]
        for words, want, run_env, host in runs:
            problems = check(binary, work, words, want, run_env)
            if problems:
                failed += 1
                print("FAIL %s (%s): %s" % (words, host, "\n  ".join(problems)))
            else:
                passed += 1
                print("ok   %s (%s)" % (words, host))
    print("release: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
