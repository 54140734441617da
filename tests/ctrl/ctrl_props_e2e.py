"""Controller property rows (/cx show <property>) through the real binary on fixture hosts.

One table of keywords: each is shown on two controller-property profiles and with the property
read refused; JSON parsed with Python's json module.
"""
import json
import sys

import simhost as sh

PROPERTIES_GET = 0x01020100
failures = []


def expect(name, got, want):
    if got != want:
        failures.append("%s:\n  got  %r\n  want %r" % (name, got, want))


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
        failures.append("%s: not one JSON answer (%s)" % (words, e))
        return r.code, {}, {}
    return r.code, doc["Command Status"], doc.get("Response Data", {})


refused = host_with(faults=[sh.fault(sh.DCMD, status=3, opcode=PROPERTIES_GET)])
for keyword, label, first, second, failure in CASES:
    for profile, state, want in (("default", host_with(), first), ("second", host_with(SECOND), second)):
        code, cs, data = show(keyword, state)
        expect("%s on %s" % (keyword, profile), (code, cs.get("Status"), data.get("Controller Properties")),
               (0, "Success", [{"Ctrl_Prop": label, "Value": want}]))
    code, cs, data = show(keyword, refused)
    expect("%s refused" % keyword, (code != 0, cs.get("Status"), cs.get("Detailed Status"), "Controller Properties" in data),
           (True, "Failure", [{"Ctrl": 0, "Status": "Failed", "Ctrl_Prop": label, "Value": "-", "ErrMsg": failure,
                               "ErrCd": 3}], False))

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
PROPERTIES_GET, ALARM_GET, PR_STATUS, PR_PROPERTIES, TIME_GET = 0x01020100, 0x01030100, 0x01070100, 0x01070200, 0x01080101
BIOS_GET, MFC_DEFAULTS, DATA_PAGE, FLASH_ERASE = 0x010C0100, 0x010E0201, 0x010EE100, 0x010F0600
CC_STATUS, CC_PROPERTIES, KEYID_GET, POWER_GET, IOV_GET = 0x01140100, 0x01140200, 0x01150301, 0x01170300, 0x01190200
PERSONALITY_GET, AUTO_PARAMS, BBU_STATUS, DPM_CONFIG = 0x011C0100, 0x04070100, 0x05010000, 0x0A010000
BAD = "invalid arguments "  # the firmware's text of status 3


def record(size, values):
    b = bytearray(size)
    for at, value in values.items():
        b[at] = value
    return b.hex()


# Property bytes: 13 flush interval, 17 coercion, 20 battery warning, 24 restore spare, 25 expose,
# 26 fail history, 30 backplane (4: unknown), 32-36 switch bits, 56-59 thermal polls, 60 JBOD write
# cache (3: unknown), 61 failure-event options. Info bytes: the support bits of every feature.
RICH_PROPERTIES = record(64, {13: 255, 17: 2, 20: 1, 24: 1, 25: 1, 26: 1, 30: 4, 32: 0x94, 33: 0xA5, 34: 0xD7,
                              35: 0xEB, 36: 0xC7, 38: 30, 40: 6, 44: 2, 45: 5, 56: 0xFF, 57: 0xFF, 58: 30, 60: 3,
                              61: 0x32})
RICH_INFO = {str(at): "%02x" % v for at, v in {
    1507: 0x04, 1509: 0x10, 1510: 0x10, 1517: 0x81, 1518: 0x01, 1583: 0x01, 1584: 8, 1585: 4, 1586: 16, 1587: 2, 1956: 0x01,
    1957: 0x29, 1959: 0x21, 2024: 0x2D, 2025: 0x20, 2026: 0x41, 2027: 0x18, 2044: 0x20, 2122: 0x20, 2123: 0x10,
    2124: 0x80}.items()}


def rich_controller(oem_id=0):
    """Every feature supported and set: a boot drive in enclosure 252 slot 4, PR active, CC state 7."""
    c = sh.controller(0, oem_id=oem_id, enclosures=[sh.enclosure(252, slots=8)],
                      drives=[sh.drive(4, 4, state="online"), sh.drive(5, 5, state="online")],
                      arrays=[sh.array(0, [4, 5])], logical_drives=[sh.logical_drive(0, 0)])
    c["profile"].update({
        "properties": RICH_PROPERTIES, "infoBytes": RICH_INFO,
        "controllerTime": {"year": 2026, "month": 12, "day": 26, "hour": 14, "minute": 5, "second": 9},
        "powerMilliwatts": 7500, "flashBadBlocks": 3000000000,
        "personalityRecord": record(24, {0: 0x01, 1: 0x02, 8: 0x01, 9: 0x0A}),
        "autoParams": record(16, {6: 2, 8: 0x10, 12: 0x0C, 14: 0x45}),
        "iovPrivateInfo": record(32, {0: 1}), "mfcDefaults": record(76, {55: 0x04}), "sbrPage": record(256, {0: 0xAB, 255: 0x01}),
        "bios": record(64, {0: 4, 3: 7, 6: 8, 8: 1, 10: 1}),
        "patrolRead": {"mode": 1, "interval": 604800, "nextStart": 0},
        "consistencyCheck": {"mode": 2, "interval": 0, "nextStart": 0}})
    c.update({"patrolReadStatus": {"state": 2, "done": 3, "iterations": 5},
              "ccScheduleStatus": {"state": 7, "iterations": 2, "done": 1},
              "alarm": {"present": True, "state": 1}, "dpm": {"state": 1}, "maintenanceMode": 1,
              "security": {"keyId": "KEY-ID-7"},
              "battery": {"type": 5, "status": 0, "autoLearnPeriod": 2419200, "nextLearnTime": 0}})
    return c


def rows(doc):
    """("P", label, value) per property row ("P!" in the failure form, with its message) and
    ("F", label, message or value) per detailed-status row; the power row as ("P", "Power", mW)."""
    out = []
    for r in doc.get("Response Data", {}).get("Controller Properties", []):
        if "Power(milli watts)" in r:
            out.append(("P", "Power", r["Power(milli watts)"]))
        else:
            out.append(("P!" if "Status" in r else "P", r["Ctrl_Prop"], r.get("ErrMsg", r.get("Value"))))
    for r in doc.get("Command Status", {}).get("Detailed Status", []):
        out.append(("F", r.get("Ctrl_Prop"), r.get("ErrMsg", r.get("Value"))))
    return out


def shown(words, state, program="ravcli"):
    r = sh.run(["/c0", "show"] + words.split() + ["J"], state=state, program=program, env={"TZ": "UTC"})
    try:
        doc = json.loads(r.stdout)["Controllers"][0]
    except (ValueError, KeyError, IndexError) as e:
        failures.append("%s: not one JSON answer (%s)" % (words, e))
        return r, {}
    # The exit status follows the answer.
    failed = doc.get("Command Status", {}).get("Status") == "Failure"
    if failed and r.code == 0:
        failures.append("%s: Failure with exit 0" % words)
    return r, doc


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
for keyword, on_bare, on_rich, opcode, refused_rows in FEATURE_CASES:
    for profile, state, want in (("bare", bare, on_bare), ("rich", full, on_rich)):
        r, doc = shown(keyword, state)
        expect("%s on %s" % (keyword, profile), rows(doc), want)
    if opcode is not None:
        state = sh.host(rich_controller(), faults=[sh.fault(sh.DCMD, status=3, opcode=opcode)])
        r, doc = shown(keyword, state)
        expect("%s refused" % keyword, (r.code != 0, rows(doc)), (True, refused_rows))


# --- schedules: an unreadable status is a failure, never a state; bounded texts; long id lists ---
def with_profile(**members):
    c = rich_controller()
    c["profile"].update(members)
    return sh.host(c)


def labelled(doc, label):
    return [v for kind, name, v in rows(doc) if name == label]


# The rich controller uses the 120-byte schedule form: the excluded ids are a map from byte 8.
all_ids = record(120, {8 + i: 0xFF for i in range(32)})
r, doc = shown("patrolread", with_profile(patrolReadRecord=all_ids))
expect("every excluded id of 256", labelled(doc, "PR Excluded VDs"), [",".join(str(i) for i in range(256))])
expect("913 characters", len(labelled(doc, "PR Excluded VDs")[0]), 913)
r, doc = shown("cc", with_profile(ccScheduleRecord=record(120, {0: 9, 8: 0x21, 9: 0x10})))
expect("CC mode past the table, ids 0,5,12", (labelled(doc, "CC Operation Mode"), labelled(doc, "CC Excluded VDs")),
       (["Invalid"], ["0,5,12"]))
r, doc = shown("patrolread", sh.host(rich_controller(), faults=[sh.fault(sh.DCMD, status=3, opcode=PR_STATUS)]))
expect("PR state unreadable", [row for row in rows(doc) if row[1] == "PR Current State"],
       [(F, "PR Current State", BAD)])
expect("PR state unreadable fails the run", r.code != 0, True)
r, doc = shown("cc", sh.host(sh.controller(0, profile=dict(sh.controller(0)["profile"],
                                                           consistencyCheck={"mode": 0}))))
expect("CC disabled: no start time row", labelled(doc, "CC Next Starttime"), [])

# --- boot device forms -------------------------------------------------------------------------
def boot_host(oem_id=0, target=0, is_pd=0, flash_vd=0, drives=(4, 5), enclosure=252):
    c = sh.controller(0, oem_id=oem_id, enclosures=[sh.enclosure(252, slots=8)],
                      drives=[sh.drive(d, d, state="online", enclosure=enclosure) for d in drives],
                      arrays=[sh.array(0, list(drives), missing=0 if drives else 1)],
                      logical_drives=[sh.logical_drive(0, 0, flashVd=flash_vd)])
    c["profile"]["bios"] = record(64, {0: target, 8: is_pd})
    return sh.host(c)


for name, state, want in (
        ("boot VD", boot_host(), "VD:0"),
        ("boot VD, OEM 3", boot_host(oem_id=3), "LD:0"),
        ("boot drive in no enclosure", boot_host(target=4, is_pd=1, enclosure=0xFFFF), "PD:4"),
        ("boot drive, OEM 3", boot_host(oem_id=3, target=4, is_pd=1), "Drive:252_4"),
        ("EPD boot volume: its first drive", boot_host(flash_vd=4), "PD:252_4"),
        # Its one drive is missing: the volume's drive cannot be named, a failure.
        ("EPD boot volume, its drive missing", boot_host(flash_vd=4, drives=()), None)):
    r, doc = shown("bootdrive", state)
    expect(name, rows(doc), [(P, "BootDrive", want)] if want else [(F, "BootDrive", "PD get failed")])

# --- the wordings of OEM 3 (terminology) and OEM 2 (valtcli) ------------------------------------
oem3 = rich_controller(3)
oem3["profile"]["capabilities"] = [c for c in oem3["profile"]["capabilities"] if c != "supportJbod"]
oem3["profile"]["infoBytes"] = dict(RICH_INFO, **{"1957": "21", "1956": "00"})
r, doc = shown("restorehotspare cc jbod pi personality linkconfig", sh.host(oem3))
got = rows(doc)
for want in [(P, "restoreSpareOnInsertion", "ON"), (P, "CC Number of LD completed", "1"),
             (F, "JBOD", "Adapter does not support JBOD"), (F, "PI Support", "Controller does not support Data Integrity"),
             (P, "Fail Drive on Error", "OFF"), (F, "LINKCONFIG", "Adapter does not support Lane Configuration")]:
    expect("OEM 3: %s" % want[1], want in got, True)
text = sh.run("/c0 show patrolread".split(), state=sh.host(rich_controller(3)), env={"TZ": "UTC"}).stdout
expect("OEM 3: the schedules carry the drive legend", "VD=Virtual Drive/Logical Drive" in text, True)
text = sh.run("/c0 show patrolread".split(), state=sh.host(rich_controller()), env={"TZ": "UTC"}).stdout
expect("standard wording: no drive legend", "VD=Virtual Drive/Logical Drive" in text, False)

r, doc = shown("personality perfmodevalues", sh.host(rich_controller(2)), program="valtcli")
got = rows(doc)
for want in [(P, "Supported Personalities", "HBA eHBA"), (P, "Auto Configure Behavior", "SINGLE DRIVE R0 "),
             (P, "Perf Tuned Mode: 0, Max PD I/O Latency(ms)", "100")]:
    expect("OEM 2: %s" % want[1], want in got, True)

# --- answers that stay one document, and never erase ---------------------------------------------
r, doc = shown("sbr rebuildrate", full)
expect("SBR page in the answer", (doc.get("Response Data", {}).get("SBR", [])[:1], rows(doc)),
       (["ab 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "], [(P, "Rebuildrate", "0%")]))
expect("SBR: sixteen lines", len(doc.get("Response Data", {}).get("SBR", [])), 16)
r, doc = shown("linkconfig rebuildrate", full)
expect("no lane configuration, later property shown", (r.code != 0, rows(doc)),
       (True, [(P, "Rebuildrate", "0%"), (F, "LINKCONFIG", "Controller does not support Lane Configuration")]))
lanes = rich_controller()
lanes["profile"]["infoBytes"] = dict(RICH_INFO, **{"2120": "10"})
r, doc = shown("linkconfig rebuildrate", sh.host(lanes, faults=[sh.fault(sh.DCMD, status=3, opcode=0x0C020000)]))
expect("lane configuration unreadable", (r.code != 0, rows(doc)),
       (True, [(P, "Rebuildrate", "0%"), (F, "LINKCONFIG", "Failed to retrieve link config information")]))
# Every keyword in one command: each case's rows, in the order given, in one answer.
together = " ".join(k for k, *_ in FEATURE_CASES)
r, doc = shown(together, full)
expect("every keyword in one command", sorted(rows(doc)), sorted(row for _, _, rich_rows, _, _ in FEATURE_CASES
                                                             for row in rich_rows))
# Switch 0 runs configuration 0, switch 1 has configuration 1 pending; 1 is also available.
lanes["profile"].update({"lanes": 16, "connectors": [{"name": "C0", "location": 0}],
                         "linkConfig": {"type": 1, "current": [0], "pending": [255, 1],
                                        "configs": [{"id": 0, "startLane": 0, "widths": [8]},
                                                    {"id": 1, "startLane": 0, "widths": [4, 4]}]}})
r, doc = shown("linkconfig", sh.host(lanes))
data = doc.get("Response Data", {})
expect("lane configuration", (r.code, [(k, data.get(k)) for k in data]),
       (0, [("Current Config", [{"Conn": "C0", "ConfigID": 0, "LinkConfig": "0-7:x8"}]),
            ("Link Configuration", "Homogeneous"),
            ("Pending Config", [{"Conn": "C0", "ConfigID": 1, "LinkConfig": "8-11:x4,12-15:x4"}]),
            ("Available Config", [{"ConfigID": 1, "LinkConfig": "0-3:x4,4-7:x4"}])]))
r, doc = shown("badblocks", full)
expect("bad blocks: counted, never erased", (rows(doc), r.state["controllers"][0].get("flashErases", 0)),
       ([(P, "Bad Block Count", "3000000000")], 0))
r, doc = shown("personality", sh.host(rich_controller(), faults=[sh.fault(sh.DCMD, status=3, opcode=AUTO_PARAMS)]))
expect("personality with the behaviour unread", (r.code != 0, rows(doc)[-1]), (True, (F, "Behavior mode", BAD)))

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
