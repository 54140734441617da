"""The end-to-end harness itself: shards run every test once, tables become one case per row, a
failed expectation names its case and the test goes on, and the CTest entries follow the classes."""

import io
import os
import sys
import textwrap
import unittest

import discover
import e2ecase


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
                def test_one(self):
                    pass


            class Split(e2ecase.Case):
                shards = 3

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
        self.assertEqual([["c", cases, "Capped", "1/2", "1"], ["c", cases, "Capped", "2/2", "1"],
                          ["c", cases, "Small", "", "1"],
                          ["c", cases, "Split", "1/3", "3"], ["c", cases, "Split", "2/3", "2"],
                          ["c", cases, "Split", "3/3", "2"],
                          ["f", flat, "", "", "1"], ["b", broken, "", "", "1"], ["o", own, "", "", "1"]], rows)
        self.assertFalse(os.path.exists(flat + ".ran"))


if __name__ == "__main__":
    e2ecase.main()
