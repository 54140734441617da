"""The IT-family summary (/cN show) when the basic controller information cannot be fetched, through
the real binary: a driver page rule fails the manufacturing page 0 read of the summary on the IT and
on the IR3 adapter, and the command fails with that read's status, as /cN show all does."""

import json
import os
import sys
import e2ecase

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ir3"))
import it_e2e as base  # noqa: E402
import ir3_e2e as ir3  # noqa: E402
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

# The summary's own read of manufacturing page 0 is the second header request of that page:
# discovery reads it first.
def page0_rule(ioc):
    return {"pageType": 9, "pageNumber": 0, "action": 0, "after": 1, "count": 1, "ioc": ioc}


def driver(faults=()):
    d = ir3.two_adapter_host()
    d["faults"] = list(faults)
    return d


class SummaryStatus(base.HostCase):
    def run_on(self, d, *words):
        h = self.host(d)
        # No RAID-family controllers: the IT adapter is /c0, the IR3 adapter /c1.
        with open(h.raid, "w") as f:
            json.dump({"version": 2, "controllers": [], "faults": []}, f)
        result = h.run(*words)
        self.assertNotIn("ERROR: AddressSanitizer", result.stderr)
        self.assertNotIn("runtime error", result.stderr)
        return result

    def test_a_failed_basic_information_fetch_fails_the_summary(self):
        for name, ctrl, ioc in (("IT", "/c0", 0), ("IR3", "/c1", 1)):
            with self.subTest(name):
                result = self.run_on(driver([page0_rule(ioc)]), ctrl, "show", "J")
                self.assertNotEqual(0, result.code)
                c = result.json()["Controllers"][0]
                status = c["Command Status"]
                self.assertEqual("Failure", status["Status"])
                (row,) = status["Detailed Status"]
                self.assertEqual(("Failed", "Failed to get Ctrl info"), (row["Status"], row["ErrMsg"]))
                self.assertEqual(result.code, row["ErrCd"] & 0xFF)
                # The rows before the board's are there; the board's and later are not.
                data = c["Response Data"]
                self.assertIn("Product Name", data)
                self.assertNotIn("Board Name", data)

    def test_without_the_rule_the_summary_succeeds(self):
        for ctrl in ("/c0", "/c1"):
            with self.subTest(ctrl):
                result = self.run_on(driver(), ctrl, "show", "J")
                self.assertEqual(0, result.code, result.stdout)
                c = result.json()["Controllers"][0]
                self.assertEqual("Success", c["Command Status"]["Status"])
                self.assertIn("Board Name", c["Response Data"])

    def test_the_text_answer_says_failure_too(self):
        result = self.run_on(driver([page0_rule(0)]), "/c0", "show")
        self.assertNotEqual(0, result.code)
        self.assertIn("Status = Failure", result.stdout)


if __name__ == "__main__":
    e2ecase.main()
