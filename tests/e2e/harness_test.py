"""The end-to-end harness itself: shards run every test once, tables become one case per row, a
failed expectation names its case and the test goes on, and the CTest entries follow the classes."""

import io
import json
import os
import subprocess
import sys
import textwrap
import unittest

import answer_rules
import discover
import e2ecase
import fixtures
import simhost

# The scripts the cases write in scratch folders leave no bytecode in the build's cache.
sys.dont_write_bytecode = True
os.environ["PYTHONDONTWRITEBYTECODE"] = "1"


def outcome(cls, *names):
    """Runs the named tests of `cls` (all when none) quietly; their unittest result."""
    loader = unittest.TestLoader()
    suite = unittest.TestSuite(cls(n) for n in names) if names else loader.loadTestsFromTestCase(cls)
    return unittest.TextTestRunner(stream=io.StringIO(), verbosity=0).run(suite)


class Tables(e2ecase.Case):
    def test_each_row_is_a_case_named_by_its_key_and_repeated_keys_stay_apart(self):
        seen = []

        class Rows(e2ecase.Case):
            @e2ecase.cases([("a b", 1), ("c/d", 2), ("a b", 3), ("", 4)])
            def test_row(self, key, value):
                seen.append((key, value))

        names = unittest.TestLoader().getTestCaseNames(Rows)
        self.assertEqual(["test_row__a_b", "test_row__a_b_2", "test_row__c_d", "test_row__row"], names)
        self.assertTrue(outcome(Rows).wasSuccessful())
        self.assertEqual([("a b", 1), ("a b", 3), ("c/d", 2), ("", 4)], seen)

    def test_rows_that_are_no_tuples_are_one_argument(self):
        class Words(e2ecase.Case):
            @e2ecase.cases(["x", "y"], key=lambda word: word)
            def test_word(self, word):
                self.assertIn(word, ("x", "y"))

        self.assertEqual(["test_word__x", "test_word__y"], unittest.TestLoader().getTestCaseNames(Words))
        self.assertTrue(outcome(Words).wasSuccessful())


class Shards(e2ecase.Case):
    def test_the_shards_of_a_class_run_each_test_exactly_once(self):
        class Many(e2ecase.Case):
            @e2ecase.cases(range(11), key=lambda i: "%02d" % i)
            def test_n(self, i):
                pass

        suite = unittest.TestLoader().loadTestsFromTestCase(Many)
        everything = sorted(t.id() for t in suite)
        for count in (1, 2, 3, 11):
            with self.subTest(count=count):
                parts = [sorted(t.id() for t in e2ecase._shard(suite, i, count)) for i in range(1, count + 1)]
                self.assertEqual(everything, sorted(sum(parts, [])))
                self.assertTrue(all(parts), "an empty shard of %d" % count)


class Expectations(e2ecase.Case):
    def test_a_failed_expectation_names_its_case_and_the_test_goes_on(self):
        reached = []

        class Checks(e2ecase.Case):
            def test_checks(self):
                e2ecase.expect("first row", 1, 2)
                e2ecase.check("second row", False, "detail")
                e2ecase.fail("third row went wrong")
                e2ecase.expect("fourth row", 3, 3)
                reached.append(True)

        result = outcome(Checks)
        self.assertEqual([True], reached)
        named = [str(test) for test, _ in result.failures]
        self.assertEqual(3, len(named))
        for name in ("first row", "second row", "third row went wrong"):
            self.assertTrue(any(name in n for n in named), (name, named))
        self.assertTrue(all("harness_test.py" in text for _, text in result.failures))

    def test_helpers_outside_a_running_case_raise(self):
        saved, e2ecase._current = e2ecase._current, None
        try:
            with self.assertRaises(RuntimeError):
                e2ecase.expect("no case", 1, 1)
        finally:
            e2ecase._current = saved

    def test_a_golden_file_missing_is_a_failure_and_the_switch_writes_it(self):
        folder = self.scratch()
        path = os.path.join(folder, "golden", "answer.txt")

        class Golden(e2ecase.Case):
            def test_golden(self):
                e2ecase.golden(path, "text\n")

        self.assertFalse(outcome(Golden).wasSuccessful())
        saved = e2ecase.UPDATE_GOLDEN
        e2ecase.UPDATE_GOLDEN = True
        try:
            self.assertTrue(outcome(Golden).wasSuccessful())
        finally:
            e2ecase.UPDATE_GOLDEN = saved
        with open(path) as f:
            self.assertEqual("text\n", f.read())
        self.assertTrue(outcome(Golden).wasSuccessful())
        with open(path, "w") as f:
            f.write("other\n")
        self.assertFalse(outcome(Golden).wasSuccessful())

    def test_a_pinned_golden_keeps_its_header_and_every_pin_is_checked(self):
        folder = self.scratch()
        path = os.path.join(folder, "answer.txt")
        data = {"Basics": {"Model": "M", "Serial": "S"}, "Rows": [{"PD": 7}]}
        pins = [("Basics / Model", "M", "board name"), ("Rows / 0 / PD", 6, "devices"),
                ("Basics", ["Model", "Serial"], "members"), ("Basics / Renamed", "S", "serial"),
                ("Rows / 1 / PD", 7, "past the array")]
        header = e2ecase.pinned_header(["A title."], pins)
        self.assertEqual('# A title.\n# Worked out by hand from the fixture, and checked on the J answer by the test:\n'
                         '# Basics / Model = "M": board name\n', "".join(header.splitlines(True)[:3]))
        self.assertTrue(header.endswith('# Rows / 1 / PD = 7: past the array\n\n'))

        class Pinned(e2ecase.Case):
            def test_pins(self):
                self.expect_pins(data, pins)
                self.golden(path, "text\n", header)

        saved = e2ecase.UPDATE_GOLDEN
        e2ecase.UPDATE_GOLDEN = True
        try:
            result = outcome(Pinned)
        finally:
            e2ecase.UPDATE_GOLDEN = saved
        failed = sorted(str(test).split("[")[1].split("]")[0] for test, _ in result.failures)
        self.assertEqual(["Basics / Renamed", "Rows / 0 / PD", "Rows / 1 / PD"], failed)
        with open(path) as f:
            self.assertEqual(header + "text\n", f.read())


class FakeRun:
    """What a finished run hands the harness: its words, output and exit code."""

    def __init__(self, args, code=0, stdout="", stderr=""):
        self.args, self.code, self.stdout, self.stderr = list(args), code, stdout, stderr
        self.sanitizer_expected = False

    def sanitizer_report(self):
        return simhost.sanitizer_report(self.stderr)


def answer_of(*statuses):
    return json.dumps({"Controllers": [{"Command Status": {"Status": s}} for s in statuses]})


LEAK = "\n=================\n==42==ERROR: LeakSanitizer: detected memory leaks\n\nDirect leak of 8 byte(s)\n"


class RunRules(e2ecase.Case):
    def test_the_exit_rule(self):
        # (exit code, statuses, broken)
        for code, statuses, broken in ((0, ["Success"], False), (0, ["Success", "Success"], False),
                                       (116, ["Success"], False), (1, ["Success"], True),
                                       (0, ["Failure"], True), (0, ["Success", "Failure"], True),
                                       (116, ["Failure"], False), (3, ["Failure"], False), (0, [], True)):
            with self.subTest(code=code, statuses=statuses):
                self.assertEqual(broken, e2ecase.exit_rule(code, statuses) is not None)

    def test_a_line_end_is_found_in_every_spelling_of_its_escape(self):
        # (J text as a program may write it, the strings found)
        for text, found in (('{"a": "x\\ny"}', ["a: 'x\\ny'"]), ('{"a": "x\\u000Ay"}', ["a: 'x\\ny'"]),
                            ('{"a": ["\\u000d"]}', ["a / 0: '\\r'"]), ('{"b\\r": 1}', ["b\r: the name 'b\\r'"]),
                            ('{"a": "back\\\\\\n"}', ["a: 'back\\\\\\n'"]), ('{"a": "back\\\\n"}', []),
                            ('{"a": "\\u2028 \\t"}', []), ('{"a": "x\\ny"', [])):
            with self.subTest(text=text):
                self.assertEqual(found, e2ecase.json_line_ends(text))

    def test_a_run_without_its_traces_has_none_to_read(self):
        traced = simhost.run(["/c0", "show", "J"], state=simhost.host(simhost.controller(0)))
        self.assertTrue(traced.packets())
        untraced = simhost.run(["/c0", "show", "J"], state=simhost.host(simhost.controller(0)), traced=False)
        self.assertEqual((traced.code, traced.json()["Controllers"][0]["Command Status"]),
                         (untraced.code, untraced.json()["Controllers"][0]["Command Status"]))
        for read in (lambda: untraced.trace, untraced.packets, untraced.dcmds):
            with self.assertRaises(AssertionError):
                read()

    def test_sanitizer_reports_are_found_in_standard_error(self):
        for text, found in (("", False), ("ravcli is not loaded: denied\n", False), (LEAK, True),
                            ("==7==ERROR: AddressSanitizer: heap-buffer-overflow on address\n", True),
                            ("x.cpp:12:5: runtime error: signed integer overflow\n", True),
                            ("SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior x.cpp:12:5\n", True)):
            with self.subTest(text=text):
                report = simhost.sanitizer_report("before\n" + text)
                self.assertEqual(found, bool(report))
                self.assertNotIn("before", report)

    def test_a_run_with_a_report_or_a_broken_exit_fails_its_case_unless_expected(self):
        clean = FakeRun(["show", "J"], 0, answer_of("Success"))
        leaking = FakeRun(["/c0", "show", "J"], 1, answer_of("Failure"), LEAK)
        failure_exit_0 = FakeRun(["/c0", "show", "J"], 0, answer_of("Failure"))
        text_run = FakeRun(["/c0", "show"], 0, "Status = Failure\n")
        line_end = FakeRun(["/c2", "set", "sasadd=123", "J"], 255, json.dumps({"Controllers": [
            {"Command Status": {"Status": "Failure", "Description": "Invalid SAS Address \n"}}]}))
        named_line_end = FakeRun(["show", "J"], 0, json.dumps({"Controllers": [
            {"Command Status": {"Status": "Success"}, "Response Data": {"Legend\r\n": ["a"]}}]}))
        # runs, whether the case passes, the words its failure names
        for runs, passes, named in (([clean, text_run], True, None), ([leaking], False, "LeakSanitizer"),
                                    ([failure_exit_0], False, "exit 0 with ['Failure']"),
                                    ([line_end], False, "Command Status / Description: 'Invalid SAS Address \\n'"),
                                    ([named_line_end], False, "Response Data / Legend\r\n: the name")):
            with self.subTest(named=named):
                class Runs(e2ecase.Case):
                    def test_runs(self):
                        for run in runs:
                            e2ecase._observe(run)

                result = outcome(Runs)
                self.assertEqual(passes, result.wasSuccessful())
                if named:
                    self.assertIn(named, result.failures[0][1])

        class Expected(e2ecase.Case):
            def test_runs(self):
                e2ecase._observe(leaking)
                self.assertIn("LeakSanitizer", self.expect_sanitizer_report(leaking))

        self.assertTrue(outcome(Expected).wasSuccessful())

    def test_a_shared_run_is_made_once_for_its_words_host_and_arguments(self):
        words, host = ["/c0", "show", "J"], simhost.host(simhost.controller(0))
        first = simhost.run_shared(words, state=host)
        self.assertIs(first, simhost.run_shared(list(words), state=simhost.host(simhost.controller(0))))
        for other in (dict(args=["/c0", "show"], state=host),
                      dict(args=words, state=simhost.host(simhost.controller(0), simhost.controller(1))),
                      dict(args=words, state=host, driver="default")):
            with self.subTest(other=sorted(other)):
                self.assertIsNot(first, simhost.run_shared(**other))
        with self.assertRaises(ValueError):
            simhost.run_shared(words, state_path=os.path.join(self.scratch(), "state.json"))

    def test_outcome_holds_a_run_to_the_rule_over_all_its_controllers(self):
        class Outcome(e2ecase.Case):
            def test_two(self):
                self.assertEqual(("Success", None, 0), self.outcome(FakeRun(["J"], 0, answer_of("Success", "Failure"))))

        self.assertFalse(outcome(Outcome).wasSuccessful())

    def test_a_runner_with_skipped_tests_exits_with_the_skip_code_and_names_the_reason(self):
        folder = self.scratch()
        script = os.path.join(folder, "skips_e2e.py")
        with open(script, "w") as f:
            f.write(textwrap.dedent("""\
                import e2ecase


                class Skips(e2ecase.Case):
                    def test_runs(self):
                        pass

                    def test_skipped(self):
                        self.skipTest("needs root")


                class Fails(e2ecase.Case):
                    def test_skipped(self):
                        self.skipTest("needs root")

                    def test_fails(self):
                        self.fail("no")


                if __name__ == "__main__":
                    e2ecase.main()
                """))
        env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(e2ecase.__file__)))
        for cls, code in (("Skips", e2ecase.SKIP_RETURN_CODE), ("Fails", 1)):
            with self.subTest(cls=cls):
                done = subprocess.run([sys.executable, "-S", script, cls], env=env, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, text=True, timeout=60)
                self.assertEqual(code, done.returncode, done.stdout)
                self.assertIn("skipped: __main__.%s.test_skipped: needs root" % cls, done.stdout)


def drives_answer(rows, count=None, more=""):
    """A J answer of one controller whose PD LIST holds `rows` (EID:Slt, model), counted as `count`."""
    listed = [{"EID:Slt": at, "DID": i, "Model": model} for i, (at, model) in enumerate(rows)]
    data = json.dumps({"Physical Drives": len(rows) if count is None else count, "PD LIST": listed})
    return '{"Controllers": [{"Command Status": {"Status": "Success"}, "Response Data": %s%s}]}' % (
        data[:-1], more + "}")


class HeldAnswers(e2ecase.Case):
    def test_what_no_fault_makes_right_is_found_per_controller(self):
        two = [("0:0", "SIM SAS"), ("0:1", "SIM SAS")]
        # (answer, what the finding names; None: nothing is found)
        for text, named in ((drives_answer(two), None), (drives_answer([(" :0", "A"), (" :1", "B")]), None),
                            (drives_answer(two + [("0:1", "SIM SATA")]), "two drives at '0:1'"),
                            (drives_answer(two, count=3), '"Physical Drives" 3, PD LIST of 2 rows'),
                            (drives_answer(two + [("252:255", "SIM SAS")]), "an enclosure device listed as a drive"),
                            (drives_answer(two + [("0:5", "VirtualSES")]), "an enclosure device listed as a drive"),
                            (drives_answer(two, more=', "Drive /c2/e0/s0": [], "Drive /c2/e0/s0": []'),
                             "member named twice: Drive /c2/e0/s0"),
                            (drives_answer(two)[:-3], "not one JSON document"), ('{"a": 1}{"a": 1}', "not one JSON")):
            with self.subTest(named=named):
                found = answer_rules.answer_faults(text, {"VirtualSES"})
                self.assertEqual(named is None, not found, found)
                if named:
                    self.assertIn(named, "\n".join(found))

    def test_a_class_that_holds_its_answers_fails_on_a_broken_one_and_others_do_not(self):
        broken = FakeRun(["/c2", "show", "J"], 0, drives_answer([("0:0", "A")], count=2))
        text = FakeRun(["/c2", "show"], 0, "Status = Success\n")
        for held, passes in ((True, False), (False, True)):
            with self.subTest(held=held):
                class Runs(e2ecase.Case):
                    answers_held = held

                    def test_runs(self):
                        e2ecase._observe(broken)
                        e2ecase._observe(text)

                self.assertEqual(passes, outcome(Runs).wasSuccessful())


class SharedFixtures(e2ecase.Case):
    def test_a_fixture_written_is_read_for_the_same_binaries_and_derived_for_others(self):
        folder, calls = self.scratch(), []

        def derive():
            calls.append(1)
            return {"rows": len(calls)}

        saved = fixtures.FOLDER, simhost.BIN
        fixtures.FOLDER = folder
        try:
            self.assertEqual({"rows": 1}, fixtures.write("f", derive))
            self.assertEqual({"rows": 1}, fixtures.shared("f", derive))
            self.assertEqual(1, len(calls))
            simhost.BIN = self.scratch()  # another build's binaries
            self.assertEqual({"rows": 2}, fixtures.shared("f", derive))
            self.assertEqual({"rows": 3}, fixtures.shared("none", derive))
        finally:
            fixtures.FOLDER, simhost.BIN = saved


class Discovery(e2ecase.Case):
    def script(self, folder, name, text):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(textwrap.dedent(text))
        return path

    def test_entries_per_class_and_shard_and_a_script_run_whole(self):
        folder = self.scratch()
        cases = self.script(folder, "cases_e2e.py", """\
            import e2ecase
            import helper_e2e
            from helper_e2e import Imported


            class Small(e2ecase.Case):
                fixture_setup = "rows"

                def test_one(self):
                    pass


            class Split(e2ecase.Case):
                shards = 3
                fixtures_required = ("rows", "more")

                @e2ecase.cases(range(7), key=str)
                def test_row(self, i):
                    pass


            class Capped(e2ecase.Case):
                shards = 5

                def test_a(self):
                    pass

                def test_b(self):
                    pass


            class NoTests(e2ecase.Case):
                def helper(self):
                    pass


            if __name__ == "__main__":
                e2ecase.main()
            """)
        self.script(folder, "helper_e2e.py", """\
            import unittest


            class Imported(unittest.TestCase):
                def test_elsewhere(self):
                    pass
            """)
        # Checks at import, no runner: run as one entry, and never imported here.
        flat = self.script(folder, "flat_e2e.py", """\
            import sys
            open(sys.argv[0] + ".ran", "w").close()
            if __name__ == "__main__" and len(sys.argv) > 1:
                sys.exit(0)
            """)
        broken = self.script(folder, "broken_e2e.py", """\
            import unittest
            raise ImportError("not today")
            if __name__ == "__main__":
                unittest.main()
            """)
        # A runner that picks its own arguments runs every class whatever the entry names.
        own = self.script(folder, "own_e2e.py", """\
            import sys
            import unittest


            class One(unittest.TestCase):
                def test_one(self):
                    pass


            if __name__ == "__main__":
                unittest.main(argv=sys.argv[:1])
            """)
        out = os.path.join(folder, "entries.txt")
        sys.argv, saved = ["discover.py", out, "c=" + cases, "f=" + flat, "b=" + broken, "o=" + own], sys.argv
        try:
            discover.main()
        finally:
            sys.argv = saved
        with open(out) as f:
            rows = [line.rstrip("\n").split("\t") for line in f]
        self.assertEqual([["c", cases, "Capped", "1/2", "1", ""], ["c", cases, "Capped", "2/2", "1", ""],
                          ["c", cases, "Small", "", "1", "setup=rows"],
                          ["c", cases, "Split", "1/3", "3", "required=rows,more"],
                          ["c", cases, "Split", "2/3", "2", "required=rows,more"],
                          ["c", cases, "Split", "3/3", "2", "required=rows,more"],
                          ["f", flat, "", "", "1", ""], ["b", broken, "", "", "1", ""], ["o", own, "", "", "1", ""]], rows)
        self.assertFalse(os.path.exists(flat + ".ran"))


if __name__ == "__main__":
    e2ecase.main()
