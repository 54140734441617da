#!/usr/bin/env python3
"""Every command line run with J prints exactly one valid JSON document, and the exit
status follows the harness's rule (e2ecase.exit_rule): 0 only when every "Command Status" in it
says "Success", a Success exiting non-zero only with 116 (reboot required)."""
import concurrent.futures
import json
import os
import sys
import tempfile
import unittest

import e2ecase

import simhost
from crosscut_fixture import populated_host

# No case here reads a trace: the runs write none.
simhost.TRACED = False

# The command lines on both hosts come in this many parts, a multiple of the shards, so that each
# shard runs as many of them.
PARTS = 12


class JsonOutput(e2ecase.Case):
    shards = 3

    @e2ecase.cases(range(PARTS), key=lambda part: "%02d" % part)
    def test_every_command_prints_one_valid_document(self, part):
        hosts = {"bare": simhost.host(simhost.controller(0), simhost.controller(1)), "populated": populated_host()}

        def one(job):
            name, line = job
            return name, line, simhost.run(line.split() + ["J"], state=hosts[name])

        jobs = [(name, line) for name in hosts for line in simhost.command_lines()][part::PARTS]
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            results = list(pool.map(one, jobs))
        for name, line, result in results:
            with self.subTest(host=name, line=line):
                try:
                    doc = json.loads(result.stdout)
                except ValueError as e:
                    self.fail("%s J: not one JSON document (%s):\n%s" % (line, e, result.stdout))
                entries = doc.get("Controllers")
                self.assertIsInstance(entries, list, result.stdout)
                self.assertTrue(entries, result.stdout)
                result.exit_rule_expected = True  # checked here, under the line's name
                broken = e2ecase.exit_rule(result.code, [e["Command Status"]["Status"] for e in entries])
                self.assertIsNone(broken, "%s J: %s" % (line, broken))

    def test_every_change_leaves_a_host_the_next_run_reads(self):
        changes = ["/c0/v1 del", "/c0/v0 del", "/c0/vall del", "/c0 delete config", "/c0/fall import",
                   "/c0/fall del", "/c0 add vd r1 drives=252:6-7", "/c0 set rebuildrate=30", "/c0/v0 start init"]
        for line in changes:
            with self.subTest(line=line):
                with tempfile.TemporaryDirectory() as d:
                    path = os.path.join(d, "state.json")
                    simhost.run(line.split() + ["J"], state=populated_host(), state_path=path)
                    after = simhost.run(["/c0", "show", "J"], state_path=path)
                    self.assertEqual(after.code, 0, after.stderr + after.stdout[:400])
                    self.assertEqual(after.stderr, "")

    def test_characters_no_rule_takes_stay_off_standard_output(self):
        state = simhost.host(simhost.controller(0))
        for word in ["|", "\x7f", "\x01"]:
            with self.subTest(word=repr(word)):
                result = simhost.run(["/c0", "show", word, "J"], state=state)
                json.loads(result.stdout)
                self.assertIn(word, result.stderr)


if __name__ == "__main__":
    e2ecase.main()
