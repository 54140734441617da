#!/usr/bin/env python3
"""tests/entry_times.txt, the times CTest starts the long entries by on a build not timed yet, names
every CTest entry of the suite.

Usage: tests/entry_times.py check BUILD   every entry of the test build BUILD has its line (exit 1
                                          when one is missing; lines of entries gone are listed)
       tests/entry_times.py write BUILD   adds the lines of BUILD's entries the file lacks, from
                                          BUILD's times (Testing/Temporary/CTestCostData.txt),
                                          each where it sorts; every other line stays as it is,
                                          where it is, those of entries BUILD does not list
                                          included (they are listed: an entry gone, or one a
                                          build configured before it came does not know)
       tests/entry_times.py write --all BUILD
                                          a re-balance: rewrites every line from BUILD's times of
                                          a whole run, and drops the lines of entries gone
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


def kept_lines():
    """The times file's lines as they are."""
    if not os.path.exists(TIMES):
        return []
    with open(TIMES) as f:
        return [line if line.endswith("\n") else line + "\n" for line in f]


def added(lines, new):
    """`lines` with each of the sorted `new` lines before the first line that sorts after it."""
    out, at = [], 0
    for line in lines:
        while at < len(new) and new[at].split()[0] < line.split(" ", 1)[0]:
            out.append(new[at] + "\n")
            at += 1
        out.append(line)
    return out + [line + "\n" for line in new[at:]]


def main():
    args = sys.argv[1:]
    whole = args[1:2] == ["--all"] and args[0] == "write"
    if whole:
        del args[1]
    if len(args) != 2 or args[0] not in ("check", "write"):
        sys.exit(__doc__)
    mode, build = args
    names = entries(build)
    known = timed(TIMES) if os.path.exists(TIMES) else {}
    if mode == "write":
        run = timed(os.path.join(build, COST_DATA))
        wanted = names if whole else [n for n in names if n not in known]
        untimed = [n for n in wanted if n not in run]
        if untimed:
            sys.exit("not timed in %s (run those entries first): %s" % (build, " ".join(untimed)))
        if whole:
            text = "".join(run[n] + "\n" for n in sorted(names))
        else:
            text = "".join(added(kept_lines(), sorted(run[n] for n in wanted)))
            for name in sorted(set(known) - set(names)):
                print("kept, though %s lists no such entry: %s" % (build, name))
        with open(TIMES, "w") as f:
            f.write(text)
        print("%d of %d entries written to %s, %d dropped" %
              (len(wanted), len(names), TIMES, len(set(known) - set(names)) if whole else 0))
        return 0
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
