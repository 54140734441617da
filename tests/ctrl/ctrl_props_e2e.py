"""Controller property rows (/cx show <property>) through the real binary on fixture hosts.

One table of keywords: each is shown on two controller-property profiles and with the property
read refused; JSON parsed with Python's json module.
"""
import json
import sys

import simhost as sh

PROPERTIES_GET = 0x01020100
failures = []


def expect(name, got, want):
    if got != want:
        failures.append("%s:\n  got  %r\n  want %r" % (name, got, want))


def properties(values):
    """A 64-byte controller-properties record: {byte: value} over zeros."""
    record = bytearray(64)
    for at, value in values.items():
        record[at] = value
    return record.hex()


# Byte positions: 2-3 poll interval, 8 rebuild, 9 patrol read, 10 BGI, 11 CC, 12 recon rate,
# 14 spin-up count, 15 spin-up delay, 19 auto rebuild off, 21/22-23 ECC bucket size and leak
# rate, 28 abort CC, 29 load balance, 32 bit 0x08 FDE only, 33 bit 0x08 pinned cache, 34 bit 0x20 SGPIO.
SECOND = properties({2: 0x2C, 3: 0x01, 8: 60, 9: 15, 10: 20, 11: 25, 12: 35, 14: 4, 15: 6, 19: 1, 21: 9,
                     22: 10, 28: 1, 29: 2, 32: 0x08, 33: 0x08, 34: 0x20})

# keyword, label, value on the fixture's all-zero record, value on the second, failure text
CASES = [
    ("bgirate", "BGI Rate", "0%", "20%", "getbgiRate failed"),
    ("reconrate", "ReconRate", "0%", "35%", "getReconRate failed"),
    ("migraterate", "ReconRate", "0%", "35%", "getReconRate failed"),
    ("spinupdrivecount", "Spin Up Drive Count", "0", "4", "getSpinupDriveCount failed"),
    ("spinupdelay", "Spin Up Delay", "0 second(s)", "6 second(s)", "getspinupDelay failed"),
    ("eccbucketsize", "EccBucketSize", "0", "9", "getEccBucketSize failed"),
    ("eccbucketleakrate", "EccBucketLeakRate", "0 min", "10 min", "getEccBucketLeakRate failed"),
    ("abortcconerror", "AbortCCOnError", "OFF", "ON", "getAbortCCOnError failed"),
    ("bootwithpinnedcache", "Boot With Pinned Cache", "OFF", "ON", "getBootWithPinnedCacheState failed"),
    ("loadbalancemode", "Load Balance", "ON", "", "getLoadBalanceState failed"),
    ("usefdeonlyencrypt", "Use FDE Only Encrypt", "OFF", "ON", "getUseFDEOnlyEncrypt failed"),
    ("rebuildrate", "Rebuildrate", "0%", "60%", "getRebuildRate failed"),
    ("prrate", "Patrol Read Rate", "0%", "15%", "Failed to get Patrol Read Rate"),
    ("ccrate", "CC Rate", "0%", "25%", "getccRate failed"),
    ("sgpioforce", "SGPIOFORCE", "OFF", "ON", "SGPIOFORCE failed"),
    ("autorebuild", "AutoRebuild", "ON", "OFF", "getautoRbldState failed"),
    ("smartpollinterval", "SmartPollInterval", "0 sec", "300 sec", "getpredFailPollInterval failed"),
]


def host_with(props=None, faults=(), oem_id=0):
    c = sh.controller(0, oem_id=oem_id)
    if props is not None:
        c["profile"]["properties"] = props
    return sh.host(c, faults=faults)


def show(words, state):
    r = sh.run(["/c0", "show"] + words.split() + ["J"], state=state)
    try:
        doc = json.loads(r.stdout)["Controllers"][0]
    except (ValueError, KeyError, IndexError) as e:
        failures.append("%s: not one JSON answer (%s)" % (words, e))
        return r.code, {}, {}
    return r.code, doc["Command Status"], doc.get("Response Data", {})


refused = host_with(faults=[sh.fault(sh.DCMD, status=3, opcode=PROPERTIES_GET)])
for keyword, label, first, second, failure in CASES:
    for profile, state, want in (("default", host_with(), first), ("second", host_with(SECOND), second)):
        code, cs, data = show(keyword, state)
        expect("%s on %s" % (keyword, profile), (code, cs.get("Status"), data.get("Controller Properties")),
               (0, "Success", [{"Ctrl_Prop": label, "Value": want}]))
    code, cs, data = show(keyword, refused)
    expect("%s refused" % keyword, (code != 0, cs.get("Status"), cs.get("Detailed Status"), "Controller Properties" in data),
           (True, "Failure", [{"Ctrl": 0, "Status": "Failed", "Ctrl_Prop": label, "Value": "-", "ErrMsg": failure,
                               "ErrCd": 3}], False))

# The manufacturing defaults carry the direct mapping switch, read on its own command.
code, cs, data = show("directpdmapping", refused)
expect("directpdmapping", (code, data.get("Controller Properties")), (0, [{"Ctrl_Prop": "Directpdmapping", "Value": "OFF"}]))
code, cs, data = show("directpdmapping", host_with(faults=[sh.fault(sh.DCMD, status=3, opcode=0x010E0201)]))
expect("directpdmapping refused", [r.get("ErrMsg") for r in cs.get("Detailed Status", [])],
       ["Failed to get data on Controller"])

# The OEM wording of the reconstruction rate, in its value row and in its failure text.
code, cs, data = show("reconrate", host_with(oem_id=3))
expect("OEM 3 label", data.get("Controller Properties"), [{"Ctrl_Prop": "TransRate", "Value": "0%"}])
code, cs, data = show("reconrate", host_with(oem_id=3, faults=[sh.fault(sh.DCMD, status=3, opcode=PROPERTIES_GET)]))
expect("OEM 3 failure text", [r.get("ErrMsg") for r in cs.get("Detailed Status", [])], ["getTransRate failed"])

# A keyword without a case fails in its own row; the property after it is still shown.
code, cs, data = show("boardname rebuildrate", host_with())
expect("unsupported then valid", (code != 0, cs.get("Status"), [r.get("ErrMsg") for r in cs.get("Detailed Status", [])],
                                  data.get("Controller Properties")),
       (True, "Failure", ["Un-supported command"], [{"Ctrl_Prop": "Rebuildrate", "Value": "0%"}]))

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
