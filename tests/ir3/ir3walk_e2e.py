"""End-to-end: the IR3 adapter's device walk on the built-in driver host when a device reports the
handle 0xFFFF, from which the "next handle" read starts the list again: the walk ends where the
first handle comes again (the IR3 library's debug log says why), the run answers within seconds
with the devices it found, and the other adapters answer as before."""

import json
import os
import re
import subprocess
import sys

import e2ecase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "itadapters"))
import it_e2e as base  # noqa: E402
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

# Well within the 60 s after which a run waiting for the host's lock gives up.
ANSWER_SECONDS = 30


class DeviceWalk(base.HostCase):
    def default_host_with(self, change):
        """A run folder holding the built-in driver host (made by a first run), changed."""
        h = self.host(None)
        first = h.run("/c3", "show", "J")
        self.assertEqual(0, first.code, first.stdout + first.stderr)
        with open(h.driver) as f:
            doc = json.load(f)
        change(doc)
        with open(h.driver, "w") as f:
            json.dump(doc, f)
        return h

    def answered(self, h, *words):
        try:
            return h.run(*words, "J", timeout=ANSWER_SECONDS)
        except subprocess.TimeoutExpired:
            self.fail("%s gave no answer within %d s" % (" ".join(words), ANSWER_SECONDS))

    def test_a_device_at_handle_ffff_ends_the_walk(self):
        def change(doc):
            devices = doc["adapters"][1]["topology"]["devices"]
            self.assertEqual("sas", devices[3]["kind"])
            devices[3]["handle"] = 0xFFFF

        h = self.default_host_with(change)
        with open(os.path.join(h.dir, "quarrixconf.ini"), "w") as f:
            f.write("DEBUGLEVEL=1\nDEBUGDIR=%s\n" % h.dir)
        r = self.answered(h, "/c3/eall/sall", "show")
        self.assertEqual(0, r.code, r.stdout + r.stderr)
        rows = r.json()["Controllers"][0]["Response Data"]["Drive Information"]
        # The drive without a usable handle is left out; the walk keeps every other one.
        self.assertEqual(["0:0", "0:2", "0:3", "0:4"], [row["EID:Slt"] for row in rows])
        r = self.answered(h, "/call", "show")
        self.assertEqual(0, r.code, r.stdout + r.stderr)
        self.assertEqual([0, 1, 2, 3], [c["Command Status"]["Controller"] for c in r.json()["Controllers"]])
        self.assertEqual(["Success"] * 4, [c["Command Status"]["Status"] for c in r.json()["Controllers"]])
        # Each walk ended at the first handle, 0x9, read again after the seven devices (0xFFFF the
        # last), not at the bound of the adapter's 512 handles, which gives the same answer.
        with open(os.path.join(h.dir, "quarrixdebugir-3.txt")) as f:
            ends = re.findall(r"UpdateCtrlCache: (devHandle .* came again .*|walk ended after .*)", f.read())
        self.assertTrue(ends)
        self.assertEqual({"devHandle 0x9 came again after 7 devices, walk ended"}, set(ends))


if __name__ == "__main__":
    e2ecase.main()
