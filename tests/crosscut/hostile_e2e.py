#!/usr/bin/env python3
"""Hostile arguments through the real binary: huge and negative numbers, long names, empty values,
repeated keys and the largest ids. Every run must end on its own (no crash, no sanitizer report),
and be refused by the grammar or answered in one JSON document."""
import concurrent.futures
import json
import sys
import unittest

import e2ecase

import simhost as sh
from crosscut_fixture import populated_host

# No case here reads a trace: the runs write none.
sh.TRACED = False

LONG = "n" * 300
HUGE = "18446744073709551616"
LARGEST = "2147483646"  # larger numbers scan as unknown words

# How a line must end: SYNTAX, refused by the grammar (its message, then the general help, exit not 0);
# REFUSED, one JSON document with a failing "Command Status" and exit not 0; ANSWERED, one JSON document
# whose exit is 0 exactly when every "Command Status" says "Success".
SYNTAX, REFUSED, ANSWERED = "syntax", "refused", "answered"

# (group, command line without J, outcome)
CASES = [
    ("ctrl", "/c0 set rebuildrate=" + HUGE, SYNTAX),
    ("ctrl", "/c0 set rebuildrate=-5", SYNTAX),
    ("ctrl", "/c0 set rebuildrate=101", REFUSED),
    ("ctrl", "/c0 set rebuildrate=30 rebuildrate=40", ANSWERED),
    ("ctrl", "/c0 set assemblynumber=" + LONG, REFUSED),
    ("ctrl", "/c0 set cacheflushint=" + HUGE, SYNTAX),
    ("ctrl", "/c0 set cacheflushint=65535", REFUSED),
    ("ctrl", "/c0 set time=99999999 99:99:99", REFUSED),
    ("ctrl", "/c65535 show rebuildrate", SYNTAX),
    ("ctrl", "/c254 set rebuildrate=30", REFUSED),
    ("system", "/c65535 show all", SYNTAX),
    ("system", "/c" + HUGE + " show all", SYNTAX),
    ("foreign", "/c0/f65535 show", SYNTAX),
    ("foreign", "/c0/fall import securitykey=" + LONG, REFUSED),
    ("foreign", "/c0/fall show securitykey=" + LONG, REFUSED),
    ("foreign", "/c0/fall import securitykey=" + "k" * 32, REFUSED),
    ("dg", "/c0/d65535 show", SYNTAX),
    ("dg", "/c0/d-1 show", SYNTAX),
    ("dg", "/c0/d254 show all", REFUSED),
    ("config", "/c0 add vd r1 name=" + LONG + " drives=252:6-7", REFUSED),
    ("config", "/c0 add vd r1 drives=65535:65535-65535", SYNTAX),
    ("config", "/c0 add vd r1 drives=254:254", REFUSED),
    ("config", "/c0 add vd r1 drives=252:7-6", ANSWERED),
    ("config", "/c0 add vd r1 drives=252:6,6", REFUSED),
    ("config", "/c0 add vd r1 size=" + HUGE + "gb drives=252:6-7", SYNTAX),
    ("config", "/c0 add vd r1 size=" + LARGEST + "tb drives=252:6-7", REFUSED),
    ("config", "/c0 add vd r1 drives=252:6-7 strip=" + HUGE, SYNTAX),
    ("config", "/c0 add vd r1 drives=252:6-7 strip=" + LARGEST, REFUSED),
    ("config", "/c0 add vd r1 drives=252:6-7 drives=252:8-9", REFUSED),
    ("config", "/c0 add vd r1 drives=", SYNTAX),
    ("config", "/c0/v65535 del", SYNTAX),
    ("config", "/c0/v254 del", REFUSED),
    ("vd", "/c0/v" + HUGE + " show", SYNTAX),
    ("vd", "/c0/v254 show all", REFUSED),
    ("encl", "/c0/e65535 show", REFUSED),
    ("encl", "/c0/e65535 show all", REFUSED),
    ("encl", "/c0/e" + HUGE + " show status", SYNTAX),
    ("phy", "/c0/p65535 show", SYNTAX),
    ("phy", "/c0/p254 show all", REFUSED),
    ("phy", "/c0/p3 set linkspeed=" + HUGE, SYNTAX),
    ("phy", "/c0/p3 set linkspeed=-12", SYNTAX),
    ("phy", "/c0/p3 set linkspeed=65535", REFUSED),
    ("events", "/c0 show events type=latest=" + HUGE, SYNTAX),
    ("events", "/c0 show events type=latest=-3", SYNTAX),
    ("events", "/c0 show events type=latest=" + LARGEST, ANSWERED),
    ("events", "/c0 show events type=ccincon vd=65535", SYNTAX),
    ("events", "/c0 show pdfailevents lastseqnum=" + LARGEST, ANSWERED),
    ("events", "/c0 show events file=" + "f" * 300, REFUSED),
    ("events", "/c65535 show events", SYNTAX),
]

SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer")


class Hostile(e2ecase.Case):
    def test_hostile_arguments_are_refused(self):
        state = populated_host()

        def one(case):
            return case, sh.run(case[1].split() + ["J"], state=state)

        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            results = list(pool.map(one, CASES))
        for (group, line, outcome), r in results:
            with self.subTest(group=group, line=line[:80]):
                for mark in SANITIZER_MARKS:
                    self.assertNotIn(mark, r.stderr)
                self.assertGreaterEqual(r.code, 0, "killed by a signal")
                if outcome == SYNTAX:
                    first = r.stdout.strip().split("\n")[0]
                    self.assertTrue(first.startswith(("syntax error", "Invalid object range or count")), first)
                    self.assertNotEqual(r.code, 0)
                    continue
                try:
                    doc = json.loads(r.stdout)
                except ValueError as e:
                    self.fail("not one JSON document (%s):\n%s" % (e, r.stdout[:600]))
                statuses = [e["Command Status"]["Status"] for e in doc["Controllers"]]
                if outcome == REFUSED:
                    self.assertIn("Failure", statuses, r.stdout[:600])
                self.assertEqual(r.code == 0, all(s == "Success" for s in statuses), (r.code, statuses))

if __name__ == "__main__":
    e2ecase.main()
