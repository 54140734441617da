"""What the snapdump, DPM and NVMe end-to-end scripts share: collected expectations and runs on one controller."""
import sys

import simhost as sh

failures = []


def expect(name, got, want):
    if got != want:
        failures.append("%s:\n  got  %r\n  want %r" % (name, got, want))


def run(words, c, faults=()):
    return sh.run(words.split(), state=sh.host(c, faults=list(faults)))


def answer(r):
    """The first controller's (Command Status, Response Data)."""
    a = r.json()["Controllers"][0]
    return a["Command Status"], a.get("Response Data", {})


def finish():
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)
