"""The drive performance monitor through the real binary on fixture hosts: start, stop, clear and
the four statistics tables."""
import struct

import e2ecase
import simhost as sh
from diagchecks import answer, expect, run

DPM_CONFIG, DPM_DATA, DPM_STATE = 0x0A010000, 0x0A020000, 0x0A030000


def config(state=1, saved=2, frequency=1000000, bounds=()):
    """The DPM configuration record; `bounds` maps bucket i to (value, unit)."""
    record = bytearray(864)
    record[0] = state
    struct.pack_into("<HI", record, 4, saved, 0)
    struct.pack_into("<I", record, 8, frequency)
    for i, (value, unit) in dict(bounds).items():
        struct.pack_into("<II", record, 64 + 8 * i, value, unit)
    return record.hex()


def summary(iops=100, rate=2048, total=70, depth=4, read=50, write=90, counters=(1, 2, 3, 4, 5, 6, 7)):
    record = bytearray(256)
    struct.pack_into("<IIII", record, 0, iops, rate, total, depth)
    struct.pack_into("<II", record, 32, read, write)
    struct.pack_into("<7Q", record, 64, *counters)
    return record.hex()


def lct(*records):
    """Long-time records of (time stamp, start tick, end tick, first CDB byte)."""
    data = bytearray()
    for stamp, start, end, op in records:
        r = bytearray(76)
        struct.pack_into("<I", r, 20, stamp)
        struct.pack_into("<QQ", r, 28, start, end)
        r[44] = op
        data += r
    return data.hex()


def hist(counts):
    record = bytearray(800)
    for i, n in dict(counts).items():
        struct.pack_into("<Q", record, 8 * i, n)
    return record.hex()


def drive(device_id, slot, **dpm):
    return sh.drive(device_id, slot, dpm=dpm)


def ctrl(drives, capable=True, **cfg):
    c = sh.controller(0, drives=list(drives), enclosures=[sh.enclosure()], dpm={"state": cfg.pop("state", 1),
                                                                                "config": config(**cfg)})
    if capable:
        c["profile"]["capabilities"].append("supportExtendedDrivePerfMonitoring")
    return c


def state_masks(r):
    return [[int(w, 16) for w in p["mbox"].split(":")][:2] for p in r.packets() if p.get("opcode") == "0x%08X" % DPM_STATE]


DRIVES = [drive(10, 0, summary=summary()), drive(11, 1, summary=summary(iops=7, counters=(9, 9, 9, 0xFFFFFFFF, 5, 6, 7)))]


class Unsupported(e2ecase.Case):
    def test_every_command_is_refused(self):
        # ---- Every command is refused without the controller's DPM bit.
        for words in ("start dpm", "stop dpm", "delete dpmstat type=all", "/e252/s0 show dpmstat type=ra"):
            line = ("/c0" + words) if words.startswith("/") else "/c0 " + words
            r = run(line + " J", ctrl(DRIVES, capable=False))
            expect("no DPM: " + words, (answer(r)[0]["Description"], r.code != 0, DPM_STATE in r.dcmds()),
                   ("DPM Feature is not supported", True, False))


class StartStopClear(e2ecase.Case):
    def test_start_stop_clear(self):
        # ---- Start, stop, clear: the mask of each kind.
        for words, method, masks in (("start dpm", "Start DPM", [[1, 0]]), ("stop dpm", "Stop DPM", [[0, 0]]),
                                     ("delete dpmstat type=all", "Delete All DPM Information", [[2, 30]]),
                                     ("delete dpmstat type=hist", "Delete Histogram", [[2, 4]]),
                                     ("delete dpmstat type=lct", "Delete Long Time Commands", [[2, 2]]),
                                     ("delete dpmstat type=ra", "Delete Running Average", [[2, 8]]),
                                     ("delete dpmstat type=ext", "Delete Extended DPM Information", [[2, 16]])):
            r = run("/c0 %s J" % words, ctrl(DRIVES))
            expect(words, (answer(r)[1].get("DPM"), state_masks(r), r.code),
                   ([{"Ctrl": 0, "Method": method, "Status": "Success"}], masks, 0))
        r = run("/c0 start dpm J", ctrl(DRIVES), [sh.fault(sh.DCMD, status=3, opcode=DPM_STATE)])
        expect("start refused", (answer(r)[0]["Status"], answer(r)[1].get("Detailed Status"), r.code != 0),
               ("Failure", [{"Ctrl": 0, "Status": "Failed", "Method": "Start DPM", "ErrCd": 3, "ErrMsg": "invalid arguments "}],
                True))
        r = run("/c0 stop dpm", ctrl(DRIVES))
        expect("stop kept", r.state["controllers"][0]["dpm"]["state"], 0)


class RunningAverageTwoDrives(e2ecase.Case):
    def test_running_average_two_drives(self):
        # ---- Running average on two drives; the first failing leaves one row.
        RA0 = {"EID:Slt": "252:0", "DID": 10, "IOPs": 100, "QueueDepth": 4, "XferRate(KB/s)": "2048", "Read RT(us)": "50",
               "Write RT(us)": "90", "Total RT(us)": "70"}
        r = run("/c0/e252/s0,1 show dpmstat type=ra J", ctrl(DRIVES))
        status, data = answer(r)
        expect("ra two drives", (status["Status"], data["DPM"]["Performance Monitor"], data["DPM"]["Details"][0],
                                 len(data["DPM"]["Details"]), r.code), ("Success", "ON", RA0, 2, 0))
        # The legend is part of the text answer.
        r = run("/c0/e252/s0,1 show dpmstat type=ra", ctrl(DRIVES))
        expect("ra legend", "|IOPs=IO per second\nXfer Rate=Transfer Rate|" in r.stdout, True)
        r = run("/c0/e252/s0,1 show dpmstat type=ra J", ctrl(DRIVES), [sh.fault(sh.DCMD, status=12, opcode=DPM_DATA, count=1)])
        status, data = answer(r)
        expect("ra first failing", (status["Status"], status.get("Detailed Status"), [d["DID"] for d in data["DPM"]["Details"]],
                                    r.code != 0),
               ("Failure", [{"Drive": "Drive /c0/e252/s0", "Status": "Failure", "ErrCd": 12, "ErrMsg": "Running Average"}],
                [11], True))


class Extended(e2ecase.Case):
    def test_extended(self):
        # ---- Extended: read commands 0xFFFFFFFF shows "-" in the three command counters.
        r = run("/c0/e252/s1 show dpmstat type=ext J", ctrl(DRIVES, state=0))
        row = answer(r)[1]["DPM"]["Details"][0]
        expect("ext unknown read commands", ([row[k] for k in ("SR", "SW", "SW-FUA", "RC", "WC", "WC-FUA", "FC")],
                                             answer(r)[1]["DPM"]["Performance Monitor"]), ([9, 9, 9, "-", "-", "-", 7], "OFF"))


class LongTimeCommands(e2ecase.Case):
    def test_long_time_commands(self):
        # ---- Long-time commands: dates, 2,500 ticks at 1 MHz, equal ticks left out; no read for a count of 0.
        LCT = lct((86399, 1000, 3500, 0x28), (0, 5, 5, 0x2A), (5097600, 0, 10, 0x88))
        r = run("/c0/e252/s0 show dpmstat type=lct J", ctrl([drive(10, 0, lct=LCT)], saved=3))
        status, data = answer(r)
        expect("lct rows", (data["DPM"].get("Max latency commands saved"), data["DPM"].get("Drive /c0/e252/s0")),
               (3, [{"Date": "01-01-2000", "Time": "23:59:59", "Response Time(us)": "2500",
                     "CDB/ATA Task File(hex)": "28 " + "00 " * 15},
                    {"Date": "29-02-2000", "Time": "00:00:00", "Response Time(us)": "10",
                     "CDB/ATA Task File(hex)": "88 " + "00 " * 15}]))
        r = run("/c0/e252/s0 show dpmstat type=lct J", ctrl([drive(10, 0, lct=LCT)], saved=0))
        expect("lct count 0", (DPM_DATA in r.dcmds(), answer(r)[0]["Status"], list(answer(r)[1]["DPM"])),
               (False, "Success", ["Performance Monitor", "Max latency commands saved"]))
        r = run("/c0/e252/s0 show dpmstat type=lct J", ctrl([drive(10, 0, lct=LCT)], saved=1, frequency=0))
        expect("lct frequency 0", answer(r)[1]["DPM"]["Drive /c0/e252/s0"][0]["Response Time(us)"], "-")


class Histogram(e2ecase.Case):
    def test_histogram(self):
        # ---- Histogram: labels by bucket, a bad unit the number alone, bucket 0 never shown.
        BOUNDS = {5: (5, 1), 10: (10, 1), 11: (20, 1), 12: (7, 9), 13: (8, 2), 99: (1, 3)}
        r = run("/c0/e252/s0 show dpmstat type=hist J",
                ctrl([drive(10, 0, hist=hist({0: 4, 5: 1, 10: 2, 12: 3, 99: 9}))], bounds=BOUNDS))
        expect("hist labels", answer(r)[1]["DPM"]["Drive /c0/e252/s0"],
               [{"Bin": 5, "Response Time": "5 us", "IO Count": 1},
                {"Bin": 10, "Response Time": "10 us <= Response Time < 20 us", "IO Count": 2},
                {"Bin": 12, "Response Time": "7 <= Response Time < 8 ms", "IO Count": 3},
                {"Bin": 99, "Response Time": "Response Time => 1 s", "IO Count": 9}])
        r = run("/c0/e252/s0 show dpmstat type=hist J", ctrl([drive(10, 0, hist=hist({0: 4}))]))
        expect("hist only bucket 0", answer(r)[1]["DPM"], {"Performance Monitor": "ON"})


if __name__ == "__main__":
    e2ecase.main()
