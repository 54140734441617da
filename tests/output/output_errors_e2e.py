#!/usr/bin/env python3
"""Output that cannot be written fails the run: standard output on a full device, and an output
file (logfile=) that cannot be opened or written."""
import os
import resource
import signal
import subprocess
import tempfile

import e2ecase
import simhost

from classic_hosts import classic_env

# No case here reads a trace: the runs write none.
simhost.TRACED = False

BIN = os.path.abspath(os.environ.get("RAV_BIN", "build/bin"))


class OutputErrors(e2ecase.Case):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.cwd = self.tmp.name
        os.mkdir(os.path.join(self.cwd, "folder"))

    def tearDown(self):
        self.tmp.cleanup()

    def ravcli(self, words, stdout=subprocess.PIPE, file_limit=None):
        env = dict(os.environ, ASAN_OPTIONS=simhost.asan_options("detect_leaks=0"), **classic_env(self.cwd))

        def limit_files():
            # A file-size limit stands in for a full file system: writes past it fail with EFBIG.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_limit, file_limit))

        done = simhost.finished_process(subprocess.run([os.path.join(BIN, "ravcli")] + words + ["nolog"], cwd=self.cwd, env=env,
                                                       stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE, timeout=60,
                                                       preexec_fn=limit_files if file_limit else None))
        self.stdout = done.stdout.decode("utf-8", "replace") if done.stdout is not None else ""
        return done.returncode, done.stderr.decode("utf-8", "replace")

    def test_lost_output_fails_the_run_with_one_line_on_standard_error(self):
        cases = [
            (["version"], "/dev/full", "standard output"),
            (["help"], "/dev/full", "standard output"),
            (["version", "logfile=/nonexistent/x"], None, "/nonexistent/x"),
            (["help", "logfile=folder"], None, "folder"),
            (["help", "logfile=/dev/full"], None, "/dev/full"),
        ]
        for words, redirect, target in cases:
            if redirect:
                with open(redirect, "w") as out:
                    code, err = self.ravcli(words, stdout=out)
            else:
                code, err = self.ravcli(words)
            self.assertNotEqual(code, 0, words)
            self.assertEqual(err.count("\n"), 1, (words, err))
            self.assertTrue(err.startswith("The output could not be written to %s" % target), (words, err))

    def test_a_log_copy_that_cannot_be_opened_names_the_file_and_the_reason(self):
        os.symlink("target.txt", os.path.join(self.cwd, "link.log"))
        with open(os.path.join(self.cwd, "victim"), "w") as f:
            f.write("keep\n")
        os.symlink("victim", os.path.join(self.cwd, "victim.log"))
        os.mkfifo(os.path.join(self.cwd, "fifo.log"))
        cases = [
            ("link.log", "not a regular file"),
            # A link to a file that exists, a folder, a FIFO (never waited on) and a device.
            ("victim.log", "not a regular file"),
            ("folder", "not a regular file"),
            ("fifo.log", "not a regular file"),
            ("/dev/null", "not a regular file"),
            ("nodir/x.log", "the folder nodir does not exist (No such file or directory)"),
            # A folder that takes no new file, also from root.
            ("/sys/x.log", "Permission denied"),
        ]
        for name, reason in cases:
            with self.subTest(name=name):
                code, err = self.ravcli(["/c0", "show", "logfile=" + name])
                self.assertNotEqual(0, code)
                self.assertIn("Description = Could not generate log file", self.stdout)
                self.assertEqual(["The output could not be written to %s: %s" % (name, reason)], err.splitlines())
        self.assertEqual(["fifo.log", "folder", "link.log", "qxdrvsim.json", "simhost.json", "victim", "victim.log"],
                         sorted(n for n in os.listdir(self.cwd) if not n.endswith(".lock")))
        with open(os.path.join(self.cwd, "victim")) as f:
            self.assertEqual("keep\n", f.read())
        self.assertEqual([], os.listdir(os.path.join(self.cwd, "folder")))

    def test_a_new_log_copy_gets_0666_less_the_umask(self):
        umask = os.umask(0o027)
        try:
            code, err = self.ravcli(["help", "logfile=new.log"])
        finally:
            os.umask(umask)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(0o640, os.stat(os.path.join(self.cwd, "new.log")).st_mode & 0o777)

    def test_a_full_file_system_fails_the_run(self):
        code, err = self.ravcli(["help", "logfile=out.txt"], file_limit=4096)
        self.assertNotEqual(code, 0)
        self.assertTrue(err.startswith("The output could not be written to out.txt: File too large"), err)
        with open(os.path.join(self.cwd, "full.txt"), "w") as out:
            code, err = self.ravcli(["help"], stdout=out, file_limit=4096)
        self.assertNotEqual(code, 0)
        self.assertTrue(err.startswith("The output could not be written to standard output"), err)

    def test_written_output_keeps_success(self):
        code, err = self.ravcli(["help", "logfile=out.txt"])
        self.assertEqual((code, err), (0, ""))
        with open(os.path.join(self.cwd, "out.txt")) as f:
            self.assertIn("show", f.read())
        with open(os.devnull, "w") as out:
            self.assertEqual(self.ravcli(["version"], stdout=out), (0, ""))


if __name__ == "__main__":
    e2ecase.main()
