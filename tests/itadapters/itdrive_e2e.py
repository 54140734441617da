"""End-to-end: the drive list of an IT adapter's controller show (/c2 show) over a simulated
topology of SAS, SATA, NVMe drives, a tape, an expander and the enclosure's own device."""


import e2ecase

import it_e2e as base
from it_e2e import page
from itctrl_e2e import Case


def man_page7():
    p = bytearray(64)
    p[0], p[3], p[13], p[57] = 1, 9, 1, 1
    return page(9, 7, bytes(p), attributes=0x20)


def device(handle, kind, address, enclosure, slot, **extra):
    d = {"handle": handle, "kind": kind, "sasAddress": address, "enclosure": enclosure, "slot": slot}
    d.update(extra)
    return d


def mixed_devices():
    return [
        device(0x09, "expander", 0x500A000000000001, 1, 0),
        device(0x0A, "sep", 0x500A0000000000FE, 1, 12),
        device(0x0B, "sas", 0x5000C50000000001, 1, 0, product="SIM SAS 1TB"),
        device(0x0C, "sata", 0x5000C50000000002, 1, 1, product="SIM SATA SSD", media="ssd"),
        device(0x0D, "sas", 0x5000C50000000003, 1, 2, blockSize=4096, blocks=244190646),
        device(0x0F, "tape", 0x5000C50000000005, 1, 3),
        device(0x20, "nvme", 0x0025380000000006, 1, 4, product="SIM NVME"),
    ]


def topology_host(devices):
    host = base.driver_host()
    adapter = host["adapters"][0]
    adapter["pages"].append(man_page7())
    adapter["topology"] = {"enclosures": [{"handle": 1, "logicalId": 0x500A0000000000F0, "flags": 1,
                                           "sepHandle": 0x0A, "numSlots": 12}],
                           "devices": devices}
    return host


def row(slot, did, size, intf, med, sesz, model):
    return {"EID:Slt": "0:%d" % slot, "DID": did, "State": "JBOD", "DG": "-", "Size": size, "Intf": intf,
            "Med": med, "SED": "-", "PI": "-", "SeSz": sesz, "Model": model, "Sp": "-"}


# The enclosure's own device (id 0) and the tape (id 4) have no row, and "Physical Drives" counts the
# rows; the expander is not listed. The SATA model is the IDENTIFY model number, trimmed; the NVMe
# one all 40 bytes of Identify Controller.
ROWS = [
    row(0, 1, "931.512 GB", "SAS", "HDD", "512B", "SIM SAS 1TB     "),
    row(1, 2, "931.512 GB", "SATA", "SSD", "512B", "SIM SATA SSD"),
    row(2, 3, "931.512 GB", "SAS", "HDD", "4 KB", "SIMDISK         "),
    row(4, 5, "931.512 GB", "NVMe", "HDD", "512B", "SIM NVME".ljust(40)),
]

TEXT_TABLE = """\
PD LIST :
=======

-------------------------------------------------------------------------------------------------
EID:Slt DID State DG       Size Intf Med SED PI SeSz Model                                    Sp 
-------------------------------------------------------------------------------------------------
0:0       1 JBOD  -  931.512 GB SAS  HDD -   -  512B SIM SAS 1TB                              -  
0:1       2 JBOD  -  931.512 GB SATA SSD -   -  512B SIM SATA SSD                             -  
0:2       3 JBOD  -  931.512 GB SAS  HDD -   -  4 KB SIMDISK                                  -  
0:4       5 JBOD  -  931.512 GB NVMe HDD -   -  512B SIM NVME                                 -  
-------------------------------------------------------------------------------------------------
"""


class DriveList(Case):
    def test_controller_show_lists_drives_but_not_tapes_enclosures_or_expanders(self):
        result = self.run_on(topology_host(mixed_devices()), "/c2", "show", "J")
        self.clean(result)
        data = result.json()["Controllers"][0]["Response Data"]
        self.assertEqual(len(ROWS), data["Physical Drives"])
        self.assertEqual(ROWS, data["PD LIST"])
        self.assertEqual("Not Set", data["Requested Boot Drive"])

    def test_the_text_form_prints_the_rows_as_a_table_with_the_legend(self):
        result = self.run_on(topology_host(mixed_devices()), "/c2", "show")
        self.clean(result)
        self.assertIn("Physical Drives = 4\n\n" + TEXT_TABLE + "\nEID-Enclosure Device ID|", result.stdout)
        self.assertIn("Requested Boot Drive = Not Set", result.stdout)

    def test_only_an_enclosure_and_a_tape_give_no_drive_list(self):
        devices = [d for d in mixed_devices() if d["kind"] in ("sep", "tape", "expander")]
        result = self.run_on(topology_host(devices), "/c2", "show", "J")
        self.clean(result)
        data = result.json()["Controllers"][0]["Response Data"]
        self.assertNotIn("PD LIST", data)
        self.assertNotIn("Physical Drives", data)


if __name__ == "__main__":
    e2ecase.main()
