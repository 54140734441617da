#!/usr/bin/env python3
"""The properties of the VD show all report (/cx/vx show all J) against values worked out by hand:
strip sizes, block counts, span layout, the running operation with its percentage, and the cache
and exposure words. The expected texts are written here, not taken from the program."""
import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

GB = 2097152  # 512-byte blocks


def vd_host(drives=3, spans=1, primary=5, capabilities=(), **ld):
    """`drives` online drives in `spans` arrays of equal width, VD 0 of 1 GB per drive over all of them."""
    width = drives // spans
    ds = [sh.drive(i, i, state="online") for i in range(drives)]
    arrays = [sh.array(a, list(range(a * width, (a + 1) * width)), size_blocks=GB) for a in range(spans)]
    vd = sh.logical_drive(0, 0, primary=primary, blocks=GB, name="v", **ld)
    vd["spans"] = [{"array": a, "startBlock": 0, "blocks": GB} for a in range(spans)]
    c = sh.controller(0, enclosures=[sh.enclosure()], drives=ds, arrays=arrays, logical_drives=[vd])
    c["profile"]["capabilities"] += list(capabilities)
    return sh.host(c)


class Properties(e2ecase.Case):
    # (name, host, the pinned members of "VD0 Properties")
    @e2ecase.cases([
        ("strip_64k", vd_host(stripSize=7), {"Strip Size": "64 KB"}),
        ("strip_128k", vd_host(stripSize=8), {"Strip Size": "128 KB"}),
        ("strip_1m", vd_host(stripSize=11), {"Strip Size": "1.000 MB"}),
        # Two data drives of 1 GB.
        ("raid5_of_three", vd_host(), {"Number of Blocks": 2 * GB, "Span Depth": 1, "Number of Drives Per Span": 3}),
        ("raid50", vd_host(drives=6, spans=2),
         {"Number of Blocks": 4 * GB, "Span Depth": 2, "Number of Drives Per Span": 3}),
        ("raid1", vd_host(drives=2, primary=1),
         {"Number of Blocks": GB, "Span Depth": 1, "Number of Drives Per Span": 2}),
        # Progress in 65535ths, as whole percents rounded down.
        ("cc_half", vd_host(progress={"activeOps": 1, "cc": 32768}), {"Active Operations": "Consistency Check (50%)"}),
        ("cc_paused", vd_host(progress={"activeOps": 1, "pausedOps": 1, "cc": 32768}),
         {"Active Operations": "Consistency Check (paused)"}),
        ("init_done", vd_host(progress={"activeOps": 4, "fgi": 65535}), {"Active Operations": "Initialization (100%)"}),
        ("bgi_quarter", vd_host(progress={"activeOps": 2, "bgi": 16384}),
         {"Active Operations": "Background Initialization (25%)"}),
        ("cc_before_init", vd_host(progress={"activeOps": 5, "cc": 655, "fgi": 32768}),
         {"Active Operations": "Consistency Check (0%)"}),
        ("idle", vd_host(), {"Active Operations": "None"}),
        ("write_back", vd_host(cachePolicy=0x01, currentCachePolicy=0x01),
         {"Write Cache(initial setting)": "WriteBack"}),
        ("write_through", vd_host(cachePolicy=0x0C, currentCachePolicy=0x0C),
         {"Write Cache(initial setting)": "WriteThrough"}),
        ("disk_cache_on", vd_host(diskCachePolicy=1), {"Disk Cache Policy": "Enabled"}),
        ("disk_cache_off", vd_host(diskCachePolicy=2), {"Disk Cache Policy": "Disabled"}),
        ("disk_cache_default", vd_host(diskCachePolicy=0), {"Disk Cache Policy": "Disk's Default"}),
        ("hidden", vd_host(accessPolicy=15), {"Exposed to OS": "No"}),
        ("read_write", vd_host(accessPolicy=0), {"Exposed to OS": "Yes"}),
    ], key=lambda row: row[0])
    def test_properties(self, name, state, pinned):
        r = sh.run("/c0/v0 show all J".split(), state=state)
        self.assertEqual(0, r.code, r.stdout[-600:])
        props = e2ecase.answer(r).get("Response Data", {}).get("VD0 Properties", {})
        self.assertEqual(pinned, {k: props.get(k) for k in pinned})



class InitProgress(e2ecase.Case):
    # (name, capabilities, progress and elapsed seconds of the initialisation, "Progress%", time left)
    @e2ecase.cases([
        # 50 % in 600 s leaves 599 s.
        ("half_in_600s", (), 0x8000, 600, 50, "9 Minutes"),
        # With point-in-time progress the elapsed field is seconds per percent: 50 x 30 - 1 s.
        ("half_at_30s_per_percent", ("supportPointInTimeProgress",), 0x8000, 30, 50, "24 Minutes"),
        ("fifth_in_2h", (), 13107, 7200, 20, "8 Hours 0 Minutes"),
    ], key=lambda row: row[0])
    def test_time_left(self, name, capabilities, progress, seconds, percent, left):
        state = vd_host(capabilities=capabilities, progress={"activeOps": 4, "fgi": progress, "fgiSeconds": seconds})
        r = sh.run("/c0/v0 show init J".split(), state=state)
        self.assertEqual(0, r.code, r.stdout[-600:])
        rows = e2ecase.answer(r).get("Response Data", {}).get("VD Operation Status", [])
        self.assertEqual([(0, percent, "In progress", left)],
                         [(x.get("VD"), x.get("Progress%"), x.get("Status"), x.get("Estimated Time Left")) for x in rows])


if __name__ == "__main__":
    e2ecase.main()
