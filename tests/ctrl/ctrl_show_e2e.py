"""The controller summary (/cx show) through the real binary on fixture hosts.

Every JSON answer is parsed with Python's json module and must be the only thing on standard
output; text and JSON are compared with the goldens in golden/ (UPDATE_GOLDEN=1 rewrites them).
The goldens are the program's own output: they lock the layout only. The values that matter (row
counts, sizes, states, drive numbers, status rows) are written here from the fixtures, in the
tables and failure cases, and the rows' sizes, types and words in summary_values_e2e.py.
"""
import json
import os
import re
import sys

import e2ecase
from e2ecase import expect, fail
import simhost as sh
from classic_hosts import classic_host

# No case here reads a trace: the runs write none.
sh.TRACED = False

HERE = os.path.dirname(os.path.abspath(__file__))
BBU_PROPERTIES = 0x05050100
MFC_MFG_GET = 0x010E0301


def masked(text):
    """Text and JSON without the host's own lines (system name, host clock)."""
    text = re.sub(r"(?m)^Operating system = .*$", "Operating system = -", text)
    text = re.sub(r"(?m)^System Time = .*$", "System Time = -", text)
    return re.sub(r'"System Time": "[^"]*"', '"System Time": "-"', text)


def run(words, state=None, program="ravcli"):
    return sh.run(words.split(), state=state, program=program, env={"TZ": "UTC"})


# The controller's entry of a J run (the harness's one JSON helper).
answer = e2ecase.answer


def configured(oem_id=0):
    """A drive group on drives 0 and 1 (RAID 1, two VDs), a RAID-1 group with a missing drive, a JBOD
    drive, an unconfigured drive, an enclosure and a battery."""
    c = sh.controller(0, oem_id=oem_id,
                      enclosures=[sh.enclosure(252, slots=8)],
                      drives=[sh.drive(0, 0, state="online"), sh.drive(1, 1, state="online"),
                              sh.drive(2, 2, state="online"), sh.drive(3, 3, state="jbod"),
                              sh.drive(4, 4)],
                      arrays=[sh.array(0, [0, 1]), sh.array(1, [2], missing=1)],
                      logical_drives=[sh.logical_drive(0, 0, blocks=976761856, name="first"),
                                      sh.logical_drive(1, 0, blocks=976761856, start_block=976761856),
                                      sh.logical_drive(2, 1, name="degraded")])
    c["battery"] = {"type": 5, "status": 0, "autoLearnPeriod": 2419200, "nextLearnTime": 0}
    return sh.host(c)


def bare():
    return sh.host(sh.controller(0))


# --- goldens: the summary of each fixture, text and JSON ----------------------------------------
def drive_info_refused():
    """configured() whose drive information reads are refused: the summary fails with one row."""
    state = configured()
    state["faults"] = [sh.fault(sh.DCMD, status=3, opcode=sh.PD_GET_INFO)]
    return state


GOLDEN_HOSTS = {
    "default": (classic_host(), "ravcli"),
    "configured": (configured(), "ravcli"),
    "configured_oem3": (configured(3), "ravcli"),
    "configured_oem2": (configured(2), "valtcli"),
    "drive_info_refused": (drive_info_refused(), "ravcli"),
}


def golden_check():
    for name, (state, program) in GOLDEN_HOSTS.items():
        t = run("/c0 show", state, program)
        j = run("/c0 show J", state, program)
        doc = answer(j)
        expect("%s: exit codes of text and J agree" % name, t.code, j.code)
        failed = doc.get("Command Status", {}).get("Status") == "Failure"
        expect("%s: exit status follows Command Status" % name, j.code != 0, failed)
        if failed:
            expect("%s: one status row" % name, len(doc["Command Status"].get("Detailed Status", [])), 1)
        files = ((".txt", "== /c0 show (exit %d)\n%s" % (t.code, masked(t.stdout))),
                 (".json", json.dumps({"exit": j.code, "answer": doc}, indent=1) + "\n"))
        for suffix, content in files:
            content = masked(content).replace('"Operating system": "%s"' % doc.get("Command Status", {}).get(
                "Operating system", ""), '"Operating system": "-"')
            path = os.path.join(HERE, "golden", name + suffix)
            e2ecase.golden(path, content)


def tables_check():
    state = configured()
    r = run("/c0 show J", state)
    expect("configured: a show changes nothing", r.state["controllers"] == state["controllers"], True)
    data = answer(r).get("Response Data", {})
    names = [k for k in data if k != "Legacy Message"]
    expect("configured: the basic block first", names[:1], ["Product Name"])
    names = names[names.index("Security Protocol"):] if "Security Protocol" in names else names
    expect("configured: member order", names,
           ["Security Protocol", "Drive Groups", "TOPOLOGY", "Missing Drives Count", "Missing Drives",
            "Virtual Drives", "VD LIST", "JBOD Drives", "JBOD LIST", "Physical Drives", "PD LIST", "Enclosures", "Enclosure LIST",
            "BBU_Info"])
    expect("configured: two drive groups", data.get("Drive Groups"), 2)
    expect("configured: the missing drive", data.get("Missing Drives"), [{"Array": 1, "Row": 1, "Size": "931.512 GB"}])
    expect("configured: JBOD drive", [r.get("DID") for r in data.get("JBOD LIST", [])], [3])
    expect("configured: drives by slot", [r.get("EID:Slt") for r in data.get("PD LIST", [])],
           ["252:%d" % s for s in range(5)])

    oem = answer(run("/c0 show J", configured(3))).get("Response Data", {})
    expect("OEM 3: arrays word", "Arrays" in oem and "Drive Groups" not in oem, True)
    expect("OEM 3: drive list word", "Drive LIST" in oem and "PD LIST" not in oem, True)
    expect("OEM 3: no battery section", "BBU_Info" in oem, False)

    # A controller with nothing configured and no battery: no table members at all.
    empty = answer(run("/c0 show J", sh.host(sh.controller(0)))).get("Response Data", {})
    expect("bare controller: nothing after the fixed members", list(empty)[-1:], ["Security Protocol"])


def failure_check():
    # (name, fault rule, description, "Detailed Status" texts or None). The controller
    # information is also read while the controller is found, so its fault ends the run there.
    cases = [
        ("controller information refused", sh.fault(sh.DCMD, status=3, opcode=sh.CTRL_GET_INFO), None, None),
        ("controller information, library status", sh.fault(sh.DCMD, status=0x8100, opcode=sh.CTRL_GET_INFO),
         None, None),
        # The basic block fails alone: the later steps still run, the run still fails.
        ("basic information refused", sh.fault(sh.DCMD, status=3, opcode=MFC_MFG_GET), "None",
         ["invalid arguments "]),
        # The battery step is the last one: its row replaces the earlier failures'.
        ("battery refused", sh.fault(sh.DCMD, status=3, opcode=BBU_PROPERTIES), "None", ["invalid arguments "]),
        ("battery, library status", sh.fault(sh.DCMD, status=0x8100, opcode=BBU_PROPERTIES), "None",
         ["Failed to get BBU Information"]),
    ]
    for name, rule, description, rows in cases:
        state = configured()
        state["faults"] = [rule]
        j = run("/c0 show J", state)
        cs = answer(j).get("Command Status", {})
        expect(name + ": Failure", cs.get("Status"), "Failure")
        expect(name + ": exit non-zero", j.code != 0, True)
        if description is not None:
            expect(name + ": description", cs.get("Description"), description)
        if rows is not None:
            expect(name + ": status row", [r.get("ErrMsg") for r in cs.get("Detailed Status", [])], rows)
        if name.startswith("basic"):
            expect(name + ": later tables still shown", "PD LIST" in answer(j).get("Response Data", {}), True)
        t = run("/c0 show", state)
        expect(name + ": text exit agrees", t.code, j.code)


def foreign_check():
    # A foreign drive group shows between the fixed members and the own topology.
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=8)],
                      drives=[sh.drive(0, 0, state="online"), sh.drive(1, 1, state="online"), sh.drive(4, 4),
                              sh.drive(5, 5)],
                      arrays=[sh.array(0, [0, 1])], logical_drives=[sh.logical_drive(0, 0)])
    c["foreignConfigs"] = [sh.foreign_config(arrays=[sh.array(0, [4, 5])], logical_drives=[sh.logical_drive(0, 0)])]
    c["profile"]["capabilities"] += ["supportEnhancedForeignImport"]
    j = run("/c0 show J", sh.host(c))
    data = answer(j).get("Response Data", {})
    names = list(data)
    expect("foreign: after the fixed members, before the topology",
           names[names.index("Security Protocol"):names.index("Drive Groups")],
           ["Security Protocol", "FOREIGN CONFIGURATION", "Total foreign Drive Groups"])
    expect("foreign: one group", ([r.get("State") for r in data.get("FOREIGN CONFIGURATION", [])], j.code),
           (["Frgn"], 0))


def options_check():
    # Global options alone still give the summary; the message goes to text output only.
    for words in ("/c0 show nolog", "/c0 show vxonly"):
        r = run(words, configured())
        expect(words + ": summary message", r.stdout.startswith("Generating detailed summary"), True)
        expect(words + ": summary tables", "PD LIST :" in r.stdout, True)
    j = run("/c0 show nolog J", configured())
    expect("nolog J: summary", "PD LIST" in answer(j).get("Response Data", {}), True)


class Golden(e2ecase.Case):
    def test_golden(self):
        golden_check()


class Tables(e2ecase.Case):
    def test_tables(self):
        tables_check()


class Failure(e2ecase.Case):
    def test_failure(self):
        failure_check()


class Foreign(e2ecase.Case):
    def test_foreign(self):
        foreign_check()


class Options(e2ecase.Case):
    def test_options(self):
        options_check()


if __name__ == "__main__":
    e2ecase.main()
