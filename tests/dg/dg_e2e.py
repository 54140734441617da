"""Free space (/cx show freespace) and drive-group show (/cx/dN show [all|cc|mirror]) through the
real binary on a host whose drive groups have gaps between and after their VDs.

Every JSON answer is parsed with Python's json module; text and JSON are compared with the
goldens in golden/ (UPDATE_GOLDEN=1 rewrites them).

The goldens are the program's own output: they lock the layout only, not the values; the free-space
sizes are pinned by hand in tests/model/free_space_mirror_e2e.py.
"""
import json
import os
import re
import sys

import e2ecase
from e2ecase import expect, fail
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

HERE = os.path.dirname(os.path.abspath(__file__))
GIB = 2097152  # blocks of 512 bytes


def masked(text):
    text = re.sub(r"(?m)^Operating system = .*$", "Operating system = -", text)
    return re.sub(r'"Operating system": "[^"]*"', '"Operating system": "-"', text)


def run(words, state):
    return sh.run(words.split(), state=state, env={"TZ": "UTC"})


# The controller's entry of a J run (the harness's one JSON helper).
answer = e2ecase.answer


def gaps():
    """A RAID 5 group on drives 0-2 (10 GiB per drive): VD 0 at the start, a 2 GiB gap, VD 3, a
    3 GiB gap at the end. A RAID 1 group on drives 3, 4 (8 GiB per drive): a 2 GiB gap at the start,
    VD 1, a 2 GiB gap at the end. A global spare (5) and an unconfigured drive (6)."""
    return sh.host(sh.controller(
        0, enclosures=[sh.enclosure(252, slots=12)],
        drives=[sh.drive(i, i, state="online") for i in range(5)] + [sh.drive(5, 5, state="hotSpare"),
                                                                      sh.drive(6, 6)],
        arrays=[sh.array(0, [0, 1, 2], size_blocks=10 * GIB), sh.array(1, [3, 4], size_blocks=8 * GIB)],
        logical_drives=[sh.logical_drive(0, 0, primary=5, blocks=2 * GIB, name="first"),
                        sh.logical_drive(3, 0, primary=5, blocks=3 * GIB, start_block=4 * GIB, name="after-gap"),
                        sh.logical_drive(1, 1, primary=1, blocks=4 * GIB, start_block=2 * GIB, name="mirror")],
        spares=[sh.spare(5)]))


def full():
    """One RAID 1 group filled by its VD: no free space."""
    return sh.host(sh.controller(0, enclosures=[sh.enclosure(252)],
                                 drives=[sh.drive(0, 0, state="online"), sh.drive(1, 1, state="online")],
                                 arrays=[sh.array(0, [0, 1], size_blocks=4 * GIB)],
                                 logical_drives=[sh.logical_drive(0, 0, blocks=4 * GIB)]))


def golden_check():
    for name, words in (("freespace", "/c0 show freespace"), ("dall", "/c0/dall show"),
                        ("dall_all", "/c0/dall show all")):
        t = run(words, gaps())
        j = run(words + " J", gaps())
        expect("%s: exit codes" % name, (t.code, j.code), (0, 0))
        expect("%s: nothing changed" % name, j.state["controllers"], gaps()["controllers"])
        files = ((".txt", "== %s (exit %d)\n%s" % (words, t.code, masked(t.stdout))),
                 (".json", masked(json.dumps(answer(j), indent=1)) + "\n"))
        for suffix, content in files:
            e2ecase.golden(os.path.join(HERE, "golden", name + suffix), content)


def free_space_check():
    data = answer(run("/c0 show freespace J", gaps())).get("Response Data", {})
    expect("free extents", [(r["ID"], r["DG"], r["AftrVD"], r["Size"]) for r in data.get("FREE SPACE DETAILS", [])],
           [(1, 0, 0, "4.000 GB"), (2, 0, 3, "6.000 GB"), (3, 1, "-", "2.000 GB"), (4, 1, 1, "2.000 GB")])
    expect("slot count", data.get("Total Slot Count"), 4)
    r = run("/c0 show freespace J", full())
    doc = answer(r)
    expect("no free space: one answer", (r.code, doc.get("Command Status", {}).get("Description")),
           (0, "No FreeSpace found"))
    expect("no free space: no data", "Response Data" in doc, False)


def group_cases_check():
    # (command, exit, description, topology DG numbers, not-found numbers)
    cases = [
        ("/c0/d1 show", 0, "Show Drive Group Succeeded", [1, 1, 1, 1, "-"], []),
        ("/c0/d0,0 show", 0, "Show Drive Group Succeeded", [0] * 5 + ["-"], []),
        ("/c0/d1,3 show", 255, "Some of the mentioned Drive Groups do not exist", [1, 1, 1, 1, "-"], [3]),
        ("/c0/d0 show cc", 255, "Show Drive Group Failed", None, []),
        ("/c0/dall show tiervane all", 255, "Show Drive Group Failed", None, []),
        ("/c0/dall show mirror", 255, "Mirroring feature is not supported", None, []),
    ]
    for words, code, text, dgs, missing in cases:
        r = run(words + " J", gaps())
        doc = answer(r)
        status = doc.get("Command Status", {})
        expect("%s: answer" % words, (r.code, status.get("Description")), (code, text))
        rows = doc.get("Response Data", {}).get("TOPOLOGY")
        expect("%s: topology" % words, [x["DG"] for x in rows] if rows is not None else None, dgs)
        expect("%s: not found" % words, [x["DG"] for x in status.get("Detailed Status", [])], missing)

    # The SSD-cache view without cache groups: success, nothing to show.
    r = run("/c0/dall show cc J", gaps())
    expect("cc without cache groups", (r.code, "Response Data" in answer(r)), (0, False))

    # The mirror view: group 0's VD may join a mirror set, group 1's may not.
    state = gaps()
    c = state["controllers"][0]
    c["profile"]["capabilities"] += ["ldSupportBreakmirror", "supportAllowedOperations"]
    c["logicalDrives"][0]["allowedOps"] = 0x10000
    c["logicalDrives"][2]["allowedOps"] = 0
    for words, code, text, rows in (
            ("/c0/d0 show mirror", 0, "Show Drive Group Succeeded", [(0, "RAID5", "252:2")]),
            ("/c0/dall show mirror", 255, "Some of the mentioned drive groups doesn't have mirror",
             [(0, "RAID5", "252:2")]),
            ("/c0/d1 show mirror", 255, "Some of the mentioned drive groups doesn't have mirror", [])):
        r = run(words + " J", state)
        doc = answer(r)
        expect("%s: answer" % words, (r.code, doc.get("Command Status", {}).get("Description")), (code, text))
        expect("%s: rows" % words, [(x["DG"], x["Type"], x["EID:Slot"])
                                    for x in doc.get("Response Data", {}).get("TOPOLOGY", [])], rows)

    # A group number's "all" shows its own drives and free space, not the unconfigured drives.
    data = answer(run("/c0/d1 show all J", gaps())).get("Response Data", {})
    expect("d1 all: its VD", [v["DG/VD"] for v in data.get("VD LIST", [])], ["1/1"])
    expect("d1 all: its drives", [d["EID:Slt"] for d in data.get("DG Drive LIST", [])], ["252:3", "252:4"])
    expect("d1 all: no unconfigured list", "UN-CONFIGURED DRIVE LIST" in data, False)
    expect("d1 all: its free space", [(f["DG"], f["Size"]) for f in data.get("FREE SPACE DETAILS", [])],
           [(1, "2.000 GB"), (1, "2.000 GB")])

    # Groups A, B (an EPD volume) and C: B has no number, C is group 1 in every view.
    epd = sh.host(sh.controller(
        0, enclosures=[sh.enclosure(252)],
        drives=[sh.drive(i, i, state="online") for i in range(3)],
        arrays=[sh.array(0, [0], size_blocks=4 * GIB), sh.array(1, [1], size_blocks=4 * GIB),
                sh.array(2, [2], size_blocks=4 * GIB)],
        logical_drives=[sh.logical_drive(0, 0, primary=0, blocks=2 * GIB),
                        sh.logical_drive(1, 1, primary=0, blocks=4 * GIB, flashVd=4),
                        sh.logical_drive(2, 2, primary=0, blocks=2 * GIB)]))
    r = run("/c0/d1 show J", epd)
    rows = answer(r).get("Response Data", {}).get("TOPOLOGY", [])
    expect("EPD group skipped: d1 is C", sorted(set((x["DG"], x["EID:Slot"]) for x in rows if x["EID:Slot"] != "-")),
           [(1, "252:2")])
    free = answer(run("/c0 show freespace J", epd)).get("Response Data", {}).get("FREE SPACE DETAILS", [])
    expect("EPD group skipped: free space numbering", [(f["ID"], f["DG"], f["AftrVD"]) for f in free],
           [(1, 0, 0), (2, 1, 2)])

    # No drive groups and no spares: text says so; JSON has no data; success.
    empty = sh.host(sh.controller(0, drives=[sh.drive(0, 0)]))
    r = run("/c0/dall show J", empty)
    expect("empty: JSON without data", ("Response Data" in answer(r), r.code), (False, 0))
    expect("empty: text message", "Drive Group not found." in run("/c0/dall show", empty).stdout, True)


class Goldens(e2ecase.Case):
    def test_golden(self):
        golden_check()


class FreeSpace(e2ecase.Case):
    def test_free_space(self):
        free_space_check()


class GroupCases(e2ecase.Case):
    def test_group_cases(self):
        group_cases_check()


if __name__ == "__main__":
    e2ecase.main()
