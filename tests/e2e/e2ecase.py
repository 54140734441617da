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

Every run a case makes through simhost is held to three rules when the case ends: its standard
error holds no sanitizer report (unless the case said it expects one, `expect_sanitizer_report`), a
J run's exit code agrees with its Command Statuses (`exit_rule`), and no string of a J answer holds
a line end (`line_ends`; a run whose host gives texts with line ends in them sets
`line_ends_expected`). A runner whose tests pass but some skipped exits with SKIP_RETURN_CODE, so
that CTest shows the entry as skipped; each skip's reason is printed.
"""

import json
import os
import re
import shutil
import sys
import tempfile
import threading
import unittest

import answer_rules
import simhost as sh

# The one golden switch: set, golden files are rewritten from what the runs printed.
UPDATE_GOLDEN = bool(os.environ.get("UPDATE_GOLDEN"))

# The exit code of a runner whose tests passed with some skipped (the entries' SKIP_RETURN_CODE).
SKIP_RETURN_CODE = 77

# The exit code a Success may carry: a reboot is required.
REBOOT_REQUIRED = 116

# Standard error of a run whose library exit failed after the answer: its status is the exit code.
LIBRARY_EXIT_FAILED = "Failed to Exit From Quarrix VX Library."

_current = None


def exit_rule(code, statuses):
    """None when exit code `code` agrees with the Command Statuses `statuses` of one run, else what
    is wrong: exit 0 only when every status is "Success", a Failure never exits 0, and a Success
    exits non-zero only with 116 (reboot required)."""
    if not statuses:
        return "exit %d without a Command Status" % code
    success = all(s == "Success" for s in statuses)
    if success and code not in (0, REBOOT_REQUIRED):
        return "exit %d with %s" % (code, statuses)
    if not success and code == 0:
        return "exit 0 with %s" % (statuses,)
    return None


def json_statuses(stdout, doc=None):
    """The Command Statuses of a J answer (`doc`: the answer already parsed), None when stdout is
    not one such document."""
    try:
        doc = json.loads(stdout) if doc is None else doc
        return [c["Command Status"]["Status"] for c in doc["Controllers"]]
    except (ValueError, KeyError, TypeError, IndexError, RecursionError):
        return None


def line_ends(value, path=""):
    """["path: string", ...] for every string of the parsed JSON `value` (a member's name too) that
    holds a line end; the path names the members from the document down, joined by " / "."""
    found = []
    if isinstance(value, str):
        if "\n" in value or "\r" in value:
            found.append("%s: %r" % (path or "(document)", value))
    elif isinstance(value, dict):
        for name, member in value.items():
            where = "%s / %s" % (path, name) if path else name
            if "\n" in name or "\r" in name:
                found.append("%s: the name %r" % (where, name))
            found += line_ends(member, where)
    elif isinstance(value, list):
        for i, item in enumerate(value):
            found += line_ends(item, "%s / %d" % (path, i) if path else str(i))
    return found


# A line end in a JSON string is written escaped: a document without one of these holds none.
_ESCAPED_LINE_END = re.compile(r"\\[nr]|\\u000[aAdD]")


def json_line_ends(stdout, doc=None):
    """`line_ends` of a J answer (`doc`: the answer already parsed), [] when stdout is not one JSON
    document."""
    if not _ESCAPED_LINE_END.search(stdout or ""):
        return []
    try:
        return line_ends(json.loads(stdout) if doc is None else doc)
    except (ValueError, RecursionError):
        return []


def _wants_json(args):
    return any(str(w).upper() == "J" for w in args)


_lock = threading.Lock()


def _observe(run):
    """Keeps what breaks a rule in a run of the running case, for its end (Case._check_runs)."""
    case = _current
    if case is None:
        return
    report = run.sanitizer_report()
    rule = None
    ends = []
    if _wants_json(run.args):
        try:
            doc = json.loads(run.stdout)
        except (ValueError, RecursionError):
            doc = None
        ends = json_line_ends(run.stdout, doc) if doc is not None else []
        # A failed exit of the library, after the answer, is the run's status (said on standard error).
        statuses = json_statuses(run.stdout, doc) if doc is not None and LIBRARY_EXIT_FAILED not in run.stderr else None
        if statuses is not None:
            rule = exit_rule(run.code, statuses)
    held = answer_rules.faults(run) if getattr(case, "answers_held", False) else []
    if report or rule or ends or held:
        with _lock:
            case._broken_runs.append((run, report, rule, ends, held))


sh.observe(_observe)


class Case(unittest.TestCase):
    """A test case whose checks are named: `expect` records a mismatch under its name and goes on,
    so one run of a table reports every failing row."""

    maxDiff = None
    shards = 1  # CTest entries this class is split into
    answers_held = False  # every run's answer held to answer_rules (the sweeps)

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        _expand_tables(cls)

    def run(self, result=None):
        # Helpers outside the class (fixture modules, table loops) report to the running case.
        global _current
        outer, _current = _current, self
        self._broken_runs = []
        self.addCleanup(self._check_runs)
        try:
            return super().run(result)
        finally:
            _current = outer

    def _check_runs(self):
        """Fails the case on every run of it with a sanitizer report it did not expect, or whose J
        answer breaks the exit rule or holds a line end in a string."""
        found = []
        for run, report, rule, ends, held in self._broken_runs:
            words = " ".join(run.args)
            if report and not run.sanitizer_expected:
                found.append("sanitizer report in standard error of `%s`:\n%s" % (words, report))
            if rule and not getattr(run, "exit_rule_expected", False):
                found.append("`%s`: %s\n%s" % (words, rule, run.stdout[:600]))
            if ends and not getattr(run, "line_ends_expected", False):
                found.append("`%s`: a JSON string holds a line end:\n  %s" % (words, "\n  ".join(ends[:10])))
            if held:
                found.append("`%s`: no fault makes this answer right:\n  %s" % (words, "\n  ".join(held[:10])))
        self._broken_runs = []
        if found:
            self.fail("\n\n".join(found))

    def expect_sanitizer_report(self, run):
        """Says that `run`'s standard error may hold a sanitizer report (checked by the case
        itself); the report, "" when there is none."""
        run.sanitizer_expected = True
        return run.sanitizer_report()

    def check_sanitizers(self, name, run):
        """`run`'s standard error holds no sanitizer report, reported under `name` (and not again
        when the case ends)."""
        report = self.expect_sanitizer_report(run)
        self.check("%s: no sanitizer report" % name, not report, report)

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
        """(Status, Description, exit code) of the `index`th controller; the exit code must agree
        with every Command Status of the run (`exit_rule`)."""
        s = self.status(r, index)
        statuses = json_statuses(r.stdout) or [s.get("Status")]
        broken = exit_rule(r.code, statuses)
        self.check(broken or "exit %d agrees with %s" % (r.code, statuses), broken is None, r.stdout[:400])
        return s.get("Status"), s.get("Description"), r.code

    # --- goldens -------------------------------------------------------------------------------

    def golden(self, path, text, header=""):
        """`text` is the golden file at `path` after `header`, its comment lines (`pinned_header`);
        the file is rewritten first under UPDATE_GOLDEN=1."""
        text = header + sh.host_neutral(text)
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


    def expect_pins(self, data, pins):
        """Each pin of `pinned_header` holds in `data`, a J answer's Response Data; a mismatch or a
        missing member is reported under the pin's path."""
        for path, want, _ in pins:
            node = data
            for name in path.split(" / ") if path else []:
                if isinstance(node, list) and name.isdigit() and int(name) < len(node):
                    node = node[int(name)]
                elif isinstance(node, dict) and name in node:
                    node = node[name]
                else:
                    node = "<no member %r>" % name
                    break
            self.expect(path or "(Response Data)", list(node) if isinstance(node, dict) else node, want)


def pinned_header(title, pins):
    """The comment lines heading a golden: the `title` lines, then one line per pin. A pin is
    (path, value, how): the path names the members from the Response Data down, joined by " / " (an
    array's element by its index; "" is the Response Data itself); the value is as the J answer
    gives it (an object by the list of its member names); `how` says from which of the fixture's
    bytes and by which rule it was worked out by hand."""
    lines = list(title) + ["Worked out by hand from the fixture, and checked on the J answer by the test:"]
    lines += ["%s = %s: %s" % (path or "(Response Data)", json.dumps(value), how) for path, value, how in pins]
    return "".join("# %s\n" % line for line in lines) + "\n"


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


def golden(path, text, header=""):
    """`Case.golden` on the running case."""
    current().golden(path, text, header)


def answer(r, index=0):
    """The `index`th controller's entry of a J run: `Case.answer` on the running case (a failure
    and {} when stdout is not one JSON document holding it); outside a case it raises."""
    if _current is None:
        return json.loads(r.stdout)["Controllers"][index]
    return _current.answer(r, index)


def outcome(r, index=0):
    """`Case.outcome` on the running case."""
    return current().outcome(r, index)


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
    for test, reason in result.skipped:
        print("skipped: %s: %s" % (test.id(), reason or "no reason given"))
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(SKIP_RETURN_CODE if result.skipped else 0)
