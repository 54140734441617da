"""Golden output of the text-table and JSON writers over fixture answer trees.

Runs the output_render helper (the real writers and sink) and compares its text
with the expected layout; every JSON output is parsed with Python's json module.
"""
import json
import os
import subprocess

import e2ecase
import simhost
from e2ecase import expect

# No case here reads a trace: the runs write none.
simhost.TRACED = False

BIN = os.environ.get("RAV_BIN", "")
ENV = dict(os.environ, ASAN_OPTIONS=simhost.asan_options("detect_leaks=1"))


def render(fixture, fmt, controllers=1):
    out = simhost.finished_process(subprocess.run([os.path.join(BIN, "output_render"), fixture, fmt, str(controllers)],
                                                  capture_output=True, env=ENV, check=True))
    return out.stdout, out.stderr


def lines(*rows):
    return ("\n".join(rows) + "\n").encode("latin-1")


TEXT = {
    "basics": lines(
        "", "Basics :", "======", "", "-------", "A Name ", "-------", "1 x    ", "-------", ""),
    "drives": lines(
        "CLI Version = 1.2.3.4 Jan 01, 2026",
        "Controller = 0",
        "Status Code = 255",
        "Status = Success",
        "Description = None",
        "",
        "",
        "Drive Information :",
        "=================",
        "",
        "----------------------------",
        " ID State     Size     Mask ",
        "----------------------------",
        "  0 Onln  1.000 TB 0   0xFF ",
        " 50 UGood 3.637 TB 0   0xFF ",
        "100 Offln 3.637 TB -   0xFF ",
        "----------------------------",
        "",
        "Legend: Onln=Online",
        "UGood=Unconfigured Good",
        "Note = ",
        "a" * 48,
        "b" * 48,
        "cdef",
        "Ctl Model    Temp ",
        "------------------",
        "  0 VX-9400 41.50 ",
        "Ready = true",
        ""),
    "groups": lines(
        "", "Words :", "=====", "", "",
        "", "Groups :", "======", "",
        "--------------------",
        "DG PDs       Name   ",
        "--------------------",
        " 0 <PDs 0>   first  ",
        " 1 <PDs 1>   second ",
        "--------------------",
        "", "<PDs 0>:", "=======", "",
        "--------------", "EID:Slt SIZES ", "--------------",
        "8:0       100 ", "8:1       101 ", "--------------",
        "", "<PDs 1>:", "=======", "",
        "--------------", "EID:Slt SIZES ", "--------------",
        "8:2       100 ", "8:3       101 ", "--------------",
        "",
        "", "OnlyInfo :", "========", ""),
    "strings": lines(
        "Plain = tab\\x09here \"quoted\" back\\slash",
        "Controls = a\\x01z\\x1F\\x7F\\x00end",
        "Bytes = caf\xc3\xa9 \xff\xfe bad \xe2\x82",
        "Name \"quoted\" = 255",
        "Huge = -1",
        "Ratio = 0.12",
        "", "Empty :", "=====", "",
        "", "None :", "====", "",
        "Null = null",
        "never in JSON",
        "", "OnlyLegacy :", "==========", "legacy only", ""),
}


class TextLayout(e2ecase.Case):
    def test_text_of_each_fixture(self):
        for fixture, want in TEXT.items():
            got, err = render(fixture, "text")
            expect("text " + fixture, got, want)
            expect("text stderr " + fixture, err, b"")


class Json(e2ecase.Case):
    def test_json_envelope_and_strings(self):
        # JSON: one and several controllers; the envelope's exact frame and parsed content.
        for count in (1, 3):
            raw, err = render("drives", "json", count)
            expect("json stderr", err, b"")
            doc = json.loads(raw.decode("utf-8"))
            entries = doc["Controllers"]
            expect("entries", len(entries), count)
            for i, entry in enumerate(entries):
                expect("keys", list(entry), ["Command Status", "Response Data"])
                status = entry["Command Status"]
                expect("controller", status["Controller"], i)
                expect("negative as 255", status["Status Code"], 255)
                expect("object information kept", status["Object Information"], "hidden in text")
                data = entry["Response Data"]
                expect("no legacy or table markers", sorted(data),
                       sorted(["Drive Information", "Note", "Ctl", "Model", "Temp", "Ready"]))
                expect("amp dropped", data["Drive Information"][2]["DG"], "-")
                expect("double", data["Temp"], 41.5)
                expect("hex is decimal", data["Drive Information"][0]["Mask"], 255)
            text = raw.decode()
            expect("opening", text.startswith('{\n"Controllers":[\n{\n\t"Command Status" : {'), True)
            expect("closing", text.endswith("\n}\n]\n}\n"), True)
            expect("separators", text.count("\n},\n{\n"), count - 1)

        raw, err = render("strings", "json")
        expect("strings stderr", err, b"")
        doc = json.loads(raw.decode("utf-8"))["Controllers"][0]
        expect("escapes", doc["Plain"], 'tab\there "quoted" back\\slash')
        expect("control bytes", doc["Controls"], "a\x01z\x1f\x7f\x00end")
        expect("stray bytes", doc["Bytes"], "caf\u00e9 \u00ff\u00fe bad \u00e2\u0082")
        expect("escaped name", doc['Name "quoted"'], 255)
        expect("empty containers", (doc["Empty"], doc["None"], doc["Null"]), ({}, [], None))
        expect("legacy-only object", doc["OnlyLegacy"], {})
        expect("raw tab escape", b'"tab\\there \\"quoted\\" back\\\\slash"' in raw, True)
        expect("legacy-only raw", b'"OnlyLegacy" : {\n\t}' in raw, True)


if __name__ == "__main__":
    e2ecase.main()
