#!/usr/bin/env python3
"""The release build as a user runs it: a short list of commands on the built-in hosts (as a first
run creates them, in a folder of its own) and the big report on a large generated host, each held to
the rules every end-to-end run is held to: with J exactly one JSON document on standard output, and
an exit status that agrees with its Command Statuses (e2ecase.exit_rule), and no sanitizer report
on standard error (for a sanitized build); each command also answers as it should (Success, or
the Failure it is listed with). Then the roads that end a run early or badly (a controller busy when
it is numbered, a failed library exit, beside a syntax error, a failed adapter and the refusal of
uncertain numbers), each run 20 times on a fresh copy of the frozen built-in hosts: each run ends
with its own exit status, never a signal, and says on standard error only what it is listed with.
Each run of a road ends through the RAID library's exit: the packet trace's last packet is the exit
packet (0.9), a refused one too. After each run of a road the next run on the files it left loads
them and answers as the rules they hold say (a rule spent at the exit stays spent). Last, a reader
that stops after the first byte of an answer longer than a pipe holds (`| head -c1`): the run ends
with the exit status of the same run to a file, never by a signal, and its debug log is as long.

Usage: .ci/check_release.py [folder of the binaries, default build/release/bin] [--only REGEX] [--runs N]
--only picks the runs whose words, or a road's name, match; --runs the runs of each road (20).
(.ci/run also runs it on the clang fuzz configuration's build/fuzz/bin)
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(ROOT, "tests", "e2e"), os.path.join(ROOT, "bench")]
import builtin_hosts  # noqa: E402
import simhost  # noqa: E402
from call_show import build_host  # noqa: E402
from e2ecase import LIBRARY_EXIT_FAILED, exit_rule, json_statuses  # noqa: E402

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

BUSY = "At least one controller is busy, try after sometime"
EXIT_FAILED = LIBRARY_EXIT_FAILED + "\n"
# The IT adapter /c2 (IOC 0): its event registration fails at discovery.
IT_EVENTS_FAIL = {"request": "query", "ioc": 0, "errno": 5}
# (what, words, RAID host rules, driver rules, exit status, each answer's Status and the start of
# its Description (None: a text answer), standard error, the rules' counts left after the run, what
# the next run on the files it left answers: (exit status, standard error) or None, the same as the
# road's run)
ENDINGS = (
    ("busy when numbered", "/c2 show J", [], [{"request": "mpi", "ioc": 0, "errno": 11}], 255,
     [("Failure", BUSY)], "Controller 2 answered busy when it was numbered\n", None, None),
    ("failed library exit", "/c0/v0 set name=zz J", [{"type": 0, "cmd": 9, "status": 1, "count": 1}], [], 1,
     [("Success", "None")], EXIT_FAILED, [0], (0, "")),
    ("syntax error", "/c0 shwo J", [], [], 255, None, "", None, None),
    ("failed adapter", "/c2 show J", [], [IT_EVENTS_FAIL], 0x17,
     [("Failure", "the event registration of controller 2 failed")],
     "Controller 2: the event registration failed with status 0x8017; its commands fail\n", None, None),
    ("uncertain numbers", "/c3 show J", [], [IT_EVENTS_FAIL], 0x17,
     [("Failure", "the controller numbers are uncertain")], None, None, None),
)
# (what, words, the reader of standard output): a reader that stops early, on the frozen built-in
# hosts with their clock held, so that the run to a file does the same work.
CLOSED = (("closed pipe", "/call show all J", ["head", "-c1"]),)
# The RAID library's exit packet, as the trace writes it.
EXIT_PACKET = re.compile(r"^0\.9 ")
ENDING_RUNS = 20

# A text answer's Command Status: the line after each "Controller = <n>" of its status block.
TEXT_STATUS = re.compile(r"^Controller = \d+\nStatus = (\w+)$", re.M)


def statuses_of(words, stdout):
    """The Command Statuses of a run's answer; None when a J answer is not one such document."""
    if "J" in words:
        return json_statuses(stdout)
    return TEXT_STATUS.findall(stdout)


def run(binary, work, words, env):
    """One run of `words`, standard output a pipe, as a script reads it."""
    return subprocess.run([binary] + words.split(), cwd=work, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace", timeout=300)


def check(binary, work, words, want, env):
    """What is wrong with one run of `words` (a list of lines, empty when nothing)."""
    done = run(binary, work, words, env)
    problems = []
    report = simhost.sanitizer_report(done.stderr)
    if report:
        problems.append("sanitizer report:\n" + report)
    if done.returncode < 0:
        problems.append("ended by signal %d" % -done.returncode)
    if want is None:
        if done.returncode != 0 or " Ver " not in done.stdout:
            problems.append("exit %d, no version banner" % done.returncode)
    else:
        statuses = statuses_of(words.split(), done.stdout)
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


def answers_of(stdout):
    """(Status, Description) of each entry of a J answer; None when it is not one such document."""
    try:
        return [(c["Command Status"]["Status"], c["Command Status"]["Description"])
                for c in json.loads(stdout)["Controllers"]]
    except (ValueError, KeyError, TypeError):
        return None


def judged(done, code, answers, stderr):
    """What is wrong with one run of a road (a list, empty when nothing): its exit status, standard
    error and answers."""
    wrong = []
    if done.returncode < 0:
        wrong.append("ended by signal %d" % -done.returncode)
    elif done.returncode != code:
        wrong.append("exit %d, expected %d" % (done.returncode, code))
    report = simhost.sanitizer_report(done.stderr)
    if report:
        wrong.append("sanitizer report:\n" + report)
    elif "not written" in done.stderr or (stderr is not None and done.stderr != stderr):
        wrong.append("standard error %r, expected %r" % (done.stderr[-800:], stderr))
    if answers is None:
        if "Use J as the last option" not in done.stdout:
            wrong.append("no general help")
    else:
        got = answers_of(done.stdout)
        if got is None or len(got) != len(answers) or any(
                g[0] != a[0] or not g[1].startswith(a[1]) for g, a in zip(got, answers)):
            wrong.append("answers %s, expected %s" % (got, answers))
    return wrong


def last_packet(path):
    """The last line of the packet trace at `path`, None when the run wrote none."""
    try:
        with open(path) as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return None
    return lines[-1] if lines else None


def check_ending(binary, work, ending, env, runs):
    """What is wrong with the runs of one road that ends a run (a list of lines, empty when nothing)."""
    _, words, raid_rules, driver_rules, code, answers, stderr, counts, after = ending
    raid_path, driver_path = os.path.join(work, "ending.json"), os.path.join(work, "ending-driver.json")
    trace = os.path.join(work, "ending-trace.txt")
    env = dict(env, QUARRIX_SIM_STATE=raid_path, QXDRV_SIM_STATE=driver_path, QUARRIX_SIM_TRACE=trace)
    raid = builtin_hosts.builtin_2026_host()
    raid["faults"] = raid_rules
    driver = builtin_hosts.builtin_2026_driver()
    driver["driver"]["sleepPerMille"] = 0
    driver["faults"] = driver_rules
    # Each run starts from the same files.
    raid_text, driver_text = json.dumps(raid), json.dumps(driver)
    problems = []

    def traced(want_code, want_stderr):
        """One run of the road's words and what is wrong with it, its trace's last packet included."""
        if os.path.exists(trace):
            os.remove(trace)
        done = run(binary, work, words, env)
        wrong = judged(done, want_code, answers, want_stderr)
        last = last_packet(trace)
        if last is None or not EXIT_PACKET.match(last):
            wrong.append("the trace's last packet %r, not the library's exit (0.9)" % last)
        return done, wrong

    for attempt in range(runs):
        simhost.write_state(raid_path, raid_text)
        simhost.write_state(driver_path, driver_text)
        done, wrong = traced(code, stderr)
        if counts is not None:
            with open(raid_path) as f:
                left = [rule.get("count") for rule in json.load(f).get("faults", [])]
            if left != counts:
                wrong.append("rules' counts %s after the run, expected %s" % (left, counts))
        # The next run takes the files as this one left them.
        wrong += ["the next run: " + w for w in traced(*(after or (code, stderr)))[1]]
        if wrong:
            problems.append("run %d of %d: %s" % (attempt + 1, runs, "; ".join(wrong)))
            if len(problems) == 1:
                problems.append("standard output begins:\n" + done.stdout[:800])
    return problems


def read_by(binary, folder, words, env, reader):
    """One run of `words` in `folder` on fresh copies of the held built-in hosts, standard output to a
    file (reader None) or a pipe that the program `reader` reads: (exit status, standard error, the
    debug log's lines)."""
    os.makedirs(os.path.join(folder, simhost.IT_DEBUG_DIR), exist_ok=True)
    with open(os.path.join(folder, simhost.IT_INI), "w") as f:
        f.write("DEBUGDIR=%s\n" % os.path.join(folder, simhost.IT_DEBUG_DIR))
    log = os.path.join(folder, "ravcli.log")
    if os.path.exists(log):
        os.remove(log)
    env = dict(env, QUARRIX_SIM_STATE=os.path.join(folder, "held.json"),
               QXDRV_SIM_STATE=os.path.join(folder, "held-driver.json"))
    raid = simhost.without_schedules(builtin_hosts.builtin_2026_host())
    raid["simClock"] = {"step": 0}
    driver = builtin_hosts.builtin_2026_driver()
    driver["driver"]["sleepPerMille"] = 0
    simhost.write_state(env["QUARRIX_SIM_STATE"], raid)
    simhost.write_state(env["QXDRV_SIM_STATE"], driver)
    command = [binary] + words.split()
    if reader is None:
        with open(os.path.join(folder, "answer.txt"), "w") as out:
            done = subprocess.run(command, cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.PIPE, text=True, errors="replace", timeout=300)
        code, err = done.returncode, done.stderr
    else:
        taker = subprocess.Popen(reader, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        started = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=taker.stdin,
                                   stderr=subprocess.PIPE, text=True, errors="replace")
        taker.stdin.close()
        err = started.communicate(timeout=300)[1]
        taker.wait(timeout=300)
        code = started.returncode
    try:
        with open(log) as f:
            lines = len(f.read().splitlines())
    except FileNotFoundError:
        lines = None
    return code, err, lines


def check_closed(binary, work, closed, env, runs):
    """What is wrong with the runs of a road whose reader stops early (a list of lines, empty when
    nothing), each against the same run to a file."""
    _, words, reader = closed
    problems = []
    for attempt in range(runs):
        code, err, lines = read_by(binary, os.path.join(work, "closed-pipe"), words, env, reader)
        want_code, want_err, want_lines = read_by(binary, os.path.join(work, "closed-file"), words, env, None)
        wrong = []
        if code < 0:
            wrong.append("ended by signal %d" % -code)
        elif code != want_code:
            wrong.append("exit %d, expected %d as to a file" % (code, want_code))
        report = simhost.sanitizer_report(err)
        if report:
            wrong.append("sanitizer report:\n" + report)
        elif err != want_err:
            wrong.append("standard error %r, expected %r as to a file" % (err[-800:], want_err[-800:]))
        if lines != want_lines:
            wrong.append("the debug log holds %s lines, %s to a file" % (lines, want_lines))
        if wrong:
            problems.append("run %d of %d: %s" % (attempt + 1, runs, "; ".join(wrong)))
    return problems


def main():
    parser = argparse.ArgumentParser(description="The release build as a user runs it.")
    parser.add_argument("bindir", nargs="?", default=os.path.join(ROOT, "build", "release", "bin"))
    parser.add_argument("--only", help="the runs whose words, or a road's name, match this expression")
    parser.add_argument("--runs", type=int, default=ENDING_RUNS, help="the runs of each road")
    args = parser.parse_args()
    picked = lambda *names: not args.only or any(re.search(args.only, name) for name in names)
    binary = os.path.join(os.path.abspath(args.bindir), "ravcli")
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
        for words, want, run_env, host in [r for r in runs if picked(r[0])]:
            problems = check(binary, work, words, want, run_env)
            if problems:
                failed += 1
                print("FAIL %s (%s): %s" % (words, host, "\n  ".join(problems)))
            else:
                passed += 1
                print("ok   %s (%s)" % (words, host))
        for ending in [e for e in ENDINGS if picked(e[0], e[1])]:
            problems = check_ending(binary, work, ending, env, args.runs)
            if problems:
                failed += 1
                print("FAIL %s, %s (%d runs): %s" % (ending[1], ending[0], args.runs, "\n  ".join(problems)))
            else:
                passed += 1
                print("ok   %s, %s (%d runs)" % (ending[1], ending[0], args.runs))
        for closed in [c for c in CLOSED if picked(c[0], c[1])]:
            problems = check_closed(binary, work, closed, env, args.runs)
            shown = "%s | %s, %s (%d runs)" % (closed[1], " ".join(closed[2]), closed[0], args.runs)
            if problems:
                failed += 1
                print("FAIL %s: %s" % (shown, "\n  ".join(problems)))
            else:
                passed += 1
                print("ok   %s" % shown)
    print("release: %d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
