#!/usr/bin/env python3
"""tests/entry_times.txt, the times CTest starts the long entries by on a build not timed yet, names
every CTest entry of the suite.

Usage: tests/entry_times.py check BUILD   every entry of the test build BUILD has its line (exit 1
                                          when one is missing; lines of entries gone are listed)
       tests/entry_times.py write BUILD   rewrites the file from BUILD's times of a whole run
                                          (Testing/Temporary/CTestCostData.txt), one line per entry
"""

import os
import re
import subprocess
import sys

TIMES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "entry_times.txt")
COST_DATA = os.path.join("Testing", "Temporary", "CTestCostData.txt")
TIMED = re.compile(r"^(\S+) [0-9]+ [0-9.]+\s*$")


def entries(build):
    """The names of the suite's CTest entries, in CTest's order."""
    listing = subprocess.run([os.environ.get("RAV_CTEST", "ctest"), "-N"], cwd=build, check=True, capture_output=True, text=True).stdout
    return re.findall(r"^\s*Test\s+#[0-9]+: (\S+)$", listing, re.M)


def timed(path):
    """{entry: its line} of a times file (the failed entries' part after "---" left out)."""
    lines = {}
    with open(path) as f:
        for line in f:
            if line.startswith("---"):
                break
            match = TIMED.match(line)
            if match:
                lines[match.group(1)] = line.rstrip("\n")
    return lines


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("check", "write"):
        sys.exit(__doc__)
    mode, build = sys.argv[1], sys.argv[2]
    names = entries(build)
    if mode == "write":
        run = timed(os.path.join(build, COST_DATA))
        untimed = [n for n in names if n not in run]
        if untimed:
            sys.exit("not timed in %s (run the whole suite first): %s" % (build, " ".join(untimed)))
        with open(TIMES, "w") as f:
            f.write("".join(run[n] + "\n" for n in sorted(names)))
        print("%d entries written to %s" % (len(names), TIMES))
        return 0
    known = timed(TIMES)
    missing = [n for n in names if n not in known]
    gone = sorted(set(known) - set(names))
    for name in gone:
        print("no such entry (its line can go): %s" % name)
    for name in missing:
        print("no time for %s" % name)
    if missing:
        print("%d of %d entries have no time in %s: after a whole run, tests/entry_times.py write %s" %
              (len(missing), len(names), TIMES, build))
        return 1
    print("all %d entries timed" % len(names))
    return 0


if __name__ == "__main__":
    sys.exit(main())
