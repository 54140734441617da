"""Buffered debug-log and console-copy text reaches its files when the process ends,
normally and on the allocation-failure exit."""
import os
import subprocess
import sys
import tempfile

probe = os.path.join(os.environ["RAV_BIN"], "exit_probe")
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1")
failures = []
for mode, code in (("normal", 0), ("oom", 1)):
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run([probe, mode], cwd=d, env=env, capture_output=True)
        if out.returncode != code:
            failures.append("%s: exit %d, want %d; stderr %r" % (mode, out.returncode, code, out.stderr[-500:]))
            continue
        want_out = b"console text\n" + (b"Not enough memory to continue.\n\n" if mode == "oom" else b"")
        if out.stdout != want_out:
            failures.append("%s: stdout %r" % (mode, out.stdout))
        with open(os.path.join(d, "ravcli.log"), "rb") as f:
            if b" : probe line\n" not in f.read():
                failures.append(mode + ": debug-log line lost")
        with open(os.path.join(d, "copy.log"), "rb") as f:
            if f.read() != b"console text\n":
                failures.append(mode + ": console copy lost")
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
