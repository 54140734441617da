"""A VD name whose bytes are not UTF-8, through the real binary: set, kept in the state file and
read back as the same bytes, also after a saved configuration is restored."""
import json
import os
import shutil
import tempfile
import e2ecase

import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

NAME = b"ab\xffcd"


def configured(name_hex=None):
    drives = [sh.drive(i, i, state="online" if i < 2 else "unconfiguredGood") for i in range(4)]
    ld = sh.logical_drive(0, 0, primary=1, name="plain")
    if name_hex is not None:
        del ld["name"]
        ld["nameHex"] = name_hex
    return sh.host(sh.controller(0, drives=drives, enclosures=[sh.enclosure()], arrays=[sh.array(0, [0, 1])],
                                 logical_drives=[ld]))


def run(words, **where):
    # Bytes beyond UTF-8 travel as surrogate escapes of the command line.
    r = sh.run([os.fsdecode(w) for w in words] + ["J"], **where)
    assert "Sanitizer" not in r.stderr and "runtime error" not in r.stderr, r.stderr[-2000:]
    return r


def stored_name(state):
    ld = state["controllers"][0]["logicalDrives"][0]
    return bytes.fromhex(ld["nameHex"]) if "nameHex" in ld else ld["name"].encode()


class NameBytes(e2ecase.Case):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ravcli-name-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_set_keeps_the_bytes_and_the_next_run_reads_them_back(self):
        r = run([b"/c0/v0", b"set", b"name=" + NAME], state=configured())
        self.assertEqual(0, r.code, r.stdout)
        self.assertEqual(NAME, stored_name(r.state))
        again = run([b"/c0/v0", b"set", b"name=plain"], state=r.state)
        self.assertEqual((0, "plain"), (again.code, again.state["controllers"][0]["logicalDrives"][0]["name"]))
        self.assertNotIn("nameHex", again.state["controllers"][0]["logicalDrives"][0])

    def test_a_restored_configuration_keeps_the_bytes(self):
        saved = os.path.join(self.folder, "cfg.bin")
        r = run([b"/c0", b"get", b"config", os.fsencode("file=" + saved)], state=configured(NAME.hex()))
        self.assertEqual(0, r.code, r.stdout)
        cleared = os.path.join(self.folder, "state.json")
        sh.write_state(cleared, sh.host(sh.controller(0, drives=[sh.drive(i, i) for i in range(4)],
                                                      enclosures=[sh.enclosure()])))
        r = run([b"/c0", b"set", b"config", os.fsencode("file=" + saved)], state_path=cleared)
        self.assertEqual(0, r.code, r.stdout)
        self.assertEqual(NAME, stored_name(r.state))
        # The firmware reports the name it keeps; the answer stays one JSON document.
        show = run([b"/c0/v0", b"show"], state_path=cleared)
        (vd,) = json.loads(show.stdout)["Controllers"][0]["Response Data"]["Virtual Drives"]
        self.assertTrue(vd["Name"].startswith("ab") and vd["Name"].endswith("cd"), vd["Name"])


if __name__ == "__main__":
    e2ecase.main()
