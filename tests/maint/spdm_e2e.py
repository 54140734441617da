"""SPDM certificate slots through the real binary on fixture hosts: slot status, CSR export,
chain import and get, invalidation; files at their size bounds."""
import os
import shutil
import sys
import tempfile

import e2ecase
import simhost as sh
from maintcheck import data, detail, expect, outcome, status

SLOT_MGMT, CSR_EXPORT, CHAIN_IMPORT = 0x01300300, 0x01300100, 0x01300200
RESET_ADVICE = "To complete the requested operation, please reset the controller"
files = sh.scratch_dir("ravcli-spdm-")


def ctrl(groups=2, slots=4, secure=True, spdm_slots=None, **profile):
    c = sh.controller(0)
    if secure:
        c["profile"]["capabilities"].append("supportPlatformSecurity")
    c["profile"]["securityPages"] = {"slotGroups": groups, "slots": slots, "certificateAlgorithms": [
        {"base": 0x11, "hash": 0x41}, {"base": 0x200, "hash": 0x01}]}
    c["profile"].update(profile)
    c["spdmSlots"] = spdm_slots or {"1/2": {"chain": "3082aabb", "sealed": True}}
    return sh.host(c)


class Host:
    def __init__(self, state):
        self.path = os.path.join(tempfile.mkdtemp(dir=files), "state.json")
        sh.write_state(self.path, state)

    def run(self, words):
        return sh.run(["/c0"] + words.split() + ["J"], state_path=self.path)


def run(words, state):
    return Host(state).run(words)


def path(name, content=None):
    p = os.path.join(files, name)
    if content is not None:
        with open(p, "wb") as f:
            f.write(content)
    return p


def passed_through(r):
    """The slot commands a run sent: (opcode, data length, direction: 1 to the controller, 3 both
    ways, mailbox)."""
    return [(int(p["opcode"], 16), int(p["len"]), int(p["dir"]), p["mbox"]) for p in r.packets()
            if int(p.get("opcode", "0"), 16) in (SLOT_MGMT, CSR_EXPORT, CHAIN_IMPORT)]


ZERO_MBOX = "00000000:00000000:00000000"


def slots(r):
    return r.state["controllers"][0].get("spdmSlots", {})


def show_cases():
    r = run("show security spdm slotgroup=0 slot=0", ctrl())
    expect("an empty slot", (outcome(r), data(r)),
           (("Success", "Show Slot status", 0), {"Slot Status Details": [
               {"SlotGroup": 0, "Slot": 0, "IsEmpty": "Yes", "ContainsCertificate": "No"}]}))
    r = run("show security spdm slotgroup=0 slot=3", ctrl(spdm_slots={"0/3": {"chain": "30", "sealed": True}}))
    expect("a sealed slot", data(r)["Slot Status Details"][0],
           {"SlotGroup": 0, "Slot": 3, "IsEmpty": "No", "ContainsCertificate": "Yes", "Sealed": "Yes",
            "Base Algorithm": "TPM_ALG_RSASSA_2048, TPM_ALG_ECDSA_ECC_NIST_P256",
            "Hash Algorithm": "TPM_ALG_SHA_256, Unknown"})
    r = run("show security spdm slotgroup=1 slot=2", ctrl())
    expect("a mask bit without a name", (data(r)["Slot Status Details"][0]["Base Algorithm"]), "Unknown")
    for words, text in (("slotgroup=2 slot=0", "Invalid Slotgroup"), ("slotgroup=300 slot=0", "Invalid Slotgroup"),
                        ("slotgroup=0 slot=4", "Invalid Slot")):
        r = run("show security spdm " + words, ctrl())
        expect("range: " + words, outcome(r), ("Failure", text, 255))
    # Page 50 has the masks of 8 groups: a group beyond them is refused whatever the count says.
    r = run("show security spdm slotgroup=8 slot=0", ctrl(groups=10))
    expect("a ninth slot group", outcome(r), ("Failure", "Invalid Slotgroup", 255))
    r = run("show security spdm slotgroup=0 slot=0", ctrl(secure=False))
    expect("no platform security", outcome(r), ("Failure", "Platform security feature is not supported", 255))


def export_import_cases():
    host = Host(ctrl())
    subject = path("subject.txt", b"  CN=ravcli test, O=sim \r\n")
    csr = path("csr.bin")
    r = host.run("export security spdm slotgroup=0 slot=1 subject=%s file=%s" % (subject, csr))
    with open(csr, "rb") as f:
        written = f.read()
    expect("export", (outcome(r), len(written), slots(r)["0/1"].get("csrSubject")),
           (("Success", "Export Certificate Signing Request", 0), 64, "CN=ravcli test, O=sim"))
    expect("export: the CSR record both ways", passed_through(r), [(CSR_EXPORT, 1312, 3, ZERO_MBOX)])
    big = path("chain4096.der", b"\x30" + b"\x11" * 4095)
    r = host.run("import security spdm slotgroup=0 slot=1 file=%s" % big)
    expect("import of 4,096 bytes", (outcome(r), len(slots(r)["0/1"]["chain"]) // 2, slots(r)["0/1"]["sealed"]),
           (("Success", "Import Certificate Chain", 0), 4096, False))
    expect("import: the chain record written", passed_through(r), [(CHAIN_IMPORT, 4104, 1, ZERO_MBOX)])
    got = path("got.der")
    r = host.run("get security spdm slotgroup=0 slot=1 file=%s" % got)
    with open(got, "rb") as f:
        expect("get", (outcome(r), f.read() == b"\x30" + b"\x11" * 4095), (("Success", "Get Certificate Chain", 0), True))
    r = host.run("import security spdm slotgroup=0 slot=1 file=%s" % path("chain4097.der", b"\x30" * 4097))
    expect("import of 4,097 bytes", (outcome(r), CHAIN_IMPORT in r.dcmds()),
           (("Failure", "File size is more than 4096 bytes", 255), False))
    r = host.run("import security spdm slotgroup=0 slot=2 file=%s" % big)
    expect("import without export", outcome(r),
           ("Failure", "Import initiated without export or another import in process", 166))

    host.run("export security spdm slotgroup=0 slot=2 subject=%s file=%s" % (subject, csr))
    r = host.run("import security spdm slotgroup=0 slot=2 file=%s seal" % big)
    expect("import and seal", (outcome(r)[0], slots(r)["0/2"]["sealed"]), ("Success", True))
    r = host.run("set security spdm slotgroup=0 slot=2 invalidate force")
    expect("invalidate a sealed slot", (outcome(r), "0/2" in slots(r)),
           (("Failure", "Contents of the specifed slot cannot be altered", 165), True))
    r = host.run("set security spdm slotgroup=0 slot=1 invalidate")
    expect("invalidate without force", (outcome(r)[0], outcome(r)[2], SLOT_MGMT in r.dcmds(), "0/1" in slots(r)),
           ("Failure", 255, False, True))
    r = host.run("set security spdm slotgroup=0 slot=1 invalidate force")
    expect("invalidate", (outcome(r), "0/1" in slots(r)),
           (("Success", "Invalidate Slot Certificate Chain", 0), False))
    expect("invalidate: the slot record written", passed_through(r), [(SLOT_MGMT, 8, 1, ZERO_MBOX)])
    r = host.run("get security spdm slotgroup=0 slot=1 file=%s" % got)
    expect("get of an empty slot", outcome(r), ("Failure", "Security page is empty for this slot", 255))

    r = run("set security spdm slotgroup=1 slot=0 invalidate force", ctrl(spdmResetAfterChange=True))
    expect("status 89", outcome(r), ("Success", RESET_ADVICE, 0))
    r = run("export security spdm slotgroup=0 slot=0 subject=%s file=%s" % (path("long.txt", b"C" * 300), csr),
            ctrl())
    expect("a 300-byte subject file", (outcome(r), CSR_EXPORT in r.dcmds()),
           (("Failure", "File size is more than 256 bytes", 255), False))


def oversized_cases():
    """Lengths the controller reports beyond their areas write no file."""
    subject = path("subject2.txt", b"CN=x\n")
    out = path("never.bin")
    r = run("export security spdm slotgroup=0 slot=0 subject=%s file=%s" % (subject, out), ctrl(csrLength=1025))
    expect("a CSR above 1,024 bytes", (outcome(r)[0], r.code != 0, os.path.exists(out)), ("Failure", True, False))
    r = run("get security spdm slotgroup=1 slot=2 file=%s" % out, ctrl(chainLengthClaim=4097))
    expect("a chain above 4,096 bytes", (outcome(r)[0], r.code != 0, os.path.exists(out)), ("Failure", True, False))


def check_order_cases():
    """The capability, page 50 and the slot are checked before the files; a file is looked at before
    anything is sent for it."""
    missing = path("nodir/missing.der")
    subject = path("order-subject.txt", b"CN=x\n")
    empty_slot = ctrl(spdm_slots={})
    # The line that names the file, read or written, and what is missing.
    refused = [missing + ": the folder " + path("nodir") + " does not exist (No such file or directory)"]
    cases = [
        # (name, host, words, answer, lines of standard error naming the file, what is sent)
        ("import, no capability", ctrl(secure=False), "import security spdm slotgroup=0 slot=0 file=%s" % missing,
         "Platform security feature is not supported", [], []),
        ("export, no capability", ctrl(secure=False),
         "export security spdm slotgroup=0 slot=0 subject=%s file=%s" % (missing, missing),
         "Platform security feature is not supported", [], []),
        ("get, no capability", ctrl(secure=False), "get security spdm slotgroup=1 slot=2 file=%s" % missing,
         "Platform security feature is not supported", [], []),
        ("import, slot group out of range", ctrl(), "import security spdm slotgroup=2 slot=0 file=%s" % missing,
         "Invalid Slotgroup", [], []),
        ("export, slot out of range", ctrl(),
         "export security spdm slotgroup=0 slot=4 subject=%s file=%s" % (missing, missing), "Invalid Slot", [], []),
        ("get of an empty slot", empty_slot, "get security spdm slotgroup=0 slot=0 file=%s" % missing,
         "Security page is empty for this slot", [], []),
        ("import, no chain file", ctrl(), "import security spdm slotgroup=0 slot=1 file=%s" % missing,
         "Failed to open the file", refused, []),
        ("export, no subject file", ctrl(),
         "export security spdm slotgroup=0 slot=1 subject=%s file=%s" % (missing, path("order.csr")),
         "Subject file not found", refused, []),
        ("export, no folder for the request", ctrl(),
         "export security spdm slotgroup=0 slot=1 subject=%s file=%s" % (subject, missing),
         "Failed to open the file", refused, []),
    ]
    for name, host, words, text, named, sent in cases:
        r = run(words, host)
        expect(name, (outcome(r), [line for line in r.stderr.splitlines() if missing in line],
                      [d for d in r.dcmds() if d in (SLOT_MGMT, CSR_EXPORT, CHAIN_IMPORT)]),
               (("Failure", text, 255), named, sent))


class CheckOrder(e2ecase.Case):
    def test_check_order(self):
        check_order_cases()


class Show(e2ecase.Case):
    def test_show(self):
        show_cases()


class ExportImport(e2ecase.Case):
    def test_export_import(self):
        export_import_cases()


class Oversized(e2ecase.Case):
    def test_oversized(self):
        oversized_cases()


if __name__ == "__main__":
    e2ecase.main()
