#!/usr/bin/env python3
"""The two rules of every run, swept over the command forms on a rich host: the exit status is 0
only when every "Command Status" of the run says "Success", and with J a run prints exactly one
JSON document. Each form runs on a fresh copy of the host (two RAID controllers, an IT and an IR3
adapter, frozen in sweep_host.json and sweep_driver.json) in text and with J; then with the records
it reads from a RAID controller answering busy, with each of them failing in turn, and, where the
adapters answer too, with their driver busy and failing. A run whose standard error holds a sanitizer
report fails under its variant's name."""

import concurrent.futures
import json
import os
import re

import e2ecase
import simhost

HERE = os.path.dirname(os.path.abspath(__file__))

BUSY = 0x8046
FAILED = 0x01  # the firmware's "invalid command" status
EAGAIN, EIO = 11, 5


def _load(name):
    with open(os.path.join(HERE, name)) as f:
        return json.load(f)


HOST, DRIVER = _load("sweep_host.json"), _load("sweep_driver.json")
# The platform's waits (busy retries, spin-ups) instant: the runs count them, never wait them out.
DRIVER["driver"]["sleepPerMille"] = 0
# The frozen host's schedules lie in the past of today's clock: a clock standing a day before the
# first of them keeps a patrol read stamped with each run's second from starting, so that two runs
# of one command leave equal states.
_FIRST_START = min(c["profile"][s]["nextStart"] for c in HOST["controllers"]
                   for s in ("patrolRead", "consistencyCheck"))
HOST["simClock"] = {"step": 0, "nowMs": (946684800 + _FIRST_START - 86400) * 1000}


# Forms of the families the shared list lacks: the adapters, the energy pack, the listings that
# copy to a file, and the property reads.
MORE = [
    "/c2 show", "/c2 show all", "/c2 show vpd", "/c2/eall show", "/c2/eall show all", "/c2/sall show",
    "/c2/sall show all", "/c2/pall show", "/c2 show events",
    "/c3 show", "/c3 show all", "/c3 show vpd", "/c3/vall show", "/c3/vall show all", "/c3/sall show",
    "/c3/sall show all", "/c3/eall show",
    "/c0/bbu show", "/c0/bbu show all", "/c0/bbu show status", "/c0/bbu show properties", "/c0/bbu show learn",
    "/c0/bbu show modes", "/c0/ov show", "/c0/ov show all",
    "/c0 show logfile=/nonexistent/x", "/c0 show all logfile=/nonexistent/x", "/c0/v0 show all logfile=/nonexistent/x",
    "/c0 show events type=sincereboot", "/c0 show events filter=critical", "/c0 show events file=/nonexistent/x",
    "/c0 show termlog type=contents", "/c0 show pdfailevents lastoneday", "/c0 show pdfaileventoptions",
    "/c0/eall/sall show", "/c0/eall/sall show all", "/c0/e252/s0 show smart", "/c0/e252/s0 show errorcounters",
    "/c0/e252/s0 show rebuild", "/c0/e252/s0 show patrolread", "/c0/e252/sall show jbod",
    "/c0 show preservedcache", "/c0 show ocr", "/c0 show bios", "/c0 show time", "/c0 show ds", "/c0 show pci",
    "/c0 show jbod", "/c0 show copyback", "/c0 show autoconfig", "/c0 show perfmode", "/c0 show pi",
    "/c0 show linkconfig", "/c0/lnall show", "/c0 show securitykey keyid", "/c0 show dpm", "/c0 show bootdrive",
    "/c0 show eghs", "/c0 show profile", "/c0 show snapdump", "/c0 show oob", "/c0 show vpd", "/c0 show sasadd",
    "/c0 show failedNvmeDevices", "/c0/vall show all", "/c0/v0 show bgi", "/c0/v0 show erase", "/c0/v0 show Unmap",
    "/c1 show all", "/c1/vall show all", "/c1/eall/sall show", "/c1 show events",
]

FORMS = list(dict.fromkeys(simhost.command_lines() + MORE))

# What the command loop reads before every command on a RAID controller: failed one at a time
# for the forms of LOOP_FORMS only.
LOOP_READS = {"0x010E8481", "0x01010000", "0x02010000", "0x04010000", "0x02020000", "0x02010100"}
LOOP_FORMS = {"/c0 show rebuildrate", "/c0 show", "show", "/call show"}

# A text answer's command status: the line after the controller number, after the status code of
# an answer about the whole system, or after the heading when no controller was reached.
_STATUS_TEXT = re.compile(r"^(?:Controller|Status Code|Operating system) = .*\nStatus = (.*)$", re.M)

# A form on one controller: its run answers once.
_ONE_CONTROLLER = re.compile(r"/c\d+(/\S*)? ")


def _dcmd_reads(run):
    """The opcodes of the DCMDs the run read data with, each once, in order."""
    seen = []
    for p in run.packets():
        if p["packet"] == "6.3" and p.get("dir") == "2" and p["opcode"] not in seen:
            seen.append(p["opcode"])
    return seen


def _touches_driver(words):
    """Whether the adapters take part: they are /c2 and /c3, and among all controllers."""
    return words[0] in ("/c2", "/c3", "/call", "show") or words[0].startswith(("/c2/", "/c3/", "/call/"))


class Sweep(e2ecase.Case):
    answers_held = True
    shards = 24

    def verdict(self, run, name, json_out):
        """The rules on one finished run: no sanitizer report, the exit code agreeing with the
        statuses, one JSON document with J."""
        self.check_sanitizers(name, run)
        run.exit_rule_expected = True  # checked here, under the variant's name
        if json_out:
            statuses = e2ecase.json_statuses(run.stdout)
            if statuses is None:
                self.fail_case("%s: not one JSON document:\n%s" % (name, run.stdout[:600]))
                return
        else:
            statuses = [s.strip() for s in _STATUS_TEXT.findall(run.stdout)]
            if not statuses:
                self.fail_case("%s: no status line:\n%s" % (name, run.stdout[:600]))
                return
        broken = e2ecase.exit_rule(run.code, statuses)
        self.check("%s: %s" % (name, broken), broken is None, run.stdout[:600])
        if _ONE_CONTROLLER.match(name):
            self.check("%s: one answer, not %d" % (name, len(statuses)), len(statuses) == 1, run.stdout[:1200])

    def sweep(self, line, variants):
        """Runs `line` in each (what, host, driver, json_out) variant side by side, then checks them."""

        def one(variant):
            what, host, driver, json_out = variant
            words = line.split() + (["J"] if json_out else [])
            name = "%s (%s%s)" % (line, what, ", J" if json_out else "")
            return name, json_out, simhost.run(words, state=host, driver=driver, traced=False)

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for name, json_out, run in pool.map(one, variants):
                self.verdict(run, name, json_out)

    @e2ecase.cases(FORMS, key=lambda line: line)
    def test_form(self, line):
        # A log file takes the answer off the console: such a form runs in text only, once per variant.
        formats = (True, False) if "logfile" not in line else (False,)
        clean = simhost.run(line.split() + (["J"] if formats[0] else []), state=HOST, driver=DRIVER)
        self.verdict(clean, "%s (clean%s)" % (line, ", J" if formats[0] else ""), formats[0])
        variants = [("clean", HOST, DRIVER, json_out) for json_out in formats[1:]]
        reads = [op for op in _dcmd_reads(clean) if line in LOOP_FORMS or op not in LOOP_READS]
        if reads:
            busy = dict(HOST, faults=[simhost.fault((6, 3), opcode=op, status=BUSY) for op in reads])
            variants += [("reads busy", busy, DRIVER, json_out) for json_out in formats]
        for opcode in reads:
            failing = dict(HOST, faults=[simhost.fault((6, 3), opcode=opcode, status=FAILED)])
            variants.append(("%s failing" % opcode, failing, DRIVER, formats[0]))
        if _touches_driver(line.split()):
            for errno, what in ((EAGAIN, "busy"), (EIO, "failing")):
                for request in ("mpi", "info"):
                    driver = dict(DRIVER, faults=[{"road": "mgmt", "request": request, "errno": errno}])
                    for json_out in formats:
                        variants.append(("driver %s %s" % (request, what), HOST, driver, json_out))
        self.sweep(line, variants)

if __name__ == "__main__":
    e2ecase.main()
