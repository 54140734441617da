"""End-to-end: the end of a run exits the IT library, then the IR3 library, then the RAID-family
library. Both simulated hosts write one trace file, so the order of their lines is the order of
the calls. The RAID host holds one controller (/c0), the driver host an IT adapter (/c1, handle 1
on the management road) and an IR3 adapter (/c2, handle 2). A run that ends early or with a failed
exit ends the same way, on the frozen built-in hosts (EarlyEnd). A reader that stops before the end
of a long answer (`| head -c1`, `| grep -q`) ends the answer, not the run: the run exits with the
status it has when its answer goes to a file, never by a signal, and its debug log is as long
(ClosedOutput)."""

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


# The frozen built-in hosts with their clock held: two runs from the same files do the same work.
HELD = simhost.without_schedules(builtin_hosts.builtin_2026_host())
HELD["simClock"] = {"step": 0}
HELD_DRIVER = builtin_hosts.builtin_2026_driver()
HELD_DRIVER["driver"]["sleepPerMille"] = 0


def run_read_by(words, reader):
    """Runs `words` in a folder of its own on the held hosts, standard output to a file (reader
    None) or a pipe that the program `reader` reads: (exit status, standard error, the debug log's
    lines)."""
    work = simhost.scratch_dir("rav_closed_")
    os.mkdir(os.path.join(work, simhost.IT_DEBUG_DIR))
    with open(os.path.join(work, simhost.IT_INI), "w") as f:
        f.write("DEBUGDIR=%s\n" % os.path.join(work, simhost.IT_DEBUG_DIR))
    env = dict(os.environ, QUARRIX_SIM_STATE=os.path.join(work, "state.json"),
               QXDRV_SIM_STATE=os.path.join(work, "driver.json"))
    env.setdefault("ASAN_OPTIONS", simhost.SUITE_ASAN_OPTIONS)
    env.pop("QUARRIX_SIM_TRACE", None)
    env.pop("QXDRV_SIM_TRACE", None)
    simhost.write_state(env["QUARRIX_SIM_STATE"], HELD)
    simhost.write_state(env["QXDRV_SIM_STATE"], HELD_DRIVER)
    command = [os.path.join(BIN, "ravcli")] + words.split()
    if reader is None:
        with open(os.path.join(work, "answer.txt"), "w") as out:
            p = subprocess.run(command, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=out,
                               stderr=subprocess.PIPE, text=True, timeout=120)
        code, err = p.returncode, p.stderr
    else:
        taker = subprocess.Popen(reader, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        p = subprocess.Popen(command, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=taker.stdin,
                             stderr=subprocess.PIPE, text=True)
        taker.stdin.close()
        err = p.communicate(timeout=120)[1]
        taker.wait(timeout=120)
        code = p.returncode
    with open(os.path.join(work, "ravcli.log")) as f:
        return code, err, len(f.read().splitlines())


class ClosedOutput(e2ecase.Case):
    # (words, the reader); each answer is longer than the pipe and the reader's first read hold
    @e2ecase.cases([
        ("/call show all J", ["head", "-c1"]),
        ("/call show all", ["head", "-c1"]),
        ("/c0/eall/sall show all J", ["head", "-c1"]),
        ("/call/eall/sall show all", ["grep", "-q", "CLI Version"]),
    ], key=lambda row: "%s | %s" % (row[0], row[1][0]))
    def test_a_reader_that_stops_early_ends_the_answer_not_the_run(self, words, reader):
        code, err, lines = run_read_by(words, reader)
        whole = run_read_by(words, None)
        self.check("no sanitizer report", not simhost.sanitizer_report(err), err)
        self.expect("the exit status and standard error of the run to a file", (code, err), whole[:2])
        self.expect("the debug log whole", lines, whole[2])


if __name__ == "__main__":
    e2ecase.main()
