"""End-to-end: the back-end port count of an IT adapter follows its enabled phys (/c2 show all)."""


import e2ecase

import it_e2e as base
from itctrl_e2e import Case, adapter_host
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False


class PortCount(Case):
    def test_the_port_count_counts_the_enabled_phys_and_follows_a_phy_switched_off(self):
        h = base.Host(adapter_host())
        self.hosts.append(h)
        counts = []
        for words in ((), ("/c2/p3", "set", "state=off", "J"), ("/c2/p3", "set", "state=on", "J")):
            if words:
                self.clean(h.run(*words))
            result = h.run("/c2", "show", "all", "J")
            self.clean(result)
            counts.append(result.json()["Controllers"][0]["Response Data"]["HwCfg"]["Backend Port Count"])
        self.assertEqual([8, 7, 8], counts)


if __name__ == "__main__":
    e2ecase.main()
