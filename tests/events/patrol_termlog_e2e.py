"""Controller patrol read (start, stop, pause, resume) and the firmware terminal log (show, set,
delete) through the real binary on fixture hosts; JSON parsed with Python's json module."""
import sys

import e2ecase
from e2ecase import expect, fail
import simhost as sh
from classic_hosts import classic_driver

PR_STATUS, PR_START, PR_STOP, PR_SUSPEND_RESUME = 0x01070100, 0x01070400, 0x01070500, 0x01070600
TTY_STATE, TTY_OFF, TTY_ON, TTY_OFF_BOOT, TTY_CLEAR, TTY_READ = (0x010A0100, 0x010A0200, 0x010A0300, 0x010A0400,
                                                                 0x01090100, 0x01090200)


def ctrl(pr_state=0, suspend=True, **extra):
    c = sh.controller(0, patrolReadStatus={"state": pr_state}, **extra)
    if suspend:
        c["profile"]["capabilities"].append("supportSuspendResumeBgOps")
    return c


def run(words, c, faults=()):
    return sh.run(words.split(), state=sh.host(c, faults=list(faults)))


def answer(r):
    a = r.json()["Controllers"][0]
    return a["Command Status"]["Status"], a["Command Status"].get("Detailed Status"), \
        a.get("Response Data", {}).get("Controller Properties")


def sent(r, opcode):
    """Mailbox byte 0 of each packet of the opcode."""
    return [int(p["mbox"][6:8], 16) for p in r.packets() if p.get("opcode") == "0x%08X" % opcode]


def row(method, result, **more):
    return dict({"Ctrl": 0, "Method": method, "Result": result}, **more)


class PatrolRead(e2ecase.Case):
    def test_patrol_read_actions(self):
        # ---- Patrol read: each action's row and opcode.
        # words, patrol-read state, capability, faults, status, failure rows, success rows, exit, opcode, mailbox bytes 0
        PR_CASES = [
            ("start pr", 0, True, (), "Success", None, [row("Start PatrolRead", "Success")], 0, PR_START, [0]),
            ("start patrolread", 2, True, (), "Failure",
             [row("Start PatrolRead", "-", ErrMsg="device state doesn't support requested command", ErrCd=50)], None, 50,
             PR_START, [0]),
            ("start pr", 0, True, [sh.fault(sh.DCMD, status=200, opcode=PR_START)], "Failure",
             [row("Start PatrolRead", "-", ErrMsg="startPr failed", ErrCd=200)], None, 200, PR_START, [0]),
            ("stop pr", 2, True, (), "Success", None, [row("Stop PatrolRead", "Success")], 0, PR_STOP, [0]),
            ("abort patrolread", 0, True, (), "Failure", [row("Stop PatrolRead", "Patrol Read not in progress")], None, 255,
             PR_STOP, []),
            ("pause pr", 2, True, (), "Success", None, [row("Pause PatrolRead", "Success")], 0, PR_SUSPEND_RESUME, [0]),
            ("pause pr", 2, False, (), "Failure", [row("Pause PatrolRead", "-", ErrMsg="Not Supported", ErrCd=255)], None,
             255, PR_SUSPEND_RESUME, []),
            ("pause pr", 0, True, (), "Failure", [row("Pause PatrolRead", "-", ErrMsg="Failed", ErrCd=50)], None, 50,
             PR_SUSPEND_RESUME, [0]),
            ("resume pr", 3, True, (), "Success", None, [row("Resume PatrolRead", "Success")], 0, PR_SUSPEND_RESUME, [1]),
            ("resume pr", 3, False, (), "Failure", [row("Resume PatrolRead", "Not Supported")], None, 255,
             PR_SUSPEND_RESUME, []),
            ("resume pr", 2, True, (), "Failure", [row("Resume PatrolRead", "Failed", ErrMsg="resumePr failed", ErrCd=50)],
             None, 50, PR_SUSPEND_RESUME, [1]),
        ]
        for words, state, capable, faults, status, failed, ok, code, opcode, mboxes in PR_CASES:
            name = "%s (state %d%s)" % (words, state, "" if capable else ", not supported")
            r = run("/c0 %s J" % words, ctrl(state, capable), faults)
            expect(name, (answer(r), r.code, sent(r, opcode)), ((status, failed, ok), code, mboxes))

        # The state file keeps what the firmware accepted.
        r = run("/c0 start pr", ctrl(0))
        expect("start kept", r.state["controllers"][0]["patrolReadStatus"]["state"], 2)

        # An IT adapter under /call has no RAID model: its row fails with -1 instead of the run crashing.
        r = sh.run("/call pause patrolread J".split(), state=sh.host(ctrl(2)), driver=classic_driver())
        entries = r.json()["Controllers"]
        expect("IT adapter under /call", (r.code, [e["Command Status"]["Status"] for e in entries],
                                          entries[-1]["Command Status"].get("Detailed Status")),
               (255, ["Success", "Failure"], [dict(row("Pause PatrolRead", "-", ErrMsg="Failed to get RAID Manager Instance.",
                                                       ErrCd=255), Ctrl=1)]))


class TermLogContents(e2ecase.Case):
    def test_termlog_contents_in_chunks(self):
        # ---- Terminal log contents: 1,016-byte chunks, the last one empty.
        FULL = "".join(chr(ord("a") + i % 26) for i in range(1016))
        r = run("/c0 show termlog", ctrl(**sh.tty_log(FULL)))
        expect("one full chunk and an empty one",
               (r.stdout.startswith("Firmware Term Log Information on controller 0:\n" + FULL + "\n"),
                [p["mbox"][:8] for p in r.packets() if p.get("opcode") == "0x%08X" % TTY_READ], r.code),
               (True, ["00000000", "000003F8"], 0))
        r = run("/c0 show termlog type=contents", ctrl(**sh.tty_log("boot ok\n")))
        expect("short log: one read", (r.stdout.split("\n")[:3], len(sent(r, TTY_READ))),
               (["Firmware Term Log Information on controller 0:", "boot ok", ""], 1))
        r = run("/c0 show termlog", ctrl(**sh.tty_log(FULL + "x")), [sh.fault(sh.DCMD, status=3, opcode=TTY_READ, count=1)])
        expect("failed read", (r.stdout.split("\n")[1], r.code), ("Error reading firmware term log data.", 3))


class TermLogSetting(e2ecase.Case):
    def test_termlog_setting_set_and_delete(self):
        # ---- Setting, set and delete.
        SET_CASES = [
            ("show termlog type=config", 1, (), "Success", None, [row("Show Config", "ON")], 0, TTY_STATE),
            ("show termlog type=config", 2, (), "Success", None, [row("Show Config", "temporarily off for this boot")], 0,
             TTY_STATE),
            ("show termlog type=config", 3, (), "Success", None, [row("Show Config", "Unknown")], 0, TTY_STATE),
            ("show termlog type=config", 1, [sh.fault(sh.DCMD, status=1, opcode=TTY_STATE)], "Failure",
             [row("Show", "-", ErrMsg="command is not supported", ErrCd=1)], None, 1, TTY_STATE),
            ("set termlog=on", 1, (), "Success", None, [row("Set", "Battery, set to ON for TTY history")], 0, TTY_ON),
            ("set termlog=off", 1, (), "Success", None,
             [row("Set", "-", ErrMsg="Battery, set to OFF for TTY history, Reboot required", ErrCd=116)], 116, TTY_OFF),
            ("set termlog=OffThisBoot", 1, (), "Success", None,
             [row("Set", "-", ErrMsg="Battery, Set to temporarily off for this boot, Reboot required", ErrCd=116)], 116,
             TTY_OFF_BOOT),
            ("delete termlog", 1, (), "Success", None, [row("Delete", "Termlog deleted")], 0, TTY_CLEAR),
            ("delete termlog", 1, [sh.fault(sh.DCMD, status=116, opcode=TTY_CLEAR)], "Success", None,
             [row("Delete", "-", ErrMsg="Termlog deleted", ErrCd=116)], 116, TTY_CLEAR),
            ("delete termlog", 1, [sh.fault(sh.DCMD, status=3, opcode=TTY_CLEAR)], "Failure",
             [row("Delete", "-", ErrMsg="invalid arguments ", ErrCd=3)], None, 3, TTY_CLEAR),
        ]
        for words, setting, faults, status, failed, ok, code, opcode in SET_CASES:
            r = run("/c0 %s J" % words, ctrl(**sh.tty_log("log", setting)), faults)
            expect("%s (setting %d)" % (words, setting), (answer(r), r.code, len(sent(r, opcode))),
                   ((status, failed, ok), code, 1))
        r = run("/c0 set termlog=offthisboot", ctrl(**sh.tty_log("log", 1)))
        expect("setting kept", r.state["controllers"][0]["ttyLog"]["setting"], 2)


if __name__ == "__main__":
    e2ecase.main()
