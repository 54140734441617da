"""End-to-end: two IT adapters of different widths in one run, through the real binary. Each adapter
reads its own pages at their own length; the system overview and the controller's show all name
the chip alike."""

import copy

import e2ecase

import it_e2e as base
from it_e2e import page
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

RATE_6G, RATE_12G = 0xAA, 0xBB
SPEED = {RATE_6G: "6.0 Gbps", RATE_12G: "12.0 Gbps"}


def adapter(ioc, phys, rate, device=0x00E6):
    """An IT adapter with `phys` phys all at `rate`: its phy-sized pages (SAS IO unit pages 0 and 1,
    manufacturing page 5) are as long as that width makes them."""
    a = copy.deepcopy(base.driver_host()["adapters"][0])
    a.update({"ioc": ioc, "hostNumber": 2 + ioc, "phys": phys})
    a["pci"].update({"bus": 5 + ioc, "deviceId": device})
    sized = {(9, 5, None), (15, 0, 0x10), (15, 1, 0x10)}
    a["pages"] = [p for p in a["pages"] if (p["type"], p["number"], p.get("extType")) not in sized]
    a["pages"] += [page(9, 5, base.mfg_page5(phys=phys), attributes=0x20),
                   page(15, 0, base.sas_io_unit_page0(rates=(rate,) * phys), ext=0x10),
                   page(15, 1, base.sas_io_unit_page1(phys=phys), ext=0x10, attributes=0x10)]
    if device != 0x00E6:
        a["pages"] = [p for p in a["pages"] if p["type"] != 1]
        a["pages"].append(page(1, 0, base.ioc_page0(device=device)))
    return a


def two_adapter_host(*adapters):
    host = base.driver_host()
    host["adapters"] = list(adapters)
    return host


def link_speeds(result):
    return [r["SAS Link Speed"] for r in result.json()["Controllers"][0]["Response Data"]["Test Link State"]]


class PageLengths(base.HostCase):
    def test_each_adapter_shows_every_phy_of_its_own_width(self):
        narrow, wide = (4, RATE_6G), (8, RATE_12G)
        for first, second in ((narrow, wide), (wide, narrow)):
            with self.subTest(first=first[0], second=second[0]):
                h = self.host(two_adapter_host(adapter(0, *first), adapter(1, *second)))
                for target, (phys, rate) in (("/c3/pall", second), ("/c2/pall", first)):
                    result = h.run(target, "show", "J")
                    self.assertEqual(0, result.code, result.stdout)
                    self.assertEqual([SPEED[rate]] * phys, link_speeds(result), target)


class ChipNames(base.HostCase):
    def test_the_overview_and_show_all_name_each_chip_from_one_table(self):
        # 0xE6 by its width (16 phys or another), 0xE4 with its own leading blank, 0x1234 not held.
        cases = [(0x00E6, 8, "QXS3908"), (0x00E6, 16, "QXS3916"), (0x00E4, 8, " QXS3816"), (0x1234, 8, "UNKNOWN")]
        for device, phys, name in cases:
            with self.subTest(device=device, phys=phys):
                h = self.host(two_adapter_host(adapter(0, phys, RATE_12G, device=device)))
                overview = h.run("show", "J")
                self.assertEqual(0, overview.code, overview.stdout)
                rows = overview.json()["Controllers"][0]["Response Data"]["IT System Overview"]
                shown = h.run("/c2", "show", "all", "J").json()["Controllers"][0]["Response Data"]["Basics"]
                self.assertEqual(" %s(X2)" % name, shown["Adapter Type"])
                self.assertEqual("  %s(X2)" % name, rows[0]["AdapterType"])


if __name__ == "__main__":
    e2ecase.main()
