"""The records of a fresh built-in host, through the real binary: schedules whose next starts lie
ahead of the day the host is made, a battery whose voltage, charge and capacity are a pack's and
whose next learn lies ahead, IT and IR3 adapters with a ROC temperature sensor, an NVDATA image and
a host trace buffer, SSDs with their flash-life record and hard disks without one, drives on the
connector of their enclosure, an x8 PCI Express link, an SSD cache held to its maximum, a rebuild
that estimates its end, an array that lost two members no longer consistent (a RAID 0 has no
consistency to lose), an IR3 volume shown alike on the first run and the next, and a rebuilt member
that gets its data back by copyback through commands alone."""

import datetime
import json
import os
import time

import e2ecase
import simhost as sh


class BuiltinCase(e2ecase.Case):
    """Runs on a fresh built-in host of the case's own, made by its first run."""

    def setUp(self):
        self.dir = self.scratch("ravcli-builtin-")
        self.state = os.path.join(self.dir, "simhost.json")
        self.env = {"QXDRV_SIM_STATE": os.path.join(self.dir, "qxdrvsim.json"), "TZ": "UTC"}

    def run_words(self, words):
        # Today's built-in hosts: both files are created by the first run.
        state = sh.BUILTIN if not os.path.exists(self.state) else None
        r = sh.run(words.split() + ["J"], state=state, state_path=self.state, env=self.env, driver=sh.BUILTIN)
        self.check("no sanitizer report for " + words, "Sanitizer" not in r.stderr and "runtime error" not in r.stderr,
                   r.stderr[-2000:])
        return r

    def rows(self, words, member="Controller Properties"):
        r = self.run_words(words)
        self.expect(words, self.outcome(r)[0], "Success")
        return {row["Ctrl_Prop"]: row["Value"] for row in self.answer(r).get("Response Data", {}).get(member, [])}

    def members(self, words):
        """Every member of the answer's "Response Data", nested objects walked (the first of a name)."""
        found = {}

        def walk(obj):
            for key, value in obj.items():
                if isinstance(value, dict):
                    walk(value)
                else:
                    found.setdefault(key, value)

        r = self.run_words(words)
        self.expect(words, self.outcome(r)[0], "Success")
        walk(self.answer(r).get("Response Data", {}))
        return found, r

    def edit_state(self, change):
        with open(self.state) as f:
            state = json.load(f)
        change(state)
        with open(self.state, "w") as f:
            json.dump(state, f)


class FreshHost(BuiltinCase):
    def test_the_schedules_start_after_today(self):
        today = datetime.datetime.utcfromtimestamp(time.time()).date()
        for words, key in (("/c0 show patrolread", "PR Next Start time"), ("/c0 show cc", "CC Next Starttime")):
            with self.subTest(words):
                value = self.rows(words).get(key, "")
                try:
                    when = datetime.datetime.strptime(value, "%m/%d/%Y, %H:%M:%S").date()
                except ValueError:
                    self.fail_case("%s: %r is no time" % (key, value))
                    continue
                self.check("%s after today" % key, when > today, value)
        # Nothing is due: the first runs start no operation.
        r = self.run_words("/c0 show")
        self.expect("no patrol read", r.state["controllers"][0].get("patrolReadStatus", {}).get("state", 0), 0)

    def test_the_battery_reports_a_packs_values(self):
        r = self.run_words("/c0/bbu show all")
        self.expect("status", self.outcome(r)[0], "Success")
        data = self.answer(r)["Response Data"]
        values = {}
        for table in data.values():
            if isinstance(table, list):
                for row in table:
                    if isinstance(row, dict) and "Property" in row:
                        values.setdefault(row["Property"], row.get("Value"))
        voltage = int(str(values.get("Voltage", "0")).split()[0])
        self.check("voltage of a charged pack", 3700 <= voltage <= 4100, str(values))
        charge = int(str(values.get("Relative State of Charge", "0")).rstrip("%"))
        self.check("charge", 80 <= charge <= 100, str(values))
        self.expect("capacity", values.get("Full Charge Capacity"), "560 mAh")
        self.expect("design capacity", values.get("Design Capacity"), "600 mAh")

    def test_the_adapters_have_a_roc_sensor_nvdata_and_a_trace_buffer(self):
        for adapter in ("/c2", "/c3"):
            with self.subTest(adapter):
                r = self.run_words(adapter + " show all")
                hw = self.answer(r)["Response Data"].get("HwCfg", {})
                self.expect("sensor", hw.get("Temperature Sensor for ROC"), "Present")
                self.expect("reading", hw.get("ROC temperature(Degree Celcius)"), 47)
                path = os.path.join(self.dir, adapter[1:] + ".nvdata")
                r = self.run_words("%s get nvdata file=%s" % (adapter, path))
                self.expect("nvdata", self.outcome(r)[:2], ("Success", "Upload NVDATA Success"))
                with open(path, "rb") as f:
                    image = f.read()
                # The NVDATA extended image of the firmware: its header (type 3) and signature.
                self.expect("image", (image[:1], image[64:68], len(image)), (b"\x03", b"nroV", 160))
        rows = self.rows("/c2 show htbparams")
        self.expect("trace buffer", rows.get("Host Trace Buffer Maximum Size"), "1024 KB")

    def test_ssds_report_their_flash_life_and_hard_disks_no_record(self):
        ssd, _ = self.members("/c0/e251/s20 show all")
        self.check("life left", ssd.get("SSD Life Left", "").startswith(" 9"), str(ssd.get("SSD Life Left")))
        self.expect("flash type", ssd.get("SSD Flash Type"), "eMLC")
        self.expect("thresholds", (ssd.get("SSD Life Left Warning Threshold"), ssd.get("SSD Life Left Error Threshold"),
                                   ssd.get("Drive Temperature Warning Threshold")), (10, 5, 70))
        hdd, r = self.members("/c0/e251/s0 show all")
        self.expect("no flash-life rows on a hard disk",
                    [k for k in ("SSD Life Left", "SSD Flash Type", "Life Curve Status") if k in hdd], [])
        # The hard disk's record read answers a failure status, the report goes on without its rows.
        reads = [p for p in r.packets() if p.get("opcode") == "0x02020100"]
        self.check("DFF read refused", reads and all(p.get("status") != "0x0" for p in reads), str(reads))

    def test_drives_show_the_connector_of_their_enclosure(self):
        for words, connector, port in (("/c0/e251/s0 show all", "C1 ", "1(path0) "),
                                       ("/c0/e251/s20 show all", "C1 ", "1(path0) "),
                                       ("/c0/e252/s0 show all", "C0 ", "0(path0) ")):
            with self.subTest(words):
                rows, _ = self.members(words)
                self.expect("connector", (rows.get("Connector Name"), rows.get("Connected Port Number")),
                            (connector, port))

    def test_the_controllers_report_an_x8_link(self):
        for ctrl in ("/c0", "/c1"):
            with self.subTest(ctrl):
                r = self.run_words(ctrl + " show all")
                bus = self.answer(r).get("Response Data", {}).get("Bus", {})
                self.expect("link", (bus.get("PCIe Link Rate"), bus.get("PCIe Link Width")),
                            ("0x03 (8GT/s)", "X8 Lane(s)"))

    def test_the_next_battery_learn_lies_ahead(self):
        today = datetime.datetime.utcfromtimestamp(time.time()).date()
        tasks, _ = self.members("/c0 show all")
        self.expect("period", tasks.get("Battery learn Reoccurrence"), "672 hrs")
        value = tasks.get("Next Battery Learn", "")
        try:
            when = datetime.datetime.strptime(value, "%m/%d/%Y, %H:%M:%S").date()
        except ValueError:
            self.fail_case("Next Battery Learn: %r is no time" % value)
            return
        self.check("a week after today", when == today + datetime.timedelta(days=7), value)

    def test_the_ssd_cache_takes_what_the_maximum_leaves(self):
        r = self.run_words("/c0 add vd tiervane r1 name=ssdc drives=251:20-21 assignvds=0")
        self.expect("made", self.outcome(r)[:2], ("Success", "Add VD Succeeded."))
        vds = self.answer(self.run_words("/c0/vall show")).get("Response Data", {}).get("Virtual Drives", [])
        self.expect("VD 0 cached, the cache at the maximum", [(v["DG/VD"], v["Tie"], v["Size"]) for v in vds
                                                              if v["DG/VD"] in ("0/0", "2/3")],
                    [("0/0", "RW", "1.819 TB"), ("2/3", "-", "512.000 GB")])
        hw, _ = self.members("/c0 show all")
        self.expect("sizes", (hw.get("Current Size of Tiervane (GB)"), hw.get("Max Configurable Tiervane Size(GB)")),
                    ("512.000 GB", 512))
        r = self.run_words("/c0 add vd tiervane r0 drives=251:22")
        self.expect("no room left", self.outcome(r)[:2], ("Failure", "Maximum Tiervane size is already configured"))

    def test_a_rebuild_estimates_its_end(self):
        self.run_words("/c0 show")
        # Each progress read moves the clock a minute and a half on.
        self.edit_state(lambda state: state.update(simClock={"step": 90}))
        self.expect("offline", self.outcome(self.run_words("/c0/e252/s1 set offline"))[0], "Success")
        seen = []
        for _ in range(2):
            row = self.answer(self.run_words("/c0/e252/s3 show rebuild"))["Response Data"][0]
            seen.append((row["Status"], row["Estimated Time Left"]))
        # The dedicated spare rebuilds for 30 minutes, 18 seconds a percent: 90 s on, 95 % are left.
        self.expect("estimates", seen[1], ("In progress", "28 Minutes"))

    def test_an_array_that_lost_two_members_is_no_longer_consistent(self):
        # The dedicated spare takes drive 1's row and rebuilds; drive 2 leaves before it is done.
        for words in ("/c0/e252/s1 set offline", "/c0/e252/s2 set offline"):
            self.expect(words, self.outcome(self.run_words(words))[0], "Success")
        vds = self.answer(self.run_words("/c0/vall show")).get("Response Data", {}).get("Virtual Drives", [])
        self.expect("VDs of drive group 0", [(v["DG/VD"], v["State"], v["Access"], v["Consist"]) for v in vds
                                            if v["DG/VD"].startswith("0/")],
                    [("0/0", "OfLn", "RW", "No"), ("0/2", "OfLn", "RW", "No")])
        self.expect("the degraded mirror stays consistent",
                    [v["Consist"] for v in vds if v["DG/VD"] == "1/1"], ["Yes"])

    def test_the_ir3_volume_reads_alike_on_the_first_run_and_the_next(self):
        def states():
            r = self.run_words("/c3 show")
            return [(d["EID:Slt"], d["State"]) for d in self.answer(r).get("Response Data", {}).get("PD LIST", [])]

        first, second = states(), states()
        self.expect("first run as the second", first, second)
        self.expect("the volume's members and its spare are no free drives",
                    [slot for slot, state in first if state == "UGood"], ["0:3", "0:4"])

    def test_a_rebuilt_member_is_copied_back_through_commands(self):
        self.run_words("/c0 show")
        with open(self.state) as f:
            state = json.load(f)
        # Ten thousand simulated seconds per real second: the rebuild ends while we look.
        state["simClock"] = {"scale": 10000}
        with open(self.state, "w") as f:
            json.dump(state, f)
        r = self.run_words("/c0/e252/s1 set offline")
        self.expect("offline", self.outcome(r)[0], "Success")
        time.sleep(0.4)
        r = self.run_words("/c0/e252/s3 show rebuild")
        drives = {d["deviceId"]: d["state"] for d in r.state["controllers"][0]["drives"]}
        self.expect("the dedicated spare rebuilt", drives[3], "online")
        for words in ("/c0/e252/s1 spindown", "/c0/e252/s1 spinup"):
            self.expect(words, self.outcome(self.run_words(words))[0], "Success")
        time.sleep(0.4)
        r = self.run_words("/c0/d0 show")
        drives = {d["deviceId"]: d["state"] for d in r.state["controllers"][0]["drives"]}
        self.expect("copied back", (drives[1], drives[3]), ("online", "hotSpare"))


class Consistency(BuiltinCase):
    # (case, the VD, commands that take a member out of service and back, its State and Consist
    # then): /c1's RAID 0 has no redundancy to lose, the RAID 1 of /c0's drive group 1, one member
    # missing already, has.
    ROADS = [
        ("raid0_offline_and_online", "/c1/v0", ["/c1/e250/s0 set offline", "/c1/e250/s0 set online"], ("Optl", "Yes")),
        ("raid0_restored_offline", "/c1/v0",
         ["/c1/e250/s0 set offline", "/c1 get config file={saved}", "/c1 delete config force",
          "/c1 set config file={saved}", "/c1/e250/s0 set online"], ("Optl", "Yes")),
        ("raid1_offline_and_online", "/c0/v1", ["/c0/e252/s4 set offline", "/c0/e252/s4 set online"], ("Dgrd", "No")),
    ]

    @e2ecase.cases(ROADS)
    def test_only_a_vd_with_redundancy_loses_its_consistency_offline(self, name, vd, commands, then):
        saved = os.path.join(self.dir, "c.cfg")
        for words in commands:
            self.expect(words, self.outcome(self.run_words(words.format(saved=saved)))[0], "Success")
        (row,) = self.answer(self.run_words(vd + " show")).get("Response Data", {}).get("Virtual Drives", [])
        self.expect("consistent", (row["State"], row["Consist"]), then)


if __name__ == "__main__":
    e2ecase.main()
