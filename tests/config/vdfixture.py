"""Fixture hosts of the VD creation and deletion tests: one controller that builds every level."""
import simhost as sh

CAPABILITIES = ["raidLevel0", "raidLevel1", "raidLevel5", "raidLevel6", "raidLevel10", "raidLevel50", "raidLevel60",
                "supportSpanning", "supportDedicatedHotSpares", "supportGlobalHotSpares", "supportJbod",
                "supportSasDrives", "supportSataDrives", "ldReadPolicy", "ldWritePolicy", "ldIoPolicy",
                "ldAccessPolicy", "ldDiskCachePolicy", "ctrlInfoBbu", "ldPowerSavings"]


def mfc_defaults(strip=7, write=1, read=1, power=0xFF):
    """The 76-byte manufacturing defaults: default strip exponent, write and read policy, byte 55."""
    record = bytearray(76)
    record[10], record[12], record[13], record[55] = strip, write, read, power
    return record.hex()


def ctrl(drives, capabilities=(), oem_id=0, limits=None, without=(), strip=7, **extra):
    """The controller: CAPABILITIES and `capabilities` less `without`, default strip exponent `strip`."""
    c = sh.controller(0, oem_id=oem_id, drives=drives, enclosures=[sh.enclosure(slots=24)], **extra)
    c["profile"]["capabilities"] = [n for n in CAPABILITIES + list(capabilities) if n not in without]
    c["profile"]["mfcDefaults"] = mfc_defaults(strip=strip)
    c["profile"]["limits"] = dict({"minStripSize": 1, "maxStripSize": 11}, **(limits or {}))
    c["battery"] = {"type": 5, "status": 0}
    return c


def drives(count, first=0, **extra):
    """count drives from slot `first`, device id = slot."""
    return [sh.drive(i, i, **extra) for i in range(first, first + count)]


def host(*controllers, faults=()):
    return sh.host(*controllers, faults=faults)
