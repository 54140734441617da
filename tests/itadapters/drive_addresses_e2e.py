#!/usr/bin/env python3
"""Every drive of an IT or IR3 adapter at an address of its own, through the real binary on
today's built-in hosts, when the device cache cannot read an enclosure: the enclosure processor's
page or INQUIRY, a drive's own enclosure page, every enclosure page; on a host with a drive seen on
two paths too. A drive whose enclosure page was not read keeps its enclosure's number while the
cache holds that enclosure's processor; a drive that falls back to its slot in no enclosure, where
another drive in no enclosure holds that slot, is left out. Whatever failed: `show` lists each drive
once, `show all` and the drive shows list the same drives, and each address reaches one drive by
`show` and `start locate`."""

import json

import e2ecase
from e2ecase import expect, check
import simhost as sh
import builtin_hosts

# No case here reads a trace.
sh.TRACED = False

IT, IR3 = 0, 1
CTRL = {IT: "/c2", IR3: "/c3"}
RAID_HOST = sh.without_schedules(builtin_hosts.builtin_2026_host())
SEP_HANDLE = 0x0A
IDENTIFY = 0x20000
_builtin = []


def builtin_driver():
    """Today's built-in driver host, as the library writes it, its waits instant."""
    if not _builtin:
        _builtin.append(sh.run_driven(["show", "ctrlcount", "J"], state=RAID_HOST, driver=sh.BUILTIN)[1])
    d = json.loads(json.dumps(_builtin[0]))
    d["driver"]["sleepPerMille"] = 0
    return d


def dual_path(slot, handle):
    """The built-in host with the adapter's shelf drive of `slot` seen again through `handle`."""
    def build(ioc):
        d = builtin_driver()
        devices = d["adapters"][ioc]["topology"]["devices"]
        (drive,) = [dev for dev in devices if dev["kind"] in ("sas", "sata") and dev["slot"] == slot]
        devices.append(dict(drive, handle=handle, sasAddress=drive["sasAddress"] + 0x100))
        return d
    return build


def plain(_ioc):
    return builtin_driver()


def enclosure_page(ioc, after=None, count=None):
    rule = {"pageType": 15, "extType": 0x15, "pageNumber": 0, "action": 1, "ioc": ioc, "iocStatus": 4}
    rule.update({k: v for k, v in (("after", after), ("count", count)) if v is not None})
    return rule


def processor_inquiry(ioc):
    return {"scsiOpcode": 0x12, "handle": SEP_HANDLE, "ioc": ioc, "count": 2}


def shelf(*slots):
    return ["0:%d" % s for s in slots]


def bare(*slots):
    return [" :%d" % s for s in slots]


# (name, adapter, host, rule, the addresses `show` lists in its order). The cache reads the shelf's
# enclosure page for its processor, then for each drive it adds (and its processor's own read
# first): `after` picks whose read fails. The IT adapter's NVMe drive is in no enclosure, in slot 0.
ROWS = [
    ("processor's enclosure page", IT, plain, enclosure_page(IT, 0, 2), bare(0, 1, 2, 3, 4, 5)),
    ("processor's own enclosure read", IT, plain, enclosure_page(IT, 1, 2), bare(0, 1, 2, 3, 4, 5)),
    ("slot 0's own enclosure read", IT, plain, enclosure_page(IT, 2, 2), shelf(0, 1, 2, 3, 4, 5) + bare(0)),
    ("every enclosure page", IT, plain, enclosure_page(IT), bare(1, 2, 3, 4, 5)),
    ("processor's INQUIRY", IT, plain, processor_inquiry(IT), bare(0, 1, 2, 3, 4, 5)),
    ("dual path: slot 1's own enclosure read", IT, dual_path(1, 0x11), enclosure_page(IT, 3, 2),
     shelf(0, 1, 2, 3, 4, 5) + bare(0)),
    ("dual path: every enclosure page", IT, dual_path(1, 0x11), enclosure_page(IT), bare(1, 2, 3, 4, 5)),
    ("processor's own enclosure read", IR3, plain, enclosure_page(IR3, 1, 2), bare(0, 1, 2, 3, 4)),
    ("slot 0's own enclosure read", IR3, plain, enclosure_page(IR3, 2, 2), shelf(0, 1, 2, 3, 4)),
    ("dual path: slot 3's own enclosure read", IR3, dual_path(3, 0x10), enclosure_page(IR3, 5, 2),
     shelf(0, 1, 2, 3, 4)),
    ("dual path: every enclosure page", IR3, dual_path(3, 0x10), enclosure_page(IR3), bare(0, 1, 2, 3, 4)),
]


def run(host, line, rule):
    return sh.run_driven((line + " J").split(), state=RAID_HOST, driver=dict(host, faults=[rule]))


def data(r):
    return r.json()["Controllers"][0].get("Response Data", {})


def status(r):
    return r.json()["Controllers"][0]["Command Status"]


def path(ctrl, address):
    enclosure, slot = address.split(":")
    return "%s/e%s/s%s" % (ctrl, enclosure, slot) if enclosure.strip() else "%s/s%s" % (ctrl, slot)


def listed(r, member):
    return [row["EID:Slt"] for row in data(r).get(member, [])]


def slot_status(driver, ioc, slot):
    (shelf_,) = [e for e in driver["adapters"][ioc]["topology"]["enclosures"] if e.get("sepHandle") == SEP_HANDLE]
    return shelf_.get("slotStatus", {}).get(str(slot), 0)


class Addresses(e2ecase.Case):
    answers_held = True
    # One row an entry: each row runs some twenty commands.
    shards = 11

    @e2ecase.cases(ROWS, key=lambda row: "%s %s" % (CTRL[row[1]], row[0]))
    def test_every_drive_at_an_address_of_its_own(self, _name, ioc, build, rule, addresses):
        ctrl, host = CTRL[ioc], build(ioc)
        r, _, _ = run(host, ctrl + " show", rule)
        expect("show: exit", r.code, 0)
        expect("show: the drives' addresses", listed(r, "PD LIST"), addresses)
        expect("show: the drive count", data(r)["Physical Drives"], len(addresses))
        paths = sorted(path(ctrl, a) for a in addresses)
        r, _, _ = run(host, ctrl + " show all", rule)
        expect("show all: exit", r.code, 0)
        shown = [k[len("Drive "):] for k in data(r)["Physical Device Information"] if not k.endswith("Information")]
        expect("show all: the drives", sorted(shown), paths)
        drive_shows = []
        for selection in ("/eall/sall", "/sall"):
            r, _, _ = run(host, ctrl + selection + " show", rule)
            drive_shows += listed(r, "Drive Information")
        expect("the drive shows: the drives", sorted(drive_shows), sorted(addresses))
        for address in addresses:
            name = path(ctrl, address)
            r, _, _ = run(host, name + " show", rule)
            expect(name + " show", (r.code, listed(r, "Drive Information")), (0, [address]))
            r, after, _ = run(host, name + " start locate", rule)
            rows = [(row["Drive"], row["Status"]) for row in status(r).get("Detailed Status", [])]
            slot = int(address.split(":")[1])
            if address.startswith(" "):
                # A drive in no enclosure has no slot to light: the locate is that drive's failure.
                expect(name + " start locate", rows, [(name, "Failure")])
            else:
                expect(name + " start locate", (r.code, rows), (0, [(name, "Success")]))
                check(name + ": its slot lit", slot_status(after, ioc, slot) & IDENTIFY, json.dumps(after["faults"]))


class PcieDevicePage(e2ecase.Case):
    def test_a_drive_record_whose_pcie_device_page_stays_short_names_the_read(self):
        # The page read by handle of the drive's record (the cache's walk reads it first).
        rule = {"pageType": 15, "extType": 0x1D, "pageNumber": 0, "action": 1, "ioc": IT, "after": 2,
                "shortReply": 8, "count": 2}
        r, _, _ = run(builtin_driver(), "/c2/s0 show", rule)
        s = status(r)
        expect("status, exit and description", (s["Status"], r.code, s["Description"]),
               ("Failure", 0x45, "the PCIe device page 0 read of controller 2 failed with status 0x4045"))
        expect("no row of it", data(r).get("Drive Information"), None)
        # Short once, the page asked once more answers.
        r, _, _ = run(builtin_driver(), "/c2/s0 show", dict(rule, count=1))
        expect("once: exit and row", (r.code, [(row["EID:Slt"], row["Intf"]) for row in data(r)["Drive Information"]]),
               (0, [(" :0", "NVMe")]))

    def test_a_refused_pcie_device_page_fails_the_record(self):
        rule = {"pageType": 15, "extType": 0x1D, "pageNumber": 0, "action": 1, "ioc": IT, "after": 2,
                "iocStatus": 4, "count": 2}
        r, _, _ = run(builtin_driver(), "/c2/s0 show", rule)
        expect("status and exit", (status(r)["Status"], r.code), ("Failure", 4))
        expect("no row of it", data(r).get("Drive Information"), None)


# A drive record's device page, read by the drive's handle: (page, extended type, the drive's device
# handle and address, its path, the selection of every drive of its kind).
RECORD_PAGES = [("SAS device page 0", 0x12, 0x0B, "0:0", "/c2/e0/s0", "/c2/eall/sall"),
                ("PCIe device page 0", 0x1D, 0x20, " :0", "/c2/s0", "/c2/sall")]
# How the page fails, and the status its read then fails with.
PAGE_FAULTS = [("short", {"shortReply": 8}, 0x4045), ("refused", {"iocStatus": 4}, 0x4004)]
UNREACHED = 100000


def record_rule(line, ext, handle, fault):
    """The rule that fails, twice, the device page read of the drive's record in `line`: the first
    request of that page after the drive's identification INQUIRY. The rule counts the requests it
    meets itself (a short rule passes over a page that is not there), so its `after` is a plain
    run's count less the requests of the trace from the drive's read on."""
    page = {"pageType": 15, "extType": ext, "pageNumber": 0, "action": 1, "ioc": IT}
    _, after, trace = sh.run_driven((line + " J").split(), state=RAID_HOST, traced=True,
                                    driver=dict(builtin_driver(), faults=[dict(page, after=UNREACHED, **fault)]))
    mine = [t for t in trace if " mpi handle=1 " in t]
    inquiry = next(i for i, t in enumerate(mine) if "handle=0x%04x cdb=120183" % handle in t)
    reads = [i for i, t in enumerate(mine) if " action=1 page=15.0 ext=%d " % ext in t]
    met = UNREACHED - after["faults"][0]["after"]
    return dict(page, after=met - sum(i > inquiry for i in reads), count=2, **fault)


def drive_rows(r):
    return [row["EID:Slt"] for row in data(r).get("Drive Information", [])]


class DeviceRecordPage(e2ecase.Case):
    """A drive record whose device page stays short or is refused (each asked once more) fails: the
    drive show names the read and shows no row of that drive, the others stand; failed once, the
    page costs nothing."""

    @e2ecase.cases([(page, ext, handle, address, line, how, fault, code)
                    for page, ext, handle, address, drive, selection in RECORD_PAGES for line in (drive, selection)
                    for how, fault, code in PAGE_FAULTS], key=lambda row: "%s %s" % (row[4], row[5]))
    def test_a_device_page_that_fails_fails_its_record_and_names_the_read(self, page, ext, handle, address, line, _how,
                                                                         fault, code):
        line += " show"
        plain, _, _ = sh.run_driven((line + " J").split(), state=RAID_HOST, driver=builtin_driver())
        shown = drive_rows(plain)
        check("the drive shown without the rule", address in shown, str(shown))
        rule = record_rule(line, ext, handle, fault)
        r, _, _ = run(builtin_driver(), line, rule)
        s = status(r)
        expect("status, exit and description", (s["Status"], r.code, s["Description"]),
               ("Failure", code & 0xFF, "the %s read of controller 2 failed with status 0x%x" % (page, code)))
        expect("the other drives", drive_rows(r), [a for a in shown if a != address])
        r, _, _ = run(builtin_driver(), line, dict(rule, count=1))
        expect("failed once: the answer without the rule", (r.code, drive_rows(r)), (plain.code, shown))


if __name__ == "__main__":
    e2ecase.main()
