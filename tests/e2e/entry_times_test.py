"""tests/entry_times.py on a copy of itself beside a times file of its own, with a build whose CTest
lists the entries and timed them: `write` adds the lines of the entries the file lacks and leaves every
other line as it was, where it was; `write --all` rewrites the file from the build's times."""

import os
import shutil
import subprocess
import sys

import e2ecase
import simhost as sh

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "entry_times.py")

# A file as a merge may leave it: an entry's line out of its sorted place, and the line of an entry
# the build does not list (gone, or not configured in that build).
TIMES = ("a_e2e.One 4 1.5\n"
         "c_e2e.Three 4 3.5\n"
         "b_e2e.Two 4 2.5\n"
         "d_e2e.Gone 4 9.5\n")
LISTED = ["a_e2e.One", "b_e2e.Two", "c_e2e.Three", "a_e2e.New", "e_e2e.Later"]
# The build's own times: every entry it ran, with its own counts.
COST = "".join("%s 7 %d.25\n" % (name, i) for i, name in enumerate(LISTED)) + "---\nb_e2e.Two\n"


def tool_in(folder):
    """The tool copied into `folder` beside its times file, and a build whose CTest lists LISTED."""
    shutil.copy(TOOL, os.path.join(folder, "entry_times.py"))
    with open(os.path.join(folder, "entry_times.txt"), "w") as f:
        f.write(TIMES)
    build = os.path.join(folder, "build")
    os.makedirs(os.path.join(build, "Testing", "Temporary"))
    with open(os.path.join(build, "Testing", "Temporary", "CTestCostData.txt"), "w") as f:
        f.write(COST)
    ctest = os.path.join(folder, "ctest")
    with open(ctest, "w") as f:
        f.write("#!/bin/sh\n" + "".join("echo '  Test  #%d: %s'\n" % (i + 1, n) for i, n in enumerate(LISTED)))
    os.chmod(ctest, 0o755)
    return build, ctest


def write(folder, *args):
    build, ctest = tool_in(folder)
    run = subprocess.run([sys.executable, "-S", os.path.join(folder, "entry_times.py"), "write"] + list(args) +
                         [build], env=dict(os.environ, RAV_CTEST=ctest), capture_output=True, text=True)
    with open(os.path.join(folder, "entry_times.txt")) as f:
        return run, f.read()


class Write(e2ecase.Case):
    def test_write_adds_the_new_lines_and_leaves_the_others(self):
        run, text = write(sh.scratch_dir("entry-times-"))
        self.expect("exit", (run.returncode, run.stderr), (0, ""))
        self.expect("the file", text, "a_e2e.New 7 3.25\n"
                                      "a_e2e.One 4 1.5\n"
                                      "c_e2e.Three 4 3.5\n"
                                      "b_e2e.Two 4 2.5\n"
                                      "d_e2e.Gone 4 9.5\n"
                                      "e_e2e.Later 7 4.25\n")
        self.check("the line kept of an entry not listed is named", "d_e2e.Gone" in run.stdout, run.stdout)

    def test_write_all_rewrites_every_line_from_the_build(self):
        run, text = write(sh.scratch_dir("entry-times-"), "--all")
        self.expect("exit", (run.returncode, run.stderr), (0, ""))
        self.expect("the file", text, "a_e2e.New 7 3.25\n"
                                      "a_e2e.One 7 0.25\n"
                                      "b_e2e.Two 7 1.25\n"
                                      "c_e2e.Three 7 2.25\n"
                                      "e_e2e.Later 7 4.25\n")


if __name__ == "__main__":
    e2ecase.main()
