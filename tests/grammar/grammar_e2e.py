#!/usr/bin/env python3
"""The real ravcli on a simulated host: commands of the families whose processor ids have no
processor end in "Un-supported command" after detection alone; refused lines reach no controller."""

import e2ecase

import simhost

HOST = simhost.host(simhost.controller(0, drives=[simhost.drive(10, 0)]))
# The controller check: OEM query, information, the model's refresh and the adapter's OEM id.
DETECTION_DCMDS = [simhost.OEM_INFO_GET, simhost.CTRL_GET_INFO, 0x02010000, 0x02010000, simhost.CTRL_GET_INFO,
                   simhost.CFG_READ, simhost.PD_GET_INFO, 0x02010100, 0x02010100, simhost.OEM_INFO_GET]

# Lines that parse into processor ids under which no processor is registered.
UNSERVED = [
    "/c0 delete nvram",
    "/c0 get configpage pagetype= x pagenumber=1 pageaddress=0 file=p.bin",
    "/c0 set hwdevice devicetype=2 fileone=a.bin filetwo=b.bin",
    "/c0/v0 show vfmap",
    "/c0/v0 set consistent=on force",
    "/c0/e252/s0 show scnvram",
    "/c0/bbu set mfg file=m.bin",
    "/c0/bbu start retentiontest",
    "/c0 set sasaddress=5000abcd1234ef00",
    "/c0 start diag duration=5",
    "/c0 start diag type=1",
    "/c0 set factory mfgdata file=f.bin",
    "/c0 compare factorysettings raw file=f.bin",
    "/c0 set pcilinkspeed=3",
    "/c0 set memscrubpattern=2 force",
    "/c0 show colinfo",
    "/c0 show mfg",
    "/c0 set pnpid file=p.bin",
    "/c0 set vpd region=1 file=v.bin",
    "/c0 get sbr primary file=s.bin",
    "/c0 set persistentpage file=p.bin",
    "/c0 download file=pkg.rom package",
    "/c0 download completeflash fileone=a.bin filetwo=b.bin",
    "/c0 download component fileone=a.bin filetwo=b.bin",
    "/c0 erase all file=e.bin",
    "/c0 get flash fileone=a.bin filetwo=b.bin",
    "/c0 set smartpolldainterval=60",
    "/c0 show suboemid",
    "/c0 set fwbootregion=secondary",
    "/c0 set challengeval",
]

# Refused lines, each with the message it prints before the general help.
REFUSED = [
    ("/c0/v0 del force force", "syntax error, unexpected TOKEN_FORCE, expecting $end"),
    ("/c0 delete config force force", "syntax error, unexpected TOKEN_FORCE, expecting $end"),
    ("/c0/e252/s0 start erase standard patterna=1", "syntax error, unexpected TOKEN_ERASEPATTERN_A, expecting $end"),
    ("/c0/e252/s0 start copyback target=70000:1", "Invalid object range or count "),
    ("/c0/e1,70000 download src=x.fw", "Invalid object range or count "),
    ("/c0 set autoconfig=r1", "Invalid type"),
    ("/c0 set oob mode=i3c maxpayloadsize=64 maxpacketsize=128", "Invalid object range or count "),
    ("/c0/jbod1,1 del force", "Duplicate objects not accepted "),
]


class Unserved(e2ecase.Case):
    shards = 3

    @e2ecase.cases(UNSERVED, key=lambda line: line)
    def test_answered_unsupported_without_touching_the_controller(self, line):
        run = simhost.run(line.split() + ["J"], state=HOST)
        self.assertEqual(run.code, 255, run.stdout + run.stderr)
        entries = run.json()["Controllers"]
        self.assertEqual(len(entries), 1)
        status = entries[0]["Command Status"]
        self.assertEqual((status["Controller"], status["Status"], status["Description"]),
                         (0, "Failure", "Un-supported command"))
        self.assertEqual(run.dcmds(), DETECTION_DCMDS)


class Refused(e2ecase.Case):
    def test_message_then_help_and_no_controller_command(self):
        for line, message in REFUSED:
            with self.subTest(line=line):
                run = simhost.run(line.split(), state=HOST)
                self.assertEqual(run.code, 255, run.stdout + run.stderr)
                self.assertTrue(run.stdout.startswith("\n" + message + "\n\n"), run.stdout[:200])
                self.assertIn("List of commands:", run.stdout)
                self.assertEqual(run.dcmds(), [])


if __name__ == "__main__":
    e2ecase.main()
