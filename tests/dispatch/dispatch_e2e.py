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
import simhost
from classic_hosts import classic_host

# No case here reads a trace: the runs write none.
simhost.TRACED = False

BIN = os.environ.get("RAV_BIN", "")
VERSION = "007.1705.0000.0000 Mar 31, 2021"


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
        env = dict(os.environ, QUARRIX_SIM_STATE=self.state, QXDRV_SIM_STATE=self.driver,
                   ASAN_OPTIONS=simhost.asan_options("detect_leaks=1"))
        p = simhost.finished_process(subprocess.run([os.path.join(BIN, program)] + list(words), cwd=self.dir, env=env,
                                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60))
        return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def text_status(out):
    """The "name = value" lines of a text answer."""
    return dict(m.groups() for m in re.finditer(r"^([A-Za-z ]+?) = (.*)$", out, re.M))


def json_entries(out, what):
    try:
        doc = json.loads(out)
    except ValueError as e:
        e2ecase.check(what + ": output is not JSON (%s)" % e, False, out)
        return []
    e2ecase.check(what + ": envelope holds only Controllers", list(doc.keys()) == ["Controllers"], out)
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
        e2ecase.check("/c0 show without controllers exits non-zero (got %d)" % code, code != 0, out)
        e2ecase.check("/c0 show: CLI Version", status.get("CLI Version") == VERSION, out)
        e2ecase.check("/c0 show: Operating system", status.get("Operating system", "") != "", out)
        e2ecase.check("/c0 show: Controller 0", status.get("Controller") == "0", out)
        e2ecase.check("/c0 show: Status Failure", status.get("Status") == "Failure", out)
        e2ecase.check("/c0 show: description", status.get("Description") == "Controller 0 not found", out)
        e2ecase.check("/c0 show: nothing on standard error", err == "", err)

        code, out, err = empty.run("/c0", "show", "J")
        e2ecase.check("/c0 show J without controllers exits non-zero (got %d)" % code, code != 0, out)
        entries = json_entries(out, "/c0 show J")
        e2ecase.check("/c0 show J: one entry", len(entries) == 1, out)
        if entries:
            cs = entries[0].get("Command Status", {})
            e2ecase.check("/c0 show J: only Command Status", list(entries[0].keys()) == ["Command Status"], out)
            e2ecase.check("/c0 show J: member order",
                          list(cs.keys()) == ["CLI Version", "Operating system", "Controller", "Status", "Description"], out)
            e2ecase.check("/c0 show J: CLI Version", cs.get("CLI Version") == VERSION, out)
            e2ecase.check("/c0 show J: Controller",
                          cs.get("Controller") == 0 and isinstance(cs.get("Controller"), int), out)
            e2ecase.check("/c0 show J: Status", cs.get("Status") == "Failure", out)
            e2ecase.check("/c0 show J: Description", cs.get("Description") == "Controller 0 not found", out)

        code, out, err = empty.run("/call", "show", "J")
        e2ecase.check("/call show J without controllers exits non-zero (got %d)" % code, code != 0, out)
        entries = json_entries(out, "/call show J")
        if entries:
            cs = entries[0].get("Command Status", {})
            e2ecase.check("/call show J: description", cs.get("Description") == "No Controller found", out)
            e2ecase.check("/call show J: no Controller member", "Controller" not in cs, out)

        # Two controllers: an absent number fails, all controllers give one entry each.
        host = Host(classic_host())
        code, out, err = host.run("/c5", "show", "J")
        e2ecase.check("/c5 show J on two controllers exits non-zero (got %d)" % code, code != 0, out)
        entries = json_entries(out, "/c5 show J")
        if entries:
            cs = entries[0].get("Command Status", {})
            e2ecase.check("/c5 show J: status",
                          cs.get("Controller") == 5 and cs.get("Description") == "Controller 5 not found", out)

        code, out, err = host.run("/call", "show", "J")
        entries = json_entries(out, "/call show J on two controllers")
        e2ecase.check("/call show J: one entry per controller, numbered 0 and 1",
                      [e.get("Command Status", {}).get("Controller") for e in entries] == [0, 1], out)
        e2ecase.check("/call show J: nothing on standard error", err == "", err)

        # Text layout: each answer ends with a blank line, and the loop adds one line break after
        # each command object (one for /call however many controllers it runs on, one per
        # controller of a list, which is a command object each). A failing controller check keeps
        # the answers free of any processor's report.


        checked = Host({"controllers": [{"id": 0}, {"id": 1}], "faults": [{"opcode": 0x01010000, "status": 10}]})
        for words, layout in ((("/call", "show"), answer_text(0) + answer_text(1) + "\n"),
                              (("/c0,1", "show"), answer_text(0) + "\n" + answer_text(1) + "\n")):
            code, out, err = checked.run(*words)
            e2ecase.check("%s: the failing check's status is the exit status (got %d)" % (" ".join(words), code),
                          code == 10, out)
            e2ecase.check("%s: text layout and line breaks" % " ".join(words),
                          re.fullmatch(layout, out) is not None, out)

        # Acceptance and numbering: a controller that fails the OEM query keeps its number and
        # answers the query's status, and so do the controllers after it, whose numbers are
        # uncertain; one whose OEM id the edition refuses gets no number and leaves no gap.
        OEM_INFO_GET = 0x010E8481
        CTRL_GET_INFO = 0x01010000




        code, out, entries = controllers_of(
            {"controllers": [{"id": 0}, {"id": 1}, {"id": 2}],
             "faults": [{"ctrl": 1, "opcode": OEM_INFO_GET, "status": 4}]}, "/call", "show")
        e2ecase.check("a controller whose OEM query fails keeps its number and fails, and so does the one after it",
                      [(e["Command Status"].get("Controller"), e["Command Status"]["Status"]) for e in entries] ==
                      [(0, "Success"), (1, "Failure"), (2, "Failure")] and code == 4, out)
        e2ecase.check("the one after it: its number is uncertain", entries[2]["Command Status"]["Description"] ==
                      "the controller numbers are uncertain: the OEM information read of controller 1 failed with "
                      "status 4", out)

        code, out, entries = controllers_of({"controllers": [{"id": 0, "oemId": 2}, {"id": 1}]}, "/call", "show")
        e2ecase.check("a controller of a refused OEM id is skipped",
                      [e["Command Status"].get("Controller") for e in entries] == [0], out)
        code, out, entries = controllers_of({"controllers": [{"id": 0, "oemId": 2}, {"id": 1}]}, "/c1", "show")
        e2ecase.check("the skipped controller's number goes to the next one",
                      code != 0 and entries and entries[0]["Command Status"].get("Description") == "Controller 1 not found", out)

        # A busy answer to the OEM query ends the command with the busy text: one answer for the
        # busy controller and those after it, after the answers of those before it.
        for words, before in ((("/call", "show"), [(0, "Success")]), (("/c1", "show"), [])):
            code, out, entries = controllers_of(
                {"controllers": [{"id": 0}, {"id": 1}], "faults": [{"ctrl": 1, "opcode": OEM_INFO_GET, "status": 250}]},
                *words)
            e2ecase.check("%s with a busy controller exits non-zero" % " ".join(words), code != 0, out)
            e2ecase.check("%s: the controllers before it, then one busy answer" % " ".join(words),
                          [(e["Command Status"].get("Controller"), e["Command Status"]["Status"])
                           for e in entries[:-1]] == before and
                          entries[-1]["Command Status"].get("Description") ==
                          "At least one controller is busy, try after sometime", out)

        # The controller check: busy only for the busy status; another failure keeps its own text,
        # in the wording of its own controller (the OEM id 3 of the first one stays with it).
        code, out, entries = controllers_of(
            {"controllers": [{"id": 0, "oemId": 3}, {"id": 1}, {"id": 2}],
             "faults": [{"ctrl": 1, "opcode": CTRL_GET_INFO, "status": 10},
                        {"ctrl": 2, "opcode": CTRL_GET_INFO, "status": 250}]}, "/call", "show")
        e2ecase.check("failed controller checks exit non-zero", code != 0, out)
        byNumber = {e["Command Status"].get("Controller"): e["Command Status"] for e in entries}
        e2ecase.check("failed controller checks: one answer per controller", len(entries) == 3, out)
        e2ecase.check("a failed controller check is reported with its own status text, in its own wording",
                      byNumber.get(1, {}).get("Description") == "error adding physical disk", out)
        e2ecase.check("the busy status of the controller check reads as busy",
                      len(entries) == 3 and entries[2]["Command Status"].get("Description") ==
              "At least one controller is busy, try after sometime", out)

        # A failed library exit is the run's status; in JSON mode its message goes to standard
        # error so that standard output stays one JSON document.
        exit_fails = Host({"controllers": [{"id": 0}], "faults": [{"type": 0, "cmd": 9, "status": 3}]})
        code, out, err = exit_fails.run("/c0", "show", "J")
        e2ecase.check("failed library exit: its status is the exit status (got %d)" % code, code == 3, out)
        e2ecase.check("failed library exit, J: one answer",
                      len(json_entries(out, "failed library exit, J")) == 1, out)
        e2ecase.check("failed library exit, J: message on standard error",
                      err == "Failed to Exit From Quarrix VX Library.\n", err)
        code, out, err = exit_fails.run("/c0", "show")
        e2ecase.check("failed library exit, text: message on standard output",
                      out.endswith("\nFailed to Exit From Quarrix VX Library.\n") and err == "", out + err)

        # The version banner is printed by the help processor.
        for words in (["version"], ["-v"], ["version", "J"]):
            code, out, err = empty.run(*words)
            what = " ".join(words)
            e2ecase.check(what + ": exit 0 (got %d)" % code, code == 0, out)
            e2ecase.check(what + ": banner line", out.startswith("\n      RavCli "), out)
            e2ecase.check(what + ": version and rights lines", " Ver " + VERSION + "\n\n    " in out, out)
            e2ecase.check(what + ": no status block", "Command Status" not in out, out)
        code, out, err = empty.run("version", program="valtcli")
        e2ecase.check("valtcli version: banner carries the edition name", out.startswith("\n      ValtCli "), out)


if __name__ == "__main__":
    e2ecase.main()
