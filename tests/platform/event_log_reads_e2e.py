"""A controller's event log is read where a run uses it. A state whose log does not read is refused
by every run that reads it (its events asked, an event logged, the state written), with the line a
read of the whole file says, and nothing is written; a run that neither reads events nor writes
answers as on any other state."""

import json
import re

import builtin_hosts
import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

# The frozen host's own time, before any of its schedules is due: a run starts nothing by itself.
STANDING = {"step": 60, "nowMs": 1731715200000}  # 2024-11-16


def host_text(change=None, clock=STANDING):
    state = builtin_hosts.builtin_2026_host()
    state["simClock"] = clock
    if change is not None:
        change(state)
    return json.dumps(state, indent=2, sort_keys=True)


def events_of(text, n):
    """Where the `n`th controller's event log starts in a state text."""
    return [m.start() for m in re.finditer(r'"events": \[', text)][n]


def member_text(text, n, name, value):
    """The text with the first `name` member of the `n`th controller's log written as `value`."""
    at = text.index('"%s": ' % name, events_of(text, n))
    end = at + len('"%s": ' % name)
    while text[end] not in ",\n":
        end += 1
    return text[:at] + '"%s": %s' % (name, value) + text[end:]


def code_not_a_number(state):
    state["controllers"][0]["events"][3]["code"] = "abc"


def two_faults(state):
    state["controllers"][0]["events"][2]["class"] = []
    state["controllers"][1]["events"][0]["code"] = "x"


# (case, state text, the controller whose events are asked, the fault the refusal names)
FAULTS = [
    ("a member of another type", host_text(code_not_a_number), "/c0",
     "controllers[0].events[3].code is not a number from 0 to 4294967295"),
    ("a fraction", member_text(host_text(), 0, "timeStamp", "1.5"), "/c0",
     "controllers[0].events[0].timeStamp: the number 1.5 is not a whole number of at most 64 bits"),
    ("a repeated key", member_text(host_text(), 0, "code", '7, "code": 7'), "/c0",
     'controllers[0].events[0]: the key "code" appears twice in one object'),
    ("no JSON", member_text(host_text(), 0, "code", "7 8"), "/c0", "not valid JSON"),
    # The first fault of the lowest kind in the order of the file, whichever log the run reads.
    ("a fraction in the other log", member_text(host_text(code_not_a_number), 1, "timeStamp", "2.5"), "/c0",
     "controllers[1].events[0].timeStamp: the number 2.5 is not a whole number of at most 64 bits"),
    ("the first of two logs", host_text(two_faults), "/c1", "controllers[0].events[2].class is not a number from 0 to 255"),
]


class LogCase(e2ecase.Case):
    def refused(self, words, text, fault, answers=True):
        folder = self.scratch()
        path = folder + "/state.json"
        r = sh.run(words + ["J", "nolog"], state=text, state_path=path)
        with open(path) as f:
            self.expect("the state file", f.read(), text)
        self.expect("standard error", r.stderr, "simulated host: %s: %s\n" % (path, fault))
        if answers:
            self.expect("status", self.status(r).get("Status"), "Failure")
            self.check("exit status", r.code != 0, r.code)
        return r


class Refused(LogCase):
    """The events asked on each state: refused with its line once, the file as it was."""

    @e2ecase.cases(FAULTS)
    def test_events_asked(self, name, text, controller, fault):
        self.refused([controller, "show", "events"], text, fault)


# The runs of /c0 on a state whose log does not read: (case, words, clock, refused).
RUNS = [
    ("events asked", "/c0 show events", STANDING, True),
    ("log information", "/c0 show eventloginfo", STANDING, True),
    ("log cleared", "/c0 delete events", STANDING, True),
    ("an event logged", "/c0 set bgirate=31", STANDING, True),
    ("no event read, the clock written", "/c0 show", {"scale": 1, "nowMs": 1731715200000}, True),
    ("no event read, nothing written", "/c0 show", STANDING, False),
]


class RunKinds(LogCase):
    @e2ecase.cases(RUNS)
    def test_run(self, name, words, clock, refused):
        text = host_text(code_not_a_number, clock)
        if refused:
            # A run refused only where it writes has answered from the state before.
            self.refused(words.split(), text, FAULTS[0][3], answers="written" not in name)
            return
        folder = self.scratch()
        path = folder + "/state.json"
        r = sh.run(words.split() + ["J", "nolog"], state=text, state_path=path)
        with open(path) as f:
            self.expect("the state file", f.read(), text)
        self.expect("standard error", r.stderr, "")
        self.expect("status", self.status(r).get("Status"), "Success")


if __name__ == "__main__":
    e2ecase.main()
