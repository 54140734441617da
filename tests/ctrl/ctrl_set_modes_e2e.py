"""Controller settings (/cx set <property>=<value>) through the real binary on fixture hosts: JBOD
mode, copyback, thermal polling, drive-failure options, performance tuning, personality, firmware
debug, direct mapping, host LED management, automatic configuration, power saving and the link
configuration.
"""
import json

import e2ecase
from ctrlset_fixture import *  # noqa: F401,F403


def mbr_sector():
    sector = bytearray(512)
    sector[446] = 0x80
    sector[450] = 0x83
    sector[454:458] = (2048).to_bytes(4, "little")
    sector[458:462] = (4096).to_bytes(4, "little")
    sector[510:512] = b"\x55\xaa"
    return sector.hex()


def jbod_host(sectors=None, faults=()):
    drive = sh.drive(3, 3, state="jbod")
    if sectors is not None:
        drive["sectors"] = sectors
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=8)], drives=[drive])
    c["profile"]["properties"] = props_hex({33: 0x20})
    return sh.host(c, faults=faults)


def power_host(caps=("pdSupportPowerState", "ldPowerSavings"), mask=0x40):
    state = host_with(caps=list(caps))
    return with_profile(state, mfcDefaults=(bytes(55) + bytes([mask]) + bytes(20)).hex())


def link_host(link_type=1, caps=("supportNvmeDrives",)):
    state = host_with(caps=list(caps))
    return with_profile(state, linkConfig={"type": link_type, "current": [1],
                                           "configs": [{"id": 1, "startLane": 0, "widths": [8]},
                                                       {"id": 5, "startLane": 0, "widths": [4, 4]}]})


class JbodMode(e2ecase.Case):
    def test_jbod_mode_off_refused_unless_forced(self):
        # --- JBOD mode: turning it off is refused while a JBOD drive may hold data, unless forced.




        GUARD = [("jbod", "Drive has OS/FS! Use 'force' option to confirm", 255)]
        for name, state, words, want_rows, want_bit in (
                ("blank drive", jbod_host(), "jbod=off", ([("JBOD", "OFF")], []), 0),
                ("partitioned drive", jbod_host({"0": mbr_sector()}), "jbod=off", ([], [("JBOD",) + GUARD[0][1:]]), 0x20),
                ("partitioned drive forced", jbod_host({"0": mbr_sector()}), "jbod=off force", ([("JBOD", "OFF")], []), 0),
                # A drive that cannot be read answers its read's status, not a partition it may hold.
                ("unreadable drive", jbod_host(faults=[sh.fault(sh.SCSI, status=3)]), "jbod=off", ([], [("JBOD", "invalid arguments ", 3)]), 0x20),
                ("turned on", jbod_host({"0": mbr_sector()}), "jbod=on", ([("JBOD", "ON")], []), 0x20)):
            a = Answer(words, state)
            expect("jbod " + name, ((a.ok, a.failed), bits(a.record("properties"), 33, 0x20)), (want_rows, want_bit))
        c = host_with()
        c["controllers"][0]["profile"]["capabilities"].remove("supportJbod")
        a = Answer("jbod=on", c)
        expect("jbod unsupported", a.failed, [("JBOD", "Controller does not support JBOD", 255)])


class Copyback(e2ecase.Case):
    def test_copyback(self):
        # --- Copyback: (initial byte 32, words, rows, byte 32 after).
        for start, words, rows, after in (
                (0x01, "copyback=on type=smartssd", ([], [("Copy Back", "Copyback is in disabled state", 255)]), 0x01),
                (0x01, "copyback=off type=smartssd", ([("Copy Back", "SMARTSSD")], []), 0x01),
                (0x01, "copyback=on type=ctrl", ([("Copy Back", "CTRL")], []), 0x00),
                (0x00, "copyback=on type=smarthdd", ([("Copy Back", "SMARTHDD")], []), 0x02),
                (0x22, "copyback=off type=all", ([("Copy Back", "ALL")], []), 0x01),
                (0x01, "copyback=on type=all", ([("Copy Back", "ALL")], []), 0x22)):
            state = with_profile(host_with(), properties=props_hex({32: start}))
            a = Answer(words, state)
            expect(words, ((a.ok, a.failed), a.record("properties")[32]), (rows, after))


class ThermalAndFailureEvents(e2ecase.Case):
    def test_thermal_polling_and_drive_failure_events(self):
        # --- Thermal polling and drive-failure event options (byte 56/58 and 61 of the properties).
        thermal = host_with(caps=["supportThermalPollInterval"])
        for words, rows, at, value in (
                ("HDDThermalPollInterval=65535", ([("HDD ThermalPollInterval", "65535 second(s)")], []), 56, 65535),
                ("SSDThermalPollInterval=0", ([("SSD ThermalPollInterval", "0 second(s)")], []), 58, 0),
                ("HDDThermalPollInterval=65536",
                 ([], [("HDD ThermalPollInterval", "Valid range for ThermalPollInterval is from 0 to 65535", 255)]), 56, 0),
                ("SSDThermalPollInterval=70000",
                 ([], [("SSD ThermalPollInterval", "Valid range for SSD ThermalPollInterval is from 0 to 65535", 255)]), 58, 0)):
            a = Answer(words, thermal)
            expect(words, ((a.ok, a.failed), int.from_bytes(a.record("properties")[at:at + 2], "little")), (rows, value))
        a = Answer("HDDThermalPollInterval=30", host_with())
        expect("thermal unsupported", a.failed, [("HDD ThermalPollInterval", "Controller does not support ThermalPollInterval", 255)])
        failevents = with_profile(host_with(caps=["pdSupportDegradedMedia"]), properties=props_hex({61: 0x44}))
        for words, rows, byte61 in (
                ("pdfaileventoptions detectiontype=2 errorthreshold=3",
                 ([("Drive Detection Type", "2"), ("Drive Error Threshold", "3")], []), 0x76),
                ("pdfaileventoptions detectiontype=4 correctiveaction=0",
                 ([("Drive Corrective Action", "0")], [("Drive Detection Type", "Valid range for Detection Physical drive is from 0 to 3", 255)]), 0x40),
                ("pdfaileventoptions detectiontype=256",
                 ([], [("Drive Detection Type", "Valid range for Detection Physical drive is from 0 to 3", 255)]), 0x44)):
            a = Answer(words, failevents)
            expect(words, ((a.ok, a.failed), a.record("properties")[61]), (rows, byte61))
        a = Answer("pdfaileventoptions correctiveaction=1", host_with())
        expect("drive-failure options unsupported", a.failed,
               [("Drive Failure Event Options", "Controller does not support Drive Failure Event Options", 255)])


class PerformanceMode(e2ecase.Case):
    def test_performance_mode(self):
        # --- Performance mode: current mode 1, tuning pairs (10, 5) for mode 0 and (20, 3) for mode 1.
        perf = host_with(caps=["supportPerfTuning"], info_bytes={"1583": "010a051403"})
        for words, rows, stored in (
                ("perfmode=1 maxflushlines=30", ([("Perf Mode", "1"), ("Max Flush Lines", "30")], []), (1, 30, 3)),
                ("perfmode=0", ([("Perf Mode", "0")], []), (0, 0, 0)),
                ("perfmode numiostoorder=35", ([("Number of Order IOs", "30")], []), (0, 20, 3)),
                ("perfmode=2", ([], [("Perf Mode", "Valid range for Performance tuning parameter is from 0 to 1", 255)]), (0, 0, 0)),
                ("perfmode maxflushlines=256", ([], [("Max Flush Lines", "Valid range for Max Flush Lines is from 0 to 255", 255)]), (0, 0, 0)),
                ("perfmode maxpdlatencyms=50", ([], [("Max PD I/O Latency(ms)", "maxPDLatency is an Invalid option", 255)]), (0, 0, 0))):
            a = Answer(words, perf)
            rec = a.record("properties")
            expect(words, ((a.ok, a.failed), (rec[47] & 3, rec[50], rec[51])), (rows, stored))
        a = Answer("perfmode=1", host_with())
        expect("perfmode unsupported", a.failed, [("Perf Mode", "FW does not support Perf Tuning", 255)])


class Personality(e2ecase.Case):
    def test_personality_taken_at_next_boot(self):
        # --- Personality: the controller takes it at the next boot.
        PERSONALITY_SET = 0x011C0200
        personal = host_with(info_bytes={"2024": "01"})
        a = Answer("personality=raid", personal)
        expect("personality", (a.summary(), a.run.state["controllers"][0].get("pendingPersonality")),
               ((0, "Success", [("Set Personality", "RAID (Reboot the system for the change to take effect.)")], []), 1))
        a = Answer("personality=ehba", personal)
        expect("ehba elsewhere", (a.code, a.status.get("Description"), PERSONALITY_SET in a.run.dcmds()), (255, "Invalid input", False))
        a = Answer("personality=hba", host_with(info_bytes={"2024": "01"}, faults=[sh.fault(sh.DCMD, status=118, opcode=PERSONALITY_SET)]))
        expect("personality not now", (a.code, a.failed),
               (118, [("Set Personality", "HBA (The requested operation is not possible at this time.)", 118)]))
        a = Answer("personality=hba", host_with())
        expect("personality unsupported", a.failed, [("Set Personality", "Controller does not support setting personality", 255)])


class FirmwareDebugVariables(e2ecase.Case):
    def test_firmware_debug_variables(self):
        # --- Firmware debug variables.
        FW_DEBUG_SET = 0x01190500
        for words, code, rows, sent in (
                ("debug type=128 option=1 level=FF", 0, [("FW Debug Option", "SET")], 1),
                ("debug type=2 option=0", 0, [("FW Debug Option", "")], 1),
                ("debug reset all", 0, [("FW Debug Option", "RESET")], 1),
                ("debug type=129 option=1", 255, [], 0),
                ("debug type=65541 option=4", 255, [], 0),
                ("debug type=2 option=3", 255, [], 0),
                ("debug type=2 option=2 level=1", 255, [], 0)):
            a = Answer(words, host_with())
            expect(words, (a.code, a.ok, a.run.dcmds().count(FW_DEBUG_SET)), (code, rows, sent))
            if code:
                expect(words + " row", a.status.get("Detailed Status"),
                       [{"Ctrl": 0, "Status": "Failed", "Description": "Invalid Input Parameter"}])
        a = Answer("debug type=2 option=1 level=zz", host_with())
        expect("bad level", (a.code, a.status.get("Description"), FW_DEBUG_SET in a.run.dcmds()),
               (1, "Given String is not a valid number!", False))


class DirectMappingAndLeds(e2ecase.Case):
    def test_direct_drive_mapping_and_host_leds(self):
        # --- Direct drive mapping (defaults byte 31) and host LED management (auto parameters byte 12 bit 2).
        a = Answer("directpdmapping=on", host_with())
        r = sh.run(["/c0", "show", "directpdmapping", "J"], state=a.run.state)
        shown = json.loads(r.stdout)["Controllers"][0].get("Response Data", {}).get("Controller Properties", [])
        expect("directpdmapping", (a.ok, a.record("mfcDefaults")[31], [row["Value"] for row in shown]),
               ([("Directpdmapping", "ON (Requires reboot for effect)")], 1, ["ON"]))
        a = Answer("directpdmapping=off", host_with(faults=[sh.fault(sh.DCMD, status=3, opcode=0x010E0201)]))
        expect("directpdmapping unreadable", (a.failed, 0x010E0202 in a.run.dcmds()),
               ([("Directpdmapping", "Directpdmapping failed for get cmd", 3)], False))
        led = with_profile(host_with(), autoParams=(bytes(12) + b"\x04" + bytes(3)).hex(), properties=props_hex({25: 1}))
        a = Answer("jbodhostledmgmt=off", led)
        expect("host LED off", (a.ok, a.record("autoParams")[12], a.record("properties")[25]),
               ([("Host LED Management for JBOD", "OFF")], 0, 0))
        a = Answer("jbodhostledmgmt=on", host_with())
        expect("host LED unsupported", a.failed,
               [("Host LED Management for JBOD", "Controller does not support Host LED Management for JBOD", 255)])


class AutoConfig(e2ecase.Case):
    def test_automatic_configuration(self):
        # --- Automatic configuration (auto parameters: mode at 6, options at 8, 9 and 12).
        AUTO = 0x04070100
        r0 = with_profile(host_with(), autoParams=bytes([0, 0, 0, 0, 0, 0, 2, 0, 1, 0x31, 0, 0, 0x06, 0, 0, 0]).hex())
        for words, code, rows, mode, b8, b9, b12 in (
                ("autoconfig=none", 0, ([("AutoConfig", "NONE")], []), 0, 0, 0, 0),
                ("autoconfig=none usecurrent", 1, ([], [("AutoConfig", "suboption useCurrent is not supported in this controller", 1)]), 2, 1, 0x31, 0x06),
                ("autoconfig=r0", 0, ([("AutoConfig", "R0")], []), 2, 1, 0x31, 0x06),
                ("autoconfig=jbod", 0, ([("AutoConfig", "JBOD")], []), 6, 1, 0x31, 0x06),
                ("autoconfig sesmgmt=on multipath=Off lowlatency=off", 0,
                 ([("SES Management", "on"), ("Multi Path", "Off"), ("Low Latency", "off")], []), 2, 0, 0x30, 0x02),
                ("autopdcache=off", 0, ([("AutoPDCache", "OFF")], []), 0, 1, 0x31, 0x06)):
            a = Answer(words, r0)
            rec = a.record("autoParams")
            expect(words, (a.code, (a.ok, a.failed), rec[6], rec[8], rec[9], rec[12]), (code, rows, mode, b8, b9, b12))
        a = Answer("autoconfig=r0 immediate", host_with())
        writes = [p["mbox"][:8] for p in a.run.packets() if p.get("opcode") == "0x%08X" % AUTO][-1:]
        expect("autoconfig immediate", (a.code, a.record("autoParams")[6], writes), (0, 2, ["00000002"]))


class PowerSaving(e2ecase.Case):
    def test_power_saving(self):
        # --- Power saving (properties: 32 bit 7, 33 bit 4, 38-39 spin-down time, 40 policy, 41 interval,
        # 42-43 time, 44 enclosure count, 45 enclosure delay); defaults byte 55 bit 6 allows the schedule.


        for words, code, rows, checks in (
                ("ds=off type=4", 0, ([("SpnDwnUncDrv", "Disabled"), ("SpnDwnHS", "Disabled"), ("DfltLdPSPol", "NONE")], []),
                 {(32, 0x80): 0, (33, 0x10): 0x10, (40, 0xFF): 254}),
                ("ds=on type=1", 0, ([("SpnDwnUncDrv", "Enabled")], []), {(32, 0x80): 0x80}),
                ("ds=on type=3 defaultldtype=max", 0, ([("DfltLdPSPol", "MAX")], []), {(40, 0xFF): 2}),
                ("ds=on type=3 defaultldpspolicy=maximum", 0, ([("DfltLdPSPol", "MAX")], []), {(40, 0xFF): 2}),
                ("ds=on type=2 defaultldtype=auto", 255,
                 ([("SpnDwnHS", "Enabled")], [("DefaultLdType", "DefaultLdType is applicable only for power savings on VDs.", 255)]),
                 {(33, 0x10): 0}),
                ("ds=on type=5", 255, ([], [("-", "Parm type should be 1(UncDrv),2(HS),3(VD) and 4(all)", 255)]), {}),
                ("ds spindowntime=30 spinupencdrvcnt=255 spinupencdelay=20", 0,
                 ([("SpnDwnTm", "30 minutes"), ("SpnUpEncDly", "20"), ("SpinUpEncDrvCnt", "255")], []),
                 {(38, 0xFF): 30, (44, 0xFF): 255, (45, 0xFF): 20}),
                ("ds spindowntime=1441", 255, ([], [("SpnDwnTm", "SpinDown time value should be with in 30-1440 minutes", 255)]), {}),
                ("ds spinupencdrvcnt=256", 255, ([], [("SpnUpEncDrvCnt", "spinUpEncDrvCnt value range is from 0 to 255", 255)]), {}),
                ("ds spinupencdelay=256", 255, ([], [("SpnUpEncDly", "spinUpEncDelay value range is from 0 to 255", 255)]), {}),
                ("ds disableldps=01:30 interval=2", 0, ([("DisableLdPS hh:mm", "1 hours and 30 minutes")], []),
                 {(41, 0xFF): 2, (42, 0xFF): 90}),
                ("ds disableldps=24:00 interval=2", 255, ([], [("DisableLdPS", "DisableLdPS should be hh:mm (00:00 to 23:59) with an interval from 0 to 255 hours", 255)]), {})):
            a = Answer(words, power_host())
            rec = a.record("properties")
            expect(words, (a.code, (a.ok, a.failed), {k: rec[k[0]] & k[1] for k in checks}),
                   (code, rows, {k: v for k, v in checks.items()}))
        a = Answer("ds=on type=3 defaultldtype=maxnocache", power_host())
        expect("maxnocache refused", (a.code, a.status.get("Description"), a.record("properties")[40]), (255, "Invalid power savings level input.", 0))
        a = Answer("ds=on type=3 defaultldtype=maxnocache", power_host(caps=("pdSupportPowerState", "ldPowerSavings", "ldSupportPowersaveMaxWithCache")))
        expect("maxnocache supported", (a.ok, a.record("properties")[40]), ([("DfltLdPSPol", "MAXNOCACHE")], 6))
        a = Answer("ds disableldps=01:30 interval=2", power_host(mask=0xFF))
        expect("schedule forbidden", a.failed, [("DisableLdPS", "Failed to schedule disable power savings on the Controller", 255)])
        a = Answer("ds=on type=3 defaultldtype=auto", power_host(caps=("pdSupportPowerState",)))
        expect("VD power saving unsupported", a.failed, [("DfltLdPSPol", "LD Power savings is unsupported.", 255)])
        a = Answer("ds=off type=1", host_with())
        expect("no power states", (a.code, a.status.get("Description")), (255, "Controller does not support PowerState"))


class LinkConfig(e2ecase.Case):
    def test_link_configuration_pending_on_lane_switch(self):
        # --- Link configuration: one configuration made pending on every lane switch.


        a = Answer("linkconfig conname=c0 configid=5", link_host())
        pending = a.run.state["controllers"][0]["profile"]["linkConfig"].get("pending")
        expect("link config", (a.summary()[:2], a.status.get("Description"), a.rows, pending, PROPERTIES_SET in a.run.dcmds()),
               ((0, "Success"), "System reboot required",
                [{"Ctrl": 0, "Status": "Success", "ConnName": "c0", "LinkCfgId": 5,
                  "Description": "Status ok and reboot is required to take effect"}], [5] * 8, False))
        a = Answer("linkconfig conname=c0,c1 configid=1", link_host())
        expect("two connector names", [r.get("ConnName") for r in a.rows], ["c0'c1"])
        for state, words, description in (
                (link_host(), "linkconfig configid=300", "Invalid config index"),
                (link_host(link_type=2), "linkconfig configid=5", "Heterogeneous link configuration not supported"),
                (link_host(link_type=0), "linkconfig configid=5", "Link Configuration changes not supported"),
                (link_host(caps=()), "linkconfig configid=5", "Controller does not support Lane Configuration")):
            a = Answer(words, state)
            expect(words + " " + description, (a.code, a.status.get("Description"), 0x0C030000 in a.run.dcmds()), (255, description, False))


if __name__ == "__main__":
    e2ecase.main()
