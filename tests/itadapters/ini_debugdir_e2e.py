#!/usr/bin/env python3
"""The adapter libraries' INI files and logs, through the real binary: DEBUGDIR is taken only from an
INI file owned by root or the user and writable by no one else, and OVERWRITE empties the old log in
place, never following a link planted under its name."""
import os
import shutil
import subprocess
import sys
import tempfile
import e2ecase
import uuid

import simhost as sh

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ir3"))
import ir3_e2e  # noqa: E402

# No case here reads a trace: the runs write none.
sh.TRACED = False

# (library, its INI file, its log)
LIBRARIES = [("IT", "quarrixconfit.ini", "quarrixdebugit.txt"), ("IR3", "quarrixconf.ini", "quarrixdebugir-3.txt")]


def other_uid():
    """The uid of a user made for the test (root only), removed at the end; None when none can be made."""
    if os.geteuid() != 0 or shutil.which("useradd") is None:
        return None
    name = "rav" + uuid.uuid4().hex[:8]
    if subprocess.run(["useradd", "-M", "-N", "-r", "-s", "/usr/sbin/nologin", name], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode != 0:
        return None
    uid = int(subprocess.check_output(["id", "-u", name]).strip())
    subprocess.run(["userdel", name], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return uid


class IniFiles(e2ecase.Case):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="rav_ini_")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.logs = os.path.join(self.work, "logs")
        os.mkdir(self.logs)

    def write(self, path, text, mode=0o644):
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, mode)

    def read(self, path):
        with open(path) as f:
            return f.read()

    def run_show(self):
        state = os.path.join(self.work, "state.json")
        sh.write_state(state, sh.host())
        driver = os.path.join(self.work, "driver.json")
        sh.write_state(driver, ir3_e2e.two_adapter_host(management=False))
        env = dict(os.environ, QUARRIX_SIM_STATE=state, QXDRV_SIM_STATE=driver,
                   ASAN_OPTIONS=sh.asan_options("detect_leaks=1"))
        env.pop("QUARRIX_INI_FILE_PATH", None)
        p = sh.finished_process(subprocess.run([os.path.join(sh.BIN, "ravcli"), "show", "J"], cwd=self.work, env=env, text=True,
                                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60))
        self.assertEqual(0, p.returncode, p.stdout[-500:] + p.stderr[-500:])

    def test_a_trusted_ini_chooses_the_folder_and_overwrite_empties_the_old_log_in_place(self):
        for library, ini, log in LIBRARIES:
            self.write(os.path.join(self.work, ini), "DEBUGLEVEL=2\nDEBUGDIR=%s\nOVERWRITE=1\n" % self.logs)
            self.write(os.path.join(self.logs, log), "an old line\n")
        inodes = {log: os.stat(os.path.join(self.logs, log)).st_ino for _, _, log in LIBRARIES}
        self.run_show()
        for library, ini, log in LIBRARIES:
            with self.subTest(library=library):
                path = os.path.join(self.logs, log)
                self.assertEqual(inodes[log], os.stat(path).st_ino)
                text = self.read(path)
                self.assertNotIn("an old line", text)
                self.assertNotEqual("", text)
                self.assertFalse(os.path.exists(os.path.join(self.work, log)))

    def test_an_ini_others_could_have_written_chooses_no_folder(self):
        uid = other_uid()
        kinds = ["writable by others", "writable by the group"] + (["owned by another user"] if uid else [])
        for kind in kinds:
            for library, ini, log in LIBRARIES:
                with self.subTest(kind=kind, library=library):
                    path = os.path.join(self.work, ini)
                    self.write(path, "DEBUGLEVEL=2\nDEBUGDIR=%s\nOVERWRITE=1\n" % self.logs,
                               0o666 if kind == "writable by others" else 0o664 if "group" in kind else 0o644)
                    if uid is not None and kind == "owned by another user":
                        os.chown(path, uid, -1)
                    self.write(os.path.join(self.logs, log), "kept\n")
            self.run_show()
            for library, ini, log in LIBRARIES:
                with self.subTest(kind=kind, library=library):
                    self.assertEqual("kept\n", self.read(os.path.join(self.logs, log)))
                    # The log goes where it goes without DEBUGDIR, the working directory, and says so.
                    self.assertIn("DEBUGDIR not used", self.read(os.path.join(self.work, log)))
                    os.remove(os.path.join(self.work, log))
        if uid is None:
            self.skipTest("an INI owned by another user needs a user made by root (useradd)")

    def test_overwrite_leaves_a_link_planted_under_the_log_name_and_its_target_alone(self):
        victim = os.path.join(self.work, "victim")
        self.write(victim, "V\n")
        for library, ini, log in LIBRARIES:
            self.write(os.path.join(self.work, ini), "DEBUGLEVEL=2\nDEBUGDIR=%s\nOVERWRITE=1\n" % self.logs)
            os.symlink(victim, os.path.join(self.logs, log))
        self.run_show()
        self.assertEqual("V\n", self.read(victim))
        for library, ini, log in LIBRARIES:
            with self.subTest(library=library):
                self.assertTrue(os.path.islink(os.path.join(self.logs, log)))


if __name__ == "__main__":
    e2ecase.main()
