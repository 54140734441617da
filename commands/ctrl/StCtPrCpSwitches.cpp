// The on/off switches of the controller set command: staged switches, switches the controller
// must declare supported, the alarm, the BIOS settings, the LD limit, the JBOD write cache and
// the maintenance mode.
#include <cstdio>
#include <string>

#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/ctrl/StCtPrCp.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

// Marks a table row whose texts hold no placeholder. The term columns are plain int so that this
// value can stand beside the Resource terms.
const int kNoTerm = -1;

// A text with its one "%s" filled by a terminology word, or the text itself.
std::string withTerm(const char* text, int term) {
    // Returning here keeps plain text away from snprintf, so it is never read as a format.
    if (term == kNoTerm) return text;
    char out[100];
    // The filled text is cut at 99 characters.
    std::snprintf(out, sizeof(out), text, Resource::getInstance()->getTerm(static_cast<Resource::Term>(term)));
    return out;
}

using Setter = int32_t (*)(Adapter& a, uint32_t value);

// A switch staged in the controller properties. onValue/offValue: what the setter is given.
struct StagedSwitch {
    uint16_t token;
    const char* label;
    // Several setters want the opposite of the word typed, so both numbers are spelled out per
    // row: ON for TOKEN_OCR passes 0, ON for TOKEN_AUTOREBUILD passes 0 and OFF passes 1.
    uint32_t onValue, offValue;
    // One signature for setters that differ in width and in taking a value or a pointer; the
    // lambda in the row does the conversion.
    Setter set;
    const char* failure;
    int term;  // the terminology word of label and failure, or kNoTerm
};

// The first row with a matching token is used. When adding a row, check which way round its setter
// works before choosing the on and off values, because a swapped pair still succeeds and reports
// the word that was typed.
const StagedSwitch kStagedSwitches[] = {
    {TOKEN_ALLOWBOOTWITHPINNEDCACHE, "Boot With Pinned Cache", 1, 0,
     [](Adapter& a, uint32_t v) { return a.setBootWithPinnedCacheState(static_cast<uint8_t>(v)); },
     "setBootWithPinnedCacheState failed", kNoTerm},
    {TOKEN_OCR, "Online Controller Reset", 0, 1,
     [](Adapter& a, uint32_t v) { return a.setOnlineCtrlResetState(static_cast<uint8_t>(v)); },
     "setOnlineCtrlResetState failed", kNoTerm},
    {TOKEN_ACTIVITYFORLOCATE, "Activity For Locate", 1, 0,
     [](Adapter& a, uint32_t v) { return a.setUseDiskActivityForLocate(static_cast<uint8_t>(v)); },
     "setUseDiskActivityForLocate failed", kNoTerm},
    {TOKEN_AUTOREBUILD, "AutoRebuild", 0, 1,
     [](Adapter& a, uint32_t v) {
         // The setter is given the address of a one-byte copy. The address of v itself would point
         // at a 32-bit number, whose first byte depends on the byte order.
         uint8_t b = static_cast<uint8_t>(v);
         return a.setautoRbldState(&b);
     },
     "setautoRbldState failed", kNoTerm},
    {TOKEN_CACHEBYPASS, "Cache By Pass", 0, 1, [](Adapter& a, uint32_t v) { return a.setCacheBypassState(&v); },
     "setCacheBypassState failed", kNoTerm},
    {TOKEN_USEFDEONLYENCRYPT, "Use FDE Only Encrypt", 1, 0,
     [](Adapter& a, uint32_t v) { return a.setUseFDEOnlyEncrypt(&v); }, "setUseFDEOnlyEncrypt failed", kNoTerm},
    {TOKEN_PRCORRECTCONFGUREDAREAS, "PR Correct UnConfigured Areas", 1, 0,
     [](Adapter& a, uint32_t v) { return a.setPrCorrectUncfgdAreas(&v); }, "setPrCorrectUncfgdAreas failed", kNoTerm},
    // The setter stores the inverse itself.
    {TOKEN_LOADBALANCE, "Load Balance", 1, 0, [](Adapter& a, uint32_t v) { return a.setLoadBalanceState(&v); },
     "setLoadBalanceState failed", kNoTerm},
    {TOKEN_ENBL_GHSP, "EmergencyGHS", 1, 0,
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setUseGlobalSparesForEmergency(&b);
     },
     "setUseGlobalSparesForEmergency failed", kNoTerm},
    {TOKEN_ENBL_UG, "EmergencyUG", 1, 0,
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setUseUnconfGoodForEmergency(&b);
     },
     "setUseUnconfGoodForEmergency failed", kNoTerm},
    {TOKEN_SGPIOFORCE, "SGPIOFORCE ", 1, 0,
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setForceSGPIO(&b);
     },
     "SGPIOFORCE failed", kNoTerm},
    {TOKEN_SUPPORTSSDPATROLREAD, "SUPPORTSSDPATROLREAD ", 1, 0,
     [](Adapter& a, uint32_t v) { return a.setSSDPatrolReadState(static_cast<uint8_t>(v)); },
     "SUPPORTSSDPATROLREAD failed", kNoTerm},
    {TOKEN_BATTERYWARNING, "BatteryWarning", 0, 1,
     [](Adapter& a, uint32_t v) { return a.setBatteryWarningState(static_cast<uint8_t>(v)); },
     "setBatteryWarningState failed", kNoTerm},
    {TOKEN_ABORTCCONERROR, "AbortCCOnError", 1, 0,
     [](Adapter& a, uint32_t v) { return a.setAbortCCOnError(static_cast<uint8_t>(v)); }, "setAbortCCOnError failed",
     kNoTerm},
    {TOKEN_MNCQ, "NCQ", 0, 1, [](Adapter& a, uint32_t v) { return a.setNCQState(v); }, "setNCQState failed", kNoTerm},
    {TOKEN_MAINTAINPDFAILHISTORY, "maintainPdFailHistory", 1, 0,
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setMaintPDFailHistState(&b);
     },
     "setMaintPDFailHistState failed", kNoTerm},
    {TOKEN_RESTOREHOTSPAREONINSERTION, "restore%sOnInsertion", 1, 0,
     [](Adapter& a, uint32_t v) { return a.setRestoreHotSpareOnInsertState(static_cast<uint8_t>(v)); },
     "setRestore%sOnInsertState failed", Resource::TERM_SPARE},
    {TOKEN_SMARTERROR, "failPdOnSmartError", 1, 0,
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setfailPdOnSmartError(&b);
     },
     "failPdOnSmartError failed", kNoTerm},
    {TOKEN_IMPORT, "PI Import", 0, 1,
     [](Adapter& a, uint32_t v) {
         // The label of this row has no placeholder, only its failure text has one. snprintf
         // ignores the surplus word, so one term can serve both texts.
         uint8_t b = static_cast<uint8_t>(v);
         return a.setPreventPIImport(&b);
     },
     "%s Import failed", Resource::TERM_PI},
    {TOKEN_FOREIGNAUTOIMPORT, "ForeignAutoImport", 1, 0,
     [](Adapter& a, uint32_t v) { return a.setAutoEnhancedImportState(v); }, "setAutoEnhancedImportState failed",
     kNoTerm},
    {TOKEN_EXPOSE, "ExposeEnclDevice", 1, 0,
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setExposeEnclDevicesState(&b);
     },
     "setExposeEnclDevicesState failed", kNoTerm},
};

// How a failed setter of a gated switch is told.
enum class FailText { Fixed, FirmwareElseFixed, FirmwareOnly };

// A switch the controller must declare supported before it is staged. The support bit is
// read from the controller information the command read at its start, so an unreadable
// record never counts as support.
struct GatedSwitch {
    uint16_t token;
    const char* label;
    // Byte offset into the controller information and the bit within that byte, both passed to
    // infoBit. The offsets are decimal, the masks hexadecimal.
    uint16_t infoByte;
    uint8_t infoMask;
    const char* refusal;
    // For setters whose 1 means disabled. With it set, ON passes 0 and OFF passes 1.
    bool passOff;  // the setter is given the opposite of on
    Setter set;
    // Decides whether the fixed text below or the firmware's text for the status is shown when the
    // setter fails.
    FailText failText;
    // Left empty in the FirmwareOnly rows, where it is not used.
    const char* failure;
};

// A wrong offset or mask in a row gives no error of its own: the switch is just refused, or staged
// on a controller that did not declare it. Check the pair as carefully as the setter.
const GatedSwitch kGatedSwitches[] = {
    {TOKEN_SESMULTIPATHCFG, "SesMultiPathCfg", 2044, 0x20, "Controller does not support SesMultiPathCfg config", false,
     [](Adapter& a, uint32_t v) { return a.setSesMultiPathCfg(static_cast<uint8_t>(v)); }, FailText::FirmwareElseFixed,
     "setMultiPathConfig failed"},
    // The setter stores the bit that means unmap disabled.
    {TOKEN_UNMAP, "Scsi Unmap", 1510, 0x10, "Controller does not support enable/disable Scsi Unmap", false,
     [](Adapter& a, uint32_t v) { return a.setScsiUnmap(static_cast<uint8_t>(v)); }, FailText::FirmwareElseFixed,
     "setScsiUnmap failed"},
    {TOKEN_LARGEIOSUPPORT, "Large IO Support", 2027, 0x40,
     "Controller does not support enable/disable Large IO Support", false,
     [](Adapter& a, uint32_t v) { return a.setLargeIOSupport(static_cast<uint8_t>(v)); }, FailText::Fixed,
     "SetLargeIOSupport failed"},
    {TOKEN_LARGEQDEPTH, "Large Queue Depth", 2027, 0x10, "Controller does not support enable/disable Large Queue Depth",
     false, [](Adapter& a, uint32_t v) { return a.setLargeQDepth(static_cast<uint8_t>(v)); }, FailText::Fixed,
     "setting Large Queue Depth failed"},
    {TOKEN_FIRMWAREDEVICEORDER, "Firmware based device ordering", 2122, 0x20,
     "Controller does not support enable/disable of firmware based device ordering", false,
     [](Adapter& a, uint32_t v) { return a.setFirmwareBasedDeviceOrdering(static_cast<uint8_t>(v)); },
     FailText::FirmwareOnly, ""},
    {TOKEN_PARITYREAD_CACHEBYPASS, "Parity Read Cache bypass", 2124, 0x80,
     "Controller does not support Parity Read Cache bypass", false,
     [](Adapter& a, uint32_t v) { return a.setParityReadCacheByPass(static_cast<uint8_t>(v)); }, FailText::FirmwareOnly,
     ""},
    {TOKEN_ENABLEFLUSHWRITEVERIFY, "Flush write verify", 2027, 0x08,
     "Controller does not support write verify during cache flush", false,
     [](Adapter& a, uint32_t v) { return a.setFlushWriteVerify(static_cast<uint8_t>(v)); }, FailText::Fixed,
     "set FlushWriteVerify failed"},
    {TOKEN_IMMEDIATE_IO, "Immediate IO", 2024, 0x08, "Controller does not support enable/disable Legacy ImmeditateIO",
     true, [](Adapter& a, uint32_t v) { return a.setImmediateIO(static_cast<uint8_t>(v)); }, FailText::Fixed,
     "setImmediateIO failed"},
    {TOKEN_DRIVEACTIVITY_LED, "Drive Activity LED", 2025, 0x20,
     "Controller does not support Drive activity LED setting", false,
     [](Adapter& a, uint32_t v) { return a.setDriveActivityLED(static_cast<uint8_t>(v)); }, FailText::Fixed,
     "setDriveActivityLED failed"},
    {TOKEN_LIMIT_SATA_3G, "LimitMaxRateSATAto3G", 1517, 0x80, "Controller does not support LimitMaxRateSATAto3G", false,
     [](Adapter& a, uint32_t v) { return a.setLimitMaxRateSATA3G(static_cast<uint8_t>(v)); }, FailText::Fixed,
     "set LimitMaxRateSATAto3G failed"},
    {TOKEN_SESMONITORING, "SesMonitoring", 2026, 0x01, "Controller does not support sesMonitoring", true,
     [](Adapter& a, uint32_t v) { return a.setDisableSESMonitoring(static_cast<uint8_t>(v)); }, FailText::Fixed,
     "set SesMonitoring failed"},
    {TOKEN_ENBL_SMARTER, "EmergencySmarter", 1957, 0x01, "Controller doesn't support Emergency Spare", false,
     [](Adapter& a, uint32_t v) {
         // As in the staged table, the setter receives the address of a one-byte copy.
         uint8_t b = static_cast<uint8_t>(v);
         return a.setUseEmergencySparesForSMARTer(&b);
     },
     FailText::Fixed, "setUseEmergencySparesForSMARTer failed"},
    {TOKEN_CONFIGAUTOBALANCE, "CONFIGAUTOBALANCE", 1959, 0x01, "Configuration autobalance is not supported ", false,
     [](Adapter& a, uint32_t v) { return a.setConfigAutoBalance(v); }, FailText::Fixed, "setConfigAutoBalance failed"},
};

}  // namespace

// Looks the key up in the staged table, then tries TOKEN_PI, which needs a support query first and
// so has no row. False means the key belongs to neither; a failed setting still returns true.
bool StCtPrCp::handleSwitch(const Option& option) {
    for (const StagedSwitch& s : kStagedSwitches) {
        if (s.token != option.key) continue;
        propLabel = withTerm(s.label, s.term);
        // Words other than ON count as off here. The success row echoes the word itself.
        const bool on = option.valueText == "ON";
        running = s.set(*adapter, on ? s.onValue : s.offValue);
        if (running != 0)
            fail(running, withTerm(s.failure, s.term));
        else
            succeed(option.valueText);
        return true;
    }
    if (option.key == TOKEN_PI) {
        // Protection information: the support query's own status stands when it fails.
        propLabel = "Enable PI";
        uint8_t supported = 0;
        running = adapter->isPISupported(&supported);
        // Two cases end here: the query failed, or it worked and answered no.
        if (running != 0 || !supported) {
            // When the query worked, running is 0, so -1 stands in for it; otherwise the refusal
            // would carry a success status.
            fail(running != 0 ? running : -1, withTerm("Controller does not support %s", Resource::TERM_PI));
            return true;
        }
        uint8_t on = option.valueText == "ON" ? 1 : 0;
        running = adapter->setPreventEnablePI(&on);
        if (running != 0)
            fail(running, "setPreventEnablePI failed");
        else
            succeed(option.valueText);
        return true;
    }
    return false;
}

// Like handleSwitch, but the controller must declare support first. True means the key was found
// here, whatever the outcome.
bool StCtPrCp::handleGatedSwitch(const Option& option) {
    for (const GatedSwitch& s : kGatedSwitches) {
        if (s.token != option.key) continue;
        propLabel = s.label;
        // The refusal comes before the setter is called, so nothing is staged for an unsupported
        // switch.
        if (!infoBit(s.infoByte, s.infoMask)) {
            fail(-1, s.refusal);
            return true;
        }
        const bool on = option.valueText == "ON";
        // The inequality flips the value when passOff is set: on with passOff gives 0, off with
        // passOff gives 1, and without passOff the value goes through as it is.
        running = s.set(*adapter, (on != s.passOff) ? 1 : 0);
        if (running == 0) {
            succeed(option.valueText);
            return true;
        }
        // The firmware text is asked for only in the rows that show it; for Fixed the text stays
        // empty and the next line fills it.
        std::string text = s.failText == FailText::Fixed ? std::string() : fwText(running);
        // Covers Fixed, and FirmwareElseFixed when the firmware has no text for the status. A
        // FirmwareOnly row keeps an empty text.
        if (text.empty() && s.failText != FailText::FirmwareOnly) text = s.failure;
        fail(running, text);
        return true;
    }
    return false;
}

void StCtPrCp::handleAlarm(const Option& option) {
    propLabel = "Alarm";
    // ON is 1 and OFF is 0; a word that is neither goes to the setter as 2.
    const uint8_t value = option.valueText == "ON" ? 1 : option.valueText == "OFF" ? 0 : 2;
    running = adapter->setalarmState(value);
    if (running != 0)
        fail(running, "setalarmState failed");
    else
        succeed(option.valueText);
}

// The BIOS switches write the BIOS record at once, one write per key.
void StCtPrCp::handleBios(const Option& option) {
    // A row type of its own, since these setters are Adapter members that take one byte by value
    // and need no lambda to adapt them.
    struct BiosSwitch {
        uint16_t token;
        const char* label;
        uint8_t onValue, offValue;
        int32_t (Adapter::*set)(uint8_t);
        const char* failure;
    };
    // The on value is not 1 throughout: the two headless rows use 2 and 3, and TOKEN_ABS is
    // inverted, so ON passes 0.
    static const BiosSwitch kBiosSwitches[] = {
        {TOKEN_BIOS, "BIOS", 1, 0, &Adapter::setbiosStatus, "setbiosStatus failed"},
        {TOKEN_STOPONERROR, "Stop On Error", 1, 0, &Adapter::setbiosSOEStatus, "setbiosSOEStatus failed"},
        {TOKEN_HEADLESSCONTINUEONERROR, "Head Less Continue On Error", 2, 0, &Adapter::setbiosHCOEStatus,
         "setbiosIEStatus failed"},
        {TOKEN_HEADLESSAFEMODE, "HeadLess Safe Mode", 3, 0, &Adapter::setbiosHSMStatus, "setbiosSMEStatus failed"},
        {TOKEN_ABS, "Auto Select Boot Logical Drive", 0, 1, &Adapter::setbiosABS, "setbiosABS failed"},
    };
    for (const BiosSwitch& s : kBiosSwitches) {
        if (s.token != option.key) continue;
        propLabel = s.label;
        // Set before the setter runs, so it stays set when the write fails. The other handlers
        // that end with endBIOSDataUpdate do the same.
        splFlagAlreadHandled = true;
        running = (adapter->*s.set)(option.valueText == "ON" ? s.onValue : s.offValue);
        // The record is written only if the setter succeeded. A setter failure therefore keeps its
        // own status, and a failed write is reported with the same text.
        if (running == 0) running = adapter->endBIOSDataUpdate();
        if (running != 0)
            fail(running, s.failure);
        else
            succeed(option.valueText);
        return;
    }
}

// Sets how many devices the BIOS exposes, limited by one byte and by the controller's own maximum,
// and writes the BIOS record at once.
void StCtPrCp::handleDeviceExposure(const Option& option) {
    propLabel = "Device Exposure";
    splFlagAlreadHandled = true;
    const uint32_t number = option.kv->getUIntValue();
    const uint8_t maxLds = ctrlInfo.maxLds;
    // Tested before the controller's maximum so that each case gets its own message: with a
    // maximum of 64, 300 fails here and 100 fails in the next test.
    if (number > 255) return fail(-1, "Valid range for  Maximum device is from 0 to 255");
    if (number > maxLds) {
        char text[100];
        std::snprintf(text, sizeof(text), "MaxLDs supported by the Controller is %d", maxLds);
        return fail(-1, text);
    }
    // The cast cuts nothing, as the number is at most maxLds, itself a one-byte value. Zero is
    // accepted.
    running = adapter->setbiosDeviceExposure(static_cast<uint8_t>(number));
    if (running == 0) running = adapter->endBIOSDataUpdate();
    if (running != 0) return fail(running, "setbios Device exposure failed");
    succeed(std::to_string(number));
}

void StCtPrCp::handleLdLimit(const Option& option) {
    propLabel = "LDLimit";
    // Asked before the setter, so an unsupported controller is told "Unsupported" and its
    // restriction stays as it was.
    if (!adapter->isLDExtensionSupported()) return fail(-1, "Unsupported");
    // Both spellings of the maximum keyword select it.
    const bool maximum = option.valueText == "MAX" || option.valueText == "MAXIMUM";
    // The setter takes a restriction, so the maximum is 0, no restriction, and other words give 1.
    running = adapter->setLDRestriction(maximum ? 0 : 1);
    if (running != 0) return fail(running, "setLDLimit failed");
    succeed(option.valueText);
}

void StCtPrCp::handleJbodWriteCache(const Option& option) {
    propLabel = "JBOD Write Cache";
    // Reads the support bit directly, because this setting has three values and does not fit the
    // on/off rows of the gated table.
    if (!infoBit(2026, 0x40)) return fail(-1, "Controller does not support write cache for JBODs");
    // Not a plain on/off pair: ON is 1, OFF is 2, and 0 is left for a word that is neither.
    uint8_t mode = option.valueText == "ON" ? 1 : option.valueText == "OFF" ? 2 : 0;
    running = adapter->setJbodWriteCache(&mode);
    if (running != 0) return fail(running, "set JBOD write cache failed");
    succeed(option.valueText);
}

// Support is asked of the adapter by a query, not read from the controller information, so the
// query itself can fail.
void StCtPrCp::handleMaintenance(const Option& option) {
    propLabel = "Maintenance Mode";
    uint8_t supported = 0;
    running = adapter->isMaintenanceModeSupported(&supported);
    // A failed query keeps its own status, while a plain "no" is reported as -1, since running is
    // 0 then.
    if (running != 0 || !supported)
        return fail(running != 0 ? running : -1, "Controller don't support Maintenance mode");
    // Only NORMAL gives 0; other words switch maintenance mode on.
    running = adapter->setMaintenanceMode(option.valueText == "NORMAL" ? 0 : 1);
    if (running != 0) return fail(running, "setMaintenanceMode failed");
    succeed(option.valueText);
}

// Picks one of four boot modes by keyword and writes it to the BIOS record at once. handleBios
// handles three of the same tokens as separate on/off switches.
void StCtPrCp::handleBiosMode(const Option&) {
    propLabel = "BIOS Mode";
    splFlagAlreadHandled = true;
    struct BiosMode {
        uint16_t token;
        uint8_t mode;
        const char* shown;
    };
    // Pairs the keyword's token id with the mode number sent to the adapter and the short word
    // shown on success: TOKEN_BYPASSERROR sends 1 and shows "PE".
    static const BiosMode kModes[] = {
        {TOKEN_STOPONERROR, 0, "SOE"},
        {TOKEN_BYPASSERROR, 1, "PE"},
        {TOKEN_HEADLESSCONTINUEONERROR, 2, "IE"},
        {TOKEN_HEADLESSAFEMODE, 3, "SME"},
    };
    const KeyValue* first = options.get(TOKEN_BIOSMODE, 0);
    // The option's value is itself a token id, so it is read as a number and not as text. A
    // missing option gives 0.
    const uint16_t word = first != nullptr ? first->getUShortValue() : 0;
    for (const BiosMode& m : kModes) {
        if (m.token != word) continue;
        running = adapter->setBIOSBootMode(m.mode);
        // As in handleBios, the record is written only after the setter has accepted the mode.
        if (running == 0) running = adapter->endBIOSDataUpdate();
        if (running != 0) return fail(running, "Set BIOS Boot Mode failed");
        return succeed(m.shown);
    }
    // Reached when the word matches no row. The text is the same as for a failed write, but the
    // status is -1 and the BIOS record has not been touched.
    fail(-1, "Set BIOS Boot Mode failed");
}
