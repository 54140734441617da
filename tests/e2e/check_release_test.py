""".ci/check_release.py holds the roads that end a run early or badly to the library's exit and to
the files they leave: a build whose busy or failed-exit runs leave the exit packet out of the trace,
that is killed once its answer is out, or that leaves a state file the next run cannot load fails
it; and the road whose reader stops after the first byte to the run to a file: a build that dies of
the closed pipe, or whose debug log then comes up short, fails it. The build itself passes."""

import os
import re
import subprocess
import sys

import e2ecase
import simhost
from compare_builds_test import wrapper

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".ci", "check_release.py")
ROADS = "busy when numbered|failed library exit"


def check_release(folder, roads=ROADS):
    return subprocess.run([sys.executable, "-S", TOOL, folder, "--only", roads, "--runs", "2"],
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)


def planted(scratch, after):
    """The folder of a build that runs the tested one and then does `after`; the tested one's for None."""
    return os.path.join(wrapper(os.path.join(scratch, "other"), after=after), "bin") if after else simhost.BIN


class Roads(e2ecase.Case):
    shards = 4

    # (name, what the other build does after its run, the failure each road is named with or None)
    @e2ecase.cases([
        ("the build itself", None, None),
        ("the exit packet left out of the trace", "[ -z \"$QUARRIX_SIM_TRACE\" ] || sed -i -e '/^0\\.9 /d' "
         "\"$QUARRIX_SIM_TRACE\"", "the trace's last packet '[^']*', not the library's exit \\(0\\.9\\)"),
        ("killed after its answer", "kill -KILL $$", "ended by signal 9"),
        ("the driver's state left unreadable", "[ -z \"$QXDRV_SIM_STATE\" ] || printf x >> \"$QXDRV_SIM_STATE\"",
         "the next run: standard error 'simulated driver: [^']*: not valid JSON"),
    ])
    def test_roads(self, name, after, failure):
        done = check_release(planted(self.scratch(), after))
        if failure is None:
            self.expect("exit status", done.returncode, 0)
            self.check("both roads passed", done.stdout.count("\nok   ") + done.stdout.startswith("ok   ") == 2,
                       done.stdout + done.stderr)
            return
        self.expect("exit status", done.returncode, 1)
        for road in ROADS.split("|"):
            self.check("%s: failed for what was planted" % road,
                       re.search(r"^FAIL .*, %s \(2 runs\): run 1 of 2: .*%s" % (road, failure), done.stdout, re.M),
                       done.stdout[-3000:])


class ClosedPipe(e2ecase.Case):
    # (name, what the other build does after its run, the failure the road is named with or None).
    # The other build's shell then writes to the pipe its reader closed: that build answers as the
    # tested one where it sets its exit status again.
    @e2ecase.cases([
        ("the build itself", None, None),
        ("ended by the closed pipe", "[ -p /dev/stdout ] && kill -PIPE $$", "ended by signal 13"),
        ("the debug log's last line lost", "status=0; [ ! -p /dev/stdout ] || sed -i -e '$d' ravcli.log",
         "the debug log holds \\d+ lines, \\d+ to a file"),
    ])
    def test_a_reader_that_stops_early(self, name, after, failure):
        done = check_release(planted(self.scratch(), after), "closed pipe")
        if failure is None:
            self.expect("exit status", (done.returncode, done.stdout.startswith("ok   ")), (0, True))
            return
        self.expect("exit status", done.returncode, 1)
        self.check("failed for what was planted",
                   re.search(r"^FAIL .*, closed pipe \(2 runs\): run 1 of 2: .*%s" % failure, done.stdout, re.M),
                   done.stdout[-3000:])


if __name__ == "__main__":
    e2ecase.main()
