"""Fixture hosts shared by the system show and controller report tests, and the masking of the
host's own lines."""
import json
import os
import re

import e2ecase
import simhost as sh

HERE = os.path.dirname(os.path.abspath(__file__))
# Battery status bits 5 and 10 of a type-5 battery: the state that needs attention.
BBU_NEEDS_ATTENTION = 0x420


def three_controllers(oem_id=0):
    """Controller 0: a RAID-1 group with a rebuilding drive, a RAID-1 group with a failed drive, an
    unconfigured-bad drive, two enclosures and a battery that needs attention; controller 1: a
    RAID-5 group and a JBOD drive, no battery; controller 2: nothing configured. All report oem_id."""
    c0 = sh.controller(0, enclosures=[sh.enclosure(8, slots=12), sh.enclosure(9, slots=12)],
                       drives=[sh.drive(0, 0, enclosure=9, state="online"),
                               sh.drive(1, 5, enclosure=8, state="rebuild"),
                               sh.drive(2, 2, enclosure=9, state="online"),
                               sh.drive(3, 3, enclosure=8, state="failed"),
                               sh.drive(4, 1, enclosure=8, state="unconfiguredBad"),
                               sh.drive(5, 4, enclosure=8)],
                       arrays=[sh.array(0, [0, 1]), sh.array(1, [2, 3])],
                       logical_drives=[sh.logical_drive(0, 0, name="mirror"), sh.logical_drive(1, 1, name="second")])
    c0["battery"] = {"type": 5, "status": BBU_NEEDS_ATTENTION}
    c1 = sh.controller(1, bus=0x5E, enclosures=[sh.enclosure(252, slots=8)],
                       drives=[sh.drive(i, i, state="online") for i in range(3)] + [sh.drive(3, 3, state="jbod")],
                       arrays=[sh.array(0, [0, 1, 2])], logical_drives=[sh.logical_drive(0, 0, primary=5, name="r5")])
    c2 = sh.controller(2, bus=0x86)
    for ctrl in (c0, c1, c2):
        ctrl["oemId"] = oem_id
    return sh.host(c0, c1, c2)


def masked(text):
    """Text and JSON without the host's own values (node name, system, host clock)."""
    for key in ("Operating system", "Operating System ", "Host Name", "Current System Date/time", "System Time"):
        text = re.sub(r"(?m)^%s = .*$" % re.escape(key), "%s = -" % key, text)
        text = re.sub(r'"%s": "[^"]*"' % re.escape(key), '"%s": "-"' % key, text)
    return text


class Checks:
    """Named expectations on the running case."""

    def expect(self, name, got, want):
        e2ecase.expect(name, got, want)

    def document(self, r):
        """The one document of a J run; stdout must hold nothing else."""
        try:
            return json.loads(r.stdout)
        except ValueError as e:
            e2ecase.fail("not one JSON document (%s):\n%s" % (e, r.stdout[:400]))
            return {"Controllers": [{}]}

    def golden(self, name, content):
        e2ecase.golden(os.path.join(HERE, "golden", name), masked(content))


def run(words, state=None, program="ravcli", **kw):
    return sh.run(words.split(), state=state, program=program, env={"TZ": "UTC"}, **kw)
