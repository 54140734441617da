"""The base of every end-to-end script: a `unittest` case with the run, status and expectation
helpers, the golden switch and the runner that CTest starts.

A script defines `Case` subclasses (one test method per case, `expect` or `subTest` per table row)
and ends with

    if __name__ == "__main__":
        e2ecase.main()

Each test class becomes its own CTest entry (see discover.py); a class with `shards = N` is split
into N entries that run every Nth of its test methods, so long tables run side by side. A table
given to `cases` becomes one test method per row. `UPDATE_GOLDEN=1` rewrites the golden files
instead of failing on them. Every run gets its own scratch host (simhost.run); runs that leave the
state file unnamed share a default host of their process only.
"""

import os
import re
import shutil
import sys
import tempfile
import unittest

import simhost as sh

# The one golden switch: set, golden files are rewritten from what the runs printed.
UPDATE_GOLDEN = bool(os.environ.get("UPDATE_GOLDEN"))

_current = None


class Case(unittest.TestCase):
    """A test case whose checks are named: `expect` records a mismatch under its name and goes on,
    so one run of a table reports every failing row."""

    maxDiff = None
    shards = 1  # CTest entries this class is split into

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        _expand_tables(cls)

    def run(self, result=None):
        # Helpers outside the class (fixture modules, table loops) report to the running case.
        global _current
        outer, _current = _current, self
        try:
            return super().run(result)
        finally:
            _current = outer

    # --- expectations --------------------------------------------------------------------------

    def expect(self, name, got, want):
        """`got` equals `want`; a mismatch is reported under `name` and the test goes on."""
        with self.subTest(name):
            self.assertEqual(got, want, _caller())

    def check(self, name, condition, detail=""):
        """`condition` holds; otherwise `name` (and `detail`) is reported and the test goes on."""
        with self.subTest(name):
            self.assertTrue(condition, "%s %s" % (detail, _caller()))

    def fail_case(self, message):
        """Reports `message` as a failure and goes on."""
        with self.subTest(message.split("\n", 1)[0][:80]):
            self.fail("%s\n%s" % (message, _caller()))

    # --- runs ----------------------------------------------------------------------------------

    def run_cli(self, words, state=None, **more):
        """Runs the program on `words` (a list, or a string split at blanks); see simhost.run."""
        return sh.run(words.split() if isinstance(words, str) else list(words), state=state, **more)

    def scratch(self, prefix="ravcli-case-"):
        """A folder removed when the test ends."""
        path = tempfile.mkdtemp(prefix=prefix)
        self.addCleanup(shutil.rmtree, path, True)
        return path

    # --- answers -------------------------------------------------------------------------------

    def answer(self, r, index=0):
        """The `index`th controller's answer of a J run, {} (and a failure) when standard output
        is not one JSON document holding it."""
        try:
            return r.json()["Controllers"][index]
        except (ValueError, KeyError, IndexError, TypeError) as e:
            self.fail_case("not one JSON answer (%s: %s):\n%s" % (type(e).__name__, e, r.stdout[:400]))
            return {}

    def status(self, r, index=0):
        """The "Command Status" of the `index`th controller."""
        return self.answer(r, index).get("Command Status", {})

    def outcome(self, r, index=0):
        """(Status, Description, exit code); the exit code must be 0 exactly on "Success"."""
        s = self.status(r, index)
        self.check("exit %d agrees with %s" % (r.code, s.get("Status")), (s.get("Status") == "Success") == (r.code == 0),
                   r.stdout[:400])
        return s.get("Status"), s.get("Description"), r.code

    # --- goldens -------------------------------------------------------------------------------

    def golden(self, path, text):
        """`text` is the golden file at `path` (rewritten first under UPDATE_GOLDEN=1)."""
        if UPDATE_GOLDEN:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        try:
            with open(path) as f:
                kept = f.read()
        except OSError as e:
            self.fail_case("golden %s: %s (UPDATE_GOLDEN=1 writes it)" % (os.path.basename(path), e))
            return
        with self.subTest("golden " + os.path.basename(path)):
            self.assertEqual(kept, text, "%s differs (UPDATE_GOLDEN=1 rewrites it)" % os.path.basename(path))


def _caller():
    """Where the script called in: its file and line."""
    frame = sys._getframe(1)
    while frame is not None and frame.f_code.co_filename == __file__:
        frame = frame.f_back
    return "at %s:%d" % (os.path.basename(frame.f_code.co_filename), frame.f_lineno) if frame else ""


def current():
    """The case being run."""
    if _current is None:
        raise RuntimeError("no end-to-end case is running")
    return _current


def expect(name, got, want):
    """`Case.expect` on the running case."""
    current().expect(name, got, want)


def check(name, condition, detail=""):
    """`Case.check` on the running case."""
    current().check(name, condition, detail)


def fail(message):
    """`Case.fail_case` on the running case."""
    current().fail_case(message)


def golden(path, text):
    """`Case.golden` on the running case."""
    current().golden(path, text)


def _method_name(key):
    name = re.sub(r"\W+", "_", str(key)).strip("_")
    return name or "row"


def cases(rows, key=lambda row: row[0]):
    """Turns a method `test_x(self, *row)` into one test method per row, `test_x__<key>`, so that
    each row is a case of its own (and shards spread them). Rows that are not tuples are passed as
    one argument."""

    def decorate(method):
        method._e2e_rows = (list(rows), key)
        return method

    return decorate


def _expand_tables(cls):
    for attr, method in list(vars(cls).items()):
        table = getattr(method, "_e2e_rows", None)
        if table is None:
            continue
        rows, key = table
        delattr(cls, attr)
        seen = set()
        for row in rows:
            name = "%s__%s" % (attr, _method_name(key(row)))
            base, n = name, 2
            while name in seen:
                name, n = "%s_%d" % (base, n), n + 1
            seen.add(name)
            args = row if isinstance(row, tuple) else (row,)

            def test(self, _method=method, _args=args):
                return _method(self, *_args)

            test.__name__ = test.__qualname__ = name
            test.__doc__ = method.__doc__
            setattr(cls, name, test)


def test_classes(module):
    """The test classes a script defines itself (imported ones run in their own script)."""
    return [c for c in vars(module).values()
            if isinstance(c, type) and issubclass(c, unittest.TestCase) and c.__module__ == module.__name__
            and unittest.TestLoader().getTestCaseNames(c)]


def _shard(suite, index, count):
    """Every `count`th test of `suite` from the `index`th (1-based), in name order per class."""
    flat = []

    def walk(s):
        for t in s:
            if isinstance(t, unittest.TestSuite):
                walk(t)
            else:
                flat.append(t)

    walk(suite)
    return unittest.TestSuite(t for i, t in enumerate(flat) if i % count == index - 1)


def main():
    """The runner: `script.py [--shard I/N] [Class ...]` runs the named classes (all when none),
    and with --shard only the Ith of every N of their tests."""
    argv = list(sys.argv[1:])
    # Runs that leave the state file unnamed meet on a default host of this process alone.
    os.environ["XDG_STATE_HOME"] = sh.scratch_dir("ravcli-e2e-home-")
    shard = None
    if "--shard" in argv:
        at = argv.index("--shard")
        index, count = (int(x) for x in argv[at + 1].split("/"))
        if not 1 <= index <= count:
            raise SystemExit("--shard I/N needs 1 <= I <= N")
        shard = (index, count)
        del argv[at:at + 2]
    module = sys.modules["__main__"]
    loader = unittest.TestLoader()
    if argv:
        suite = loader.loadTestsFromNames(argv, module)
    else:
        suite = unittest.TestSuite(loader.loadTestsFromTestCase(c) for c in test_classes(module))
    if shard:
        suite = _shard(suite, *shard)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
