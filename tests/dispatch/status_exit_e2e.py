"""The exit status agrees with the printed "Command Status": 0 exactly when it says "Success".
Through the real binary on a host of its own, for answers that fail without a firmware status
(a failed battery read, drive selections that find nothing, a log file that can't be written) and
for an empty selection that is answered as a success."""
import json
import os
import re
import e2ecase

import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

BBU_STATUS = 0x05010000
BATTERY_READ_FAILS = [sh.fault(sh.DCMD, opcode=BBU_STATUS, status=3)]


def host(faults=()):
    """Enclosure 252 with a RAID 1 (drives 0, 1) and a free drive 2; a battery; no JBOD and no
    directly attached drive."""
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=12)],
                      drives=[sh.drive(0, 0, state="online"), sh.drive(1, 1, state="online"), sh.drive(2, 2)],
                      arrays=[sh.array(0, [0, 1])], logical_drives=[sh.logical_drive(0, 0, name="boot")])
    c["battery"] = {"type": 2, "subType": 0, "voltage": 4050, "temperature": 28, "status": 0, "retentionHours": 30,
                    "chargePercent": 85, "design": {"day": 5, "month": 3, "year": 2019, "capacity": 600},
                    "autoLearnPeriod": 1987200, "nextLearnTime": 86400, "autoLearnMode": 0}
    return sh.host(c, faults=list(faults))


def printed_status(r, json_mode):
    """The Status and the Response Data of the run's one answer."""
    if json_mode:
        entry = json.loads(r.stdout)["Controllers"][0]
        return entry["Command Status"]["Status"], entry.get("Response Data", {})
    return re.search(r"(?m)^Status = (\S+)", r.stdout).group(1), {}


class StatusAndExit(e2ecase.Case):
    def test_exit_status_follows_the_answer(self):
        missing_log = os.path.join(sh.scratch_dir("status-exit-"), "absent", "x.log")
        cases = [
            # (command, faults, J, expected Status)
            ("/c0/bbu show", (), True, "Success"),
            ("/c0/bbu show", BATTERY_READ_FAILS, True, "Failure"),
            ("/c0/bbu show status", BATTERY_READ_FAILS, True, "Failure"),
            ("/c0/bbu show all", BATTERY_READ_FAILS, True, "Failure"),
            ("/c0 show", BATTERY_READ_FAILS, True, "Failure"),
            ("/c0 show all", BATTERY_READ_FAILS, True, "Failure"),
            ("/c0/e252/s0 show", (), True, "Success"),
            ("/c0/s5 show", (), True, "Failure"),
            ("/c0/e9/sall show", (), True, "Failure"),
            ("/c0/e252/s99 show", (), True, "Failure"),
            ("/c0/sall show", (), True, "Failure"),
            ("/c0/sall show poh", (), True, "Failure"),
            ("/c0/jbodall show", (), True, "Success"),
            ("/c0/jbodall del", (), True, "Success"),
            ("/c0 show logfile=" + missing_log, (), False, "Failure"),
        ]
        for words, faults, json_mode, want in cases:
            with self.subTest(command=words, faults=bool(faults)):
                r = sh.run(words.split() + (["J"] if json_mode else []), state=host(faults))
                got, data = printed_status(r, json_mode)
                self.assertEqual(got, want)
                self.assertEqual(r.code == 0, got == "Success", "exit %d" % r.code)
                if faults:
                    # No battery made up of the zeroed record.
                    self.assertNotIn("BBU_Info", data)

    def test_failed_battery_read_names_its_status(self):
        for words in ("/c0/bbu show", "/c0 show"):
            with self.subTest(command=words):
                r = sh.run(words.split() + ["J"], state=host(BATTERY_READ_FAILS))
                (row,) = json.loads(r.stdout)["Controllers"][0]["Command Status"]["Detailed Status"]
                self.assertEqual((row["ErrCd"], r.code), (3, 3))
        r = sh.run(["/c0/bbu", "show", "J"], state=host(BATTERY_READ_FAILS))
        (row,) = json.loads(r.stdout)["Controllers"][0]["Command Status"]["Detailed Status"]
        self.assertEqual(row["ErrMsg"], "Failed to get BBU Information")


if __name__ == "__main__":
    e2ecase.main()
