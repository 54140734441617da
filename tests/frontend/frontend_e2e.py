#!/usr/bin/env python3
"""End-to-end front-end tests: the real binaries' syntax errors, controller expansion
failures (text and JSON), output redirection, the edition's log and masked logging."""
import json
import os
import subprocess
import tempfile

import e2ecase

import simhost
from classic_hosts import classic_env

# No case here reads a trace: the runs write none.
simhost.TRACED = False

BIN = os.environ.get("RAV_BIN", "build/bin")


def run(program, *words, cwd=None):
    env = dict(os.environ, ASAN_OPTIONS=simhost.asan_options("detect_leaks=1"), **(classic_env(cwd) if cwd else {}))
    done = simhost.finished_process(subprocess.run([os.path.join(BIN, program), *words], cwd=cwd, env=env,
                                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60))
    return done.returncode, done.stdout.decode("utf-8", "replace")


class FrontEnd(e2ecase.Case):
    shards = 4

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.cwd = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def test_syntax_error_message(self):
        _, out = run("ravcli", "/c", cwd=self.cwd)
        self.assertTrue(out.startswith(
            "\nsyntax error, unexpected $end, expecting TOKEN_NUMBER or TOKEN_RANGE_OF_NUMBERS\n\n"), out)

    def test_range_message(self):
        _, out = run("ravcli", "/c0-300", "show", cwd=self.cwd)
        self.assertTrue(out.startswith("\nInvalid object range or count\n\n"), out)

    def test_largest_enclosure_range_runs_through(self):
        # 65,535 enclosure options are the most a path may carry; one more is refused by count.
        _, out = run("ravcli", "/c0/e0-65535", "show", cwd=self.cwd)
        self.assertTrue(out.startswith("\nInvalid object range or count \n\n"), out[:200])
        host = simhost.host(simhost.controller(0))
        result = simhost.run(["/c0/e0-65534", "show", "J"], state=host)
        self.assertIn("Controllers", json.loads(result.stdout))

    def test_controller_not_found_json(self):
        code, out = run("ravcli", "/c251", "show", "J", cwd=self.cwd)
        doc = json.loads(out)
        status = doc["Controllers"][0]["Command Status"]
        self.assertEqual(status["Description"], "Controller 251 not found ")
        self.assertEqual(status["Status"], "Failure")
        self.assertEqual(status["Controller"], 251)
        self.assertEqual(status["CLI Version"], "007.1705.0000.0000 Mar 31, 2021")
        self.assertNotEqual(code, 0)

    def test_controller_list_gives_one_copy_per_controller_in_order(self):
        host = simhost.host(simhost.controller(0), simhost.controller(1), simhost.controller(2))
        result = simhost.run(["/c2,0", "show", "J"], state=host)
        entries = json.loads(result.stdout)["Controllers"]
        self.assertEqual([e["Command Status"]["Controller"] for e in entries], [2, 0])

    def test_refused_and_served_controllers_share_one_document(self):
        host = simhost.host(simhost.controller(0), simhost.controller(1))
        for words in (["/c0,251", "show", "J"], ["/c251,0,1", "show", "J"]):
            result = simhost.run(words, state=host)
            entries = json.loads(result.stdout)["Controllers"]
            served = sorted(e["Command Status"]["Controller"] for e in entries)
            self.assertEqual(served, sorted(int(n) for n in words[0][2:].split(",")), result.stdout)
            self.assertNotEqual(result.code, 0)

    def test_all_controllers(self):
        host = simhost.host(simhost.controller(0), simhost.controller(1))
        result = simhost.run(["/call", "show", "J"], state=host)
        entries = json.loads(result.stdout)["Controllers"]
        self.assertEqual([e["Command Status"]["Controller"] for e in entries], [0, 1])

    def test_controller_255_has_no_controller_member(self):
        code, out = run("ravcli", "/c255", "show", "J", cwd=self.cwd)
        status = json.loads(out)["Controllers"][0]["Command Status"]
        self.assertNotIn("Controller", status)
        self.assertEqual(status["Description"], "Controller 255 not found ")
        self.assertNotEqual(code, 0)

    def test_logfile_sends_output_to_the_file(self):
        path = os.path.join(self.cwd, "out.txt")
        _, out = run("ravcli", "/c251", "show", "logfile=" + path, cwd=self.cwd)
        self.assertNotIn("Status", out)
        with open(path) as f:
            self.assertIn("Controller 251 not found", f.read())

    def test_command_line_is_logged_with_keys_masked(self):
        run("ravcli", "/c0", "set", "securitykey=Sekret42!", "passphrase=Phr4se", cwd=self.cwd)
        with open(os.path.join(self.cwd, "ravcli.log")) as f:
            log = f.read()
        self.assertIn("CtMain::main processing for command=/ c 0 set securitykey=", log)
        self.assertNotIn("Sekret42", log)
        self.assertNotIn("Phr4se", log)

    def test_nolog_writes_no_debug_log(self):
        run("ravcli", "/c251", "show", "nolog", cwd=self.cwd)
        self.assertFalse(os.path.exists(os.path.join(self.cwd, "ravcli.log")))

    def test_old_style_command_is_refused(self):
        code, out = run("ravcli", "-AdpAllInfo", "-aALL", cwd=self.cwd)
        self.assertIn("Status = Failure\nDescription = Deprecated command. Please use the new syntax.", out)
        self.assertNotIn("Controller =", out)
        self.assertEqual(code, 1)

    def test_version_words(self):
        for words in (["v"], ["-V"], ["version"]):
            code, out = run("ravcli", *words, cwd=self.cwd)
            self.assertIn("Ver 007.1705.0000.0000", out, words)
            self.assertEqual(code, 0, words)

    def test_valtcli_edition_keeps_its_log_off(self):
        run("valtcli", "/c251", "show", cwd=self.cwd)
        self.assertFalse(os.path.exists(os.path.join(self.cwd, "ravcli.log")))
        self.assertFalse(os.path.exists(os.path.join(self.cwd, "valtcli.log")))


if __name__ == "__main__":
    e2ecase.main()
