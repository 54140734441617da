// The drive power-saving report of the controller show (/cx show ds).
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/ctrl/CtrlPropRows.h"
#include "commands/ctrl/PropertyShow.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

const uint32_t kPowerSavingByte = 1509;  // bit 0x10: VD power saving; bit 0x20: maximum without caching
const uint32_t kMfcDefaultsSize = 76;
const uint32_t kDisableMaskByte = 55;  // of the manufacturing defaults

// For values that go with an unsigned conversion in the format; the text is cut at 47 characters.
std::string number(const char* format, unsigned value) {
    char text[48];
    snprintf(text, sizeof(text), format, value);
    return text;
}

// Policies 1 and 5 share a text, and 6 reads like 2 unless the controller has the maximum without
// caching. A number not listed, such as 3, gives "Enabled".
std::string policyText(uint8_t policy, bool noCaching) {
    switch (policy) {
        case 0:
            return "Controller Defined";
        case 1:
        case 5:
            return "Automatic";
        case 2:
            return "Maximum";
        case 6:
            return noCaching ? "Maximum without caching" : "Maximum";
        case 254:
            return "None";
        default:
            return "Enabled";
    }
}

std::string disableMaskText(uint8_t mask) {
    // The two whole-byte values must be tested before the single bits, since both also contain
    // bits 0x04, 0x02 and 0x01.
    if (mask == 0xFF) return "All power saving options are disabled!!";
    if (mask == 0x7F) return "All power saving options are enabled";
    // Only the first matching bit is reported: 0x06 gives the text for configured drives and says
    // nothing of the spare drives.
    if (mask & 0x04) return "Don't auto spin down configured drives is set";
    if (mask & 0x02)
        return std::string("Don't auto spin down ") + Resource::getInstance()->getTerm(Resource::TERM_SPARE) +
               " drives is set";
    if (mask & 0x01) return "Don't auto spin down unconfigured drives is set";
    return "-";
}

}  // namespace

// Each query after the support check reports its own success or failure and does not stop the
// next. The returned status is that of the last query only, so callers must look at the failure
// rows as well.
int SwCtPrCp::processShowDSCmd(CpController* controller, json::Array* successRows, json::Array* failureRows) {
    debugLog(3, "Entering SwCtPrCp::processShowDSCmd");
    const uint8_t index = raidcp::ctrlIndex(controller);
    json::Object row;
    auto add = [&](json::Array* rows, int32_t status, const std::string& label, const std::string& text) {
        // The one row object is reused: each call passes it through addCtrlPropRow again before
        // appending it.
        addCtrlPropRow(index, status, label, text, row);
        rows->append(row);
    };
    Adapter* adapter = modelAdapter(controller);
    if (adapter == nullptr) {
        add(failureRows, -1, "DS", "Failed to communicate with the Controller.");
        return -1;
    }
    uint8_t info[sizeof(VX_CTRL_INFO)];
    // The status of the read below is not checked. With the buffer cleared first, a read that
    // fills nothing leaves both bits off and the short report is given.
    std::memset(info, 0, sizeof(info));
    raidcp::sendDcmd(controller, VX_DCMD_CTRL_GET_INFO, info);
    const bool savings = (info[kPowerSavingByte] & 0x10) != 0, noCaching = (info[kPowerSavingByte] & 0x20) != 0;

    uint8_t powerStates = 0;
    int32_t status = adapter->isPowerStateSupported(&powerStates);
    debugLog(4, "SwCtPrCp::processShowDSCmd powerstate=%d, supportPowerSavings=%d", powerStates, savings ? 1 : 0);
    if (status != 0 || powerStates == 0) {
        add(failureRows, status, "DS", "Controller does not support Power savings.");
        // A fixed -1, because the status itself is 0 when the query worked but reported no
        // support.
        return -1;
    }

    uint32_t unconf = 0, spares = 0;
    status = adapter->getEnableSpinDnUnconfState(&unconf);
    debugLog(4, "SwCtPrCp::processShowDSCmd retCode=%d, EnableSpinDnUnconfState=%d", status, unconf);
    if (status != 0)
        add(failureRows, status, "SpnDwnUncDrv", "getEnableSpinDnUnconfState failed");
    else
        add(successRows, 0, "SpnDwnUncDrv", unconf == 1 ? "Enabled" : "Disabled");
    // This state has the opposite sense to the one before: 1 means that spin-down is disabled for
    // these drives.
    status = adapter->getDisableSpinDnHSState(&spares);
    debugLog(4, "SwCtPrCp::processShowDSCmd retCode=%d, DisableSpinDnHSState=%d", status, spares);
    if (status != 0)
        add(failureRows, status, "SpnDwnHS", "getDisableSpinDnHSState failed");
    else
        add(successRows, 0, "SpnDwnHS", spares == 1 ? "Disabled" : "Enabled");
    uint16_t spinDown = 0;
    status = adapter->getSpinDownTime(&spinDown);
    debugLog(4, "SwCtPrCp::processShowDSCmd retCode=%d, SpinDownTime=%d", status, spinDown);
    if (status != 0)
        add(failureRows, status, "SpnDwnTm", "getSpinDownTime failed");
    else
        add(successRows, 0, "SpnDwnTm", number("%u minute(s)", spinDown));
    // Without drive power savings the report ends after three rows, with the status of the
    // spin-down time query.
    if (!savings) return status;

    uint8_t policy = 0;
    status = adapter->getDefaultLDPSPolicy(&policy);
    debugLog(4, "SwCtPrCp::processShowDSCmd retCode=%d, DefaultLDPSPolicy=%d", status, policy);
    if (status != 0) {
        add(failureRows, status, "DefaultLdPSPolicy", "getDefaultLDPSPolicy failed");
    } else {
        // One policy value feeds two rows: 254 gives "Disabled" here and "None" below, while 2
        // gives "Enabled" and "Maximum".
        add(successRows, 0, "SpnDwnCfgDrv", policy == 254 ? "Disabled" : "Enabled");
        add(successRows, 0, "DefaultLdPSPolicy", policyText(policy, noCaching));
    }

    uint8_t mfc[kMfcDefaultsSize];
    std::memset(mfc, 0, sizeof(mfc));
    status = raidcp::sendDcmd(controller, VX_DCMD_CTRL_MFC_DEFAULTS_GET, mfc);
    // Bit 0x40 selects the interval and time rows. 0xFF contains that bit too but has a text of
    // its own, so it is excluded by name below: 0x40 leads to the two queries, 0xFF and 0x04 to
    // disableMaskText.
    const uint8_t mask = mfc[kDisableMaskByte];
    if (status != 0) {
        add(failureRows, status, "DsblLDPS", "Failed to read MFC default data");
    } else if (mask != 0xFF && (mask & 0x40)) {
        uint8_t interval = 0;
        uint16_t time = 0;
        // Kept in a variable of its own, since the time query below overwrites status and both
        // results are needed afterwards.
        const int32_t intervalStatus = adapter->getDisableLDPSInterval(&interval);
        if (intervalStatus != 0) add(failureRows, intervalStatus, "DsblLdPsIntvl", "getDisableLDPSInterval failed");
        status = adapter->getDisableLdPsTime(&time);
        if (status != 0) add(failureRows, status, "DsblLdPsTime", "getDisableLdPsTime failed");
        // The two values are shown only as a pair; if one query fails, its failure row appears and
        // the other value is left out.
        if (intervalStatus == 0 && status == 0) {
            add(successRows, 0, "DsblLdPsInterval", number("%u hours", interval));
            add(successRows, 0, "DsblLdPsTime", number("%u minutes", time));
        }
    } else {
        add(successRows, 0, "DsblPwStt", disableMaskText(mask));
    }

    uint8_t delay = 0, count = 0;
    status = adapter->getSpinUpEncDelay(&delay);
    debugLog(4, "SwCtPrCp::processShowDSCmd retCode=%d, SpinUpEncDelay=%d", status, delay);
    if (status != 0)
        add(failureRows, status, "SpnUpEncDly", "getSpinUpEncDelay failed");
    else
        add(successRows, 0, "SpnUpEncDly", number("%u second(s)", delay));
    status = adapter->getSpinUpEncDrvCnt(&count);
    if (status != 0)
        add(failureRows, status, "spinUpEncDrvCnt", "getSpinUpEncDrvCnt failed");
    else
        add(successRows, 0, "spinUpEncDrvCnt", number("%u ", count));
    // The status of the drive count query; an earlier failure shows only in the rows.
    return status;
}

namespace ctrlprops {

// Any row among the failures fails the command, whatever the last query gave.
void showPowerSaving(PropertyShow& s) {
    // The list may already hold failures of earlier properties, so only growth during this call
    // counts.
    const size_t failuresBefore = s.failureRows.size();
    const uint8_t result = s.keep(s.processor.processShowDSCmd(s.controller, &s.propertyRows, &s.failureRows));
    if (result != 0 || s.failureRows.size() != failuresBefore) {
        s.failed = true;
        // If the last query succeeded but an earlier one left a failure row, there is no status to
        // pass on and 0xFF stands in for it.
        s.failedWith = result != 0 ? result : 0xFF;
    }
}

}  // namespace ctrlprops
