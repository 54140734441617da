"""Controller maintenance and security commands through the real binary on fixture hosts.

Every JSON answer is parsed with Python's json module; the exit status is checked against the
printed status of every case.
"""
import os
import shutil
import sys
import tempfile

import e2ecase
import simhost as sh
from maintcheck import data, detail, expect, outcome, status

FACTORY, DOWNGRADE, FLUSH, SHUTDOWN = 0x010D0000, 0x01190000, 0x01101000, 0x01050000
FLASH_ERASE, OOB_GET, OOB_SET = 0x010F0600, 0x0B060000, 0x0B050000
KEY_CREATE, KEY_VERIFY, KEY_REKEY, KEY_DESTROY, KEYID_SET = 0x01150100, 0x01150500, 0x01150700, 0x01150900, 0x01150302


def ctrl(capabilities=(), oem=0, faults=(), **profile):
    c = sh.controller(0, oem_id=oem)
    c["profile"]["capabilities"] += list(capabilities)
    c["profile"].update(profile)
    return sh.host(c, faults=list(faults))


SECURE = ["supportSecurity"]


def run(words, state=None, state_path=None):
    return sh.run(words.split() + ["J"], state=state, state_path=state_path)


def one_shot_cases():
    r = run("/c0 restart", ctrl())
    expect("restart", (outcome(r), status(r)["Detailed Status"], r.state["controllers"][0].get("restarts")),
           (("Success", "Adapter Restart in progress wait for few moments", 0),
            [{"Ctrl": 0, "Property": "Adapter Restart", "Value": 0}], 1))
    text = sh.run(["/c0", "restart"], state=ctrl())
    expect("restart in text", (text.code, "Description = Adapter Restart in progress wait for few moments" in text.stdout,
                               "Adapter Restart" in text.stdout.split("Detailed Status :")[-1]), (0, True, True))
    r = run("/c0 shutdown", ctrl())
    expect("shutdown", (outcome(r), status(r)["Detailed Status"], r.state["controllers"][0].get("shutdowns")),
           (("Success", "Adapter ShutDown Success", 0), [{"Ctrl": 0, "Property": "Adapter ShutDown", "Value": 0}], 1))
    r = run("/c0 shutdown", ctrl(faults=[sh.fault(sh.DCMD, opcode=SHUTDOWN, status=50)]))
    expect("shutdown refused", (outcome(r), status(r)["Detailed Status"]),
           (("Failure", "None", 50), [{"Ctrl": 0, "Status": "Failed", "Ctrl_Oper": "ShutDown", "ErrCd": 50}]))

    # The firmware answers 116: done, in force after a reboot.
    r = run("/c0 set factory defaults", ctrl())
    expect("factory defaults", (outcome(r), "Detailed Status" in status(r),
                                r.state["controllers"][0].get("factoryDefaults")),
           (("Success", "Please reboot for the system changes to take effect", 0), False, 1))
    r = run("/c0 set factory defaults", ctrl(faults=[sh.fault(sh.DCMD, opcode=FACTORY, status=3)]))
    expect("factory defaults refused", (outcome(r), status(r)["Detailed Status"]),
           (("Failure", "None", 3), [{"Ctrl": 0, "Status": "Failed", "Ctrl_Oper": "SetFactoryDefaults", "ErrCd": 3}]))

    r = run("/c0 transform iVX", ctrl())
    expect("transform", (outcome(r), status(r)["Detailed Status"], r.state["controllers"][0].get("downgrades")),
           (("Success", "None", 0),
            [{"Ctrl": 0, "Status": "Success", "Ctrl_Oper": "Firmware Downgrade Completed. Please Shutdown the "
              "system and remove Memory Module to boot into iVX."}], 1))

    r = run("/c0 flushcache", ctrl())
    flush = [p for p in r.packets() if p.get("opcode") == "0x%08X" % FLUSH]
    expect("flush", (outcome(r), "Detailed Status" in status(r), r.state["controllers"][0].get("cacheFlushes")),
           (("Success", "Controller and/or disk caches flushed successfully.", 0), False, 1))
    expect("flush sent once", len(flush), 1)
    r = run("/c0 flushcache", ctrl(faults=[sh.fault(sh.DCMD, opcode=FLUSH, status=34)]))
    expect("flush refused", (outcome(r), status(r)["Detailed Status"]),
           (("Failure", "None", 34), [{"Ctrl": 0, "Status": "Failed", "Ctrl_Oper": "Cache Flush", "ErrCd": 34}]))


def flash_erase_cases():
    big = (1 << 40) + 5
    host = ctrl(flashBadBlocks=big)
    r = run("/c0 flasherase", host)
    expect("flash erase", (outcome(r), status(r)["Detailed Status"], r.state["controllers"][0].get("flashErases")),
           (("Success", "Flash Erase Completed. Please reboot the system.", 0),
            [{"Ctrl": 0, "Property": "Bad Block Count", "Value": big}], 1))
    text = sh.run(["/c0", "flasherase"], state=host)
    expect("flash erase in text", (text.code, "Status = Success" in text.stdout, str(big) in text.stdout), (0, True, True))
    # Only the erase command moves the counter.
    for words in ("/c0 show", "/c0 show all"):
        r = run(words, host)
        expect("%s leaves the erase counter" % words, r.state["controllers"][0].get("flashErases"), None)
    # The query bit set refuses the erase, and so does an unreadable controller information.
    r = run("/c0 flasherase", ctrl(["supportNvCacheErase"]))
    expect("flash erase refused", (outcome(r)[:2], r.code != 0, FLASH_ERASE in r.dcmds(),
                                   r.state["controllers"][0].get("flashErases")),
           (("Failure", "Adapter does not support NV Cache Erase."), True, False, None))
    r = run("/c0 flasherase", ctrl(faults=[sh.fault(sh.DCMD, opcode=sh.CTRL_GET_INFO, status=3)]))
    expect("flash erase without controller information", (outcome(r)[0], r.code != 0, FLASH_ERASE in r.dcmds()),
           ("Failure", True, False))


def oob_cases():
    record = lambda payload, packet, mode: (payload.to_bytes(2, "little") + packet.to_bytes(2, "little") +
                                            bytes([mode, 0, 0, 0])).hex()
    r = run("/c0 show oob", ctrl(oob=record(256, 1024, 2), oobDefaults=record(64, 128, 1)))
    expect("show oob", (outcome(r), data(r)),
           (("Success", "None", 0),
            {"Current OOB Info": [{"Mode": "PCIE", "MaxPayloadSize": 256, "MaxPacketSize": 1024}],
             "Default OOB Info": [{"Mode": "I2C", "MaxPayloadSize": 64, "MaxPacketSize": 128}]}))
    r = run("/c0 show oob", ctrl(faults=[sh.fault(sh.DCMD, opcode=OOB_GET, status=1)]))
    expect("show oob unreadable", (outcome(r)[0], r.code, data(r), status(r)["Detailed Status"][0]["Ctrl_Prop"]),
           ("Failure", 1, {}, "OOB mode"))
    r = run("/c0 set oob mode=pcie maxpayloadsize=65600 maxpacketsize=128", ctrl())
    expect("set oob", (outcome(r), data(r).get("Controller Properties"), r.state["controllers"][0]["profile"]["oob"]),
           (("Success", "None", 0),
            [{"Ctrl_Prop": "Mode", "Value": "PCIE"}, {"Ctrl_Prop": "MaxPayloadSize", "Value": 64},
             {"Ctrl_Prop": "MaxPacketSize", "Value": 128}], record(64, 128, 2)))
    r = run("/c0 set oob mode=i2c maxpayloadsize=32 maxpacketsize=64", ctrl(oobAfterReboot=True))
    expect("set oob after reboot", (outcome(r), data(r)["Controller Properties"][0]),
           (("Success", "Please reboot the system for the changes to take effect", 0),
            {"Ctrl_Prop": "Mode", "Value": "I2C"}))
    r = run("/c0 set oob mode=pcie maxpayloadsize=1 maxpacketsize=2", ctrl(faults=[sh.fault(sh.DCMD, opcode=OOB_SET,
                                                                                          status=3)]))
    expect("set oob refused", (outcome(r)[0], r.code, status(r)["Detailed Status"][0]["Ctrl_Prop"]), ("Failure", 1, "Mode"))


def config_cases():
    folder = tempfile.mkdtemp(prefix="ravcli-config-")
    saved = os.path.join(folder, "cfg.bin")

    def configured(rebuilding=False):
        drives = [sh.drive(i, i, state="online" if i < 2 else "unconfiguredGood") for i in range(4)]
        if rebuilding:
            drives[1]["state"] = "rebuild"
        return sh.host(sh.controller(0, drives=drives, enclosures=[sh.enclosure()], arrays=[sh.array(0, [0, 1])],
                                     logical_drives=[sh.logical_drive(0, 0, primary=1)]))

    r = run("/c0 get config file=" + saved, configured(rebuilding=True))
    expect("save while a drive rebuilds", (outcome(r), os.path.exists(saved)),
           (("Failure", "Rebuild is going on. Please save config later", 255), False))
    r = run("/c0 get config file=" + saved, configured())
    expect("save", (outcome(r), os.path.getsize(saved) > 0 if os.path.exists(saved) else False),
           (("Success", "Config data is saved to the file", 0), True))

    cleared = os.path.join(folder, "state.json")
    sh.write_state(cleared, sh.host(sh.controller(0, drives=[sh.drive(i, i) for i in range(4)],
                                                  enclosures=[sh.enclosure()])))
    r = run("/c0 set config file=" + saved, state_path=cleared)
    expect("restore", outcome(r), ("Success", "Config data is restored to the adapter", 0))
    r = run("/c0 show", state_path=cleared)
    expect("the restored configuration shows", [(v["DG/VD"], v["TYPE"]) for v in data(r).get("VD LIST", [])],
           [("0/0", "RAID1")])

    foreign = os.path.join(folder, "foreign.bin")
    with open(foreign, "wb") as f:
        f.write(b"NOT A SAVED CONFIGURATION" * 40)
    for name, path in (("missing", os.path.join(folder, "absent.bin")), ("foreign", foreign)):
        r = run("/c0 set config file=" + path, sh.host(sh.controller(0, drives=[sh.drive(0, 0)])))
        expect("restore from a %s file" % name, outcome(r), ("Failure", "Adapter configuration Failed.", 255))
    shutil.rmtree(folder, ignore_errors=True)


class OneShot(e2ecase.Case):
    def test_one_shot(self):
        one_shot_cases()


class FlashErase(e2ecase.Case):
    def test_flash_erase(self):
        flash_erase_cases()


class Config(e2ecase.Case):
    def test_config(self):
        config_cases()


class Oob(e2ecase.Case):
    def test_oob(self):
        oob_cases()


if __name__ == "__main__":
    e2ecase.main()
