"""VD property settings through the real binary on fixture hosts: each setting written and seen in
the next run, refused by the processor, not offered by the controller, or refused by the firmware;
text and JSON (one document, parsed by Python's json), exit status.
"""
import json
import re
import sys

import e2ecase
from e2ecase import expect, fail
import simhost as sh


GB = 2 * 1024 * 1024
SET_PROPERTIES, MAKE_SECURE, BIOS_SET = 0x03040000, 0x030C0000, 0x010C0300
REBOOT_TEXT = "Status ok and reboot is required to take effect"
CAPS = ["ldWritePolicy", "ldPowerSavings", "ldSupportPowersaveMaxWithCache", "ldSupportScsiUnmap", "supportPi",
        "supportVdCacheBypass", "supportForceTo512e", "supportEmulatedDrives", "ldSupportHide",
        "supportAllowedOperations"]


def vd_host(caps=CAPS, oem_id=0, battery=True, vd0=None, vd1=None, mfc=None, faults=(), drives=None):
    """VD 0 (RAID 1 on 252:0-1, cache policy 0x08) and VD 1 (RAID 0 on 252:2); boot device none."""
    d = [sh.drive(10 + s, s, state="online", size_blocks=100 * GB) for s in range(3)]
    for key, extra in (drives or {}).items():
        d[key - 10].update(extra)
    lds = [sh.logical_drive(0, 0, primary=1, blocks=50 * GB, name="data", cachePolicy=0x08),
           sh.logical_drive(1, 1, primary=0, blocks=50 * GB, name="scratch")]
    lds[0].update(vd0 or {})
    lds[1].update(vd1 or {})
    extra = {"battery": {"type": 1}} if battery else {}
    c = sh.controller(0, oem_id=oem_id, enclosures=[sh.enclosure(252, slots=8)], drives=d,
                      arrays=[sh.array(0, [10, 11], size_blocks=100 * GB), sh.array(1, [12], size_blocks=100 * GB)],
                      logical_drives=lds, **extra)
    c["profile"]["capabilities"] += list(caps)
    c["profile"]["bios"] = "ffff" + "00" * 62
    if mfc is not None:
        c["profile"]["mfcDefaults"] = mfc
    return sh.host(c, faults=list(faults))


def mfc_defaults(byte55=0, byte66=0):
    b = bytearray(76)
    b[55], b[66] = byte55, byte66
    return b.hex()


def run(state, words):
    """The text run and the J run of one command on copies of one state; J's state is returned."""
    # OEM 2 controllers answer only their own program.
    program = "valtcli" if state["controllers"][0]["oemId"] == 2 else "ravcli"
    t = sh.run(words.split(), state=state, env={"TZ": "UTC"}, program=program)
    r = sh.run(words.split() + ["J"], state=state, env={"TZ": "UTC"}, program=program)
    try:
        doc = json.loads(r.stdout)["Controllers"][0]
    except (ValueError, KeyError, IndexError) as e:
        fail("%s: not one JSON document (%s):\n%s" % (words, e, r.stdout[:400]))
        doc = {}
    expect("%s: exit codes of text and J agree" % words, t.code, r.code)
    return t, r, doc


def rows(doc):
    return [(x.get("VD", x.get("JBOD", x.get("EPD"))), x["Property"], x["Value"], x["Status"], x["ErrCd"],
             x["ErrMsg"]) for x in doc.get("Command Status", {}).get("Detailed Status", [])]


def ld(r, target):
    for l in r.state["controllers"][0]["logicalDrives"]:
        if l["targetId"] == target:
            return l
    return None


def sent(r, opcode):
    return [l for l in r.trace if re.search(r"opcode=0x%08X" % opcode, l)]


def text_row(t, *cells):
    """The text table holds a row with these cells in order."""
    pattern = r"(?m)^\s*" + r"\s+".join(re.escape(str(c)) for c in cells) + r"\s*$"
    return re.search(pattern, t.stdout) is not None


F = "Failed"
S = "Success"

# (name, host, command, expected rows, 0 for a zero exit status else 1, Description, check of the
# written state)
CASES = [
    ("cache policies and a missing VD", vd_host(), "/c0/v0,5 set wrcache=wb rdcache=ra",
     [(0, "wrCache", "WB", S, 0, "-"), (0, "rdCache", "RA", S, 0, "-"), (5, "-", "-", F, 255, "Invalid VD number")],
     1, None, lambda r: expect("RA over 0x08: write-back and read-ahead, second read-ahead bit clear",
                               ld(r, 0)["cachePolicy"], 0x05)),
    ("write-back without a battery runs WT", vd_host(battery=False), "/c0/v0 set wrcache=wb",
     [(0, "wrCache", "WB", S, 0, "-")], 0, "VD is currently operating in WT mode.",
     lambda r: expect("WT in effect", ld(r, 0)["currentCachePolicy"] & 1, 0)),
    ("write-through clears both write-back bits", vd_host(vd0={"cachePolicy": 0x11}), "/c0/v0 set wrcache=wt",
     [(0, "wrCache", "WT", S, 0, "-")], 0, None, lambda r: expect("WT", ld(r, 0)["cachePolicy"], 0x00)),
    ("FWB refused without OEM 2", vd_host(), "/c0/v0 set wrcache=fwb", [], 1, "Unsupported writecache option", None),
    ("AWB refused under OEM 2", vd_host(oem_id=2), "/c0/v0 set wrcache=awb", [], 1, "Unsupported writecache option",
     None),
    ("FWB under OEM 2 is always write-back", vd_host(oem_id=2), "/c0/v0 set wrcache=fwb",
     [(0, "wrCache", "AWB", S, 0, "-")], 0, None, lambda r: expect("0x11", ld(r, 0)["cachePolicy"], 0x19)),
    ("write policy not changeable", vd_host(caps=[]), "/c0/v0 set wrcache=wb",
     [(0, "wrCache", "WB", F, 255, "Write policy change is not supported")], 1, None, None),
    ("names of 15 and 16 characters", vd_host(), "/c0/v0 set name=abcdefghijklmno",
     [(0, "Name", "abcdefghijklmno", S, 0, "-")], 0, None,
     lambda r: expect("15 characters kept", ld(r, 0)["name"], "abcdefghijklmno")),
    ("a name of 16 characters", vd_host(), "/c0/v0 set name=abcdefghijklmnop",
     [(0, "Name", "-", F, 255, "VD name cannot exceed 15 characters")], 1, None,
     lambda r: expect("name unchanged", ld(r, 0)["name"], "data")),
    ("two names end the command", vd_host(), "/c0/v0,1 set name=one name=two rdcache=ra",
     [(0, "Name", "two", F, 255, "Multiple names not accepted.")], 255, None,
     lambda r: expect("nothing written", (ld(r, 0)["name"], ld(r, 1)["name"]), ("data", "scratch"))),
    ("ds=max with caching support", vd_host(), "/c0/v0 set ds=max", [(0, "DS", "Maximum", S, 0, "-")], 0, None,
     lambda r: expect("2", ld(r, 0)["powerPolicy"], 2)),
    ("ds=max without caching support", vd_host(caps=["ldPowerSavings"]), "/c0/v0 set ds=max",
     [(0, "DS", "Maximum", S, 0, "-")], 0, None, lambda r: expect("6", ld(r, 0)["powerPolicy"], 6)),
    ("ds=none", vd_host(), "/c0/v0 set ds=none", [(0, "DS", "None", S, 0, "-")], 0, None,
     lambda r: expect("254", ld(r, 0)["powerPolicy"], 254)),
    ("ds not per VD", vd_host(mfc=mfc_defaults(byte55=0x08)), "/c0/v0 set ds=auto",
     [(0, "DS", "-", F, 255, "DS can not be set per VD")], 1, None, None),
    ("ds without power saving", vd_host(caps=[]), "/c0/v0 set ds=auto",
     [(0, "DS", "-", F, 255, "DS not Supported")], 1, None, None),
    ("cache bypass written", vd_host(), "/c0/v0 set cbsize=2 cbmode=7", [(0, "Cachebypass", "-", S, 0, "-")], 0,
     None, lambda r: expect("byte 28", ld(r, 0)["cacheBypass"], 0xE8)),
    ("cache bypass size out of range ends the drive's keys", vd_host(),
     "/c0/v0,1 set cbsize=3 cbmode=0 rdcache=ra",
     [(0, "Cachebypass", "3", F, 255, "range 0<=val<=2"), (1, "Cachebypass", "3", F, 255, "range 0<=val<=2")], 1,
     None, lambda r: expect("nothing written", ld(r, 0)["cachePolicy"], 0x08)),
    ("cache bypass mode checked first", vd_host(), "/c0/v0 set cbsize=0 cbmode=8",
     [(0, "Cachebypass", "0", F, 255, "range 0<=val<=7")], 1, None, None),
    ("cache bypass not supported", vd_host(caps=[]), "/c0/v0 set cbsize=0 cbmode=0",
     [(0, "Cachebypass", "0", F, 255, "Cachebypass is not supported on the Controller..")], 1, None, None),
    ("emulation none", vd_host(), "/c0/v0 set emulationtype=1", [(0, "Emulation Type", "1", S, 0, "-")], 0, None,
     lambda r: expect("bit 3 set, bit 5 clear", ld(r, 0)["ldFlags"] & 0x28, 0x08)),
    ("emulation forced, then none", vd_host(), "/c0/v0 set emulationtype=2 emulationtype=1",
     [(0, "Emulation Type", "2", S, 0, "-"), (0, "Emulation Type", "1", S, 0, "-")], 0, None,
     lambda r: expect("the last one holds", ld(r, 0)["ldFlags"] & 0x28, 0x08)),
    ("forced emulation unsupported", vd_host(caps=["supportEmulatedDrives"]), "/c0/v0 set emulationtype=2",
     [(0, "Emulation Type", "2", F, 255, "512E-Force Emulation is disabled on this Controller..")], 1, None, None),
    ("emulation type out of range", vd_host(), "/c0/v0 set emulationtype=3",
     [(0, "Emulation Type", "3", F, 255, "Invalid Emulation Type.")], 1, None, None),
    ("default emulation without the defaults' bit", vd_host(), "/c0/v0 set emulationtype=0",
     [(0, "Emulation Type", "0", F, 255, "512E Emulation is disabled on this Controller.")], 1, None, None),
    ("default emulation with the defaults' bit", vd_host(vd0={"ldFlags": 0x28}, mfc=mfc_defaults(byte66=0x04)),
     "/c0/v0 set emulationtype=0", [(0, "Emulation Type", "0", S, 0, "-")], 0, None,
     lambda r: expect("both bits clear", ld(r, 0)["ldFlags"] & 0x28, 0)),
    ("a write taken after a reboot", vd_host(vd0={"rebootOnSet": 1}), "/c0/v0 set autobgi=off",
     [(0, "AutoBGI", "Off", S, 116, REBOOT_TEXT)], 0, REBOOT_TEXT, lambda r: expect("no BGI", ld(r, 0)["noBgi"], 1)),
    ("a write the firmware refuses", vd_host(faults=[sh.fault(sh.DCMD, opcode=SET_PROPERTIES, status=3)]),
     "/c0/v0 set pdcache=off rdcache=ra",
     [(0, "PdCac", "Off", F, 3, "invalid arguments "), (0, "rdCache", "RA", F, 3, "invalid arguments ")], 1, None,
     lambda r: expect("nothing written", ld(r, 0).get("diskCachePolicy", 0), 0)),
    ("access policy blocked", vd_host(), "/c0/v0 set accesspolicy=blocked",
     [(0, "AccPolicy", "Blocked", S, 0, "-")], 0, None, lambda r: expect("3", ld(r, 0)["accessPolicy"], 3)),
    ("blocked access removed", vd_host(vd0={"currentAccess": 3, "accessPolicyStatus": 1}),
     "/c0/v0 set accesspolicy=rmvblkd", [(0, "AccPolicy", "RmvBlkd", S, 0, "-")], 0, None,
     lambda r: expect("runs as configured", "currentAccess" in ld(r, 0), False)),
    ("configured blocked is not removed", vd_host(vd0={"accessPolicy": 3, "currentAccess": 3,
                                                       "accessPolicyStatus": 1}),
     "/c0/v0 set accesspolicy=rmvblkd",
     [(0, "AccPolicy", "RmvBlkd", F, 255, "No Offline SSCD or NO VD with blkdaccess")], 1, None, None),
    ("host access without HA nodes", vd_host(), "/c0/v0 set hostaccess=sharedaccess",
     [(0, "HostAccess", "-", F, 255, "This feature is not supported on this Controller")], 1, None, None),
    ("security off sends nothing", vd_host(), "/c0/v0 set security=off",
     [(0, "Security", "Off", F, 255, "disabling security is not supported")], 1, None,
     lambda r: expect("no make-secure", sent(r, MAKE_SECURE), [])),
    ("security on non-SED drives", vd_host(), "/c0/v0 set security=on",
     [(0, "Security", "On", F, 50, "device state doesn't support requested command")], 1, None, None),
    ("security on SED drives", vd_host(drives={10: {"securityFlags": 1}, 11: {"securityFlags": 1}}),
     "/c0/v0 set security=on", [(0, "Security", "On", S, 0, "-")], 0, None,
     lambda r: expect("secured", ld(r, 0)["encryption"], 1)),
    ("hidden", vd_host(), "/c0/v1 set hidden=on", [(1, "Hidden", "On", S, 0, "-")], 0, None,
     lambda r: expect("VD 1 hidden, VD 0 not", (ld(r, 1)["hidden"], ld(r, 0).get("hidden", 0)), (1, 0))),
    ("hidden, in effect after a reboot", vd_host(vd1={"rebootOnSet": 1}), "/c0/v1 set hidden=on",
     [(1, "Hidden", "On", S, 116, REBOOT_TEXT)], 0, REBOOT_TEXT, lambda r: expect("hidden", ld(r, 1)["hidden"], 1)),
    ("protection information unsupported", vd_host(caps=[]), "/c0/v0 set pi=off",
     [(0, "Data Protection", "-", F, 255, "Not Supported")], 1, None, None),
    ("unmap", vd_host(), "/c0/v0 set unmap=on", [(0, "SCSI Unmap", "ON", S, 0, "-")], 0, None,
     lambda r: expect("bit 4", ld(r, 0)["ldFlags"] & 0x10, 0x10)),
    ("unmap unsupported", vd_host(caps=[]), "/c0/v0 set unmap=on",
     [(0, "SCSI Unmap", "ON", F, 255, "SCSI Unmap not supported.")], 1, None, None),
    ("one boot drive only", vd_host(), "/c0/v0,1 set bootdrive=on", [], 1, "Only one VD can be set as Boot Drive.",
     None),
]


def bios_of(r):
    return bytes.fromhex(r.state["controllers"][0]["profile"]["bios"])


def table_check(name, host, command, want, code, description, check):
    t, r, doc = run(host, command)
    expect("%s: rows" % name, rows(doc), want)
    expect("%s: exit status zero" % name, r.code == 0, code == 0)
    st = doc.get("Command Status", {})
    expect("%s: status" % name, st.get("Status"), "Success" if code == 0 else "Failure")
    if description is not None:
        expect("%s: description" % name, st.get("Description", "").strip(), description)
    for row in want:
        cells = [row[0], row[1], row[2], row[3], row[4]]
        if not text_row(t, *cells) and not text_row(t, *(cells + [row[5]])):
            fail("%s: text row %r missing:\n%s" % (name, cells, t.stdout))
    if check is not None and r.state is not None:
        check(r)


def boot_check():
    """bootdrive=on, then off on the other VD (refused), then off on the boot VD."""
    _, r, doc = run(vd_host(), "/c0/v1 set bootdrive=on")
    expect("boot on", rows(doc), [(1, "Boot Drive", "On", S, 0, "-")])
    bios = bios_of(r)
    expect("boot device 1", (bios[0] | bios[1] << 8, bios[8]), (1, 0))
    expect("checksum", sum(bios) & 0xFF, 0)
    _, r2, doc = run(r.state, "/c0/v0 set bootdrive=off")
    expect("boot off elsewhere refused", [x[3] for x in rows(doc)], [F])
    expect("boot device kept", bios_of(r2)[:2], bios[:2])
    _, r3, doc = run(r2.state, "/c0/v1 set bootdrive=off")
    expect("boot off", rows(doc), [(1, "Boot Drive", "Off", S, 0, "-")])
    bios = bios_of(r3)
    expect("no boot device", bios[0] | bios[1] << 8, 0xFFFF)
    expect("checksum after off", sum(bios) & 0xFF, 0)


def vall_check():
    """vall walks every VD; the next show all reports the written values."""
    _, r, doc = run(vd_host(), "/c0/vall set rdcache=nora iopolicy=cached")
    expect("vall rows", [(x[0], x[1], x[3]) for x in rows(doc)],
           [(0, "rdCache", S), (0, "IoPolicy", S), (1, "rdCache", S), (1, "IoPolicy", S)])
    show = sh.run(["/c0/v1", "show", "all", "J"], state=r.state, env={"TZ": "UTC"})
    text = show.stdout
    expect("show all after set: cached I/O, no read-ahead", re.search(r'"Cache"\s*:\s*"NRWTC"', text) is not None
           or re.search(r'"Cache"\s*:\s*"NRWBC"', text) is not None, True)


TRANSPORT_SET, HIDE = 0x03040070, 0x03040020


def dg_host(caps=("ldSupportHide",), transport=True, spares=()):
    """Drive groups A (array 0, VD 0), B (array 1, an EPD) and C (array 2, VD 3), numbered 0 and 1."""
    d = [sh.drive(10 + s, s, state="online", size_blocks=100 * GB) for s in range(4)]
    d.append(sh.drive(14, 4, state="hotSpare", size_blocks=100 * GB))
    lds = [sh.logical_drive(0, 0, primary=0, blocks=50 * GB),
           sh.logical_drive(2, 1, primary=0, blocks=100 * GB, flashVd=4),
           sh.logical_drive(3, 2, primary=1, blocks=50 * GB)]
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=8)], drives=d, logical_drives=lds, spares=list(spares),
                      arrays=[sh.array(0, [10], size_blocks=100 * GB), sh.array(1, [11], size_blocks=100 * GB),
                              sh.array(2, [12, 13], size_blocks=100 * GB)])
    c["profile"]["capabilities"] += list(caps)
    if transport:
        c["profile"]["infoBytes"] = {"1998": "01"}
    return sh.host(c)


def dg_rows(doc):
    return [(x["DG"], x["Property"], x["Value"], x["Status"], x["Description"])
            for x in doc.get("Command Status", {}).get("Detailed Status", [])]


def byte4(r, opcode):
    return [int(re.search(r"mbox=[0-9A-F]{8}:([0-9A-F]{8})", l).group(1), 16) & 0xFF for l in sent(r, opcode)]


# (name, host, command, rows, 0 for a zero exit status else 1, Description, check)
DG_CASES = [
    ("hidden on the second numbered group hides C", dg_host(), "/c0/d1 set hidden=on",
     [(1, "Hidden", "On", S, "hide success")], 0, None,
     lambda r: expect("C hidden, A not", (ld(r, 3).get("hidden"), ld(r, 0).get("hidden", 0)), (1, 0))),
    ("a group past the numbered ones", dg_host(), "/c0/d2 set hidden=on",
     [(2, "Hidden", "-", F, "Drive Group does not exist")], 1, "Drive Group does not exist",
     lambda r: expect("nothing sent", sent(r, HIDE), [])),
    ("unhide without the capability", dg_host(caps=()), "/c0/d0 set hidden=off",
     [(0, "Hidden", "off", F, "UnHide Drive Group not Supported")], 1, None, None),
    ("security off sends nothing", dg_host(), "/c0/d0 set security=off",
     [(0, "Security", "Off", F, "disabling security is not supported")], 1, None,
     lambda r: expect("no make-secure", sent(r, MAKE_SECURE), [])),
    ("transport unsupported", dg_host(transport=False), "/c0/d0 set transport=on",
     [(0, "Transport", "-", F, "Transport Drive Group is not Supported")], 1, None, None),
    ("transport with every spare", dg_host(), "/c0/d0 set transport=on",
     [(0, "Transport", "ON", S, "Transport Drive Group success")], 0, None,
     lambda r: expect("options 0, state kept", (byte4(r, TRANSPORT_SET), ld(r, 0).get("transportReady")), ([0], 1))),
    ("transport with the exclusive spares", dg_host(), "/c0/d0 set transport=on edhsp=on",
     [(0, "Transport", "ON", S, "Transport Drive Group success")], 0, None,
     lambda r: expect("options 2", byte4(r, TRANSPORT_SET), [2])),
    ("transport without spares", dg_host(), "/c0/d0 set transport=on sdhsp=off",
     [(0, "Transport", "ON", S, "Transport Drive Group success")], 0, None,
     lambda r: expect("options 1", byte4(r, TRANSPORT_SET), [1])),
    ("shared only with an exclusive spare", dg_host(spares=[sh.spare(14, dedicated_to=[0])]),
     "/c0/d0 set transport=on sdhsp=on edhsp=off",
     [(0, "Transport", "ON", F, "Invalid option given, Exclusive hotspares present.")], 1, None,
     lambda r: expect("nothing sent", sent(r, TRANSPORT_SET), [])),
    ("shared only with a shared spare", dg_host(spares=[sh.spare(14, dedicated_to=[0, 2])]),
     "/c0/d0 set transport=on sdhsp=on edhsp=off",
     [(0, "Transport", "ON", S, "Transport Drive Group success")], 0, None,
     lambda r: expect("options 0", byte4(r, TRANSPORT_SET), [0])),
    ("clearing a transport that was never set", dg_host(), "/c0/d0 set transport=off",
     [(0, "Transport", "OFF", F, "device state doesn't support requested command")], 1, None, None),
]


def dg_check():
    for name, host, command, want, code, description, check in DG_CASES:
        t, r, doc = run(host, command)
        expect("%s: rows" % name, dg_rows(doc), want)
        expect("%s: exit status zero" % name, r.code == 0, code == 0)
        if description is not None:
            expect("%s: description" % name, doc.get("Command Status", {}).get("Description"), description)
        for row in want:
            if not text_row(t, *row):
                fail("%s: text row %r missing:\n%s" % (name, row, t.stdout))
        if check is not None and r.state is not None:
            check(r)
    # A successful make-secure answers "Success" and keeps its row to itself.
    host = dg_host()
    for dr in host["controllers"][0]["drives"]:
        dr["securityFlags"] = 1
    t, r, doc = run(host, "/c0/d1 set security=on")
    expect("secure: status and description", (doc["Command Status"]["Status"], doc["Command Status"]["Description"],
                                             r.code), ("Success", "Success", 0))
    expect("secure: C's VD secured", ld(r, 3).get("encryption"), 1)


def cache_host(extended=True, ids=(1, 100)):
    """VD 0 optimal, VD 1 offline (its only drive missing); preserved cache for VD 1 and the missing id 100."""
    h = vd_host(caps=CAPS + (["extendedLd"] if extended else []))
    c = h["controllers"][0]
    c["arrays"][1] = sh.array(1, [], size_blocks=100 * GB, missing=1)
    c["drives"][2]["state"] = "unconfiguredGood"
    c["preservedCache"] = list(ids)
    c["profile"]["limits"] = {"maxLds": 240}
    return h


def status_rows(doc):
    return [(x["VD"], x["Status"], x["ErrMsg"]) for x in doc.get("Command Status", {}).get("Detailed Status", [])]


def preserved_cache_check():
    _, r, doc = run(cache_host(), "/c0 show preservedcache")
    expect("show: the offline VD and the missing id (bit 100 of the 32-byte map)",
           [(x["VD"], x["Size"], x["State"]) for x in doc.get("Response Data", [])],
           [(1, "50.000 GB", "Offline"), (100, "-", "Missing")])
    _, r, doc = run(cache_host(extended=False), "/c0 show preservedcache")
    expect("show: the 8-byte map has no bit 100", [x["VD"] for x in doc.get("Response Data", [])], [1])
    _, r, doc = run(cache_host(ids=()), "/c0/vall delete preservedcache")
    expect("nothing preserved", (doc["Command Status"]["Status"], doc["Command Status"]["Description"]),
           ("Success", "No Virtual Drive has Preserved Cache Data."))

    # A number without cache fails; the missing id's cache goes. Every row is printed and the run fails.
    t, r, doc = run(cache_host(), "/c0/v100,0 delete preservedcache")
    expect("delete without force: rows", status_rows(doc),
           [(100, S, "-"), (0, F, "Virtual Drive doesn't have Preserved Cache Data.")])
    expect("delete without force: exit", r.code != 0, True)
    expect("delete without force: the missing id's cache gone", r.state["controllers"][0]["preservedCache"], [1])
    expect("delete without force: VD 1 kept", ld(r, 1) is not None, True)
    # With force the offline VD's cache is discarded and the VD deleted; the next run no longer has it.
    _, r, doc = run(r.state, "/c0/v1 delete preservedcache force")
    expect("force: answer", (doc["Command Status"]["Status"], doc["Command Status"]["Description"], r.code),
           ("Success", "Preserved cache data cleared and offline VD deleted.", 0))
    expect("force: cache gone", r.state["controllers"][0]["preservedCache"], [])
    r2 = sh.run(["/c0/v1", "show", "J"], state=r.state, env={"TZ": "UTC"})
    expect("force: VD 1 gone next run", r2.code != 0 and ld(r2, 1) is None, True)


def bbm_host(caps=("ldEnableLdBbm",)):
    h = dg_host(caps=caps)
    lds = h["controllers"][0]["logicalDrives"]
    lds[0]["bbm"] = {"corrected": 3, "uncorrected": 1}
    lds[1]["bbm"] = {"corrected": 7}
    return h


def bbm_rows(doc):
    return [(x["VD"], x["Corrected entries"], x["Un-Corrected entries"]) for x in doc.get("Response Data", [])]


def bbmt_check():
    _, r, doc = run(bbm_host(), "/c0/vall show bbmt")
    expect("show all: the VDs, not the EPD", bbm_rows(doc), [(0, 3, 1), (3, 0, 0)])
    _, r, doc = run(bbm_host(), "/c0/v0,9 show bbmt")
    expect("show list: the row of 0", bbm_rows(doc), [(0, 3, 1)])
    expect("show list: 9 fails", (status_rows(doc), r.code != 0), ([(9, F, "Invalid VD Number.")], True))
    _, r, doc = run(bbm_host(caps=()), "/c0/v0 show bbmt")
    expect("show without bad-block management", (doc["Command Status"]["Description"], r.code != 0),
           ("VD bad block management is not enabled.", True))
    # A later drive without bad blocks is reported although an earlier one was cleared.
    _, r, doc = run(bbm_host(), "/c0/v0,3 delete bbmt")
    expect("delete: both rows", status_rows(doc), [(0, S, "-"), (3, F, "There is no Bad Block to clear.")])
    expect("delete: the run fails", (doc["Command Status"]["Status"], r.code != 0), ("Failure", True))
    expect("delete: VD 0's table cleared", "bbm" in ld(r, 0), False)
    # vall passes over the EPD, whose bad-block record stays.
    _, r, doc = run(bbm_host(), "/c0/vall delete bbmt")
    expect("delete all: rows of the VDs only", status_rows(doc),
           [(0, S, "-"), (3, F, "There is no Bad Block to clear.")])
    expect("delete all: the EPD's record stays", ld(r, 2).get("bbm"), {"corrected": 7})


MIRROR_JOIN = 0x03110300


def mirror_host(caps=("ldSupportBreakmirror",)):
    """Groups A (VD 0, a broken mirror) and C (VD 3, whole) numbered 0 and 1; B is an EPD."""
    h = dg_host(caps=caps)
    h["controllers"][0]["logicalDrives"][0]["brokenMirror"] = 1
    return h


def mirror_check():
    cases = [
        ("split refused", "/c0/d0 split mirror", mirror_host(), [], "Invalid Operation. Break mirror is an offline operation."),
        ("no capability", "/c0/d0 add mirror src=0", mirror_host(caps=()), [], "Break Mirror feature is not supported"),
        ("source 3", "/c0/d0 add mirror src=3", mirror_host(), [], "Invalid SRC Value Specified"),
        ("source 1 needs force", "/c0/d0 add mirror src=1", mirror_host(), [],
         "This will change Data on Source VD. Use 'force' option."),
        ("a group past the candidates", "/c0/d5 add mirror src=0", mirror_host(), [(5, F, "Drive Group not Found")],
         "Drive Group not Found"),
        # The failed group describes the run, whatever its place.
        ("refused, then joined", "/c0/d1,0 add mirror src=0", mirror_host(),
         [(1, F, "device state doesn't support requested command"), (0, S, "Join mirror Succeeded")],
         "device state doesn't support requested command"),
    ]
    for name, command, host, want, description in cases:
        _, r, doc = run(host, command)
        st = doc.get("Command Status", {})
        expect("mirror %s: rows" % name, [(x["DG"], x["Status"], x["Description"]) for x in st.get("Detailed Status", [])],
               want)
        expect("mirror %s: failure" % name, (st.get("Status"), r.code != 0), ("Failure", True))
        expect("mirror %s: description" % name, st.get("Description", "").strip(), description)
        if not want:
            expect("mirror %s: nothing sent" % name, sent(r, MIRROR_JOIN), [])
    for source, force in ((0, ""), (1, " force"), (2, "")):
        _, r, doc = run(mirror_host(), "/c0/d0 add mirror src=%d%s" % (source, force))
        expect("join src=%d: answer" % source, (doc["Command Status"]["Status"], doc["Command Status"]["Description"]),
               ("Success", "Join mirror Succeeded"))
        expect("join src=%d: mode sent and kept" % source, (byte4(r, MIRROR_JOIN), ld(r, 0).get("mirrorJoined")),
               ([source], source))


NOT_ENABLED = "SSD Caching is not enabled for this VD."
NO_SUPPORT = "Controller has no Tiervane support."
CACHE_ITSELF = "VD is part of Cache pool"
NOT_ASSOCIATED = "Could not associate VD to cache pool"
SSCD_SET = 0x03100100


def ssd_host(max_gb=512, cached=None, second_pool=None, faults=()):
    """vd_host with SSD-cache VD 2 on two SSDs (slots 3-4), caching the ids in `cached`; an SSD cache of
    at most `max_gb` (0: no SSD-cache support). `second_pool`: a second SSD-cache VD, 3 (slots 5-6),
    caching those ids."""
    h = vd_host(drives={}, faults=faults)
    c = h["controllers"][0]
    pools = [(2, cached)] + ([(3, second_pool)] if second_pool is not None else [])
    for vd, ids in pools:
        first = 13 + 2 * (vd - 2)
        c["drives"] += [sh.drive(first + s, first - 10 + s, media="SSD", state="online", size_blocks=100 * GB)
                        for s in range(2)]
        c["arrays"].append(sh.array(vd, [first, first + 1], size_blocks=100 * GB))
        cache = sh.logical_drive(vd, vd, primary=1, blocks=50 * GB, sscdType=1)
        if ids is not None:
            cache["sscTargetIds"] = list(ids)
        c["logicalDrives"].append(cache)
    for l in c["logicalDrives"]:
        l["allowedOps"] = 0xFFFFFFFF
    c["profile"]["capabilities"] += ["ldSupportSscAssociation"]
    c["profile"]["infoBytes"] = {"1936": "%02x%02x" % (max_gb & 0xFF, max_gb >> 8)}
    return h


def cached_ids(r):
    cache = ld(r, 2)
    return cache.get("sscTargetIds", []) if cache else None


def ssd_cache_reads_check():
    """An association made by ssdcaching=on is found where the drive-group and VD reads look: on the
    cached VD's side as on the cache VD's; off and the VD's deletion release it."""
    host = ssd_host()
    host["controllers"][0]["profile"]["currentSscSize"] = 50
    _, on, _ = run(host, "/c0/v0 set ssdcaching=on")

    def cached(state):
        _, r, doc = run(state, "/c0/dall show cc")
        data = doc.get("Response Data", {})
        return (r.code, data.get("Total Cached Drives"),
                [v["DG/VD"].split("/")[1] for v in data.get("Cached Virtual Drives", [])])

    def tie(state):
        _, r, doc = run(state, "/c0/vall show")
        return {v["DG/VD"].split("/")[1]: v.get("Tie") for v in doc.get("Response Data", {}).get("Virtual Drives", [])}

    expect("show cc after on", cached(on.state), (0, 1, ["0"]))
    expect("VD list after on", tie(on.state), {"0": "R", "1": "-", "2": "-"})
    _, off, _ = run(on.state, "/c0/v0 set ssdcaching=off")
    expect("show cc after off", cached(off.state), (0, 0, []))
    _, gone, doc = run(on.state, "/c0/v0 del force")
    expect("cached VD deleted", (doc.get("Command Status", {}).get("Status"), cached_ids(gone)), ("Success", []))


def ssd_caching_check():
    """ssdcaching=on|off: the association list of the cache VD, seen by the next run."""
    cases = [
        ("on", ssd_host(), "/c0/v0 set ssdcaching=on", [(0, "SSDCaching", "On", S, 0, "-")], [0]),
        ("on beside another", ssd_host(cached=[1]), "/c0/v0 set ssdcaching=on",
         [(0, "SSDCaching", "On", S, 0, "-")], [1, 0]),
        ("already enabled", ssd_host(cached=[0]), "/c0/v0 set ssdcaching=on",
         [(0, "SSDCaching", "On", F, 255, "SSD Caching is already enabled")], [0]),
        ("off", ssd_host(cached=[0, 1]), "/c0/v0 set ssdcaching=off", [(0, "SSDCaching", "Off", S, 0, "-")], [1]),
        ("off when not enabled", ssd_host(cached=[1]), "/c0/v0 set ssdcaching=off",
         [(0, "SSDCaching", "Off", F, 255, NOT_ENABLED)], [1]),
        ("no SSD-cache support", ssd_host(max_gb=0), "/c0/v0 set ssdcaching=on",
         [(0, "SSDCaching", "On", F, 255, NO_SUPPORT)], []),
        ("the cache VD itself", ssd_host(cached=[0]), "/c0/v2 set ssdcaching=on",
         [(2, "SSDCaching", "On", F, 255, CACHE_ITSELF)], [0]),
        # The association write refused: the VD is held by another SSD-cache VD (status 50); a target
        # id that is no LD (status 12), which the program never names (its writes go to the first
        # pool's), stood in for by a fault rule.
        ("on, held by another pool", ssd_host(cached=[], second_pool=[0]), "/c0/v0 set ssdcaching=on",
         [(0, "SSDCaching", "On", F, 50, "device state doesn't support requested command, " + NOT_ASSOCIATED)], []),
        ("off, write refused", ssd_host(cached=[0], faults=[sh.fault(sh.DCMD, opcode=SSCD_SET, status=12)]),
         "/c0/v0 set ssdcaching=off",
         [(0, "SSDCaching", "Off", F, 12, "device does not exist, Could not disassociate VD from cache pool")], [0]),
    ]
    for name, host, command, want, ids in cases:
        t, r, doc = run(host, command)
        expect("ssdcaching %s: rows" % name, rows(doc), want)
        expect("ssdcaching %s: exit status" % name, r.code == 0, all(x[3] == S for x in want))
        for row in want:
            if not text_row(t, *row):
                fail("ssdcaching %s: text row %r missing:\n%s" % (name, row, t.stdout))
        if r.state is not None:
            expect("ssdcaching %s: association kept" % name, cached_ids(r), ids)
            expect("ssdcaching %s: ordinary VDs untouched" % name,
                   [ld(r, n).get("sscTargetIds") for n in (0, 1)], [None, None])
    # The next run sees the association: enabling again is refused, then off releases it.
    _, r, _ = run(ssd_host(), "/c0/v1 set ssdcaching=on")
    _, r2, doc = run(r.state, "/c0/v1 set ssdcaching=on")
    expect("ssdcaching next run: already enabled", [x[5] for x in rows(doc)], ["SSD Caching is already enabled"])
    _, r3, doc = run(r2.state, "/c0/v1 set ssdcaching=off")
    expect("ssdcaching next run: off", ([x[3] for x in rows(doc)], cached_ids(r3)), ([S], []))


class Table(e2ecase.Case):
    shards = 5

    @e2ecase.cases(list(CASES))
    def test_table(self, name, host, command, want, code, description, check):
        table_check(name, host, command, want, code, description, check)


class Boot(e2ecase.Case):
    def test_boot(self):
        boot_check()


class Vall(e2ecase.Case):
    def test_vall(self):
        vall_check()


class Dg(e2ecase.Case):
    def test_dg(self):
        dg_check()


class PreservedCache(e2ecase.Case):
    def test_preserved_cache(self):
        preserved_cache_check()


class Bbmt(e2ecase.Case):
    def test_bbmt(self):
        bbmt_check()


class Mirror(e2ecase.Case):
    def test_mirror(self):
        mirror_check()


class SsdCaching(e2ecase.Case):
    def test_ssd_caching(self):
        ssd_caching_check()


class SsdCacheReads(e2ecase.Case):
    def test_ssd_cache_reads(self):
        ssd_cache_reads_check()


if __name__ == "__main__":
    e2ecase.main()
