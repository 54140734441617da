"""End-to-end: the IR3 adapter (/c3) when the driver cannot give its PCI configuration space. The
library looks for the PCI tool with "which" and runs it, in the console OS through popen, else
through the user world's VmkuserCompat_POpen; both go through the platform, and the simulated host
refuses both, so no process starts on this machine. Without its PCI information the adapter keeps
its number and fails with the read's status."""

import os
import sys

import e2ecase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "itadapters"))
import it_e2e as base  # noqa: E402
from builtin_hosts import builtin_2026_driver  # noqa: E402
from simhost import os_view  # noqa: E402

IR3_IOC = 1


def tool_host(in_cos, pci_refused=True):
    driver = builtin_2026_driver()
    driver["osView"] = os_view(in_cos=in_cos)
    if pci_refused:
        driver["faults"] = [{"request": "pci", "ioc": IR3_IOC}]
    return driver


def tools(run):
    return [line for line in run.trace if line.startswith("tool ")]


class PciTool(base.HostCase):
    @e2ecase.cases([("console OS", True, "popen"), ("user world", False, "VmkuserCompat_POpen")])
    def test_the_tool_is_asked_for_on_the_road_of_the_process(self, _, in_cos, road):
        driver = tool_host(in_cos)
        pci = next(a for a in driver["adapters"] if a["ioc"] == IR3_IOC)["pci"]
        run = self.host(driver).run("/c3", "show", "J")
        want = ["tool %s /bin/which pci-info refused" % road,
                "tool %s /usr/libexec/pci-info -b %d -s %d -f %d -c refused"
                % (road, pci["bus"], pci["device"], pci["function"])]
        self.assertEqual(want, tools(run)[:2], run.trace)
        # Every read of the space asks the same way.
        self.assertEqual(set(want), set(tools(run)))
        # 0x8017: the library could not read the space.
        self.assertEqual(0x17, run.code, run.stdout + run.stderr)
        status = base.status_of(run)
        self.assertEqual(("Failure", "the PCI information read of controller 3 failed with status 0x8017"),
                         (status["Status"], status["Description"]))

    def test_with_the_drivers_space_no_tool_is_asked_for(self):
        run = self.host(tool_host(True, pci_refused=False)).run("/c3", "show", "J")
        self.assertEqual(0, run.code, run.stdout + run.stderr)
        self.assertEqual([], tools(run))


if __name__ == "__main__":
    e2ecase.main()
