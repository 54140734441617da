"""The controller event log (/cx show events, delete events, show eventloginfo) and the text of its
records, through the real binary on fixture hosts with TZ pinned. JSON parsed with Python's json module."""
import json
import os
import struct
import sys

import e2ecase
from e2ecase import expect, fail
import simhost as sh

UTC = {"TZ": "UTC"}
EVENT_GET, EVENT_COUNT, EVENT_CLEAR = 0x01040300, 0x01040400, 0x01040200
CLASSES = [0, 1, 2, 3, -1, 4]


def log_host(records, oem=0, faults=(), **markers):
    return sh.host(sh.controller(0, oem_id=oem, **sh.events(*records, **markers)), faults=list(faults))


def run(words, state, env=UTC):
    return sh.run(words.split(), state=state, env=env)


def records_of(text):
    """Each printed record's text, from its seqNum line on."""
    return ["seqNum: " + part for part in text.split("\n\nseqNum: ")[1:]]


def seq_numbers(text):
    return [int(r.split("\n")[0].split()[1], 16) for r in records_of(text)]


def classes(text):
    return [int(line.split()[1]) for line in text.split("\n") if line.startswith("Class: ")]


work = sh.scratch_dir("events-")


def drive_ref(device, index, slot):
    return struct.pack("<HBB", device, index, slot)


def bad_media(capacity_word, flags=0, minutes=0):
    tail = struct.pack("<H", minutes) + bytes(14) if flags & 1 else bytes(range(1, 17))
    return (struct.pack("<HBB", 12, 252, 4) + b"SIMV" + b"SIMHD-S2000".ljust(16, b"\0") + b"SN12345678" +
            struct.pack("<HBxH", capacity_word, flags, 9) + tail)


# A log holding sequence numbers 0 to 300, classes cycling through 0, 1, 2, 3, -1, 4.
LOG = [sh.event(code=0x10 + i, cls=CLASSES[i % 6], time_stamp=3600 * i, description="event %d" % i)
       for i in range(301)]
STATE = log_host(LOG, first=0, boot=250, shutdown=0, clear=0)


class Latest(e2ecase.Case):
    def test_latest_sincereboot_and_files(self):
        r = run("/c0 show events type=latest=5", STATE)
        expect("latest 5: newest first", seq_numbers(r.stdout), [300, 299, 298, 297, 296])
        expect("latest 5: reads the chunk from 173", [p.get("mbox", "").split(":")[0] for p in r.packets()
                                                      if p.get("opcode") == "0x01040300"], ["000000AD"])
        expect("latest 5 status", (r.code, "Latest Event: = 5" in r.stdout, "Status = Success" in r.stdout), (0, True, True))

        r = run("/c0 show events type=latest=400 filter=warning,fatal", STATE)
        got = seq_numbers(r.stdout)
        expect("latest with a filter: classes 1 and 3, each once", (set(classes(r.stdout)), len(got), len(set(got))),
               ({1, 3}, 100, 100))
        expect("latest with a filter: newest first", got[:3], [297, 295, 291])

        r = run("/c0 show events type=sincereboot filter=warning,fatal", STATE)
        expect("since reboot with a filter: classes 1 and 3 from 250 on", (seq_numbers(r.stdout)[:2], set(classes(r.stdout))),
               ([253, 255], {1, 3}))
        text_answer = r.stdout

        # With J the run is one JSON document: the printed lines are the answer's "Text" member.
        r = run("/c0 show events type=sincereboot filter=warning,fatal J", STATE)
        answer = r.json()["Controllers"][0]
        data = answer["Response Data"]
        lines = "\n".join(data["Text"])
        expect("J: one document, the listing's lines kept",
               (answer["Command Status"]["Status"], data["Events"], seq_numbers(lines)[:2], set(classes(lines)),
                lines.strip() in text_answer, r.code),
               ("Success", "SINCEREBOOT", [253, 255], {1, 3}, True, 0))
        two = sh.host(*[sh.controller(c, **sh.events(*LOG[:4])) for c in (0, 1)])
        plain = seq_numbers(run("/c0 show events type=latest=2", two).stdout)
        r = run("/call show events type=latest=2 J", two)
        expect("J over two controllers: one document, each its own lines",
               [seq_numbers("\n".join(c["Response Data"]["Text"])) for c in r.json()["Controllers"]], [plain, plain])
        expect("latest 2 of 4", len(plain), 2)

        # Shutdown marker below the oldest kept event: the listing starts at the oldest.
        r = run("/c0 show events type=sinceshutdown", log_host(LOG[:10], first=50, shutdown=3))
        expect("since shutdown below the oldest", seq_numbers(r.stdout), list(range(50, 60)))

        # A log of 3 records: latest=5 prints the 3, newest first.
        r = run("/c0 show events type=latest=5", log_host(LOG[:3], first=7))
        expect("latest 5 of 3", seq_numbers(r.stdout), [9, 8, 7])

        # With a file: the line break and the count line come before the records, also for a count of 0.
        path = os.path.join(work, "ev.txt")
        r = run("/c0 show events type=sincereboot file=%s" % path, STATE)
        with open(path) as f:
            text = f.read()
        expect("file: count line first", text.startswith("\nAdapter: 0 - Number of Events : 51\n\n\n\nseqNum: 0x000000fa\n"), True)
        expect("file: nothing on the console", ("seqNum" in r.stdout, r.code), (False, 0))
        run("/c0 show events file=%s" % path, log_host([]))
        with open(path) as f:
            expect("file: appended, count 0", f.read()[len(text):], "\nAdapter: 0 - Number of Events : 0\n\n")


class EventLogInfo(e2ecase.Case):
    def test_eventloginfo_hexadecimal_and_oem_decimal(self):
        # ---- eventloginfo: hexadecimal, and decimal under the OEM wording.
        r = run("/c0 show eventloginfo J", STATE)
        data = r.json()["Controllers"][0]["Response Data"]
        expect("eventloginfo", [data.get(k) for k in ("Newest Sequence Number", "Oldest Sequence Number",
                                                      "Clear Sequence Number", "Shutdown Sequence Number",
                                                      "Reboot Sequence Number")],
               ["0x0000012c", "0x00000000", "0x00000000", "0x00000000", "0x000000fa"])
        expect("eventloginfo row", data.get("Controller Properties"),
               [{"Ctrl": 0, "Status": "Success", "Method": "EventLogInfo", "Value": "Events"}])
        r = run("/c0 show eventloginfo J", log_host(LOG[:3], oem=3, first=300, boot=301))
        data = r.json()["Controllers"][0]["Response Data"]
        expect("eventloginfo OEM", (data.get("Newest Sequence Number"), data.get("Reboot Sequence Number")),
               ("00000302", "00000301"))
        r = run("/c0 show eventloginfo J", log_host(LOG[:3], faults=[sh.fault(sh.DCMD, status=3, opcode=0x01040100)]))
        cs = r.json()["Controllers"][0]["Command Status"]
        expect("eventloginfo refused", (r.code, cs.get("Detailed Status")),
               (255, [{"Ctrl": 0, "Status": "Failed", "Method": "EventLogInfo", "ErrMsg": "GetEventLog failed", "ErrCd": 255}]))


class DeleteEvents(e2ecase.Case):
    def test_delete_events_clears_the_log(self):
        # ---- delete events: the log is cleared; a refused clear gives its failure row and a non-zero exit.
        r = run("/c0 delete events J", STATE)
        expect("delete", (r.code, r.json()["Controllers"][0]["Response Data"].get("Controller Properties"),
                          len(r.state["controllers"][0]["events"]), r.dcmds()[-1]),
               (0, [{"Ctrl": 0, "Status": "Success", "Method": "DeleteEvents", "Value": "Events"}], 0, EVENT_CLEAR))
        r = run("/c0 delete events J", log_host(LOG[:3], faults=[sh.fault(sh.DCMD, status=3, opcode=EVENT_CLEAR)]))
        ans = r.json()["Controllers"][0]
        expect("delete refused", (r.code, ans["Command Status"]["Status"], ans["Command Status"].get("Detailed Status"),
                                  ans.get("Response Data")),
               (3, "Failure", [{"Ctrl": 0, "Status": "Failed", "Method": "DeleteEvents", "ErrMsg": "Delete Events failed",
                                "ErrCd": 3}], {"Controller Properties": []}))


class CcIncon(e2ecase.Case):
    def test_ccincon_events_of_chosen_vds(self):
        # ---- ccincon: inconsistency events of chosen VDs.
        cc = lambda target, strip: sh.event(code=0x3F, locale=1, arg_type=9, data=struct.pack("<QHH", strip, target, 0),
                                            description="CC inconsistency")
        ld_host = lambda recs: sh.host(sh.controller(0, drives=[sh.drive(i, i) for i in range(2)],
                                                     arrays=[sh.array(0, [0, 1])],
                                                     logical_drives=[sh.logical_drive(0, 0), ],
                                                     **sh.events(*recs)))
        r = run("/c0 show events type=ccincon vd=0,3", ld_host([cc(0, 77), cc(3, 5), sh.event(code=0x3F, locale=1)]))
        expect("ccincon: VD 0's record", (seq_numbers(r.stdout), "Target Id: 0\nStrip: 77\n" in r.stdout,
                                         r.stdout.startswith("Adapter #0\n\n")), ([1], True, True))
        r = run("/c0 show events type=ccincon vd=3", ld_host([cc(0, 77)]))
        expect("ccincon: VD not configured", r.stdout.startswith("Adapter #0\n\nThere are no CC errors logged. \n\n"), True)
        r = run("/c0 show events type=ccincon vd=0", ld_host([sh.event(code=1, locale=2)]))
        expect("ccincon: nothing since boot", r.stdout.startswith("Adapter 0: No VD related event logged.\n"), True)
        # A file that cannot be opened leaves the listing on the console; standard error says why.
        good = os.path.join(work, "ccincon.txt")
        planted = os.path.join(work, "ccincon-link.txt")
        os.symlink(good, planted)
        nodir = os.path.join(work, "nodir")
        for target, reason in ((os.path.join(nodir, "cc.txt"),
                                ": the folder %s does not exist (No such file or directory)" % nodir),
                               (planted, " is not a regular file")):
            r = run("/c0 show events type=ccincon vd=0 file=" + target, ld_host([cc(0, 77)]))
            expect("ccincon: file refused " + reason,
                   (r.code, seq_numbers(r.stdout), r.stderr.splitlines(), os.path.exists(good)),
                   (0, [1], [target + reason], False))
        r = run("/c0 show events type=ccincon vd=0 file=" + good, ld_host([cc(0, 77)]))
        with open(good) as f:
            expect("ccincon: into the file", (r.code, seq_numbers(r.stdout), r.stderr, seq_numbers(f.read())),
                   (0, [], "", [1]))


class RecordTexts(e2ecase.Case):
    def test_record_texts_on_console_and_in_file(self):
        # ---- Record texts: one log of cases, on the console and in a file.




        CASES = [
            # name, record, console text expected in the record, file text (None: as on the console)
            ("stamp 0", sh.event(time_stamp=0), "Time: Sat Jan  1 00:00:00 2000\n\nCode:", None),
            ("boot-relative stamp", sh.event(time_stamp=0xFF000000 + 60), "Seconds since last reboot: 60\nCode:", None),
            ("class 0xFF", sh.event(cls=-1, locale=0xFFFF), "Class: -1\nLocale: 0xffff\n", None),
            ("type 1: all CDB and sense bytes",
             sh.event(arg_type=1, data=drive_ref(5, 1, 2) + bytes([2, 3, 0, 0]) + bytes(range(16)) + bytes([0xAB] * 64)),
             "Device ID: 5\nEnclosure Index: 1\nSlot Number: 2\nCDB Length: 2\nCDB Data:\n" +
             "".join("%04x " % i for i in range(16)) + "\nSense Length: 3\nSense Data:\n" + "00ab " * 64 + "\n", None),
            ("type 22: no arrays", sh.event(arg_type=22, data=drive_ref(1, 0, 1) + bytes([0, 0, 0, 0, 3, 0, 0, 0])),
             "Spare Type: Dedicated Revertible \nArrays Dedicated to:\n", None),
            ("type 22: 42 of 50 arrays",
             sh.event(arg_type=22, data=drive_ref(1, 0, 1) + bytes([0, 0, 0, 0, 1, 0, 0, 50]) +
                      b"".join(struct.pack("<H", i) for i in range(42))),
             "Arrays Dedicated to:" + "".join("%d " % i for i in range(42)) + "\n", None),
            ("type 26", sh.event(arg_type=26, data=struct.pack("<QQ", 1234567890123, 42) + drive_ref(7, 0, 3)),
             "Slot Number: 3\nBad LBA     : 1234567890123\nRemapped LBA: 42\n", None),
            ("type 29", sh.event(arg_type=29, data=struct.pack("<HHBBxxQQ", 9, 252, 1, 5, 0x5000C500ABCDEF01, 0x22)),
             "Device ID: 9\nEnclosure Device ID: 252\nEnclosure Index: 1\nSlot Number: 5\nSAS Address 1: 5000c500abcdef01\n"
             "SAS Address 2: 22\n", None),
            ("type 51: 1000 GB regions", sh.event(arg_type=51, data=bad_media(0x07D0)),
             "Capacity :1000 GB\nBad Mediar error count: 9\nDevice ID: 12\nEnclosure ID: 252\nSlot Number: 4\n"
             "Error Localitiy Information\n     Region 0 (0.00 GB to 62.50 GB) is errors 1\n", "Event Data:\n===========\nNone\n"),
            ("type 51: region 15", sh.event(arg_type=51, data=bad_media(0x07D0)),
             "     Region 15 (937.50 GB to 1000.00 GB) is errors 16\n", "Event Data:\n===========\nNone\n"),
            ("type 51: 125 minutes", sh.event(arg_type=51, data=bad_media(0x0021, 1, 125)),
             "Capacity :16 TB\n", "Event Data:\n===========\nNone\n"),
            ("type 51: time period", sh.event(arg_type=51, data=bad_media(0x0021, 1, 125)),
             "\t  Time Period 2 Hours 5 Mins\n", "Event Data:\n===========\nNone\n"),
            ("type 51: 59 minutes", sh.event(arg_type=51, data=bad_media(0x0021, 1, 59)),
             "\t  Time Period 59 Mins\n", "Event Data:\n===========\nNone\n"),
            ("128-character description", sh.event(description="D" * 128),
             "Event Description: " + "D" * 127 + "\nEvent Data:", None),
            ("unknown type", sh.event(arg_type=40), "Event Data:\n===========\nNone\n", None),
        ]
        state = log_host([c[1] for c in CASES], first=0)
        console = records_of(run("/c0 show events", state).stdout)
        path = os.path.join(work, "cases.txt")
        run("/c0 show events file=%s" % path, state)
        with open(path) as f:
            in_file = records_of(f.read())
        expect("every case printed", (len(console), len(in_file)), (len(CASES), len(CASES)))
        for i, (name, _, text, file_text) in enumerate(CASES):
            if i < len(console) and text not in console[i]:
                fail("%s (console):\n  %r\n  lacks %r" % (name, console[i], text))
            want = text if file_text is None else file_text
            if i < len(in_file) and want not in in_file[i]:
                fail("%s (file):\n  %r\n  lacks %r" % (name, in_file[i], want))

        # Under the OEM wording: decimal sequence numbers and codes, the Bay Number label.
        oem = records_of(run("/c0 show events", log_host([CASES[3][1]], oem=3, first=1234)).stdout)
        expect("OEM record", oem[0][:40] if oem else "", "seqNum: 1234\nTime: Sat Jan  1 00:00:00 2")
        expect("OEM labels", oem and ("Code: 0\nClass: 0\nLocale: 65535\n" in oem[0], "Bay Number: 2\n" in oem[0]),
               (True, True))


if __name__ == "__main__":
    e2ecase.main()
