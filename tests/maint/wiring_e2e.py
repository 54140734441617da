"""Connector modes and PCIe lanes through the real binary on fixture hosts."""
import sys

import e2ecase
import simhost as sh
from maintcheck import data, detail, expect, outcome, status

MUX_SET, LANE_SET = 0x07020200, 0x0C040000


def ctrl(capabilities=(), **profile):
    c = sh.controller(0)
    c["profile"]["capabilities"] += list(capabilities)
    c["profile"].update(profile)
    return sh.host(c)


def run(words, state=None, state_path=None):
    return sh.run(words.split() + ["J"], state=state, state_path=state_path)


def mux_cases():
    import os
    path = os.path.join(sh.scratch_dir("ravcli-mux-"), "state.json")
    sh.write_state(path, ctrl(muxModes=[1, 3, 2]))
    r = run("/c0/m0 set mode=external", state_path=path)
    expect("set connector 0", (outcome(r), data(r), r.state["controllers"][0]["muxModes"]),
           (("Success", "None", 0),
            {"Connector Mode Info": [{"Ctrl": 0, "Status": "Success ", "Description": "MUX Mode Set Successfully."}]},
            [2, 3, 2]))
    r = run("/c0/mall show", state_path=path)
    expect("show every connector", (outcome(r), data(r)),
           (("Success", "None", 0),
            {"Mux Info": [{"Ctrl": 0, "Status": "Success ", "Modecount_No": 0, "Value": "External"},
                          {"Ctrl": 0, "Status": "Success ", "Modecount_No": 1, "Value": "Auto"}]}))
    r = run("/c0/m2 show", state_path=path)
    expect("connector 2", outcome(r), ("Failure", "Invalid  Connector Mode Number.", 255))
    r = run("/c0/mall set mode=internal", state_path=path)
    expect("set every connector", (outcome(r)[0], r.state["controllers"][0]["muxModes"]), ("Success", [1, 1, 2]))

    r = run("/c0/mall show", ctrl(muxModes=[2]))
    expect("one multiplexer", (outcome(r), detail(r), data(r)),
           (("Failure", "None", 255),
            [{"Ctrl": 0, "Status": "Failed", "Modecount_No": 1, "ErrMsg": "Show MUXCount Operation Failed.",
              "ErrCd": 255}], {}))
    r = run("/c0/m1 set mode=auto", ctrl(muxModes=[2, 0]))
    expect("a fixed connector", (outcome(r), detail(r)[0]["ErrMsg"], MUX_SET in r.dcmds()),
           (("Failure", "None", 255), "Set Connector Mode Failed.", False))
    for words in ("/c0/m0 show", "/c0/m0 set mode=auto"):
        r = run(words, ctrl())
        expect("no multiplexer: " + words, outcome(r), ("Failure", "Connector Mode Not Found on the Controller.", 255))


def lane(i, **extra):
    entry = {"wwid": 0x500605B000001000 + i, "laneId": 100 + i, "connector": i // 4, "supportedSpeeds": 0x0F,
             "linkWidth": 4, "maxSpeed": 0x04, "curSpeed": 0x02, "clockMode": 1, "deviceType": 3}
    entry.update(extra)
    return entry


PCIE = ["supportNvmeDrives"]
CLOCK = PCIE + ["supportLaneCurrentSpeed"]


def lane_show_cases():
    lanes = [lane(0), lane(1, disabled=True), lane(2, curSpeed=0, clockMode=2, deviceType=1)]
    del lanes[2]["linkWidth"]
    r = run("/c0/lnall show", ctrl(CLOCK, lanes=lanes))
    rows = data(r).get("LaneInformation", [])
    expect("show all lanes", (outcome(r), len(rows)), (("Success", "None", 0), 3))
    expect("an enabled lane", rows[0] if rows else None,
           {"LaneNo": 0, "LaneId": 100, "Enbl": "Yes", "Conn": 0, "Link": 4, "CurrSpeed": "5GT/s",
            "Wwid": "0x500605b000001000", "SupSpeed": "2.5,5,8,16", "MaxSpeed": "8GT/s",
            "ClockMode": "Common Clocking", "Device_Type": "NVMe End Device"})
    expect("a disabled lane, a lane without width", [(x["Enbl"], x["Wwid"], x["Link"], x["CurrSpeed"], x["ClockMode"],
                                                      x["Device_Type"]) for x in rows[1:]],
           [("No", "", 4, "5GT/s", "Common Clocking", "NVMe End Device"), ("Yes", "0x500605b000001002", "--", "NA",
                                                                            "SRIS", "Switch")])
    # Without the clock-mode capability the byte at 14 is the current speed and two members go.
    r = run("/c0/ln0 show", ctrl(PCIE, lanes=lanes))
    expect("without clock mode", data(r).get("LaneInformation"),
           [{"LaneNo": 0, "LaneId": 100, "Enbl": "Yes", "Conn": 0, "Link": 4, "CurrSpeed": "8GT/s",
             "Wwid": "0x500605b000001000", "SupSpeed": "2.5,5,8,16", "Device_Type": "NVMe End Device"}])
    r = run("/c0/ln2,3 show", ctrl(PCIE, lanes=lanes))
    expect("a valid and an invalid lane", (outcome(r), [x["LaneNo"] for x in data(r)["LaneInformation"]], detail(r)),
           (("Failure", "None", 1), [2],
            [{"Ctrl": 0, "Status": "Failed", "Lane No": 3,
              "ErrMsg": "Either LaneNo is Invalid or Exceeded Max lanes per controller", "ErrCd": 255}]))
    r = run("/c0/lnall show", ctrl(PCIE, lanes=[]))
    expect("no lanes", (outcome(r), data(r)), (("Success", "None", 0), {}))
    # A count above the table's 24 entries is read as 24.
    r = run("/c0/lnall show", ctrl(PCIE, lanes=[lane(i) for i in range(24)], laneCountClaim=200))
    expect("count beyond the table", (outcome(r)[0], len(data(r)["LaneInformation"])), ("Success", 24))
    r = run("/c0/lnall show", ctrl(lanes=lanes))
    expect("no lane support", outcome(r), ("Failure", "Controller does not support Lane Configuration", 255))


def lane_set_cases():
    host = ctrl(PCIE, lanes=[lane(i) for i in range(3)])
    for speed, code in (("2.50", 1), ("8", 4), ("16", 8), ("0", 0)):
        r = run("/c0/ln1 set lanespeed=" + speed, host)
        label = {"2.50": "2.5", "8": "8.0", "16": "16.0", "0": "0.0"}[speed] + "GT/s"
        sent = [p for p in r.packets() if p.get("opcode") == "0x%08X" % LANE_SET]
        expect("lane speed " + speed, (outcome(r), data(r), r.state["controllers"][0]["laneSpeeds"], len(sent)),
               (("Success", "System reboot required", 0),
                {"Lane Info": [{"Lane No": 1, "LaneSpeed": label, "Description": "-"}]}, {"1": code}, 1))
    for speed, text in (("2.55", "Lane-Speed can have only 5 values(0,2.5,5,8 and 16)"),
                        ("5.5", "Lane-Speed can have only values(0,2.5,5,8 and 16)")):
        r = run("/c0/lnall set lanespeed=" + speed, host)
        expect("lane speed " + speed, (outcome(r), LANE_SET in r.dcmds()), (("Failure", text, 255), False))
    r = run("/c0/lnall set lanespeed=5", host)
    expect("every lane", (outcome(r)[0], [x["Lane No"] for x in data(r)["Lane Info"]],
                          r.state["controllers"][0]["laneSpeeds"]), ("Success", [0, 1, 2], {"0": 2, "1": 2, "2": 2}))
    r = run("/c0/ln0,24 set lanespeed=8", host)
    expect("lane 24", (outcome(r), [x["Lane No"] for x in data(r)["Lane Info"]], detail(r)),
           (("Failure", "System reboot required", 1), [0],
            [{"Ctrl": 0, "Status": "Failed", "Lane No": "all", "LaneSpeed": "8.0GT/s",
              "ErrMsg": "Either LaneNo is Invalid or Exceeded Max lanes per controller", "ErrCd": 255}]))
    r = run("/c0/ln0 set lanespeed=8", ctrl(PCIE, lanes=[lane(0)], laneSpeedReboot=True))
    expect("a lane answered 116", (outcome(r), data(r)["Lane Info"][0]["Description"]),
           (("Success", "System reboot required", 0), "Status ok and reboot is required to take effect"))
    r = run("/c0/lnall set lanespeed=8", ctrl(PCIE, lanes=[lane(i) for i in range(24)], laneCountClaim=300))
    expect("set with a count beyond the table", len(data(r)["Lane Info"]), 24)


class Mux(e2ecase.Case):
    def test_mux(self):
        mux_cases()


class LaneShow(e2ecase.Case):
    def test_lane_show(self):
        lane_show_cases()


class LaneSet(e2ecase.Case):
    def test_lane_set(self):
        lane_set_cases()


if __name__ == "__main__":
    e2ecase.main()
