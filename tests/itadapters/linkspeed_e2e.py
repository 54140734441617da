"""End-to-end: the link speed of SAS and SATA drives of the IT adapter (/c2) and the IR3 adapter
(/c3): a drive on the adapter's own phy takes the rate of that phy (SAS IO unit page 0), a drive
behind the expander the rate of the expander phy it hangs on."""

import e2ecase

import it_e2e as base
from builtin_hosts import builtin_2026_driver

# Negotiated rate bytes: logical rate in the upper half, physical in the lower.
RATE_3G, RATE_6G, RATE_12G = 0x99, 0xAA, 0xBB
TEXT = {RATE_3G: "3.0Gb/s", RATE_6G: "6.0Gb/s", RATE_12G: "12.0Gb/s"}


def set_phy_rate(adapter, phy, rate):
    for p in adapter["pages"]:
        if p["type"] == 15 and p.get("extType") == 0x10 and p["number"] == 0:
            raw = bytearray.fromhex(p["current"])
            raw[16 + 20 * phy + 3] = rate
            p["current"] = raw.hex()


def linked_host():
    """The frozen driver host with each adapter's shelf moved to enclosure 2 (managed through its
    enclosure processor) and two drives of enclosure 1 on adapter phys 4 (SAS, 6 Gbit/s) and 5
    (SATA, 3 Gbit/s). Behind the expander the drive of slot 0 links at 3 Gbit/s and the one of
    slot 4 (SATA) at 6."""
    d = builtin_2026_driver()
    for a in d["adapters"]:
        topo = a["topology"]
        shelf = topo["enclosures"][0]
        shelf["handle"], shelf["flags"] = 2, 4
        for dev in topo["devices"]:
            dev["enclosure"] = 2
            if dev.get("slot") == 0 and dev["kind"] == "sas":
                dev["linkRate"] = RATE_3G
            if dev.get("slot") == 4 and dev["kind"] in ("sas", "sata"):
                dev["kind"], dev["linkRate"] = "sata", RATE_6G
        topo["enclosures"].append({"handle": 1, "flags": 1, "numSlots": 8, "logicalId": shelf["logicalId"] + 1})
        for handle, kind, phy, address in ((0x30, "sas", 4, 0x5000C500400000A4), (0x31, "sata", 5, 0x5000C500400000A5)):
            topo["devices"].append({"handle": handle, "kind": kind, "sasAddress": address + a["ioc"] * 0x10,
                                    "enclosure": 1, "slot": phy, "parent": 0, "phy": phy, "vendor": "SIM",
                                    "product": "SIM DIRECT", "serial": "DIRECT%02X" % handle, "media": "hdd",
                                    "blocks": 1953525168, "blockSize": 512})
        set_phy_rate(a, 4, RATE_6G)
        set_phy_rate(a, 5, RATE_3G)
    return d


def drive_attributes(run):
    """The Device attributes section per drive path of a `show all J` run."""
    found = {}
    for key, section in run.json()["Controllers"][0]["Response Data"].items():
        if key.startswith("Drive /") and key.endswith(" - Detailed Information"):
            name = key.split(" ")[1]
            found[name] = section["Drive %s Device attributes" % name]
    return found


def speeds(run):
    """Link speed per drive path from a `show all J` run."""
    return {name: a["Link Speed"] for name, a in drive_attributes(run).items()}


def with_fault(driver, ext_type):
    driver["faults"].append({"pageType": 15, "extType": ext_type, "pageNumber": ext_type == 0x11 and 1 or 0})
    return driver


EXPANDER_PAGE_1, PHY_PAGE_0 = 0x11, 0x13
# (a page read that fails or None, the link speed of SAS on phy 4, SATA on phy 5, and the drives
# of expander slots 0, 1 and 4 (SATA))
CASES = [
    (None, TEXT[RATE_6G], TEXT[RATE_3G], TEXT[RATE_3G], TEXT[RATE_12G], TEXT[RATE_6G]),
    (EXPANDER_PAGE_1, TEXT[RATE_6G], TEXT[RATE_3G], "Unknown", "Unknown", "Unknown"),
    (PHY_PAGE_0, "Unknown", "Unknown", TEXT[RATE_3G], TEXT[RATE_12G], TEXT[RATE_6G]),
]


class LinkSpeed(base.HostCase):
    def test_each_drive_shows_the_rate_of_its_link(self):
        for failing, *want in CASES:
            driver = linked_host() if failing is None else with_fault(linked_host(), failing)
            host = self.host(driver)
            for ctrl in ("c2", "c3"):
                with self.subTest(failing=failing, ctrl=ctrl):
                    direct = host.run("/%s/sall" % ctrl, "show", "all", "J")
                    shelf = host.run("/%s/eall/sall" % ctrl, "show", "all", "J")
                    for run in (direct, shelf):
                        self.assertEqual(0, run.code, run.stdout + run.stderr)
                    got = speeds(direct)
                    got.update(speeds(shelf))
                    names = ["/%s/%s" % (ctrl, n) for n in ("s4", "s5", "e0/s0", "e0/s1", "e0/s4")]
                    self.assertEqual(dict(zip(names, want)), {n: got.get(n) for n in names}, got)

    def test_the_built_in_drives_show_the_rate_of_their_expander_phys(self):
        host = self.host(None)  # the built-in driver host, made by the first run
        # SAS drives at the expander's 12 Gbit/s; the SATA drives of /c2's slots 4 and 5 at 6.
        for ctrl, count, sata in (("c2", 6, ("e0/s4", "e0/s5")), ("c3", 5, ())):
            with self.subTest(ctrl=ctrl):
                run = host.run("/%s/eall/sall" % ctrl, "show", "all", "J")
                self.assertEqual(0, run.code, run.stdout + run.stderr)
                sas_sata = {k: v for k, v in speeds(run).items() if not v.endswith("GT/s")}
                want = {k: TEXT[RATE_6G] if k.split("/", 2)[2] in sata else TEXT[RATE_12G] for k in sas_sata}
                self.assertEqual(count, len(sas_sata), sas_sata)
                self.assertEqual(want, sas_sata)



if __name__ == "__main__":
    e2ecase.main()
