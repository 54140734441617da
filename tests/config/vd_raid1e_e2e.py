"""RAID 1E over mirrored pairs through the real binary: on a controller with uneven spans the
program asks for RAID 10 and RAID 1 over more than two drives as RAID 1E spanning pairs, and the
simulated firmware builds it only there."""
import json
import os
import sys
import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simhost as sh  # noqa: E402
import vdfixture as vf  # noqa: E402


def add(words, capabilities):
    state = vf.host(vf.ctrl(vf.drives(6), capabilities=capabilities, limits={"maxSpansPerVd": 8}))
    r = sh.run(["/c0", "add", "vd"] + words.split() + ["J"], state=state)
    assert "Sanitizer" not in r.stderr and "runtime error" not in r.stderr, r.stderr[-2000:]
    status = json.loads(r.stdout)["Controllers"][0]["Command Status"]
    return r, status


def layout(r):
    c = r.state["controllers"][0]
    (ld,) = c["logicalDrives"]
    sizes = {a["ref"]: len(a["drives"]) for a in c["arrays"]}
    return ld["raid"]["primary"], [sizes[s["array"]] for s in ld["spans"]]


class Raid1E(e2ecase.Case):
    def test_spanned_mirrors_on_a_controller_with_uneven_spans(self):
        for words, spans in (("r10 drives=252:0-3", [2, 2]), ("r10 drives=252:0-5", [2, 2, 2]),
                             ("r1 drives=252:0-3", [2, 2])):
            with self.subTest(words):
                r, status = add(words, ["supportUnevenSpan"])
                self.assertEqual((0, "Add VD Succeeded."), (r.code, status["Description"]))
                self.assertEqual((0x11, spans), layout(r))

    def test_without_uneven_spans_raid1e_keeps_its_single_span(self):
        r, status = add("r1 drives=252:0-3", [])
        self.assertEqual(0, r.code, status)
        self.assertEqual((0x11, [4]), layout(r))


if __name__ == "__main__":
    e2ecase.main()
