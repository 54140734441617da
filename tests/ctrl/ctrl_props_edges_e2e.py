"""Controller property rows at their edges through the real binary: schedules, boot devices, the
OEM wordings, write-back possibility, answers that stay one JSON document, shows that never erase."""
import sys

import e2ecase
from e2ecase import expect, fail
import simhost as sh
from ctrlprops_fixture import *  # noqa: F401,F403

# No case here reads a trace: the runs write none.
sh.TRACED = False

P, F = "P", "F"
full = sh.host(rich_controller())


def with_profile(**members):
    c = rich_controller()
    c["profile"].update(members)
    return sh.host(c)


def labelled(doc, label):
    return [v for kind, name, v in rows(doc) if name == label]


def boot_host(oem_id=0, target=0, is_pd=0, flash_vd=0, drives=(4, 5), enclosure=252):
    c = sh.controller(0, oem_id=oem_id, enclosures=[sh.enclosure(252, slots=8)],
                      drives=[sh.drive(d, d, state="online", enclosure=enclosure) for d in drives],
                      arrays=[sh.array(0, list(drives), missing=0 if drives else 1)],
                      logical_drives=[sh.logical_drive(0, 0, flashVd=flash_vd)])
    c["profile"]["bios"] = record(64, {0: target, 8: is_pd})
    return sh.host(c)


def wb_host(kind, status=0, recon=False, oem_id=0):
    c = sh.controller(0, oem_id=oem_id, drives=[sh.drive(0, 0, state="online"), sh.drive(1, 1, state="online")],
                      arrays=[sh.array(0, [0, 1])],
                      logical_drives=[sh.logical_drive(0, 0, progress={"activeOps": 0x08} if recon else {})])
    c["battery"] = {"type": kind, "status": status, "autoLearnPeriod": 2419200, "nextLearnTime": 0}
    return sh.host(c)


class Schedules(e2ecase.Case):
    def test_schedules(self):
        # --- schedules: an unreadable status is a failure, never a state; bounded texts; long id lists ---




        # The rich controller uses the 120-byte schedule form: the excluded ids are a map from byte 8.
        all_ids = record(120, {8 + i: 0xFF for i in range(32)})
        r, doc = shown("patrolread", with_profile(patrolReadRecord=all_ids))
        expect("every excluded id of 256", labelled(doc, "PR Excluded VDs"), [",".join(str(i) for i in range(256))])
        expect("913 characters", len(labelled(doc, "PR Excluded VDs")[0]), 913)
        r, doc = shown("cc", with_profile(ccScheduleRecord=record(120, {0: 9, 8: 0x21, 9: 0x10})))
        expect("CC mode past the table, ids 0,5,12", (labelled(doc, "CC Operation Mode"), labelled(doc, "CC Excluded VDs")),
               (["Invalid"], ["0,5,12"]))
        r, doc = shown("patrolread", sh.host(rich_controller(), faults=[sh.fault(sh.DCMD, status=3, opcode=PR_STATUS)]))
        expect("PR state unreadable", [row for row in rows(doc) if row[1] == "PR Current State"],
               [(F, "PR Current State", BAD)])
        expect("PR state unreadable fails the run", r.code != 0, True)
        # The state, and an online drive with patrol read both active and paused there.
        for state, drive_pr, want in ((200, "paused", (P, "PR Current State", "Paused")),
                                      (200, "active", ("P!", "PR Current State", "Unknown")),
                                      (1, None, (P, "PR Current State", "Ready")),
                                      (255, None, (P, "PR Current State", "Aborted"))):
            c = rich_controller()
            c["patrolReadStatus"] = {"state": state}
            if drive_pr:
                c["drives"][0]["patrolRead"] = drive_pr
            r, doc = shown("patrolread", sh.host(c))
            expect("PR state %d, drive %s" % (state, drive_pr), [row for row in rows(doc) if row[1] == "PR Current State"],
                   [want])
            if state == 1:
                text = sh.run("/c0 show patrolread".split(), state=sh.host(c)).stdout
                expect("Ready: the console line in text only", text.startswith("Current State: Ready"), True)
        r, doc = shown("cc", sh.host(sh.controller(0, profile=dict(sh.controller(0)["profile"],
                                                                   consistencyCheck={"mode": 0}))))
        expect("CC disabled: no start time row", labelled(doc, "CC Next Starttime"), [])


class BootDevice(e2ecase.Case):
    def test_boot_device_forms(self):
        # --- boot device forms -------------------------------------------------------------------------


        for name, state, want in (
                ("boot VD", boot_host(), "VD:0"),
                ("boot VD, OEM 3", boot_host(oem_id=3), "LD:0"),
                # The BIOS names VD 7, which the configuration does not hold: no boot drive, no failure.
                ("boot VD not configured", boot_host(target=7), "No Boot Drive"),
                ("boot drive in no enclosure", boot_host(target=4, is_pd=1, enclosure=0xFFFF), "PD:4"),
                ("boot drive, OEM 3", boot_host(oem_id=3, target=4, is_pd=1), "Drive:252_4"),
                ("EPD boot volume: its first drive", boot_host(flash_vd=4), "PD:252_4"),
                # Its one drive is missing: the volume's drive cannot be named, a failure.
                ("EPD boot volume, its drive missing", boot_host(flash_vd=4, drives=()), None)):
            r, doc = shown("bootdrive", state)
            expect(name, rows(doc), [(P, "BootDrive", want)] if want else [(F, "BootDrive", "PD get failed")])


class OemWordings(e2ecase.Case):
    def test_oem_wordings(self):
        # --- the wordings of OEM 3 (terminology) and OEM 2 (valtcli) ------------------------------------
        oem3 = rich_controller(3)
        oem3["profile"]["capabilities"] = [c for c in oem3["profile"]["capabilities"] if c != "supportJbod"]
        oem3["profile"]["infoBytes"] = dict(RICH_INFO, **{"1957": "21", "1956": "00"})
        r, doc = shown("restorehotspare cc jbod pi personality linkconfig", sh.host(oem3))
        got = rows(doc)
        for want in [(P, "restoreSpareOnInsertion", "ON"), (P, "CC Number of LD completed", "1"),
                     (F, "JBOD", "Adapter does not support JBOD"), (F, "PI Support", "Controller does not support Data Integrity"),
                     (P, "Fail Drive on Error", "OFF"), (F, "LINKCONFIG", "Adapter does not support Lane Configuration")]:
            expect("OEM 3: %s" % want[1], want in got, True)
        text = sh.run("/c0 show patrolread".split(), state=sh.host(rich_controller(3)), env={"TZ": "UTC"}).stdout
        expect("OEM 3: the schedules carry the drive legend", "VD=Virtual Drive/Logical Drive" in text, True)
        text = sh.run("/c0 show patrolread".split(), state=sh.host(rich_controller()), env={"TZ": "UTC"}).stdout
        expect("standard wording: no drive legend", "VD=Virtual Drive/Logical Drive" in text, False)

        r, doc = shown("personality perfmodevalues", sh.host(rich_controller(2)), program="valtcli")
        got = rows(doc)
        for want in [(P, "Supported Personalities", "HBA eHBA"), (P, "Auto Configure Behavior", "SINGLE DRIVE R0 "),
                     (P, "Perf Tuned Mode: 0, Max PD I/O Latency(ms)", "100")]:
            expect("OEM 2: %s" % want[1], want in got, True)


class WriteBackPossible(e2ecase.Case):
    def test_write_back_possible_now(self):
        # --- write back possible now: the battery's state bits (byte 8) and health bits (byte 9), then a
        # reconstruction; the last blocking condition names the reason ------------------------------------


        for name, state, reason in (
                ("no battery, a reconstruction running", wb_host(0, recon=True), "No battery present."),
                ("pack to replace and learning", wb_host(1, 0x0440), "Learn cycle is active currently."),
                ("capacity low", wb_host(1, 0x0800), "Battery capacity is below the threshold value."),
                ("type 2 learning", wb_host(2, 0x40), None),
                ("learn requested, periodic learn due", wb_host(1, 0x1020), None),
                ("reconstruction, OEM 3", wb_host(1, recon=True, oem_id=3), "Transformation is in progress."),
                ("reconstruction", wb_host(1, recon=True), "Reconstruction is in progress.")):
            r, doc = shown("wbsupport", state)
            want = [(P, "WBSUPPORT", "Write Back is possible now")] if reason is None else [(F, "WBSUPPORT", reason)]
            expect("write back: " + name, (rows(doc), doc.get("Command Status", {}).get("Description")),
                   (want, "None" if reason is None else "Write Back is not possible now"))


class OneAnswer(e2ecase.Case):
    def test_answers_that_stay_one_document(self):
        # --- answers that stay one document, and never erase ---------------------------------------------
        r, doc = shown("sbr rebuildrate", full)
        expect("SBR page in the answer", (doc.get("Response Data", {}).get("SBR", [])[:1], rows(doc)),
               (["ab 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "], [(P, "Rebuildrate", "0%")]))
        expect("SBR: sixteen lines", len(doc.get("Response Data", {}).get("SBR", [])), 16)
        r, doc = shown("linkconfig rebuildrate", full)
        expect("no lane configuration, later property shown", (r.code != 0, rows(doc)),
               (True, [(P, "Rebuildrate", "0%"), (F, "LINKCONFIG", "Controller does not support Lane Configuration")]))
        lanes = rich_controller()
        lanes["profile"]["infoBytes"] = dict(RICH_INFO, **{"2120": "10"})
        r, doc = shown("linkconfig rebuildrate", sh.host(lanes, faults=[sh.fault(sh.DCMD, status=3, opcode=0x0C020000)]))
        expect("lane configuration unreadable", (r.code != 0, rows(doc)),
               (True, [(P, "Rebuildrate", "0%"), (F, "LINKCONFIG", "Failed to retrieve link config information")]))
        # Switch 0 runs configuration 0, switch 1 has configuration 1 pending; 1 is also available.
        lanes["profile"].update({"lanes": 16, "connectors": [{"name": "C0", "location": 0}],
                                 "linkConfig": {"type": 1, "current": [0], "pending": [255, 1],
                                                "configs": [{"id": 0, "startLane": 0, "widths": [8]},
                                                            {"id": 1, "startLane": 0, "widths": [4, 4]}]}})
        r, doc = shown("linkconfig", sh.host(lanes))
        data = doc.get("Response Data", {})
        expect("lane configuration", (r.code, [(k, data.get(k)) for k in data]),
               (0, [("Current Config", [{"Conn": "C0", "ConfigID": 0, "LinkConfig": "0-7:x8"}]),
                    ("Link Configuration", "Homogeneous"),
                    ("Pending Config", [{"Conn": "C0", "ConfigID": 1, "LinkConfig": "8-11:x4,12-15:x4"}]),
                    ("Available Config", [{"ConfigID": 1, "LinkConfig": "0-3:x4,4-7:x4"}])]))
        r, doc = shown("badblocks", full)
        expect("bad blocks: counted, never erased", (rows(doc), r.state["controllers"][0].get("flashErases", 0)),
               ([(P, "Bad Block Count", "3000000000")], 0))
        r, doc = shown("personality", sh.host(rich_controller(), faults=[sh.fault(sh.DCMD, status=3, opcode=AUTO_PARAMS)]))
        expect("personality with the behaviour unread", (r.code != 0, rows(doc)[-1]), (True, (F, "Behavior mode", BAD)))


if __name__ == "__main__":
    e2ecase.main()
