// The controller properties as data, and their value texts.
#include "commands/ctrl/CtrlPropertyTable.h"

#include <cstdio>

#include "command/TokenIds.h"
#include "commands/ctrl/PropertyShow.h"
#include "model/Adapter.h"

namespace ctrlprops {

// Describes controller properties as table rows, so that a simple property needs a row and no code
// of its own. findCase maps a token to its row, readValue calls the row's getter and widens the
// result to 32 bits, and valueText turns that number into display text by the row's ValueForm.
// Properties that do not fit this pattern have a function in the second table, reached through
// findSpecialCase. The tables are constant and the functions keep no state. Each G macro fills
// three getter slots, one of them set, and the slot must match the width the getter writes.
#define G8(getter) &Adapter::getter, nullptr, nullptr
#define G16(getter) nullptr, &Adapter::getter, nullptr
#define G32(getter) nullptr, nullptr, &Adapter::getter
// The initialisers follow the field order of PropertyCase, and the get argument expands to three
// of them. A field added to or moved in that struct must be changed in all four row macros, here
// and below. The zeros and null pointers at the end mean that a plain row has no support check.
#define PLAIN(token, label, oem, get, form, failure) \
    { token, label, oem, get, form, failure, Kind::Plain, 0, 0, nullptr, nullptr, 0, false }
// Only the 8-bit short form takes an alternative label; P16 and P32 pass null for it.
#define P8(token, label, oem, getter, form, failure) PLAIN(token, label, oem, G8(getter), form, failure)
#define P16(token, label, getter, form, failure) PLAIN(token, label, nullptr, G16(getter), form, failure)
#define P32(token, label, getter, form, failure) PLAIN(token, label, nullptr, G32(getter), form, failure)
// For a property tied to a support bit, given as a byte position and a mask. The refusal is either
// a literal text or a message id: each row that uses this macro sets one and leaves the other null
// or 0.
#define ON_INFO(token, label, get, form, failure, byte, mask, notSupported, message, firmware)                     \
    {                                                                                                              \
        token, label, nullptr, get, form, failure, Kind::SupportFirst, byte, mask, nullptr, notSupported, message, \
            firmware                                                                                               \
    }
// Here an Adapter member function answers the support question, so byte and mask stay 0.
#define ON_QUERY(token, label, get, form, failure, query, notSupported) \
    { token, label, nullptr, get, form, failure, Kind::SupportFirst, 0, 0, &Adapter::query, notSupported, 0, false }
// Carries a bit like ON_INFO but is marked GetterFirst, so the order of reading the value and
// checking support differs. Merging the two macros would lose that.
#define AFTER_READ(token, label, get, form, failure, byte, mask, notSupported) \
    { token, label, nullptr, get, form, failure, Kind::GetterFirst, byte, mask, nullptr, notSupported, 0, false }

// A token may own several rows, as the BIOS and emergency spare tokens do. Such rows must stay
// together in display order, and the row with the support bit must come first, because findCase
// returns the first match. Forms express the getter's sense: getCacheBypassState serves two rows,
// and its value 1 reads "Disabled" as Cache Flush and "OFF" as Cache By Pass. The ReconRate
// failure text contains a %s, so it has to be formatted before it is shown.
const PropertyCase propertyCases[] = {
    P8(TOKEN_BGIRATE, "BGI Rate", nullptr, getbgiRate, ValueForm::Percent, "getbgiRate failed"),
    P8(TOKEN_RECONRATE, "ReconRate", "TransRate", getreconRate, ValueForm::Percent, "get%s failed"),
    P8(TOKEN_SPINUPDRVCNT, "Spin Up Drive Count", nullptr, getspinupDriveCount, ValueForm::Number,
       "getSpinupDriveCount failed"),
    P8(TOKEN_SPINUPDELAY, "Spin Up Delay", nullptr, getspinupDelay, ValueForm::Seconds, "getspinupDelay failed"),
    P32(TOKEN_CACHEFLUSH, "Cache Flush", getCacheBypassState, ValueForm::DisabledWhenOne, "getCacheBypassState failed"),
    P8(TOKEN_ECCBUCKETSIZE, "EccBucketSize", nullptr, getEccBucketSize, ValueForm::Number, "getEccBucketSize failed"),
    P16(TOKEN_ECCBUCKETLEAKRATE, "EccBucketLeakRate", getEccBucketLeakRate, ValueForm::Minutes,
        "getEccBucketLeakRate failed"),
    P8(TOKEN_ABORTCCONERROR, "AbortCCOnError", nullptr, getAbortCCOnError, ValueForm::OnWhenOne,
       "getAbortCCOnError failed"),
    P8(TOKEN_ALLOWBOOTWITHPINNEDCACHE, "Boot With Pinned Cache", nullptr, getBootWithPinnedCacheState,
       ValueForm::OnWhenOne, "getBootWithPinnedCacheState failed"),
    P32(TOKEN_LOADBALANCE, "Load Balance", getLoadBalanceState, ValueForm::LoadBalance, "getLoadBalanceState failed"),
    P32(TOKEN_USEFDEONLYENCRYPT, "Use FDE Only Encrypt", getUseFDEOnlyEncrypt, ValueForm::OnWhenOne,
        "getUseFDEOnlyEncrypt failed"),
    P8(TOKEN_REBUILDRATE, "Rebuildrate", nullptr, getRebuildRate, ValueForm::Percent, "getRebuildRate failed"),
    P8(TOKEN_PATROLREADRATE, "Patrol Read Rate", nullptr, getpatrolReadRate, ValueForm::Percent,
       "Failed to get Patrol Read Rate"),
    P8(TOKEN_CCRATE, "CC Rate", nullptr, getccRate, ValueForm::Percent, "getccRate failed"),
    P8(TOKEN_SGPIOFORCE, "SGPIOFORCE", nullptr, getForceSGPIO, ValueForm::OnWhenSet, "SGPIOFORCE failed"),
    P8(TOKEN_AUTOREBUILD, "AutoRebuild", nullptr, getautoRbldState, ValueForm::OffWhenOne, "getautoRbldState failed"),
    P16(TOKEN_SMARTPOLLINTERVAL, "SmartPollInterval", getpredFailPollInterval, ValueForm::PollSeconds,
        "getpredFailPollInterval failed"),

    // Drive handling and cache switches.
    PLAIN(TOKEN_OCR, "Online Controller Reset", nullptr, G8(getOnlineCtrlResetState), ValueForm::OnWhenZero,
          "getOnlineCtrlResetState failed"),
    ON_INFO(TOKEN_JBOD, "JBOD", G32(getJBODState), ValueForm::OnWhenOne, "getJBODState failed", 1957, 0x08, nullptr,
            120, false),
    PLAIN(TOKEN_CACHEBYPASS, "Cache By Pass", nullptr, G32(getCacheBypassState), ValueForm::OnWhenZero,
          "getCacheBypassState failed"),
    PLAIN(TOKEN_PRCORRECTCONFGUREDAREAS, "PR Correct UnConfigured Areas", nullptr, G32(getPrCorrectUncfgdAreas),
          ValueForm::OnWhenOne, "getPrCorrectUncfgdAreas failed"),
    PLAIN(TOKEN_MNCQ, "NCQ", nullptr, G32(getNCQState), ValueForm::OnWhenZero, "getNCQState failed"),
    PLAIN(TOKEN_MAINTAINPDFAILHISTORY, "maintainPdFailHistory", nullptr, G8(getMaintPDFailHistState),
          ValueForm::OnWhenOne, "getMaintPDFailHistState failed"),
    PLAIN(TOKEN_RESTOREHOTSPAREONINSERTION, "restoreHot SpareOnInsertion", "restoreSpareOnInsertion",
          G8(getRestoreHotSpareOnInsertState), ValueForm::OnWhenOne, "getRestoreHotSpareOnInsertState failed"),
    PLAIN(TOKEN_BATTERYWARNING, "BatteryWarning", nullptr, G8(getBatteryWarningState), ValueForm::OnWhenZero,
          "getBatteryWarningState failed"),
    PLAIN(TOKEN_CACHEFLUSH_INTERVAL, "Cache Flush Interval", nullptr, G8(getcacheFlushInterval), ValueForm::PollSeconds,
          "getcacheFlushInterval failed"),
    PLAIN(TOKEN_MCOERCIONMODE, "Coercion Mode", nullptr, G8(getcoercionMode), ValueForm::Coercion,
          "getcoercionMode failed"),
    PLAIN(TOKEN_ACTIVITYFORLOCATE, "Use Disk Activity For Locate", nullptr, G8(isDiskActivityUsedForLocate),
          ValueForm::OnWhenOne, "isDiskActivityUsedForLocate failed"),
    ON_INFO(TOKEN_UNMAP, "Scsi Unmap Support", G8(getScsiUnmap), ValueForm::OnWhenOne, "getScsiUnmap failed", 1510,
            0x10, "Controller does not support enable/disable Scsi Unmap", 0, true),
    ON_INFO(TOKEN_LARGEQDEPTH, "Large Queue Depth", G8(getLargeQDepth), ValueForm::OnWhenOne, "getLargeQDepth failed",
            2027, 0x10, "Controller does not support enable/disable Large Queue Depth", 0, false),
    PLAIN(TOKEN_LARGEIOSUPPORT, "Large IO Support", nullptr, G8(getLargeIOSupport), ValueForm::OnWhenOne,
          "getLargeIoSupport failed"),
    ON_QUERY(TOKEN_HDDTHERMALPOLLINT, "HDD ThermalPollInterval", G16(getHDDThermalPollInterval), ValueForm::PollSeconds,
             "getHDDThermalPollInterval failed", isSupportThermalPollInterval,
             "Controller does not support ThermalPollInterval"),
    ON_QUERY(TOKEN_SSDTHERMALPOLLINT, "SSD ThermalPollInterval", G16(getSSDThermalPollInterval), ValueForm::PollSeconds,
             "getSSDThermalPollInterval failed", isSupportThermalPollInterval,
             "Controller does not support ThermalPollInterval"),

    // Feature-gated switches.
    ON_QUERY(TOKEN_LIMIT_SATA_3G, "LimitMaxRateSATAto3G", G8(getLimitMaxRateSATA3G), ValueForm::OnWhenSet,
             "get LimitMaxRateSATAto3G failed", isSupportLimitMaxRateSATA,
             "Controller does not support LimitMaxRateSATAto3G"),
    // Three rows, all read whatever the first gave; the support bit decides for all three.
    ON_INFO(TOKEN_ENBL_GHSP, "EmergencySmarter", G8(getUseEmergencySparesForSMARTer), ValueForm::OnWhenSet,
            "getUseEmergencySparesForSMARTer failed", 1957, 0x01, "Controller does not support Emergency Spare", 0,
            false),
    PLAIN(TOKEN_ENBL_GHSP, "EmergencyGHS", nullptr, G8(getUseGlobalSparesForEmergency), ValueForm::OnWhenSet,
          "getUseGlobalSparesForEmergency failed"),
    PLAIN(TOKEN_ENBL_GHSP, "EmergencyUG", nullptr, G8(getUseUnconfGoodForEmergency), ValueForm::OnWhenSet,
          "getUseUnconfGoodForEmergency failed"),

    // The four BIOS settings, each from its own read.
    PLAIN(TOKEN_BIOS, "Basic Input/Output System (BIOS)", nullptr, G8(getbiosStatus), ValueForm::OnWhenOne,
          "Bios failed"),
    PLAIN(TOKEN_BIOS, "Auto Boot Select(ABS)", nullptr, G8(getbiosABS), ValueForm::OnWhenOne, "getbiosABS failed"),
    PLAIN(TOKEN_BIOS, "BIOS Boot Mode", nullptr, G8(getBIOSBootMode), ValueForm::BootMode, "getBIOSBootMode failed"),
    PLAIN(TOKEN_BIOS, "Device Exposure", nullptr, G8(getbiosDeviceExposure), ValueForm::DeviceExposure,
          "get bios Device Exposure failed"),

    PLAIN(TOKEN_CTRL_ALARM, "Alarm", nullptr, G8(getalarmState), ValueForm::Alarm, "getalarmState failed"),

    // Single-value settings.
    ON_INFO(TOKEN_IMMEDIATE_IO, "Immediate IO", G8(getImmediateIO), ValueForm::OnWhenZero, "getImmediateIO failed",
            2024, 0x08, "Controller does not support enable/disable Legacy ImmeditateIO", 0, false),
    ON_INFO(TOKEN_DRIVEACTIVITY_LED, "Drive Activity LED", G8(getDriveActivityLED), ValueForm::OnWhenOne,
            "getDriveActivityLED failed", 2025, 0x20, "Controller does not support Drive activity LED setting", 0,
            false),
    ON_INFO(TOKEN_SESMONITORING, "SesMonitoring", G8(getDisableSESMonitoring), ValueForm::OnWhenZero,
            "getDisableSESMonitoring failed", 2026, 0x01, "Controller does not support sesMonitoring", 0, false),
    PLAIN(TOKEN_SMARTERROR, "failPdOnSmartError", nullptr, G8(getfailPdOnSmartError), ValueForm::OnWhenSet,
          "failPdOnSmartError failed"),
    ON_INFO(TOKEN_JBODWRITECACHE, "JBOD Write Cache", G8(getJbodWriteCache), ValueForm::JbodWriteCache,
            "getJbodWriteCache failed", 2026, 0x40, nullptr, 122, false),
    PLAIN(TOKEN_FOREIGNAUTOIMPORT, "ForeignAutoImport", nullptr, G32(getAutoEnhancedImportState), ValueForm::OnWhenOne,
          "getAutoEnhancedImportState failed"),
    AFTER_READ(TOKEN_CONFIGAUTOBALANCE, "CONFIGAUTOBALANCE", G32(getConfigAutoBalance), ValueForm::OnWhenOne,
               "getConfigAutoBalance  failed", 1959, 0x01, "Configuration AutoBalance Not Supported "),
    ON_QUERY(TOKEN_LDRESTRICT, "LDLimit", G8(getLDRestriction), ValueForm::LdLimit, "getLDLimit failed",
             isLDExtensionSupported, "Unsupported"),
    ON_INFO(TOKEN_ENABLEFLUSHWRITEVERIFY, "Flush Write Verify", G8(getFlushWriteVerify), ValueForm::OnWhenOne,
            "get FlushWriteVerify failed", 2027, 0x08, nullptr, 123, false),
    AFTER_READ(TOKEN_SESMULTIPATHCFG, "SesMultiPathCfg", G8(getSesMultiPathCfg), ValueForm::OnWhenOne,
               "getSesMultiPathCfg  failed", 2044, 0x20, "SesMultipathConfig Not Supported "),
    ON_INFO(TOKEN_FIRMWAREDEVICEORDER, "Firmware based device ordering", G8(getFirmwareBasedDeviceOrdering),
            ValueForm::OnWhenOne, "getFirmwareBasedDeviceOrdering failed", 2122, 0x20,
            "Controller does not support firmware based device ordering", 0, true),
    ON_INFO(TOKEN_PARITYREAD_CACHEBYPASS, "Parity Read Cache bypass", G8(getParityReadCacheByPass),
            ValueForm::OnWhenSet, "getParityReadCacheByPass failed", 2124, 0x80,
            "Controller does not support Parity Read Cache bypass", 0, true),
};
#undef P8
#undef P16
#undef P32
#undef G8
#undef G16
#undef G32
#undef PLAIN
#undef ON_INFO
#undef ON_QUERY
#undef AFTER_READ

// Taken from the array itself, so a new row needs no change here.
const size_t propertyCaseCount = sizeof(propertyCases) / sizeof(propertyCases[0]);

// Returns the first row of the token, or null when the token has none. Null does not mean the
// property is unknown, since it may be in the special table.
const PropertyCase* findCase(uint16_t token) {
    for (size_t i = 0; i < propertyCaseCount; ++i)
        if (propertyCases[i].token == token) return &propertyCases[i];
    return nullptr;
}

// Tries the three slots in turn and calls the one that is set; a row with no getter answers -1.
// The caller must look at the status before using the value, because the value is no sign of
// failure: 0 is an ordinary reading for many properties.
int32_t readValue(const PropertyCase& c, Adapter* adapter, uint32_t* value) {
    int32_t status = -1;
    if (c.get8 != nullptr) {
        // The getter writes a single byte, so it gets a local of that width. Assigning it
        // afterwards sets all 32 bits of the result, whatever the caller's variable held.
        uint8_t v = 0;
        status = (adapter->*c.get8)(&v);
        *value = v;
    } else if (c.get16 != nullptr) {
        uint16_t v = 0;
        status = (adapter->*c.get16)(&v);
        *value = v;
    } else if (c.get32 != nullptr) {
        // The width already matches, so the getter writes straight into the caller's variable.
        // Unlike the narrower branches, nothing here sets it to 0 beforehand.
        status = (adapter->*c.get32)(value);
    }
    return status;
}

// Expects a value that was read successfully. Several forms differ only in how they treat numbers
// other than 0 and 1, so choosing one for a new row needs care.
std::string valueText(ValueForm form, uint32_t value) {
    // Large enough for the longest text: "4294967295 second(s)" takes 20 characters and the
    // terminator.
    char text[32];
    switch (form) {
        case ValueForm::Percent:
            // The doubled sign prints one percent character, so 30 becomes "30%".
            snprintf(text, sizeof(text), "%u%%", value);
            return text;
        case ValueForm::Number:
            snprintf(text, sizeof(text), "%u", value);
            return text;
        case ValueForm::Seconds:
            snprintf(text, sizeof(text), "%u second(s)", value);
            return text;
        case ValueForm::Minutes:
            snprintf(text, sizeof(text), "%u min", value);
            return text;
        case ValueForm::PollSeconds:
            snprintf(text, sizeof(text), "%u sec", value);
            return text;
        case ValueForm::DisabledWhenOne:
            // Only 1 disables; 0 and 2 both read "Enabled".
            return value == 1 ? "Disabled" : "Enabled";
        case ValueForm::OnWhenOne:
            // Differs from OnWhenSet for values above 1: 2 is "OFF" here and "ON" there.
            return value == 1 ? "ON" : "OFF";
        case ValueForm::OnWhenSet:
            return value != 0 ? "ON" : "OFF";
        case ValueForm::OffWhenOne:
            // Not the same as OnWhenZero, although both give "ON" for 0 and "OFF" for 1: the value
            // 2 is "ON" here and "OFF" there.
            return value == 1 ? "OFF" : "ON";
        case ValueForm::LoadBalance:
            // Any value besides 0 and 1 gives an empty text, not a guess.
            return value == 0 ? "ON" : value == 1 ? "OFF" : "";
        case ValueForm::OnWhenZero:
            return value == 0 ? "ON" : "OFF";
        case ValueForm::Coercion:
            // 128MB is the catch-all: 1 gives it, and so does 3 or anything higher.
            return value == 0 ? "Disabled" : value == 2 ? "1GB" : "128MB";
        case ValueForm::Alarm:
            // 3: the firmware has no alarm hardware.
            return value == 0 ? "OFF" : value == 1 ? "ON" : value == 3 ? "ABSENT" : "UNKNOWN";
        case ValueForm::JbodWriteCache:
            // Here 1 means enabled and 2 disabled, with 0 leaving the choice to the disk; higher
            // values give an empty text.
            return value == 0 ? "Disk's Default" : value == 1 ? "Enabled" : value == 2 ? "Disabled" : "";
        case ValueForm::LdLimit:
            // Zero is the extended setting, so it reads "Max", and every other value reads
            // "Default".
            return value != 0 ? "Default" : "Max";
        case ValueForm::BootMode: {
            // The position in the array is the firmware's value, so the order must not change.
            static const char* const modes[] = {"Stop on errors", "Pause on errors", "Ignore errors",
                                                "Safe mode on errors"};
            // The bound follows the array's size. A value of 4 or more falls back to the first
            // mode, "Stop on errors".
            return value < sizeof(modes) / sizeof(modes[0]) ? modes[value] : modes[0];
        }
        case ValueForm::DeviceExposure:
            // 0 and 1 both mean everything is exposed; from 2 on the number itself is shown.
            if (value <= 1) return "Expose All";
            snprintf(text, sizeof(text), "%u", value);
            return text;
    }
    // The switch has no default, so a form without a case ends here with an empty text.
    return "";
}

// Each token appears once and none of them has a row in propertyCases, so the two lookups do not
// compete. The functions must all have the CaseFunction signature.
const SpecialCase specialCases[] = {
    {TOKEN_DIRECTPDMAPPING, showDirectMapping},
    {TOKEN_WBSUPPORT, showWriteBackSupport},
    {TOKEN_TIME, showTime},
    {TOKEN_KEYID, showKeyId},
    {TOKEN_PERFMODE, showPerfMode},
    {TOKEN_PERFMODEVALUES, showPerfModeValues},
    {TOKEN_SBR, showSbr},
    {TOKEN_DPM, showDpm},
    {TOKEN_PI, showProtectionInfo},
    {TOKEN_MAINTENANCE, showMaintenance},
    {TOKEN_DS, showPowerSaving},
    {TOKEN_PATROLREAD, showPatrolRead},
    {TOKEN_CC, showConsistencyCheck},
    {TOKEN_BOOTDRIVE, showBootDrive},
    {TOKEN_COPYBACK, showCopyBack},
    {TOKEN_PERSONALITY, showPersonality},
    {TOKEN_AUTOCONFIG, showAutoConfig},
    {TOKEN_AUTOPDCACHE, showAutoPdCache},
    {TOKEN_JBODHOSTLEDMGMT, showJbodHostLed},
    {TOKEN_PDFAILEVENT_OPT, showFailEventOptions},
    {TOKEN_AUTOBACKPLANE, showBackplane},
    {TOKEN_PCI, showPci},
    {TOKEN_BADBLOCKS, showBadBlocks},
    {TOKEN_LINK_INFO, showLinkConfig},
    {TOKEN_POWER_MONITORING, showPowerMonitor},
    {TOKEN_CTRL_IOV, showIov},
};
// Follows the array like propertyCaseCount does.
const size_t specialCaseCount = sizeof(specialCases) / sizeof(specialCases[0]);

// Returns the function without calling it. The caller must test for null, which is the answer for
// every token outside this table.
CaseFunction findSpecialCase(uint16_t token) {
    for (size_t i = 0; i < specialCaseCount; ++i)
        if (specialCases[i].token == token) return specialCases[i].show;
    return nullptr;
}

}  // namespace ctrlprops
