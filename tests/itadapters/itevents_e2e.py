"""End-to-end: the simulated driver's event sources under the real binary: the events and the
firmware-log entry an adapter reset logs, and a fault rule that takes a device away at a reset."""

import json

import e2ecase

import it_e2e as base
from itdrive_e2e import device, man_page7
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

DISCOVERY, SAS_TOPOLOGY_LIST = 0x16, 0x1C


def topology_host(faults=()):
    host = base.driver_host(faults=faults)
    adapter = host["adapters"][0]
    adapter["pages"].append(man_page7())
    adapter["topology"] = {
        "enclosures": [{"handle": 1, "logicalId": 0x500A0000000000F0, "flags": 1, "sepHandle": 0x0A,
                        "numSlots": 12}],
        "devices": [device(0x0A, "sep", 0x500A0000000000FE, 1, 12), device(0x0B, "sas", 0x5000C50000000001, 1, 0),
                    device(0x0C, "sata", 0x5000C50000000002, 1, 1)]}
    adapter["firmwareLog"] = {"changeable": True, "entries": []}
    return host


def event_data(event):
    return bytes.fromhex(event.get("data", ""))


class DriverEvents(base.HostCase):
    def adapter_after(self, h):
        with open(h.driver) as f:
            return json.load(f)["adapters"][0]

    def test_a_reset_logs_a_discovery_of_every_device_and_the_firmwares_start(self):
        h = self.host(topology_host())
        result = h.run("/c2", "restart", "J")
        self.assertEqual(0, result.code, result.stdout + result.stderr)
        adapter = self.adapter_after(h)
        events = adapter["events"]
        self.assertEqual([DISCOVERY, SAS_TOPOLOGY_LIST, DISCOVERY], [e["type"] for e in events])
        self.assertEqual(list(range(1, 4)), [e["seq"] for e in events])
        started, listed, completed = (event_data(e) for e in events)
        self.assertEqual((1, 2), (started[1], completed[1]))
        # One phy entry per device of enclosure 1, each "target added".
        self.assertEqual(1, int.from_bytes(listed[0:2], "little"))
        self.assertEqual(3, listed[8])
        entries = [listed[12 + 4 * k:16 + 4 * k] for k in range(3)]
        self.assertEqual([0x0A, 0x0B, 0x0C], [int.from_bytes(e[0:2], "little") for e in entries])
        self.assertEqual([1, 1, 1], [e[3] & 0x0F for e in entries])
        log = adapter["firmwareLog"]["entries"]
        self.assertEqual([1], [e["code"] for e in log])
        self.assertEqual(bytes.fromhex("e600811e5040811e"), bytes.fromhex(log[0]["data"]))

    def test_a_device_removed_by_a_fault_rule_leaves_the_topology_before_the_reset_lists_the_rest(self):
        rule = {"mutation": "removeDevice", "handle": 0x0C, "request": "reset"}
        for management in (True, False):
            with self.subTest(management=management):
                driver = topology_host(faults=[rule])
                driver["driver"]["managementRoad"] = management
                h = self.host(driver)
                result = h.run("/c2", "restart", "J")
                self.assertEqual(0, result.code, result.stdout + result.stderr)
                self.assertEqual("Success", base.status_of(result)["Status"])
                adapter = self.adapter_after(h)
                self.assertEqual([0x0A, 0x0B], [d["handle"] for d in adapter["topology"]["devices"]])
                events = adapter["events"]
                self.assertEqual([SAS_TOPOLOGY_LIST, DISCOVERY, SAS_TOPOLOGY_LIST, DISCOVERY],
                                 [e["type"] for e in events])
                removal, listed = event_data(events[0]), event_data(events[2])
                self.assertEqual((1, 0x0C, 2), (removal[8], int.from_bytes(removal[12:14], "little"),
                                                removal[15] & 0x0F))
                self.assertEqual(2, listed[8])
                # The rule applied once: the next reset lists the same two devices.
                again = h.run("/c2", "restart", "J")
                self.assertEqual(0, again.code, again.stdout + again.stderr)
                events = self.adapter_after(h)["events"]
                self.assertEqual(7, len(events))
                self.assertEqual(2, event_data(events[5])[8])

if __name__ == "__main__":
    e2ecase.main()
