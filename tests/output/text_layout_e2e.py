"""End-to-end: the text form of answers whose rows carry different members, texts that carry
control bytes, and drive lists that name a drive twice, through the real binary on fixture hosts."""

import json
import os
import e2ecase

import simhost as sh

CTRL_TIME_GET = 0x01080101
PD_STATE_SET = 0x02030100
ESC_NAME = "V\x1b[2J\rX\x7f"


def raw_controls(text):
    """The control bytes of a text answer other than its line breaks."""
    return sorted({hex(ord(c)) for c in text if (ord(c) < 0x20 and c != "\n") or ord(c) == 0x7F})


def table_after(text, heading):
    """The lines of the first table printed after the heading line: from its first rule line
    to its last, both included."""
    lines = text.split("\n")
    at = lines.index(heading)
    start = next(i for i in range(at, len(lines)) if lines[i].startswith("-"))
    end = next(i for i in range(start + 3, len(lines)) if lines[i].startswith("-"))
    return lines[start:end + 1]


def texts(doc):
    """Every text value of a JSON document."""
    if isinstance(doc, dict):
        return [t for v in doc.values() for t in texts(v)]
    if isinstance(doc, list):
        return [t for v in doc for t in texts(v)]
    return [doc] if isinstance(doc, str) else []


# The controller's entry of a J run (the harness's one JSON helper).
answer = e2ecase.answer


def enclosure_host():
    """An SES enclosure with two drives and a backplane whose rows carry the bay count and no
    product texts."""
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=8, sasAddress=0x500605B00000ABFF, powerSupplies=1),
                                     sh.enclosure(20, slots=4, sasAddress=0x50000000000020FF, type=4, subtype=1,
                                                  bays=8, name="SmartBP", position=2)],
                      drives=[sh.drive(10, 0), sh.drive(11, 1)])
    c["profile"]["capabilities"].append("supportExtEnclosure")
    return sh.host(c)


RULE = "-" * 99
TIME_PERF_PERSONALITY = [
    RULE,
    "Ctrl Status Ctrl_Prop           Value                                   ErrMsg               ErrCd ",
    RULE,
    "   0 Failed Time                -                                       CTRL_TIME_GET failed     3 ",
    "            Perf Mode           FW doesn't support Perf Tuning                                     ",
    "            Current Personality Controller does not support personality                            ",
    RULE,
]

ENCLOSURES = [
    "-" * 85,
    "EID State Slots PD PS Fans TSs Alms SIM Port#       ProdID     VendorSpecific SlotBP ",
    "-" * 85,
    "252 OK        8  2  1    0   0    0   0 Unavailable VirtualSES                       ",
    " 20 OK        8  0  0    0   0    0   0 Unavailable                                4 ",
    "-" * 85,
]


class TableColumns(e2ecase.Case):
    def test_rows_with_other_members_print_each_cell_under_its_own_heading(self):
        cases = [
            ("status rows of failed and unsupported properties", ["/c0", "show", "time", "perfmode", "personality"],
             sh.host(sh.controller(0), faults=[sh.fault(sh.DCMD, status=3, opcode=CTRL_TIME_GET)]),
             "Detailed Status :", TIME_PERF_PERSONALITY),
            ("an enclosure list with a backplane row", ["/c0/eall", "show"], enclosure_host(), "Properties :",
             ENCLOSURES),
        ]
        for what, words, state, heading, table in cases:
            with self.subTest(what):
                text = sh.run(words, state=state)
                js = sh.run(words + ["J"], state=state)
                js.line_ends_expected = True  # the name's carriage return, as the firmware gives it
                self.assertEqual(js.code, text.code)
                self.assertEqual(js.code != 0, answer(js)["Command Status"]["Status"] == "Failure")
                self.assertEqual(table, table_after(text.stdout, heading))


class ControlCharacters(e2ecase.Case):
    def test_a_name_with_control_bytes_prints_them_as_hex_escapes_in_text_and_unchanged_in_json(self):
        state = sh.host(sh.controller(
            0, enclosures=[sh.enclosure()], drives=[sh.drive(10, 0, state="online"), sh.drive(11, 1, state="online")],
            arrays=[sh.array(0, [10, 11])], logical_drives=[sh.logical_drive(0, 0, name=ESC_NAME)]))
        for words in (["/c0/v0", "show"], ["/c0/v0", "show", "all"], ["/c0", "show"]):
            with self.subTest(" ".join(words)):
                text = sh.run(words, state=state)
                self.assertEqual(0, text.code, text.stdout + text.stderr)
                self.assertEqual([], raw_controls(text.stdout))
                self.assertIn(" V\\x1B[2J\\x0DX\\x7F ", text.stdout)
                js = sh.run(words + ["J"], state=state)
                js.line_ends_expected = True  # the name's carriage return, as the firmware gives it
                self.assertEqual(0, js.code)
                self.assertIn(ESC_NAME, texts(json.loads(js.stdout)))


class DriveNamedTwice(e2ecase.Case):
    def host(self):
        return sh.host(sh.controller(
            0, enclosures=[sh.enclosure()],
            drives=[sh.drive(10, 0, state="online"), sh.drive(11, 1, state="online"), sh.drive(12, 2, state="online")],
            arrays=[sh.array(0, [10, 11, 12])], logical_drives=[sh.logical_drive(0, 0, primary=5)]))

    def test_a_drive_named_twice_is_acted_on_once(self):
        cases = [
            ("/c0/e252/s0,0", [10]),
            ("/c0/e252/s0,1,0", [10, 11]),
            ("/c0/e252,252/s1", [11]),
        ]
        for path, changed in cases:
            with self.subTest(path):
                run = sh.run([path, "set", "offline", "J"], state=self.host())
                status = answer(run)["Command Status"]
                self.assertEqual("Success", status["Status"], run.stdout)
                self.assertEqual(0, run.code)
                self.assertEqual(len(changed), run.dcmds().count(PD_STATE_SET))
                states = {d["deviceId"]: d["state"] for d in run.state["controllers"][0]["drives"]}
                self.assertEqual(changed, sorted(i for i, s in states.items() if s == "offline"))

    def test_a_missing_slot_named_twice_gives_one_row(self):
        run = sh.run(["/c0/e252/s7,7", "show", "J"], state=self.host())
        rows = answer(run)["Command Status"]["Detailed Status"]
        self.assertEqual([{"Drive": "/c0/e252/s7", "Status": "Failure", "ErrCd": 255, "ErrMsg": "Drive not found"}],
                         rows)


if __name__ == "__main__":
    e2ecase.main()
