"""The simulated hosts keep what they answer: a change a state file cannot take fails and is undone,
a run that only moves the clock on answers as it does and says once that nothing was written, and a
state holding a member of the wrong type is refused with one line naming it."""

import contextlib
import json
import os
import resource
import signal
import subprocess
import sys
import tempfile

import builtin_hosts
import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "make_fw_image.py")

# Below the size of either state file: no write-back of them can go through.
FILE_LIMIT = 16 << 10


def file_size_limit(limit):
    """For `preexec`: the program writes files of at most `limit` bytes; a longer write fails
    (EFBIG) instead of stopping the program."""

    def limit_files():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))

    return limit_files


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def status(r):
    return r.json()["Controllers"][0]["Command Status"]["Status"]


# One change of each kind a user makes, on the RAID host and on the driver host: the host whose
# file takes the change.
CHANGES = [
    ("add vd", "/c0 add vd r1 name=LOST drives=251:2-3", "host"),
    ("rename", "/c0/v0 set name=zz", "host"),
    ("coercion", "/c0 set coercion=2", "host"),
    ("flash", "/c0 download file={image}", "host"),
    ("assembly number", "/c2 set assemblynumber=ABC", "driver"),
]


class Unkept(e2ecase.Case):
    def setUp(self):
        self.dir = sh.scratch_dir("ravcli-unkept-")
        self.files = {"host": os.path.join(self.dir, "host.json"), "driver": os.path.join(self.dir, "driver.json")}
        state = builtin_hosts.builtin_2026_host()
        # The family word the images of make_fw_image.py carry for /c0.
        state["controllers"][0]["profile"]["imageCheckword"] = int.from_bytes(b"QX40", "little")
        sh.write_state(self.files["host"], state)
        sh.write_state(self.files["driver"], dict(builtin_hosts.builtin_2026_driver(), driver={"sleepPerMille": 0}))
        # The first run registers its events with the adapters, a change the driver keeps.
        sh.run(["/c2", "show", "nolog"], state_path=self.files["host"], driver=sh.BUILTIN,
               env={"QXDRV_SIM_STATE": self.files["driver"]})
        self.image = os.path.join(self.dir, "c0.rom")
        subprocess.run([sys.executable, "-S", SCRIPT, "raid9760", self.image], check=True, stdout=subprocess.DEVNULL)

    def run_limited(self, words, limit=FILE_LIMIT):
        """The run with state files it cannot write back; both files keep their bytes."""
        before = {name: read_bytes(path) for name, path in self.files.items()}
        r = sh.run(words + ["J", "nolog"], state_path=self.files["host"], driver=sh.BUILTIN,
                   env={"QXDRV_SIM_STATE": self.files["driver"]}, preexec=file_size_limit(limit))
        for name, path in self.files.items():
            self.assertEqual(before[name], read_bytes(path), name)
        return r

    def not_written(self, r, host, reason="File too large"):
        prefix = "simulated host" if host == "host" else "simulated driver"
        line = "%s: %s: not written: %s" % (prefix, self.files[host], reason)
        self.assertEqual(1, r.stderr.splitlines().count(line), r.stderr)
        self.assertNotIn("not written", r.stderr.replace(line, ""), r.stderr)

    @e2ecase.cases(CHANGES)
    def test_a_change_the_file_cannot_take_fails(self, name, command, host):
        r = self.run_limited(command.format(image=self.image).split())
        self.assertEqual("Failure", status(r), r.stdout)
        self.assertNotEqual(0, r.code)
        self.not_written(r, host)

    def test_a_run_that_only_moves_the_clock_on_answers_and_says_so_once(self):
        state = builtin_hosts.builtin_2026_host()
        state["simClock"] = {"scale": 600}
        sh.write_state(self.files["host"], state)
        r = self.run_limited(["/c0", "show"])
        self.assertEqual("Success", status(r))
        self.assertEqual(0, r.code)
        self.not_written(r, "host")

    def test_a_full_file_system_fails_the_change(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a file system needs root")
        mount = tempfile.mkdtemp(prefix="ravcli-full-", dir=self.dir)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", mount],
                          stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("no tmpfs can be mounted here")
        try:
            self.files = {"host": os.path.join(mount, "host.json"), "driver": os.path.join(mount, "driver.json")}
            env = {"QXDRV_SIM_STATE": self.files["driver"]}
            made = sh.run(["/c0", "show", "nolog"], state=sh.BUILTIN, state_path=self.files["host"],
                          driver=sh.BUILTIN, env=env)
            self.assertEqual(0, made.code, made.stderr)
            with contextlib.suppress(OSError), open(os.path.join(mount, "fill"), "wb", buffering=0) as f:
                while True:
                    f.write(b"\0" * 4096)
            before = read_bytes(self.files["host"])
            r = sh.run("/c0 add vd r1 name=LOST drives=251:2-3 J nolog".split(), state_path=self.files["host"],
                       driver=sh.BUILTIN, env=env)
            self.assertEqual("Failure", status(r), r.stdout)
            self.not_written(r, "host", "No space left on device")
            self.assertEqual(before, read_bytes(self.files["host"]))
        finally:
            subprocess.run(["umount", mount], check=True)


def place_value(doc, place, name, value):
    """Puts `value` at the place ("drives[].revertTo": the first item of a list, made when missing;
    "spdmSlots.*": a member "k") under `name`, or as the item itself when `name` is None."""
    steps = place.split(".") if place else []
    at = doc
    for i, step in enumerate(steps):
        last = i == len(steps) - 1 and name is None
        if step == "*":
            if last:
                at["k"] = value
                return
            at = at.setdefault("k", {})
        elif step.endswith("[]"):
            items = at.setdefault(step[:-2], [])
            if last:
                items[:1] = [value]
                return
            if not items:
                items.append({})
            at = items[0]
        else:
            at = at.setdefault(step, {})
    at[name] = value


def placed_path(root, place, name):
    """The path of the member place_value puts at `place` under `name`, below `root`."""
    path = root
    for step in (place.split(".") if place else []):
        path += ".k" if step == "*" else "." + step[:-2] + "[0]" if step.endswith("[]") else "." + step
    return path + ("." + name if name else "")


# Members read as one type: (host, place below a controller or an adapter, name, type).
MEMBERS = [
    ("host", "alarm", "present", bool),
    ("host", "profile", "laneSpeedReboot", bool),
    ("host", "profile", "spdmResetAfterChange", bool),
    ("host", "profile", "autoParamsAfterReboot", bool),
    ("host", "profile", "oobAfterReboot", bool),
    ("host", "profile.lanes[]", "disabled", bool),
    ("host", "profile.diagResults[]", None, dict),
    ("host", "profile.diagResults[]", "failed", bool),
    ("host", "profile.linkConfig.configs[].widths[]", None, int),
    ("host", "spdmSlots.*", "sealed", bool),
    ("host", "spdmSlots.*", "csrPending", bool),
    ("host", "", "security", dict),
    ("host", "security", "ekm", bool),
    ("host", "spares[]", "revertible", bool),
    ("host", "spares[]", "enclosureAffinity", bool),
    ("host", "spares[]", "coercedBlocks", int),
    ("host", "arrays[].drives[]", "coercedBlocks", int),
    ("host", "foreignConfigs[].spares[]", "revertible", bool),
    ("host", "foreignConfigs[].spares[]", "enclosureAffinity", bool),
    ("host", "drives[]", "revertTo", dict),
    ("host", "drives[].revertTo", "replaced", bool),
    ("host", "drives[].revertTo", "spare", dict),
    ("host", "drives[].revertTo.spare", "revertible", bool),
    ("host", "drives[].revertTo.spare", "enclosureAffinity", bool),
    ("host", "drives[].revertTo.spare", "coercedBlocks", int),
    ("host", "logicalDrives[]", "recon", dict),
    ("host", "logicalDrives[].recon.drives[]", None, int),
    ("host", "snapdumps[].time[]", None, int),
    ("host", "battery.gasGauge.*", None, int),
    ("driver", "", "powerCycle", bool),
    ("driver", "psoc", "started", bool),
    ("driver", "psoc", "verifyFails", bool),
    ("driver", "psoc", "reserved", bool),
    ("driver", "psoc.apps[]", None, dict),
    ("driver", "psoc.apps[]", "valid", bool),
    ("driver", "psoc.apps[]", "active", bool),
    ("driver", "security", "pendingExport", str),
    ("driver", "topology.devices[]", "kind", "name"),
]

# Values of each JSON type but the one a member has (a text of a set of names: also a text outside it).
WRONG = {bool: ([], {}, "x", 1, None), dict: ([], "x", 1, True, None), int: ([], {}, "x", True, None),
         str: ([], {}, 1, True, None), "name": ([], {}, 1, True, None, "bogus")}

TYPE_WORDS = {bool: "true or false", dict: "an object", int: "a number", str: "a text", "name": "one of"}


class WrongTypes(e2ecase.Case):
    shards = 3

    @e2ecase.cases(MEMBERS, key=lambda row: "%s %s %s" % (row[0], row[1], row[2] or "items"))
    def test_a_member_of_the_wrong_type_is_refused(self, host, place, name, kind):
        folder = sh.scratch_dir("ravcli-types-")
        paths = {"host": os.path.join(folder, "host.json"), "driver": os.path.join(folder, "driver.json")}
        for value in WRONG[kind]:
            with self.subTest(value=value):
                # /c1 on the RAID host; without RAID controllers the adapter is /c0.
                state = {"controllers": [{"id": 0}, {"id": 1}] if host == "host" else []}
                driver = {"driver": {"sleepPerMille": 0}, "adapters": [{"ioc": 0}]}
                place_value(state["controllers"][1] if host == "host" else driver["adapters"][0], place, name, value)
                sh.write_state(paths["host"], state)
                sh.write_state(paths["driver"], driver)
                text = read_bytes(paths[host])
                r = sh.run(["/c1" if host == "host" else "/c0", "show", "J", "nolog"], state_path=paths["host"],
                           driver=sh.BUILTIN, env={"QXDRV_SIM_STATE": paths["driver"]})
                self.assertEqual("Failure", status(r), r.stdout)
                lines = [line for line in r.stderr.splitlines() if line.startswith("simulated")]
                self.assertEqual(1, len(lines), r.stderr)
                prefix = "simulated host" if host == "host" else "simulated driver"
                self.assertTrue(lines[0].startswith("%s: %s: " % (prefix, paths[host])), lines[0])
                named = placed_path("controllers[1]" if host == "host" else "adapters[0]", place, name)
                self.assertTrue(lines[0].startswith("%s: %s: %s is not %s" % (prefix, paths[host], named,
                                                                             TYPE_WORDS[kind])), lines[0])
                self.assertEqual(text, read_bytes(paths[host]))


if __name__ == "__main__":
    e2ecase.main()
