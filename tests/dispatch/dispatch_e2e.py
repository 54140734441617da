"""The real ravcli against simulated hosts: missing controllers, the status envelope in
both writers, exit status, and the version banner."""
import atexit
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import e2ecase
from classic_hosts import classic_host

BIN = os.environ.get("RAV_BIN", "")
VERSION = "007.1705.0000.0000 Mar 31, 2021"


def check(condition, what, output=""):
    e2ecase.check(what, condition, output)


class Host:
    """A working folder with the stand-in library and one state file."""

    def __init__(self, state):
        self.dir = tempfile.mkdtemp(prefix="rav_dispatch_")
        atexit.register(shutil.rmtree, self.dir, True)
        os.symlink(os.path.join(BIN, "libquarrix.so"), os.path.join(self.dir, "libquarrix.so"))
        self.state = os.path.join(self.dir, "simhost.json")
        if state is not None:
            with open(self.state, "w") as f:
                json.dump(state, f)
        # A simulated driver without adapters: only the RAID controllers are listed.
        self.driver = os.path.join(self.dir, "driver.json")
        with open(self.driver, "w") as f:
            json.dump({"adapters": []}, f)

    def run(self, *words, program="ravcli"):
        env = dict(os.environ, QUARRIX_SIM_STATE=self.state, QXDRV_SIM_STATE=self.driver, ASAN_OPTIONS="detect_leaks=1")
        p = subprocess.run([os.path.join(BIN, program)] + list(words), cwd=self.dir, env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def text_status(out):
    """The "name = value" lines of a text answer."""
    return dict(m.groups() for m in re.finditer(r"^([A-Za-z ]+?) = (.*)$", out, re.M))


def json_entries(out, what):
    try:
        doc = json.loads(out)
    except ValueError as e:
        check(False, what + ": output is not JSON (%s)" % e, out)
        return []
    check(list(doc.keys()) == ["Controllers"], what + ": envelope holds only Controllers", out)
    return doc.get("Controllers", [])


def answer_text(number):
    return ("CLI Version = %s\nOperating system = [^\n]+\nController = %d\nStatus = Failure\n"
            "Description = error adding physical disk\n\n" % (re.escape(VERSION), number))


def controllers_of(state, *words):
    code, out, err = Host(state).run(*(words + ("J",)))
    return code, out, json_entries(out, " ".join(words) + " " + json.dumps(state))


class Dispatch(e2ecase.Case):
    def test_missing_controllers_envelope_numbering_and_banner(self):
        empty = Host({"controllers": []})

        # A missing controller, in both writers: failure status, non-zero exit.
        code, out, err = empty.run("/c0", "show")
        status = text_status(out)
        check(code != 0, "/c0 show without controllers exits non-zero (got %d)" % code, out)
        check(status.get("CLI Version") == VERSION, "/c0 show: CLI Version", out)
        check(status.get("Operating system", "") != "", "/c0 show: Operating system", out)
        check(status.get("Controller") == "0", "/c0 show: Controller 0", out)
        check(status.get("Status") == "Failure", "/c0 show: Status Failure", out)
        check(status.get("Description") == "Controller 0 not found", "/c0 show: description", out)
        check(err == "", "/c0 show: nothing on standard error", err)

        code, out, err = empty.run("/c0", "show", "J")
        check(code != 0, "/c0 show J without controllers exits non-zero (got %d)" % code, out)
        entries = json_entries(out, "/c0 show J")
        check(len(entries) == 1, "/c0 show J: one entry", out)
        if entries:
            cs = entries[0].get("Command Status", {})
            check(list(entries[0].keys()) == ["Command Status"], "/c0 show J: only Command Status", out)
            check(list(cs.keys()) == ["CLI Version", "Operating system", "Controller", "Status", "Description"],
                  "/c0 show J: member order", out)
            check(cs.get("CLI Version") == VERSION, "/c0 show J: CLI Version", out)
            check(cs.get("Controller") == 0 and isinstance(cs.get("Controller"), int), "/c0 show J: Controller", out)
            check(cs.get("Status") == "Failure", "/c0 show J: Status", out)
            check(cs.get("Description") == "Controller 0 not found", "/c0 show J: Description", out)

        code, out, err = empty.run("/call", "show", "J")
        check(code != 0, "/call show J without controllers exits non-zero (got %d)" % code, out)
        entries = json_entries(out, "/call show J")
        if entries:
            cs = entries[0].get("Command Status", {})
            check(cs.get("Description") == "No Controller found", "/call show J: description", out)
            check("Controller" not in cs, "/call show J: no Controller member", out)

        # Two controllers: an absent number fails, all controllers give one entry each.
        host = Host(classic_host())
        code, out, err = host.run("/c5", "show", "J")
        check(code != 0, "/c5 show J on two controllers exits non-zero (got %d)" % code, out)
        entries = json_entries(out, "/c5 show J")
        if entries:
            cs = entries[0].get("Command Status", {})
            check(cs.get("Controller") == 5 and cs.get("Description") == "Controller 5 not found", "/c5 show J: status", out)

        code, out, err = host.run("/call", "show", "J")
        entries = json_entries(out, "/call show J on two controllers")
        check([e.get("Command Status", {}).get("Controller") for e in entries] == [0, 1],
              "/call show J: one entry per controller, numbered 0 and 1", out)
        check(err == "", "/call show J: nothing on standard error", err)

        # Text layout: each answer ends with a blank line, and the loop adds one line break after
        # each command object (one for /call however many controllers it runs on, one per
        # controller of a list, which is a command object each). A failing controller check keeps
        # the answers free of any processor's report.


        checked = Host({"controllers": [{"id": 0}, {"id": 1}], "faults": [{"opcode": 0x01010000, "status": 10}]})
        for words, layout in ((("/call", "show"), answer_text(0) + answer_text(1) + "\n"),
                              (("/c0,1", "show"), answer_text(0) + "\n" + answer_text(1) + "\n")):
            code, out, err = checked.run(*words)
            check(code == 10, "%s: the failing check's status is the exit status (got %d)" % (" ".join(words), code), out)
            check(re.fullmatch(layout, out) is not None, "%s: text layout and line breaks" % " ".join(words), out)

        # Acceptance and numbering: a controller that fails the OEM query keeps its number and
        # answers the query's status; one whose OEM id the edition refuses gets no number and
        # leaves no gap.
        OEM_INFO_GET = 0x010E8481
        CTRL_GET_INFO = 0x01010000




        code, out, entries = controllers_of(
            {"controllers": [{"id": 0}, {"id": 1}, {"id": 2}],
             "faults": [{"ctrl": 1, "opcode": OEM_INFO_GET, "status": 4}]}, "/call", "show")
        check([(e["Command Status"].get("Controller"), e["Command Status"]["Status"]) for e in entries] ==
              [(0, "Success"), (1, "Failure"), (2, "Success")] and code == 4,
              "a controller whose OEM query fails keeps its number and fails", out)

        code, out, entries = controllers_of({"controllers": [{"id": 0, "oemId": 2}, {"id": 1}]}, "/call", "show")
        check([e["Command Status"].get("Controller") for e in entries] == [0],
              "a controller of a refused OEM id is skipped", out)
        code, out, entries = controllers_of({"controllers": [{"id": 0, "oemId": 2}, {"id": 1}]}, "/c1", "show")
        check(code != 0 and entries and entries[0]["Command Status"].get("Description") == "Controller 1 not found",
              "the skipped controller's number goes to the next one", out)

        # A busy answer to the OEM query ends the command with the busy text and one answer.
        for words in (("/call", "show"), ("/c1", "show")):
            code, out, entries = controllers_of(
                {"controllers": [{"id": 0}, {"id": 1}], "faults": [{"ctrl": 1, "opcode": OEM_INFO_GET, "status": 250}]},
                *words)
            check(code != 0, "%s with a busy controller exits non-zero" % " ".join(words), out)
            check(len(entries) == 1 and entries[0]["Command Status"].get("Description") ==
                  "At least one controller is busy, try after sometime", "%s: one busy answer" % " ".join(words), out)

        # The controller check: busy only for the busy status; another failure keeps its own text,
        # in the wording of its own controller (the OEM id 3 of the first one stays with it).
        code, out, entries = controllers_of(
            {"controllers": [{"id": 0, "oemId": 3}, {"id": 1}, {"id": 2}],
             "faults": [{"ctrl": 1, "opcode": CTRL_GET_INFO, "status": 10},
                        {"ctrl": 2, "opcode": CTRL_GET_INFO, "status": 250}]}, "/call", "show")
        check(code != 0, "failed controller checks exit non-zero", out)
        byNumber = {e["Command Status"].get("Controller"): e["Command Status"] for e in entries}
        check(len(entries) == 3, "failed controller checks: one answer per controller", out)
        check(byNumber.get(1, {}).get("Description") == "error adding physical disk",
              "a failed controller check is reported with its own status text, in its own wording", out)
        check(len(entries) == 3 and entries[2]["Command Status"].get("Description") ==
              "At least one controller is busy, try after sometime",
              "the busy status of the controller check reads as busy", out)

        # A failed library exit is the run's status; in JSON mode its message goes to standard
        # error so that standard output stays one JSON document.
        exit_fails = Host({"controllers": [{"id": 0}], "faults": [{"type": 0, "cmd": 9, "status": 3}]})
        code, out, err = exit_fails.run("/c0", "show", "J")
        check(code == 3, "failed library exit: its status is the exit status (got %d)" % code, out)
        check(len(json_entries(out, "failed library exit, J")) == 1, "failed library exit, J: one answer", out)
        check(err == "Failed to Exit From Quarrix VX Library.\n", "failed library exit, J: message on standard error", err)
        code, out, err = exit_fails.run("/c0", "show")
        check(out.endswith("\nFailed to Exit From Quarrix VX Library.\n") and err == "",
              "failed library exit, text: message on standard output", out + err)

        # The version banner is printed by the help processor.
        for words in (["version"], ["-v"], ["version", "J"]):
            code, out, err = empty.run(*words)
            what = " ".join(words)
            check(code == 0, what + ": exit 0 (got %d)" % code, out)
            check(out.startswith("\n      RavCli "), what + ": banner line", out)
            check(" Ver " + VERSION + "\n\n    " in out, what + ": version and rights lines", out)
            check("Command Status" not in out, what + ": no status block", out)
        code, out, err = empty.run("version", program="valtcli")
        check(out.startswith("\n      ValtCli "), "valtcli version: banner carries the edition name", out)


if __name__ == "__main__":
    e2ecase.main()
