// The power-saving settings of the controller set command (ds / dimmerswitch): drive spin-down
// by drive type, the default VD power-saving policy, the spin-down time, the disable-power-saving
// schedule and the enclosure spin-up settings, all staged in the controller properties.
#include <cstdio>
#include <cstring>
#include <string>

#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/ctrl/StCtPrCp.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

const uint32_t kNotGiven = 0xFFFFFFFFu;
const uint8_t kPolicyNone = 254;
const uint32_t kMfcDefaultsSize = 76;
const uint32_t kPowerSavingMaskByte = 55;
const uint8_t kAllPowerSavingDisabled = 0xFF;
const uint8_t kScheduleAllowed = 0x40;

}  // namespace

void StCtPrCp::handleSetDSCommand(const Option& option) {
    debugLog(3, "Entering StCtPrCp::handleSetDSCommand");
    DsCmdFull ds;
    ds.dsOn = option.valueText == "ON" ? 1 : option.valueText == "OFF" ? 0 : -1;
    auto number = [this](uint16_t token, uint32_t n) {
        const KeyValue* kv = options.get(token, n);
        return kv != nullptr ? kv->getUIntValue() : kNotGiven;
    };
    if (const KeyValue* kv = options.get(TOKEN_RAID_TYPE, 0)) ds.type = kv->getUIntValue();
    if (const KeyValue* kv = options.get(TOKEN_DEFAULTLDPSPOLICY, 0)) ds.ldpsPolicy = upper(kv->getValue());
    if (options.count(TOKEN_DISABLELDPS) != 0) {
        ds.disableLdpsHours = number(TOKEN_DISABLELDPS, 0);
        ds.disableLdpsMinutes = number(TOKEN_DISABLELDPS, 1);
        ds.disableLdpsInterval = number(TOKEN_INTERVAL, 0);
    }
    ds.spinDownTime = number(TOKEN_SPINDOWNTIME, 0);
    ds.spinUpEncDrvCnt = number(TOKEN_SPINUPENCDRVCNT, 0);
    ds.spinUpEncDelay = number(TOKEN_SPINUPENCDELAY, 0);
    debugLog(4,
             "StCtPrCp::handleSetDSCommand dsCmdFull.ds_on=%d, dsCmdFull.spinDownTime=%d, dsCmdFull.spinUpEncDelay=%d, "
             "dsCmdFull.spinUpEncDrvCnt=%d, dsCmdFull.ldpsPolicy=%s",
             ds.dsOn, static_cast<int>(ds.spinDownTime), static_cast<int>(ds.spinUpEncDelay),
             static_cast<int>(ds.spinUpEncDrvCnt), ds.ldpsPolicy.c_str());
    processSetDSCmd(ds);
}

void StCtPrCp::processSetDSCmd(const DsCmdFull& ds) {
    debugLog(3, "Entering StCtPrCp::processSetDSCmd ");
    auto row = [this](const char* label, int32_t status, const std::string& text) {
        propLabel = label;
        if (status != 0)
            fail(status, text);
        else
            succeed(text);
    };
    auto end = [this](const char* text) {
        endResult = handleOuput(-1, text);
        ended = true;
    };
    uint8_t powerStates = 0;
    if (adapter->isPowerStateSupported(&powerStates) != 0 || !powerStates)
        return end("Controller does not support PowerState");
    const bool powerSavings = infoBit(1509, 0x10);
    const bool maxWithoutCache = infoBit(1509, 0x20);
    debugLog(4, "StCtPrCp::processSetDSCmd isPowerStateSupported=%d supportPowerSavings=%d", powerStates,
             powerSavings ? 1 : 0);
    const bool typeValid = ds.type >= 1 && ds.type <= 4;
    if (static_cast<int32_t>(ds.type) <= 2 && !ds.ldpsPolicy.empty())
        row("DefaultLdType", -1, "DefaultLdType is applicable only for power savings on VDs.");

    if (ds.dsOn == 1) {
        if (ds.type == 1 || ds.type == 4) {
            const int32_t s = adapter->setEnableSpinDnUnconfState(1);
            s != 0 ? row("EnblSpnUpUncDrv", s, "setEnableSpinDnUnconfState failed") : row("SpnDwnUncDrv", 0, "Enabled");
        }
        if (ds.type == 2 || ds.type == 4) {
            const int32_t s = adapter->setDisableSpinDnHSState(0);
            s != 0 ? row("DsblSpnDnHS", s, "setDisableSpinDnHSState failed") : row("SpnDwnHS", 0, "Enabled");
        }
        if (!typeValid) row("-", -1, "Parm type should be 1(UncDrv),2(HS),3(VD) and 4(all)");
        if (ds.type == 3 || ds.type == 4) {
            if (!powerSavings) {
                row("DfltLdPSPol", -1, "LD Power savings is unsupported.");
            } else if (ds.ldpsPolicy.empty()) {
                row("DefaultLdType", -1, "DefaultLdType should be auto | max | maxnocache | none for type=3|4");
            } else {
                // Both spellings of each word are one policy; the maximum is 2 whatever the
                // controller says of the level without caching.
                const std::string& p = ds.ldpsPolicy;
                const char* word = p == "AUTO"                                           ? "AUTO"
                                   : p == "NONE"                                         ? "NONE"
                                   : (p == "MAX" || p == "MAXIMUM")                      ? "MAX"
                                   : (p == "MAXNOCACHE" || p == "MAXIMUMWITHOUTCACHING") ? "MAXNOCACHE"
                                                                                         : nullptr;
                if (word == nullptr) {
                    row("DefaultLdType", -1, "ldpsPolicy should be auto | max | maxnocache | none");
                } else {
                    const std::string w = word;
                    const uint8_t level = w == "AUTO" ? 1 : w == "MAX" ? 2 : w == "NONE" ? kPolicyNone : 6;
                    if (level == 6 && !maxWithoutCache) return end("Invalid power savings level input.");
                    const int32_t s = adapter->setDefaultLDPSPolicy(level);
                    s != 0 ? row("DefaultLdType", s, "setDefaultLDPSPolicy failed") : row("DfltLdPSPol", 0, w);
                }
            }
        }
    } else if (ds.dsOn == 0) {
        if (ds.type == 1 || ds.type == 4) {
            const int32_t s = adapter->setEnableSpinDnUnconfState(0);
            s != 0 ? row("EnblSpnUpUncDrv", s, "setEnableSpinDnUnconfState failed")
                   : row("SpnDwnUncDrv", 0, "Disabled");
        }
        if (ds.type == 2 || ds.type == 4) {
            const int32_t s = adapter->setDisableSpinDnHSState(1);
            s != 0 ? row("DsblSpnDnHS", s, "setDisableSpinDnHSState failed") : row("SpnDwnHS", 0, "Disabled");
        }
        if (ds.type == 3 || ds.type == 4) {
            if (powerSavings) {
                const int32_t s = adapter->setDefaultLDPSPolicy(kPolicyNone);
                s != 0 ? row("DefaultLdType", s, "setDefaultLDPSPolicy failed") : row("DfltLdPSPol", 0, "NONE");
            } else {
                row("DfltLdPSPol", -1, "LD Power savings is unsupported.");
            }
        }
        if (!typeValid) row("-", -1, "Parm type should be 1(UncDrv),2(HS),3(VD) and 4(all)");
    }

    if (ds.spinDownTime != kNotGiven) {
        if (ds.spinDownTime < 30 || ds.spinDownTime > 1440) {
            row("SpnDwnTm", -1, "SpinDown time value should be with in 30-1440 minutes");
        } else {
            const int32_t s = adapter->setSpinDownTime(static_cast<uint16_t>(ds.spinDownTime));
            s != 0 ? row("SpnDwnTm", s, "setSpinDownTime failed")
                   : row("SpnDwnTm", 0, std::to_string(ds.spinDownTime) + " minutes");
        }
    }

    const bool scheduleGiven = ds.disableLdpsHours != kNotGiven || ds.disableLdpsMinutes != kNotGiven;
    if (!scheduleGiven && ds.spinUpEncDrvCnt == kNotGiven && ds.spinUpEncDelay == kNotGiven) return;
    if (!powerSavings) return row("DfltLdPSPol", -1, "LD Power savings is unsupported.");
    if (scheduleGiven) {
        uint8_t defaults[kMfcDefaultsSize];
        std::memset(defaults, 0, sizeof(defaults));
        const int32_t s = raidcp::sendDcmd(cp, VX_DCMD_CTRL_MFC_DEFAULTS_GET, defaults);
        const uint8_t mask = defaults[kPowerSavingMaskByte];
        if (s != 0) {
            row("DslbLdPS", s, "Failed to read MFC default data");
        } else if (mask == kAllPowerSavingDisabled || !(mask & kScheduleAllowed)) {
            row("DisableLdPS", -1, "Failed to schedule disable power savings on the Controller");
        } else if (ds.disableLdpsHours > 23 || ds.disableLdpsMinutes > 59 || ds.disableLdpsInterval > 255) {
            // Each value is checked before it is kept to its field.
            row("DisableLdPS", -1, "DisableLdPS should be hh:mm (00:00 to 23:59) with an interval from 0 to 255 hours");
        } else {
            int32_t t = adapter->setDisableLDPSInterval(static_cast<uint8_t>(ds.disableLdpsInterval));
            if (t != 0) {
                row("DsblLdPsInterval", t, "setDisableLDPSInterval");
            } else if ((t = adapter->setDisableLdPsTime(
                            static_cast<uint16_t>(ds.disableLdpsHours * 60 + ds.disableLdpsMinutes))) != 0) {
                row("DsblLdPsTime", t, "setDisableLdPsTime failed");
            } else {
                char text[100];
                std::snprintf(text, sizeof(text), "%u hours and %u minutes", ds.disableLdpsHours,
                              ds.disableLdpsMinutes);
                row("DisableLdPS hh:mm", 0, text);
            }
        }
    }
    if (ds.spinUpEncDelay != kNotGiven) {
        if (ds.spinUpEncDelay > 255) {
            row("SpnUpEncDly", -1, "spinUpEncDelay value range is from 0 to 255");
        } else {
            const int32_t s = adapter->setSpinUpEncDelay(static_cast<uint8_t>(ds.spinUpEncDelay));
            s != 0 ? row("SpnUpEncDly", s, "setSpinUpEncDelay failed")
                   : row("SpnUpEncDly", 0, std::to_string(ds.spinUpEncDelay));
        }
    }
    if (ds.spinUpEncDrvCnt != kNotGiven) {
        if (ds.spinUpEncDrvCnt > 255) {
            row("SpnUpEncDrvCnt", -1, "spinUpEncDrvCnt value range is from 0 to 255");
        } else {
            const int32_t s = adapter->setSpinUpEncDrvCnt(static_cast<uint8_t>(ds.spinUpEncDrvCnt));
            s != 0 ? row("SpnUpEncDrvCnt", s, "setSpinUpEncDrvCnt failed")
                   : row("SpinUpEncDrvCnt", 0, std::to_string(ds.spinUpEncDrvCnt));
        }
    }
}
