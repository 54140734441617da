"""Foreign configurations (/cx/fall show, show all, import preview, import, del) through the real
binary on a host whose drives carry one plain and one key-locked foreign configuration.

Every JSON answer is parsed with Python's json module and must be the only thing on standard
output; text and JSON are compared with the goldens in golden/ (UPDATE_GOLDEN=1 rewrites them).

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""
import itertools
import json
import os
import re
import sys

import e2ecase
from e2ecase import expect, fail
import simhost as sh

HERE = os.path.dirname(os.path.abspath(__file__))
FOREIGN_SCAN, FOREIGN_PREVIEW, FOREIGN_IMPORT, FOREIGN_CLEAR = 0x04060100, 0x04060300, 0x04060400, 0x04060500
LOCK_KEY_FROM_ESCROW = 0x01150800
KEY = "Moved#Key-7"
LOCKED = sh.FDE_CAPABLE | sh.SECURED | sh.LOCKED | sh.FOREIGN_KEY_LOCKED


def masked(text):
    text = re.sub(r"(?m)^Operating system = .*$", "Operating system = -", text)
    return re.sub(r'"Operating system": "[^"]*"', '"Operating system": "-"', text)


def run(words, state=None, state_path=None):
    return sh.run(words.split(), state=state, state_path=state_path, env={"TZ": "UTC"})


# The controller's entry of a J run (the harness's one JSON helper).
answer = e2ecase.answer


def description(r):
    return answer(r).get("Command Status", {}).get("Description")


def moved(security=True, foreign=True, oem_id=0, block_size=512):
    """An own RAID 1 (drives 0, 1, VD 0); a plain foreign RAID 1 with two VDs and a foreign hot spare
    (drives 4, 5, spare 6); a foreign RAID 1 locked by KEY (drives 8, 9); an unconfigured drive 10.
    Without `foreign` the drives carry nothing foreign and none is locked."""
    lock = LOCKED if foreign else 0
    c = sh.controller(
        0, oem_id=oem_id, enclosures=[sh.enclosure(252, slots=12)],
        drives=[sh.drive(0, 0, state="online"), sh.drive(1, 1, state="online"), sh.drive(4, 4), sh.drive(5, 5),
                sh.drive(6, 6), sh.drive(8, 8, securityFlags=lock), sh.drive(9, 9, securityFlags=lock),
                sh.drive(10, 10)],
        arrays=[sh.array(0, [0, 1])], logical_drives=[sh.logical_drive(0, 0, name="own")])
    for d in c["drives"]:
        d["blockSize"] = block_size
    if foreign:
        c["foreignConfigs"] = [
            sh.foreign_config(arrays=[sh.array(0, [4, 5])],
                              logical_drives=[sh.logical_drive(0, 0, blocks=976761856, name="moved"),
                                              sh.logical_drive(1, 0, blocks=976761856, start_block=976761856)],
                              spares=[sh.spare(6)]),
            sh.foreign_config(arrays=[sh.array(3, [8, 9])], logical_drives=[sh.logical_drive(5, 3, name="locked")],
                              lock_key=KEY)]
    c["profile"]["capabilities"] += ["supportEnhancedForeignImport"] + (["supportSecurity"] if security else [])
    return sh.host(c)


def golden_check():
    for name, words in (("show", "/c0/fall show"), ("show_all", "/c0/fall show all"),
                        ("preview", "/c0/fall import preview")):
        t = run(words, moved())
        j = run(words + " J", moved())
        doc = answer(j)
        expect("%s: exit codes" % name, (t.code, j.code), (0, 0))
        expect("%s: nothing changed" % name, j.state["controllers"], moved()["controllers"])
        expect("%s: nothing imported or cleared" % name,
               [op for op in j.dcmds() if op in (FOREIGN_IMPORT, FOREIGN_CLEAR)], [])
        files = ((".txt", "== %s (exit %d)\n%s" % (words, t.code, masked(t.stdout))),
                 (".json", masked(json.dumps(doc, indent=1)) + "\n"))
        for suffix, content in files:
            e2ecase.golden(os.path.join(HERE, "golden", name + suffix), content)


def summary_check():
    r = run("/c0/fall show J", moved())
    data = answer(r).get("Response Data", {})
    expect("count asked", FOREIGN_SCAN in r.dcmds(), True)
    expect("all configurations previewed at once",
           [p["mbox"][:8] for p in r.packets() if p.get("opcode") == "0x%08X" % FOREIGN_PREVIEW][:1], ["000001FF"])
    expect("two foreign drive groups", data.get("Total foreign Drive Groups"), 2)
    expect("locked drives counted", data.get("Total Locked Foreign PDs"), 2)
    rows = data.get("FOREIGN CONFIGURATION", [])
    expect("rows: two groups, two locked drives", [(x["DG"], x["State"]) for x in rows],
           [(0, "Frgn"), (1, "Frgn"), ("-", "Locked"), ("-", "Locked")])
    expect("first group has two VDs", rows[0]["NoVDs"] if rows else None, 2)

    # The alternate terminology's words and units; 4 KiB blocks count four times their kilobytes.
    for name, state, label, size in (("OEM 3", moved(oem_id=3), "Total foreign Arrays", "931.512 GiB"),
                                     ("4 KiB blocks", moved(block_size=4096), "Total foreign Drive Groups",
                                      "7.277 TB")):
        data = answer(run("/c0/fall show J", state)).get("Response Data", {})
        expect("%s: total label" % name, data.get(label), 2)
        expect("%s: group size" % name, [x["Size"] for x in data.get("FOREIGN CONFIGURATION", [])][:1], [size])

    # Drives locked by a foreign key whose configuration cannot be seen: only their rows, no group.
    state = moved(foreign=False)
    for d in state["controllers"][0]["drives"][5:7]:
        d["securityFlags"] = LOCKED
    data = answer(run("/c0/fall show J", state)).get("Response Data", {})
    expect("locked only: rows", [(x["EID:Slot"], x["State"]) for x in data.get("FOREIGN CONFIGURATION", [])],
           [("252:8", "Locked"), ("252:9", "Locked")])
    expect("locked only: totals", (data.get("Total foreign Drive Groups"), data.get("Total Locked Foreign PDs")),
           (0, 2))
    r = run("/c0/fall import J", state)
    expect("locked only: the import reaches the controller", (r.code, description(r), FOREIGN_IMPORT in r.dcmds()),
           (35, "object does not exist", True))

    # Nothing foreign: success with its own text, no response data; the controller report adds nothing.
    r = run("/c0/fall show J", moved(foreign=False))
    expect("nothing foreign: text", description(r), "Couldn't find any foreign Configuration")
    expect("nothing foreign: no data", "Response Data" in answer(r), False)
    expect("nothing foreign: exit", r.code, 0)


def import_check():
    # Without the key the locked drives refuse the import; the firmware's text is shown.
    state_path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "foreign-e2e-%d.json" % os.getpid())
    r = run("/c0/fall import J", moved(), state_path)
    expect("locked: refused", (r.code, description(r)),
           (78, "The physical drive's security properties are not valid for the requested operation"))
    expect("locked: still two foreign configurations", len(r.state["controllers"][0]["foreignConfigs"]), 2)

    r = run("/c0/fall import securitykey=Wrong-Key J", None, state_path)
    expect("wrong key: refused", (r.code, description(r)),
           (72, "Securitykey/Passphrase is not valid, authentication failed"))
    expect("wrong key: no import sent", FOREIGN_IMPORT in r.dcmds(), False)

    r = run("/c0/fall import securitykey=%s J" % KEY, None, state_path)
    expect("right key: imported", (r.code, description(r)), (0, "Successfully imported foreign configuration"))
    expect("right key: key first, then the import", [op for op in r.dcmds() if op in (LOCK_KEY_FROM_ESCROW,
                                                                                      FOREIGN_IMPORT)],
           [LOCK_KEY_FROM_ESCROW, FOREIGN_IMPORT])
    ctrl = r.state["controllers"][0]
    expect("right key: nothing foreign left", ctrl.get("foreignConfigs"), [])
    expect("right key: the key is not kept", KEY in json.dumps(r.state), False)

    # The next run sees the imported drive groups in the controller's own configuration.
    data = answer(run("/c0 show J", None, state_path)).get("Response Data", {})
    vds = data.get("VD LIST", [])
    expect("imported VDs shown by /c0 show", sorted(v.get("Name") for v in vds), ["", "locked", "moved", "own"])
    expect("imported: target ids clear of the own VD", sorted(v.get("DG/VD") for v in vds),
           ["0/0", "1/1", "1/2", "2/5"])
    expect("imported: spare shown", [r.get("State") for r in data.get("PD LIST", []) if r.get("EID:Slt") == "252:6"],
           ["GHS"])
    r = run("/c0/fall show J", None, state_path)
    expect("after import: nothing foreign", description(r), "Couldn't find any foreign Configuration")
    os.remove(state_path)


def delete_check():
    r = run("/c0/fall del J", moved())
    expect("delete: success", (r.code, description(r)), (0, "Successfully deleted foreign configuration"))
    expect("delete: all at once", [p["mbox"][:8] for p in r.packets() if p.get("opcode") == "0x%08X" % FOREIGN_CLEAR],
           ["000001FF"])
    expect("delete: foreign configurations gone", r.state["controllers"][0]["foreignConfigs"], [])
    expect("delete: own configuration kept", len(r.state["controllers"][0]["logicalDrives"]), 1)
    r = run("/c0/fall delete J", moved(foreign=False))
    expect("delete with nothing foreign", (r.code, description(r)), (0, "Couldn't find any foreign Configuration"))
    expect("delete with nothing foreign: no clear", FOREIGN_CLEAR in r.dcmds(), False)


def refusal_check():
    # (command, host, exit, description): each refused before the key reaches the controller.
    too_long = "K" * 104
    cases = [
        ("/c0/f0 show securitykey=%s J" % KEY, moved(), 255,
         "Individual foreign configuration display not supported. Use /fall"),
        ("/c0/f1 del J", moved(), 255, "Individual foreign configuration display not supported. Use /fall"),
        ("/c0/fall show securitykey=%s J" % KEY, moved(foreign=False), 0, "Couldn't find any foreign Configuration"),
        ("/c0/fall show securitykey=%s J" % KEY, moved(security=False), 255, "Security is not enabled on Controller"),
        ("/c0/fall import securitykey=%s J" % too_long, moved(), 255, "Could not set escrow key"),
    ]
    for words, state, code, text in cases:
        r = run(words, state)
        expect("%s: answer" % words[:40], (r.code, description(r)), (code, text))
        expect("%s: no key sent" % words[:40], LOCK_KEY_FROM_ESCROW in r.dcmds(), False)
        expect("%s: nothing changed" % words[:40], r.state["controllers"], state["controllers"])


def key_never_logged_check():
    started = sh.start(["/c0/fall", "import", "securitykey=" + KEY], state=moved())
    started.process.wait()
    log_path = os.path.join(started.workdir, "ravcli.log")
    log = open(log_path, errors="replace").read() if os.path.exists(log_path) else ""
    result = started.wait()
    expect("key: imported", result.code, 0)
    expect("key: not in the debug log", KEY in log, False)
    expect("key: not in the packet trace", any(KEY in line for line in result.trace), False)


# Reads the views' rows are made of: the OEM information read again for a VD's record (its second
# ask on), a foreign VD's progress, every drive's record (the groups' members and the spare).
DRIVE_RECORDS = ("drive records", sh.PD_GET_INFO, 0)
FAILED_READS = (("OEM information", sh.OEM_INFO_GET, 1), ("VD progress", 0x03080000, 0), DRIVE_RECORDS)
FAILED = 3


def spare_and_locked():
    """moved() whose only foreign configuration is the spare's: no drive group, the spare and the two
    drives locked by a key whose configuration is not seen."""
    state = moved()
    state["controllers"][0]["foreignConfigs"] = [sh.foreign_config(arrays=[], logical_drives=[],
                                                                   spares=[sh.spare(6)])]
    return state


def failed_read_check():
    """A read a view's rows are made of that fails shows no row of its own: the view fails with the
    read's status and shows only rows the run without the failure shows."""
    hosts = (("", moved, FAILED_READS), (", spare and locked drives", spare_and_locked, (DRIVE_RECORDS,)))
    for (host, make, reads), words in itertools.product(hosts, ("/c0/fall show", "/c0/fall show all",
                                                                "/c0/fall import preview")):
        plain = answer(run(words + " J", make())).get("Response Data", {})
        for name, opcode, after in reads:
            rule = dict({"type": 6, "cmd": 3, "ctrl": 0, "opcode": opcode, "status": FAILED},
                        **({"after": after} if after else {}))
            r = run(words + " J", dict(make(), faults=[rule]))
            if opcode not in r.dcmds():
                continue  # a view that does not send the read
            label = "%s%s, %s failed" % (words, host, name)
            expect("%s: exit and status" % label, (r.code, answer(r)["Command Status"]["Status"]),
                   (FAILED, "Failure"))
            data = answer(r).get("Response Data", {})
            expect("%s: only rows of the run without it" % label,
                   [(table, row) for table, rows in data.items() if isinstance(rows, list) for row in rows
                    if row not in plain.get(table, [])], [])


def locked_only():
    """moved() with nothing foreign but drives 8 and 9 locked by a key whose configuration is not seen."""
    state = moved(foreign=False)
    for d in state["controllers"][0]["drives"][5:7]:
        d["securityFlags"] = LOCKED
    return state


def unread_lock_check():
    """Drives whose records could not be read cannot tell whether they are locked or foreign: with the
    foreign scan counting nothing, the summary, the import and the delete fail with the read's status,
    and no import or delete reaches the controller on such a record."""
    rule = {"type": 6, "cmd": 3, "ctrl": 0, "opcode": sh.PD_GET_INFO, "status": FAILED}
    hosts = (("nothing foreign", lambda: moved(foreign=False)), ("locked only", locked_only),
             ("two foreign groups", moved))
    for (host, make), words in itertools.product(hosts, ("/c0/fall show", "/c0/fall import", "/c0/fall del")):
        if make is moved and words.endswith("show"):
            continue  # the views' own rows: failed_read_check
        r = run(words + " J", dict(make(), faults=[rule]))
        label = "%s, %s, drive records failed" % (words, host)
        expect("%s: exit and status" % label, (r.code, answer(r)["Command Status"]["Status"]), (FAILED, "Failure"))
        expect("%s: nothing sent" % label, [op for op in r.dcmds() if op in (FOREIGN_IMPORT, FOREIGN_CLEAR)], [])
        expect("%s: foreign configurations kept" % label, r.state["controllers"][0].get("foreignConfigs"),
               make()["controllers"][0].get("foreignConfigs"))


class FailedRead(e2ecase.Case):
    def test_failed_read(self):
        failed_read_check()

    def test_unread_lock_state(self):
        unread_lock_check()


class Golden(e2ecase.Case):
    def test_golden(self):
        golden_check()


class Summary(e2ecase.Case):
    def test_summary(self):
        summary_check()


class Import(e2ecase.Case):
    def test_import(self):
        import_check()


class Delete(e2ecase.Case):
    def test_delete(self):
        delete_check()


class Refusal(e2ecase.Case):
    def test_refusal(self):
        refusal_check()


class KeyNeverLogged(e2ecase.Case):
    def test_key_never_logged(self):
        key_never_logged_check()


if __name__ == "__main__":
    e2ecase.main()
