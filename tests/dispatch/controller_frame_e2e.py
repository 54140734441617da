"""The check of each controller before its processor runs, the wording each controller's answer
takes, and the one JSON document of a run with a busy controller, through the real binary."""

import json
import e2ecase

from simhost import (BUSY, CFG_READ, CTRL_GET_INFO, DCMD, array, controller, drive, enclosure, fault, host, logical_drive,
                     run)

BUSY_TEXT = "At least one controller is busy, try after sometime"
INCOMPLETE = "Incomplete configuration data received"
PD_LIST = 0x02010000
LD_INFO = 0x03020000
LD_SET = 0x03040000
PROPERTIES_SET = 0x01020200
MAKE_SPARE = 0x04040000
LOCATE = 0x02070100

# Members that tell the time of the run, not the controller.
CLOCK = {"Current Controller Date/Time", "Current System Date/time", "System Time"}


def without_clock(value):
    if isinstance(value, dict):
        return {k: without_clock(v) for k, v in value.items() if k not in CLOCK}
    if isinstance(value, list):
        return [without_clock(v) for v in value]
    return value


def raid_controller(ctrl_id, oem_id=0, degraded=False, battery=True, **extra):
    """Four drives in enclosure 252: a RAID 5 over the first three (one of them missing when
    degraded) carrying VD 0, the fourth unconfigured; write policy changeable."""
    members = [ctrl_id * 10 + i for i in range(3)]
    drives = [drive(d, i, state="online") for i, d in enumerate(members)] + [drive(ctrl_id * 10 + 3, 3)]
    if degraded:
        drives = drives[1:]
        arrays = [array(0, members[1:], missing=1)]
    else:
        arrays = [array(0, members)]
    c = controller(ctrl_id, oem_id=oem_id, drives=drives, enclosures=[enclosure()], arrays=arrays,
                   logical_drives=[logical_drive(0, 0, primary=5, blocks=1953523712)], **extra)
    c["profile"]["infoBytes"] = {"1508": "02"}
    if battery:
        c["battery"] = {"type": 5, "temperature": 27, "status": 0, "chargePercent": 98}
    return c


def entries(test, result, what):
    """The "Controllers" entries of the run's one JSON document."""
    try:
        document = json.loads(result.stdout)
    except ValueError as e:
        test.fail("%s: standard output is not one JSON document (%s):\n%s" % (what, e, result.stdout[-2000:]))
    return document["Controllers"]


class WordingPerController(e2ecase.Case):
    """A run over controllers of OEM ids 0, 3 and 0: each answer in its own controller's words."""

    def mixed_host(self, faults=()):
        return host(raid_controller(0, degraded=True), raid_controller(1, oem_id=3), raid_controller(2, battery=False),
                    faults=faults)

    def test_each_entry_equals_its_controllers_own_answer(self):
        state = self.mixed_host()
        for words in (["show", "all"], ["show"]):
            with self.subTest(command=" ".join(words)):
                together = run(["/call"] + words + ["J"], state=state)
                self.assertEqual(0, together.code, together.stdout[-2000:])
                got = entries(self, together, "/call " + " ".join(words))
                self.assertEqual(3, len(got))
                for n in range(3):
                    alone = run(["/c%d" % n] + words + ["J"], state=state)
                    own = entries(self, alone, "/c%d" % n)
                    self.assertEqual(without_clock(own[0]), without_clock(got[n]), "controller %d" % n)
        # The wording differs between the controllers, so the comparison above means something.
        report = [e["Response Data"] for e in entries(self, run(["/call", "show", "all", "J"], state=state), "")]
        self.assertEqual([True, False, True], ["Drive Groups" in r for r in report])
        self.assertEqual([False, True, False], ["Arrays" in r for r in report])
        self.assertTrue("BBU_Info" in report[0])

    def test_the_firmware_status_text_is_the_controllers_own(self):
        # Every controller check fails with status 10, whose text differs between the two tables.
        state = self.mixed_host([fault(DCMD, opcode=CTRL_GET_INFO, status=10)])
        result = run(["/call", "show", "J"], state=state)
        got = [e["Command Status"]["Description"] for e in entries(self, result, "/call show")]
        self.assertEqual(["error adding physical disk", "error adding physical drive", "error adding physical disk"],
                         got)
        self.assertEqual(10, result.code)


class FrameSteps(e2ecase.Case):
    """What the check answers for a controller whose model cannot be had or refreshed."""

    def test_a_failed_refresh_is_the_controllers_answer(self):
        state = host(controller(0), controller(1), faults=[fault(DCMD, opcode=CFG_READ, ctrl=0, status=3)])
        result = run(["/call", "show", "eventloginfo", "J"], state=state)
        got = [e["Command Status"] for e in entries(self, result, "/call show eventloginfo")]
        self.assertEqual([(0, "Failure", "invalid arguments"), (1, "Success", "None")],
                         [(s["Controller"], s["Status"], s["Description"].strip()) for s in got])
        self.assertEqual(3, result.code)

    def test_a_controller_past_the_models_registry_is_refused(self):
        # The registry holds 32 models: the 33rd controller has none.
        result = run(["/call", "show", "eventloginfo", "J"], state=host(*[controller(i) for i in range(33)]))
        got = [e["Command Status"] for e in entries(self, result, "/call show eventloginfo")]
        self.assertEqual(["Success"] * 32 + ["Failure"], [s["Status"] for s in got])
        self.assertEqual("Adapter #32: Failed to get RM instance", got[32]["Description"])
        self.assertEqual(255, result.code)


class CompatibilityRefusals(e2ecase.Case):
    """A controller whose firmware asks for a newer application, or for a newer firmware, is refused
    before its processor runs; the other controllers of the run answer."""

    CASES = [
        ("forwardCompatibility", "Adapter #0: Please Update Application.\nFirmware Forward Compatibility Version:5\n"
                                 "Application Forward Compatibility Version:0"),
    ]

    def refusing_host(self, member):
        refusing = raid_controller(0)
        refusing["profile"][member] = 5
        return host(refusing, raid_controller(1))

    def test_under_json_the_refusal_is_the_controllers_entry(self):
        for member, message in self.CASES:
            with self.subTest(member=member):
                result = run(["/call", "show", "J"], state=self.refusing_host(member))
                got = entries(self, result, member)
                self.assertEqual(2, len(got))
                refused = got[0]["Command Status"]
                # One line: a blank for each line feed of the console's text.
                self.assertEqual((0, "Failure", message.replace("\n", " ")),
                                 (refused["Controller"], refused["Status"], refused["Description"]))
                self.assertNotIn("Response Data", got[0])
                self.assertEqual("Success", got[1]["Command Status"]["Status"])
                self.assertEqual("", result.stderr)
                self.assertEqual(255, result.code)

    def test_in_text_the_message_then_the_loops_status(self):
        for member, message in self.CASES:
            with self.subTest(member=member):
                result = run(["/c0", "show"], state=self.refusing_host(member))
                self.assertTrue(result.stdout.startswith(message + "\n"), result.stdout)
                self.assertIn("Description = " + INCOMPLETE, result.stdout)
                self.assertEqual(1, result.stdout.count("Status = "), result.stdout)
                self.assertEqual(255, result.code)


    def test_a_backward_version_alone_refuses_nothing(self):
        # The backward check reports the firmware's version and never sets its flag.
        for words in (["/call", "show", "J"], ["/c0", "show"]):
            with self.subTest(command=" ".join(words)):
                result = run(words, state=self.refusing_host("backwardCompatibility"))
                self.assertNotIn("Please Update Adapter Firmware", result.stdout)
                self.assertEqual(0, result.code, result.stdout)
                if words[-1] == "J":
                    got = entries(self, result, "backward")
                    self.assertEqual(["Success", "Success"], [e["Command Status"]["Status"] for e in got])


class BusyFirmware(e2ecase.Case):
    """A firmware that answers busy: one JSON document, one entry for the busy controller, the busy
    text its description and 250 the exit status."""

    # (command, busy opcode, the processor answered: its rows stay, ErrCd 250)
    CASES = [
        ("/c0 show", CTRL_GET_INFO, False),
        ("/c0 show", PD_LIST, False),
        ("/c0 show", LD_INFO, True),
        ("/c0/vall show", LD_INFO, True),
        ("/c0/v0 set wrcache=wt", LD_SET, True),
        ("/c0 set rebuildrate=30", PROPERTIES_SET, True),
        ("/c0/e252/s3 add hotsparedrive", MAKE_SPARE, True),
        ("/c0/e252/s3 start locate", LOCATE, True),
    ]

    def test_one_document_and_one_entry(self):
        for line, opcode, answered in self.CASES:
            with self.subTest(command=line, opcode="0x%08X" % opcode):
                state = host(raid_controller(0), faults=[fault(DCMD, opcode=opcode, status=BUSY)])
                result = run(line.split() + ["J"], state=state)
                self.assertTrue(any(p.get("fault") for p in result.packets()), "the busy answer was never asked")
                got = entries(self, result, line)
                self.assertEqual(1, len(got), result.stdout)
                status = got[0]["Command Status"]
                self.assertEqual((0, "Failure", BUSY_TEXT), (status.get("Controller"), status["Status"],
                                                             status["Description"]))
                rows = status.get("Detailed Status", [])
                self.assertEqual(answered, bool(rows) and all(row["ErrCd"] == 250 for row in rows), status)
                self.assertEqual(250, result.code)

    def test_in_text_one_status(self):
        state = host(raid_controller(0), faults=[fault(DCMD, opcode=PROPERTIES_SET, status=BUSY)])
        result = run(["/c0", "set", "rebuildrate=30"], state=state)
        self.assertEqual(1, result.stdout.count("Status = "), result.stdout)
        self.assertEqual(1, result.stdout.count(BUSY_TEXT), result.stdout)
        self.assertIn("Failed to set controller properties", result.stdout)
        self.assertEqual(250, result.code)

    def test_over_several_controllers_one_entry_each(self):
        # The first controller's processor meets the busy answer, the second one's check does.
        faults = [fault(DCMD, opcode=LD_INFO, ctrl=0, status=BUSY), fault(DCMD, opcode=CTRL_GET_INFO, ctrl=2,
                                                                           status=BUSY)]
        state = host(raid_controller(0), raid_controller(1), raid_controller(2), faults=faults)
        result = run(["/call", "show", "J"], state=state)
        got = [e["Command Status"] for e in entries(self, result, "/call show")]
        self.assertEqual(["Failure", "Success", "Failure"], [s["Status"] for s in got])
        self.assertEqual([BUSY_TEXT, BUSY_TEXT], [got[0]["Description"], got[2]["Description"]])
        self.assertIn("Detailed Status", got[0])
        self.assertNotIn("Detailed Status", got[2])
        self.assertEqual(250, result.code)


if __name__ == "__main__":
    e2ecase.main()
