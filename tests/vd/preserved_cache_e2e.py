"""Discarding the preserved cache of VDs that are still configured, through the real binary on a
host of its own: the cache goes after the access-policy checks, with or without force; force
deletes only an offline VD; a VD running blocked gets its blocked access removed and keeps its
cache in that command."""
import json
import e2ecase

import simhost as sh

LD_DELETE, CACHE_CLEAR, REMOVE_BLOCKED = 0x03090000, 0x030D0100, 0x03040010
GB = 2 * 1024 * 1024


def host(blocked=()):
    """VD 0, an optimal RAID 1 (drives 10, 11); VD 1, an offline RAID 0 (its only drive missing);
    the controller holds preserved cache for both. The VDs in `blocked` run blocked."""
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=8)],
                      drives=[sh.drive(10, 0, state="online"), sh.drive(11, 1, state="online"), sh.drive(12, 2)],
                      arrays=[sh.array(0, [10, 11], size_blocks=100 * GB), sh.array(1, [], size_blocks=100 * GB,
                                                                                     missing=1)],
                      logical_drives=[sh.logical_drive(0, 0, primary=1, blocks=50 * GB, name="data"),
                                      sh.logical_drive(1, 1, primary=0, blocks=50 * GB, name="scratch")])
    c["preservedCache"] = [0, 1]
    for ld in c["logicalDrives"]:
        if ld["targetId"] in blocked:
            ld.update(currentAccess=3, accessPolicyStatus=1)
    return sh.host(c)


def blocked_vds(state):
    return [ld["targetId"] for ld in state["controllers"][0]["logicalDrives"] if ld.get("currentAccess") == 3]


class PreservedCacheDelete(e2ecase.Case):
    def test_present_vds(self):
        cases = [
            # (command, description, preserved cache left, VDs left)
            ("/c0/v1 delete preservedcache", "Virtual Drive preserved Cache Data Cleared.", [0], [0, 1]),
            ("/c0/v0 delete preservedcache", "Virtual Drive preserved Cache Data Cleared.", [1], [0, 1]),
            ("/c0/v0 delete preservedcache force", "Virtual Drive preserved Cache Data Cleared.", [1], [0, 1]),
            ("/c0/v1 delete preservedcache force", "Preserved cache data cleared and offline VD deleted.", [0], [0]),
            ("/c0/vall delete preservedcache", "Virtual Drive preserved Cache Data Cleared.", [], [0, 1]),
        ]
        for words, description, cache, vds in cases:
            with self.subTest(command=words):
                r = sh.run(words.split() + ["J"], state=host())
                status = json.loads(r.stdout)["Controllers"][0]["Command Status"]
                self.assertEqual((status["Status"], status["Description"], r.code), ("Success", description, 0))
                c = r.state["controllers"][0]
                self.assertEqual(c["preservedCache"], cache)
                self.assertEqual([ld["targetId"] for ld in c["logicalDrives"]], vds)
                self.assertIn(CACHE_CLEAR, r.dcmds())
                self.assertEqual(LD_DELETE in r.dcmds(), vds == [0])

    def test_blocked_vd_keeps_its_cache(self):
        cases = [
            # (blocked VDs, command, description, preserved cache left, VDs left, target of the removal)
            ((0,), "/c0/v0 delete preservedcache", None, [0, 1], [0, 1], 0),
            ((1,), "/c0/v1 delete preservedcache force", None, [0, 1], [0, 1], 1),
            ((0,), "/c0/vall delete preservedcache", "Virtual Drive preserved Cache Data Cleared.", [0], [0, 1], 255),
        ]
        for blocked, words, description, cache, vds, target in cases:
            with self.subTest(command=words):
                r = sh.run(words.split() + ["J"], state=host(blocked))
                status = json.loads(r.stdout)["Controllers"][0]["Command Status"]
                self.assertEqual((status["Status"], r.code), ("Success", 0))
                if description is not None:
                    self.assertEqual(status["Description"], description)
                c = r.state["controllers"][0]
                self.assertEqual(c["preservedCache"], cache)
                self.assertEqual([ld["targetId"] for ld in c["logicalDrives"]], vds)
                self.assertEqual(blocked_vds(r.state), [])
                removals = [p for p in r.packets() if p.get("opcode") and int(p["opcode"], 16) == REMOVE_BLOCKED]
                self.assertEqual([int(p["mbox"][:8], 16) & 0xFF for p in removals], [target])
                self.assertNotIn(LD_DELETE, r.dcmds())


if __name__ == "__main__":
    e2ecase.main()
