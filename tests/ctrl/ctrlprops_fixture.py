"""The fixtures of the controller property tests: a controller with every feature, the rows of an
answer, and one property run whose JSON is checked by Python's json module."""
import json

import simhost as sh
from e2ecase import expect, fail  # noqa: F401

PROPERTIES_GET, ALARM_GET, PR_STATUS, PR_PROPERTIES, TIME_GET = 0x01020100, 0x01030100, 0x01070100, 0x01070200, 0x01080101
BIOS_GET, MFC_DEFAULTS, DATA_PAGE, FLASH_ERASE = 0x010C0100, 0x010E0201, 0x010EE100, 0x010F0600
CC_STATUS, CC_PROPERTIES, KEYID_GET, POWER_GET, IOV_GET = 0x01140100, 0x01140200, 0x01150301, 0x01170300, 0x01190200
PERSONALITY_GET, AUTO_PARAMS, BBU_STATUS, DPM_CONFIG = 0x011C0100, 0x04070100, 0x05010000, 0x0A010000
BAD = "invalid arguments "  # the firmware's text of status 3


def record(size, values):
    b = bytearray(size)
    for at, value in values.items():
        b[at] = value
    return b.hex()


# Property bytes: 13 flush interval, 17 coercion, 20 battery warning, 24 restore spare, 25 expose,
# 26 fail history, 30 backplane (4: unknown), 32-36 switch bits, 56-59 thermal polls, 60 JBOD write
# cache (3: unknown), 61 failure-event options. Info bytes: the support bits of every feature.
RICH_PROPERTIES = record(64, {13: 255, 17: 2, 20: 1, 24: 1, 25: 1, 26: 1, 30: 4, 32: 0x94, 33: 0xA5, 34: 0xD7,
                              35: 0xEB, 36: 0xC7, 38: 30, 40: 6, 44: 2, 45: 5, 56: 0xFF, 57: 0xFF, 58: 30, 60: 3,
                              61: 0x32})
RICH_INFO = {str(at): "%02x" % v for at, v in {
    1507: 0x04, 1509: 0x10, 1510: 0x10, 1517: 0x81, 1518: 0x01, 1583: 0x01, 1584: 8, 1585: 4, 1586: 16, 1587: 2, 1956: 0x01,
    1957: 0x29, 1959: 0x21, 2024: 0x2D, 2025: 0x20, 2026: 0x41, 2027: 0x18, 2044: 0x20, 2122: 0x20, 2123: 0x10,
    2124: 0x80}.items()}


def rich_controller(oem_id=0):
    """Every feature supported and set: a boot drive in enclosure 252 slot 4, PR active, CC state 7."""
    c = sh.controller(0, oem_id=oem_id, enclosures=[sh.enclosure(252, slots=8)],
                      drives=[sh.drive(4, 4, state="online"), sh.drive(5, 5, state="online")],
                      arrays=[sh.array(0, [4, 5])], logical_drives=[sh.logical_drive(0, 0)])
    c["profile"].update({
        "properties": RICH_PROPERTIES, "infoBytes": RICH_INFO,
        "controllerTime": {"year": 2026, "month": 12, "day": 26, "hour": 14, "minute": 5, "second": 9},
        "powerMilliwatts": 7500, "flashBadBlocks": 3000000000,
        "personalityRecord": record(24, {0: 0x01, 1: 0x02, 8: 0x01, 9: 0x0A}),
        "autoParams": record(16, {6: 2, 8: 0x10, 12: 0x0C, 14: 0x45}),
        "iovPrivateInfo": record(32, {0: 1}), "mfcDefaults": record(76, {55: 0x04}), "sbrPage": record(256, {0: 0xAB, 255: 0x01}),
        "bios": record(64, {0: 4, 3: 7, 6: 8, 8: 1, 10: 1}),
        "patrolRead": {"mode": 1, "interval": 604800, "nextStart": 0},
        "consistencyCheck": {"mode": 2, "interval": 0, "nextStart": 0}})
    c.update({"patrolReadStatus": {"state": 2, "done": 3, "iterations": 5},
              "ccScheduleStatus": {"state": 7, "iterations": 2, "done": 1},
              "alarm": {"present": True, "state": 1}, "dpm": {"state": 1}, "maintenanceMode": 1,
              "security": {"keyId": "KEY-ID-7"},
              "battery": {"type": 5, "status": 0, "autoLearnPeriod": 2419200, "nextLearnTime": 0}})
    return c


def rows(doc):
    """("P", label, value) per property row ("P!" in the failure form, with its message) and
    ("F", label, message or value) per detailed-status row; the power row as ("P", "Power", mW)."""
    out = []
    for r in doc.get("Response Data", {}).get("Controller Properties", []):
        if "Power(milli watts)" in r:
            out.append(("P", "Power", r["Power(milli watts)"]))
        else:
            out.append(("P!" if "Status" in r else "P", r["Ctrl_Prop"], r.get("ErrMsg", r.get("Value"))))
    for r in doc.get("Command Status", {}).get("Detailed Status", []):
        out.append(("F", r.get("Ctrl_Prop"), r.get("ErrMsg", r.get("Value"))))
    return out


def shown(words, state, program="ravcli"):
    r = sh.run(["/c0", "show"] + words.split() + ["J"], state=state, program=program, env={"TZ": "UTC"})
    try:
        doc = json.loads(r.stdout)["Controllers"][0]
    except (ValueError, KeyError, IndexError) as e:
        fail("%s: not one JSON answer (%s)" % (words, e))
        return r, {}
    # The exit status follows the answer.
    failed = doc.get("Command Status", {}).get("Status") == "Failure"
    if failed and r.code == 0:
        fail("%s: Failure with exit 0" % words)
    return r, doc


