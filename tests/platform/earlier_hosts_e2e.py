"""The read commands on the built-in hosts as earlier versions of the program wrote them (users' state
files of those days, tests/e2e/builtin_<day>_*.json, each the files a first run with none made),
held to the answers the program gave on them before its device cache failed a drive list for one
drive's read (earlier_answers.json): the system and controller shows, the enclosure and drive shows
of every controller, the adapters' reports and drive lists in full and a locate on each family, in
text and with J, exit status, standard output and standard error. The host's clock stands still and
the answers' own clock and machine names are masked, as bench/compare_builds.py runs its builds (a
sanitizer's own lines left out).

An answer is recorded once, from the program as it was then, and changes only with a change of that
answer made on purpose, whose entry says why ("since", naming the change by its number and item,
N.M). The digest of each answer's first recording is kept in earlier_answers_first.txt, which
recording adds to and never rewrites: an answer that differs from its first recording without
"since" fails, and recording refuses to write one. Recording (RAV_BIN names the program's folder;
--only a regular expression of the words to record, the others kept):

    RAV_BIN=<folder> python3 earlier_hosts_e2e.py --record [--only REGEX] [--since N.M TEXT]
"""

import concurrent.futures
import hashlib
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
FIRST = os.path.join(HERE, "earlier_answers_first.txt")
# What "since" must name: the change an answer follows, by its number and item.
SINCE = re.compile(r"\b[0-9]+\.[0-9]+\b")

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


def digest(entry):
    """The digest of what an answer holds: its exit status, standard output and standard error."""
    held = {key: entry[key] for key in ("exit", "stdout", "stderr")}
    return hashlib.sha256(json.dumps(held, sort_keys=True).encode()).hexdigest()


FIRST_HEAD = ("# The first recording of each answer of earlier_answers.json: its day, the digest of its\n"
              "# exit status, standard output and standard error, and its words. Recording adds the line of\n"
              "# an answer recorded for the first time and never rewrites one.\n")


def first_recordings():
    """{(day, words): digest} of the answers' first recordings."""
    first = {}
    with open(FIRST) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            day, sha, words = line.rstrip("\n").split(" ", 2)
            first[(day, words)] = sha
    return first


def write_first_recordings(first):
    with open(FIRST, "w") as f:
        f.write(FIRST_HEAD + "".join("%s %s %s\n" % (day, first[(day, words)], words)
                                     for day, words in sorted(first)))


def rewritten(recorded, first):
    """The answers that are not what they first were and do not say since when, and the first
    recordings of answers no longer there, as (day, words, what is wrong)."""
    wrong = [(day, words, "no first recording") for day in sorted(recorded) for words in sorted(recorded[day])
             if (day, words) not in first]
    wrong += [(day, words, "differs from its first recording without a since naming its change")
              for day in sorted(recorded) for words in sorted(recorded[day])
              if (day, words) in first and digest(recorded[day][words]) != first[(day, words)]
              and not SINCE.search(recorded[day][words].get("since", ""))]
    wrong += [(day, words, "a first recording of no answer") for day, words in sorted(first)
              if words not in recorded.get(day, {})]
    return wrong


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


class FirstRecordings(e2ecase.Case):
    def test_each_answer_is_its_first_recording_or_says_since_when(self):
        self.expect("answers not as first recorded", rewritten(load(), first_recordings()), [])


def record(only, since):
    if since is not None and not SINCE.search(since):
        sys.exit("--since names the change the answers follow, by its number and item (N.M): %r" % since)
    recorded = load() if os.path.exists(ANSWERS) else {}
    first = first_recordings() if os.path.exists(FIRST) else {}
    refused = []
    for day, words, run, got in all_answers():
        if only and not re.search(only, words):
            continue
        if simhost.sanitizer_report(run.stderr):
            sys.exit("%s on %s: a sanitizer report:\n%s" % (words, day, run.stderr[-2000:]))
        if since:
            got = dict(got, since=since)
        if not since and first.get((day, words), digest(got)) != digest(got):
            refused.append("%s on %s" % (words, day))
            continue
        recorded.setdefault(day, {})[words] = got
        first.setdefault((day, words), digest(got))
    with open(ANSWERS, "w") as f:
        json.dump(recorded, f, indent=1, sort_keys=True)
        f.write("\n")
    write_first_recordings(first)
    if refused:
        sys.exit("not as first recorded, kept as they were (record them with --since N.M and why): %s" %
                 ", ".join(refused))


if __name__ == "__main__":
    if "--record" in sys.argv:
        value = lambda flag: sys.argv[sys.argv.index(flag) + 1] if flag in sys.argv else None
        sys.exit(record(value("--only"), value("--since")))
    e2ecase.main()
