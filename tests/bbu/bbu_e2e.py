"""Battery and energy-pack commands through the real binary on fixture hosts.

Every JSON answer is parsed with Python's json module; the reports of each fixture unit are also
compared, text and JSON, with the goldens in golden/ (UPDATE_GOLDEN=1 rewrites them). TZ is pinned.

The goldens are the program's own output: they lock the layout only, not the values; the battery
rows' values are pinned in this file's case tables.
"""
import json
import os
import re
import sys

import e2ecase
from e2ecase import expect, fail
import simhost as sh

HERE = os.path.dirname(os.path.abspath(__file__))
UTC = {"TZ": "UTC"}
CET = {"TZ": "CET-1CEST,M3.5.0,M10.5.0/3"}
DAY = 86400
STATUS, DESIGN, CAPACITY, PROPS_GET, PROPS_SET = 0x05010000, 0x05030000, 0x05020000, 0x05050100, 0x05050200
MODES, PAGE, START_LEARN, CLOCK = 0x05070100, 0x05070200, 0x05040000, 0x01080201


def battery(kind, sub=0, **extra):
    """A unit of type `kind`; `extra` overrides members."""
    b = {"type": kind, "subType": sub, "voltage": 4050, "current": -12, "temperature": 28, "status": 0,
         "retentionHours": 30, "deviceName": "SIMB%d%d" % (kind, sub),
         "detail": [0xA0, 0x00, 150, 0, 3, 0, 7, 0, 250, 0, 1, 1, 2, 0],
         "chargePercent": 85, "remainingCapacity": 540, "fullChargeCapacity": 560,
         "capacity": {"absolute": 88, "runTimeToEmpty": 0xFFFF, "averageTimeToEmpty": 0xFFFE,
                      "averageTimeToFull": 0, "cycleCount": 12, "maxError": 2, "remainingCapacityAlarm": 100,
                      "remainingTimeAlarm": 10},
         "design": {"day": 5, "month": 3, "year": 2019, "capacity": 600, "voltage": 4100, "dataRevision": 33,
                    "serialNumber": 4711, "packStatConfig": 0x2F, "manufacturer": "SIMCELL", "chemistry": "LION",
                    "transparentLearn": 0, "moduleVersion": "MV_01", "appData": 9},
         "autoLearnPeriod": 1987200, "nextLearnTime": DAY, "learnDelayInterval": 4, "autoLearnMode": 0,
         "lastSuccessfulLearnTime": 0xFFFFFFFF, "gasGauge": {"0": 0x1234}}
    b.update(extra)
    return b


def module(**extra):
    m = battery(6, deviceName="SIMFBM1", detail=[0x10, 0x50, 7, 0x01], autoLearnPeriod=2419200,
                design={"day": 1, "month": 2, "year": 2020, "capacity": 300, "manufacturer": "SIMCAP",
                        "moduleVersion": "M_77", "transparentLearn": 1},
                modulePage={"pcbVersion": "B1", "batVersion": "A0", "serialNo": [0x12, 0xAB], "day": 9, "month": 4,
                            "years": 37, "pcbAssemblyNo": "PCB-0001", "packAssemblyNo": "PK-01"},
                packPage={"pcbVersion": "C2", "batVersion": "", "serialNo": [1, 2], "day": 1, "month": 1,
                          "years": 40, "pcbAssemblyNo": "SC-9", "packAssemblyNo": "PK-02"})
    m.update(extra)
    return m


MODE_LIST = [{"id": 1, "retention": 12, "serviceLife": 4, "flags": 0},
             {"id": 3, "retention": 48, "serviceLife": 5, "flags": 1},
             {"id": 4, "retention": 24, "serviceLife": 3, "flags": 0}]


def ctrl(unit=None, oem=0, **extra):
    if unit is not None:
        extra["battery"] = unit
    return sh.controller(0, oem_id=oem, profile={"productName": "SIM", "serialNumber": "S1", "arrayLayout": 288,
                                                  "capabilities": [], "backupFlashMB": 4096}, **extra)


def run(words, controller, env=UTC, faults=()):
    # The edition that takes OEM 2 controllers is the other program.
    program = "valtcli" if controller.get("oemId") == 2 else "ravcli"
    return sh.run(words.split(), state=sh.host(controller, faults=list(faults)), env=env, program=program)


# The controller's entry of a J run (the harness's one JSON helper).
answer = e2ecase.answer


def data(r):
    return answer(r).get("Response Data", {})


def rows(table):
    return {row["Property"]: row["Value"] for row in table}


def status(r):
    return answer(r)["Command Status"]


# Text without the machine's own lines.
def masked(text):
    return re.sub(r"(?m)^Operating system = .*$", "Operating system = -", text)


# --- goldens: every report of each fixture unit, text and JSON --------------------------------
GOLDEN_UNITS = {
    "type2_sub0": ctrl(battery(2, 0, detail=[0x30, 0x00, 150, 0, 1, 0, 7, 0, 250, 0, 1, 1, 2, 0])),
    "type2_sub1": ctrl(battery(2, 1, detail=[0xCD, 0xAB, 77, 0, 5, 0, 7, 0, 250, 0, 1, 0, 2, 0])),
    "type4": ctrl(battery(4, retentionHours=49)),
    "type5_sub0": ctrl(battery(5, 0, bbuMode=3, modes=MODE_LIST,
                               design={"day": 5, "month": 3, "year": 2019, "designMode": 3, "capacity": 600})),
    "type5_sub1": ctrl(battery(5, 1, retentionHours=48, status=0x400)),
    "module": ctrl(module()),
    "type4_oem2": ctrl(battery(4), oem=2),
    "type4_oem6": ctrl(battery(4, retentionHours=0), oem=6),
}
BATTERY_REPORTS = ["show", "show status", "show all", "show properties", "show learn", "show modes",
                   "show gasgauge offset=0 numbytes=2"]
MODULE_REPORTS = ["show", "show status", "show all", "show learn"]


def golden_check(name, controller):
    obj = "/c0/ov" if name == "module" else "/c0/bbu"
    reports = MODULE_REPORTS if name == "module" else BATTERY_REPORTS
    text, docs = [], []
    for report in reports:
        words = "%s %s" % (obj, report)
        t = run(words, controller)
        j = run(words + " J", controller)
        doc = json.loads(j.stdout)  # one valid document, whatever the outcome
        expect("%s %s: exit codes of text and J agree" % (name, report), t.code, j.code)
        text.append("== %s (exit %d)\n%s" % (words, t.code, masked(t.stdout)))
        docs.append({"command": words, "exit": j.code, "answer": doc["Controllers"][0]})
    for suffix, content in ((".txt", "".join(text)), (".json", json.dumps(docs, indent=1, sort_keys=False))):
        path = os.path.join(HERE, "golden", name + suffix)
        e2ecase.golden(path, content if suffix == ".txt" else masked(content) + "\n")


def summary_row(r):
    d = data(r)
    return (d.get("BBU_Info") or d.get("Ostrel_Info"))[0]


def summary_cases():
    cases = [  # (unit, oem, member, expected value; None: no such member)
        (battery(4, retentionHours=48), 0, "RetentionTime", "48 hour(s)"),
        (battery(4, retentionHours=49), 0, "RetentionTime", "48 hours +"),
        (battery(4, retentionHours=0), 6, "RetentionTime", "N/A"),
        (battery(4, retentionHours=0), 0, "RetentionTime", "0 hour(s)"),
        (battery(4), 2, "Next Learn", None),
        (battery(4, autoLearnMode=1), 0, "Next Learn", "None"),
        (battery(4, autoLearnMode=2), 0, "Next Learn", "2000/01/02  00:00:00"),
        (battery(4), 0, "MfgDate", "2019/03/05"),
        (battery(4, status=0x20), 0, "State", "Dgd (Needs Attention)"),
        (battery(4, status=0x40), 0, "State", "Dgd"),
        (battery(5, 0), 0, "Model", "BBU-5"),
        (battery(5, 1), 0, "Model", "SIMB51"),
    ]
    for unit, oem, member, want in cases:
        r = run("/c0/bbu show J", ctrl(unit, oem=oem))
        expect("summary %s of type %d oem %d" % (member, unit["type"], oem), summary_row(r).get(member), want)
    r = run("/c0/ov show J", ctrl(module(status=1 << 17)))
    row = summary_row(r)
    expect("module summary: state of bit 17", row.get("State"), "Dgd (Needs Attention)")
    expect("module summary: no retention, no next learn", ("RetentionTime" in row, "Next Learn" in row),
           (False, False))
    expect("module summary member", list(data(r)), ["Ostrel_Info"])


def kind_and_presence_cases():
    r = run("/c0/ov show J", ctrl(battery(2)))
    expect("ov on a battery", (answer(r)["Command Status"]["Detailed Status"][0]["ErrMsg"], r.code),
           ("Ostrel doesn't exist", 255))
    r = run("/c0/bbu show J", ctrl(module()))
    expect("bbu on the module", status(r)["Detailed Status"][0]["ErrMsg"], "use /cx/ov")
    r = run("/c0/bbu show J", ctrl(None))
    expect("absent battery", (status(r)["Detailed Status"][0]["ErrMsg"], status(r)["Status"], r.code),
           ("Battery is absent!", "Failure", 34))
    r = run("/c0/bbu show J", ctrl(battery(4)), faults=[sh.fault(sh.DCMD, opcode=STATUS, status=1)])
    expect("status read not supported", r.code, 1)
    # Refused only after every record was read.
    r = run("/c0/ov show properties J", ctrl(module()))
    expect("ov properties refused", (status(r)["Detailed Status"][0]["ErrMsg"], r.code), ("Invalid command", 255))
    expect("ov properties: records read first", [o for o in r.dcmds() if o in (DESIGN, PROPS_GET, PAGE)],
           [DESIGN, PROPS_GET, PAGE, PAGE])
    r = run("/c0/ov show status properties J", ctrl(module()))
    expect("status report before the refusal", ("Ostrel_Info" in data(r), r.code), (True, 255))
    # A status read failing otherwise ends the command: no report over a zeroed record.
    r = run("/c0/bbu show status learn J", ctrl(battery(4, status=0x40)),
            faults=[sh.fault(sh.DCMD, opcode=STATUS, status=3)])
    expect("failed status read", (status(r)["Detailed Status"][0]["ErrMsg"], r.code, "Response Data" in answer(r)),
           ("Failed to get BBU Information", 3, False))


def show_all_cases():
    r = run("/c0/bbu show all J", ctrl(battery(4)), faults=[sh.fault(sh.DCMD, opcode=CAPACITY, status=3)])
    expect("show all: capacity read failed", (r.code, list(data(r)), data(r)["BBU_Capacity_Info"]),
           (0, ["BBU_Info", "BBU_Firmware_Status", "GasGaugeStatus", "BBU_Capacity_Info", "BBU_Design_Info",
                "BBU_Properties"],
            [{"Property": "Max Error", "Value": "0%"}, {"Property": "Remaining Capacity Alarm", "Value": "0 mAh"},
             {"Property": "Remaining Time Alarm", "Value": "0 minutes(s)"}]))
    r = run("/c0/bbu show all J", ctrl(battery(5)))
    expect("type 5: no alarm rows", "Max Error" in rows(data(r)["BBU_Capacity_Info"]), False)
    r = run("/c0/ov show all J", ctrl(module()))
    expect("module: no capacity table", "BBU_Capacity_Info" in data(r), False)


def unread_design_cases():
    # Mode 0 is "Transparent" or "Enabled" by the design record; without it the row is left out,
    # in the properties and the learn table alike, and every other row stays. A controller busy
    # for the record makes the answer busy, its rows kept.
    unit = battery(4, design=dict(battery(4)["design"], transparentLearn=1))
    plain = run("/c0/bbu show all learn J", ctrl(unit))
    busy = sh.fault(sh.DCMD, opcode=DESIGN, status=sh.BUSY)
    table = [  # (case, auto-learn mode, design read rule, exit status, the rows' value; None: no row)
        ("read", 0, None, 0, "Transparent"),
        ("busy", 0, busy, 250, None),
        ("short", 0, sh.fault(sh.DCMD, opcode=DESIGN, short_reply=0), 250, None),
        ("failed", 0, sh.fault(sh.DCMD, opcode=DESIGN, status=3), 0, None),
        ("busy, mode 2", 2, busy, 250, "Warn via Event"),
        ("busy, mode 1", 1, busy, 250, "Disabled"),
    ]
    for name, mode, rule, code, want in table:
        r = run("/c0/bbu show all learn J", ctrl(dict(unit, autoLearnMode=mode)), faults=[rule] if rule else [])
        props, learn = rows(data(r)["BBU_Properties"]), rows(data(r)["BBU Learn"])
        expect("%s: rows" % name, (r.code, props.get("Auto-Learn Mode"), learn.get("Auto Learn Mode")),
               (code, want, want))
        if mode == 0:
            expect("%s: the other rows" % name,
                   ({k: v for k, v in props.items() if k != "Auto-Learn Mode"},
                    {k: v for k, v in learn.items() if k != "Auto Learn Mode"}),
                   ({k: v for k, v in rows(data(plain)["BBU_Properties"]).items() if k != "Auto-Learn Mode"},
                    {k: v for k, v in rows(data(plain)["BBU Learn"]).items() if k != "Auto Learn Mode"}))


def mode_cases():
    r = run("/c0/bbu show modes J", ctrl(battery(5, bbuMode=0, modes=MODE_LIST)))
    expect("mode 0", (status(r)["Description"], r.code, MODES in r.dcmds()), ("Undefined BBU Modes.", 255, False))
    r = run("/c0/bbu show modes J", ctrl(battery(5, bbuMode=3, modes=[])))
    expect("empty mode list", (data(r).get("Available BBU Modes"), r.code), ({}, 0))
    r = run("/c0/bbu show modes J", ctrl(battery(5, bbuMode=3, modes=MODE_LIST)))
    expect("mode texts", data(r)["Available BBU Modes"],
           {"Mode-1": "12+ Hrs retention with a non-transparent learn cycle and moderate service life.",
            "Mode-3": "48+ Hrs retention with a transparent learn cycle and best service life.",
            "Mode-4": "24+ Hrs retention with a non-transparent learn cycle and balanced service life."})
    many = [{"id": i, "retention": 24, "serviceLife": 3, "flags": 0} for i in range(1, 41)]
    r = run("/c0/bbu show modes J", ctrl(battery(5, bbuMode=3, modes=many)))
    got = data(r).get("Available BBU Modes", {})
    expect("40 modes walked within the bytes read", (len(got), "Mode-31" in got, "Mode-32" in got, r.code),
           (31, True, False, 0))
    r = run("/c0/bbu show modes J", ctrl(battery(5, bbuMode=3)))
    expect("mode list not available", (status(r)["Description"], r.code), ("Get BBU Mode Failed.", 1))
    r = run("/c0/bbu show gasgauge offset=0x10 numbytes=2 J", ctrl(battery(4)))
    expect("gas-gauge word not there", (status(r)["Description"], r.code), ("BBU GasGuage not supported.", 3))


def set_run(words, unit, env=UTC, clock=None, faults=()):
    extra = {} if clock is None else {"clockSeconds": clock}
    r = run(words + " J", ctrl(unit, **extra), env=env, faults=faults)
    return r, (r.state or {}).get("controllers", [{}])[0].get("battery", {})


WED_10_20_30 = 4 * DAY + 10 * 3600 + 20 * 60 + 30


def set_cases():
    table = [  # (words, unit, exit, description or row text, state member, state value)
        ("set learnDelayInterval=168", battery(4), 0, "168 hour(s)", "learnDelayInterval", 168),
        ("set learnDelayInterval=169", battery(4), 255,
         "learnDelayInterval shouldn't be not greater than 168 hours (7days)", "learnDelayInterval", 4),
        ("set autolearnmode=256", battery(4, autoLearnMode=1), 0, "256", "autoLearnMode", 0),
        ("set autolearnmode=3", battery(4), 255, "Invalid AutoLearn mode.", "autoLearnMode", 0),
        ("set autolearnmode=3", battery(1, autoLearnMode=2), 0, "3", "autoLearnMode", 3),
        ("set bbuMode=3", battery(4), 255, "BBU Mode not supported ", "bbuMode", None),
        ("set bbuMode=256", battery(5, design={"designMode": 3}), 255, "bbuMode range 0-255", "bbuMode", None),
        ("set learnStartTime=off", battery(4), 0, "OFF", "autoLearnMode", 1),
        ("set learnStartTime=off", module(), 255, "learnStartTime Not supported ", "autoLearnMode", 0),
        ("set learnDelayInterval=5", module(), 255, "learnDelayInterval Not supported ", "learnDelayInterval", 4),
        ("set learnStartTime=mon 24", battery(4), 255, "not valid hour.", "nextLearnTime", DAY),
        ("set powermode=sleep", battery(4), 0, "Success", "asleep", True),
        ("set writeaccess=sealed", battery(4), 0, "Success", "sealed", True),
        ("set powermode=sleep", module(), 255, "Power Mode Not supported ", "asleep", None),
        ("set writeaccess=sealed", module(), 255, "write access Not supported ", "sealed", None),
    ]
    for words, unit, code, text, member, value in table:
        obj = "/c0/ov " if unit["type"] == 6 else "/c0/bbu "
        r, state = set_run(obj + words, unit)
        shown = status(r)["Description"] if code else data(r)["BBU_Set_Prop"][0]["Description"]
        expect("%s: exit, text, state" % words, (r.code, shown, state.get(member)), (code, text, value))
        if code:
            expect("%s: nothing written" % words, PROPS_SET in r.dcmds(), False)

    r, state = set_run("/c0/bbu set learnDelayInterval=10 bbuMode=3", battery(5, design={"designMode": 3}))
    expect("two settings, two writes", [o for o in r.dcmds() if o == PROPS_SET], [PROPS_SET, PROPS_SET])
    expect("the second write carries both", (state.get("learnDelayInterval"), state.get("bbuMode")), (10, 3))
    r, state = set_run("/c0/bbu set learnDelayInterval=10 bbuMode=300", battery(5, design={"designMode": 3}))
    expect("refusal after a good setting writes nothing",
           (r.code, PROPS_SET in r.dcmds(), state.get("learnDelayInterval")), (255, False, 4))
    # A failed write is a failure row, the rest still applied, and the exit status says so.
    r, state = set_run("/c0/bbu set learnDelayInterval=10 autolearnmode=1", battery(4),
                       faults=[sh.fault(sh.DCMD, opcode=PROPS_SET, status=3, count=1)])
    detail = status(r)["Detailed Status"]
    expect("failed write", (status(r)["Status"], r.code, detail[0]["Status"], detail[0]["ErrMsg"], detail[1]["Status"],
                            state.get("autoLearnMode")), ("Failure", 3, "Failed", "BBU set prop failed", "Success", 1))

    for words, want in (("mon 2", 9 * DAY + 2 * 3600), ("wed 11", 4 * DAY + 11 * 3600), ("wed 9", 11 * DAY + 9 * 3600)):
        r, state = set_run("/c0/bbu set learnStartTime=" + words, battery(4, autoLearnMode=1), clock=WED_10_20_30)
        expect("learn start %s" % words, (r.code, state.get("nextLearnTime"), state.get("autoLearnMode")), (0, want, 0))
    july_wed = 186 * DAY + 10 * 3600 + 20 * 60 + 30  # 2000-07-05 10:20:30 on the controller clock
    _, utc_state = set_run("/c0/bbu set learnStartTime=mon 2", battery(4), clock=july_wed)
    expect("no daylight saving: nothing added", utc_state.get("nextLearnTime"), 191 * DAY + 2 * 3600)
    # CET: Monday 02:00 summer time lies 191 days and one hour after the winter-time base; one
    # daylight-saving shift more is stored.
    _, cet_state = set_run("/c0/bbu set learnStartTime=mon 2", battery(4), env=CET, clock=july_wed)
    expect("daylight saving: one shift later", cet_state.get("nextLearnTime"), 191 * DAY + 3600 + 3600)
    r = run("/c0/bbu show learn J", ctrl(battery(4, nextLearnTime=cet_state.get("nextLearnTime"))), env=CET)
    expect("daylight saving: shown as asked", rows(data(r)["BBU Learn"])["Schedule Time"],
           "MON, July 10, 2000 at 02:00:00")

    r, state = set_run("/c0/ov start learn", module())
    expect("module learn", (r.code, list(data(r)), data(r)["Ostrel_Set_Prop"][0], state.get("status", 0) & 0x40),
           (0, ["Ostrel_Set_Prop"], {"Ostrel-Prop": "Start Learn", "Description": "Success"}, 0x40))
    r, _ = set_run("/c0/bbu start learn", module())
    expect("bbu start learn on the module", (status(r)["Description"], r.code), ("use /cx/ov", 255))


def energy_pack_cases():
    for bits, word in ((0x1 | 0x8, "Missing"), (0x8 | 0x200, "charging"), (0x400, "Failed"), (0x2 | 0x80000, "Missing cable"),
                       (0x2, "Power Loss"), (0x4, "Optimal")):
        for words in ("/c0 show energypack J", "/c0 show ep J"):
            r = run(words, ctrl(battery(4, status=bits), oem=3))
            expect("%s of 0x%x" % (words, bits), (r.code, data(r).get("Energy Pack Status")),
                   (0, [{"Property": "State", "Value": word}]))
    r = run("/c0 show energypack J", ctrl(battery(4), oem=0))
    expect("energy pack off OEM 3", (status(r)["Description"], r.code, STATUS in r.dcmds()),
           ("Unsupported Command", 255, False))
    r = run("/c0 show energypack J", ctrl(None, oem=3))
    expect("no energy-pack hardware", (status(r)["Description"], r.code, STATUS in r.dcmds()),
           ("Unsupported command as energy pack hardware is not present", 255, False))
    r = run("/c0/bbu show J", ctrl(battery(4), oem=3))
    expect("battery show on OEM 3", (status(r)["Description"], r.code), ("Unsupported Command", 255))


class Golden(e2ecase.Case):
    shards = 4

    @e2ecase.cases(list(GOLDEN_UNITS.items()))
    def test_golden(self, name, controller):
        golden_check(name, controller)


class Summary(e2ecase.Case):
    def test_summary(self):
        summary_cases()


class KindAndPresence(e2ecase.Case):
    def test_kind_and_presence(self):
        kind_and_presence_cases()


class ShowAll(e2ecase.Case):
    def test_show_all(self):
        show_all_cases()


class UnreadDesign(e2ecase.Case):
    def test_unread_design(self):
        unread_design_cases()


class Mode(e2ecase.Case):
    def test_mode(self):
        mode_cases()


class Set(e2ecase.Case):
    def test_set(self):
        set_cases()


class EnergyPack(e2ecase.Case):
    def test_energy_pack(self):
        energy_pack_cases()


if __name__ == "__main__":
    e2ecase.main()
