"""Old-style lines through the real binary: the deprecation answer, or the main grammar's own error."""
import os
import subprocess
import sys
import tempfile

import e2ecase
import simhost
from e2ecase import fail
from classic_hosts import classic_env

# No case here reads a trace: the runs write none.
simhost.TRACED = False

RAV_BIN = os.environ.get("RAV_BIN", "build/bin")
RAV_SOURCE = os.environ.get("RAV_SOURCE", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEPRECATED = "Deprecated command. Please use the new syntax."


def read_cases():
    cases = []
    with open(os.path.join(RAV_SOURCE, "tests", "legacy", "legacy_lines.txt")) as table:
        for row in table:
            row = row.rstrip("\n")
            if len(row) < 4 or row.startswith("#"):
                continue
            cases.append((row[0], row[row.index('"') + 1:row.rindex('"')]))
    return cases


def run(words):
    with tempfile.TemporaryDirectory() as cwd:
        env = dict(os.environ, ASAN_OPTIONS=simhost.asan_options("detect_leaks=1"), **classic_env(cwd))
        done = simhost.finished_process(subprocess.run([os.path.join(RAV_BIN, "ravcli")] + words, capture_output=True, text=True,
                                                       timeout=60, cwd=cwd, env=env))
    return done.returncode, done.stdout


def reachable(line):
    """Lines the program hands to the parser as they are: no version rewrite, at least one word."""
    words = line.split()
    return words and words[0].lower() not in ("v", "-v")


def secrets_stay_out_of_the_log():
    """The debug log records the line with its keys and pass phrases hidden."""
    with tempfile.TemporaryDirectory() as cwd:
        words = "-ChangeSecurityKey -OldPassphrase Zp0 -Passphrase Zp1 -KeyId id1 -a0".split()
        env = dict(os.environ, ASAN_OPTIONS=simhost.asan_options("detect_leaks=1"), **classic_env(cwd))
        simhost.finished_process(subprocess.run([os.path.join(RAV_BIN, "ravcli")] + words, capture_output=True, cwd=cwd, env=env,
                                                timeout=60))
        path = os.path.join(cwd, "ravcli.log")
        log = open(path).read() if os.path.exists(path) else ""
        if "-ChangeSecurityKey" not in log or "Zp0" in log or "Zp1" in log:
            fail("debug log does not hide the pass phrases: %r" % log[-400:])


class Secrets(e2ecase.Case):
    def test_secrets_stay_out_of_the_log(self):
        secrets_stay_out_of_the_log()


class LegacyLines(e2ecase.Case):
    shards = 6

    @e2ecase.cases([(i, kind, line) for i, (kind, line) in enumerate(read_cases()) if reachable(line)],
                   key=lambda row: "%03d" % row[0])
    def test_line(self, _, kind, line):
        status, out = run(line.split())
        if kind == "A":
            # One "Command Status" block with a failure, no controller and the deprecation text. The
            # answer goes through the output sink, which "-Silent" and "-LogFile" (console printer
            # settings) do not divert: the refusal stays on standard output.
            if status != 1 or DEPRECATED not in out or "Failure" not in out or "Controller =" in out:
                fail("%r: status %d, output %r" % (line, status, out[:300]))
            return
        if DEPRECATED in out:
            fail("%r is not an old-style command but got %r" % (line, out[:200]))
        # A line that only begins like an old-style command reaches the main grammar, which rejects
        # it; a help word alone is a help request there.
        if kind == "E" and line.split()[0].lstrip("-").lower() not in ("help", "h") and "syntax error" not in out:
            fail("%r: no syntax error from the main grammar in %r" % (line, out[:300]))


if __name__ == "__main__":
    e2ecase.main()
