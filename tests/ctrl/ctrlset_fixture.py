"""Fixture hosts and answers of the controller set command for the end-to-end tests: a host with
capability names, raw controller-info bytes and virtual drives, one run's answer parsed with
Python's json module, the records the simulated controller kept."""

import calendar
import json

import simhost as sh
from e2ecase import expect, fail  # noqa: F401

PROPERTIES_GET, PROPERTIES_SET = 0x01020100, 0x01020200
BIOS_GET, BIOS_SET = 0x010C0100, 0x010C0200
TIME_SET = 0x01080102
PR_SET, CC_GET, CC_SET = 0x01070300, 0x01140200, 0x01140300
MAINTENANCE_SET = 0x011B0100
ALARM_SILENCE = 0x01030400
UTC = {"TZ": "UTC"}


def host_with(caps=(), info_bytes=None, faults=(), oem_id=0, vds=0, **extra):
    """Controller 0 with extra capability names, raw info bytes and `vds` virtual drives 0..vds-1."""
    drives = [sh.drive(i, i, state="online") for i in range(2)] if vds else []
    c = sh.controller(0, oem_id=oem_id, enclosures=[sh.enclosure(252, slots=8)] if vds else [], drives=drives,
                      arrays=[sh.array(0, [0, 1])] if vds else [],
                      logical_drives=[sh.logical_drive(t, 0, blocks=1000000, start_block=1000000 * t)
                                      for t in range(vds)], **extra)
    c["profile"]["capabilities"] += list(caps)
    if info_bytes:
        c["profile"]["infoBytes"] = info_bytes
    return sh.host(c, faults=faults)


class Answer:
    def __init__(self, words, state, env=None):
        self.run = sh.run(["/c0", "set"] + words.split() + ["J"], state=state, env=env)
        self.code = self.run.code
        try:
            doc = json.loads(self.run.stdout)["Controllers"][0]
        except (ValueError, KeyError, IndexError) as e:
            fail("%s: not one JSON answer (%s)" % (words, e))
            doc = {}
        self.status = doc.get("Command Status", {})
        self.rows = doc.get("Response Data", {}).get("Controller Properties", [])
        self.failed = [(r.get("Ctrl_Prop"), r.get("ErrMsg"), r.get("ErrCd")) for r in self.status.get("Detailed Status", [])]
        self.ok = [(r.get("Ctrl_Prop"), r.get("Value")) for r in self.rows]

    def record(self, member):
        state = self.run.state or {}
        text = state.get("controllers", [{}])[0].get("profile", {}).get(member, "")
        # A record the controller never stored reads as zeros.
        return bytes.fromhex(text) or bytes(256)

    def summary(self):
        return (self.code, self.status.get("Status"), self.ok, self.failed)


def bits(record, at, mask):
    return (record[at] & mask) if len(record) > at else None


def props_hex(values):
    record = bytearray(64)
    for at, value in values.items():
        record[at] = value
    return record.hex()


def with_profile(state, **members):
    state["controllers"][0]["profile"].update(members)
    return state


def u32(record, at):
    return int.from_bytes(record[at:at + 4], "little") if len(record) >= at + 4 else None


def fw_time(y, m, d, h):
    return calendar.timegm((y, m, d, h, 0, 0)) - calendar.timegm((2000, 1, 1, 0, 0, 0))
