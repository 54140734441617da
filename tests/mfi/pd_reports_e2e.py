#!/usr/bin/env python3
"""The drive reports as printed: each fixture's text output against its golden, and its JSON
output read back by Python's parser and checked against the golden document and the facts the
reports must show.

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""
import json
import os
import subprocess
import sys

import e2ecase
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

HERE = os.path.dirname(os.path.abspath(__file__))
BIN = os.environ.get("RAV_BIN", os.path.join(HERE, "..", "..", "build", "test", "bin"))
CASES = ["rows", "sas", "sata", "nvme", "bridged"]


def render(case, form):
    out = simhost.finished_process(subprocess.run([os.path.join(BIN, "pd_report_render"), case, form], capture_output=True, text=True))
    if out.returncode != 0:
        raise SystemExit(f"{case} {form}: exit {out.returncode}\n{out.stderr}")
    return out.stdout


def answer(doc):
    return doc["Controllers"][0]


def detail(doc, title):
    return answer(doc)[title + " - Detailed Information"]


def check_facts(case, doc):
    a = answer(doc)
    if case == "rows":
        rows = a["Drive Information"]
        by_slot = {r["EID:Slt"]: r for r in rows}
        assert by_slot[" :4"]["State"] == "UGood"
        assert by_slot["252:1"]["DG"] == "0,2" and by_slot["252:1"]["State"] == "DHS"
        assert by_slot["252:0"]["Size"] == "931.512 GB" and by_slot["252:0"]["DID"] == 0
        assert by_slot["252:5"]["State"] == "UBUnsp" and by_slot["252:5"]["SeSz"] == "4 KB"
        assert "Med" not in by_slot["252:6"]
        assert [r["State"] for r in rows] == ["Onln", "DHS", "GHS", "UGood", "UBUnsp", "Failed", "Rbld", "-"]
        return
    title = {"sas": "Drive /c0/e252/s8", "sata": "Drive /c0/e252/s9", "nvme": "Drive /c0/e252/s10",
             "bridged": "Drive /c0/e252/s11"}[case]
    d = detail(doc, title)
    state, attrs, pol = d[title + " State"], d[title + " Device attributes"], d[title + " Policies/Settings"]
    assert len(a[title]) == 1
    if case == "sas":
        assert state["Drive Temperature"] == " 35C (95.00 F)"
        assert attrs["Model Number"] == "SIMDISK 1TB     "
        assert pol["Sanitize Support"] == "CryptoErase, OverWrite, BlockErase"
        ports = pol["Port Information"]
        assert [(p["Status"], p["Linkspeed"]) for p in ports] == [("Active", "12.0Gb/s"), ("Passive", "6.0Gb/s")]
        assert pol["Successful diagnostics completion on"] == "3-14-2024  10:5:7\n"
    if case == "sata":
        assert state["Drive Temperature"] == " 41C (105.80 F)"  # from the temperature log page
        assert attrs["Model Number"] == "MODELX-1234"
        assert attrs["Logical Sector Size"] == "512B" and attrs["Physical Sector Size"] == "4 KB"
        assert "Inquiry Data" in d
    if case == "nvme":
        assert "Model Number" not in attrs and attrs["Model"] == "SIM NVME 1920GB".ljust(40)
        assert attrs["Logical Sector Size"] == "4 KB" and attrs["Raw size"] == "8.000 GB [0x200000 Sectors]"
        assert "WWID" in pol["Port Information"][0] and attrs["Max lane width"] == "4"
    if case == "bridged":
        assert attrs["Model Number"] == "SIMDISK 1TB     " and attrs["SN"] == "BRSER0011"
        assert pol["SasSataBridge Vendor"] == "BRDGVEND" and pol["SasSataBridge FW Version"].startswith("BFW1.02")


class PdReports(e2ecase.Case):
    @e2ecase.cases(CASES, key=lambda case: case)
    def test_report(self, case):
        text = render(case, "text")
        # The legend is printed under the drive table in text; JSON leaves legends out.
        assert "EID=Enclosure Device ID|Slt=Slot No|DID=Device ID|DG=DriveGroup\n" in text, case
        doc = json.loads(render(case, "json"))
        paths = {form: os.path.join(HERE, "golden", f"pd_{case}.{form}") for form in ("txt", "json")}
        self.golden(paths["txt"], text)
        if e2ecase.UPDATE_GOLDEN:
            with open(paths["json"], "w") as f:
                json.dump(doc, f, indent=1, sort_keys=False)
                f.write("\n")
        with open(paths["json"]) as f:
            self.expect(f"{case}: JSON output of {paths['json']}", json.load(f), doc)
        check_facts(case, doc)


if __name__ == "__main__":
    e2ecase.main()
