"""End-to-end: the end of a run exits the IT library, then the IR3 library, then the RAID-family
library. Both simulated hosts write one trace file, so the order of their lines is the order of
the calls. The RAID host holds one controller (/c0), the driver host an IT adapter (/c1, handle 1
on the management road) and an IR3 adapter (/c2, handle 2). A run that ends early or with a failed
exit ends the same way, on the frozen built-in hosts (EarlyEnd)."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import builtin_hosts
import e2ecase
import simhost

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "itadapters"))
sys.path.insert(0, os.path.join(HERE, "..", "ir3"))
import ir3_e2e  # noqa: E402
from simhost import controller, fault, host  # noqa: E402

BIN = os.environ["RAV_BIN"]


class RunEnd(e2ecase.Case):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rav_runend_")
        self.trace = os.path.join(self.dir, "trace.txt")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_with(self, raid_faults=(), *words):
        raid = os.path.join(self.dir, "raid.json")
        driver = os.path.join(self.dir, "driver.json")
        with open(raid, "w") as f:
            json.dump(host(controller(0), faults=raid_faults), f)
        with open(driver, "w") as f:
            json.dump(ir3_e2e.two_adapter_host(), f)
        if os.path.exists(self.trace):
            os.remove(self.trace)
        env = dict(os.environ, QUARRIX_SIM_STATE=raid, QXDRV_SIM_STATE=driver, QUARRIX_SIM_TRACE=self.trace,
                   QXDRV_SIM_TRACE=self.trace, ASAN_OPTIONS=simhost.asan_options("detect_leaks=1"))
        p = simhost.finished_process(subprocess.run([os.path.join(BIN, "ravcli")] + list(words or ("show", "J")), cwd=self.dir, env=env,
                                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120))
        with open(self.trace) as f:
            lines = [line.rstrip("\n") for line in f]
        return p, lines

    def position(self, lines, prefix):
        found = [i for i, line in enumerate(lines) if line.startswith(prefix)]
        self.assertEqual(len(found), 1, "%s in\n%s" % (prefix, "\n".join(lines[-20:])))
        return found[0]

    def test_the_adapter_libraries_exit_before_the_raid_family_library(self):
        p, lines = self.run_with((), "/call", "show", "J")
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        controllers = json.loads(p.stdout)["Controllers"]
        self.assertEqual([c["Command Status"]["Controller"] for c in controllers], [0, 1, 2])
        it = self.position(lines, "mgmt destroy 1")
        ir3 = self.position(lines, "mgmt destroy 2")
        raid = self.position(lines, "0.9 ")
        self.assertLess(it, ir3)
        self.assertLess(ir3, raid)

    def test_a_failing_raid_family_exit_is_the_run_result_after_the_adapters_left(self):
        p, lines = self.run_with([fault((0, 9), status=0x8046)], "/c0", "show", "J")
        self.assertEqual(p.returncode, 0x46, p.stdout + p.stderr)
        self.assertIn("Failed to Exit From Quarrix VX Library.", p.stderr)
        json.loads(p.stdout)
        self.assertLess(self.position(lines, "mgmt destroy 2"), self.position(lines, "0.9 "))


class EarlyEnd(e2ecase.Case):
    def test_a_controller_busy_when_numbered_ends_through_the_libraries_exit(self):
        driver = builtin_hosts.builtin_2026_driver()
        driver["driver"]["sleepPerMille"] = 0
        driver["faults"] = [{"request": "mpi", "ioc": 0, "errno": 11}]
        r = simhost.run(["/c2", "show", "J"], driver=driver)
        self.assertEqual(r.code, 255, r.stdout + r.stderr)
        self.assertEqual([c["Command Status"]["Description"] for c in r.json()["Controllers"]],
                         ["At least one controller is busy, try after sometime"])
        # The state is written at the library's exit: no line about a write refused.
        self.assertEqual(r.stderr, "Controller 2 answered busy when it was numbered\n")
        self.assertEqual(r.trace[-1], "0.9 ctrl=0 status=0x0")

    def test_a_failed_library_exit_keeps_what_the_run_did(self):
        path = os.path.join(simhost.scratch_dir("rav_runend_"), "state.json")
        state = builtin_hosts.builtin_2026_host()
        state["faults"] = [{"type": 0, "cmd": 9, "status": 1, "count": 1}]
        r = simhost.run(["/c0/v0", "set", "name=zz", "J"], state=state, state_path=path)
        self.assertEqual(r.code, 1, r.stdout + r.stderr)
        self.assertEqual([c["Command Status"]["Status"] for c in r.json()["Controllers"]], ["Success"])
        self.assertEqual(r.stderr, e2ecase.LIBRARY_EXIT_FAILED + "\n")
        # The rule is spent: the next run exits the library.
        self.assertEqual([rule["count"] for rule in r.state["faults"]], [0])
        again = simhost.run(["/c0/v0", "show", "J"], state_path=path)
        self.assertEqual((again.code, again.stderr), (0, ""), again.stdout)
        vds = again.json()["Controllers"][0]["Response Data"]["Virtual Drives"]
        self.assertEqual([vd["Name"] for vd in vds], ["zz"])


if __name__ == "__main__":
    e2ecase.main()
