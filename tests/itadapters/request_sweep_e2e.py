#!/usr/bin/env python3
"""Every read an IT or IR3 adapter's show or set sends once the adapters are numbered, failed in
each way the driver fails a read: refused by the IOC (a page with "invalid field", a SCSI read with
"device not there"), cut short (a page answered as 8 bytes long, a SCSI read as an 8-byte data
underrun) and failed by the driver (errno 5), once and twice, at its first, second and last place.

The reads come from the driver traces of the commands' plain runs on the frozen built-in hosts
(the adapters' requests after those of a plain `show ctrlcount`, discovery and numbering): a page
request told by its action, type, number and extended type, a SCSI read (to a device or through
the IR3 pass-through) by its operation code and page code, any other request by its function; the
firmware's writes are no reads. A read several shows send is swept on the first show of the table
that sends it, and likewise for the sets. How often the driver's rules meet each read in a plain
run is counted by the driver itself (rules that never answer), so that a rule meets the read at the
place it names.

Once: the answer, its exit status and the adapter's state are those of the run without the rule.
Twice: the read has failed for good, and the answer is never busy (that is for a driver that stays
busy); an answer that names a failed read ("the manufacturing page 5 read of controller 2 failed
with status 0x4045") names a read of this adapter and exits with that status's low byte, 69 for a
page that stayed short (255 for a header request that gave no page, for a setting that failed at a
read before its first write and for a drive command whose selection could not be read); a show
whose own page stayed short fails with 69 or goes on without it; a set whose read failed before its
first write either writes what it writes without the rule or writes nothing and fails. Every
answer is held to answer_rules.

The plain runs and the rows are derived once per run of the suite (the fixture entry Plain) and
read by the shards."""

import concurrent.futures
import json
import re

import e2ecase
from e2ecase import expect, check
import fixtures
import simhost as sh
from it_short_replies_e2e import DRIVER, RAID_HOST

IT, IR3 = 0, 1
NUMBER = {IT: 2, IR3: 3}
BUSY = 250
BUSY_TEXT = "At least one controller is busy, try after sometime"
FIXTURE = "request_sweep"
SHARDS = 40
# The plain runs side by side.
WORKERS = 4
UNDERRUN = 0x4045

# Shows, then what changes something, per adapter; "%d" is the adapter's number. The property shows
# come first, so that the reads they share with the reports are swept on them.
SHOWS = ["/c%d show sasadd", "/c%d show tracernumber", "/c%d show boardname", "/c%d show assemblynumber",
         "/c%d show vpd", "/c%d show htbparams", "/c%d/pall show", "/c%d show", "/c%d show all",
         "/c%d show bootdrive", "/c%d/p0 show phyerrorcounters", "/c%d/eall show", "/c%d/eall show all", "/c%d/e0/s0 show", "/c%d/eall/sall show",
         "/c%d/eall/sall show all"]
SETS = ["/c%d set sasadd=500605B00000001%d", "/c%d set tracernumber=NEWTR", "/c%d set assemblynumber=NEWASM",
        "/c%d set htbparams=on maxsize=1024 minsize=256 decrementsize=64", "/c%d/e0/s0 start locate",
        "/c%d/e0/s0 stop locate", "/c%d/e0/s0 set bootdrive=on", "/c%d/p0 set state=off"]
# The IR3 personality takes no host trace buffer and no phy state.
ONLY_IT = ("htbparams", "state=")


def commands(ioc):
    """(command line, whether it changes something) of the adapter."""
    n = NUMBER[ioc]
    out = []
    for forms, changes in ((SHOWS, False), (SETS, True)):
        for form in forms:
            if ioc == IR3 and any(word in form for word in ONLY_IT):
                continue
            out.append(((form % (n, n)) if form.count("%d") == 2 else form % n, changes))
    return out


REQUEST = re.compile(r"mgmt callback \d+ (\w+) handle=(\d+)(.*?) (ok|errno=\d+)$")
PAGE = re.compile(r" function=0x04 action=(\d+) page=(\d+)\.(\d+) ext=(\d+)")
SCSI = re.compile(r" function=0x(00|16) handle=0x[0-9a-f]+ cdb=([0-9a-f]{2})[0-9a-f]{2}([0-9a-f]{2})")
FUNCTION = re.compile(r" function=0x([0-9a-f]+)")
# The firmware's writes: page writes (write current, current from default, write NVRAM), firmware
# download, a RAID action but the reads of a disk's indicator and of compatibility, the toolbox, an
# enclosure processor's status write, IO unit control, the reset.
CHANGE = re.compile(r"function=0x04 action=[234] |function=0x09 |function=0x15 action=0x(?!01 |23 )|function=0x17 "
                    r"|function=0x18 action=0 |function=0x1b |^mgmt callback \d+ reset ")
# A SCSI command that writes (WRITE BUFFER, SEND DIAGNOSTIC, an ATA pass-through's command is the
# drive's to judge) is no read either.
SCSI_WRITES = {0x3B, 0x1D}


def handle_ioc(handle):
    return DRIVER["adapters"][handle - 1]["ioc"]


def key_of(line):
    """(key text, the rule that names the request, its kind: "page", "scsi" or None) of an MPI
    request's trace line."""
    p = PAGE.search(line)
    if p:
        action, kind, number, ext = (int(x) for x in p.groups())
        rule = {"pageType": kind, "pageNumber": number, "action": action}
        if kind == 15:
            rule["extType"] = ext
        return "page %d.%d%s action %d" % (kind, number, "/%d" % ext if kind == 15 else "", action), rule, "page"
    s = SCSI.search(line)
    if s:
        opcode, page = int(s.group(2), 16), int(s.group(3), 16)
        return "scsi 0x%02x/0x%02x" % (opcode, page), {"scsiOpcode": opcode, "pageCode": page}, "scsi"
    f = FUNCTION.search(line)
    return "function 0x%s" % (f.group(1) if f else "?"), None, None


def is_read(line):
    if CHANGE.search(line + " "):
        return False
    s = SCSI.search(line)
    return not (s and int(s.group(2), 16) in SCSI_WRITES)


def run(line, rules=()):
    """A J run of `line` on the sweep's hosts: (Run, the driver host after it, its trace)."""
    return sh.run_driven((line + " J").split(), state=RAID_HOST, driver=dict(DRIVER, faults=list(rules)))


CLOCK = re.compile(r'("(?:System Time|Current System Date/time)"\s*:\s*)"[^"]*"')


def masked(stdout):
    return CLOCK.sub(r'\1""', stdout)


def adapter(driver, ioc):
    return next(a for a in driver["adapters"] if a["ioc"] == ioc)


UNREACHED = 1000000


def counted(line, rules):
    """How many requests of a plain run of `line` each rule meets, as the driver counts them: each
    given an `after` no run reaches."""
    _, driver, _ = run(line, [dict(r, after=UNREACHED) for r in rules])
    left = driver.get("faults", [])
    return [UNREACHED - kept.get("after", UNREACHED) for kept in left]


# Refused, short, failed: the fault rule members of each.
REFUSED = {"page": {"iocStatus": 0x04}, "scsi": {"iocStatus": 0x43}}
SHORT = {"shortReply": 8}
FAILED_ERRNO = 5


def reads_of(trace, numbering, ioc):
    """The reads of a trace to the adapter after discovery and numbering (`numbering`, the trace of
    `show ctrlcount`), by key in the order first sent: {key: (rule, kind, [the number of the
    adapter's MPI requests before each])}, the keys in order, and the number of requests before the
    first write (None without one)."""
    start = 0
    while start < min(len(trace), len(numbering)) and trace[start] == numbering[start]:
        start += 1
    mpi = 0
    places, first_change, order = {}, None, []
    for i, text in enumerate(trace):
        m = REQUEST.match(text)
        if not m or m.group(1) != "mpi" or handle_ioc(int(m.group(2))) != ioc:
            continue
        at, mpi = mpi, mpi + 1
        if i < start:
            continue
        if not is_read(text):
            if first_change is None:
                first_change = at
            continue
        key, rule, kind = key_of(text)
        if key not in places:
            places[key] = (rule, kind, [])
            order.append(key)
        places[key][2].append(at)
    return places, order, first_change


def rows_of(line, ioc, changes, places, keys, first_change, told):
    """The rows of the command's reads `keys`; `told`: {key: (requests the refusal rule meets,
    the answered requests the short rule meets)} in a plain run."""
    rows = []
    for key in keys:
        rule, kind, at = places[key]
        ways = []
        if rule is not None:
            met, answered = told[key]
            check("%s: %s: the driver meets it as often as the trace holds it" % (line, key), met >= len(at),
                  "%d, %d" % (met, len(at)))
            # The rule's requests before the command's own are discovery's and numbering's.
            ways = [("refused", dict(rule, ioc=ioc, **REFUSED[kind]), met - len(at)),
                    ("short", dict(rule, ioc=ioc, **SHORT), answered - len(at))]
        for n in sorted({0, min(1, len(at) - 1), len(at) - 1}):
            since = at[n] - first_change if first_change is not None else -1
            place = "last" if n == len(at) - 1 and n >= 2 else ["first", "second"][n]
            failed = {"request": "mpi", "ioc": ioc, "errno": FAILED_ERRNO, "after": at[n]}
            for way, fault, before in ways + [("failed", failed, None)]:
                if before is not None and before < 0:
                    continue
                for mode, count in (("once", 1), ("twice", 2)):
                    ruled = dict(fault, count=count) if before is None else dict(fault, after=before + n, count=count)
                    name = "%s: %s %s %s at its %s place" % (line, key, way, mode, place)
                    rows.append([name, line, ioc, changes, way, mode, ruled, since])
    return rows


def derive():
    """The plain runs and the rows: {"plain": {line: [exit, answer, adapter state]}, "before":
    {ioc: adapter state}, "rows": [...]}; a row is [name, line, ioc, changes, fault, mode, rule,
    since], `since` the row's place less that of the command's first write."""
    lines = [(ioc, line, changes) for ioc in (IT, IR3) for line, changes in commands(ioc)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
        runs = list(pool.map(run, ["show ctrlcount"] + [line for _, line, _ in lines]))
        (_, numbering_driver, numbering), runs = runs[0], runs[1:]
        plain, found, swept = {}, [], set()
        for (ioc, line, changes), (r, driver, trace) in zip(lines, runs):
            plain[line] = [r.code, masked(r.stdout), adapter(driver, ioc)]
            places, order, first_change = reads_of(trace, numbering, ioc)
            # A read several shows (or several sets) send is swept on the first.
            fresh = [k for k in order if (ioc, changes, k) not in swept]
            swept.update((ioc, changes, k) for k in fresh)
            ruled = [k for k in fresh if places[k][0] is not None]
            probes = [dict(places[k][0], ioc=ioc, **REFUSED[places[k][1]]) for k in ruled]
            probes += [dict(places[k][0], ioc=ioc, **SHORT) for k in ruled]
            found.append((ioc, line, changes, places, fresh, first_change, ruled, probes))
        counts = list(pool.map(lambda f: counted(f[1], f[7]) if f[7] else [], found))
    rows = []
    for (ioc, line, changes, places, fresh, first_change, ruled, _), n in zip(found, counts):
        told = {k: (n[i], n[len(ruled) + i]) for i, k in enumerate(ruled)}
        rows += rows_of(line, ioc, changes, places, fresh, first_change, told)
    before = {str(ioc): adapter(numbering_driver, ioc) for ioc in (IT, IR3)}
    return {"plain": plain, "before": before, "rows": rows}


def sweep():
    return fixtures.shared(FIXTURE, derive)


READ_FAILED = re.compile(r"the (.+?) read of controller (\d+) failed with status (0x[0-9a-f]+)")
# The library's status for a header request that gave no page.
NO_PAGE = 0x8111
# An adapter's property setting (a drive command names its drive).
SETTING = re.compile(r"^/c\d+ set ")
# The property commands that ask a page's header themselves: the first two header requests of the
# page (the library asks the header of a header request again for its answer) are theirs.
OWN_HEADER = re.compile(r"^/c\d+ (show|set) (sasadd|tracernumber|boardname|assemblynumber|htbparams)\b")
# The reads a drive command's selection is made of: the adapter's own record (manufacturing pages
# 7, 0 and 5, IOC page 0), on the IR3 adapter its RAID configuration, and the enclosure processor's
# configuration and status pages that place the drive in its slot.
DRIVE_LIST_READS = ("manufacturing page 7", "IOC page 0", "manufacturing page 0", "manufacturing page 5",
                    "RAID configuration page 0")
ENCLOSURE_READ = re.compile(r"^device \d+ RECEIVE DIAGNOSTIC RESULTS page 0x0[12]$")


def named_exit(name, line, changes, since, read, value):
    """The exit of the row `name`'s answer that names the failed `read` with status `value`: the
    status's low byte, but 255 for a header request that gave no page or the command's own that
    was refused or failed, a setting that failed at a read before its first write, and a drive
    command whose selection could not be read."""
    own = OWN_HEADER.match(line) and re.search(r" action 0 (refused|failed) \w+ at its (first|second) place$", name)
    if value == NO_PAGE or own or (SETTING.match(line) and since < 0):
        return 255
    if changes and not SETTING.match(line) and (read in DRIVE_LIST_READS or ENCLOSURE_READ.match(read)):
        return 255
    return (value & 0xFF) or 1


class Plain(e2ecase.Case):
    """The plain runs and the rows of the sweep, written once for its shards."""

    answers_held = True
    fixture_setup = FIXTURE

    def test_the_plain_runs_and_the_rows(self):
        data = fixtures.write(FIXTURE, derive)
        for line, (code, stdout, _) in sorted(data["plain"].items()):
            status = json.loads(stdout)["Controllers"][0]["Command Status"]
            expect("%s: without a rule" % line, (code, status["Status"]), (0, "Success"))
        check("rows", len(data["rows"]) > 100, str(len(data["rows"])))


# Rows that do not hold yet, each expected to fail for the reason given: a row of them that holds
# fails the shard, so that it is taken off this list.
PENDING = []


def pending(name):
    """The reason the row does not hold yet, None when it must hold."""
    return next((why for pattern, why in PENDING if re.search(pattern, name)), None)


class Sweep(e2ecase.Case):
    answers_held = True
    fixtures_required = (FIXTURE,)
    shards = SHARDS

    def judge(self, row, plain, before):
        """[(check, holds, detail)] of one row."""
        name, line, ioc, changes, way, mode, rule, since = row
        r, driver, _ = run(line, [rule])
        now = adapter(driver, ioc)
        code, stdout, state = plain[line]
        if mode == "once":
            got = (r.code, masked(r.stdout))
            return [("answer as without the rule", got == (code, stdout), "exit %d, %s" % (r.code, got[1][-1500:])),
                    ("adapter as without the rule", now == state, "")]
        try:
            status = json.loads(r.stdout)["Controllers"][0]["Command Status"]
        except (ValueError, KeyError, IndexError, TypeError):
            return [("one answer", False, r.stdout[:600])]
        description = str(status.get("Description"))
        said = "exit %d, %s" % (r.code, json.dumps(status)[:600])
        found = [("not busy", r.code != BUSY and description != BUSY_TEXT, said)]
        named = READ_FAILED.search(description)
        if named:
            read, number, value = named.group(1), int(named.group(2)), int(named.group(3), 16)
            found.append(("the read named is the adapter's, the exit its status",
                          (number, r.code) == (NUMBER[ioc], named_exit(name, line, changes, since, read, value)), said))
        if way == "short" and "pageType" in rule and not changes and status.get("Status") != "Success":
            found.append(("a page that stayed short fails with the data underrun", r.code == UNDERRUN & 0xFF, said))
        if changes and since < 0:
            if status.get("Status") == "Success":
                found.append(("written as without the rule", now == state, said))
            else:
                found.append(("nothing written", now == before[str(ioc)], said))
        return found

    @e2ecase.cases(list(range(SHARDS)), key=lambda n: "%02d" % n)
    def test_every_read_failed_once_costs_nothing_and_twice_is_its_own_failure(self, shard):
        data = sweep()
        for row in data["rows"][shard::SHARDS]:
            found, why = self.judge(row, data["plain"], data["before"]), pending(row[0])
            if why is None:
                for what, holds, detail in found:
                    check("%s: %s" % (row[0], what), holds, detail)
            elif all(holds for _, holds, _ in found):
                self.fail_case("%s: holds now, though listed as failing (%s): take it off PENDING" % (row[0], why))
            else:
                print("expected to fail: %s: %s" % (row[0], why))


if __name__ == "__main__":
    e2ecase.main()
