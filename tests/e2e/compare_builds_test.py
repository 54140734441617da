"""bench/compare_builds.py holds a build to another's answers: a build that answers one size or one
model differently fails it, on every host it runs; what cannot be the same (a sanitizer's own lines)
passes. On the fault roads of the sweeps a run that ends by a signal fails it, in either build or
both."""

import os
import re
import subprocess
import sys

import e2ecase
from e2ecase import expect, check
import simhost

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import compare_builds  # noqa: E402

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "compare_builds.py")
PROGRAM = os.path.join(simhost.BIN, "ravcli")

# A build folder whose ravcli runs the tested one (a plain build to the tool: it holds no sanitizer)
# and changes what it did: sed on standard output and on the debug log, a line of its own on
# standard error (printf's format) before the run, shell commands in the run's folder after it.
WRAPPER = """#!/bin/bash
set -o pipefail
printf '%(stderr)s' >&2
'%(program)s' "$@" | sed -e '%(sed)s'
status=$?
sed -i -e '%(log)s' ravcli.log
%(after)s
exit $status
"""


def wrapper(folder, sed="", stderr="", log="", after=""):
    os.makedirs(os.path.join(folder, "bin"))
    path = os.path.join(folder, "bin", "ravcli")
    with open(path, "w") as f:
        f.write(WRAPPER % {"program": PROGRAM, "sed": sed or "s/^//", "stderr": stderr, "log": log or "s/^//",
                           "after": after})
    os.chmod(path, 0o755)
    return folder


def getter(drive, slot=None):
    """The lines of one drive's getters in a comparator call."""
    return ["<time> : Drive deviceID=%d (PdDataMfi::getEnclDeviceId) value=252" % drive,
            "<time> : Drive deviceID=%d (PdDataMfi::getSlotNumber) value=%d" % (drive, drive if slot is None else slot)]


def calls(*pairs):
    """The lines of comparator calls, one (first drive, second drive) each."""
    return [line for a, b in pairs for line in getter(a) + getter(b)]


def compare(other, host, forms, before=simhost.BIN):
    return subprocess.run([sys.executable, "-S", TOOL, before, other, "--hosts", host, "--forms", forms, "--jobs", "2"],
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)


class Compare(e2ecase.Case):
    shards = 3

    def expect_outcome(self, done, differs):
        """The tool passed (`differs` None) or named the item `differs` of a form that differs."""
        self.expect("exit status", done.returncode, 1 if differs else 0)
        if differs:
            self.check("the difference named", re.search(r"^DIFFERS .*: %s" % differs, done.stdout, re.M), done.stdout)
        else:
            self.check("nothing differs", " 0 differ, 0 unsteady" in done.stdout, done.stdout + done.stderr)

    # (name, host, form, sed on the answer, a line on standard error, the item that differs or None)
    @e2ecase.cases([
        ("the same answers", "rich", "^/c0/eall/sall show all$", "", "", None),
        ("one size changed", "rich", "^/c0/eall/sall show all$", "s/1\\.819 TB/9.999 TB/", "", "stdout"),
        ("one size changed, built-in host", "builtin", "^/c0/eall/sall show all$", "s/1\\.819 TB/9.999 TB/", "", "stdout"),
        ("the model renamed", "4x240", "^/c1 show all$", "s/SIMHD-S2000/SIMHD-S2001/", "", "stdout"),
        ("a sanitizer's own line", "rich", "^/c0 show$", "", "==4242==WARNING: a note of the checks\\n", None),
        ("a report of undefined behaviour", "rich", "^/c0 show$", "",
         "Model.cpp:10:5: runtime error: signed integer overflow\\n", "stderr"),
    ])
    def test_compare(self, name, host, forms, sed, stderr, differs):
        done = compare(wrapper(os.path.join(self.scratch(), "other"), sed, stderr), host, forms)
        self.expect_outcome(done, differs)

    # What a run leaves beside its answer: the state file, a file it wrote, the packet trace.
    @e2ecase.cases([
        ("the state file", "^/c0 show$", "sed -i -e '0,/\"slot\": 3/s//\"slot\": 4/' simhost.json",
         "state simhost.json"),
        ("a written file", "^/c0 get config file=cfg.bin$", "printf x >> cfg.bin", "file cfg.bin"),
        ("the packet trace", "^/c0 show$", "sed -i -e '1s/status=0x0/status=0x1/' trace.txt", "trace trace.txt"),
    ])
    def test_left_behind(self, name, forms, after, differs):
        done = compare(wrapper(os.path.join(self.scratch(), "other"), after=after), "rich", forms)
        self.expect_outcome(done, differs)

    # The sanitized build's qsort runs the drive comparator over the list before it sorts: a plain
    # build's log may lack those lines, no others and none of its own sort's.
    @e2ecase.cases([
        ("the comparator's getter lines", "/PdDataMfi::getSlotNumber/d", "log ravcli.log"),
        ("another line", "/Entering SwCtPrCp::getEPDInfoTable/d", "log ravcli.log"),
        ("a getter line changed", "s/(PdDataMfi::getSlotNumber) value=1$/(PdDataMfi::getSlotNumber) value=9/",
         "log ravcli.log"),
    ])
    def test_plain_log(self, name, log, differs):
        done = compare(wrapper(os.path.join(self.scratch(), "other"), log=log), "rich", "^/c0 show$")
        self.expect_outcome(done, differs)

    # (name, the plain build's log, the sanitized build's, whether they are the same log); a drive's
    # comparator call logs its enclosure and slot of either drive.
    @e2ecase.cases([
        ("the pass before the sort", ["a"] + calls((3, 1), (1, 3)) + ["b"],
         ["a"] + calls((3, 1), (1, 2)) + calls((3, 1), (1, 3)) + ["b"], True),
        ("a sort that begins as its pass does", ["a"] + calls((1, 2)) + ["b"], ["a"] + calls((1, 2), (1, 2)) + ["b"],
         True),
        ("two sorts and a getter's own lines", getter(5) + calls((2, 1)) + ["a"] + calls((4, 3)),
         getter(5) + calls((2, 1), (2, 1)) + ["a"] + calls((4, 3), (4, 3)), True),
        ("the plain build's slot lines missing", ["a"] + [l for l in calls((3, 1), (1, 3)) if "Slot" not in l] + ["b"],
         ["a"] + calls((3, 1), (1, 2)) + calls((3, 1), (1, 3)) + ["b"], False),
        ("a call of the plain sort missing", ["a"] + calls((3, 1)) + ["b"],
         ["a"] + calls((3, 1), (1, 2)) + calls((3, 1), (1, 3)) + ["b"], False),
        ("added calls that are no pass over the list", ["a"] + calls((3, 1)) + ["b"],
         ["a"] + calls((3, 1), (2, 4)) + calls((3, 1)) + ["b"], False),
        ("a line of the plain build beyond the other's", ["a"] + calls((1, 2)) + ["b", "c"],
         ["a"] + calls((1, 2), (1, 2)) + ["b"], False),
        ("a line missing", ["a"] + calls((1, 2)), ["a"] + calls((1, 2), (1, 2)) + ["b"], False),
    ])
    def test_log_lines(self, name, plain, checked, same):
        text = lambda lines: ("\n".join(lines) + "\n").encode()
        self.expect(name, compare_builds.only_comparator_calls_added(text(plain), text(checked)), same)

    def test_nothing_run_is_no_pass(self):
        done = compare(simhost.BIN, "rich", "^no such form$")
        self.expect("exit status", done.returncode, 1)
        self.check("said", "no form to run" in done.stdout, done.stdout)


# A run whose RAID host holds a rule answering busy (0x8046) after it: the road's own rule, which the
# host keeps.
BUSY_ROAD = "grep -q '\"status\": 32838' simhost.json"


class Roads(e2ecase.Case):
    shards = 3

    # (name, the sweep, its roads, what the other build does after a run of a busy road, whether the
    # first build is that other one too, the roads named as ended by a signal)
    @e2ecase.cases([
        # The IT adapter's locate hands the driver a sense buffer: the same on every run.
        ("the same build", "busy", "start locate J \\(busy: .*function=0x18", "", False, []),
        ("a crash after a busy answer", "raid-road", "1\\.0 ctrl 0 (busy|status 1) always",
         BUSY_ROAD + " && kill -SEGV $$", False, ["raid-road: 1.0 ctrl 0 busy always"]),
        # As a shell reports a crash of the program it started; both builds alike differ in nothing.
        ("both builds crash alike", "raid-road", "1\\.0 ctrl 0 (busy|status 1) always", BUSY_ROAD + " && status=139",
         True, ["raid-road: 1.0 ctrl 0 busy always"]),
    ])
    def test_roads(self, name, sweep, forms, after, both, crashed):
        other = wrapper(os.path.join(self.scratch(), "other"), after=after) if after else simhost.BIN
        done = compare(other, sweep, forms, before=other if both else simhost.BIN)
        said = re.findall(r"^SIGNAL .* \((.*)\): the (\w+) build ended by signal 11$", done.stdout, re.M)
        builds = ["after", "before"] if both else ["after"]
        expect("%s: the roads ended by a signal" % name, sorted(said),
               sorted((road, build) for road in crashed for build in builds))
        ran = re.search(r"^(\d+) runs per build", done.stdout, re.M)
        check("%s: roads ran" % name, ran is not None and int(ran.group(1)) >= 2, done.stdout + done.stderr)
        check("%s: exit status %d" % (name, done.returncode), done.returncode == (1 if crashed else 0),
              done.stdout[-3000:])


if __name__ == "__main__":
    e2ecase.main()
