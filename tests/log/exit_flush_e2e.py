"""Buffered debug-log and console-copy text reaches its files when the process ends,
normally and on the allocation-failure exit."""
import os
import subprocess
import tempfile

import e2ecase
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False


class ExitFlush(e2ecase.Case):
    @e2ecase.cases([("normal", 0), ("oom", 1)])
    def test_files_complete_at_exit(self, mode, code):
        probe = os.path.join(os.environ["RAV_BIN"], "exit_probe")
        env = dict(os.environ, ASAN_OPTIONS=simhost.asan_options("detect_leaks=1:allocator_may_return_null=1"))
        with tempfile.TemporaryDirectory() as d:
            out = simhost.finished_process(subprocess.run([probe, mode], cwd=d, env=env, capture_output=True))
            self.assertEqual(code, out.returncode, "%s: stderr %r" % (mode, out.stderr[-500:]))
            want_out = b"console text\n" + (b"Not enough memory to continue.\n\n" if mode == "oom" else b"")
            self.expect(mode + ": stdout", out.stdout, want_out)
            with open(os.path.join(d, "ravcli.log"), "rb") as f:
                self.check(mode + ": debug-log line kept", b" : probe line\n" in f.read())
            with open(os.path.join(d, "copy.log"), "rb") as f:
                self.expect(mode + ": console copy kept", f.read(), b"console text\n")

    def test_the_file_service_outlives_the_static_objects(self):
        # A library thread may still log while the process ends.
        probe = os.path.join(os.environ["RAV_BIN"], "late_log_probe")
        with tempfile.TemporaryDirectory() as d:
            out = simhost.finished_process(subprocess.run([probe], cwd=d, capture_output=True))
            self.expect("exit status", out.returncode, 0)
            self.check("no sanitizer report", simhost.sanitizer_report(out.stderr.decode(errors="replace")) == "",
                       out.stderr[-800:])
            with open(os.path.join(d, "late.log"), "rb") as f:
                self.expect("the late line", f.read(), b"late line\n")


if __name__ == "__main__":
    e2ecase.main()
