// The phy commands of an IT-family adapter.
#include "itcommands/controller/ITCtPhyCp.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "access/Controller.h"
#include "access/FailedRead.h"
#include "access/QxItCtrlId.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITUtils.h"
#include "dispatch/CpController.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"

namespace {

const uint32_t kOpSasConfigPage = 0x07040000;
const uint8_t kCmdResetPhyLink = 48;
const uint8_t kExtSasIoUnit = 0x10;
const uint8_t kExtSasPhy = 0x13;
const uint8_t kPageExtended = 15;
const uint8_t kPhyDisabled = 0x08;
// SAS IO unit page 1: 12-byte phy entries from byte 20.
const uint32_t kPhyEntriesAt = 20, kPhyEntrySize = 12;

std::unique_ptr<uint8_t[]> record(uint8_t action, uint8_t flag, uint8_t ext, uint8_t number, uint32_t address,
                                  uint8_t version, uint8_t length, uint32_t size) {
    std::unique_ptr<uint8_t[]> r(new uint8_t[size]());
    r[0] = action;
    r[1] = flag;
    r[6] = ext;
    r[20] = version;
    r[21] = length;
    r[22] = number;
    r[23] = kPageExtended;
    for (int i = 0; i < 4; ++i) r[24 + i] = static_cast<uint8_t>(address >> (8 * i));
    return r;
}

int send(const ITTarget& t, uint8_t* r, uint32_t size) {
    return ITUtils::sendPageRecord(t.type, t.ctrlId, kOpSasConfigPage, QX_DIR_BOTH, r, size, 1);
}

std::string invalidPhy(uint8_t phy) {
    char text[48];
    std::snprintf(text, sizeof(text), "Invalid PHY Number %d. ", phy);
    return text;
}

// The description of a state write that read a page short and wrote nothing.
std::string unwrittenText(const char* what) {
    return std::string("The ") + what + " of SAS IO unit page 1 came back short; nothing was written.";
}

// The expected link-speed texts of compare linkspeed=0..3.
const char* const kCompareSpeeds[] = {"Link Down", "3.0 Gbps", "6.0 Gbps", "12.0 Gbps"};

}  // namespace

const char* ITCtPhyCp::GetSASPhyLinkSpeed(uint8_t code) {
    debugLog(3, "Entering ITCtPhyCp::GetSASPhyLinkSpeed");
    switch (code) {
        case 0:
            return "Unknown";
        case 1:
            return "Phy disabled";
        case 2:
            return "Link Down";
        case 8:
            return "1.5 Gbps";
        case 9:
            return "3.0 Gbps";
        case 10:
            return "6.0 Gbps";
        case 11:
            return "12.0 Gbps";
        default:
            return "N/A";
    }
}

const char* ITCtPhyCp::getErrorCounterLegend() {
    return "PhyNo-Phy Number |InvalDwdCnt-Invalid Dword count | RungDispartyErrCnt-Running Disparity error count\n"
           "LosOfDwrdSynCnt-Loss of Dword synchronization count | PhyResetPrbCnt-Phy reset problem count\n";
}

void ITCtPhyCp::addLinkSpeedRow(uint8_t phy, const char* text) {
    successRow.clear();
    successRow["PhyNo"] = json::Integer(phy);
    successRow["SAS Link Speed"] = json::String(text);
    successRows.append(successRow);
}

void ITCtPhyCp::addLinkTestRow(uint8_t phy, bool passed) {
    successRow.clear();
    successRow["PhyNo"] = json::Integer(phy);
    successRow["Link_Test"] = json::String(passed ? "Passed" : "Failed");
    successRows.append(successRow);
}

void ITCtPhyCp::addErrorCounterRow(uint8_t phy, const uint32_t counters[4]) {
    successRow.clear();
    successRow["PhyNo"] = json::Integer(phy);
    successRow["InvldDwrdCount"] = json::Integer(static_cast<long>(counters[0]));
    successRow["RungDispartyErrCnt"] = json::Integer(static_cast<long>(counters[1]));
    successRow["LosOfDwrdSynCnt"] = json::Integer(static_cast<long>(counters[2]));
    successRow["PhyResetPrbCnt"] = json::Integer(static_cast<long>(counters[3]));
    successRows.append(successRow);
}

void ITCtPhyCp::addErrorCounterFailureRow(uint8_t phy, const std::string& message, int status) {
    failureRow["PhyNo"] = json::Integer(phy);
    failureRow["Status"] = json::String("Failure");
    failureRow["ErrCd"] = json::Integer(status);
    failureRow["ErrMsg"] = json::String(message);
    failureRows.append(failureRow);
}

void ITCtPhyCp::addOperationRow(int status, uint8_t phy, const std::string& operation, const std::string& message) {
    if (status == 0) {
        successRow.clear();
        successRow["PhyNo"] = json::Integer(phy);
        if (!operation.empty()) successRow["Operation"] = json::String(operation);
        successRow["Description"] = json::String("Success");
        successRows.append(successRow);
        return;
    }
    failureRow["PhyNo"] = json::Integer(phy);
    failureRow["Operation"] = json::String(operation);
    failureRow["Status"] = json::String("Failed");
    failureRow["ErrMsg"] = json::String(message);
    failureRow["ErrCd"] = json::Integer(status);
    failureRows.append(failureRow);
}

void ITCtPhyCp::addPhyStatusRow(const std::string& path, const std::string& message, int status) {
    json::Object row;
    row["Phy"] = json::String(path);
    row["Status"] = json::String(status == 0 ? "Success" : "Failure");
    row["ErrCd"] = json::Integer(status);
    row["ErrMsg"] = json::String(status == 0 ? "-" : message);
    detailedStatusRows->append(row);
}

int ITCtPhyCp::GetSasIoUnitPage0(CpController* cpController, uint8_t** page, uint32_t* length) {
    debugLog(3, "Entering ITCtPhyCp::GetSasIoUnitPage0");
    *page = nullptr;
    *length = 0;
    const ITTarget t = ITUtils::targetOf(cpController);
    uint32_t words = 0;
    // A header that stays shorter than the page's fixed part fails as a short page.
    int status = ITUtils::SasIoUnitPage0Words(t.type, t.ctrlId, &words);
    if (status != 0) {
        debugLog(3, "ITCtPhyCp::GetSasIoUnitPage0 Getting extended page length failed:%d", status);
        return status;
    }
    const uint32_t size = words * 4 + ITUtils::kPageRecordHead;
    std::unique_ptr<uint8_t[]> r = record(1, 1, kExtSasIoUnit, 0, 0, 5, static_cast<uint8_t>(words), size);
    status = send(t, r.get(), size);
    if (status != 0) {
        handleOuput(-1, "Failed to retrieve phy information.");
        return status;
    }
    uint8_t* out = new uint8_t[size]();
    std::memcpy(out, r.get() + ITUtils::kPageRecordHead, words * 4);
    *page = out;
    *length = words * 4;
    debugLog(3, "Exiting ITCtPhyCp::GetSasIoUnitPage0");
    return 0;
}

int ITCtPhyCp::SetPhyState(CpController* cpController, bool enable, uint8_t phyCount, bool all, uint8_t phy,
                           std::string& message) {
    debugLog(3, "Entering ITCtPhyCp::SetPhyState");
    const ITTarget t = ITUtils::targetOf(cpController);
    // The page must hold every entry the write changes: a header that gives less is asked once
    // more, and a page that stays short is not written.
    const uint32_t entries = all ? phyCount : static_cast<uint32_t>(phy) + 1;
    uint32_t words = 0;
    int status = ITUtils::SasIoUnitPage1Words(t.type, t.ctrlId, kPhyEntriesAt + kPhyEntrySize * entries, &words);
    if (status != 0) {
        message = "Unable to retrieve Phy Information";
        if (status == kAdapterShortAnswer) shortRead = "header";
        return status;
    }
    const uint32_t size = words * 4 + ITUtils::kPageRecordHead;
    std::unique_ptr<uint8_t[]> r = record(1, 1, kExtSasIoUnit, 1, 0, 9, static_cast<uint8_t>(words), size);
    r[4] = static_cast<uint8_t>(words);
    r[5] = static_cast<uint8_t>(words >> 8);
    status = send(t, r.get(), size);
    if (status != 0) {
        message = "Unable to retrieve Phy Information";
        if (status == kAdapterShortAnswer) shortRead = "current copy";
        return status;
    }
    uint8_t* p = r.get() + ITUtils::kPageRecordHead;
    const uint32_t first = all ? 0 : phy;
    for (uint32_t i = first; i < entries && kPhyEntriesAt + kPhyEntrySize * (i + 1) <= words * 4; ++i) {
        uint8_t& flags = p[kPhyEntriesAt + kPhyEntrySize * i + 2];
        flags = enable ? static_cast<uint8_t>(flags & ~kPhyDisabled) : static_cast<uint8_t>(flags | kPhyDisabled);
    }
    r[0] = 2;
    r[21] = static_cast<uint8_t>(words);
    status = send(t, r.get(), size);
    if (status != 0) {
        message = "Unable to complete Phy operation";
        return status;
    }
    debugLog(3, "Exiting ITCtPhyCp::SetPhyState");
    return 0;
}

int ITCtPhyCp::PhyLinkReset(CpController* cpController, bool hard, uint8_t phy, std::string& message) {
    debugLog(3, "Entering ITCtPhyCp::PhyLinkReset");
    const ITTarget t = ITUtils::targetOf(cpController);
    int status =
        ITUtils::send(t.type, QX_CMDTYPE_CONTROLLER, kCmdResetPhyLink, t.ctrlId, nullptr, 0, hard ? 2 : 1, phy);
    if (status != 0) message = "Reset Phy failed";
    debugLog(3, "Exiting ITCtPhyCp::PhyLinkReset");
    return status;
}

int ITCtPhyCp::GetPhyLinkErrorStat(CpController* cpController, uint8_t phy) {
    debugLog(3, "Entering ITCtPhyCp::GetPhyLinkErrorStat");
    const ITTarget t = ITUtils::targetOf(cpController);
    uint32_t words = 0;
    // A header that stays shorter than the counters fails as a short page.
    int status = ITUtils::SasPhyPage1Words(t.type, t.ctrlId, phy, &words);
    if (status == 0) {
        const uint32_t size = words * 4 + ITUtils::kPageRecordHead;
        std::unique_ptr<uint8_t[]> r = record(1, 1, kExtSasPhy, 1, phy, 1, static_cast<uint8_t>(words), size);
        status = send(t, r.get(), size);
        if (status == 0) {
            const uint8_t* page = r.get() + ITUtils::kPageRecordHead;
            uint32_t counters[4];
            for (int i = 0; i < 4; ++i)
                counters[i] = static_cast<uint32_t>(page[12 + 4 * i] | page[13 + 4 * i] << 8 | page[14 + 4 * i] << 16 |
                                                    page[15 + 4 * i] << 24);
            addErrorCounterRow(phy, counters);
            debugLog(3, "Exiting ITCtPhyCp::GetPhyLinkErrorStat");
            return 0;
        }
    }
    debugLog(4, "ITCtPhyCp::GetPhyLinkErrorStat - Error reading phy error counters");
    addErrorCounterFailureRow(phy, "error reading phy error counters", status);
    return status;
}

int ITCtPhyCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITCtPhyCp::process");
    const ITTarget t = ITUtils::targetOf(cpController);
    KeyValueQuery options(cmd->getKeyValueList());
    std::vector<uint8_t> phys;
    bool all = false;
    for (uint32_t i = 0; i < options.count(TOKEN_OBJ_PHY); ++i) {
        int v = options.get(TOKEN_OBJ_PHY, i)->getIntValue();
        if (i == 0 && v == TOKEN_OBJ_ALL) all = true;
        phys.push_back(static_cast<uint8_t>(v));
    }
    if (options.count(TOKEN_ALL) > 0) return handleOuput(-1, "Un-supported command");
    const bool changes =
        options.count(TOKEN_STATE) > 0 || options.count(TOKEN_RESET) > 0 || options.count(TOKEN_HARD) > 0;
    if (changes && t.type == ctrltype::kIr3Library) return handleOuput(-1, "Un-supported Command");
    if (options.count(TOKEN_PHY_LINK_SPEED) > 0 && options.count(TOKEN_COMPARE) == 0)
        return handleOuput(-1, "Un-supported command");

    debugLog(3, "ITCtPhyCp::process - Getting SASIOUnitPage0 ...");
    uint8_t* raw = nullptr;
    uint32_t length = 0;
    int result = GetSasIoUnitPage0(cpController, &raw, &length);
    std::unique_ptr<uint8_t[]> page0(raw);
    debugLog(3, "ITCtPhyCp::process - Getting SASIOUnitPage0 retCode:%d", result);
    if (result != 0) return handleOuput(result, "Unable to retrieve SAS Phy information");
    if (!page0) return handleOuput(-1, "Unable to retrieve SAS Phy information");
    uint8_t page5[32] = {0};
    int status = ITUtils::GetManufacturingPage5(t.type, t.ctrlId, page5);
    if (status != 0) return handleOuput(status, "Unable to retrieve man page information");
    const uint8_t count = page5[4];
    debugLog(3, "ITCtPhyCp::process - Total phys:%d", count);
    const uint8_t index = getCurrentCtrlId();
    // The logical link rate of a phy; a phy beyond the page's entries reads as unknown.
    auto logicalRate = [&](uint8_t phy) -> uint8_t {
        const uint32_t at = 16 + 20u * phy + 3;
        return at < length ? static_cast<uint8_t>(page0[at] >> 4) : 0;
    };
    auto finish = [&](const char* member) {
        if (!failureRows.empty()) *detailedStatusRows = failureRows;
        if (!successRows.empty()) (*responseObject)[member] = successRows;
    };
    int overall = 0;

    if (options.count(TOKEN_PHY_ERROR_COUNTERS) > 0) {
        debugLog(3, "ITCtPhyCp::process - Request for PHY error counters");
        // A phy whose page stayed short answers as a short page, unless another failed otherwise.
        auto counted = [&](int read) {
            if (read != 0) overall = read == kAdapterShortAnswer && (overall == 0 || overall == read) ? read : -1;
        };
        if (all) {
            for (uint8_t p = 0; p < count; ++p) counted(GetPhyLinkErrorStat(cpController, p));
        } else {
            for (uint8_t p : phys) {
                if (p >= count) {
                    addErrorCounterFailureRow(p, invalidPhy(p), -1);
                    overall = -1;
                } else {
                    counted(GetPhyLinkErrorStat(cpController, p));
                }
            }
        }
        finish("Phy Info");
        if (!successRows.empty()) (*responseObject)["Legacy Message"] = json::String(getErrorCounterLegend());
        return handleOuput(overall, "Show Phy Error Counters");
    }

    if (options.count(TOKEN_STATE) > 0) {
        const std::string state = options.get(TOKEN_STATE, 0)->getValue();
        const bool enable = strcasecmp(state.c_str(), "on") == 0;
        debugLog(3, "ITCtPhyCp::process - Request to set phy state:%d", enable ? 1 : 0);
        if (all) {
            debugLog(3, "ITCtPhyCp::process - Request to set all phys");
            std::string message;
            status = SetPhyState(cpController, enable, count, true, 0, message);
            char path[32];
            std::snprintf(path, sizeof(path), "/c%d/pall", index);
            addPhyStatusRow(path, "Failed", status);
            (*responseObject)["Phy Info"] = *detailedStatusRows;
            *detailedStatusRows = json::Array();
            if (shortRead != nullptr) return handleOuput(-1, unwrittenText(shortRead));
            return handleOuput(status, "Set Phy state");
        }
        bool written = false;
        for (uint8_t p : phys) {
            debugLog(3, "ITCtPhyCp::process - Request to set phy:%d", p);
            std::string message;
            if (p >= count) {
                overall = -1;
                addOperationRow(-1, p, state, invalidPhy(p));
                continue;
            }
            status = SetPhyState(cpController, enable, count, false, p, message);
            debugLog(3, "ITCtPhyCp::process - SetPhyState retCode:%d", status);
            if (status != 0) overall = -1;
            if (status == 0) written = true;
            addOperationRow(status, p, state, message);
        }
        finish("Phy Info");
        if (shortRead != nullptr && !written) return handleOuput(-1, unwrittenText(shortRead));
        return handleOuput(overall, "Set Phy state");
    }

    if (options.count(TOKEN_RESET) > 0 || options.count(TOKEN_HARD) > 0) {
        const bool hard = options.count(TOKEN_HARD) > 0;
        const std::string operation = hard ? "hard reset" : "reset";
        std::vector<uint8_t> targets;
        if (all)
            for (uint8_t p = 0; p < count; ++p) targets.push_back(p);
        else
            targets = phys;
        for (uint8_t p : targets) {
            std::string message;
            if (p >= count) {
                overall = -1;
                addOperationRow(-1, p, operation, invalidPhy(p));
                continue;
            }
            status = PhyLinkReset(cpController, hard, p, message);
            if (status != 0) overall = -1;
            addOperationRow(status, p, operation, message);
        }
        finish("Phy Info");
        return handleOuput(overall, "Reset Phy");
    }

    if (options.count(TOKEN_PHY_SHOW) > 0) {
        if (all) {
            for (uint8_t p = 0; p < count; ++p) addLinkSpeedRow(p, GetSASPhyLinkSpeed(logicalRate(p)));
        } else {
            for (uint8_t p : phys) {
                char path[32];
                std::snprintf(path, sizeof(path), "/c%d/p%d", index, p);
                if (p >= count) {
                    addPhyStatusRow(path, "Invalid phy", -1);
                    overall = -1;
                    continue;
                }
                addLinkSpeedRow(p, GetSASPhyLinkSpeed(logicalRate(p)));
                addPhyStatusRow(path, "", 0);
            }
        }
    } else if (options.count(TOKEN_COMPARE) > 0) {
        debugLog(3, "ITCtPhyCp::process - Compare linkspeed test");
        if (all) {
            debugLog(1, "ITCtPhyCp::process - Comparing phy all is not supported");
            return handleOuput(-1, "Unsupported Command.");
        }
        const uint8_t wanted = options.get(TOKEN_PHY_LINK_SPEED, 0)->getUCharValue();
        debugLog(3, "ITCtPhyCp::process - Linkstate:%d", wanted);
        if (wanted > 3) {
            debugLog(1, "ITCtPhyCp::process - Incorrect link state provided. Link test failed.");
            return handleOuput(-1, "Test Link State Failed.");
        }
        const char* expected = kCompareSpeeds[wanted];
        debugLog(3, "ITCtPhyCp::process - actualLinkRate:%s", expected);
        for (uint8_t p : phys) {
            char path[32];
            std::snprintf(path, sizeof(path), "/c%d/p%d", index, p);
            if (p >= count) {
                addPhyStatusRow(path, "Invalid phy", -1);
                overall = -1;
                continue;
            }
            const char* actual = GetSASPhyLinkSpeed(logicalRate(p));
            const bool passed = std::strcmp(actual, expected) == 0;
            debugLog(3, "ITCtPhyCp::process - SAS Test - phyLinkTest:%d", passed ? 1 : 0);
            addPhyStatusRow(path, "", 0);
            addLinkTestRow(p, passed);
        }
    }
    finish("Test Link State");
    debugLog(3, "Exiting ITCtPhyCp::process");
    return handleOuput(overall, "");
}
