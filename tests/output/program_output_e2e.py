"""The real ravcli: JSON answers parse as one document, the log-file option appends,
and the debug log follows its configuration file, nolog and a planted link."""
import json
import os
import re
import subprocess
import sys
import tempfile

import e2ecase
import simhost
from classic_hosts import classic_env

# No case here reads a trace: the runs write none.
simhost.TRACED = False

RAVCLI = os.path.join(os.environ.get("RAV_BIN", ""), "ravcli")
ENV = dict(os.environ, ASAN_OPTIONS=simhost.asan_options("detect_leaks=1"))
LINE = re.compile(rb"^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d\.\d{3} \d{4} : .*$")


def run(cwd, *words):
    return simhost.finished_process(subprocess.run([RAVCLI] + list(words), cwd=cwd, env=dict(ENV, **classic_env(cwd)), capture_output=True))


def check(what, ok):
    e2ecase.check(what, ok)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class ProgramOutput(e2ecase.Case):
    def test_answers_log_file_option_and_debug_log(self):
        with tempfile.TemporaryDirectory() as d:
            for words in (["/c0", "show", "J"], ["/call", "show", "J"], ["show", "J"]):
                out = run(d, *words)
                try:
                    doc = json.loads(out.stdout.decode("utf-8"))
                except ValueError as e:
                    e2ecase.fail("%s: not JSON (%s): %r" % (" ".join(words), e, out.stdout[:300]))
                    continue
                entries = doc.get("Controllers")
                check(" ".join(words) + ": envelope", isinstance(entries, list) and len(entries) >= 1)
                for entry in entries or []:
                    check(" ".join(words) + ": status", "Status" in entry.get("Command Status", {}))
            if len(json.loads(run(d, "/call", "show", "J").stdout).get("Controllers", [])) < 2:
                e2ecase.fail("/call show J: expected one entry per controller of the classic host")

            text = run(d, "/c0", "show").stdout.decode()
            check("text status line", re.search(r"^Status = (Success|Failure)$", text, re.M) is not None)

            first = run(d, "/c0", "show", "logfile=copy.txt")
            second = run(d, "/c0", "show", "logfile=copy.txt")
            # The command loop ends each command with a line break of its own.
            check("log-file option prints no answer on the console", first.stdout.strip() == b"" and second.stdout.strip() == b"")
            copy = read(os.path.join(d, "copy.txt")).decode()
            check("log-file option appends each answer", copy.count("Status = ") == 2)

            log = read(os.path.join(d, "ravcli.log"))
            lines = [l for l in log.split(b"\n") if l]
            check("debug log has lines", len(lines) > 0)
            check("debug log line format", all(LINE.match(l) for l in lines))
            check("no legacy log files", not os.path.exists(os.path.join(d, "CmdTool.log"))
                  and not os.path.exists(os.path.join(d, "CtDbg.log")))

        with tempfile.TemporaryDirectory() as d:
            run(d, "/c0", "show", "nolog")
            check("nolog creates no debug log", not os.path.exists(os.path.join(d, "ravcli.log")))

        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "target"), "w") as f:
                f.write("precious")
            os.symlink("target", os.path.join(d, "ravcli.log"))
            with open(os.path.join(d, "ravcliconf.ini"), "w") as f:
                f.write("ROTATELOGSIZE=0\n")
            run(d, "/c0", "show")
            check("link target untouched", read(os.path.join(d, "target")) == b"precious")
            check("link left in place", os.path.islink(os.path.join(d, "ravcli.log")))
            check("link not rotated", not os.path.exists(os.path.join(d, "ravcli.log.1")))

        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "ravcli.log"), "wb") as f:
                f.write(b"x" * 2048)
            with open(os.path.join(d, "ravcliconf.ini"), "w") as f:
                f.write("# rotate at 2 KB, keep one\nROTATELOGSIZE = 2\nROTATELOGCOUNT=1\nDEBUGLEVEL=1\n")
            run(d, "/c0", "show")
            check("rotated by size", read(os.path.join(d, "ravcli.log.1")) == b"x" * 2048)
            check("count 1 keeps one old log", not os.path.exists(os.path.join(d, "ravcli.log.2")))
            fresh = [l for l in read(os.path.join(d, "ravcli.log")).split(b"\n") if l]
            check("level 1 from the configuration writes fewer lines", 0 < len(fresh) < len(lines))


if __name__ == "__main__":
    e2ecase.main()
