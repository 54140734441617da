"""RAID 1E over mirrored pairs through the real binary: on a controller with uneven spans the
program asks for RAID 10 and RAID 1 over more than two drives as RAID 1E spanning pairs, and the
simulated firmware builds it only there; the same on the free space of a group of pairs."""
import json
import os
import sys
import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simhost as sh  # noqa: E402
import vdfixture as vf  # noqa: E402
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

GB = 2097152  # 512-byte blocks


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

    def test_free_space_of_two_mirrored_pairs(self):
        # A second VD behind a RAID 10 VD on two pairs: RAID 1E over the four drives with uneven spans
        # (2R / 4 blocks on each array), RAID 1 spanned over the pairs without (2P / 2, P = R / 2).
        r_blocks = 1000 * 2048
        for capabilities, words, primary in ((["supportUnevenSpan"], "r10 size=1000mb drives=252:0-3", 0x11),
                                             ([], "r10 size=1000mb drives=252:0-3 pdperarray=2", 1)):
            with self.subTest(capabilities):
                first = sh.logical_drive(0, 0, primary=1, blocks=GB, name="first")
                first["spans"] = [{"array": ref, "startBlock": 0, "blocks": GB} for ref in (0, 1)]
                c = vf.ctrl(vf.drives(4, state="online"), capabilities=capabilities, limits={"maxSpansPerVd": 8},
                            arrays=[sh.array(0, [0, 1]), sh.array(1, [2, 3])], logical_drives=[first])
                r = sh.run(["/c0", "add", "vd"] + words.split() + ["J"], state=vf.host(c))
                assert "Sanitizer" not in r.stderr and "runtime error" not in r.stderr, r.stderr[-2000:]
                status = json.loads(r.stdout)["Controllers"][0]["Command Status"]
                self.assertEqual((0, "Add VD Succeeded."), (r.code, status["Description"]))
                second = r.state["controllers"][0]["logicalDrives"][1]
                self.assertEqual((primary, [(0, GB, r_blocks // 2), (1, GB, r_blocks // 2)]),
                                 (second["raid"]["primary"],
                                  [(s["array"], s["startBlock"], s["blocks"]) for s in second["spans"]]))


if __name__ == "__main__":
    e2ecase.main()
