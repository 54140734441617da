"""The support-log report (/cx show aliLog) through the real binary: golden text on the classic host
and on an OEM 3 controller (no battery section), host facts pinned through the simulated host, TZ pinned.

The goldens are the program's own output: they lock the layout only, not the values; the event time
texts are pinned by hand in events_e2e.py.
"""
import os
import re
import struct
import sys

import e2ecase
from e2ecase import expect, fail
import simhost as sh
from classic_hosts import classic_host

HERE = os.path.dirname(os.path.abspath(__file__))
UTC = {"TZ": "UTC"}
EVENT_GET, BBU_STATUS = 0x01040300, 0x05010000
FACTS = sh.host_facts(**{
    "/proc/version": "VMkernel 7.0.3 build-2000000 (simhost@builder) #1 SMP",
    "/sys/bus/pci/drivers/deveraver_ari/version": "7.728.02.00\n",
    "vim-cmd hostsvc/hosthardware | grep -i memorySize": "   memorySize = 274877906944, \n",
    "vim-cmd hostsvc/hosthardware | grep description": "         description = \"Sim CPU @ 2.10GHz\", \n",
})


def masked(text):
    text = re.sub(r"(?m)^Operating system = .*$", "Operating system = -", text)
    return re.sub(r"(?m)^Date/Time: .*$", "Date/Time: -", text)


def golden(name, r):
    e2ecase.golden(os.path.join(HERE, "golden", name), "exit %d\n%s" % (r.code, masked(r.stdout)))


def run(state, words="/c0 show aliLog"):
    return sh.run(words.split(), state=state, env=UTC)


class DefaultHost(e2ecase.Case):
    def test_default_host(self):
        # The classic host, with the host facts added to it.
        first = run(classic_host())
        default = first.state
        default.update(FACTS)
        r = run(default)
        golden("default.txt", r)
        expect("default host: host facts", [l for l in r.stdout.split("\n") if l.startswith(("Operating S", "Operating V",
                                                                                             "Physical", "Driver", "Processor"))],
               ["Operating System:   VMkernel 7.0.3 build-2000000 ", "Physical Memory:    274877906944 KB",
                "Operating Version:  VMkernel 7.0.3 build-2000000 ", "Driver Name:        deveraver_ari",
                "Driver Version:     7.728.02.00", "Processor:          Sim CPU @ 2.10GHz"])
        expect("default host: battery read", BBU_STATUS in r.dcmds(), True)
        expect("default host: the terminal log ends the report", r.code, 0)


class Oem3(e2ecase.Case):
    def test_oem3_drives_lds_and_events(self):
        # OEM 3: drives (one whose defect read fails), LDs of which one exposes its drive, 300 events.
        drives = [sh.drive(i, i) for i in range(4)] + [sh.drive(4, 4, defects={"fails": True}),
                                                       sh.drive(5, 5, defects={"primary": 3, "grown": 2})]
        records = [sh.event(code=0x10, cls=[0, 1, -2, 5][i % 4], time_stamp=[0, 0xFF000E10, 59 * 86400, 86400 * 40 + 5][i % 4],
                            description="event %d" % i) for i in range(299)]
        records.append(sh.event(code=0x11, arg_type=1, data=struct.pack("<HBBBB", 4, 0, 4, 6, 5) + bytes(18) +
                                bytes([0x70, 0, 3, 0, 0, 0xAA] + [0] * 58), description="Unexpected sense: Sense: data"))
        oem = sh.controller(0, oem_id=3, drives=drives, arrays=[sh.array(0, [0, 1, 2]), sh.array(1, [3])],
                            logical_drives=[sh.logical_drive(0, 0, primary=5, qualifier=3, name="data"),
                                            sh.logical_drive(1, 1, primary=0, name="epd", flashVd=0x04)],
                            **sh.events(*records, first=1000), **sh.tty_log("fw boot\n"))
        state = sh.host(oem)
        state.update(FACTS)
        r = run(state)
        golden("oem3.txt", r)
        expect("OEM 3: no battery section", ("BBU Properties" in r.stdout, BBU_STATUS in r.dcmds()), (False, False))
        expect("OEM 3: events in 256-record reads", [p["len"] for p in r.packets() if p.get("opcode") == "0x%08X" % EVENT_GET],
               [str(8 + 256 * 256), str(8 + 256 * 44)])
        expect("OEM 3: one line per event", len(re.findall(r"(?m)^\d+: ", r.stdout)), 300)
        expect("OEM 3: the failed defect read", "Primary Defect:    ---                      Grown Defect:        ---" in r.stdout,
               True)


class EdgeTargets(e2ecase.Case):
    def test_device_id_and_raid5_span(self):
        # A device id beyond the pass-through frame's 8-bit target is not asked for its defects; a RAID 5
        # span of one drive leaves no data drive to divide the redundant space by.
        c = sh.controller(0, drives=[sh.drive(0, 0), sh.drive(300, 1)], arrays=[sh.array(0, [0])],
                          logical_drives=[sh.logical_drive(0, 0, primary=5)])
        r = run(sh.host(c))
        block = r.stdout[r.stdout.find("Device ID:           300"):]
        expect("device id 300", (r.code, [p["dev"] for p in r.packets() if p["packet"] == "6.0"],
                                 "Primary Defect:    ---                      Grown Defect:        ---" in block[:700]),
               (0, ["0", "0"], True))
        expect("RAID 5 of one drive per span", "Total Redundant space(MB)       : 0\n" in r.stdout, True)


class RedundantSpace(e2ecase.Case):
    # RAID 6 keeps two drives' worth per span: size S / (D - 2) x P x 2 for S blocks on D drives per
    # span and P spans; each drive holds 1 GiB (2,097,152 blocks) of the VD.
    # (what, drives per span, spans, MB): 5 drives, S = 3 GiB: 1 GiB x 1 x 2; 2 spans of 4 drives,
    # S = 4 GiB: 2 GiB x 2 x 2.
    @e2ecase.cases([("RAID 6", 5, 1, 2048), ("RAID 60", 4, 2, 8192)])
    def test_raid6_redundant_space(self, what, per_span, spans, mb):
        drives = [sh.drive(i, i, state="online") for i in range(per_span * spans)]
        arrays = [sh.array(k, list(range(k * per_span, (k + 1) * per_span))) for k in range(spans)]
        vd = sh.logical_drive(0, 0, primary=6, blocks=2097152)
        vd["spans"] = [{"array": k, "startBlock": 0, "blocks": 2097152} for k in range(spans)]
        r = run(sh.host(sh.controller(0, drives=drives, arrays=arrays, logical_drives=[vd])))
        self.assertEqual(0, r.code, r.stdout[-600:])
        self.assertEqual(["Total Redundant space(MB)       : %d" % mb],
                         [line for line in r.stdout.splitlines() if line.startswith("Total Redundant")])


if __name__ == "__main__":
    e2ecase.main()
