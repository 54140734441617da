#!/usr/bin/env python3
"""The rows of the controller summary (/cx show J) against values worked out by hand: drive sizes
(raw or coerced, 512- and 4096-byte sectors, the nominal size of the OEM wording), sector sizes,
state words, VD sizes, types and cache words, and the topology rows of a RAID 5 group. The
expected texts are written here, not taken from the program."""
import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

GB = 2097152  # 512-byte blocks


def summary(state):
    # OEM 2 controllers answer to their own edition only.
    program = "valtcli" if state["controllers"][0]["oemId"] == 2 else "ravcli"
    r = sh.run("/c0 show J".split(), state=state, program=program)
    data = e2ecase.answer(r).get("Response Data", {})
    return r, data


def one_drive_host(oem_id=0, slot=0, coercion=0, **drive):
    """A controller with one drive at 252:0, coercing as the properties' byte 17 says; a drive
    "online" joins a one-drive RAID 0 group."""
    d = sh.drive(0, slot, **drive)
    arrays, lds = [], []
    if d["state"] == "online":
        arrays, lds = [sh.array(0, [0], size_blocks=GB)], [sh.logical_drive(0, 0, primary=0, blocks=GB)]
    c = sh.controller(0, oem_id=oem_id, enclosures=[sh.enclosure()], drives=[d], arrays=arrays, logical_drives=lds)
    c["profile"]["properties"] = "00" * 17 + "%02x" % coercion + "00" * 46
    return sh.host(c)


class DriveRows(e2ecase.Case):
    # (name, OEM id, drive members, the row's pinned members)
    @e2ecase.cases([
        # An unconfigured drive shows its coerced size: 268,286 blocks down to 128 MiB (mode 1),
        # 262,144 blocks = 131,072 KB; a JBOD drive its raw size, 3,071 KB, truncated to three
        # decimals.
        ("coerced", 0, {"coercion": 1, "size_blocks": 268286},
         {"EID:Slt": "252:0", "State": "UGood", "Size": "128.000 MB"}),
        ("raw_of_jbod", 0, {"state": "jbod", "size_blocks": 6142}, {"State": "JBOD", "DG": "-", "Size": "2.999 MB"}),
        ("online", 0, {"state": "online"}, {"State": "Onln", "DG": 0, "Size": "931.512 GB", "SeSz": "512B"}),
        # 4096-byte sectors: 262,144 blocks x 4 KB = 1,048,576 KB.
        ("sectors_of_4k", 0, {"blockSize": 4096, "size_blocks": 262144},
         {"State": "UGood", "Size": "1.000 GB", "SeSz": "4 KB"}),
        # The OEM wording shows the nominal decimal size of the raw count.
        ("nominal_1tb", 3, {}, {"Size": "1.00 TB"}),
        ("nominal_fixed_72gb", 3, {"size_blocks": 143374738}, {"Size": "72.00 GB"}),
        ("no_enclosure", 0, {"enclosure": 0xFFFF, "slot": 4}, {"EID:Slt": " :4"}),
        ("unconfigured_bad", 0, {"state": "unconfiguredBad"}, {"State": "UBad", "DG": "-"}),
        ("failed", 0, {"state": "failed"}, {"State": "Failed"}),
        ("offline", 0, {"state": "offline"}, {"State": "Offln"}),
        ("spun_down", 0, {"powerState": 1}, {"Sp": "D"}),
        ("ssd_sata", 0, {"interface": "SATA", "media": "SSD"}, {"Intf": "SATA", "Med": "SSD"}),
    ])
    def test_drive_row(self, name, oem_id, members, pinned):
        r, data = summary(one_drive_host(oem_id, **members))
        self.assertEqual(0, r.code, r.stdout[-600:])
        rows = data.get("Drive LIST" if oem_id == 3 else "PD LIST", [])
        self.assertEqual(1, len(rows), rows)
        self.assertEqual(pinned, {k: rows[0].get(k) for k in pinned})

    def test_spare_states(self):
        # A global spare, a spare dedicated to group 0, and a spare drive with no spare record.
        state = vd_host(drives=2, primary=1)
        c = state["controllers"][0]
        c["drives"] += [sh.drive(i, i, state="hotSpare") for i in (2, 3, 4)]
        c["spares"] = [sh.spare(2), sh.spare(3, dedicated_to=[0])]
        r, data = summary(state)
        self.assertEqual(0, r.code, r.stdout[-600:])
        rows = [(row.get("DID"), row.get("State"), row.get("DG")) for row in data.get("PD LIST", [])]
        self.assertEqual([(2, "GHS", "-"), (3, "DHS", "0"), (4, "HSP", "-")], rows[2:])


def vd_host(oem_id=0, block_size=512, drives=1, spans=1, primary=0, blocks=GB, **ld):
    """`drives` online drives in `spans` arrays of equal width, one VD over all of them."""
    width = drives // spans
    ds = [sh.drive(i, i, state="online", blockSize=block_size) for i in range(drives)]
    arrays = [sh.array(a, list(range(a * width, (a + 1) * width)), size_blocks=blocks) for a in range(spans)]
    vd = sh.logical_drive(0, 0, primary=primary, blocks=blocks, name="v", **ld)
    vd["spans"] = [{"array": a, "startBlock": 0, "blocks": blocks} for a in range(spans)]
    return sh.host(sh.controller(0, oem_id=oem_id, enclosures=[sh.enclosure()], drives=ds, arrays=arrays,
                                 logical_drives=[vd]))


class VdRows(e2ecase.Case):
    # (name, host, the row's pinned members)
    @e2ecase.cases([
        # 1,000,000 blocks of 4096 bytes: 4,000,000 KB.
        ("blocks_of_4k", vd_host(block_size=4096, blocks=1000000), {"TYPE": "RAID0", "Size": "3.814 GB"}),
        ("blocks_of_4k_oem3", vd_host(oem_id=3, block_size=4096, blocks=1000000), {"Size": "3.814 GiB"}),
        # Two data drives of 1 GB each.
        ("raid5_of_three", vd_host(drives=3, primary=5), {"DG/VD": "0/0", "TYPE": "RAID5", "Size": "2.000 GB"}),
        # Two spans of three: four data drives.
        ("raid50", vd_host(drives=6, spans=2, primary=5), {"TYPE": "RAID50", "Size": "4.000 GB"}),
        ("raid6", vd_host(drives=4, primary=6), {"TYPE": "RAID6", "Size": "2.000 GB"}),
        ("raid1", vd_host(drives=2, primary=1), {"TYPE": "RAID1", "Size": "1.000 GB"}),
        ("raid10", vd_host(drives=4, spans=2, primary=1), {"TYPE": "RAID10", "Size": "2.000 GB"}),
        ("cache_rwbc", vd_host(cachePolicy=0x65, currentCachePolicy=0x65), {"Cache": "RWBC"}),
        ("cache_nrwtd", vd_host(cachePolicy=0, currentCachePolicy=0), {"Cache": "NRWTD"}),
        ("cache_nrawbd", vd_host(cachePolicy=0x11, currentCachePolicy=0x11), {"Cache": "NRAWBD"}),
        ("cache_nrfwbd_oem2", vd_host(oem_id=2, cachePolicy=0x11, currentCachePolicy=0x11), {"Cache": "NRFWBD"}),
        ("read_only", vd_host(accessPolicy=2), {"Access": "RO", "State": "Optl"}),
        ("blocked", vd_host(accessPolicy=3), {"Access": "B"}),
    ], key=lambda row: row[0])
    def test_vd_row(self, name, state, pinned):
        r, data = summary(state)
        self.assertEqual(0, r.code, r.stdout[-600:])
        rows = data.get("VD LIST", [])
        self.assertEqual(1, len(rows), rows)
        self.assertEqual(pinned, {k: rows[0].get(k) for k in pinned})


class TopologyRows(e2ecase.Case):
    COLUMNS = ("DG", "Arr", "Row", "EID:Slot", "DID", "Type", "State", "Size")

    def test_raid5_group_of_three(self):
        # A group row, an array row and one row per drive; the group and array hold two data
        # drives of 1 GB, each drive its coerced 931.512 GB.
        r, data = summary(vd_host(drives=3, primary=5))
        self.assertEqual(0, r.code, r.stdout[-600:])
        self.assertEqual(1, data.get("Drive Groups"))
        want = [
            (0, "-", "-", "-", "-", "RAID5", "Optl", "2.000 GB"),
            (0, 0, "-", "-", "-", "RAID5", "Optl", "2.000 GB"),
            (0, 0, 0, "252:0", 0, "DRIVE", "Onln", "931.512 GB"),
            (0, 0, 1, "252:1", 1, "DRIVE", "Onln", "931.512 GB"),
            (0, 0, 2, "252:2", 2, "DRIVE", "Onln", "931.512 GB"),
        ]
        self.assertEqual(want, [tuple(row.get(c) for c in self.COLUMNS) for row in data.get("TOPOLOGY", [])])

    def test_sizes_of_4k_blocks(self):
        # 1,000 blocks of 4096 bytes per drive: a RAID 1 group holds 4,000 KB.
        r, data = summary(vd_host(drives=2, primary=1, block_size=4096, blocks=1000))
        self.assertEqual(0, r.code, r.stdout[-600:])
        self.assertEqual(["3.906 MB", "3.906 MB"], [row.get("Size") for row in data.get("TOPOLOGY", [])[:2]])

    def test_missing_drive(self):
        state = vd_host(drives=2, primary=1)
        c = state["controllers"][0]
        c["arrays"][0]["drives"][1] = {"missing": True}
        c["drives"].pop()
        r, data = summary(state)
        self.assertEqual(0, r.code, r.stdout[-600:])
        rows = [tuple(row.get(k) for k in ("Row", "EID:Slot", "DID", "State", "Size")) for row in data.get("TOPOLOGY", [])]
        self.assertEqual([(1, "-", "-", "Msng", "1.000 GB")], rows[3:])
        self.assertEqual("Dgrd", rows[0][3])

    def test_dedicated_spare(self):
        # A spare dedicated to the group follows its drives: no row number, its own size.
        state = vd_host(drives=2, primary=1)
        c = state["controllers"][0]
        c["drives"].append(sh.drive(2, 2, state="hotSpare", size_blocks=6142))
        c["spares"] = [sh.spare(2, dedicated_to=[0])]
        r, data = summary(state)
        self.assertEqual(0, r.code, r.stdout[-600:])
        rows = [tuple(row.get(k) for k in ("Row", "EID:Slot", "DID", "Type", "State", "Size"))
                for row in data.get("TOPOLOGY", [])]
        # The spare's 6,142 blocks, which coercion mode 0 leaves as they are: 3,071 KB.
        self.assertEqual([("-", "252:2", 2, "DRIVE", "DHS", "2.999 MB")], rows[4:])


if __name__ == "__main__":
    e2ecase.main()
