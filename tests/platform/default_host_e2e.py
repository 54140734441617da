"""The built-in default hosts, frozen in builtin_2026_host.json and builtin_2026_driver.json, through the
real binary: a fresh host (both state files written from them) answers every command family with real rows, its free drives take new VDs of every
level, its event log acts on show and delete, and its JBOD is one the JBOD commands serve."""

import json
import os
import shutil
import tempfile
import e2ecase

from builtin_hosts import builtin_2026_driver_text, builtin_2026_host_text
from simhost import run, write_state
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False


class FreshHost:
    """A folder holding the two frozen built-in hosts as its state files."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="ravcli-default-")
        self.state = os.path.join(self.dir, "simhost.json")
        self.env = {"QXDRV_SIM_STATE": os.path.join(self.dir, "qxdrvsim.json"), "TZ": "UTC"}
        write_state(self.state, builtin_2026_host_text())
        write_state(self.env["QXDRV_SIM_STATE"], builtin_2026_driver_text())

    def run(self, *words):
        return run(list(words), state_path=self.state, env=self.env)

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class Case(e2ecase.Case):
    def setUp(self):
        self.host = FreshHost()

    def tearDown(self):
        self.host.close()

    def answer(self, *words):
        """The one controller entry of a J run; its exit status agrees with its Command Status."""
        r = self.host.run(*words, "J")
        entries = json.loads(r.stdout)["Controllers"]
        self.assertEqual(1, len(entries), r.stdout[:500])
        status = entries[0]["Command Status"]["Status"]
        self.assertEqual(status == "Success", r.code == 0, r.stdout[:2000])
        self.assertEqual("", r.stderr)
        return r, entries[0]

    def succeeds(self, *words):
        r, entry = self.answer(*words)
        self.assertEqual((0, "Success"), (r.code, entry["Command Status"]["Status"]), r.stdout[:2000])
        return r, entry

    def controller(self, r, index=0):
        return r.state["controllers"][index]


class CommandFamilies(Case):
    # (command, member of "Response Data", rows at least)
    ROWS = [
        ("/c0 show", "PD LIST", 36),
        ("/c0/vall show", "Virtual Drives", 3),
        ("/c0/dall show", "TOPOLOGY", 11),
        ("/c0/eall show", "Properties", 2),
        ("/c0/e251/sall show", "Drive Information", 24),
        ("/c0/pall show", "PhyInfo", 16),
        ("/c0/jbod9 show", "JBOD List", 1),
        ("/c0/bbu show", "BBU_Info", 1),
        ("/c0 show patrolread", "Controller Properties", 8),
        ("/c0 show events", "Text", 100),
        ("/c1/pall show", "PhyInfo", 8),
        ("/c1/e250/sall show", "Drive Information", 4),
        ("/c2/eall/sall show", "Drive Information", 7),
        ("/c2/eall show", "Properties", 1),
        ("/c2/pall show", "Test Link State", 8),
        ("/c2/lnall show", "LaneInformation", 4),
        ("/c3 show", "PD LIST", 5),
        ("/c3/eall/sall show", "Drive Information", 5),
    ]

    def test_each_family_answers_with_rows(self):
        for words, member, rows in self.ROWS:
            with self.subTest(words):
                _, entry = self.succeeds(*words.split())
                self.assertGreaterEqual(len(entry["Response Data"][member]), rows, entry["Response Data"])

    def test_the_full_reports_show_what_the_controllers_report(self):
        _, c0 = self.succeeds("/c0", "show", "all")
        data = c0["Response Data"]
        self.assertEqual(("Present", 52), (data["HwCfg"]["Temperature Sensor for ROC"],
                                           data["HwCfg"]["ROC temperature(Degree Celsius)"]))
        self.assertEqual((1, 16), (data["HwCfg"]["Front End Port Count"], data["HwCfg"]["Backend Port Count"]))
        self.assertEqual("168 hrs", data["Scheduled Tasks"]["Patrol Read Reoccurrence"])
        self.assertEqual("On", data["HwCfg"]["Alarm"])
        for adapter in ("/c2", "/c3"):
            with self.subTest(adapter):
                _, entry = self.succeeds(adapter, "show", "all")
                version = entry["Response Data"]["Version"]
                self.assertNotEqual("", version["Firmware Version"])
                self.assertNotEqual("", version["NVDATA Version"])

    def test_the_adapters_hold_sas_sata_and_nvme_drives_and_the_ir3_volume(self):
        _, entry = self.succeeds("/c2/eall/sall", "show")
        self.assertEqual({"SAS", "SATA", "NVMe"}, {r["Intf"] for r in entry["Response Data"]["Drive Information"]})
        _, entry = self.succeeds("/c3", "show")
        # Volume members and the spare read "-", the free drives UGood.
        self.assertEqual(["-", "-", "-", "UGood", "UGood"], [r["State"] for r in entry["Response Data"]["PD LIST"]])


class NewVds(Case):
    def test_every_level_fits_on_the_free_drives_and_an_ssd_cache_stays_within_its_maximum(self):
        # (options, primary level, spans); one after another on one host.
        cases = [
            ("r5 drives=251:0-2", 5, 1),
            ("r6 drives=251:3-6", 6, 1),
            ("r10 drives=251:7-10 pdperarray=2", 1, 2),
            ("r50 drives=251:11-16 pdperarray=3", 5, 2),
            ("r1 drives=251:17-18", 1, 1),
            ("r0 drives=251:19", 0, 1),
        ]
        known = {0, 1, 2, 9}
        for options, primary, spans in cases:
            with self.subTest(options):
                r, _ = self.succeeds("/c0", "add", "vd", *options.split())
                new = [ld for ld in self.controller(r)["logicalDrives"] if ld["targetId"] not in known]
                self.assertEqual([(primary, spans)], [(ld["raid"]["primary"], len(ld["spans"])) for ld in new])
                known.add(new[0]["targetId"])
        # A mirror of two 1 TB SSDs is beyond the 512 GB the controller caches at most: this host's
        # controller takes the cache VD at the size asked, which the firmware refuses.
        r, entry = self.answer("/c0", "add", "vd", "cc", "r1", "drives=251:20-21", "wb", "assignvds=0")
        self.assertEqual(("Failure", "SSC memory is unvailable to complete the operation"),
                         (entry["Command Status"]["Status"], entry["Command Status"]["Description"]))
        self.assertEqual([], [ld for ld in self.controller(r)["logicalDrives"] if ld.get("sscdType")])


class EventLog(Case):
    def records(self, *options):
        _, entry = self.succeeds("/c0", "show", "events", *options)
        return [line for line in entry["Response Data"]["Text"] if line.startswith("seqNum:")]

    def test_show_and_delete_events_act_on_the_log(self):
        _, entry = self.succeeds("/c0", "show", "eventloginfo")
        info = {k: int(v, 16) for k, v in entry["Response Data"].items() if k.endswith("Sequence Number")}
        self.assertEqual(1, info["Oldest Sequence Number"])
        self.assertGreaterEqual(info["Newest Sequence Number"], 30)
        self.assertLess(info["Shutdown Sequence Number"], info["Reboot Sequence Number"])
        every = self.records()
        self.assertEqual(info["Newest Sequence Number"], len(every))
        since_boot = self.records("type=sincereboot")
        self.assertEqual(info["Newest Sequence Number"] - info["Reboot Sequence Number"] + 1, len(since_boot))
        serious = self.records("filter=warning,critical,fatal")
        self.assertTrue(0 < len(serious) < len(every))
        _, entry = self.succeeds("/c0", "show", "events", "type=ccincon", "vd=0")
        self.assertIn("Code: 0x0000003f", entry["Response Data"]["Text"])
        text = self.host.run("/c0", "show", "pdfailevents")
        self.assertEqual(0, text.code)
        self.assertIn("Code: 0x0000021f", text.stdout)

        self.succeeds("/c0", "delete", "events")
        self.assertEqual([], self.records())
        _, entry = self.succeeds("/c0", "show", "eventloginfo")
        self.assertEqual(info["Newest Sequence Number"] + 1, int(entry["Response Data"]["Clear Sequence Number"], 16))


class Jbod(Case):
    def drive9(self, r):
        return [d for d in self.controller(r)["drives"] if d["deviceId"] == 9][0]

    def test_the_jbod_commands_serve_jbod_9(self):
        _, entry = self.succeeds("/c0/e252/s9", "show")
        self.assertEqual("JBOD", entry["Response Data"]["Drive Information"][0]["Type"])
        for words in (("/c0/jbod9", "del"), ("/c0/e252/s9", "set", "good")):
            with self.subTest(words):
                self.host.close()
                self.host = FreshHost()
                r, _ = self.succeeds(*words)
                self.assertEqual("unconfiguredGood", self.drive9(r)["state"])
                self.assertNotIn(9, [ld["targetId"] for ld in self.controller(r)["logicalDrives"]])


if __name__ == "__main__":
    e2ecase.main()
