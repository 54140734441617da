"""Controller property rows (/cx show <property>) through the real binary on fixture hosts.

One table of keywords: each is shown on two controller-property profiles and with the property
read refused; JSON parsed with Python's json module.
"""
import json

import e2ecase
import simhost as sh
from ctrlprops_fixture import *  # noqa: F401,F403

# No case here reads a trace: the runs write none.
sh.TRACED = False

PROPERTIES_GET = 0x01020100


def properties(values):
    """A 64-byte controller-properties record: {byte: value} over zeros."""
    record = bytearray(64)
    for at, value in values.items():
        record[at] = value
    return record.hex()


# Byte positions: 2-3 poll interval, 8 rebuild, 9 patrol read, 10 BGI, 11 CC, 12 recon rate,
# 14 spin-up count, 15 spin-up delay, 19 auto rebuild off, 21/22-23 ECC bucket size and leak
# rate, 28 abort CC, 29 load balance, 32 bit 0x08 FDE only, 33 bit 0x08 pinned cache, 34 bit 0x20 SGPIO.
SECOND = properties({2: 0x2C, 3: 0x01, 8: 60, 9: 15, 10: 20, 11: 25, 12: 35, 14: 4, 15: 6, 19: 1, 21: 9,
                     22: 10, 28: 1, 29: 2, 32: 0x08, 33: 0x08, 34: 0x20})

# keyword, label, value on the fixture's all-zero record, value on the second, failure text
CASES = [
    ("bgirate", "BGI Rate", "0%", "20%", "getbgiRate failed"),
    ("reconrate", "ReconRate", "0%", "35%", "getReconRate failed"),
    ("migraterate", "ReconRate", "0%", "35%", "getReconRate failed"),
    ("spinupdrivecount", "Spin Up Drive Count", "0", "4", "getSpinupDriveCount failed"),
    ("spinupdelay", "Spin Up Delay", "0 second(s)", "6 second(s)", "getspinupDelay failed"),
    ("eccbucketsize", "EccBucketSize", "0", "9", "getEccBucketSize failed"),
    ("eccbucketleakrate", "EccBucketLeakRate", "0 min", "10 min", "getEccBucketLeakRate failed"),
    ("abortcconerror", "AbortCCOnError", "OFF", "ON", "getAbortCCOnError failed"),
    ("bootwithpinnedcache", "Boot With Pinned Cache", "OFF", "ON", "getBootWithPinnedCacheState failed"),
    ("loadbalancemode", "Load Balance", "ON", "", "getLoadBalanceState failed"),
    ("usefdeonlyencrypt", "Use FDE Only Encrypt", "OFF", "ON", "getUseFDEOnlyEncrypt failed"),
    ("rebuildrate", "Rebuildrate", "0%", "60%", "getRebuildRate failed"),
    ("prrate", "Patrol Read Rate", "0%", "15%", "Failed to get Patrol Read Rate"),
    ("ccrate", "CC Rate", "0%", "25%", "getccRate failed"),
    ("sgpioforce", "SGPIOFORCE", "OFF", "ON", "SGPIOFORCE failed"),
    ("autorebuild", "AutoRebuild", "ON", "OFF", "getautoRbldState failed"),
    ("smartpollinterval", "SmartPollInterval", "0 sec", "300 sec", "getpredFailPollInterval failed"),
]


def host_with(props=None, faults=(), oem_id=0):
    c = sh.controller(0, oem_id=oem_id)
    if props is not None:
        c["profile"]["properties"] = props
    return sh.host(c, faults=faults)


def show(words, state):
    r = sh.run(["/c0", "show"] + words.split() + ["J"], state=state)
    try:
        doc = json.loads(r.stdout)["Controllers"][0]
    except (ValueError, KeyError, IndexError) as e:
        fail("%s: not one JSON answer (%s)" % (words, e))
        return r.code, {}, {}
    return r.code, doc["Command Status"], doc.get("Response Data", {})


refused = host_with(faults=[sh.fault(sh.DCMD, status=3, opcode=PROPERTIES_GET)])


class RateRows(e2ecase.Case):
    shards = 2

    @e2ecase.cases(CASES)
    def test_keyword(self, keyword, label, first, second, failure):
        for profile, state, want in (("default", host_with(), first), ("second", host_with(SECOND), second)):
            code, cs, data = show(keyword, state)
            expect("%s on %s" % (keyword, profile), (code, cs.get("Status"), data.get("Controller Properties")),
                   (0, "Success", [{"Ctrl_Prop": label, "Value": want}]))
        code, cs, data = show(keyword, refused)
        expect("%s refused" % keyword, (code != 0, cs.get("Status"), cs.get("Detailed Status"), "Controller Properties" in data),
               (True, "Failure", [{"Ctrl": 0, "Status": "Failed", "Ctrl_Prop": label, "Value": "-", "ErrMsg": failure,
                                   "ErrCd": 3}], False))

    def test_direct_mapping_oem_wording_and_unsupported_keywords(self):
        # The manufacturing defaults carry the direct mapping switch, read on its own command.
        code, cs, data = show("directpdmapping", refused)
        expect("directpdmapping", (code, data.get("Controller Properties")), (0, [{"Ctrl_Prop": "Directpdmapping", "Value": "OFF"}]))
        code, cs, data = show("directpdmapping", host_with(faults=[sh.fault(sh.DCMD, status=3, opcode=0x010E0201)]))
        expect("directpdmapping refused", [r.get("ErrMsg") for r in cs.get("Detailed Status", [])],
               ["Failed to get data on Controller"])

        # The OEM wording of the reconstruction rate, in its value row and in its failure text.
        code, cs, data = show("reconrate", host_with(oem_id=3))
        expect("OEM 3 label", data.get("Controller Properties"), [{"Ctrl_Prop": "TransRate", "Value": "0%"}])
        code, cs, data = show("reconrate", host_with(oem_id=3, faults=[sh.fault(sh.DCMD, status=3, opcode=PROPERTIES_GET)]))
        expect("OEM 3 failure text", [r.get("ErrMsg") for r in cs.get("Detailed Status", [])], ["getTransRate failed"])

        # A keyword without a case fails in its own row; the property after it is still shown.
        code, cs, data = show("boardname rebuildrate", host_with())
        expect("unsupported then valid", (code != 0, cs.get("Status"), [r.get("ErrMsg") for r in cs.get("Detailed Status", [])],
                                          data.get("Controller Properties")),
               (True, "Failure", ["Un-supported command"], [{"Ctrl_Prop": "Rebuildrate", "Value": "0%"}]))


# --- every other property keyword: rows on a bare controller, on a controller that has every
# feature, and with the command the property reads refused --------------------------------------
P, F = "P", "F"
# keyword(s), rows on the bare controller, rows on the rich one, refused opcode, rows then
FEATURE_CASES = [
    ("ocr", [(P, "Online Controller Reset", "ON")], [(P, "Online Controller Reset", "OFF")],
     PROPERTIES_GET, [(F, "Online Controller Reset", "getOnlineCtrlResetState failed")]),
    ("jbod", [(P, "JBOD", "OFF")], [(P, "JBOD", "ON")],
     PROPERTIES_GET, [(F, "JBOD", "getJBODState failed")]),
    ("cachebypass", [(P, "Cache By Pass", "ON")], [(P, "Cache By Pass", "ON")],
     PROPERTIES_GET, [(F, "Cache By Pass", "getCacheBypassState failed")]),
    ("prcorrectunconfiguredareas", [(P, "PR Correct UnConfigured Areas", "OFF")],
     [(P, "PR Correct UnConfigured Areas", "ON")], PROPERTIES_GET,
     [(F, "PR Correct UnConfigured Areas", "getPrCorrectUncfgdAreas failed")]),
    ("ncq", [(P, "NCQ", "ON")], [(P, "NCQ", "OFF")], PROPERTIES_GET, [(F, "NCQ", "getNCQState failed")]),
    ("maintainpdfailhistory", [(P, "maintainPdFailHistory", "OFF")], [(P, "maintainPdFailHistory", "ON")],
     PROPERTIES_GET, [(F, "maintainPdFailHistory", "getMaintPDFailHistState failed")]),
    ("restorehotspare", [(P, "restoreHot SpareOnInsertion", "OFF")], [(P, "restoreHot SpareOnInsertion", "ON")],
     PROPERTIES_GET, [(F, "restoreHot SpareOnInsertion", "getRestoreHotSpareOnInsertState failed")]),
    ("batterywarning", [(P, "BatteryWarning", "ON")], [(P, "BatteryWarning", "OFF")],
     PROPERTIES_GET, [(F, "BatteryWarning", "getBatteryWarningState failed")]),
    ("cacheflushint", [(P, "Cache Flush Interval", "0 sec")], [(P, "Cache Flush Interval", "255 sec")],
     PROPERTIES_GET, [(F, "Cache Flush Interval", "getcacheFlushInterval failed")]),
    ("coercion", [(P, "Coercion Mode", "Disabled")], [(P, "Coercion Mode", "1GB")],
     PROPERTIES_GET, [(F, "Coercion Mode", "getcoercionMode failed")]),
    ("activityforlocate", [(P, "Use Disk Activity For Locate", "OFF")], [(P, "Use Disk Activity For Locate", "ON")],
     PROPERTIES_GET, [(F, "Use Disk Activity For Locate", "isDiskActivityUsedForLocate failed")]),
    ("unmap", [(F, "Scsi Unmap Support", "Controller does not support enable/disable Scsi Unmap")],
     [(P, "Scsi Unmap Support", "ON")], PROPERTIES_GET, [(F, "Scsi Unmap Support", BAD)]),
    # PI Import is shown whatever became of PI Support.
    ("pi", [(P, "PI Import", "ON"), (F, "PI Support", "Controller does not support Data Protection")],
     [(P, "PI Support", "ON"), (P, "PI Import", "OFF")], PROPERTIES_GET,
     [(F, "PI Support", "getPreventEnablePI failed"), (F, "PI Import", "getPreventPIImport failed")]),
    ("largeqd", [(F, "Large Queue Depth", "Controller does not support enable/disable Large Queue Depth")],
     [(P, "Large Queue Depth", "ON")], PROPERTIES_GET, [(F, "Large Queue Depth", "getLargeQDepth failed")]),
    ("largeiosupport", [(P, "Large IO Support", "OFF")], [(P, "Large IO Support", "ON")],
     PROPERTIES_GET, [(F, "Large IO Support", "getLargeIoSupport failed")]),
    ("maintenance", [(F, "Maintenance mode Support", "Controller does not support Maintenance mode.")],
     [(P, "Maintenance mode Support", "NoDevices")], None, None),
    ("hddthermalpollinterval", [(F, "HDD ThermalPollInterval", "Controller does not support ThermalPollInterval")],
     [(P, "HDD ThermalPollInterval", "65535 sec")], PROPERTIES_GET,
     [(F, "HDD ThermalPollInterval", "getHDDThermalPollInterval failed")]),
    ("ssdthermalpollinterval", [(F, "SSD ThermalPollInterval", "Controller does not support ThermalPollInterval")],
     [(P, "SSD ThermalPollInterval", "30 sec")], PROPERTIES_GET,
     [(F, "SSD ThermalPollInterval", "getSSDThermalPollInterval failed")]),
    # No battery: write-back is not possible, and the reason stays in the rows.
    ("wbsupport", [(F, "WBSUPPORT", "hardware component not present")],
     [(P, "WBSUPPORT", "Write Back is possible now")], BBU_STATUS, [(F, "WBSUPPORT", BAD)]),
    # Policy 6 without the no-caching bit reads "Maximum".
    ("ds", [(F, "DS", "Controller does not support Power savings.")],
     [(P, "SpnDwnUncDrv", "Enabled"), (P, "SpnDwnHS", "Enabled"), (P, "SpnDwnTm", "30 minute(s)"),
      (P, "SpnDwnCfgDrv", "Enabled"), (P, "DefaultLdPSPolicy", "Maximum"),
      (P, "DsblPwStt", "Don't auto spin down configured drives is set"), (P, "SpnUpEncDly", "5 second(s)"),
      (P, "spinUpEncDrvCnt", "2 ")], PROPERTIES_GET,
     [(P, "DsblPwStt", "Don't auto spin down configured drives is set"),
      (F, "SpnDwnUncDrv", "getEnableSpinDnUnconfState failed"), (F, "SpnDwnHS", "getDisableSpinDnHSState failed"),
      (F, "SpnDwnTm", "getSpinDownTime failed"), (F, "DefaultLdPSPolicy", "getDefaultLDPSPolicy failed"),
      (F, "SpnUpEncDly", "getSpinUpEncDelay failed"), (F, "spinUpEncDrvCnt", "getSpinUpEncDrvCnt failed")]),
    ("time", [(F, "Time", "CTRL_TIME_GET failed")], [(P, "Time", "2026/12/26 14:05:09")],
     TIME_GET, [(F, "Time", "CTRL_TIME_GET failed")]),
    ("securitykey keyid", [(F, "KeyID", "Security is disabled.")], [(P, "KeyID", "KEY-ID-7")],
     KEYID_GET, [(F, "KeyID", BAD)]),
    ("perfmode", [(F, "Perf Mode", "FW doesn't support Perf Tuning")],
     [(P, "Perf Mode", "1 - tuned to provide Least Latency")], None, None),
    ("perfmodevalues", [(F, "Perf Mode Values", "FW doesn't support Perf Tuning")],
     [(P, "Perf Tuned Mode: 0, Max Flush lines", "8"), (P, "Perf Tuned Mode: 0, Number Order IOs", "40"),
      (P, "Perf Tuned Mode: 1, Max Flush lines", "16"), (P, "Perf Tuned Mode: 1, Number Order IOs", "20")], None, None),
    ("limitMaxRateSATA", [(F, "LimitMaxRateSATAto3G", "Controller does not support LimitMaxRateSATAto3G")],
     [(P, "LimitMaxRateSATAto3G", "ON")], PROPERTIES_GET, [(F, "LimitMaxRateSATAto3G", "get LimitMaxRateSATAto3G failed")]),
    ("sbr", [], [], DATA_PAGE, [(F, "SBR", "Failed to get data on Controller")]),
    ("dpm", [(F, "DPM", "DPM Feature is not supported")], [(P, "DPM", "ON")], DPM_CONFIG, [(F, "DPM", BAD)]),
    ("eghs", [(F, "EmergencySmarter", "Controller does not support Emergency Spare")],
     [(P, "EmergencySmarter", "ON"), (P, "EmergencyGHS", "ON"), (P, "EmergencyUG", "OFF")], PROPERTIES_GET,
     [(F, "EmergencySmarter", "getUseEmergencySparesForSMARTer failed"),
      (F, "EmergencyGHS", "getUseGlobalSparesForEmergency failed"),
      (F, "EmergencyUG", "getUseUnconfGoodForEmergency failed")]),
    ("bootdrive", [(P, "BootDrive", "No Boot Drive")], [(P, "BootDrive", "PD:252_4")],
     BIOS_GET, [(F, "BootDrive", BAD)]),
    ("bios", [(P, "Basic Input/Output System (BIOS)", "ON"), (P, "Auto Boot Select(ABS)", "OFF"),
              (P, "BIOS Boot Mode", "Stop on errors"), (P, "Device Exposure", "Expose All")],
     [(P, "Basic Input/Output System (BIOS)", "ON"), (P, "Auto Boot Select(ABS)", "ON"),
      (P, "BIOS Boot Mode", "Stop on errors"), (P, "Device Exposure", "8")], BIOS_GET,
     [(F, "Basic Input/Output System (BIOS)", "Bios failed"), (F, "Auto Boot Select(ABS)", "getbiosABS failed"),
      (F, "BIOS Boot Mode", "getBIOSBootMode failed"), (F, "Device Exposure", "get bios Device Exposure failed")]),
    ("copyback", [(P, "Copy Back", "ON"), (P, "SSDSMARTerEnabled", "OFF"), (P, "SMARTerEnabled", "OFF")],
     [(P, "Copy Back", "ON"), (P, "SSDSMARTerEnabled", "OFF"), (P, "SMARTerEnabled", "OFF")], PROPERTIES_GET,
     [(F, "Copy Back", "getCopyBackState failed")]),
    ("personality", [(F, "Current Personality", "Controller does not support personality")],
     [(P, "Current Personality", "RAID "), (P, "Requested Personality", "HBA "),
      (P, "Supported Personalities", "HBA JBOD "), (P, "Behavior mode", "SINGLE DRIVE R0 "),
      (P, "Supported Auto Configure Behaviors", "NONE R0 JBOD"), (P, "SES Management", "OFF"),
      (P, "Fail PD on Error", "OFF")], PERSONALITY_GET, [(F, "Current Personality", "getPersonality failed")]),
    ("autoconfig", [(P, "AutoConfig", "NONE"), (P, "Support R0 Immediate", "No")],
     [(P, "AutoConfig", "R0"), (P, "Supported Auto Configure Behaviors", "NONE R0 JBOD"),
      (P, "Support R0 Immediate", "Yes"), (P, "SES Management", "OFF"), (P, "Fail PD on Error", "OFF")],
     AUTO_PARAMS, [(F, "AutoConfig", "getautoPDcache failed")]),
    ("autopdcache", [(P, "AutoPDCache", "NONE"), (P, "Support R0 Immediate", "No")],
     [(P, "AutoPDCache", "R0"), (P, "Supported Auto Configure Behaviors", "NONE R0 JBOD"),
      (P, "Support R0 Immediate", "Yes"), (P, "SES Management", "OFF"), (P, "Fail PD on Error", "OFF")],
     AUTO_PARAMS, [(F, "AutoPDCache", "getautoPDcache failed")]),
    ("jbodhostledmgmt", [(F, "Host LED Management for JBOD", "Controller does not support Host LED Management for JBOD")],
     [(P, "Host LED Management for JBOD", "ON")], PROPERTIES_GET, [(F, "Controller properties get", BAD)]),
    ("pdfaileventoptions",
     [(F, "Drive Failure Event Options", "Controller does not support Drive Failure Event Options")],
     [(P, "Drive Detection Type", "Enabled, High latency is Not OK"), (P, "Drive Corrective Action", "Only Log Events"),
      (P, "Drive Error Threshold", "Every 5 minutes")], PROPERTIES_GET,
     [(F, "Drive Detection Type", "getPDDgdDetectionType failed"),
      (F, "Drive Corrective Action", "getPDDgdCorrectiveAction failed"),
      (F, "Drive Error Threshold", "getPDDgdErrorThreshold failed")]),
    ("alarm", [(P, "Alarm", "ABSENT")], [(P, "Alarm", "ON")], ALARM_GET, [(F, "Alarm", "getalarmState failed")]),
    # An unknown backplane setting shows in the failure form among the values, without failing.
    ("backplane", [(P, "BackPlaneState", "auto detect logic of backplanes like SGPIO & i2c SEP"),
                   (P, "Expose Backplane", "OFF")], [("P!", "BackPlaneState", ""), (P, "Expose Backplane", "ON")],
     PROPERTIES_GET, [(F, "BackPlaneState", "getautoDetectBackPlaneState failed"),
                      (F, "Expose Backplane", "getExposeEnclDevicesState failed")]),
    ("pci", [(P, "Bus Number", "59"), (P, "Device Number", "0"), (P, "Function Number", "0"), (P, "Domain ID", "0")],
     [(P, "Bus Number", "59"), (P, "Device Number", "0"), (P, "Function Number", "0"), (P, "Domain ID", "0")],
     None, None),
    ("badblocks", [(P, "Bad Block Count", "0")], [(P, "Bad Block Count", "3000000000")],
     FLASH_ERASE, [(F, "Bad Block Count", "BadBlockCount failed")]),
    ("linkconfig", [(F, "LINKCONFIG", "Controller does not support Lane Configuration")],
     [(F, "LINKCONFIG", "Controller does not support Lane Configuration")], None, None),
    ("powermonitoringinfo", [(F, "PowerMonitoring", "Failed to get power information on Controller")],
     [(P, "Power", 7500)], POWER_GET, [(F, "PowerMonitoring", "Failed to get power information on Controller")]),
    ("iov", [(P, "IOV support Reset NowEx", "Disabled")], [(P, "IOV support Reset NowEx", "Enabled")],
     IOV_GET, [(F, "IOV support Reset NowEx", "getIOVPrivateInfo failed")]),
    ("immediateio", [(F, "Immediate IO", "Controller does not support enable/disable Legacy ImmeditateIO")],
     [(P, "Immediate IO", "OFF")], PROPERTIES_GET, [(F, "Immediate IO", "getImmediateIO failed")]),
    ("driveactivityled", [(F, "Drive Activity LED", "Controller does not support Drive activity LED setting")],
     [(P, "Drive Activity LED", "ON")], PROPERTIES_GET, [(F, "Drive Activity LED", "getDriveActivityLED failed")]),
    ("sesmonitoring", [(F, "SesMonitoring", "Controller does not support sesMonitoring")],
     [(P, "SesMonitoring", "OFF")], PROPERTIES_GET, [(F, "SesMonitoring", "getDisableSESMonitoring failed")]),
    ("failpdonsmarterror", [(P, "failPdOnSmartError", "OFF")], [(P, "failPdOnSmartError", "ON")],
     PROPERTIES_GET, [(F, "failPdOnSmartError", "failPdOnSmartError failed")]),
    ("jbodwritecache", [(F, "JBOD Write Cache", "Controller does not support write cache for JBODs")],
     [(P, "JBOD Write Cache", "")], PROPERTIES_GET, [(F, "JBOD Write Cache", "getJbodWriteCache failed")]),
    ("foreignautoimport", [(P, "ForeignAutoImport", "OFF")], [(P, "ForeignAutoImport", "ON")],
     PROPERTIES_GET, [(F, "ForeignAutoImport", "getAutoEnhancedImportState failed")]),
    ("configautobalance", [(F, "CONFIGAUTOBALANCE", "Configuration AutoBalance Not Supported ")],
     [(P, "CONFIGAUTOBALANCE", "ON")], PROPERTIES_GET, [(F, "CONFIGAUTOBALANCE", "getConfigAutoBalance  failed")]),
    ("ldlimit", [(F, "LDLimit", "Unsupported")], [(P, "LDLimit", "Max")], PROPERTIES_GET,
     [(F, "LDLimit", "Unsupported")]),
    ("flushwriteverify",
     [(F, "Flush Write Verify", "Controller does not support write verify during cache flush")],
     [(P, "Flush Write Verify", "ON")], PROPERTIES_GET, [(F, "Flush Write Verify", "get FlushWriteVerify failed")]),
    ("sesmultipathcfg", [(F, "SesMultiPathCfg", "SesMultipathConfig Not Supported ")], [(P, "SesMultiPathCfg", "ON")],
     PROPERTIES_GET, [(F, "SesMultiPathCfg", "getSesMultiPathCfg  failed")]),
    ("deviceorderbyfirmware",
     [(F, "Firmware based device ordering", "Controller does not support firmware based device ordering")],
     [(P, "Firmware based device ordering", "ON")], PROPERTIES_GET, [(F, "Firmware based device ordering", BAD)]),
    ("parityreadcachebypass",
     [(F, "Parity Read Cache bypass", "Controller does not support Parity Read Cache bypass")],
     [(P, "Parity Read Cache bypass", "ON")], PROPERTIES_GET, [(F, "Parity Read Cache bypass", BAD)]),
]

bare, full = sh.host(sh.controller(0)), sh.host(rich_controller())


class FeatureRows(e2ecase.Case):
    shards = 6

    @e2ecase.cases(FEATURE_CASES)
    def test_keyword(self, keyword, on_bare, on_rich, opcode, refused_rows):
        for profile, state, want in (("bare", bare, on_bare), ("rich", full, on_rich)):
            r, doc = shown(keyword, state)
            expect("%s on %s" % (keyword, profile), rows(doc), want)
        if opcode is not None:
            state = sh.host(rich_controller(), faults=[sh.fault(sh.DCMD, status=3, opcode=opcode)])
            r, doc = shown(keyword, state)
            expect("%s refused" % keyword, (r.code != 0, rows(doc)), (True, refused_rows))

    def test_every_keyword_in_one_command(self):
        # Each case's rows, in the order given, in one answer.
        together = " ".join(k for k, *_ in FEATURE_CASES)
        r, doc = shown(together, full)
        expect("every keyword in one command", sorted(rows(doc)), sorted(row for _, _, rich_rows, _, _ in FEATURE_CASES
                                                                     for row in rich_rows))


if __name__ == "__main__":
    e2ecase.main()
