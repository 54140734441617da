"""The full controller report (/cx show all) through the real binary on fixture hosts.

Every JSON answer is parsed with Python's json module and must be the only thing on standard
output; text and JSON are compared with the goldens in golden/ (UPDATE_GOLDEN=1 rewrites them).

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""
import collections
import json

import e2ecase
import fixtures as fx
import simhost as sh
from classic_hosts import classic_host

c = fx.Checks()
MFC_MFG_GET = 0x010E0301
MFG_EXT_PAGE = 0x01400100
BBU_PROPERTIES = 0x05050100
SECURITY_PAGES = {"protocolFlags": 4, "slotGroups": 2, "slots": 8,
                  "certificateAlgorithms": [{"base": 0x11, "hash": 0x3}, {"base": 0x200, "hash": 0x40}],
                  "measurementAlgorithms": [{"standard": 1, "mask": 0x6}],
                  "spdmVersions": [0x1000]}

HOSTS = {
    "default": (classic_host(), "ravcli"),
    "three": (fx.three_controllers(), "ravcli"),
    "three_oem3": (fx.three_controllers(3), "ravcli"),
    "three_valtcli": (fx.three_controllers(2), "valtcli"),
}


def golden_check():
    for host, (state, program) in HOSTS.items():
        t = fx.run("/c0 show all", state, program)
        j = fx.run("/c0 show all J", state, program)
        doc = c.document(j)
        answer = doc["Controllers"][0]
        failed = answer.get("Command Status", {}).get("Status") == "Failure"
        c.expect(host + ": exit follows the status", j.code != 0, failed)
        c.expect(host + ": text and J exit alike", t.code, j.code)
        c.golden("%s_ctrl_show_all.txt" % host, "== /c0 show all (exit %d)\n%s" % (t.code, t.stdout))
        c.golden("%s_ctrl_show_all.json" % host, json.dumps({"exit": j.code, "answer": answer}, indent=1) + "\n")


def report(state, words="/c0 show all J", program="ravcli"):
    r = fx.run(words, state, program)
    answer = c.document(r)["Controllers"][0]
    return r, answer.get("Command Status", {}), answer.get("Response Data", {})


def with_profile(**members):
    state = fx.three_controllers()
    state["controllers"][0]["profile"].update(members)
    return state


def sections_check():
    r, status, d = report(fx.three_controllers())
    c.expect("report: success", (r.code, status.get("Status")), (0, "Success"))
    c.expect("report: section order", [k for k in d][:6],
             ["Basics", "Version", "Bus", "Pending Images in Flash", "Status", "Supported Adapter Operations"])
    c.expect("report: basics open with the controller", list(d.get("Basics", {}))[:1], ["Controller"])
    c.expect("report: no security pages", d.get("Security Protocol properties"), {"Security Protocol": "None"})
    c.expect("report: tables", [k for k in d if k in ("Drive Groups", "Virtual Drives", "Physical Drives", "BBU_Info")],
             ["Drive Groups", "Virtual Drives", "Physical Drives", "BBU_Info"])
    c.expect("report: drives by enclosure and slot", [p.get("EID:Slt") for p in d.get("PD LIST", [])],
             ["8:1", "8:3", "8:4", "8:5", "9:0", "9:2"])
    c.expect("report: one success row", status.get("Detailed Status"), None)

    # Strip-size codes: 0 is 512 bytes, 8 is 128 KB.
    for code, text in ((0, "512Bytes"), (8, "128 KB")):
        _, _, d = report(with_profile(infoBytes={"1512": "%02x" % code, "1513": "%02x" % code}))
        caps = d.get("Capabilities", {})
        c.expect("strip code %d" % code, (caps.get("Min Strip Size"), caps.get("Max Strip Size")), (text, text))

    # VDs per array: a controller that gives 0 allows 16.
    for byte, count in (("00", 16), ("01", 1), ("ff", 255)):
        _, _, d = report(with_profile(infoBytes={"1928": byte}))
        c.expect("VDs per array of byte %s" % byte, d.get("Capabilities", {}).get("Max VD per array"), count)

    # Dual-image information: the image tables inside "Version", no pending-images section.
    _, status, d = report(with_profile(infoBytes={"2045": "08"}, components=[{"name": "APP ", "version": "5.2"}]))
    c.expect("dual images: tables in Version", (d.get("Version", {}).get("Active Firmware"),
                                                "Pending Images in Flash" in d, status.get("Status")),
             ({"FW Version": "5.2"}, False, "Success"))

    # A foreign configuration: its summary between the sections and the tables.
    state = fx.three_controllers()
    c0 = state["controllers"][0]
    c0["drives"] += [sh.drive(6, 6, enclosure=8), sh.drive(7, 7, enclosure=8)]
    c0["foreignConfigs"] = [sh.foreign_config(arrays=[sh.array(0, [6, 7])],
                                              logical_drives=[sh.logical_drive(0, 0, name="moved")])]
    c0["profile"]["capabilities"] += ["supportEnhancedForeignImport"]
    r, status, d = report(state)
    keys = list(d)
    c.expect("foreign: summary after the sections", keys[keys.index("Security Protocol properties") + 1:][:3],
             ["FOREIGN CONFIGURATION", "Total foreign Drive Groups", "Drive Groups"])
    c.expect("foreign: report status", (r.code, status.get("Status"), status.get("Description")), (0, "Success", "None"))

    _, _, d = report(fx.three_controllers(3))
    c.expect("OEM wording: drive operations title", ("Supported Drive Operations" in d, "Supported PD Operations" in d),
             (True, False))
    c.expect("OEM wording: no battery table", "BBU_Info" in d, False)


def security_check():
    # (name, securityPages, fault rules, expected section or None when it is left out)
    def pages(**changes):
        p = dict(SECURITY_PAGES)
        p.update(changes)
        return p

    full = {"Security Protocol": "SPDM-1.00.00", "Slot Group count": 2, "Slot count": 8,
            "Number of Measurement Algorithm Records": 1,
            "Measurement Algorithms": [{"ID": 0, "Specification": "DMTF", "Algorithm": "TPM_ALG_SHA_256, TPM_ALG_SHA_384"}],
            "Number of Certificate algorithm records": 2,
            "Certificate Algorithms": [
                {"SlotGroup No": 0, "Base Algorithm": "TPM_ALG_RSASSA_2048, TPM_ALG_ECDSA_ECC_NIST_P256",
                 "Hash Algorithm": "TPM_ALG_SHA_256, TPM_ALG_SHA_384"},
                {"SlotGroup No": 1, "Base Algorithm": "Unknown", "Hash Algorithm": "Unknown"}]}
    cases = [
        ("SPDM with its version", pages(), [], full),
        # Both flags: SPDM wins; CERBERUS alone carries no versions.
        ("both flags", pages(protocolFlags=6), [], dict(full)),
        ("CERBERUS", pages(protocolFlags=2), [], dict(full, **{"Security Protocol": "CERBERUS"})),
        # Counts beyond the bytes read: only what the pages hold is listed.
        ("counts beyond the pages", pages(measurementCount=5, versionCount=4, spdmVersions=[0x1200, 0x1100]), [],
         dict(full, **{"Security Protocol": "SPDM-1.02.00", "Number of Measurement Algorithm Records": 5})),
        ("no records", pages(certificateAlgorithms=[], measurementAlgorithms=[]), [],
         dict(full, **{"Number of Measurement Algorithm Records": 0, "Measurement Algorithms": [],
                       "Number of Certificate algorithm records": 0, "Certificate Algorithms": []})),
        # Page 49 failing leaves the section out.
        ("first page refused", pages(), [sh.fault(sh.DCMD, status=3, opcode=MFG_EXT_PAGE, count=1)], None),
    ]
    for name, sec, faults, want in cases:
        state = with_profile(infoBytes={"2123": "40"}, securityPages=sec)
        state["faults"] = faults
        r, status, d = report(state)
        got = d.get("Security Protocol properties")
        c.expect("security, %s" % name, got, want)
        c.expect("security, %s: status" % name, status.get("Status"), "Success" if want else "Failure")
        if want is None:
            c.expect("security, %s: row" % name, [x.get("ErrMsg") for x in status.get("Detailed Status", [])],
                     ["invalid arguments "])
            c.expect("security, %s: exit" % name, r.code != 0, True)


def failure_check():
    # Two failing sections: one row, the later one; the run fails although the last step passed.
    state = fx.three_controllers()
    state["faults"] = [sh.fault(sh.DCMD, status=3, opcode=MFC_MFG_GET),
                       sh.fault(sh.DCMD, status=4, opcode=BBU_PROPERTIES)]
    r, status, d = report(state)
    c.expect("two failures: status", status.get("Status"), "Failure")
    c.expect("two failures: the later row only", [x.get("ErrCd") for x in status.get("Detailed Status", [])], [4])
    c.expect("two failures: exit non-zero", r.code != 0, True)
    c.expect("two failures: later tables shown", "PD LIST" in d, True)
    t = fx.run("/c0 show all", state)
    c.expect("two failures: text exit agrees", t.code, r.code)

    # An early section failing alone still fails the run, though every later step succeeds.
    state = fx.three_controllers()
    state["faults"] = [sh.fault(sh.DCMD, status=3, opcode=MFC_MFG_GET)]
    r, status, d = report(state)
    c.expect("early failure: status and exit", (status.get("Status"), r.code), ("Failure", 3))
    c.expect("early failure: section kept", "Basics" in d, True)

    state = fx.three_controllers()
    state["faults"] = [sh.fault(sh.DCMD, status=3, opcode=sh.CTRL_GET_INFO, ctrl=0, count=99)]
    r, status, d = report(state)
    c.expect("no controller info: stops", (status.get("Status"), d), ("Failure", {}))


def all_controllers_check():
    # Four controllers in one document; a fault on one controller's section fails only that one.
    state = fx.three_controllers()
    state["controllers"].append(sh.controller(3, bus=0x90))
    state["faults"] = [sh.fault(sh.DCMD, status=3, opcode=MFC_MFG_GET, ctrl=2)]
    r = fx.run("/call show all J", state)
    doc = c.document(r)
    statuses = [a.get("Command Status", {}).get("Status") for a in doc.get("Controllers", [])]
    c.expect("/call: four reports, one failed", statuses, ["Success", "Success", "Failure", "Success"])
    c.expect("/call: exit non-zero", r.code != 0, True)


def trace_check():
    # The table phase reads from the model the sections already read: the drive lists, the VD list
    # and the whole configuration are fetched once by the report, once more by the controller check's
    # model refresh.
    r = fx.run("/c0 show all J", fx.three_controllers())
    kinds = (" opcode=0x02010000 ", " opcode=0x02010100 ", " opcode=0x03010000 ", " len=1120 ")
    counts = collections.Counter(line for line in r.trace if any(k in line for k in kinds))
    c.expect("trace: configuration and drive lists read once by the report", {k: v for k, v in counts.items() if v > 2},
             {})


class Golden(e2ecase.Case):
    def test_golden(self):
        golden_check()


class Sections(e2ecase.Case):
    def test_sections(self):
        sections_check()


class Security(e2ecase.Case):
    def test_security(self):
        security_check()


class Failure(e2ecase.Case):
    def test_failure(self):
        failure_check()


class AllControllers(e2ecase.Case):
    def test_all_controllers(self):
        all_controllers_check()


class Trace(e2ecase.Case):
    def test_trace(self):
        trace_check()


if __name__ == "__main__":
    e2ecase.main()
