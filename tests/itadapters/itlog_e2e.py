"""End-to-end: the IT library's debug log names each line's operation, also where the operation's
steps run in helpers of their own, so that a log searched by an operation's name finds all of its
lines. Each run writes the log at level 2 (every category)."""

import os
import sys

import e2ecase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "itflash"))

import it_e2e as base  # noqa: E402
import itflash_images as im  # noqa: E402
from itctrl_e2e import Case  # noqa: E402
from itdrive_e2e import device, topology_host  # noqa: E402
from itflash_e2e import adapter_host  # noqa: E402
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False


def drives_host():
    """A shelf whose flags name both levels, with a SAS, a SATA, a zoned SAS and an NVMe drive."""
    host = topology_host([
        device(0x0A, "sep", 0x500A0000000000FE, 1, 12),
        device(0x0B, "sas", 0x5000C50000000001, 1, 0),
        device(0x0C, "sata", 0x5000C50000000002, 1, 1),
        device(0x0D, "sas", 0x5000C50000000003, 1, 2, peripheralType=0x14),
        device(0x20, "nvme", 0x0025380000000006, 1, 4),
    ])
    host["adapters"][0]["topology"]["enclosures"][0].update({"flags": 0xC1, "level": 3})
    return host


def downgrade_host():
    """An adapter running a firmware of a higher NVDATA than the file's: the download saves the
    manufacturing pages to a file, restores them and deletes the file."""
    return adapter_host(current=im.mpi((17, 0, 2, 0), nvdata=0x0E020000))


RUNS = {
    "drives": (drives_host, ["/c2/eall/sall", "show", "all", "J"], {}),
    "downgrade": (downgrade_host, ["/c2", "download", "file=fw.bin", "J"],
                  {"fw.bin": im.mpi((17, 0, 1, 0), nvdata=0x0E010000)}),
}

# run, operation, the start of one of its lines
NAMED_LINES = [
    ("drives", "SavePdInfo", "SavePdInfo: Entry PDCountj:0x0"),
    ("drives", "CollectSasDevInfo", "CollectSasDevInfo Entry"),
    ("drives", "CollectSasDevInfo", "CollectSasDevInfo: loop = 0x0 devHandle 0xa devicetype = 0x1"),
    ("drives", "CollectPcieDevInfo", "CollectPcieDevInfo Entry"),
    ("drives", "AddPd", "AddPd: Inside AddPd SUCCESS target=0xb pDevPage0->handle=0xb"),
    ("drives", "AddPd", "AddPd: pSasEnclPg0->EnclosureLevel = 0x3"),
    ("drives", "AddPd", "AddPd: pSasEnclPg0->Flags & MPI_SAS_ENCLS0_FLAGS_MNG_MASK 1"),
    ("drives", "AddPd", "AddPd: pSasEnclPg0->Flags = 0xc1"),
    ("drives", "AddPd", "AddPd: targetId 0xd is SMR harddisk"),
    ("drives", "AddPciePd", "AddPciePd: pSasEnclPg0->EnclosureLevel = 0x3"),
    ("drives", "AddPciePd", "AddPciePd: pSasEnclPg0->Flags = 0xc1"),
    ("drives", "PrintDeviceList", "PrintDeviceList: DeviceId:0x3 DevH:0xd AltDevH:0xffff"),
    ("drives", "GetPDInfoFunc", "GetPDInfoFunc: readCapDone 0x0"),
    ("drives", "GetPDInfoFunc", "GetPDInfoFunc: FireReadCapacity successful"),
    ("drives", "fillSasDeviceInfo", "fillSasDeviceInfo: fillSasDeviceInfo : pdi->enclIndex = 1"),
    ("drives", "fillSasDeviceInfo", "fillSasDeviceInfo: m_portCount: 8"),
    ("drives", "fillPcieDeviceInfo", "fillPcieDeviceInfo: m_portCount: 8"),
    ("drives", "GetDeviceSpeed", "GetDeviceSpeed: GetDeviceSpeed : Device is connected in singlepath, devSpeed = 0xb"),
    ("drives", "GetDeviceSpeed", "GetDeviceSpeed: GetDeviceSpeed : devSpeed = 0xe"),
    ("drives", "GetEnclListFuncExt", "GetEnclListFuncExt: default case [pTypeDscrptHdr->elmtType] 0x17"),
    ("downgrade", "FlashCtrlFirmware", "FlashCtrlFirmware: Current NVDATA:3586"),
    ("downgrade", "FlashCtrlFirmware", "FlashCtrlFirmware: Downgrading !!!"),
    ("downgrade", "FlashCtrlFirmware", "FlashCtrlFirmware: Deleting the file = 500605b002345600.dat"),
    ("downgrade", "FlashCtrlFirmware", "FlashCtrlFirmware: File deleted successfully"),
]


class OperationNames(Case):
    def log_of(self, run):
        build, words, files = RUNS[run]
        h = base.Host(build())
        self.hosts.append(h)
        for name, data in files.items():
            with open(os.path.join(h.dir, name), "wb") as f:
                f.write(data)
        with open(os.path.join(h.dir, "quarrixconfit.ini"), "w") as f:
            f.write("DEBUGLEVEL=2\nDEBUGDIR=%s\n" % h.dir)
        self.clean(h.run(*words))
        with open(os.path.join(h.dir, "quarrixdebugit.txt"), errors="replace") as f:
            # "<time stamp>: <thread>: <message>"
            return [line.rstrip("\n").split(": ", 2)[2] for line in f if line.count(": ") >= 2]

    def test_each_line_carries_its_operations_name(self):
        logs = {run: self.log_of(run) for run in RUNS}
        for run, operation, start in NAMED_LINES:
            with self.subTest(run=run, line=start):
                self.assertTrue(any(m.startswith(start) for m in logs[run]),
                                "%s: no line of %s starts %r" % (run, operation, start))
        for run, messages in logs.items():
            with self.subTest(run=run):
                # A line written inside a lambda would carry the compiler's name for it.
                self.assertEqual([], [m for m in messages if m.startswith("operator()")])


if __name__ == "__main__":
    e2ecase.main()
