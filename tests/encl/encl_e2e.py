"""Enclosure commands through the real binary on the enclosure fixture host (fixture.py).

JSON answers are parsed with Python's json module; text and JSON goldens are in golden/
(UPDATE_GOLDEN=1 rewrites them).

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""
import json
import os
import re

import e2ecase

import simhost as sh

import fixture

HERE = os.path.dirname(os.path.abspath(__file__))
SCSI_PACKET = "6.0"
SMP_PACKET = "6.5"


def masked(text):
    text = re.sub(r"(?m)^Operating system = .*$", "Operating system = -", text)
    return re.sub(r'"Operating system" : "[^"]*"', '"Operating system" : "-"', text)


def answer(r):
    """The controller's entry of a J run, whose stdout must be one JSON document; the run must
    be clean under the sanitizers."""
    assert "Sanitizer" not in r.stderr and "runtime error" not in r.stderr, r.stderr[-2000:]
    return json.loads(r.stdout)["Controllers"][0]


def data(r):
    return answer(r).get("Response Data", {})


def status_rows(r):
    return answer(r)["Command Status"].get("Detailed Status", [])


def smp_requests(r):
    """(expander address, SMP function, port) of every SMP request, in order."""
    return [(int(p["sas"], 16), int(p["fn"], 16), int(p["port"])) for p in r.packets() if p["packet"] == SMP_PACKET]


def ses(types):
    return {"ses": {"types": types}}


# Element words: byte 0 the status code, bytes 1-3 the type-specific fields.
OK = 0x01000000
STATUS_TYPES = [
    sh.ses_type(0x01, 12, [OK, OK, OK, 0x05000000], names=["Slot %d" % i for i in range(12)], overall="Slots"),
    sh.ses_type(0x02, 2, [OK, 0x01000003]),
    sh.ses_type(0x03, 4, [0x01000004, 0x01000007, 0x01000002, 0x09000001]),
    sh.ses_type(0x04, 1, [0x01002D00]),
    sh.ses_type(0x06, 1, [0x01000042]),
    sh.ses_type(0x07, 1, [0x01000100]),
    sh.ses_type(0x12, 2, [0x010204B0, 0x0100FF38]),
    sh.ses_type(0x19, 2, names=["C10", "C9"]),
]


class Goldens(e2ecase.Case):
    """/c0/eall show, /c0/e8 show all and /c0/e21 show all in both editions, text and JSON."""

    def test_goldens(self):
        for program, oem in (("ravcli", 0), ("valtcli", 2)):
            state = fixture.host(oem)
            for words in ("/c0/eall show", "/c0/e8 show all", "/c0/e21 show all"):
                t = sh.run(words.split(), state=state, program=program)
                j = sh.run(words.split() + ["J"], state=state, program=program)
                doc = answer(j)
                self.assertEqual(t.code, j.code, words)
                self.assertEqual(j.code != 0, doc["Command Status"]["Status"] == "Failure", words)
                name = "%s_%s" % (program, words.replace("/", "").replace(" ", "_"))
                sh.compare_golden(self, os.path.join(HERE, "golden", name + ".txt"), masked(t.stdout))
                sh.compare_golden(self, os.path.join(HERE, "golden", name + ".json"),
                                  masked(json.dumps(doc, indent=1)) + "\n")


class Summary(e2ecase.Case):
    def test_port_texts_and_backplane_columns(self):
        rows = {row["EID"]: row for row in data(sh.run(["/c0/eall", "show", "J"], state=fixture.host()))["Properties"]}
        # Enclosure 10 is the second path of 8: listed once.
        self.assertEqual(sorted(rows), [8, 11, 20, 21])
        ports = {eid: row["Port#"] for eid, row in rows.items()}
        # Two paths joined by connector number (C9 before C10); one port over two connectors.
        self.assertEqual(ports, {8: "Multipath", 11: "C10 x4", 20: "C9 x4 & C10 x4", 21: "C1 & C2 x2"})
        self.assertEqual((rows[20]["Slots"], rows[20]["SlotBP"]), (8, 4))  # kind A: bays, then slots
        self.assertEqual(rows[21]["Slots"], 6)
        self.assertNotIn("SlotBP", rows[21])
        for eid in (20, 21):
            self.assertNotIn("ProdID", rows[eid])
        self.assertEqual((rows[8]["ProdID"], rows[8]["VendorSpecific"]), ("VirtualSES", "SES-A"))

    def test_eight_phys_or_fewer_are_internal(self):
        rows = data(sh.run(["/c0/eall", "show", "J"], state=fixture.host(many_phys=False)))["Properties"]
        self.assertEqual({row["EID"]: row["Port#"] for row in rows if row["EID"] != 8},
                         {11: "Internal", 20: "Internal", 21: "Internal"})

    def test_a_missing_enclosure_fails_in_its_row(self):
        r = sh.run(["/c0/e8,9", "show", "J"], state=fixture.host())
        self.assertNotEqual(r.code, 0)
        self.assertEqual([row["EID"] for row in data(r)["Properties"]], [8])
        self.assertEqual(status_rows(r), [{"Ctrl": 0, "EID": 9, "Status": "Failed", "ErrCd": 255,
                                           "ErrMsg": "Enclosure not found"}])
        self.assertIn("EID=Enclosure Device ID", sh.run(["/c0/e8,9", "show"], state=fixture.host()).stdout)

    def test_no_enclosures(self):
        r = sh.run(["/c0/eall", "show", "J"], state=sh.host(sh.controller(0)))
        self.assertEqual(r.code, 0)
        self.assertEqual(answer(r)["Command Status"]["Description"], "No Enclosure Found!")

    def test_controller_summary_lists_the_enclosures(self):
        d = data(sh.run(["/c0", "show", "J"], state=fixture.host()))
        self.assertEqual(d["Enclosures"], 4)
        self.assertEqual([row["EID"] for row in d["Enclosure LIST"]], [8, 11, 20, 21])


class Properties(e2ecase.Case):
    def show_all(self, c, eid):
        return data(sh.run(["/c0/e%d" % eid, "show", "all", "J"], state=sh.host(c)))["Enclosure /c0/e%d " % eid]

    def test_kind_a_backplane(self):
        block = self.show_all(fixture.controller(), 20)
        self.assertEqual(block["Information"], {
            "Device ID": 20, "Position": "3", "Port Number": "C9 x4 & C10 x4", "Box": 3, "Location": "INTERNAL",
            "Enclosure Type": "Smart Carrier", "Status": "OK", "Partner Device ID": "Unavailable",
            "Device Type": "Expander", "EnclLogicalID": "0x50000000000020FF"})
        self.assertEqual(block["Inquiry Data"], {"Name": "SmartBP"})
        self.assertEqual([row["SAS address"] for row in block["EnclSasAddress"]],
                         ["0x50000000000020FF", "0x50000000000021FF"])

    def test_paths_sgpio_and_chassis_slot(self):
        c = fixture.controller()
        c["enclosures"] += [sh.enclosure(40, sasAddress=0x1122334455667788, connector=255, type=3, pathCount=3,
                                         sasAddress2=0x99, logicalId=0x0102030405060708, position=7),
                            sh.enclosure(41, connector=0, subtype=2, pathCount=0, position=9)]
        sgpio = self.show_all(c, 40)
        info = sgpio["Information"]
        self.assertEqual((info["Connector Name"], info["Enclosure Type"], info["Device Type"]),
                         ("N/A", "SGPIO", "Backplane"))
        # The logical identifier most significant byte first; two path rows for a path count of 3.
        self.assertEqual(info["EnclLogicalID"], "0x0102030405060708")
        self.assertEqual([row["Index"] for row in sgpio["EnclSasAddress"]], [0, 1])
        self.assertEqual(sgpio["Properties"][0]["Port#"], "-")
        chassis = self.show_all(c, 41)
        self.assertEqual(chassis["Information"]["Chassis slot ID"], "9")
        self.assertNotIn("Position", chassis["Information"])
        self.assertNotIn("Connector Name", chassis["Information"])
        self.assertNotIn("EnclSasAddress", chassis)

    def test_without_enumeration(self):
        c = fixture.controller()
        c["profile"]["capabilities"].remove("supportEnclosureEnumeration")
        block = self.show_all(c, 8)
        self.assertEqual((block["Information"]["Position"], block["Information"]["Connector Name"]),
                         ("Unavailable", "Unavailable"))
        self.assertEqual(block["Properties"][0]["Port#"], "Unavailable")


class Status(e2ecase.Case):
    def run_status(self, extended=False, types=STATUS_TYPES, oem=0, program="ravcli"):
        words = ["/c0/e8", "show", "status"] + (["extended"] if extended else []) + ["J"]
        return sh.run(words, state=fixture.host(oem, ses=ses(types)), program=program)

    def test_basic_report(self):
        r = self.run_status()
        self.assertEqual(r.code, 0)
        report = data(r)["Enclosure /c0/e8 "]
        self.assertEqual(report["Slot Info"][3], {"Slot": 3, "Status": "Missing"})
        # Power supply 1 and cooling element 0 are found at their offsets in page 02h.
        self.assertEqual(report["Power Supply Info"], [{"Power Supply": 0, "State": "OK", "Status": "OK"},
                                                       {"Power Supply": 1, "State": "AC Failed", "Status": "OK"}])
        self.assertEqual(report["Fan Info"], [{"Fan": 0, "Fan Speed": "Medium Speed", "Status": "OK"},
                                              {"Fan": 1, "Fan Speed": "High Speed", "Status": "OK"},
                                              {"Fan": 2, "Status": "OK"},
                                              {"Fan": 3, "Fan Speed": "Low Speed", "Status": "INVALID STATUS VALUE"}])
        self.assertEqual(report["Temperature Sensor Info"], [{"Temperature Sensor": 0, "Temperature": 25,
                                                              "Status": "OK"}])
        self.assertEqual(report["Alarm Info"], [{"Alarm": 0, "Status": "OK",
                                                 "State": "Critical Sound if Alarm Not Muted"}])
        self.assertEqual(report["SIM Info"], [{"SIM Module": 0, "Status": "OK", "Report Set": "Yes"}])
        text = sh.run(["/c0/e8", "show", "status"], state=fixture.host(ses=ses(STATUS_TYPES))).stdout
        self.assertIn("\nTemperature=Temperature in Degree Celsius\n", text)
        cdbs = [p for p in r.packets() if p["packet"] == SCSI_PACKET]
        self.assertTrue(cdbs and all(p["dev"] == "8" for p in cdbs))

    def test_extended_report(self):
        report = data(self.run_status(extended=True))["Enclosure /c0/e8 "]
        self.assertEqual(list(report), ["Voltage Sensor Info", "Power Supply Info", "Fan Info",
                                        "Temperature Sensor Info", "Alarm Info", "SES Ctrl Elec Info"])
        self.assertEqual(report["Voltage Sensor Info"],
                         [{"Voltage Sensor": 0, "State": "Crit Over", "Status": "OK", "Voltage(in mV)": 12000},
                          {"Voltage Sensor": 1, "Status": "OK", "Voltage (in mV)": -2000}])
        self.assertEqual(report["Power Supply Info"][0], {"Power Supply": 0, "Status": "OK"})
        self.assertEqual(report["Alarm Info"], [{"Alarm ": 0, "Status": "OK"}])

    def test_oem_id_2_refuses_status(self):
        r = self.run_status(oem=2, program="valtcli")
        self.assertNotEqual(r.code, 0)
        self.assertEqual(answer(r)["Command Status"]["Description"], "Unsupported command")

    def test_a_record_too_large_for_the_page_is_a_failure_row(self):
        for extended in (False, True):
            r = self.run_status(extended, types=[sh.ses_type(0x02, 255), sh.ses_type(0x01, 12)])
            self.assertNotEqual(r.code, 0)
            self.assertEqual([(row["EID"], row["Status"]) for row in status_rows(r)], [(8, "Failed")])
            self.assertNotIn("Enclosure /c0/e8 ", data(r))

    def test_headers_beyond_the_bytes_read_are_absent(self):
        # A descriptor length below 36 leaves no usable headers: nothing to report.
        state = fixture.host(ses={"ses": {"types": STATUS_TYPES, "descriptorLength": 20}})
        r = sh.run(["/c0/e8", "show", "status", "J"], state=state)
        self.assertNotEqual(r.code, 0)
        self.assertEqual(status_rows(r)[0]["ErrMsg"], "Could not retrieve Extended enclosure status.")

    def test_enclosure_without_connector_and_large_device_id(self):
        c = fixture.controller()
        c["enclosures"].append(sh.enclosure(300, sasAddress=0x5000000000300000, connector=0, position=5))
        c["enclosures"].append(sh.enclosure(30, sasAddress=0x5000000000030000, connector=255, position=6))
        r = sh.run(["/c0/e30,300", "show", "status", "J"], state=sh.host(c))
        self.assertNotEqual(r.code, 0)
        rows = status_rows(r)
        self.assertEqual([(row["EID"], row["ErrMsg"]) for row in rows],
                         [(30, "Invalid command for requested device type")])
        self.assertTrue(answer(r)["Command Status"]["Description"].startswith(
            "Receive Diagnostic for page code 1 failed!!! Encl Dev Id 300"))
        # Enclosure 300 would be addressed as 44 by an 8-bit target id: nothing is sent.
        self.assertEqual([p for p in r.packets() if p["packet"] == SCSI_PACKET], [])


class ElementDescriptors(e2ecase.Case):
    """Connector names of page 07h, read for a kind-B backplane under the OEM wording."""

    def port_of(self, names):
        types = [sh.ses_type(0x01, 3, names=["Bay 0", "Bay 1", "Bay 2"], overall="Bays"),
                 sh.ses_type(0x02, 1, names=["Power"])]
        if names is not None:
            types.append(sh.ses_type(0x19, len(names), names=names, overall="Connectors"))
        c = fixture.controller(3)
        c["enclosures"][4].update(ses(types))
        rows = data(sh.run(["/c0/e21", "show", "J"], state=sh.host(c)))["Properties"]
        return rows[0]["Port#"]

    def test_names(self):
        cases = [(["C0", "C0"], "C0"),
                 (["A", "", "B"], "A & B"),
                 (["A", "B", "A"], "A & B & A"),
                 (None, "")]
        for names, want in cases:
            self.assertEqual(self.port_of(names), want, names)


class PhyErrorCounters(e2ecase.Case):
    def test_counters_and_the_walk(self):
        r = sh.run(["/c0/eall", "show", "phyerrorcounters", "J"], state=fixture.host())
        rows = data(r)["Detailed Status"]
        counters = {(row["EID"], row["PNO"]): row for row in rows}
        self.assertEqual(counters[(8, 4)], {"EID": 8, "PNO": 4, "InDwdCnt": 1, "RnDiErCnt": 2, "LsDwSyCnt": 3,
                                            "PRstPrbCnt": 4})
        self.assertEqual(counters[(11, 1)]["PRstPrbCnt"], 8)
        # Both device ids of the enclosure on two paths; 24 phys each on A and B, 12 on C.
        self.assertEqual(sorted({row["EID"] for row in rows}), [8, 10, 11])
        self.assertEqual(len(rows), 24 + 24 + 12)
        # Backplanes carry no SES device on an expander: their rows fail.
        self.assertEqual([(row["EID"], row["ErrMsg"]) for row in status_rows(r)],
                         [(20, "Failed to get Enclosure Phy Information"),
                          (21, "Failed to get Enclosure Phy Information")])
        walk = [(a, f) for a, f, _ in smp_requests(r) if f in (0x00, 0x10)]
        general = [a for a, f in walk if f == 0x00]
        # The wide port to A is one node: A is asked for its phys once.
        self.assertEqual(general, [fixture.EXP_A, fixture.EXP_B, fixture.EXP_C, fixture.EXP_D])
        discovered = [a for a, f in walk if f == 0x10]
        self.assertEqual(discovered.count(fixture.EXP_A), 20)  # not the four phys towards the controller
        self.assertEqual(discovered.count(fixture.EXP_C), 12)  # its phy towards A too, without adding A again
        # Depth first: the cascade under A before B.
        order = [a for i, a in enumerate(discovered) if i == 0 or discovered[i - 1] != a]
        self.assertEqual(order, [fixture.EXP_A, fixture.EXP_C, fixture.EXP_D, fixture.EXP_B])

    def test_zoning_asks_through_the_expanders_port(self):
        for port_support in (True, False):
            c = fixture.controller()
            c["expanders"][0].update({"zoning": 1, "smpPorts": [0]})
            if port_support:
                c["profile"]["capabilities"].append("supportSmpPassthruWithPortNumber")
            r = sh.run(["/c0/e8", "show", "phyerrorcounters", "J"], state=sh.host(c))
            logs = [(a, p) for a, f, p in smp_requests(r) if f == 0x11]
            if port_support:
                self.assertEqual(r.code, 0)
                self.assertEqual(set(logs), {(fixture.EXP_A, 0)})
                self.assertEqual(len(data(r)["Detailed Status"]), 24)
            else:
                self.assertNotEqual(r.code, 0)
                self.assertEqual(set(logs), {(fixture.EXP_A, 0xFF)})
                self.assertEqual(len(status_rows(r)), 24)

    def test_an_ses_enclosure_without_connector_is_accepted(self):
        c = fixture.controller()
        c["enclosures"][0]["connector"] = 255
        counters = sh.run(["/c0/e8", "show", "phyerrorcounters", "J"], state=sh.host(c))
        self.assertEqual(counters.code, 0)
        self.assertEqual(len(data(counters)["Detailed Status"]), 24)
        status = sh.run(["/c0/e8", "show", "status", "J"], state=sh.host(c))
        self.assertEqual(status_rows(status)[0]["ErrMsg"], "Invalid command for requested device type")

    def test_a_full_expander_table_ends_the_walk(self):
        # 130 expanders cascaded under C: two more than the walk holds.
        c = fixture.controller()
        chain = 0x5100000000000000
        c["expanders"][2]["links"].append(sh.sas_link(9, chain, 0))
        for i in range(130):
            links = [sh.sas_link(0, fixture.EXP_C if i == 0 else chain + i - 1, 9 if i == 0 else 1)]
            if i + 1 < 130:
                links.append(sh.sas_link(1, chain + i + 1, 0))
            c["expanders"].append(sh.expander(chain + i, 4, links))
        r = sh.run(["/c0/e8", "show", "phyerrorcounters", "J"], state=sh.host(c))
        self.assertNotEqual(r.code, 0)
        self.assertEqual(status_rows(r)[0]["ErrMsg"], "SAS topology has more expanders than the walk can hold")

    def test_an_attached_phy_outside_the_expander_ends_the_walk(self):
        c = fixture.controller()
        c["profile"]["phys"][0]["attachedPhy"] = 30
        r = sh.run(["/c0/e8", "show", "phyerrorcounters", "J"], state=sh.host(c))
        self.assertNotEqual(r.code, 0)
        self.assertEqual(answer(r)["Command Status"]["Description"], "Failed to retrieve Phy Error Counters ")
        self.assertEqual(status_rows(r)[0]["ErrMsg"], "Attached phy identifier out of range of the expander")


if __name__ == "__main__":
    e2ecase.main()
