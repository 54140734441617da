#!/usr/bin/env python3
"""Set commands that read a record, change it and write it back, through the real binary: a reply
that fills only part of the record fails the command and nothing is written back; a reply short
only once is read again and the whole record written back."""
import e2ecase
import simhost as sh

LD_INFO, PROPERTIES, BBU_PROPERTIES = 0x03020000, 0x01020100, 0x05050100
PR_PROPERTIES, CC_PROPERTIES, SNAPDUMP_PROPERTIES = 0x01070200, 0x01140200, 0x01200100
BIOS_DATA, MFC_DEFAULTS = 0x010C0100, 0x010E0201
# The write each read feeds.
WRITE_OF = {LD_INFO: 0x03040000, PROPERTIES: 0x01020200, BBU_PROPERTIES: 0x05050200, PR_PROPERTIES: 0x01070300,
            CC_PROPERTIES: 0x01140300, SNAPDUMP_PROPERTIES: 0x01200200, BIOS_DATA: 0x010C0200,
            MFC_DEFAULTS: 0x010E0202}

# (set command, the record it reads and writes back)
CASES = [
    ("/c0/v0 set rdcache=nora", LD_INFO),
    ("/c0/v0 set iopolicy=cached", LD_INFO),
    ("/c0/v0 set name=renamed", LD_INFO),
    ("/c0/v0 set accesspolicy=ro", LD_INFO),
    ("/c0/v0 set pdcache=off", LD_INFO),
    ("/c0 set rebuildrate=50", PROPERTIES),
    ("/c0 set bgirate=50", PROPERTIES),
    ("/c0 set cacheflushint=10", PROPERTIES),
    ("/c0 set jbod=on", PROPERTIES),
    ("/c0 set copyback=off type=all", PROPERTIES),
    ("/c0/bbu set learnDelayInterval=30", BBU_PROPERTIES),
    ("/c0/bbu set autolearnmode=1", BBU_PROPERTIES),
    ("/c0 set patrolread=on mode=manual", PR_PROPERTIES),
    ("/c0 set patrolread maxconcurrentpd=2", PR_PROPERTIES),
    ("/c0 set cc=conc delay=2 starttime=2030/01/01 02", CC_PROPERTIES),
    ("/c0 set snapdump savecount=5", SNAPDUMP_PROPERTIES),
    ("/c0/v0 set bootdrive=on", BIOS_DATA),
    ("/c0 set bios mode=soe", BIOS_DATA),
    ("/c0 set directpdmapping=on", MFC_DEFAULTS),
]


def controller():
    """One controller with a VD, a battery and snapdump properties, so that every case can succeed."""
    drives = [sh.drive(i, i, state="online" if i < 2 else "unconfiguredGood") for i in range(4)]
    c = sh.controller(0, enclosures=[sh.enclosure()], drives=drives, arrays=[sh.array(0, [0, 1])],
                      logical_drives=[sh.logical_drive(0, 0, name="kept")])
    props = bytearray(64)
    props[36] = 0x10
    c["profile"].update(properties=props.hex(), snapdumpProps=bytes([3, 0, 0, 30] + [0] * 12).hex())
    c["profile"]["capabilities"] += ["supportSnapdump"]
    # A standing controller clock: the events a write logs carry the same time in every run.
    c["clockSeconds"] = 800000000
    c["battery"] = {"type": 4, "subType": 0, "learnDelayInterval": 4, "autoLearnMode": 0, "status": 0,
                    "design": {"day": 5, "month": 3, "year": 2019, "capacity": 600}}
    return c


class ShortReply(e2ecase.Case):
    shards = 6

    @e2ecase.cases([(line, record, length) for line, record in CASES for length in (0, 3)],
                   key=lambda row: "%s %d" % (row[0], row[2]))
    def test_a_short_reply_fails_the_command_and_nothing_is_written_back(self, line, record, length):
        state = sh.host(controller(), faults=[sh.fault(sh.DCMD, opcode=record, short_reply=length)])
        r = sh.run(line.split() + ["J"], state=state)
        self.assertNotEqual(0, r.code, r.stdout[-500:])
        self.assertEqual("Failure", r.json()["Controllers"][0]["Command Status"]["Status"])
        self.assertNotIn(WRITE_OF[record], r.dcmds())
        self.assertEqual(sh.host(controller())["controllers"], r.state["controllers"])

    @e2ecase.cases(CASES)
    def test_a_reply_short_once_is_read_again_and_the_whole_record_written_back(self, line, record):
        plain = sh.run(line.split() + ["J"], state=sh.host(controller()))
        self.assertEqual(0, plain.code, plain.stdout[-500:])
        once = sh.host(controller(), faults=[sh.fault(sh.DCMD, opcode=record, short_reply=3, count=1)])
        r = sh.run(line.split() + ["J"], state=once)
        self.assertEqual(0, r.code, r.stdout[-500:])
        self.assertIn(WRITE_OF[record], r.dcmds())
        self.assertEqual(plain.state["controllers"], r.state["controllers"])


if __name__ == "__main__":
    e2ecase.main()
