"""The simulated firmware seen from the real binary: the default host's configuration is
coherent, fixture hosts of the firmware's shape load, and a show run fetches each record once."""

import collections
import os
import shutil
import tempfile

import e2ecase

from simhost import (EXTENDED_ARRAYS, array, controller, drive, enclosure, host, logical_drive, run, spare)


class DefaultHost(e2ecase.Case):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="ravcli-fw-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_the_default_configuration_names_only_what_is_there(self):
        result = run(["/call", "show", "J"], state_path=os.path.join(self.dir, "state.json"))
        self.assertEqual(2, len(result.json()["Controllers"]))
        first, second = result.state["controllers"][:2]
        drives = {d["deviceId"]: d for d in first["drives"]}
        arrays = {a["ref"]: a for a in first["arrays"]}
        for a in first["arrays"]:
            for entry in a["drives"]:
                if not entry.get("missing"):
                    self.assertEqual("online", drives[entry["deviceId"]]["state"], a)
        carried = collections.Counter(span["array"] for ld in first["logicalDrives"] for span in ld["spans"])
        self.assertTrue(set(carried) <= set(arrays))
        self.assertIn(2, carried.values())  # one drive group carries two VDs
        self.assertTrue(any(e.get("missing") for a in first["arrays"] for e in a["drives"]))
        kinds = {("dedicatedTo" in s) for s in first["spares"]}
        self.assertEqual({True, False}, kinds)
        for s in first["spares"]:
            self.assertEqual("hotSpare", drives[s["deviceId"]]["state"])
        states = {d["state"] for d in first["drives"]}
        self.assertTrue({"unconfiguredGood", "unconfiguredBad"} <= states)
        # The JBOD is an LD exposed as one, on an array of its own drive.
        jbods = [ld for ld in first["logicalDrives"] if ld.get("flashVd", 0) & 0x04]
        self.assertEqual([[1]], [[len(arrays[s["array"]]["drives"]) for s in ld["spans"]] for ld in jbods])
        self.assertIn("NVMe", {d["interface"] for d in first["drives"]})
        self.assertEqual(EXTENDED_ARRAYS, second["profile"]["arrayLayout"])
        self.assertEqual(3, second["oemId"])


class FixtureHosts(e2ecase.Case):
    def test_a_configured_fixture_host_loads_and_each_record_is_fetched_once(self):
        drives = [drive(i, i, state="online" if i < 2 else "unconfiguredGood") for i in range(4)]
        first = controller(0, drives=drives, enclosures=[enclosure()], arrays=[array(0, [0, 1])],
                           logical_drives=[logical_drive(0, 0, name="mirror")], spares=[spare(2, [0])])
        second = controller(1, array_layout=EXTENDED_ARRAYS, drives=[drive(9, 0)])
        state = host(first, second)
        result = run(["/call", "show", "eventloginfo", "J"], state=state)
        self.assertEqual("", result.stderr)
        self.assertEqual(2, len(result.json()["Controllers"]))
        self.assertEqual(state["controllers"], result.state["controllers"])  # a show changes nothing
        sent = collections.Counter((p["ctrl"], p["opcode"], p["mbox"]) for p in result.packets() if "opcode" in p)
        self.assertTrue(sent)
        # At most twice: the controller check reads the information, the OEM record and the model's
        # lists (a list's count, then the list) ahead of the processor.
        for key, count in sent.items():
            self.assertLessEqual(count, 2, key)
        self.assertFalse([p for p in result.packets() if p.get("unmodelled")])

    def test_a_drive_is_coerced_as_the_properties_say(self):
        blocks = 1953525168
        # (coercion mode, blocks per unit the size is coerced to)
        for mode, unit in ((0, 1), (1, 262144), (2, 2097152)):
            with self.subTest(mode=mode):
                properties = bytearray(64)
                properties[17] = mode
                c = controller(0, drives=[drive(i, i, size_blocks=blocks) for i in range(2)], enclosures=[enclosure()])
                c["profile"]["properties"] = properties.hex()
                c["profile"]["capabilities"] += ["raidLevel1"]
                c["profile"]["limits"] = {"minStripSize": 1, "maxStripSize": 11}
                r = run(["/c0/e252/s0", "show", "all", "J"], state=host(c))
                attributes = r.json()["Controllers"][0]["Response Data"]["Drive /c0/e252/s0 - Detailed Information"][
                    "Drive /c0/e252/s0 Device attributes"]
                self.assertEqual("0x%x" % (blocks // unit * unit), attributes["Coerced size"].split("[")[1].split()[0])
                r = run(["/c0", "add", "vd", "r1", "drives=252:0-1", "strip=64", "J"], state=host(c))
                self.assertEqual(0, r.code, r.stdout)
                (made,) = r.state["controllers"][0]["arrays"]
                # The array on whole strips of 64 KiB (128 blocks).
                self.assertEqual(blocks // unit * unit // 128 * 128, made["sizeBlocks"])


if __name__ == "__main__":
    e2ecase.main()
