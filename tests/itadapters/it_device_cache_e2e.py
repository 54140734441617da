#!/usr/bin/env python3
"""The IT and IR3 adapters' device caches through the real binary: each read the cache is built of
that fails after its one more ask has its own outcome, and the other devices stand (a device page
ends its walk, a drive whose enclosure page cannot be read is listed in no enclosure, a device
whose INQUIRY never answers is left out, a drive whose membership pages cannot be read is neither
a volume member nor a spare); a read the driver stays busy for answers busy. A driver host made
before the built-in IT adapter held the enclosure its NVMe drive names is one such host."""

import collections
import json
import os
import re

import e2ecase
from e2ecase import expect, check
import simhost as sh
from itdevfw_e2e import image, SEGMENT
from it_e2e import Host
from it_short_replies_e2e import DRIVER, RAID_HOST, IT, IR3, INVALID_FIELD, answer, request_key, status

DRIVER_BUSY = 11
# The libraries' transport asks a request the driver answers busy this many times before it gives
# up on it.
BUSY_TRIES = 181
# The adapters alone, without RAID controllers: the IT adapter is /c0, the IR3 adapter /c1.
NO_RAID = sh.host()
CACHE_SHOWS = {IT: "/c0 show", IR3: "/c1 show"}
NVME_HANDLE = 32


def alone(line, *rules, driver=DRIVER):
    return sh.run((line + " J").split(), state=NO_RAID, driver=dict(driver, faults=list(rules)))


def alone_plain(line):
    return sh.run_shared((line + " J").split(), state=NO_RAID, driver=dict(DRIVER, faults=[]))


def without_devices(driver):
    """The driver host with no device and no enclosure behind its adapters."""
    bare = json.loads(json.dumps(driver))
    for adapter in bare["adapters"]:
        if "topology" in adapter:
            adapter["topology"].update(devices=[], enclosures=[])
    return bare


_discovery = {}


def adapter_requests(driver, ioc):
    """The MPI requests to the adapter in the driver trace of `show ctrlcount` (its discovery)."""
    key = json.dumps(driver, sort_keys=True)
    if key not in _discovery:
        _discovery[key] = sh.run_driven(["show", "ctrlcount", "J"], state=NO_RAID, driver=driver)[2]
    handle = 1 + [a["ioc"] for a in driver["adapters"]].index(ioc)
    return [line for line in _discovery[key] if re.search(r" mpi handle=%d " % handle, line)]


def cache_reads(ioc):
    """The reads the adapter's device cache is built of at discovery, told apart by the driver
    traces of discovery on the host and on the same host without its devices: from where the two
    part (the first device page that answers) up to the first request the devices do not multiply.
    (place, [(key, rule, n)]): the place is the number of the adapter's MPI requests before the
    rebuild; each rule lets the requests it matches before that place through, so that it meets
    the rebuild's own read; n is the number of the rebuild's requests it matches."""
    full, bare = adapter_requests(DRIVER, ioc), adapter_requests(without_devices(DRIVER), ioc)
    place = next(i for i, (a, b) in enumerate(zip(full, bare)) if a != b)
    multiplied = collections.Counter(map(request_key, full)) - collections.Counter(map(request_key, bare))
    before = collections.Counter(map(request_key, full[:place]))
    reads, counts = {}, collections.Counter()
    for line in full[place:]:
        key = request_key(line)
        if key is None:
            continue
        if key not in multiplied:
            break
        reads.setdefault(key, dict(key, ioc=ioc, after=before[key]))
        counts[key] += 1
    check("ioc %d: the device cache's reads" % ioc, len(reads) > 1, "\n".join(full[place:place + 5]))
    return place, [(key, rule, counts[key]) for key, rule in reads.items()]


def drives_shown(r):
    data = r.json()["Controllers"][0].get("Response Data", {})
    return data.get("Physical Drives"), data.get("PD LIST")


def drive_rows(r):
    """The drive rows of a show, each without its device id and enclosure (a drive's id is its place
    in the cache): (slot, interface, model, size, state), in the show's order."""
    _, rows = drives_shown(r)
    return [(row["EID:Slt"].split(":")[1], row["Intf"], row["Model"], row["Size"], row["State"])
            for row in rows or []]


def in_no_enclosure(r):
    _, rows = drives_shown(r)
    return all(row["EID:Slt"].startswith(" :") for row in rows or [])


def rebuilt(rows, keep=lambda row: True, size=None, state=None, calls=None, members=False):
    """The plain show's drive rows a read's failure leaves: those `keep` accepts, with the size and
    state the show's own reads of that page then give where given. `calls`: the rule fails the
    rebuild's requests only, two for each device (`members`: but the volume members) that asks
    that page (the show's own reads of the page being another matter)."""
    return [row[:3] + (size or row[3], state or row[4]) for row in rows if keep(row)]


def was_member(row):
    return row[4] == "-"


# What each read of the cache that fails whatever is asked leaves of the plain show's drives, by
# adapter and the read's key: a device page ends its walk at the first device (on the IT adapter
# the other kind's walk stands), an INQUIRY leaves its device out (on the IR3 adapter a volume
# member's goes through the RAID pass-through, which the rule names as well), an enclosure page
# leaves the drives in no enclosure. On the IR3 adapter a drive whose membership reads (IOC page 6,
# the volume pages, the members' physical disk pages, the RAID configuration pages of the spares)
# fail is neither a member nor a spare in the cache and stays listed; the show reads the same pages
# for each drive's own record (a physical disk page 0 that fails there gives no size: 0 KB, UBad;
# its controller record fails without a RAID configuration page), so the other rules fail the
# rebuild's requests only: each device's membership asks IOC page 6 once and stops at a volume
# page that fails, and each device that is no volume member stops at a configuration page that
# fails.
SAS_DEVICE = (("pageType", 15), ("pageNumber", 0), ("extType", 0x12))
PCIE_DEVICE = (("pageType", 15), ("pageNumber", 0), ("extType", 0x1D))
ENCLOSURE = (("pageType", 15), ("pageNumber", 0), ("extType", 0x15))
RAID_CONFIG = (("pageType", 15), ("pageNumber", 0), ("extType", 0x16))
INQUIRY = (("scsiOpcode", 0x12), ("pageCode", 0))
IOC_PAGE6 = (("pageType", 1), ("pageNumber", 6))
OUTCOMES = {
    (IT, SAS_DEVICE): ("the NVMe drive alone", dict(keep=lambda row: row[1] == "NVMe")),
    (IT, PCIE_DEVICE): ("the SAS and SATA drives", dict(keep=lambda row: row[1] != "NVMe")),
    (IT, ENCLOSURE): ("every drive, in no enclosure", {}),
    (IT, INQUIRY): ("no drive", dict(keep=lambda row: False)),
    (IR3, SAS_DEVICE): ("no drive", dict(keep=lambda row: False)),
    (IR3, ENCLOSURE): ("every drive, in no enclosure", {}),
    (IR3, INQUIRY): ("no drive", dict(keep=lambda row: False)),
    (IR3, IOC_PAGE6): ("every drive", dict(calls=True)),
    (IR3, (("pageType", 8), ("pageNumber", 0))): ("every drive", dict(calls=True)),
    (IR3, (("pageType", 10), ("pageNumber", 0))): ("every drive, without a size", dict(size="0 KB", state="UBad")),
    (IR3, (("pageType", 10), ("pageNumber", 1))): ("every drive", {}),
    (IR3, RAID_CONFIG): ("every drive", dict(calls=True, members=True)),
}


class CacheReads(e2ecase.Case):
    """Each read the cache is built of, short or refused (with anything but the "not there" that
    ends a walk by next handle) however often it is asked: the show succeeds with the drives that
    read's failure leaves. The reads come from the discovery traces: a read the cache takes up
    later fails here until its outcome is given. Failed once, each costs nothing."""
    answers_held = True

    shards = 2

    @e2ecase.cases([(ioc, how) for ioc in (IT, IR3) for how in ("short", "refused")],
                   key=lambda row: "ioc %d %s" % row)
    def test_a_cache_read_failed_always_leaves_its_own_outcome(self, ioc, how):
        line = CACHE_SHOWS[ioc]
        fault = {"shortReply": 8} if how == "short" else {"iocStatus": INVALID_FIELD}
        plain = drive_rows(alone_plain(line))
        check("the plain show's drives", len(plain) > 1, str(plain))
        _, reads = cache_reads(ioc)
        counts = {key: count for key, _, count in reads}
        for key, rule, _ in reads:
            name = " ".join("%s=%d" % kv for kv in key)
            with self.subTest(read=name):
                check(name + ": an outcome given", (ioc, key) in OUTCOMES, str(key))
                what, leaves = OUTCOMES[(ioc, key)]
                # Each of the rebuild's requests is asked once more.
                spent = {}
                if "calls" in leaves:
                    members = sum(row[4] == "-" for row in plain) if leaves.get("members") else 0
                    spent = {"count": 2 * (counts[IOC_PAGE6] - members)}
                r = alone(line, dict(rule, **fault, **spent))
                expect(name + ": status and exit", (status(r)["Status"], r.code), ("Success", 0))
                expect("%s: %s" % (name, what), drive_rows(r), rebuilt(plain, **leaves))
                if key == ENCLOSURE:
                    check(name + ": in no enclosure", in_no_enclosure(r), json.dumps(drives_shown(r)))

    @e2ecase.cases([IT, IR3], key=lambda ioc: "ioc %d" % ioc)
    def test_every_cache_read_failed_once_costs_nothing(self, ioc):
        line = CACHE_SHOWS[ioc]
        _, reads = cache_reads(ioc)
        for fault in ({"shortReply": 8}, {"iocStatus": INVALID_FIELD}):
            with self.subTest(fault=fault):
                r = alone(line, *[dict(rule, count=1, **fault) for _, rule, _ in reads])
                expect("answer", (r.code, answer(r)), (0, answer(alone_plain(line))))


# The walks of the device pages by next handle: (adapter, extended type, the devices it finds).
PCIE_KINDS = ("nvme", "pcieSwitch")
WALKS = [(IT, 0x12, lambda d: d["kind"] not in PCIE_KINDS), (IT, 0x1D, lambda d: d["kind"] in PCIE_KINDS),
         (IR3, 0x12, lambda d: True)]


def later_page(ioc, ext, found):
    """A rule that fails a later page of the walk for good, the page after half of the walk's
    devices (after the only one): its read and its one more ask (which asks the page's header
    first); and the number of drives of the walk's kind listed before it."""
    place, _ = cache_reads(ioc)
    lines = adapter_requests(DRIVER, ioc)
    page = " page=15.0 ext=%d " % ext
    reads = [i for i, line in enumerate(lines) if i >= place and " action=1" + page in line]
    topology = next(a for a in DRIVER["adapters"] if a["ioc"] == ioc)["topology"]
    devices = sorted((d for d in topology["devices"] if found(d)), key=lambda d: d["handle"])
    k = max(1, len(devices) // 2)
    drives = sum(d["kind"] in ("sas", "sata", "nvme") for d in devices[:k])
    before = sum(page in line for line in lines[:reads[k]])
    rule = {"pageType": 15, "pageNumber": 0, "extType": ext, "ioc": ioc, "after": before, "count": 2,
            "iocStatus": INVALID_FIELD}
    return rule, drives


class LaterPage(e2ecase.Case):
    """A device page after the first that fails for good ends its walk: the drives listed before it
    stay listed, those after it are not; on the IT adapter the other kind's walk stands."""
    answers_held = True

    @e2ecase.cases(WALKS, key=lambda row: "ioc %d ext 0x%x" % row[:2])
    def test_the_drives_before_a_page_failing_for_good_stay_listed(self, ioc, ext, found):
        line = CACHE_SHOWS[ioc]
        plain = drive_rows(alone_plain(line))
        rule, drives = later_page(ioc, ext, found)
        nvme = ext == 0x1D
        walked = [row for row in plain if (row[1] == "NVMe") == nvme]
        check("the walk finds drives", drives > 0 and len(walked) >= drives, str((rule, walked)))
        r, driver, _ = sh.run_driven((line + " J").split(), state=NO_RAID, driver=dict(DRIVER, faults=[rule]))
        expect("status, exit, the page and its one more ask failed", (status(r)["Status"], r.code,
                                                                       driver["faults"][0]["count"]), ("Success", 0, 0))
        expect("the drives listed before the page", drive_rows(r),
               [row for row in plain if (row[1] == "NVMe") != nvme or row in walked[:drives]])

def busy_from(ioc, tries):
    """The adapter's driver busy from the rebuild's first read on, for `tries` requests."""
    place, _ = cache_reads(ioc)
    return {"request": "mpi", "ioc": ioc, "errno": DRIVER_BUSY, "after": place, "count": tries}


# A selection over the device cache whose first read stays busy: (adapter, command line, the text
# it fails with when it finds no drive or enclosure); {image} is a drive image.
SELECTIONS = [
    (IT, "/c0/e0/s0 start locate", "No drive found!"),
    (IT, "/c0/e0/s0 download src={image}", "No drive found!"),
    (IT, "/c0/e0/s0 set bootdrive=on", "No drive found!"),
    (IR3, "/c1/eall/sall show", "No drive found!"),
    (IR3, "/c1/eall show", "Failed to get enclosure information"),
]
BUSY_TEXT = "At least one controller is busy, try after sometime"


class BusyCache(e2ecase.Case):
    """A read of the cache the driver stays busy for through the transport's tries and the read's
    one more ask fails the drive list built of the cache busy: no list, never a list without a
    device."""
    answers_held = True

    @e2ecase.cases([IT, IR3], key=lambda ioc: "ioc %d" % ioc)
    def test_the_first_cache_read_busy_answers_busy(self, ioc):
        # Busy through one ask only: the answer without the rule.
        line = CACHE_SHOWS[ioc]
        r = alone(line, busy_from(ioc, 2 * BUSY_TRIES))
        (row,) = status(r)["Detailed Status"]
        expect("busy", (r.code, status(r)["Description"], row["ErrMsg"], drives_shown(r)),
               (250, BUSY_TEXT, "Failed to get PD Info", (None, None)))
        r = alone(line, busy_from(ioc, BUSY_TRIES))
        expect("busy once", (r.code, answer(r)), (0, answer(alone_plain(line))))

    @e2ecase.cases(SELECTIONS, key=lambda row: row[1])
    def test_a_selection_over_a_busy_cache_answers_busy(self, ioc, line, text):
        folder = sh.scratch_dir("drive-image-")
        path = os.path.join(folder, "fw.bin")
        with open(path, "wb") as f:
            f.write(image("S007", SEGMENT + 0x40))
        line = line.format(image=path)
        # The download's image is taken as it is without the rule.
        for rules in ([[]] if "download" in line else []) + [[busy_from(ioc, 2 * BUSY_TRIES)]]:
            r = alone(line, *rules)
            if not rules:
                expect("status and exit", (status(r)["Status"], r.code), ("Success", 0))
                continue
            expect("busy: status, exit and text", (status(r)["Status"], r.code, status(r)["Description"]),
                   ("Failure", 250, BUSY_TEXT))
            # The busy read found nothing out: the answer never says it found nothing.
            check("busy: no %r" % text, text not in r.stdout, r.stdout[-300:])


# --- every SCSI read of a drive command, failed once ---

SCSI_READ = re.compile(r" function=0x(?:00|16) handle=0x([0-9a-f]{4}) cdb=([0-9a-f]{2})[0-9a-f]{2}([0-9a-f]{2})")
# The shelf's slot-0 drive and its enclosure processor.
SLOT0, SEP = 11, 10
DRIVE_COMMANDS = [(ioc, form % number) for ioc, number in ((IT, 0), (IR3, 1))
                  for form in ("/c%d show", "/c%d/eall/sall show", "/c%d/e0/s0 start locate")]
ONCE_FAULTS = {"short": {"shortReply": 8}, "refused": {"iocStatus": 0x43}}


def driven(line, *rules, driver=DRIVER):
    """A J run on the adapters alone: (Run, the driver host after it, the driver trace)."""
    return sh.run_driven((line + " J").split(), state=NO_RAID, driver=dict(driver, faults=list(rules)))


def scsi_reads(trace, ioc):
    """The SCSI requests to the adapter in a trace, in order: (operation, page code, device handle),
    the RAID pass-through's among them."""
    handle = 1 + [a["ioc"] for a in DRIVER["adapters"]].index(ioc)
    found = []
    for line in trace:
        m = SCSI_READ.search(line)
        if m and " mpi handle=%d " % handle in line:
            found.append((int(m.group(2), 16), int(m.group(3), 16), int(m.group(1), 16)))
    return found


def once_rules(trace, ioc):
    """A rule for each place of each distinct SCSI read (operation and page code) a command sends:
    to the slot-0 drive and to its enclosure processor where they are sent it, else to the first
    device sent it."""
    reads = scsi_reads(trace, ioc)
    targets = {}
    for opcode, page, handle in reads:
        targets.setdefault((opcode, page), []).append(handle)
    rules = []
    for (opcode, page), handles in sorted(targets.items()):
        for handle in sorted({h for h in handles if h in (SLOT0, SEP)} or {handles[0]}):
            for at in range(handles.count(handle)):
                rules.append(("cdb %02x page %02x handle %d at %d" % (opcode, page, handle, at),
                              {"scsiOpcode": opcode, "pageCode": page, "handle": handle, "ioc": ioc, "after": at,
                               "count": 1}))
    return rules


def judged(r, driver, ioc):
    """What a drive command is judged on: its exit and status, its drive count (the list's own count
    and its rows, or the drive records shown), and the slot status of the adapter's enclosures."""
    data = r.json()["Controllers"][0].get("Response Data", {})
    drives = (data.get("Physical Drives"), len(data.get("PD LIST") or data.get("Drive Information") or []))
    adapter = next(a for a in driver["adapters"] if a["ioc"] == ioc)
    slots = [e.get("slotStatus", {}) for e in adapter["topology"]["enclosures"]]
    return r.code, status(r)["Status"], drives, slots


_plain_drive_runs = {}


class ScsiReadsOnce(e2ecase.Case):
    """Every SCSI read a drive command sends (INQUIRY by page, REPORT LUNS, READ CAPACITY, MODE
    SENSE, RECEIVE DIAGNOSTIC RESULTS, the ATA pass-through), the device cache's at discovery and
    the command's own, through SCSI IO and the RAID pass-through alike, short or refused once at
    each place it is asked: asked once more, it costs nothing."""
    answers_held = True

    shards = 8

    # Each command's places in two halves, so that the shards take about as many runs.
    @e2ecase.cases([(ioc, line, how, half) for ioc, line in DRIVE_COMMANDS for how in ONCE_FAULTS for half in (0, 1)],
                   key=lambda row: "%s %s %d" % row[1:])
    def test_a_scsi_read_failed_once_costs_nothing(self, ioc, line, how, half):
        if line not in _plain_drive_runs:
            _plain_drive_runs[line] = driven(line)
        r, driver, trace = _plain_drive_runs[line]
        plain = judged(r, driver, ioc)
        check(line + ": the plain answer", plain[:2] == (0, "Success"), str(plain))
        rules = once_rules(trace, ioc)
        check(line + ": the slot-0 drive's own reads", any(rule["handle"] == SLOT0 for _, rule in rules), str(rules))
        for name, rule in rules[half::2]:
            with self.subTest(read=name):
                r, after, _ = driven(line, dict(rule, **ONCE_FAULTS[how]))
                expect("%s: %s: the read failed once" % (line, name), after["faults"][0]["count"], 0)
                expect("%s: %s" % (line, name), judged(r, after, ioc), plain)


# --- the program's own reads of a drive and the image upload, failed once and for good ---

def flat(value, path=""):
    """{path: value} of every leaf of a J answer, the clock's members left out."""
    if isinstance(value, dict):
        items = value.items()
    elif isinstance(value, list):
        items = ((str(i), v) for i, v in enumerate(value))
    else:
        return {path: value}
    found = {}
    for key, item in items:
        if key not in ("System Time", "Current System Date/time"):
            found.update(flat(item, path + "/" + key))
    return found


def changed(plain, r):
    """The leaves of the answer that differ from the plain answer's: {path: value now}."""
    before, now = flat(plain.json()), flat(r.json())
    return {path: now.get(path) for path in set(before) | set(now) if before.get(path) != now.get(path)}


def first_request(trace, ioc, pattern, nth=0):
    """(the number of the adapter's MPI requests before the nth after discovery that matches the
    pattern, the number of those before it that match it too, its trace line)."""
    handle = 1 + [a["ioc"] for a in DRIVER["adapters"]].index(ioc)
    requests = [line for line in trace if " mpi handle=%d " % handle in line]
    start = len(adapter_requests(DRIVER, ioc))
    at = [i for i, line in enumerate(requests) if i >= start and re.search(pattern, line)][nth]
    return at, sum(bool(re.search(pattern, line)) for line in requests[:at]), requests[at]


DRIVE = "/Controllers/0/Response Data/Physical Device Information/Drive /c%d/e0/s0 - Detailed Information"
# The program's reads (a SCSI read by its operation and page code) and the library's image upload
# (a request the driver fails): (read, adapter, command, the request's pattern in the trace, the SCSI
# rule or None for the driver's failure, what the read failing for good changes in the answer: the
# fallback the drive record's texts take, or the version left out).
PROGRAM_READS = [
    ("ATA IDENTIFY of a SATA drive", IT, "/c0 show", r"cdb=a1080b", {"scsiOpcode": 0xA1, "pageCode": 0x0B},
     {"/Controllers/0/Response Data/PD LIST/4/Model": "SIM SATA SSD    "}),
    ("the unit serial number of /c0 show all", IT, "/c0 show all", r"cdb=120180",
     {"scsiOpcode": 0x12, "pageCode": 0x80}, {DRIVE % 0 + "/Drive /c0/e0/s0 Device attributes/SN": ""}),
    ("the unit serial number of /c1 show all", IR3, "/c1 show all", r"cdb=120180",
     {"scsiOpcode": 0x12, "pageCode": 0x80}, {DRIVE % 1 + "/Drive /c1/e0/s0 Device attributes/SN": ""}),
    ("NVMe Identify", IT, "/c0 show", r"function=0x33", None,
     {"/Controllers/0/Response Data/PD LIST/6/Model": "SIM NVME 1TB    "}),
    ("the IT image upload", IT, "/c0 show", r"function=0x12", None, {"/Controllers/0/Response Data/FW Version": None}),
    ("the IR3 image upload", IR3, "/c1 show", r"function=0x12", None,
     {"/Controllers/0/Response Data/FW Version": None}),
]


class ProgramReads(e2ecase.Case):
    """The reads the program sends a drive through the libraries' pass-through (INQUIRY of a page,
    ATA IDENTIFY, NVMe Identify) and the library's image upload: failed, refused or short once, each
    is asked once more and costs nothing; failing again, it has the outcome a failed read has there,
    and nothing else of the answer changes."""

    @e2ecase.cases(PROGRAM_READS, key=lambda row: row[0])
    def test_a_read_failed_once_costs_nothing_and_for_good_its_outcome(self, _read, ioc, line, pattern, scsi, twice):
        plain, _, trace = driven(line)
        expect("the plain answer", (plain.code, status(plain)["Status"]), (0, "Success"))
        at, before, _ = first_request(trace, ioc, pattern)
        if scsi is None:
            faults = {"failed": {"request": "mpi", "ioc": ioc, "errno": 5, "after": at}}
        else:
            faults = {how: dict(scsi, ioc=ioc, after=before, **fault) for how, fault in ONCE_FAULTS.items()}
        for how, rule in faults.items():
            for count, leaves in ((1, {}), (2, twice)):
                with self.subTest(how=how, count=count):
                    r, after, _ = driven(line, dict(rule, count=count))
                    expect("the rule met the read", after["faults"][0]["count"], 0)
                    expect("exit and status", (r.code, status(r)["Status"]), (0, "Success"))
                    expect("what changed", changed(plain, r), leaves)


# --- a SCSI read of the libraries that fails for good names itself ---

READ_NAMED = "the device %d %s read of controller %d failed with status 0x%x"
# (the read, adapter, command, the request's pattern in the trace and its place after discovery,
# how it fails, twice: what the read's name reads, its status, the exit status and the command's
# own failure row (its text, None for none)). A selection that finds its drives unread exits 255.
NAMED_READS = [
    ("a locate's enclosure status page", IT, "/c0/e0/s0 start locate", r"cdb=1c0102", 0, "refused",
     (0, "RECEIVE DIAGNOSTIC RESULTS page 0x02"), 0x820C, 255, None),
    ("a locate's enclosure status page failed by the driver", IT, "/c0/e0/s0 start locate", r"cdb=1c0102", 0,
     "failed", (0, "RECEIVE DIAGNOSTIC RESULTS page 0x02"), 0x8017, 255, None),
    ("the enclosure configuration a selection checks", IT, "/c0/e0/s0 start locate", r"cdb=1c0101", 2, "short",
     (0, "RECEIVE DIAGNOSTIC RESULTS page 0x01"), 0x4045, 255, "named"),
    ("a device record's INQUIRY", IT, "/c0 show", r"cdb=120000", 0, "short", (0, "INQUIRY"), 0x4045, 0x45,
     "Failed to get PD Info"),
    ("the enclosure status page of the IR3 report", IR3, "/c1 show all", r"cdb=1c0102", 0, "refused",
     (0, "RECEIVE DIAGNOSTIC RESULTS page 0x02"), 0x4043, 0x43, "Failed to get Enclosure Info"),
    ("the enclosure configuration of an IR3 locate", IR3, "/c1/e0/s0 start locate", r"cdb=1c0101", 0, "short",
     (0, "RECEIVE DIAGNOSTIC RESULTS page 0x01"), 0x4045, 255, None),
]


class NamedReads(e2ecase.Case):
    """A SCSI read a library sends a drive or an enclosure's processor that fails again after its
    one more ask, where the command has nothing of its own to say ("None", "No drive found!"),
    names the read, the device and the status; a command's own failure row stays."""

    @e2ecase.cases(NAMED_READS, key=lambda row: row[0])
    def test_a_scsi_read_failed_for_good_names_itself(self, _read, ioc, line, pattern, nth, how, read, code, exit_,
                                                      row_text):
        _, _, trace = driven(line)
        at, before, request = first_request(trace, ioc, pattern, nth)
        if how == "failed":
            rule = {"request": "mpi", "ioc": ioc, "errno": 5, "after": at, "count": 2}
        else:
            rule = dict(request_key(request), ioc=ioc, after=before, count=2, **ONCE_FAULTS[how])
        r, after, _ = driven(line, rule)
        expect("the rule met the read and its one more ask", after["faults"][0]["count"], 0)
        text = READ_NAMED % (read + (ioc, code))
        s = status(r)
        expect("exit, status and description", (r.code, s["Status"], s["Description"]), (exit_, "Failure", text))
        rows = [(row["ErrMsg"], row["ErrCd"]) for row in s.get("Detailed Status", [])]
        expect("the command's own row", rows, [] if row_text is None else [(text if row_text == "named" else row_text,
                                                                             code)])


# --- the locate's read of its slot's status ---

IDENTIFY = 0x20000
# A bit of the slot's status the enclosure holds besides the identify request.
OTHER_BIT = 0x400


def shelf_slot(driver, ioc, slot=0):
    """The status word of the slot in the adapter's shelf (the enclosure of processor SEP)."""
    adapter = next(a for a in driver["adapters"] if a["ioc"] == ioc)
    (shelf,) = [e for e in adapter["topology"]["enclosures"] if e.get("sepHandle") == SEP]
    return shelf.get("slotStatus", {}).get(str(slot), 0)


def with_slot_status(value):
    """The driver host with slot 0 of both adapters' shelves holding that status."""
    d = json.loads(json.dumps(DRIVER))
    for adapter in d["adapters"]:
        for e in adapter["topology"]["enclosures"]:
            if e.get("sepHandle") == SEP:
                e["slotStatus"] = {"0": value}
    return d


# (adapter, verb, the slot's status before, after a locate that read it)
LOCATES = [(ioc, verb, before, after) for ioc in (IT, IR3)
           for verb, before, after in (("start", OTHER_BIT, OTHER_BIT | IDENTIFY),
                                       ("stop", OTHER_BIT | IDENTIFY, OTHER_BIT))]


class SlotStatusRead(e2ecase.Case):
    """The locate reads its slot's status from the enclosure processor, sets or clears the identify
    bit and writes it back. A read refused once is asked once more and costs nothing; refused again,
    the locate writes nothing (no status it did not read) and fails with the read's status."""

    @e2ecase.cases(LOCATES, key=lambda row: "ioc %d %s" % row[:2])
    def test_a_slot_status_that_cannot_be_read_is_not_written(self, ioc, verb, before, after):
        line = "/c%d/e0/s0 %s locate" % (ioc, verb)
        path = "/c%d/e0/s0" % ioc
        host = with_slot_status(before)
        read = {"sepAction": 1, "ioc": ioc, "iocStatus": INVALID_FIELD}
        done = "%s Drive Locate" % verb.capitalize()
        for count, answer_, rows, slot in (
                (1, (0, "Success", done + " Succeeded"), [(path, "Success", 0)], after),
                (2, (INVALID_FIELD, "Failure", done + " Failed."), [(path, "Failure", 0x4000 | INVALID_FIELD)],
                 before)):
            with self.subTest(count=count):
                r, driver, trace = driven(line, dict(read, count=count), driver=host)
                s = status(r)
                expect("exit, status and description", (r.code, s["Status"], s["Description"]), answer_)
                expect("rows", [(row["Drive"], row["Status"], row["ErrCd"]) for row in s["Detailed Status"]], rows)
                expect("the slot's status", shelf_slot(driver, ioc), slot)
                writes = [t for t in trace if " function=0x18 action=0 " in t]
                expect("status writes", len(writes), 1 if count == 1 else 0)

# --- a driver host made before the built-in IT adapter held the enclosure its NVMe drive names ---

_builtin = []


def builtin_driver():
    """Today's built-in driver host, as the library writes it."""
    if not _builtin:
        _builtin.append(sh.run_driven(["show", "ctrlcount", "J"], state=RAID_HOST, driver=sh.BUILTIN)[1])
    return json.loads(json.dumps(_builtin[0]))


def older_driver():
    """The built-in driver host without the IT adapter's enclosure of handle 1, which its NVMe drive
    names, and without the IR3 adapter's enclosures: the drives name enclosures the adapters do not
    hold."""
    d = builtin_driver()
    it, ir3 = d["adapters"][IT]["topology"], d["adapters"][IR3]["topology"]
    check("the NVMe drive's enclosure", [dev["enclosure"] for dev in it["devices"] if dev["kind"] == "nvme"] == [1],
          json.dumps(it["devices"]))
    it["enclosures"] = [e for e in it["enclosures"] if e["handle"] != 1]
    ir3["enclosures"] = []
    d.pop("faults", None)
    return d


def on(driver, line, *faults):
    return sh.run((line + " J").split(), state=RAID_HOST, driver=dict(driver, faults=list(faults)))


class OlderHosts(e2ecase.Case):
    """Drives that name an enclosure the adapter does not hold are listed, in no enclosure, and
    every read command goes on as with the enclosure; a device whose INQUIRY never answers is left
    out and the others stand."""
    answers_held = True

    def rows(self, r):
        _, rows = drives_shown(r)
        return rows or []

    def test_a_drive_naming_an_absent_enclosure_is_listed_in_none(self):
        d = older_driver()
        r = on(d, "/c2 show")
        expect("/c2 show", (r.code, status(r)["Status"]), (0, "Success"))
        rows = self.rows(r)
        expect("the drives", (drives_shown(r)[0], len(rows)), (7, 7))
        expect("the NVMe drive in no enclosure", [row["EID:Slt"] for row in rows if row["Intf"] == "NVMe"], [" :0"])
        check("the shelf's drives in their enclosure", all(row["EID:Slt"].startswith("0:") for row in rows
                                                           if row["Intf"] != "NVMe"), json.dumps(rows))
        for line in ("/c2 show all", "/c2/eall/sall show", "/c2/eall show", "/c2/e0/s0 start locate",
                     "/c2/e0/s0 stop locate"):
            with self.subTest(line):
                r = on(d, line)
                expect(line, (r.code, status(r)["Status"]), (0, "Success"))
        r = on(d, "/c2/eall/sall show")
        expect("the shelf's drives", len(r.json()["Controllers"][0]["Response Data"]["Drive Information"]), 6)

    def test_the_ir3_drives_of_an_absent_enclosure_are_listed_in_none(self):
        r = on(older_driver(), "/c3 show")
        expect("/c3 show", (r.code, status(r)["Status"]), (0, "Success"))
        rows = self.rows(r)
        expect("the drives, the enclosure's processor none of them", [row["Model"].strip() for row in rows],
               ["SIM SAS 1TB"] * 5)
        check("in no enclosure", in_no_enclosure(r), json.dumps(rows))

    def test_a_device_whose_inquiry_never_answers_is_left_out(self):
        d = builtin_driver()
        r = on(d, "/c2 show", {"scsiOpcode": 0x12, "handle": NVME_HANDLE, "ioc": IT})
        expect("/c2 show", (r.code, status(r)["Status"]), (0, "Success"))
        rows = self.rows(r)
        expect("the other drives", (drives_shown(r)[0], sorted({row["Intf"] for row in rows})), (6, ["SAS", "SATA"]))
        for line in ("/c2/e0/s0 start locate", "/c2/e0/s4 start locate"):
            with self.subTest(line):
                r = on(d, line, {"scsiOpcode": 0x12, "handle": NVME_HANDLE, "ioc": IT})
                expect(line, (r.code, status(r)["Status"]), (0, "Success"))
        # Handle 14 is an unconfigured drive, handle 11 a volume member, whose INQUIRY goes through
        # the RAID pass-through.
        for handle in (14, 11):
            with self.subTest(handle=handle):
                r = on(d, "/c3 show", {"scsiOpcode": 0x12, "handle": handle, "ioc": IR3})
                expect("/c3 show", (r.code, status(r)["Status"], drives_shown(r)[0]), (0, "Success", 4))

    def test_the_device_left_out_is_logged_with_its_reason(self):
        h = Host(builtin_driver())
        self.addCleanup(h.close)
        sh.write_state(h.raid, RAID_HOST)
        for name, text in ((sh.IT_INI, "DEBUGLEVEL=2\nDEBUGDIR=%s\n" % h.dir), ("quarrixconf.ini", "DEBUGLEVEL=2\n")):
            with open(os.path.join(h.dir, name), "w") as f:
                f.write(text)
        for line, rule, log, want in (
                ("/c2 show", {"scsiOpcode": 0x12, "handle": NVME_HANDLE, "ioc": IT}, sh.IT_LOG,
                 "AddPciePd: DevHandle 0x20 left out of the device cache: its INQUIRY failed twice (0x820c)"),
                ("/c3 show", {"scsiOpcode": 0x12, "handle": 11, "ioc": IR3}, "quarrixdebugir-3.txt",
                 "AddPd: DevHandle 0xb left out of the device cache: its INQUIRY failed twice (0x4043)")):
            with self.subTest(line):
                with open(h.driver, "w") as f:
                    json.dump(dict(builtin_driver(), faults=[rule]), f)
                path = os.path.join(h.dir, log)
                if os.path.exists(path):
                    os.remove(path)
                r = h.run(*line.split(), "J")
                expect(line, r.code, 0)
                with open(path) as f:
                    check(line + ": the device left out, logged", want in f.read(), want)


if __name__ == "__main__":
    e2ecase.main()
