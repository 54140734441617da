"""End-to-end: the host's storage view of an IR3 adapter through the real binary. The adapter holds a
RAID 1 over its first two drives and two free drives (device ids 3 and 4); building a free drive's
record asks whether it may become a hot spare, which reads the drive's OS device through the
storage calls of the simulated platform library."""

import os
import sys

import e2ecase

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ir3_e2e as ir3  # noqa: E402
from simhost import gpt_header, os_adapter, os_device, os_view  # noqa: E402

MAX_DEV_HANDLE = 0x200
FREE_DRIVE_UID = "naa.5000c50000000003"


def drive_vpd83(sas_address):
    """The page 0x83 a simulated SAS drive reports: an NAA designator holding its address, then its
    name as a SCSI name string ("naa." and the address's 16 digits, NUL-padded to 24 bytes)."""
    name = ("naa.%016X" % sas_address).encode().ljust(24, b"\0")
    return bytes([0, 0x83, 0, 40, 1, 3, 0, 8]) + sas_address.to_bytes(8, "big") + bytes([3, 8, 0, 24]) + name


FREE_DRIVE_PAGE = drive_vpd83(0x5000C50000000003)


def raid_host(view=None):
    d = ir3.two_adapter_host(drives=4)
    d["adapters"][-1]["raid"] = {
        "volumes": [{"handle": MAX_DEV_HANDLE - 1, "type": 2, "state": 5, "maxLba": 999999, "members": [0, 1]}],
        "disks": [{"number": 0, "handle": 0x0B, "state": 7, "slot": 0},
                  {"number": 1, "handle": 0x0C, "state": 7, "slot": 1}],
    }
    if view is not None:
        d["osView"] = view
    return d


def adapter_view(*devices):
    # The IR3 adapter of the fixture is the PCI function 6:0:0.
    return os_view(os_adapter("vmhba3", 6, devices=devices))


def storage(result):
    return [line[len("storage "):] for line in result.trace if line.startswith("storage ")]


def drive_rows(result):
    return [(r["EID:Slt"], r["DID"], r["State"]) for r in result.json()["Controllers"][0]["Response Data"]["Drive Information"]]


class OsView(ir3.Ir3Case):
    shards = 3

    def test_the_spare_check_reads_the_free_drives_gpt_through_the_traced_storage_calls(self):
        for image in ("gptEsp", "gpt"):
            with self.subTest(image=image):
                h = self.host(raid_host(adapter_view(os_device(FREE_DRIVE_UID, FREE_DRIVE_PAGE, [(0, 13, 0)],
                                                               image=image))))
                result = h.run("/c3/eall/sall", "show", "J")
                self.assertEqual(0, result.code, result.stdout + result.stderr)
                self.assertEqual("", result.stderr)
                self.assertEqual([("0:0", 1, "-"), ("0:1", 2, "-"), ("0:2", 3, "UGood"), ("0:3", 4, "UGood")],
                                 drive_rows(result))
                calls = storage(result)
                for call in ("MapBusSlotFunc 6:0:0", "GetActiveDeviceUIDs vmhba3", "GetVPD83 " + FREE_DRIVE_UID,
                             "GetAllChannelsTargetsLuns " + FREE_DRIVE_UID):
                    self.assertIn(call, calls)
                # The protective MBR, the GPT header and the entry sectors of the drive's OS device.
                disk = "read /dev/disks/" + FREE_DRIVE_UID
                self.assertEqual(["%s @%d" % (disk, 512 * lba) for lba in range(0, 2 + 32)],
                                 [c for c in calls if c.startswith(disk)][:34])

    def test_in_the_console_os_the_disk_is_read_through_the_node_its_by_id_link_names(self):
        device = os_device(FREE_DRIVE_UID, FREE_DRIVE_PAGE, image="gptEsp", node="sdc")
        name = "vml.0200000000" + FREE_DRIVE_UID[4:]
        view = os_view(os_adapter("vmhba3", 6, devices=[device]), in_cos=True,
                       by_id=[(name + ":1-part1", "../../sdc1"), (name, "../../sdc")])
        result = self.host(raid_host(view)).run("/c3/eall/sall", "show", "J")
        self.assertEqual(0, result.code, result.stdout + result.stderr)
        calls = storage(result)
        self.assertIn("readdir /dev/disk/by-id", calls)
        self.assertIn("readlink /dev/disk/by-id/" + name, calls)
        self.assertNotIn("readlink /dev/disk/by-id/" + name + ":1-part1", calls)
        self.assertIn("read /dev/sdc @512", calls)
        self.assertFalse(any(c.startswith("read /dev/disks/") for c in calls))

    def test_a_host_without_a_storage_view_still_lists_the_drives(self):
        result = self.host(raid_host()).run("/c3/eall/sall", "show", "J")
        self.assertEqual(0, result.code, result.stdout + result.stderr)
        self.assertEqual(4, len(drive_rows(result)))
        self.assertIn("MapBusSlotFunc 6:0:0", storage(result))
        self.assertFalse(any(c.startswith("read ") for c in storage(result)))

    def test_a_storage_view_of_the_wrong_shape_is_refused_with_one_document(self):
        for view in ({"adapters": [{"name": "vmhba3", "bus": 6, "devices": [5]}]},
                     adapter_view(dict(os_device(FREE_DRIVE_UID), paths=[[0, 1]])),
                     {"byId": [{"name": 7}]}):
            with self.subTest(view=view):
                result = self.host(raid_host(view)).run("/c3/eall/sall", "show", "J")
                self.assertNotEqual(0, result.code)
                self.assertEqual("Failure", ir3.status_of(result)["Status"])
                self.assertRegex(result.stderr, r'driver\.json: (osView\.\S+ is not |"osView": )')

    def test_over_300_uids_and_a_malformed_gpt_give_sane_output_and_an_honest_exit_status(self):
        plain = self.host(raid_host()).run("/c3/eall/sall", "show")
        self.assertEqual(0, plain.code, plain.stdout + plain.stderr)
        malformed = {
            "entry count 0xFFFFFFFF": dict(image="gptEsp", gptEntries=0xFFFFFFFF),
            "wrong signature": dict(image="gpt", sectors={1: gpt_header(signature=b"NOT PART")}),
            "entry size 256": dict(image="gpt", sectors={1: gpt_header(entry_size=256)}),
            "entry count 3": dict(image="gptEsp", gptEntries=3),
        }
        for name, disk in malformed.items():
            with self.subTest(gpt=name):
                # 321 devices all answering the free drive's page, then one whose UID is 300 characters.
                devices = [os_device(FREE_DRIVE_UID, FREE_DRIVE_PAGE, **disk)]
                devices += [os_device("naa.osdev%03d" % i, FREE_DRIVE_PAGE, [(0, i, 0)]) for i in range(1, 321)]
                devices.append(os_device("x" * 300, FREE_DRIVE_PAGE))
                h = self.host(raid_host(adapter_view(*devices)))
                text = h.run("/c3/eall/sall", "show")
                self.assertEqual("", text.stderr)
                self.assertEqual(0, text.code, text.stdout)
                self.assertEqual(ir3.masked(plain.stdout), ir3.masked(text.stdout))
                self.assertIn("Status = Success", text.stdout)
                doc = h.run("/c3/eall/sall", "show", "J")
                self.assertEqual("", doc.stderr)
                self.assertEqual(0, doc.code)
                self.assertEqual("Success", ir3.status_of(doc)["Status"])
                self.assertEqual(4, len(drive_rows(doc)))
                calls = storage(doc)
                self.assertIn("GetVPD83 " + "x" * 300, calls)
                # A hostile entry count reads no further than 256 entry sectors after the header.
                lbas = [int(c.split("@")[1]) // 512 for c in calls if c.startswith("read /dev/disks/" + FREE_DRIVE_UID)]
                self.assertTrue(lbas)
                self.assertLessEqual(max(lbas), 1 + 256)
                self.assertFalse(any(c.startswith("read /dev/disks/naa.osdev") for c in calls))


if __name__ == "__main__":
    e2ecase.main()
