"""The read commands on the built-in hosts as earlier versions of the program wrote them (users' state
files of those days, tests/e2e/builtin_<day>_*.json, each the files a first run with none made),
held to the answers the program gave on them before its device cache failed a drive list for one
drive's read (earlier_answers.json): the system and controller shows, the enclosure and drive shows
of every controller, the adapters' reports and drive lists in full and a locate on each family, in
text and with J, exit status, standard output and standard error. The host's clock stands still and
the answers' own clock and machine names are masked, as bench/compare_builds.py runs its builds (a
sanitizer's own lines left out).

An answer is recorded once, from the program as it was then, and changes only with a change of that
answer made on purpose, whose entry says why ("since"). Recording (RAV_BIN names the program's
folder; --only a regular expression of the words to record, the others kept):

    RAV_BIN=<folder> python3 earlier_hosts_e2e.py --record [--only REGEX] [--since TEXT]
"""

import concurrent.futures
import json
import os
import re
import sys

import e2ecase
import simhost

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, "..", "e2e")
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
import compare_builds  # noqa: E402

ANSWERS = os.path.join(HERE, "earlier_answers.json")

# The days of the versions whose first run wrote the hosts: the RAID host and the driver host of each.
DAYS = ("20261228", "20261229")

# What each host is asked.
COMMANDS = (["show"] + ["/c%d show" % c for c in range(4)] +
            ["/c%d/eall show" % c for c in range(4)] + ["/c%d/eall/sall show" % c for c in range(4)] +
            ["/c%d/sall show" % c for c in (2, 3)] + ["/c%d show all" % c for c in (2, 3)] +
            ["/c%d/eall/sall show all" % c for c in (2, 3)] +
            ["/c0/e251/s0 start locate", "/c2/e0/s0 start locate", "/c3/e0/s0 start locate"])
FORMS = [(words, json_out) for words in COMMANDS for json_out in (False, True)]

# The answers the device cache of 2026-12-29 broke on the driver host of that day, whose NVMe drive
# names an enclosure the IT adapter does not hold (the drive lists of /c2 fail for that one drive's
# page): they differ until the adapter's drives are listed again.
DRIVE_LIST_LOST = [("20261229", words + (" J" if j else ""))
                   for words in ("/c2 show", "/c2 show all", "/c2/sall show", "/c2/eall show", "/c2/eall/sall show",
                                 "/c2/eall/sall show all", "/c2/e0/s0 start locate")
                   for j in (False, True)]

# The machine's own names in the system show, masked as the host's clock is.
MACHINE = [re.compile(r"(?m)^(Host Name|Operating system|Operating System ) = .*$"),
           re.compile(r'"(Host Name|Operating system|Operating System )": "[^"]*"')]


def hosts(day):
    """The state texts of one day's hosts, the clock standing and the driver's waits instant."""
    with open(os.path.join(E2E, "builtin_%s_host.json" % day)) as f:
        host = json.load(f)
    with open(os.path.join(E2E, "builtin_%s_driver.json" % day)) as f:
        driver = json.load(f)
    return compare_builds.pinned(host, driver)


def masked(text):
    data = text.encode()
    for pattern in compare_builds.SYSTEM_TIME:
        data = pattern.sub(rb"\1<time>", data)
    text = data.decode(errors="replace")
    text = MACHINE[0].sub(lambda m: "%s = -" % m.group(1), text)
    return MACHINE[1].sub(lambda m: '"%s": "-"' % m.group(1), text)


def answer_of(states, words, json_out):
    """{exit, stdout, stderr (lines)} of one run on fresh copies of the hosts."""
    run = simhost.run(words.split() + (["J"] if json_out else []), state=states[0], driver=states[1],
                      env={"TZ": "UTC"}, traced=False)
    stderr = compare_builds.SANITIZER.sub(b"", run.stderr.encode()).decode(errors="replace")
    return run, {"exit": run.code, "stdout": masked(run.stdout).split("\n"), "stderr": stderr.split("\n")}


def all_answers():
    """(day, words, run, answer) of every form on every day's hosts, side by side."""
    todo = [(day, hosts(day), words, json_out) for day in DAYS for words, json_out in FORMS]

    def one(item):
        day, states, words, json_out = item
        run, got = answer_of(states, words, json_out)
        return day, words + (" J" if json_out else ""), run, got

    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        return list(pool.map(one, todo))


def load():
    with open(ANSWERS) as f:
        return json.load(f)


class Recorded(e2ecase.Case):
    def test_answers_as_recorded(self):
        recorded = load()
        differing = []
        for day, words, run, got in all_answers():
            self.check_sanitizers("%s on %s" % (words, day), run)
            want = recorded.get(day, {}).get(words)
            if want is None:
                self.fail_case("%s on the host of %s: no recorded answer" % (words, day))
                continue
            want = {key: want[key] for key in ("exit", "stdout", "stderr")}
            if got != want:
                differing.append((day, words))
                self.expect("%s on the host of %s" % (words, day), got, want)
        lost = [row for row in differing if row in DRIVE_LIST_LOST]
        self.check("the answers of the lost drive list differ: %s" % lost, not lost)


def record(only, since):
    recorded = load() if os.path.exists(ANSWERS) else {}
    for day, words, run, got in all_answers():
        if only and not re.search(only, words):
            continue
        if simhost.sanitizer_report(run.stderr):
            sys.exit("%s on %s: a sanitizer report:\n%s" % (words, day, run.stderr[-2000:]))
        if since:
            got = dict(got, since=since)
        recorded.setdefault(day, {})[words] = got
    with open(ANSWERS, "w") as f:
        json.dump(recorded, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    if "--record" in sys.argv:
        value = lambda flag: sys.argv[sys.argv.index(flag) + 1] if flag in sys.argv else None
        sys.exit(record(value("--only"), value("--since")))
    e2ecase.main()
