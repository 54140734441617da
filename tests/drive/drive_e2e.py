"""Drive commands through the real binary on the drive fixture host (fixture.py): show goldens in
both editions, operations and states with what they send and keep, spares and insert.

JSON answers are parsed with Python's json module; goldens are in golden/ (UPDATE_GOLDEN=1
rewrites them).

The goldens are the program's own output: they lock the layout only, not the values; sizes, sector
sizes, speeds and counters of the show all report are pinned by hand in drive_values_e2e.py.
"""
import json
import os
import re
import struct

import e2ecase

import simhost as sh

import fixture

HERE = os.path.dirname(os.path.abspath(__file__))
EDITIONS = (("ravcli", 0), ("valtcli", 2))

CFG_MAKE_SPARE = 0x04040000
PD_MISSING_REPLACE = 0x02080200
PD_TASK_MGMT = 0x0200E100


def masked(text):
    text = re.sub(r"(?m)^Operating system = .*$", "Operating system = -", text)
    return re.sub(r'"Operating system" : "[^"]*"', '"Operating system" : "-"', text)


def run(words, state, program="ravcli"):
    r = sh.run(words.split(), state=state, program=program)
    assert "Sanitizer" not in r.stderr and "runtime error" not in r.stderr, r.stderr[-2000:]
    return r


# The controller's entry of a J run (the harness's one JSON helper).
answer = e2ecase.answer


def status_of(r):
    return answer(r)["Command Status"]


def rows(r):
    return [(row["Drive"], row["ErrCd"], row["ErrMsg"]) for row in status_of(r).get("Detailed Status", [])]


def drive(r, device_id):
    return next(d for d in r.state["controllers"][0]["drives"] if d["deviceId"] == device_id)


def dcmd_packets(r, opcode):
    return [p for p in r.packets() if p.get("opcode") == "0x%08X" % opcode]


def mbox_bytes(packet):
    return b"".join(struct.pack("<I", int(w, 16)) for w in packet["mbox"].split(":"))


def no_auto_rebuild(state):
    """`state` with auto rebuild off (properties byte 19): a member set offline stays one until it
    is rebuilt by hand, a spare made for the degraded group 3 stays a spare."""
    state["controllers"][0]["profile"]["properties"] = "00" * 19 + "01" + "00" * 44
    return state


class Goldens(e2ecase.Case):
    """Show views, text and JSON, in both editions; the exit status follows "Command Status"."""
    shards = 3

    COMMANDS = ("/c0/e8/s0-3 show", "/c0/e8/s4 show all", "/c0/e8/s7 show jbod", "/c0/e8/s0 show jbod",
                "/c0/e8/s0,1 show poh", "/c0/e8/s0 show securitykey keyid", "/c0/s1 show")

    @e2ecase.cases(EDITIONS)
    def test_goldens(self, program, oem):
        state = fixture.host(oem)
        for words in self.COMMANDS:
            t = run(words, state, program)
            j = run(words + " J", state, program)
            doc = answer(j)
            self.assertEqual(t.code, j.code, words)
            self.assertEqual(j.code != 0, doc["Command Status"]["Status"] == "Failure", words)
            name = "%s_%s" % (program, re.sub(r"[/ ,]+", "_", words).strip("_"))
            sh.compare_golden(self, os.path.join(HERE, "golden", name + ".txt"), masked(t.stdout))
            sh.compare_golden(self, os.path.join(HERE, "golden", name + ".json"),
                              masked(json.dumps(doc, indent=1)) + "\n")

    def test_show_outcomes(self):
        state = fixture.host()
        r = run("/c0/e8/s0-3 show J", state)
        self.assertNotEqual(0, r.code)
        self.assertEqual([("/c0/e8/s2", 255, "Drive not found"), ("/c0/e8/s0", 0, "-"), ("/c0/e8/s1", 0, "-"),
                          ("/c0/e8/s3", 0, "-")], rows(r))
        self.assertEqual(3, len(answer(r)["Response Data"]["Drive Information"]))
        # The power-on-hours wait message is text only.
        self.assertIn("Please wait", run("/c0/e8/s0 show poh", state).stdout)
        self.assertEqual(0, run("/c0/e8/s0 show poh J", state).code)
        r = run("/c0/e8/s0 show jbod J", state)
        self.assertEqual(("No JBODs have been configured", [("/c0/e8/s0", 255, "Drive is not a JBOD")]),
                         (status_of(r)["Description"], rows(r)))
        # With sall a drive that is not a JBOD is passed over.
        r = run("/c0/e8/sall show jbod J", state)
        self.assertEqual(0, r.code)
        # The JBOD drive and the drive of the EPD volume.
        self.assertEqual(["8:7", "8:10"], [row["EID:Slt"] for row in answer(r)["Response Data"]["JBOD List"]])
        r = run("/c0/e8/s0 show securitykey keyid J", state)
        self.assertEqual("On Controller 0, Security is disabled.", status_of(r)["Description"])
        self.assertNotIn("Security", " ".join(p.get("opcode", "") for p in r.packets() if "0x0102" in p.get(
            "opcode", "")))


class Operations(e2ecase.Case):
    """Operation and state lines: the rows, what was sent, and the change seen by the next run."""
    shards = 3


    def check(self, state, words, code, expected_rows, description=None):
        r = run(words + " J", state)
        self.assertEqual(code, r.code, words)
        self.assertEqual(expected_rows, rows(r), words)
        if description is not None:
            self.assertEqual(description, status_of(r)["Description"], words)
        return r

    def test_locate_on_four_drives_with_one_refused(self):
        state = fixture.host()
        state["controllers"][0]["drives"][2]["allowedOps"] = 0  # drive 3 allows nothing
        r = self.check(state, "/c0/e8/s0,1,3,4 start locate", 255,
                       [("/c0/e8/s0", 0, "-"), ("/c0/e8/s1", 0, "-"), ("/c0/e8/s3", 255, "Operation not allowed."),
                        ("/c0/e8/s4", 0, "-")], "Start Drive Locate Failed.")
        self.assertEqual(3, len(dcmd_packets(r, 0x02070100)))
        self.assertEqual([True, True, True], [drive(r, i)["locating"] for i in (0, 1, 4)])
        r = self.check(r.state, "/c0/e8/s0 stop locate", 0, [], "Stop Drive Locate Succeeded.")
        self.assertFalse(drive(r, 0)["locating"])

    def test_copyback(self):
        state = fixture.host()
        r = self.check(state, "/c0/e8/s0,1 start copyback target=8:9", 255, [], "Invalid Drive Count")
        self.assertEqual([], dcmd_packets(r, 0x020B0100))
        r = self.check(state, "/c0/e8/s0 start copyback target=:5", 255,
                       [("/c0/e8/s0", 255, "Drive /c0/s5 not found!")])
        self.assertEqual([], dcmd_packets(r, 0x020B0100))
        r = self.check(state, "/c0/e8/s0 start copyback target=8:9", 0, [], "Start Drive Copyback Succeeded.")
        (packet,) = dcmd_packets(r, 0x020B0100)
        self.assertEqual(struct.pack("<HHHH", 9, 1, 0, 1), mbox_bytes(packet)[:8])
        r = self.check(r.state, "/c0/e8/s0 show copyback", 0, [], "Show Drive Copyback Status Succeeded.")
        self.assertEqual("In progress", answer(r)["Response Data"][0]["Status"])
        r = self.check(r.state, "/c0/e8/s0 stop copyback", 0, [])
        self.assertNotIn("copyback", drive(r, 0).get("ops", {}))

    def test_erase_and_secure_erase(self):
        state = fixture.host()
        r = self.check(state, "/c0/e8/s9 start erase normal patterna=101001011", 255,
                       [("/c0/e8/s9", 255, "Erase pattern exceeds 8 bits.")])
        r = self.check(state, "/c0/e8/s9 start erase normal patterna=12", 255,
                       [("/c0/e8/s9", 255, "Erase pattern exceeds 8 bits.")])
        self.assertEqual([], dcmd_packets(r, 0x020F0100))
        r = self.check(state, "/c0/e8/s9 start erase thorough patterna=10100101 patternb=1", 0, [],
                       "Start Drive Erase Succeeded.")
        (packet,) = dcmd_packets(r, 0x020F0100)
        self.assertEqual(bytes([2, 0xA5, 1]), mbox_bytes(packet)[4:7])
        self.assertEqual({"type": 2, "patternA": 0xA5, "patternB": 1, "ause": 0}, drive(r, 9)["erase"])
        # A second start finds the erase running.
        self.check(r.state, "/c0/e8/s9 start erase", 255, [("/c0/e8/s9", 255, "Drive erase is in progress.")])
        r = self.check(r.state, "/c0/e8/s9 stop erase", 0, [], "Stop Drive Erase Succeeded.")
        self.check(r.state, "/c0/e8/s9 stop erase", 255, [("/c0/e8/s9", 255, "Drive erase is not in progress.")])
        # Secure erase: reprovisioning needs force; a drive that allows neither is refused.
        state = fixture.host()
        self.check(state, "/c0/e8/s5 secureerase", 255,
                   [("/c0/e8/s5", 255, "Secure erase is not allowed on this drive.")], "Drive Secure Erase Failed.")
        state["controllers"][0]["drives"][4]["reprovision"] = 1
        r = self.check(state, "/c0/e8/s5 secureerase", 255,
                       [("/c0/e8/s5", 255, "Causes data loss. Use 'force' option to confirm.")])
        self.assertEqual([], dcmd_packets(r, 0x020C0300))
        r = self.check(state, "/c0/e8/s5 secureerase force", 0, [], "Drive Secure Erase Succeeded.")
        self.assertEqual((1, 1), (len(dcmd_packets(r, 0x020C0300)), drive(r, 5)["reprovisioned"]))

    def test_sanitize_unsupported_and_supported(self):
        r = self.check(fixture.host(), "/c0/e8/s9 start sanitize overwrite", 255, [],
                       "Sanitize is not supported on this controller.")
        self.assertEqual([], [p for p in r.packets() if p.get("opcode") in ("0x02060000", "0x020F0100")])
        r = self.check(fixture.host(capabilities=["pdSupportSanitize"]), "/c0/e8/s9 start sanitize cryptoerase ause",
                       0, [], "Start Drive Sanitize Succeeded.")
        (packet,) = dcmd_packets(r, 0x020F0100)
        self.assertEqual((0x41, 1), (mbox_bytes(packet)[4], mbox_bytes(packet)[7]))
        r = self.check(r.state, "/c0/e8/s9 show sanitize", 0, [])
        self.assertEqual({"Drive-ID": "/c0/e8/s9", "Progress%": 0, "Status": "In progress", "Estimated Time Left": "-"},
                         answer(r)["Response Data"][0])

    def test_initialization(self):
        state = fixture.host()
        self.check(state, "/c0/e8/s9 stop initialization", 255,
                   [("/c0/e8/s9", 255, "Drive initialization is not in progress.")])
        r = self.check(state, "/c0/e8/s9 start initialization", 0, [], "Start Drive Initialization Succeeded.")
        r = self.check(r.state, "/c0/e8/s9 stop init", 0, [], "Stop Drive Initialization Succeeded.")
        self.assertEqual(1, len(dcmd_packets(r, 0x02050200)))

    def test_rebuild_pause_resume(self):
        state = fixture.host()
        r = self.check(state, "/c0/e8/s0 pause rebuild", 255, [],
                       "On Controller 0, Pause background operations is not allowed!")
        self.assertEqual([], dcmd_packets(r, 0x020E0100))
        state = no_auto_rebuild(fixture.host(capabilities=["supportSuspendResumeBgOps"]))
        r = self.check(state, "/c0/e8/s0 set offline", 0, [], "Set Drive Offline Succeeded.")
        r = self.check(r.state, "/c0/e8/s0,1 stop rebuild", 255, [("/c0/e8/s0", 255, "Operation not allowed."),
                                                                  ("/c0/e8/s1", 255, "Operation not allowed.")])
        r = self.check(r.state, "/c0/e8/s0 start rebuild", 0, [])
        r = self.check(r.state, "/c0/e8/s0 resume rebuild", 255, [("/c0/e8/s0", 255, "Resume Rebuild is not allowed.")])
        r = self.check(r.state, "/c0/e8/s0 pause rebuild", 0, [], "Pause Drive Rebuild Succeeded.")
        r = self.check(r.state, "/c0/e8/s0 show rebuild", 0, [])
        self.assertEqual({"Drive-ID": "/c0/e8/s0", "Progress%": "-", "Status": "Paused", "Estimated Time Left": "-"},
                         answer(r)["Response Data"][0])
        r = self.check(r.state, "/c0/e8/s0 resume rebuild", 0, [], "Resume Drive Rebuild Succeeded.")
        self.assertFalse(drive(r, 0)["ops"]["rebuild"]["paused"])
        self.check(r.state, "/c0/e8/s0 resume copyback", 255, [("/c0/e8/s0", 255, "Resume Copyback is not allowed.")])

    def test_a_rebuild_needs_a_group_that_kept_its_data(self):
        # The RAID 0 of drive 3, and the mirror of drives 0 and 1 with both members offline, lost
        # their data: nothing to rebuild from. One member of the mirror back online rebuilds the other.
        wrong_state = [(50, "device state doesn't support requested command")]
        for offline, rebuilt, online, want in ((["/c0/e8/s3"], "/c0/e8/s3", None, wrong_state),
                                               (["/c0/e8/s0", "/c0/e8/s1"], "/c0/e8/s1", None, wrong_state),
                                               (["/c0/e8/s0", "/c0/e8/s1"], "/c0/e8/s1", "/c0/e8/s0", [])):
            with self.subTest(offline=offline, online=online):
                r = run("/c0 show J", no_auto_rebuild(fixture.host()))
                for words in ["%s set offline" % d for d in offline] + (["%s set online" % online] if online else []):
                    r = self.check(r.state, words, 0, [])
                r = run("%s start rebuild J" % rebuilt, r.state)
                self.assertEqual([(rebuilt,) + row for row in want], rows(r))
                self.assertEqual("rebuild" if not want else "offline",
                                 drive(r, int(rebuilt.rsplit("s", 1)[1]))["state"])

    def test_states(self):
        state = fixture.host()
        r = self.check(state, "/c0/e8/s0 set online", 255, [("/c0/e8/s0", 255, "Operation not allowed.")])
        state["controllers"][0]["drives"][0]["allowedOps"] = 0xFFFFFFFF
        r = self.check(state, "/c0/e8/s0 set online", 255, [("/c0/e8/s0", 255, "Already in requested state.")])
        self.assertEqual([], dcmd_packets(r, 0x02030100))
        # The JBOD without partitions, with and without the exposed flag a JBOD reports by default.
        for exposed in (0, None):
            with self.subTest(exposed=exposed):
                state = fixture.host()
                if exposed is None:
                    del next(d for d in state["controllers"][0]["drives"] if d["deviceId"] == 7)["epd"]
                r = self.check(state, "/c0/e8/s7 set good", 255,
                               [("/c0/e8/s7", 255, "Drive is JBOD! Use 'force' option to confirm.")])
                self.assertEqual([], dcmd_packets(r, 0x02030100))
                r = self.check(state, "/c0/e8/s7 set good force", 0, [], "Set Drive Good Succeeded.")
                self.assertEqual("unconfiguredGood", drive(r, 7)["state"])
        r = self.check(fixture.host(), "/c0/e8/s7,9 set bootdrive=on", 255, [],
                       "Only one drive can be set as Boot Drive.")
        self.assertEqual([], [p for p in r.packets() if p.get("opcode", "").startswith("0x0105")])
        self.check(fixture.host(), "/c0/e8/s9 set bootdrive=on", 255, [("/c0/e8/s9", 255, "Drive is not a JBOD.")])
        self.check(fixture.host(), "/c0/e8/s0 delete jbod", 255, [("/c0/e8/s0", 255, "Operation not allowed.")])

    def test_task_management(self):
        for task, word in (("stop", 1), ("reset", 2), ("lunreset", 3)):
            r = self.check(fixture.host(), "/c0/e8/s5 set taskmgmt " + task, 0, [], "Drive Task MGMT Succeeded.")
            (packet,) = dcmd_packets(r, PD_TASK_MGMT)
            self.assertEqual(bytes([5, 0, 0, word]) + bytes(8), mbox_bytes(packet))
            self.assertEqual(("0", "0"), (packet["len"], packet["dir"]))
            self.assertEqual([word], drive(r, 5)["taskMgmt"])


class SparesAndInsert(e2ecase.Case):
    def test_global_and_dedicated_spares(self):
        r = run("/c0/e8/s9 add hotsparedrive J", no_auto_rebuild(fixture.host()))
        self.assertEqual(0, r.code)
        self.assertEqual("Add Hot Spare Succeeded.", status_of(r)["Description"])
        (packet,) = dcmd_packets(r, CFG_MAKE_SPARE)
        self.assertIn({"deviceId": 9, "coercedBlocks": 1953525168}, r.state["controllers"][0]["spares"])
        # dgs counts the drive groups that are not EPD volumes: 2 is the fourth (array 3).
        r = run("/c0/e8/s9 add hotsparedrive dgs=0,2 enclaffinity nonrevertible J", no_auto_rebuild(fixture.host()))
        self.assertEqual(0, r.code, r.stdout)
        self.assertIn({"deviceId": 9, "dedicatedTo": [0, 3], "enclosureAffinity": True,
                       "coercedBlocks": 1953525168}, r.state["controllers"][0]["spares"])
        r = run("/c0/e8/s9 add hotsparedrive dgs=5 J", fixture.host())
        self.assertEqual(("Failure", "Drive Group 5 not found."), (status_of(r)["Status"], status_of(r)["Description"]))
        self.assertEqual([], dcmd_packets(r, CFG_MAKE_SPARE))
        r = run("/c0/e8/s9 add hotsparedrive dgs=5 J", fixture.host(3))
        self.assertEqual("Array 5 not found.", status_of(r)["Description"])
        r = run("/c0/e8/s0 add hotsparedrive J", fixture.host())
        self.assertEqual((255, [("/c0/e8/s0", 255, "Device state invalid.")]), (r.code, rows(r)))

    def test_dedicated_spare_shows_its_drive_groups(self):
        # The DG column of a dedicated spare lists the drive groups it serves; a global one has none.
        for dgs, want in (("0", "0"), ("0,2", "0,2")):
            made = run("/c0/e8/s9 add hotsparedrive dgs=%s J" % dgs, no_auto_rebuild(fixture.host()))
            self.assertEqual(0, made.code, made.stdout)
            for words in ("/c0/e8/s9 show J", "/c0 show J"):
                r = run(words, made.state)
                data = answer(r)["Response Data"]
                table = data.get("Drive Information", data.get("PD LIST"))
                row = next(x for x in table if x["EID:Slt"] == "8:9")
                self.assertEqual(("DHS", want), (row["State"], row["DG"]), words)
        r = run("/c0/e8/s4 show J", fixture.host())
        self.assertEqual(("GHS", "-"), tuple(answer(r)["Response Data"]["Drive Information"][0][k]
                                             for k in ("State", "DG")))

    def test_delete_spare(self):
        r = run("/c0/e8/s4 delete hotsparedrive J", fixture.host())
        self.assertEqual((0, "Delete Hot Spare Succeeded."), (r.code, status_of(r)["Description"]))
        self.assertEqual("unconfiguredGood", drive(r, 4)["state"])
        r = run("/c0/e8/s9 delete hotsparedrive J", fixture.host())
        self.assertEqual((255, [("/c0/e8/s9", 255, "Device state invalid")]), (r.code, rows(r)))

    def test_insert_into_missing_row(self):
        state = fixture.host()
        r = run("/c0/e8/s9,5 insert dg=2 array=0 row=1 J", state)
        self.assertEqual("Invalid Drive Count", status_of(r)["Description"])
        r = run("/c0/e8/s9 insert dg=0 array=0 row=1 J", state)
        self.assertEqual("There is no drive missing in DG 0 Array 0 Row 1 ", status_of(r)["Description"])
        r = run("/c0/e8/s9 insert dg=4 array=0 row=1 J", state)
        self.assertEqual("Invalid Drive Group number.", status_of(r)["Description"])
        r = run("/c0/e8/s9 insert dg=2 array=0 row=1 J", state)
        self.assertEqual((0, "Insert Drive Succeeded."), (r.code, status_of(r)["Description"]), r.stdout)
        (packet,) = dcmd_packets(r, PD_MISSING_REPLACE)
        self.assertEqual(struct.pack("<HHHB", 9, 1, 3, 1), mbox_bytes(packet)[:7])
        self.assertEqual([{"deviceId": 11}, {"deviceId": 9, "coercedBlocks": 1953523712}],
                         r.state["controllers"][0]["arrays"][3]["drives"])
        self.assertEqual("offline", drive(r, 9)["state"])


if __name__ == "__main__":
    e2ecase.main()
