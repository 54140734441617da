"""End-to-end: the SAS domain of an IR3 adapter through the real binary. A drive's connected port
comes from the library's SMP walk of the topology; an enclosure's position or chassis slot from
SAS enclosure page 0 when manufacturing page 7 names the controller's connectors."""

import os
import sys

import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ir3_e2e as ir3  # noqa: E402
from it_e2e import page  # noqa: E402

EXPANDER = 0x500A000000000001


def mfg_page7(receptacles=(1, 2)):
    """Manufacturing page 7: one connector per entry, "C0", "C1", ... on the given receptacles."""
    p = bytearray(40 + 28 * len(receptacles))
    p[1], p[2], p[3] = len(p) // 4, 7, 9
    p[32] = len(receptacles)
    for i, receptacle in enumerate(receptacles):
        p[40 + 28 * i:42 + 28 * i] = b"C%d" % i
        p[57 + 28 * i] = receptacle
    return bytes(p)


def domain_host(enclosure=None):
    """The IR3 adapter's drives 0x0B-0x0D behind an expander on controller phy 3, drive 0x0E on
    phy 0; the enclosure's processor hangs off the expander, whose connector is "C1"."""
    d = ir3.two_adapter_host(drives=4)
    a = d["adapters"][-1]
    t = a["topology"]
    t["devices"].insert(0, {"handle": 0x09, "kind": "expander", "sasAddress": EXPANDER, "parent": 0, "phy": 3,
                            "attachedPhy": 0, "numPhys": 8, "enclosure": 1, "connector": "C1"})
    for dev in t["devices"]:
        if dev["kind"] == "sep":
            dev["parent"] = 0x09
        elif dev["kind"] == "sas":
            slot = dev["slot"]
            dev.update({"parent": 0x09, "phy": 1 + slot} if slot < 3 else {"parent": 0, "phy": 0})
    t["enclosures"][0].update(enclosure or {})
    a["pages"].append(page(9, 7, mfg_page7()))
    return d


class SasDomain(ir3.Ir3Case):
    def test_connected_port_of_drives_behind_the_expander_and_direct(self):
        h = self.host(domain_host())
        for path, port in (("/c3/e0/s0", "3 "), ("/c3/e0/s2", "3 "), ("/c3/e0/s3", "0 ")):
            with self.subTest(path):
                result = h.run(path, "show", "all", "J")
                self.assertEqual(0, result.code, result.stdout + result.stderr)
                data = result.json()["Controllers"][0]["Response Data"]
                policies = data["Drive %s - Detailed Information" % path]["Drive %s Policies/Settings" % path]
                self.assertEqual(port, policies["Connected Port Number"])
                # The walk asks the expander for its phys and each phy's attachment.
                self.assertTrue(any("function=0x1a" in line for line in result.trace), result.trace)

    def test_enclosure_position_or_chassis_slot(self):
        cases = (
            ("level of an enclosure the IOC manages", {"flags": 1, "level": 3}, "Position", "3"),
            ("chassis slot", {"flags": 0x21, "level": 3, "chassisSlot": 5}, "Chassis slot ID", "5"),
        )
        for name, enclosure, key, value in cases:
            with self.subTest(name):
                result = self.host(domain_host(enclosure)).run("/c3/e0", "show", "all", "J")
                self.assertEqual(0, result.code, result.stdout + result.stderr)
                info = result.json()["Controllers"][0]["Response Data"]["Enclosure /c3/e0 "]["Information"]
                self.assertEqual(value, info[key])


if __name__ == "__main__":
    e2ecase.main()
