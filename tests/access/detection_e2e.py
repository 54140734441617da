"""Detection, the OEM query and the library's failure paths, through the real binary."""

import json
import os

import e2ecase

from simhost import (BUSY, CTRL_GET_INFO, CTRL_INFO, CTRL_LIST, DCMD, EXIT, INIT, INVALID_CONTROLLER, OEM_INFO_GET,
                     controller, fault, host, run)

NOT_FOUND = "Controller %d not found"
EXIT_FAILED = "Failed to Exit From Quarrix VX Library."
BUSY_TEXT = "At least one controller is busy, try after sometime"


def command_status(result, entry=0):
    return result.json()["Controllers"][entry]["Command Status"]

EVENT_GET_INFO = 0x01040100


def checked_controllers(result):
    """Library ids of the controllers the command layer checked with the controller-info DCMD."""
    ids = [int(p["ctrl"]) for p in result.packets() if p.get("opcode") == "0x%08X" % CTRL_GET_INFO]
    return sorted(set(ids), key=ids.index)


def three_with_an_oem_2():
    return host(controller(10), controller(20, oem_id=2), controller(30))


class Numbering(e2ecase.Case):
    def test_accepted_controllers_are_numbered_in_library_order(self):
        first = run(["/c0", "show", "eventloginfo", "J"], state=three_with_an_oem_2())
        self.assertEqual(0, command_status(first)["Controller"])
        self.assertEqual([10], checked_controllers(first))

        second = run(["/c1", "show", "eventloginfo", "J"], state=three_with_an_oem_2())
        self.assertEqual(1, command_status(second)["Controller"])
        self.assertEqual([30], checked_controllers(second))
        # Every listed controller's information was read, and the OEM query went to each one.
        self.assertEqual(["10", "20", "30"], [p["ctrl"] for p in second.packets() if p["packet"] == "1.0"])

    def test_the_oem_edition_takes_only_the_controller_the_other_one_leaves_out(self):
        result = run(["/c0", "show", "eventloginfo", "J"], state=three_with_an_oem_2(), program="valtcli")
        self.assertEqual(0, command_status(result)["Controller"])
        self.assertEqual({20}, set(checked_controllers(result)))

    def test_a_number_past_the_accepted_ones_is_not_found(self):
        result = run(["/c2", "show", "eventloginfo"], state=three_with_an_oem_2())
        self.assertIn(NOT_FOUND % 2, result.stdout)
        self.assertNotEqual(0, result.code)
        self.assertEqual([], checked_controllers(result))

    def test_every_library_packet_of_a_run_in_order(self):
        result = run(["/c0", "show", "eventloginfo"], state=host(controller(7)))
        self.assertEqual(["0.0", "0.3", "1.0"] + ["6.3"] * 10 + ["0.9"], [p["packet"] for p in result.packets()])
        # The check: OEM query, information, the model's refresh (drive list, information, configuration,
        # system drive list) and the adapter's OEM id; then the processor's read.
        refresh = [0x02010000, 0x02010000, CTRL_GET_INFO, 0x04010000, 0x02010100, 0x02010100]
        self.assertEqual([OEM_INFO_GET, CTRL_GET_INFO] + refresh + [OEM_INFO_GET, EVENT_GET_INFO], result.dcmds())
        info = result.packets()[4]
        self.assertEqual("00000001:00000000:00000000", info["mbox"])  # the forced mailbox byte
        self.assertEqual("2464", info["len"])


class OemQuery(e2ecase.Case):
    def rule(self, status):
        return host(controller(10), controller(20),
                    faults=[fault(DCMD, opcode=OEM_INFO_GET, ctrl=10, status=status)])

    def test_a_failed_query_keeps_the_number_and_fails_the_controllers_commands(self):
        result = run(["/c0", "show", "eventloginfo", "J"], state=self.rule(4))
        self.assertEqual((0, "Failure"), tuple(command_status(result).get(k) for k in ("Controller", "Status")))
        self.assertEqual(4, result.code)
        self.assertEqual([], checked_controllers(result))
        self.assertIn("Controller 0: the OEM information read failed with status 4", result.stderr)
        # The next controller's number is uncertain: it fails with the same status, unchecked.
        result = run(["/c1", "show", "eventloginfo", "J"], state=self.rule(4))
        self.assertEqual((1, "Failure"), tuple(command_status(result).get(k) for k in ("Controller", "Status")))
        self.assertEqual(4, result.code)
        self.assertEqual([], checked_controllers(result))

    def test_251_keeps_the_controller(self):
        result = run(["/c0", "show", "eventloginfo", "J"], state=self.rule(251))
        self.assertEqual([10], checked_controllers(result))

    def test_busy_ends_the_run_before_any_processor(self):
        for status in (250, BUSY):  # the library's busy status arrives as 250
            with self.subTest(status=status):
                # Busy twice: the query and its once more.
                state = host(controller(10), faults=[fault(DCMD, opcode=OEM_INFO_GET, status=status, count=2)])
                result = run(["/c0", "show", "eventloginfo"], state=state)
                self.assertIn(BUSY_TEXT, result.stdout)
                self.assertNotEqual(0, result.code)
                self.assertEqual([], checked_controllers(result))
                # The run ends through the library's exit, which keeps the consumed count.
                self.assertEqual("0.9", result.packets()[-1]["packet"])
                self.assertEqual(0, result.state["faults"][0]["count"])


class ControllerList(e2ecase.Case):
    def test_no_controllers(self):
        result = run(["/c0", "show", "eventloginfo"], state=host())
        self.assertIn(NOT_FOUND % 0, result.stdout)
        self.assertNotEqual(0, result.code)
        self.assertEqual(["0.0", "0.3", "0.9"], [p["packet"] for p in result.packets()])

    def test_a_count_above_64_is_bounded(self):
        state = host(controller(10), controller(20), controller(30), faults=[fault(CTRL_LIST, list_count=70)])
        result = run(["/call", "show", "eventloginfo", "J"], state=state)
        infos = [p for p in result.packets() if p["packet"] == "1.0"]
        # The zero padding past the three real ids counts once; id 0 is unknown to the library.
        self.assertEqual(["10", "20", "30", "0"], [p["ctrl"] for p in infos])
        self.assertEqual(3, len(result.json()["Controllers"]))

    def test_controller_information_failure_skips_the_controller(self):
        state = host(controller(10), controller(20), faults=[fault(CTRL_INFO, ctrl=10, status=INVALID_CONTROLLER)])
        result = run(["/c0", "show", "eventloginfo", "J"], state=state)
        self.assertEqual([20], checked_controllers(result))
        self.assertNotIn("10", [p["ctrl"] for p in result.packets() if p.get("opcode")])


class ControllerInfoDcmd(e2ecase.Case):
    def test_a_failed_check_reports_the_firmware_status_text_of_the_controllers_wording(self):
        cases = [(0, 4, "check the configuration and retry"), (0, 9, "array index not valid"),
                 (3, 9, "span index not valid")]  # OEM id 3 switches to the OEM table
        for oem_id, status, text in cases:
            with self.subTest(oem_id=oem_id, status=status):
                state = host(controller(10, oem_id=oem_id), faults=[fault(DCMD, opcode=CTRL_GET_INFO, status=status)])
                result = run(["/c0", "show", "eventloginfo", "J"], state=state)
                self.assertEqual(text, command_status(result)["Description"])
                self.assertEqual("Failure", command_status(result)["Status"])
                self.assertEqual(status, result.code)


class LibraryLifecycle(e2ecase.Case):
    def test_exit_failure(self):
        result = run(["/c0", "show", "eventloginfo"], state=host(controller(10), faults=[fault(EXIT, status=5)]))
        self.assertIn(EXIT_FAILED, result.stdout)
        self.assertEqual(5, result.code)

    def test_an_init_failed_once_is_asked_again(self):
        result = run(["/c0", "show", "eventloginfo", "J"],
                     state=host(controller(10), faults=[fault(INIT, status=0x8001, count=1)]))
        self.assertEqual([10], checked_controllers(result))
        self.assertEqual(0, result.code)
        self.assertNotIn(EXIT_FAILED, result.stdout + result.stderr)
        # The consumed count persists.
        self.assertEqual(0, result.state["faults"][0]["count"])

    def test_an_init_failed_twice_fails_the_command_and_not_the_exit(self):
        result = run(["/c0", "show", "eventloginfo"], state=host(controller(10), faults=[fault(INIT, status=0x8001)]))
        self.assertIn("the controller numbers are uncertain: the RAID controllers' library failed to start with "
                      "status 0x8001", result.stdout)
        self.assertNotIn(EXIT_FAILED, result.stdout + result.stderr)
        self.assertEqual(255, result.code)
        self.assertEqual([], checked_controllers(result))

    def test_missing_library(self):
        result = run(["/c0", "show", "eventloginfo"], state=host(controller(10)), library="missing")
        self.assertIn("libquarrix.so", result.stderr)
        self.assertNotIn("libquarrix.so", result.stdout)
        self.assertIn(NOT_FOUND % 0, result.stdout)
        self.assertNotIn(EXIT_FAILED, result.stdout)
        self.assertNotEqual(0, result.code)
        self.assertEqual([], result.trace)

    def test_missing_library_json_stays_one_document(self):
        result = run(["/c0", "show", "eventloginfo", "J"], state=host(controller(10)), library="missing")
        status = json.loads(result.stdout)["Controllers"][0]["Command Status"]
        self.assertEqual(NOT_FOUND % 0, status["Description"])
        self.assertNotEqual(0, result.code)

    def test_missing_entry_point(self):
        result = run(["/c0", "show", "eventloginfo"], state=host(controller(10)), library="noentry")
        self.assertIn(NOT_FOUND % 0, result.stdout)
        # The library is loaded, so it is told to exit; without an entry point that answers 1.
        self.assertIn(EXIT_FAILED, result.stdout)
        self.assertEqual(1, result.code)
        self.assertEqual([], result.trace)


if __name__ == "__main__":
    e2ecase.main()
