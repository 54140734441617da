#!/usr/bin/env python3
"""End-to-end: the drive lines of the debug log, on a small controller of several drive groups (a
RAID 10 of two arrays, a group exposed as an EPD that the group numbers skip, a degraded RAID 1),
a global, a dedicated and a two-array dedicated hot spare, a JBOD and free drives. Array members
stand in the opposite order of their slots, so the drive lists (by enclosure and slot) look drives
up in another order than the walk of the drive groups meets them.

- the getters' lines keep their blanks: isPdEpd's two before "value" and one after the number,
  isGlobalHSP's and isDedicatedHSP's one after it, both those the getters write and those written
  again from memory (the drive walk's, the drive sort's);
- every line of a run's log carries a time stamp within the run and none earlier than the line
  before it, the lines the drive sort writes again from memory too: on a controller of JBODs the
  report's JBOD table sorts the drives and reads each JBOD's cache policy (milliseconds in all)
  before the drive table sorts them again, so a line kept from the first sort that kept its stamp
  stands earlier than the lines before it;
- the whole log of a drive report, time stamps and heap addresses masked, is the golden log, taken
  once from a build whose drive walk started from the first group at every look-up and whose sort
  read every drive at every comparison: no line of the walk or the sort left out, added or moved.
  The goldens are the test build's: its qsort compares each pair of neighbours once before it sorts,
  a run of getter lines a plain build does not write. UPDATE_GOLDEN=1 rewrites them.
"""
import difflib
import os
import re
import shutil
import time

import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "golden")
STAMPED = re.compile(r"^([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2})\.([0-9]{3}) ([0-9]{4}) : (.*)$")
STAMP = re.compile(r"^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} [0-9]{4} : ", re.M)
ADDRESS = re.compile(r"(pdListPtr_=)[0-9a-f]+")
FIXED_MS = 1735300000000


def fixture():
    drives = [sh.drive(i, i, state="online") for i in range(11)]
    drives += [sh.drive(11, 11, state="hotSpare"), sh.drive(12, 12, state="hotSpare"),
               sh.drive(13, 13, state="hotSpare"), sh.drive(14, 14, state="jbod"), sh.drive(15, 15),
               sh.drive(16, 0, enclosure=251, state="unconfiguredBad"), sh.drive(17, 1, enclosure=251)]
    arrays = [sh.array(0, [5, 4]), sh.array(1, [1, 0]), sh.array(2, [3, 2]), sh.array(3, [6]),
              sh.array(4, [9, 8, 7]), sh.array(5, [10], missing=1)]
    blocks = 1953523712
    lds = [sh.logical_drive(0, 0, primary=1, name="mirror"),
           sh.logical_drive(1, 1, primary=1, name="r10", spans=[{"array": 1, "startBlock": 0, "blocks": blocks},
                                                                {"array": 2, "startBlock": 0, "blocks": blocks}]),
           sh.logical_drive(2, 3, primary=0, name="epd", flashVd=4),
           sh.logical_drive(3, 4, primary=5, name="r5"),
           sh.logical_drive(4, 5, primary=1, name="degraded")]
    spares = [sh.spare(11), sh.spare(12, dedicated_to=[0]), sh.spare(13, dedicated_to=[1, 2])]
    ctrl = sh.controller(0, drives=drives, arrays=arrays, logical_drives=lds, spares=spares,
                         enclosures=[sh.enclosure(252, slots=16), sh.enclosure(251, slots=8, position=2)])
    host = sh.host(ctrl)
    host["simClock"] = {"step": 60, "nowMs": FIXED_MS}
    return host


def jbods(count=24):
    """A controller of JBODs only, their slots in the opposite order of their device ids."""
    drives = [sh.drive(i, count - 1 - i, state="jbod") for i in range(count)]
    return sh.host(sh.controller(0, drives=drives, enclosures=[sh.enclosure(252, slots=count)]))


def stamped(text):
    """(milliseconds since the epoch, message) of each line of a log; (None, line) for a line without
    a stamp. The empty lines that end the log's blocks are left out."""
    lines = []
    for line in text.splitlines():
        if not line:
            continue
        m = STAMPED.match(line)
        if m is None:
            lines.append((None, line))
            continue
        second = time.mktime(time.strptime("%s %s" % (m.group(1), m.group(3)), "%a %b %d %H:%M:%S %Y"))
        lines.append((int(second) * 1000 + int(m.group(2)), m.group(4)))
    return lines


def masked(text):
    """The log's lines, stamps and heap addresses masked, without the empty lines that end its blocks
    (a line's length elsewhere moves them)."""
    lines = [line for line in ADDRESS.sub(r"\1<address>", STAMP.sub("<time> : ", text)).splitlines() if line]
    return "\n".join(lines) + "\n"


class DriveLog(e2ecase.Case):
    def logged(self, words):
        """The run of `words` on the fixture, and its debug log with stamps and addresses masked."""
        r, folder = sh.run_kept(words.split(), state=fixture())
        self.addCleanup(shutil.rmtree, folder, True)
        self.assertEqual(0, r.code, r.stdout[-600:])
        with open(os.path.join(folder, "ravcli.log"), errors="replace") as f:
            return r, masked(f.read())


class GetterBlanks(DriveLog):
    # (getter, its line); the walk writes isPdEpd's line again from memory for every drive it met
    # before the one looked up.
    LINES = (("isPdEpd", r"Drive deviceID=[0-9]+ \(PdDataMfi::isPdEpd\)  value=[01] "),
             ("isGlobalHSP", r"Drive deviceID=[0-9]+ \(PdDataMfi::isGlobalHSP\) value=[01] "),
             ("isDedicatedHSP", r"Drive deviceID=[0-9]+ \(PdDataMfi::isDedicatedHSP\) value=[01] "))

    @e2ecase.cases([("drives", "/c0/eall/sall show"), ("spares", "/c0/e252/s11-13 show all")])
    def test_lines(self, name, words):
        r, log = self.logged(words)
        lines = [line[len("<time> : "):] for line in log.splitlines() if line.startswith("<time> : ")]
        for getter, pattern in self.LINES:
            mine = [line for line in lines if "(PdDataMfi::%s)" % getter in line]
            self.check("%s: logged" % getter, mine)
            self.expect("%s: lines not as given" % getter, [l for l in mine if not re.fullmatch(pattern, l)], [])
        if name == "drives":
            # Eleven array members looked up by slot: the walk's lines written again outnumber them.
            self.check("walk lines written again", len([l for l in lines if "isPdEpd" in l]) > 2 * 11)


class KeptStamps(e2ecase.Case):
    def test_every_line_carries_the_time_it_is_written_at(self):
        start = int(time.time() * 1000)
        r, folder = sh.run_kept(["/c0", "show", "all"], state=jbods())
        end = int(time.time() * 1000)
        self.addCleanup(shutil.rmtree, folder, True)
        self.assertEqual(0, r.code, r.stdout[-600:])
        with open(os.path.join(folder, "ravcli.log"), errors="replace") as f:
            lines = stamped(f.read())
        kept = [m for _, m in lines if "(PdDataMfi::getSlotNumber)" in m]
        # Both sorts write every drive's lines again, each at several comparisons.
        self.check("the sorts' lines written again", len(kept) > 4 * 24, len(kept))
        self.expect("lines without a stamp", [m for at, m in lines if at is None], [])
        at = [(ms, m) for ms, m in lines if ms is not None]
        self.expect("lines stamped before the run", [m for ms, m in at if ms < start], [])
        self.expect("lines stamped after the run", [m for ms, m in at if ms > end], [])
        self.expect("lines stamped earlier than the line before them",
                    ["%s (%d ms earlier than %s)" % (m, before - ms, previous)
                     for (before, previous), (ms, m) in zip(at, at[1:]) if ms < before][:5], [])


class WalkGolden(DriveLog):
    @e2ecase.cases([("drives", "/c0/eall/sall show"), ("controller", "/c0 show all")])
    def test_log(self, name, words):
        r, log = self.logged(words)
        path = os.path.join(GOLDEN, "drive_log_%s.txt" % name)
        if e2ecase.UPDATE_GOLDEN:
            with open(path, "w") as f:
                f.write(log)
        with open(path) as f:
            kept = f.read()
        diff = list(difflib.unified_diff(kept.splitlines(), log.splitlines(), "golden", words, n=2, lineterm=""))
        self.expect("log of %s as the golden (%d lines)" % (words, kept.count("\n")), "\n".join(diff[:60]), "")


if __name__ == "__main__":
    e2ecase.main()
