"""The records of a fresh built-in host, through the real binary: schedules whose next starts lie
ahead of the day the host is made, a battery whose voltage, charge and capacity are a pack's, IT
and IR3 adapters with a ROC temperature sensor, an NVDATA image and a host trace buffer, and a
rebuilt member that gets its data back by copyback through commands alone."""

import datetime
import json
import os
import time

import e2ecase
import simhost as sh


class FreshHost(e2ecase.Case):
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


if __name__ == "__main__":
    e2ecase.main()
