#!/usr/bin/env python3
"""The libraries the program loads from its own folder, through the real binary: the RAID-family
access library and the IT seam's simulator are loaded only when no other user could have written
them. A library writable by group or others, in a folder writable by group or others, behind a
link or owned by another user is refused, and standard error names it with the reason."""
import json
import os
import shutil
import subprocess
import tempfile
import uuid

import e2ecase
import simhost as sh
from classic_hosts import classic_driver

# No case here reads a trace: the runs write none.
sh.TRACED = False

LIBRARIES = {"RAID access library": "libquarrix.so", "IT seam simulator": "libqxesxsim.so"}


def other_user():
    """A user made for the test (root only): (name, uid); None when none can be made."""
    if os.geteuid() != 0 or shutil.which("useradd") is None:
        return None
    name = "rav" + uuid.uuid4().hex[:8]
    made = subprocess.run(["useradd", "-M", "-N", "-r", "-s", "/usr/sbin/nologin", name],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if made.returncode != 0:
        return None
    return name, int(subprocess.check_output(["id", "-u", name]).strip())


class Loader(e2ecase.Case):
    shards = 3

    def program(self):
        """A folder holding the program and both libraries, as an installation would."""
        folder = tempfile.mkdtemp(prefix="rav_libload_")
        self.addCleanup(shutil.rmtree, folder, True)
        for name in ["ravcli"] + list(LIBRARIES.values()):
            shutil.copy2(os.path.join(sh.BIN, name), os.path.join(folder, name))
        return folder

    def run_in(self, folder):
        """`show J` on one RAID controller and a driver host of one IT adapter."""
        work = tempfile.mkdtemp(prefix="rav_libload_run_")
        self.addCleanup(shutil.rmtree, work, True)
        state = os.path.join(work, "state.json")
        sh.write_state(state, sh.host(sh.controller(0)))
        sh.write_state(os.path.join(work, "driver.json"), classic_driver())
        env = dict(os.environ, QUARRIX_SIM_STATE=state, QXDRV_SIM_STATE=os.path.join(work, "driver.json"),
                   ASAN_OPTIONS=sh.asan_options("detect_leaks=1"))
        p = sh.finished_process(subprocess.run([os.path.join(folder, "ravcli"), "show", "J"], cwd=work, env=env, text=True,
                                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60))
        doc = json.loads(p.stdout)
        system = doc["Controllers"][0]["Response Data"]
        return p.stderr, system.get("Number of Controllers")

    def spoil(self, folder, library, kind, user):
        path = os.path.join(folder, library)
        if kind == "writable file":
            os.chmod(path, 0o666)
        elif kind == "writable folder":
            os.chmod(folder, 0o775)
        elif kind == "link":
            os.rename(path, path + ".real")
            os.symlink(path + ".real", path)
        elif kind == "other owner":
            os.chown(path, user[1], -1)

    def test_both_libraries_load_from_a_sound_folder(self):
        err, count = self.run_in(self.program())
        self.assertEqual("", err)
        self.assertEqual(2, count)

    @e2ecase.cases([(what, library, kind, reason) for what, library in LIBRARIES.items()
                    for kind, reason in (("writable file", "writable by group or others"),
                                         ("writable folder", "its folder is writable by group or others"),
                                         ("link", "a symbolic link"), ("other owner", "owned by another user"))],
                   key=lambda row: "%s %s" % (row[0], row[2]))
    def test_a_library_another_user_could_have_written_is_refused_and_named(self, what, library, kind, reason):
        user = None
        if kind == "other owner":
            user = other_user()
            if user is None:
                self.skipTest("another user can be made only by root (useradd)")
            self.addCleanup(subprocess.run, ["userdel", user[0]], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
        folder = self.program()
        self.spoil(folder, library, kind, user)
        err, count = self.run_in(folder)
        self.assertIn("%s is not loaded: %s" % (os.path.join(folder, library), reason), err)
        # Without the RAID library only the IT adapter is found, without the simulator only
        # the RAID controller; a writable folder refuses both.
        self.assertEqual(0 if kind == "writable folder" else 1, count)


if __name__ == "__main__":
    e2ecase.main()
