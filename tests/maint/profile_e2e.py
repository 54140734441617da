"""Controller profiles and personality settings through the real binary on fixture hosts."""
import os
import sys

import e2ecase
import simhost as sh
from maintcheck import data, detail, expect, outcome, status

PROFILE_LIST, PERSONALITY_SET, AUTO_PARAMS = 0x011C0300, 0x011C0200, 0x04070100


def ctrl(oem=0, support=1, **profile):
    c = sh.controller(0, oem_id=oem)
    c["profile"]["infoBytes"] = {"2120": "%02x" % (support << 1)}
    c["profile"].update(profile)
    return sh.host(c)


def run(words, state=None, state_path=None, oem=0):
    return sh.run(words.split() + ["J"], state=state, state_path=state_path,
                  program="valtcli" if oem == 2 else "ravcli")


def profile(pid, mode, flags=0):
    return {"id": pid, "mode": mode, "maxPd": 240, "maxLd": 64, "maxAhci": 4, "maxPcie": 32, "flags": flags}


PROFILES = {"current": 11, "list": [profile(10, 1, 0x01 | 0x10), profile(11, 8, 0x04), profile(12, 3, 0x02)]}


def profile_cases():
    for oem, jbod in ((0, "JBOD"), (2, "eHBA")):
        r = run("/c0 show profile", ctrl(oem=oem, profiles=PROFILES), oem=oem)
        rows = data(r).get("Controller Properties", [])
        expect("modes with OEM %d" % oem, (outcome(r)[0], [(x["Mode"], x["ProfID"]) for x in rows]),
               ("Success", [("RAID", "10"), (jbod, "11"), ("Undefined", "12")]))
    expect("a profile row", rows[0] if rows else None,
           {"Mode": "RAID", "ProfID": "10", "MaxPhyDrv": 240, "MaxLD": 64, "MaxPCIeDev": 32, "MaxAHCIDev": 4,
            "Dflt": "Yes", "Curr": "No", "Optm": "No", "Pend": "No", "WBSup": "Yes", "Cmp": "No"})
    # The legend is a text-only member.
    text = sh.run(["/c0", "show", "profile"], state=ctrl(profiles=PROFILES)).stdout
    expect("the legend", ("Legacy Message" in data(r), "ProfID=Profile ID|MaxPhyDrv=Maximum Physical Drives|"
                          "MaxLD=Maximum Logical Drives\nMaxPCIeDev=Maximum PCIe Devices" in text), (False, True))
    r = run("/c0 show profile", ctrl(profiles={"current": 1, "list": []}))
    expect("no profiles", (outcome(r), data(r)), (("Success", "None", 0), {}))
    r = run("/c0 show profile", ctrl(support=0, profiles=PROFILES))
    expect("no profile management", outcome(r), ("Failure", "Profile management operations are not supported", 255))
    # Entries wider than 64 bytes are read only as far as the reply goes.
    r = run("/c0 show profile", ctrl(profiles=dict(PROFILES, entrySize=100)))
    expect("entries of 100 bytes", [x["ProfID"] for x in data(r).get("Controller Properties", [])], ["10", "11"])

    path = os.path.join(sh.scratch_dir("ravcli-profile-"), "state.json")
    sh.write_state(path, ctrl(profiles=PROFILES))
    r = run("/c0 set profile profileid=255", state_path=path)
    sent = [p for p in r.packets() if p.get("opcode") == "0x%08X" % PERSONALITY_SET]
    expect("profile 255 is sent", (outcome(r), len(sent), r.state["controllers"][0].get("pendingProfile")),
           (("Success", "ProfileID 255 has been set. Please reboot the system for the changes to take effect", 0),
            1, 255))
    r = run("/c0 show profile", state_path=path)
    expect("current and pending", [(x["ProfID"], x["Curr"], x["Pend"]) for x in data(r)["Controller Properties"]],
           [("10", "No", "No"), ("11", "Yes", "No"), ("12", "No", "No")])
    # The current profile while another is pending is sent again.
    r = run("/c0 set profile profileid=11", state_path=path)
    expect("current with another pending", (outcome(r)[0], PERSONALITY_SET in r.dcmds()), ("Success", True))
    r = run("/c0 show profile", state_path=path)
    expect("current and pending alike", [(x["Curr"], x["Pend"]) for x in data(r)["Controller Properties"]][1],
           ("Yes", "Yes"))
    r = run("/c0 set profile profileid=256", ctrl(profiles=PROFILES))
    expect("profile 256", (outcome(r), PROFILE_LIST in r.dcmds(), PERSONALITY_SET in r.dcmds()),
           (("Failure", "Invalid profile id", 255), False, False))
    r = run("/c0 set profile profileid=11", ctrl(profiles=PROFILES))
    expect("no change", (outcome(r), PERSONALITY_SET in r.dcmds()),
           (("Success", "No change in profile settings", 0), False))
    r = run("/c0 set profile profileid=10", ctrl(support=2, profiles=PROFILES))
    expect("set not supported", outcome(r), ("Failure", "Set profile not supported", 255))


def params(mode, byte8=0, byte9=0, byte12=0):
    record = bytearray(16)
    record[6], record[8], record[9], record[12] = mode, byte8, byte9, byte12
    return record.hex()


def stored(r):
    return bytes.fromhex(r.state["controllers"][0]["profile"]["autoParams"])


def personality_cases():
    # Already in JBOD mode: no second read, the switches written with the record.
    r = run("/c0 set personality behavior=JBOD lowlatency=low multipath=on", ctrl(autoParams=params(6, 0x02)))
    record = stored(r)
    reads = [p for p in r.packets() if p.get("opcode") == "0x%08X" % AUTO_PARAMS]
    expect("JBOD on JBOD", (outcome(r), [(x["Method"], x["Result"]) for x in data(r)["Controller Properties"]],
                            record[6], record[8] & 0x03, record[9] & 0x01, len(reads)),
           (("Success", "Set personality property success", 0),
            [("Behavior Mode", "JBOD"), ("Low Latency", "LOW"), ("Multipath", "ON")], 6, 1, 1, 2))
    # Leaving JBOD for NONE reads mode 0's parameters and clears the SES-management bit.
    r = run("/c0 set personality behavior=NONE sesmgmt=on", ctrl(autoParams=params(6, byte12=0x04)))
    record = stored(r)
    expect("NONE with sesmgmt", (outcome(r)[0], record[6], record[12] & 0x04), ("Success", 0, 0))
    r = run("/c0 set personality behavior=JBOD lowlatency=off",
            ctrl(autoParams=params(0, 0x01), autoParamsByMode={"6": params(6, 0x41, byte12=0x01)}))
    record = stored(r)
    expect("the new mode's parameters", (record[6], record[8], record[12]), (6, 0x40, 0x01))
    r = run("/c0 set personality behavior=JBOD securesed=on", ctrl(oem=2, autoParams=params(6)), oem=2)
    expect("secure SED on OEM 2", [x["Method"] for x in data(r)["Controller Properties"]],
           ["Behavior Mode", "Auto Secure JBOD SED"])

    # A failed read of the new mode's parameters writes nothing.
    r = run("/c0 set personality behavior=JBOD multipath=on", ctrl(autoParams=params(0), autoParamsRefused=[6]))
    expect("re-read refused", (outcome(r)[0], r.code, stored(r)[6],
                               r.json()["Controllers"][0]["Command Status"]["Detailed Status"][0]["Method"]),
           ("Failure", 3, 0, "Behavior Mode"))
    r = run("/c0 set personality behavior=JBOD multipath=on immediate", ctrl(autoParams=params(6)))
    expect("immediate unsupported", (outcome(r), stored(r)[9]),
           (("Failure", "Option Immediate is not supported in this behavior mode.", 255), 0))
    r = run("/c0 set personality behavior=JBOD multipath=on immediate", ctrl(autoParams=params(6, byte12=0x01)))
    expect("immediate", (outcome(r)[0], stored(r)[9]), ("Success", 1))
    r = run("/c0 set personality behavior=JBOD multipath=on", ctrl(autoParams=params(6), autoParamsAfterReboot=True))
    expect("accepted for the next boot", outcome(r), ("Success", "Status ok and reboot is required to take effect", 0))


class Profile(e2ecase.Case):
    def test_profile(self):
        profile_cases()


class Personality(e2ecase.Case):
    def test_personality(self):
        personality_cases()


if __name__ == "__main__":
    e2ecase.main()
