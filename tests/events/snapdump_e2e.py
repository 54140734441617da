"""Snapdumps through the real binary on fixture hosts: show, set, download to files and delete."""
import os
import shutil

import e2ecase
import simhost as sh
from diagchecks import answer, expect, run

SNAP_GET, SNAP_CLEAR, SNAP_TRIGGER, PROP_SET = 0x01200300, 0x01200400, 0x01200600, 0x01200200


def ctrl(dumps=(), enabled=True, save=3, delay=30, flags=0, caps=("supportSnapdump", "supportOnDemandSnapdump",
                                                                   "supportClearSnapdump",
                                                                   "supportSnapdumpPrebootTraceBufferToggle"),
         **extra):
    c = sh.controller(0, snapdumps=list(dumps), **extra)
    props = bytearray(64)
    props[36] = 0x10 if enabled else 0
    record = bytearray(16)
    record[0], record[3], record[4] = save, delay, flags
    c["profile"].update(properties=props.hex(), snapdumpProps=record.hex())
    c["profile"]["capabilities"] += list(caps)
    return c


def snap_gets(r, kind):
    """Mailbox words of the snapdump reads of one kind (1 headers, 2 data)."""
    return [[int(w, 16) for w in p["mbox"].split(":")] for p in r.packets()
            if p.get("opcode") == "0x%08X" % SNAP_GET and int(p["mbox"][6:8], 16) == kind]


def header_reads(r):
    return snap_gets(r, 1)


def status_row(op, code=0, msg="-"):
    # Negative codes print as 255.
    return {"Ctrl": 0, "Status": "Failed" if code else "Success", "Ctrl_Prop": op, "ErrCd": 255 if code < 0 else code,
            "ErrMsg": msg}


THREE = [sh.snapdump(2, 100), sh.snapdump(5, 40, time=(2024, 1, 2, 3, 4, 5), kind=2, fmt=1),
         sh.snapdump(9, 0, kind=0)]


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Show(e2ecase.Case):
    def test_show(self):
        # ---- Show: 0, 1 and 3 stored snapdumps; one read serves one dump.
        for dumps, details, reads in (([], None, 1), (THREE[:1], 1, 1), (THREE, 3, 2)):
            r = run("/c0 show snapdump J", ctrl(dumps))
            status, data = answer(r)
            props = {p["Ctrl_Prop"]: p["Value"] for p in data["SnapDump Properties"]}
            expect("show %d: status and count" % len(dumps), (status["Status"], props["Snapdump Current Count"], r.code,
                                                               len(header_reads(r))), ("Success", len(dumps), 0, reads))
            expect("show %d: details" % len(dumps), len(data.get("SnapDump Details", [])) or None, details)
        r = run("/c0 show snapdump J", ctrl(THREE))
        status, data = answer(r)
        expect("show details", data["SnapDump Details"],
               [{"ID": 2, "Snapdump Size": 100, "Snapdump time": "07-04-2023 09:05:03", "OnDemand": "No"},
                {"ID": 5, "Snapdump Size": 40, "Snapdump time": "01-02-2024 03:04:05", "OnDemand": "Yes"},
                {"ID": 9, "Snapdump Size": 0, "Snapdump time": "07-04-2023 09:05:03"}])
        expect("show properties", data["SnapDump Properties"][:5],
               [{"Ctrl_Prop": "Snapdump", "Value": "ON"}, {"Ctrl_Prop": "Snapdump Save Count", "Value": 3},
                {"Ctrl_Prop": "Snapdump Delay OCR", "Value": 30}, {"Ctrl_Prop": "Snapdump properties", "Value": "Read-Write"},
                {"Ctrl_Prop": "Snapdump Preboot Trace Buffer", "Value": "ON"}])
        r = run("/c0 show snapdump J", ctrl(THREE, flags=0x03, caps=("supportSnapdump",)))
        expect("read-only, no save count, no trace toggle", [p["Value"] for p in answer(r)[1]["SnapDump Properties"]],
               ["ON", "N/A", 30, "Read-Only", 3])
        r = run("/c0 show snapdump J", ctrl(THREE, enabled=False))
        expect("disabled", (answer(r)[1], r.code), ({"SnapDump Properties": [{"Ctrl_Prop": "Snapdump", "Value": "OFF"}]}, 0))
        r = run("/c0 show snapdump J", ctrl(THREE, caps=()))
        expect("not supported", (answer(r)[0]["Status"], answer(r)[0]["Detailed Status"], r.code != 0),
               ("Failure", [status_row("Show Snapdump", -1, "Snapdump not supported")], True))
        # A failed properties or header read is a failure row, not zeros shown as a success.
        for opcode, name in ((0x01200100, "properties"), (SNAP_GET, "headers")):
            r = run("/c0 show snapdump J", ctrl(THREE), [sh.fault(sh.DCMD, status=3, opcode=opcode)])
            status, data = answer(r)
            expect("failed %s read" % name, (status["Status"], status["Detailed Status"][0]["ErrCd"], r.code != 0,
                                             "SnapDump Details" in data), ("Failure", 3, True, False))
        # The second read may report more snapdumps than the first: only the entries read are used.
        r = run("/c0 show snapdump J", ctrl(THREE, snapdumpGrowth=4))
        expect("show: listing bounded by the first count", (len(answer(r)[1].get("SnapDump Details", [])), r.code), (3, 0))
        r, work = sh.run_kept("/c0 get snapdump id=all J".split(), state=sh.host(ctrl(THREE, snapdumpGrowth=4)))
        expect("get: bounded by the first count", (len([n for n in os.listdir(work) if n.startswith("snapdump_")]), r.code),
               (3, 0))
        shutil.rmtree(work, ignore_errors=True)
        r = run("/c0 show snapdump", ctrl(THREE))
        expect("text show", ("07-04-2023 09:05:03" in r.stdout, r.code), (True, 0))


class Set(e2ecase.Case):
    def test_set(self):
        # ---- Set: the range table; nothing is written after a refusal.
        SET_CASES = [
            ("delayocr=14", False, [status_row("DelayOCR", -1, "Valid range for delayocr is from 15 to 60")]),
            ("delayocr=61", False, [status_row("DelayOCR", -1, "Valid range for delayocr is from 15 to 60")]),
            ("delayocr=15", True, [{"Ctrl_Prop": "DelayOCR", "Value": 15}]),
            ("delayocr=60", True, [{"Ctrl_Prop": "DelayOCR", "Value": 60}]),
            ("savecount=256", False, [status_row("SaveCount", -1, "Valid range for savecount is from 0 to 255")]),
            ("savecount=5", True, [{"Ctrl_Prop": "SaveCount", "Value": 5}]),
            ("delayocr=30 preboottrace=off", True,
             [{"Ctrl_Prop": "DelayOCR", "Value": 30}, {"Ctrl_Prop": "Preboot trace Buffer", "Value": "off"}]),
        ]
        for words, ok, rows in SET_CASES:
            r = run("/c0 set snapdump %s J" % words, ctrl(save=3, delay=20))
            status, data = answer(r)
            got = data.get("Controller Properties") if ok else status.get("Detailed Status")
            writes = [p for p in r.packets() if p.get("opcode") == "0x%08X" % PROP_SET]
            expect("set " + words, (status["Status"], got, len(writes), r.code == 0),
                   ("Success" if ok else "Failure", rows, 1 if ok else 0, ok))
        # The grammar takes no negative count; nothing is written.
        r = run("/c0 set snapdump savecount=-1", ctrl())
        expect("savecount=-1", (r.code != 0, PROP_SET in r.dcmds()), (True, False))
        r = run("/c0 set snapdump savecount=5", ctrl(save=3, delay=20, flags=0x04))
        expect("savecount keeps delay and trace", r.state["controllers"][0]["profile"]["snapdumpProps"][:10], "0500001404")
        r = run("/c0 set snapdump savecount=3 J", ctrl(flags=0x02))
        expect("savecount not applicable", answer(r)[0].get("Detailed Status"),
               [status_row("SaveCount", -1, "Snapdump savecount is not supported")])
        r = run("/c0 set snapdump delayocr=20 J", ctrl(), [sh.fault(sh.DCMD, status=116, opcode=PROP_SET)])
        expect("116 is success", (answer(r)[0]["Status"], answer(r)[0]["Description"], r.code),
               ("Success", "Status ok and reboot is required to take effect", 0))
        r = run("/c0 set snapdump state=On J", ctrl(enabled=False))
        expect("state on", (answer(r)[1]["Controller Properties"], r.state["controllers"][0]["profile"]["properties"][72:74]),
               ([{"Ctrl_Prop": "Set Snapdump", "Value": "On"}], "10"))


class Download(e2ecase.Case):
    def test_download(self):
        # ---- Download.




        r, work = sh.run_kept("/c0 get snapdump id=all J".split(), state=sh.host(ctrl(THREE)))
        names = sorted(os.listdir(work))
        files = ["snapdump_c0_id2_2023_07_04_09_05_03.zip", "snapdump_c0_id5_2024_01_02_03_04_05.txt",
                 "snapdump_c0_id9_2023_07_04_09_05_03.zip"]
        expect("id=all: files", [n for n in names if n.startswith("snapdump_")], files)
        expect("id=all: bytes", [read(os.path.join(work, n)) for n in files if os.path.exists(os.path.join(work, n))],
               [sh.snapdump_bytes(2, 100), sh.snapdump_bytes(5, 40), b""])
        expect("id=all: row", (answer(r)[1].get("Snapdump"), r.code), ([status_row("Get Snapdump")], 0))
        shutil.rmtree(work, ignore_errors=True)

        # 32,757 bytes take two reads, at offsets 0 and 32,756.
        r, work = sh.run_kept("/c0 get snapdump id=4 file=big.bin J".split(), state=sh.host(ctrl([sh.snapdump(4, 32757)])))
        offsets = [words[1] for words in snap_gets(r, 2)]
        big = os.path.join(work, "big.bin")
        expect("two chunks", (offsets, os.path.exists(big) and read(big) == sh.snapdump_bytes(4, 32757), r.code),
               ([0, 32756], True, 0))
        shutil.rmtree(work, ignore_errors=True)

        r, work = sh.run_kept("/c0 get snapdump id=7 file=dump.zip J".split(), state=sh.host(ctrl(THREE)))
        expect("unknown id", (answer(r)[0].get("Detailed Status"), os.path.exists(os.path.join(work, "dump.zip"))),
               ([status_row("Get Snapdump", -1, "User given ID is not found in the snapdump database.")], False))
        shutil.rmtree(work, ignore_errors=True)

        r = run("/c0 get snapdump id=all J", ctrl())
        expect("none stored", (answer(r)[0]["Status"], answer(r)[0]["Description"], r.code),
               ("Success", "No snapdumps present", 0))

        # Without an id the controller takes one first; every stored dump is then downloaded.
        r, work = sh.run_kept("/c0 get snapdump J".split(), state=sh.host(ctrl(THREE[:1])))
        expect("on demand", (r.dcmds().index(SNAP_TRIGGER) < r.dcmds().index(SNAP_GET),
                             len([n for n in os.listdir(work) if n.startswith("snapdump_")]),
                             answer(r)[0]["Description"], r.code), (True, 2, "Download Support Log", 0))
        shutil.rmtree(work, ignore_errors=True)
        r = run("/c0 get snapdump J", ctrl(THREE, caps=("supportSnapdump",)))
        expect("no on-demand support", (answer(r)[0].get("Detailed Status"), SNAP_TRIGGER in r.dcmds()),
               ([status_row("Get Snapdump", -1,
                            "On demand snapdump not supported, please provide a valid snapdump Id or All.")], False))

        # A chunk answered without data, or with more than the room, fails that snapdump and only it;
        # the final row keeps the failure.
        for length in (0, 40000):
            dumps = [sh.snapdump(1, 50, replyLength=length), sh.snapdump(2, 60)]
            r, work = sh.run_kept("/c0 get snapdump id=all J".split(), state=sh.host(ctrl(dumps)))
            row = answer(r)[0].get("Detailed Status", [{}])[0]
            second = [n for n in os.listdir(work) if n.startswith("snapdump_c0_id2")]
            expect("dataLength %d" % length, (answer(r)[0]["Status"], row.get("Status"), r.code != 0,
                                              len(second) == 1 and read(os.path.join(work, second[0])) == sh.snapdump_bytes(
                                                  2, 60)), ("Failure", "Failed", True, True))
            shutil.rmtree(work, ignore_errors=True)


class Delete(e2ecase.Case):
    def test_delete(self):
        # ---- Delete.
        r = run("/c0 delete snapdump J", ctrl(THREE))
        expect("delete without force", (answer(r)[0]["Status"], len(r.state["controllers"][0]["snapdumps"]),
                                        SNAP_CLEAR in r.dcmds()), ("Failure", 3, False))
        r = run("/c0 delete snapdump force J", ctrl(THREE))
        expect("delete force", (answer(r)[0]["Status"], answer(r)[0]["Description"],
                                r.state["controllers"][0]["snapdumps"], r.code), ("Success", "Snapdump delete", [], 0))
        r = run("/c0 delete snapdump force J", ctrl(THREE, caps=("supportSnapdump",)))
        expect("delete not supported", answer(r)[0].get("Detailed Status"),
               [status_row("Snapdump delete", -1, "Delete Snapdump is not supported.")])
        r = run("/c0 show snapdump J", ctrl(THREE, oem_id=3))
        expect("OEM wording: show refused", (answer(r)[0]["Status"], answer(r)[0]["Description"]),
               ("Failure", "Unsupported Command"))


if __name__ == "__main__":
    e2ecase.main()
