#!/usr/bin/env python3
"""A new VD in the free space of an enhanced mirror over three drives (RAID 1E) holds half of the
blocks of all three drives' extents: the sizes the planning offers and accepts, end to end."""
import os
import sys
import e2ecase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "config"))
import simhost as sh  # noqa: E402
import vdfixture as vf  # noqa: E402
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

GB = 2097152  # 512-byte blocks


def odd_mirror_host():
    """Three online drives in one array of 200 GB each; a RAID 1E VD takes the first 100 GB of each."""
    return vf.host(vf.ctrl(vf.drives(3, state="online"), capabilities=["supportUnevenSpan"],
                           arrays=[sh.array(0, [0, 1, 2], size_blocks=200 * GB)],
                           logical_drives=[sh.logical_drive(0, 0, primary=17, blocks=100 * GB, name="first")]))


class FreeSpaceOfAnOddMirror(e2ecase.Case):
    def test_sizes_count_half_of_every_drive(self):
        # size option, exit code, blocks per drive of the new VD (None: no new VD)
        cases = [
            ("size=remaining", 0, 100 * GB),
            ("size=150gb", 0, 100 * GB),
            ("size=140gb", 0, 195734144),  # 2 x 140 GB / 3, down to whole 64 KB strips
            ("size=151gb", 13, None),
        ]
        for size, code, blocks in cases:
            with self.subTest(size=size):
                r = sh.run(["/c0", "add", "vd", "r1", size, "drives=252:0-2", "J"], state=odd_mirror_host())
                status = r.json()["Controllers"][0]["Command Status"]
                self.assertEqual(code, r.code, status)
                lds = r.state["controllers"][0]["logicalDrives"]
                if blocks is None:
                    self.assertEqual(1, len(lds))
                    self.assertEqual("Failure", status["Status"])
                    continue
                self.assertEqual("Add VD Succeeded.", status["Description"])
                self.assertEqual(2, len(lds))
                self.assertEqual(17, lds[1]["raid"]["primary"])
                self.assertEqual([(0, 100 * GB, blocks)],
                                 [(s["array"], s["startBlock"], s["blocks"]) for s in lds[1]["spans"]])


def raid5_gap_host(block_size, gap, oem_id=0):
    """A RAID 5 drive group on three drives of `block_size`-byte blocks: VD 0 at the start, then a
    free gap of `gap` blocks per drive."""
    vd = 1048576
    drives = [sh.drive(i, i, state="online", blockSize=block_size, size_blocks=vd + gap + 65536) for i in range(3)]
    return sh.host(sh.controller(0, oem_id=oem_id, enclosures=[sh.enclosure()], drives=drives,
                                 arrays=[sh.array(0, [0, 1, 2], size_blocks=vd + gap)],
                                 logical_drives=[sh.logical_drive(0, 0, primary=5, blocks=vd)]))


class FreeSpaceRows(e2ecase.Case):
    # (block size, OEM id, gap per drive, the row): two data drives of the gap, in KB, as a size text.
    @e2ecase.cases([
        (512, 0, 2097152, {"ID": 1, "DG": 0, "AftrVD": 0, "Size": "2.000 GB"}),  # 4,194,304 blocks / 2
        (4096, 0, 262144, {"ID": 1, "DG": 0, "AftrVD": 0, "Size": "2.000 GB"}),  # (524,288 >> 10) x 4096
        (512, 3, 2097152, {"ID": 1, "DG": 0, "AftrVD": 0, "Size": "2.000 GiB"}),  # the OEM wording's units
    ], key=lambda row: "blocks_of_%d_oem%d" % row[:2])
    def test_the_free_extent_after_a_vd(self, block_size, oem_id, gap, row):
        r = sh.run("/c0 show freespace J".split(), state=raid5_gap_host(block_size, gap, oem_id))
        self.assertEqual(0, r.code, r.stdout[-600:])
        self.assertEqual([row], e2ecase.answer(r).get("Response Data", {}).get("FREE SPACE DETAILS"))


if __name__ == "__main__":
    e2ecase.main()
