"""End-to-end: the IR3 library registers itself for its adapters' events when the program starts and
ends its threads with the run, through the real binary on the simulated driver host."""

import os
import sys

import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ir3_e2e as ir3  # noqa: E402

# The IR3 library's event calls on the control device: query, enable, report.
EVENT_CALLS = ("0xc0204c15 query", "0xc01c4c16 enable", "0xc0d44c17 report")


def event_calls(result):
    return [call for line in result.trace for call in EVENT_CALLS if call in line]


class OwnRegistration(ir3.Ir3Case):
    def test_a_run_registers_the_ir3_adapter_for_events_once_and_ends_cleanly(self):
        h = self.host(ir3.two_adapter_host(management=False, drives=2))
        # The fixture's adapter starts with its events off; the driver keeps them on afterwards.
        for words, calls in ((("/c3", "show", "J"), list(EVENT_CALLS)),
                             (("/call", "show", "J"), [EVENT_CALLS[0], EVENT_CALLS[2]])):
            with self.subTest(words=words):
                result = h.run(*words)
                self.assertEqual(0, result.code, result.stdout + result.stderr)
                statuses = [c["Command Status"]["Status"] for c in result.json()["Controllers"]]
                self.assertTrue(statuses and all(s == "Success" for s in statuses), statuses)
                self.assertEqual(calls, event_calls(result))
                self.assertEqual("", result.stderr)

    def test_without_an_ir3_adapter_the_library_registers_nothing(self):
        result = self.host(ir3.base.driver_host(management=False)).run("/call", "show", "J")
        self.assertEqual(0, result.code, result.stdout + result.stderr)
        self.assertEqual([], event_calls(result))


if __name__ == "__main__":
    e2ecase.main()
