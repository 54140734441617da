"""Answers of a fresh built-in host that a controller could give, through the real binary: SATA
drives that link at 6 Gb/s on either controller road, phy error counters that belong to the phy,
empty enclosure slots that report nothing installed, a battery whose charge adds up and a learn
cycle that discharges and recharges it, and connector names for the NVMe drives and for /c1's
enclosure and drives."""

import time

import e2ecase
from builtin_records_e2e import BuiltinCase
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False


def section(obj, name):
    """The first member `name` of the answer's objects, nested ones walked; [] when none."""
    if not isinstance(obj, dict):
        return []
    if name in obj:
        return obj[name]
    for value in obj.values():
        found = section(value, name)
        if found:
            return found
    return []


def table(answer, name, key):
    """The rows of one json table of the answer, by their `key` member."""
    return {row[key]: row for row in section(answer, name)}


class SataLinks(BuiltinCase):
    # (drive, its Device Speed and Link Speed): SAS, SATA behind the expanders, NVMe.
    DRIVES = [
        ("/c0/e252/s0", "12.0Gb/s"),
        ("/c0/e252/s6", "6.0Gb/s"),
        ("/c0/e252/s8", "6.0Gb/s"),
        ("/c0/e252/s9", "6.0Gb/s"),
        ("/c0/e252/s10", "16.0GT/s"),
        ("/c2/e0/s0", "12.0Gb/s"),
        ("/c2/e0/s4", "6.0Gb/s"),
        ("/c2/e0/s5", "6.0Gb/s"),
    ]

    def test_a_sata_drive_links_at_6_gbps_at_most(self):
        for drive, speed in self.DRIVES:
            with self.subTest(drive):
                rows, _ = self.members(drive + " show all")
                self.expect(drive, (rows.get("Device Speed"), rows.get("Link Speed")), (speed, speed))


class PhyCounters(BuiltinCase):
    def test_each_phy_counts_its_own_errors(self):
        r = self.run_words("/c0/pall show all")
        self.expect("status", self.outcome(r)[0], "Success")
        counters = table(self.answer(r), "Phy Error Counters", "Phy_No")
        got = {phy: (row["Invld_Dwrd_Cnt"], row["Dis_Prt_Err_Cnt"], row["Ls_Dwrd_Syn_Cnt"], row["Phy_Rst_Prbl_Cnt"])
               for phy, row in counters.items()}
        # Phys 1 and 6 (to the expanders) saw a few errors; the others, linked or free, none.
        want = {phy: (0, 0, 0, 0) for phy in range(16)}
        want[1], want[6] = (4, 2, 0, 0), (0, 0, 1, 1)
        self.expect("counters", got, want)

    def test_counters_are_whole_words_of_the_phy(self):
        # Counts past a byte on the last phy: the page carries them as 32-bit numbers.
        def counts(state):
            phy = state["controllers"][0]["profile"]["phys"][15]
            phy.update(invalidDwords=70000, disparity=256, lossOfSync=3, resetProblems=0x10000)

        self.run_words("/c0 show")
        self.edit_state(counts)
        counters = table(self.answer(self.run_words("/c0/p15 show all")), "Phy Error Counters", "Phy_No")
        row = counters.get(15, {})
        self.expect("phy 15", [row.get(k) for k in ("Invld_Dwrd_Cnt", "Dis_Prt_Err_Cnt", "Ls_Dwrd_Syn_Cnt",
                                                     "Phy_Rst_Prbl_Cnt")], [70000, 256, 3, 0x10000])


class EmptySlots(BuiltinCase):
    def test_an_empty_slot_reports_nothing_installed(self):
        for enclosure, slots, filled in (("/c0/e252", 16, 14), ("/c0/e251", 24, 24)):
            with self.subTest(enclosure):
                r = self.run_words(enclosure + " show status")
                self.expect("status", self.outcome(r)[0], "Success")
                got = [row["Status"] for row in section(self.answer(r), "Slot Info")]
                self.expect("slots", got, ["OK"] * filled + ["Missing"] * (slots - filled))

    def test_a_pulled_drive_leaves_its_slot_empty(self):
        self.run_words("/c0 show")
        self.edit_state(lambda state: state["controllers"][0]["drives"].pop(
            next(i for i, d in enumerate(state["controllers"][0]["drives"]) if d["deviceId"] == 5)))
        r = self.run_words("/c0/e252 show status")
        got = [row["Status"] for row in section(self.answer(r), "Slot Info")]
        self.expect("slot 5 empty", [i for i, status in enumerate(got) if status != "OK"], [5, 14, 15])


class Battery(BuiltinCase):
    LEARN_SECONDS = 1800  # the default duration of a learn cycle

    def report(self):
        """The rows of `show all` by label (the first of a label), the capacity table's apart."""
        r = self.run_words("/c0/bbu show all")
        self.expect("status", self.outcome(r)[0], "Success")
        rows, capacity = {}, {}
        for name, section in self.answer(r)["Response Data"].items():
            for row in section if isinstance(section, list) else []:
                if isinstance(row, dict) and "Property" in row:
                    (capacity if name == "BBU_Capacity_Info" else rows).setdefault(row["Property"], row["Value"])
        return rows, capacity

    def at(self, seconds):
        """The report `seconds` into the learn cycle started at the clock's start."""
        self.edit_state(lambda state: state["simClock"].update(nowMs=self.start_ms + seconds * 1000))
        return self.report()

    def test_the_charge_adds_up_from_the_capacities(self):
        rows, capacity = self.report()
        self.expect("capacity", [capacity.get(k) for k in (
            "Relative State of Charge", "Absolute State of charge", "Remaining Capacity", "Full Charge Capacity",
            "Run time to empty", "Average time to empty", "Average Time to full")],
            ["96%", "90%", "540 mAh", "560 mAh", "Unavailable", "Unavailable", "Unavailable"])
        self.expect("gauge", (rows.get("Relative State of Charge"), rows.get("Absolute state of charge")),
                    ("96%", "90%"))
        self.expect("at rest", (rows.get("Battery State"), rows.get("Charging Status"), rows.get("Current")),
                    ("Optimal", "None", "0 mA"))
        self.check("a serial number", rows.get("Serial Number") not in (None, 0, "0"), str(rows.get("Serial Number")))

    def test_a_learn_cycle_discharges_and_recharges_the_pack(self):
        self.run_words("/c0 show")
        self.start_ms = int(time.time() * 1000)  # a clock that stands still unless moved
        self.edit_state(lambda state: state.update(simClock={"step": 0, "nowMs": self.start_ms}))
        r = self.run_words("/c0/bbu start learn")
        self.expect("started", self.outcome(r)[0], "Success")
        # (seconds into the cycle, Battery State, Charging Status, Current, Remaining Capacity,
        # Relative State of Charge, Run time to empty, Average Time to full): the pack goes from 540
        # to 56 mAh in 900 s (1936 mA) and back to 560 in the next 900 s (2016 mA); it reads as
        # learning from the cycle's start to its end.
        points = [
            (360, "Learning", "Discharging", "-1936 mA", "347 mAh", "61%", "10 min", "Unavailable"),
            (720, "Learning", "Discharging", "-1936 mA", "153 mAh", "27%", "4 min", "Unavailable"),
            (1080, "Learning", "Charging", "2016 mA", "156 mAh", "27%", "Unavailable", "12 min"),
            (1620, "Learning", "Charging", "2016 mA", "459 mAh", "81%", "Unavailable", "3 min"),
            (1800, "Optimal", "None", "0 mA", "560 mAh", "100%", "Unavailable", "Unavailable"),
        ]
        for seconds, *want in points:
            with self.subTest(seconds=seconds):
                rows, capacity = self.at(seconds)
                self.expect("%d s" % seconds, [rows.get("Battery State"), rows.get("Charging Status"),
                                               rows.get("Current"), capacity.get("Remaining Capacity"),
                                               capacity.get("Relative State of Charge"),
                                               capacity.get("Run time to empty"), capacity.get("Average Time to full")],
                            want)
        rows, capacity = self.report()
        self.expect("one cycle more", (rows.get("Learn Cycle Active"), capacity.get("Cycle Count")), ("No", "13"))
        # The battery's newest events, in the order they were logged.
        text = section(self.answer(self.run_words("/c0 show events type=latest=8 filter=info")), "Text")
        seqs = [int(line.split(": ")[1], 16) for line in text if line.startswith("seqNum: ")]
        described = [line.split(": ", 1)[1] for line in text if line.startswith("Event Description: ")]
        battery = [d for _, d in sorted(zip(seqs, described)) if d.startswith("Battery ")]
        self.expect("the learn's events", battery[-3:],
                    ["Battery relearn started", "Battery started charging", "Battery relearn completed"])


class Connectors(BuiltinCase):
    def test_every_drive_names_its_connector(self):
        # (drive, Connector Name)
        for drive, connector in (("/c0/e252/s10", "C0 "), ("/c0/e252/s11", "C0 "), ("/c1/e250/s0", "C0 "),
                                 ("/c1/e250/s3", "C0 ")):
            with self.subTest(drive):
                rows, _ = self.members(drive + " show all")
                self.expect(drive, rows.get("Connector Name"), connector)

    def test_the_enclosures_name_their_port(self):
        for ctrl, ports in (("/c0", {252: "C0 x4", 251: "C1 x4"}), ("/c1", {250: "C0 "})):
            with self.subTest(ctrl):
                r = self.run_words(ctrl + "/eall show")
                got = {eid: row.get("Port#") for eid, row in table(self.answer(r), "Properties", "EID").items()}
                self.expect(ctrl, got, ports)


if __name__ == "__main__":
    e2ecase.main()
