"""The drive bad-media log (/cx show pdfailevents): on the console, and as a comma-separated log file
that names its controller and grows across runs. Real binary, fixture hosts, TZ pinned."""
import os
import struct
import sys

import e2ecase
from e2ecase import expect, fail
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

UTC = {"TZ": "UTC"}
BAD_MEDIA = 0x21F
HEADER = ("SeqNum,EventTime,Vendor,Model,SerialNo,Capacity,GB/TB,NumBadMedia," +
          ",".join("Region%d,Err%d" % (i, i) for i in range(16)) + ",Device ID,Enclosure ID,Slot Number")


def bad_media(device=12, slot=4, capacity_word=0x0020, model=b"SIMHD-S2000", time_stamp=0):
    data = (struct.pack("<HBB", device, 252, slot) + b"SIMV" + model.ljust(16, b"\0") + b"SN12345678" +
            struct.pack("<HBxH", capacity_word, 0, 3) + bytes(range(16)))
    return sh.event(code=BAD_MEDIA, locale=2, arg_type=51, data=data, time_stamp=time_stamp,
                    description="bad media")


def other_drive_event():
    return sh.event(code=0x70, locale=2, arg_type=10, data=struct.pack("<HBB", 1, 0, 1))


def state(records, first=1, oem=0, sas=0x500605B0000F1234, faults=()):
    """A controller whose manufacturing defaults carry the SAS address, with the event log."""
    c = sh.controller(0, oem_id=oem, **sh.events(*records, first=first))
    c["profile"]["mfcDefaults"] = (struct.pack("<Q", sas) + bytes(68)).hex()
    return sh.host(c, faults=list(faults))


def run(words, host):
    r = sh.run(words.split(), state=host, env=UTC)
    return r


def read(path):
    with open(path) as f:
        return f.read()


def answer_row(r):
    return r.json()["Controllers"][0]


work = sh.scratch_dir("pdfail-")
LOG = [other_drive_event(), bad_media(), bad_media(device=13, slot=5, time_stamp=0xFF000000 + 90)]


class PdFailEvents(e2ecase.Case):
    def test_bad_media_log_file_and_console(self):
        # A new file: SAS line, header, one line per bad-media event.
        path = os.path.join(work, "pd.csv")
        r = run("/c0 show pdfailevents file=%s J" % path, state(LOG))
        lines = read(path).split("\n")
        expect("new file: SAS line", lines[0], "500605b0000f1234")
        expect("new file: header", lines[1], HEADER)
        expect("new file: first event line",
               lines[2], "0x00000002,Sat Jan  1 00:00:00 2000,SIMV,SIMHD-S2000,SN12345678,16,0,3," +
               ",".join("%.2f GB,%d" % (i, i) for i in range(16)) + ",12,252,4")
        expect("new file: boot-relative time", lines[3].split(",")[:2], ["0x00000003", "90"])
        expect("new file: lines", len(lines), 5)
        expect("new file: row", (r.code, answer_row(r)["Response Data"]["Controller Properties"]),
               (0, [{"Ctrl": 0, "Status": "Success", "Method": "PDEventLog", "Value": "Events"}]))

        # A second run appends nothing: it starts at the last logged event and skips it.
        before = read(path)
        r = run("/c0 show pdfailevents file=%s" % path, state(LOG))
        expect("second run appends nothing", (r.code, read(path)), (0, before))
        # A newer event is appended after the last line.
        r = run("/c0 show pdfailevents file=%s" % path, state(LOG + [bad_media(device=14, model=b"A,B")]))
        added = read(path)[len(before):]
        expect("newer event appended, comma kept out of the columns",
               (added.split(",")[0], added.split(",")[3], added.count(",")), ("0x00000004", "A B", 42))

        # Another controller's file: -4, result 25, nothing appended.
        other = os.path.join(work, "other.csv")
        with open(other, "w") as f:
            f.write("5000aaaabbbbcccc\n" + HEADER + "\n")
        r = run("/c0 show pdfailevents file=%s J" % other, state(LOG))
        cs = answer_row(r)["Command Status"]
        expect("other controller's file", (r.code, cs["Status"], cs.get("Detailed Status"), read(other).count("\n")),
               (25, "Failure", [{"Ctrl": 0, "Status": "Failed", "Method": "PDEventLog",
                                 "ErrMsg": "SasAddress present in the file is different", "ErrCd": 255}], 2))

        # Files whose first lines are not a log of this controller: nothing is appended to them.
        SAS = "500605b0000f1234"
        for name, text, message in [
            ("SAS line without a header", SAS + "\nnot a header\n", "GetEventLog failed"),
            ("seven lines before the header", SAS + "\n" + "line of text\n" * 6 + HEADER + "\n", "File read Error"),
            ("header without the SAS line", HEADER + "\n", "SasAddress present in the file is different"),
        ]:
            bad = os.path.join(work, "bad.csv")
            with open(bad, "w") as f:
                f.write(text)
            r = run("/c0 show pdfailevents file=%s J" % bad, state(LOG))
            expect(name, (r.code, [d.get("ErrMsg") for d in answer_row(r)["Command Status"].get("Detailed Status", [])],
                          read(bad)), (25, [message], text))

        # A first run without bad-media events leaves a file that the next run continues.
        quiet = os.path.join(work, "quiet.csv")
        run("/c0 show pdfailevents file=%s" % quiet, state([other_drive_event()]))
        text = read(quiet)
        expect("no bad-media events: head and no-errors line",
               text.split("\n")[1:4], [HEADER, "There are no Drive Media errors logged. ", ""])
        r = run("/c0 show pdfailevents file=%s" % quiet, state([other_drive_event(), bad_media()]))
        expect("the next run continues the file", (r.code, read(quiet)[len(text):].split(",")[0]), (0, "0x00000002"))

        # lastseqnum above the newest: -3.
        r = run("/c0 show pdfailevents lastseqnum=9 J", state(LOG))
        expect("lastseqnum above newest",
               (r.code, [d.get("ErrMsg") for d in answer_row(r)["Command Status"].get("Detailed Status", [])]),
               (25, ["Error in the SeqNum input"]))
        # lastseqnum overrides the read-back: the event N itself is written again.
        r = run("/c0 show pdfailevents lastseqnum=3 file=%s" % path, state(LOG))
        expect("lastseqnum overrides the read-back", read(path).rsplit("\n", 2)[-2].split(",")[0], "0x00000003")

        # Console: the bad-media block; no drive events at all: message 213057.
        r = run("/c0 show pdfailevents", state(LOG))
        expect("console", (r.stdout.count("Bad Mediar error count: 3"), "Region 1 (1.00 GB to 2.00 GB) is errors 1" in r.stdout),
               (2, True))
        r = run("/c0 show pdfailevents", state([sh.event(code=1, locale=1)]))
        expect("console: none", r.stdout.startswith("Adapter 0: No PD related event logged.\n"), True)

        # lastoneday keeps a boot-relative stamp and drops one from 2000.
        r = run("/c0 show pdfailevents lastoneday", state(LOG))
        expect("lastoneday", r.stdout.count("Bad Mediar error count"), 1)

        # The OEM wording's header, and a file so written read back without error.
        bay = os.path.join(work, "bay.csv")
        run("/c0 show pdfailevents file=%s" % bay, state(LOG[:2], oem=3))
        r = run("/c0 show pdfailevents file=%s" % bay, state(LOG[:2], oem=3))
        expect("OEM header read back", (r.code, read(bay).split("\n")[1].endswith("Bay Number")), (0, True))

        # A refused event read fails the command with result 25.
        r = run("/c0 show pdfailevents J", state(LOG, faults=[sh.fault(sh.DCMD, status=3, opcode=0x01040300)]))
        expect("refused read", (r.code, [d.get("ErrMsg") for d in answer_row(r)["Command Status"]["Detailed Status"]]),
               (25, ["GetEventLog failed"]))


if __name__ == "__main__":
    e2ecase.main()
