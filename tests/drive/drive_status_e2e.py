"""Drive status views and counter resets through the real binary on the drive fixture host:
progress states, error counters with empty slots, SATA and SAS phy counters, the SMART dump and
the resets with what they send."""
import struct

import e2ecase

import simhost as sh

import fixture
from drive_e2e import answer, dcmd_packets, drive, mbox_bytes, rows, run, status_of

ERROR_STATS = 0x02020200
SCSI_PACKET = "6.0"


def with_ops(ops, capabilities=(), device_id=9, **extra):
    state = fixture.host(capabilities=capabilities)
    d = next(d for d in state["controllers"][0]["drives"] if d["deviceId"] == device_id)
    d["ops"] = ops
    d.update(extra)
    return state


def progress_row(r):
    (row,) = answer(r)["Response Data"]
    return row["Progress%"], row["Status"], row["Estimated Time Left"]


class Progress(e2ecase.Case):
    def test_states_and_duration_texts(self):
        pit = ["supportPointInTimeProgress"]
        cases = [
            # (operations, capabilities, view, expected row)
            ({}, pit, "erase", ("-", "Not in progress", "-")),
            ({"erase": {"progress": 0xFFFF, "seconds": 5}}, pit, "erase", (100, "Completed", "-")),
            ({"erase": {"progress": 32767, "seconds": 120}}, pit, "erase", (49, "In progress", "1 Hours 40 Minutes")),
            ({"erase": {"progress": 32767, "seconds": 1}}, pit, "erase", (49, "In progress", "50 Seconds")),
            ({"erase": {"progress": 32767, "seconds": 3}}, pit, "erase", (49, "In progress", "2 Minutes")),
            ({"erase": {"progress": 0, "seconds": 3600}}, pit, "erase", (0, "In progress", "4 Days 4 Hours 0 Minutes")),
            ({"erase": {"progress": 32767, "seconds": 120}}, (), "erase", (49, "In progress", "-")),
            ({"clear": {"progress": 100, "seconds": 1, "paused": True}}, pit, "initialization",
             ("-", "Paused", "-")),
            ({"patrolRead": {"progress": 6553, "seconds": 10}}, pit, "patrolread", (9, "In progress",
                                                                                  "15 Minutes")),
            ({"sanitize": {"progress": 6553, "seconds": 10}}, pit + ["pdSupportSanitize"], "sanitize",
             (9, "In progress", "-")),
            ({"sanitize": {"progress": 6553, "paused": True}}, pit + ["pdSupportSanitize"], "sanitize",
             ("-", "Not in progress", "-")),
            ({"erase": {"progress": 32767}}, pit, "copyback", ("-", "Not in progress", "-")),
        ]
        for ops, caps, view, expected in cases:
            with self.subTest(ops=ops, view=view):
                r = run("/c0/e8/s9 show %s J" % view, with_ops(ops, caps))
                self.assertEqual(0, r.code)
                self.assertEqual(expected, progress_row(r))

    def test_a_failed_progress_read_fails_only_its_drive(self):
        state = fixture.host()
        state["faults"].append(sh.fault(sh.DCMD, opcode=0x02060000, status=0x0C, count=1))
        r = run("/c0/e8/s0,1 show rebuild J", state)
        self.assertEqual(12, r.code)
        self.assertEqual("Show Drive Rebuild Status Failed.", status_of(r)["Description"])
        self.assertEqual(["/c0/e8/s1"], [row["Drive-ID"] for row in answer(r)["Response Data"]])
        self.assertEqual(12, rows(r)[0][1])
        r = run("/c0/s1 show rebuild J", fixture.host())
        self.assertEqual("/c0/s1", answer(r)["Response Data"][0]["Drive-ID"])


class Counters(e2ecase.Case):
    def test_error_counters_with_an_empty_slot_first(self):
        r = run("/c0/e8/s0-3 show errorcounters J", fixture.host())
        self.assertEqual(0, r.code, r.stdout)
        self.assertEqual([{"Drive": "/c0/e8/s2", "Error counter for Drive": "-", "Error counter for Slot": 5},
                          {"Drive": "/c0/e8/s0", "Error counter for Drive": 0, "Error counter for Slot": 2},
                          {"Drive": "/c0/e8/s1", "Error counter for Drive": 0, "Error counter for Slot": 0},
                          {"Drive": "/c0/e8/s3", "Error counter for Drive": 0, "Error counter for Slot": 0}],
                         answer(r)["Response Data"]["Error Counters"])
        r = run("/c0/s3 show errorcounters J", fixture.host())
        (packet,) = dcmd_packets(r, ERROR_STATS)
        self.assertEqual(struct.pack("<BBHH", 0, 2, 3, 0xFFFF), mbox_bytes(packet)[:6])
        self.assertEqual([{"Drive": "/c0/s3", "Error counter for Drive": "-", "Error counter for Slot": 1}],
                         answer(r)["Response Data"]["Error Counters"])
        r = run("/c0/e8/s5 show errorcounters J", fixture.host())
        self.assertEqual(3, answer(r)["Response Data"]["Error Counters"][0]["Error counter for Drive"])

    def test_phy_counters(self):
        r = run("/c0/e8/s5,6,8 show phyerrorcounters J", fixture.host())
        self.assertEqual(255, r.code)
        data = answer(r)["Response Data"]
        self.assertEqual([("/c0/e8/s8", 255, "phy error counters is not supported for the device")], rows(r))
        self.assertEqual({"Response for host-to-device non-data FIS, CRC": None}.keys() - data["/c0/e8/s6"].keys(),
                         {"Response for host-to-device non-data FIS, CRC"})
        self.assertEqual({"CRC errors within host-to-device FIS": "12",
                          "Signature device-to-host register FISes due to COMRESET": str(0x123456789),
                          "Details": [{"ID": "0xb", "Vendor": 1, "Data Length": 2, "Value": "   7"},
                                      {"ID": "0x7ff", "Vendor": 0, "Data Length": 2, "Value": "   7"}]},
                         data["/c0/e8/s6"])
        self.assertEqual([{"Drive-ID": "/c0/e8/s5", "PhyNo": 0, "InvalDwdCnt": 1, "RungDispartyErrCnt": 2,
                           "LosOfDwrdSynCnt": 3, "PhyResetPrbCnt": 4},
                          {"Drive-ID": "/c0/e8/s5", "PhyNo": 1, "InvalDwdCnt": 0x80000001, "RungDispartyErrCnt": 0,
                           "LosOfDwrdSynCnt": 7, "PhyResetPrbCnt": 0}], data["/c0/e8/s5"])
        self.assertEqual(1, run("/c0/e8/s5,6 show phyerrorcounters", fixture.host()).stdout.count(
            "PhyNO-Phy Number |InvalDwdCnt-Invalid Dword count\nRungDispartyErrCnt-Running Disparity error count \n"))
        # A SAS page without phys: an empty list and no legend.
        state = fixture.host()
        state["controllers"][0]["drives"][4]["phyCounters"] = []
        data = answer(run("/c0/e8/s5 show phyerrorcounters J", state))["Response Data"]
        self.assertEqual({"/c0/e8/s5": []}, data)
        self.assertNotIn("PhyNO-Phy Number", run("/c0/e8/s5 show phyerrorcounters", state).stdout)

    def test_smart_dump(self):
        r = run("/c0/e8/s6 show smart J", fixture.host())
        self.assertEqual((0, "Show Drive Smart Info Succeeded."), (r.code, status_of(r)["Description"]))
        dump = answer(r)["Response Data"]["Smart Data Info /c0/e8/s6"]
        self.assertEqual(512 * 3, len(dump))
        self.assertTrue(all(len(pair) == 2 for pair in dump.split(" ")[:-1]) and dump.endswith(" "))
        text = run("/c0/e8/s6 show smart", fixture.host()).stdout
        self.assertIn("\n" + dump[:48].rstrip() + "\n", text.replace(dump[:48], dump[:48].rstrip()))


class Resets(e2ecase.Case):
    def test_drive_resets(self):
        r = run("/c0/e8/s6 reset phyerrorcounters J", fixture.host())
        self.assertEqual((0, "Reset Drive PhyErrorCounters Succeeded."), (r.code, status_of(r)["Description"]))
        self.assertEqual(1, drive(r, 6)["phyEventResets"])
        self.assertEqual("0", [e["value"] for e in drive(r, 6)["phyEvents"]][0].__str__())
        r = run("/c0/e8/s5 reset phyerrorcounters J", fixture.host())
        self.assertEqual((0, 1), (r.code, drive(r, 5)["logSelectResets"]))
        self.assertEqual(0, drive(r, 5)["phyCounters"][0]["invalidDwords"])
        r = run("/c0/e8/s8 reset phyerrorcounters J", fixture.host())
        self.assertEqual((255, [("/c0/e8/s8", 255, "-")]), (r.code, rows(r)))
        self.assertEqual([], [p for p in r.packets() if p["packet"] == SCSI_PACKET])
        r = run("/c0/e8/s1,2 reset phyerrorcounters J", fixture.host())
        self.assertEqual((255, [("/c0/e8/s2", 255, "Drive not found"), ("/c0/e8/s1", 0, "-")]), (r.code, rows(r)))

    def test_counter_resets(self):
        r = run("/c0/e8/s5 reset errorcounters type=1 J", fixture.host())
        (packet,) = dcmd_packets(r, ERROR_STATS)
        self.assertEqual((0, struct.pack("<BBH", 1, 1, 5)), (r.code, mbox_bytes(packet)[:4]))
        self.assertEqual(0, drive(r, 5)["linkErrors"])
        r = run("/c0/e8/s0 reset errorcounters type=2 J", fixture.host())
        (packet,) = dcmd_packets(r, ERROR_STATS)
        self.assertEqual(struct.pack("<BBHH", 1, 2, 0, 8), mbox_bytes(packet)[:6])
        self.assertEqual(0, r.state["controllers"][0]["slotErrors"]["8:0"])
        r = run("/c0/e8/s0 reset errorcounters type=3 J", fixture.host())
        self.assertEqual(255, r.code)
        self.assertEqual([], dcmd_packets(r, ERROR_STATS))

    def test_empty_slots(self):
        # An empty slot's counters reset; the command succeeds.
        r = run("/c0/e8/s2 reset errorcounters type=2 J", fixture.host())
        self.assertEqual((0, "Reset Cable/Drive Error Counters Succeeded."), (r.code, status_of(r)["Description"]))
        (packet,) = dcmd_packets(r, ERROR_STATS)
        self.assertEqual(struct.pack("<BBHH", 1, 2, 2, 8), mbox_bytes(packet)[:6])
        self.assertEqual(0, r.state["controllers"][0]["slotErrors"]["8:2"])
        r = run("/c0/s3 reset errorcounters type=2 J", fixture.host())
        (packet,) = dcmd_packets(r, ERROR_STATS)
        self.assertEqual((0, struct.pack("<BBHH", 1, 2, 3, 0xFFFF)), (r.code, mbox_bytes(packet)[:6]))
        r = run("/c0/e8/s2 reset errorcounters type=1 J", fixture.host())
        self.assertEqual((255, [("/c0/e8/s2", 255, "Drive is not present. Please use type = 2")]), (r.code, rows(r)))
        self.assertEqual("No drives found", status_of(r)["Description"])
        r = run("/c0/e8/s1,2 reset errorcounters type=2 J", fixture.host())
        self.assertEqual(0, r.code)
        self.assertEqual([(1, 8), (2, 8)], sorted(struct.unpack("<HH", mbox_bytes(p)[2:6]) for p in
                                                  dcmd_packets(r, ERROR_STATS)))


if __name__ == "__main__":
    e2ecase.main()
