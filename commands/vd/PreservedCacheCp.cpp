// The preserved-cache processor: the list of drives with preserved cache, and its discard.
#include "commands/vd/PreservedCacheCp.h"

#include <cstring>

#include "command/CmdObject.h"
#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "document/SizeFormat.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

const uint8_t kBlocked = 3;
// The auto-configuration behaviour that makes a new drive an EPD.
const uint16_t kAutoConfigEpd = 5;

const char* stateText(uint8_t state) {
    switch (state) {
        case 0:
            return "Offline";
        case 1:
            return "Partially Degraded";
        case 2:
            return "Degraded";
        default:
            return "Optimal";
    }
}

}  // namespace

int PreservedCacheCp::getPrsrvdCacheBitmap(Adapter* adapter) {
    debugLog(3, "Entering PreservedCacheCp::getPrsrvdCacheBitmap");
    if (adapter->isLDExtensionSupported()) {
        debugLog(4, " PreservedCacheCp::getPrsrvdCacheBitmap procesing the ld bitmap extension");
        extended = true;
        return adapter->getPreservedCacheVDBitsExt(extendedMap);
    }
    extended = false;
    uint8_t bytes[8] = {};
    const int status = adapter->getPreservedCacheVDBits(bytes);
    std::memcpy(&basicMap, bytes, sizeof(basicMap));
    return status;
}

bool PreservedCacheCp::isPrsrvdCacheEmpty() const {
    debugLog(3, "Entering PreservedCacheCp::isPrsrvdCacheEmpty");
    if (!extended) return basicMap == 0;
    for (uint8_t b : extendedMap)
        if (b != 0) return false;
    return true;
}

bool PreservedCacheCp::isLDinBitMap(int targetId) const {
    debugLog(3, "Entering PreservedCacheCp::isLDinBitMap processing for ldid=%d", targetId);
    if (targetId < 0) return false;
    if (extended) return targetId < 256 && (extendedMap[targetId / 8] >> (targetId % 8)) & 1;
    return targetId < 64 && ((basicMap >> targetId) & 1) != 0;
}

void PreservedCacheCp::buildStatusRow(uint8_t ctrl, uint8_t targetId, int errorCode, const std::string& message,
                                      json::Object& row) {
    fillCtrlStatusRow(ctrl, targetId, errorCode, message, row);
}

int PreservedCacheCp::run(CpController* cp, CmdObject* cmd) {
    debugLog(3, "Entering PreservedCacheCp::process");
    const std::string vdAbbr = Resource::getInstance()->getTerm(Resource::TERM_VD);
    const std::string vdName = Resource::getInstance()->getTerm(Resource::TERM_VD_DET);
    RaidManager* model = raidcp::modelOf(cp);
    if (model == nullptr) return handleOuput(-1, "Memory Allocation Failed."), -1;
    Adapter* adapter = nullptr;
    if (model->getAdapter(&adapter) != 0 || adapter == nullptr)
        return handleOuput(-1, "Failed to communicate with the Controller."), -1;
    if (getPrsrvdCacheBitmap(adapter) != 0) return handleOuput(-1, "Failed to get preserved cache info."), -1;
    if (isPrsrvdCacheEmpty()) return handleOuput(0, "No " + vdName + " has Preserved Cache Data."), 0;

    bool epd = false;
    uint8_t personality = 0;
    adapter->getsupportPersonalityChange(&personality);
    if (personality == 1) {
        uint8_t record[16] = {};
        uint16_t behaviour = 0;
        if (adapter->getAutoConfigParam(record, 0, 0, 0) == 0) {
            std::memcpy(&behaviour, record + 6, sizeof(behaviour));
            epd = behaviour == kAutoConfigEpd;
        }
    }
    debugLog(4, "PreservedCacheCp::process isEPD=%d subtoken=%d", epd, cmd->getTokenId());
    ArrayList<VirtualDisk*>* list = nullptr;
    if (model->getVdList(&list) != 0 || list == nullptr)
        return handleOuput(-1, "Could not get list of " + vdAbbr + "'s."), -1;

    KeyValueQuery options(cmd->getKeyValueList());
    bool failed = false;
    int result = 0;
    std::string answer;
    json::Object row;
    uint8_t maxVds = 0;
    const bool all = options.count(TOKEN_OBJ_VD) > 0 && options.get(TOKEN_OBJ_VD, 0)->getUIntValue() == TOKEN_OBJ_ALL;
    if ((cmd->getTokenId() == TOKEN_SHOW || all) && adapter->getMaxAllowedVd(&maxVds) != 0)
        return handleOuput(-1, "Failed to get the maximum number of " + vdAbbr + "s."), -1;

    if (cmd->getTokenId() == TOKEN_SHOW) {
        const std::string column = epd ? "VD/EPD" : vdAbbr;
        for (uint32_t t = 0; t < maxVds; ++t) {
            if (!isLDinBitMap(static_cast<int>(t))) continue;
            debugLog(4, "PreservedCacheCp::process preserved cache present for ld=%d", t);
            VirtualDisk* vd = findByTarget(list, static_cast<uint8_t>(t));
            row[column] = json::Integer(t);
            if (vd == nullptr) {
                row["Size"] = json::String("-");
                row["State"] = json::String("Missing");
            } else {
                uint64_t blocks = 0;
                uint16_t blockSize = 0;
                uint8_t state = 0;
                vd->getDataSizeInBlocks(&blocks);
                vd->getBlockSizeOfVd(&blockSize);
                vd->getState(&state);
                const uint64_t kb = (blockSize == 0 || blockSize == 512) ? blocks >> 1 : blocks * (blockSize >> 10);
                char size[64] = {};
                if (isOemTerminology())
                    formatSizeKiB(kb, size);
                else
                    formatSizeKB(kb, size);
                debugLog(4, "PreservedCacheCp::process ld=%d state=%d size=%s", t, state, size);
                row["Size"] = json::String(size);
                row["State"] = json::String(stateText(state));
            }
            responseArray->append(row);
        }
        if (isOemTerminology()) {
            (*responseObject)["VD Status"] = *responseArray;
            (*responseObject)["Legacy Message"] = json::String(getDriveLegend());
        }
    } else if (cmd->getTokenId() == TOKEN_DELETE) {
        const uint32_t n = all ? maxVds : options.count(TOKEN_OBJ_VD);
        const bool force = options.count(TOKEN_FORCE) > 0;
        model->sortVdList(list);
        const uint8_t ctrl = getCurrentCtrlId();
        auto status = [&](uint8_t t, int code, const std::string& text) {
            buildStatusRow(ctrl, t, code, text, row);
            detailedStatusRows->append(row);
            if (code != 0) failed = true;
        };
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t t = all ? static_cast<uint8_t>(k) : options.get(TOKEN_OBJ_VD, k)->getUCharValue();
            if (!isLDinBitMap(t)) {
                if (!all) status(t, -1, vdName + " doesn't have Preserved Cache Data.");
                continue;
            }
            debugLog(4, "PreservedCacheCp::process processing delete for ld=%d ", t);
            VirtualDisk* vd = findByTarget(list, t);
            bool clear = true;
            if (vd != nullptr) {
                uint8_t policy = 0, accessStatus = 0;
                vd->getCurrentAccessPolicy(&policy);
                vd->getAccessPolicyStatus(&accessStatus);
                debugLog(4,
                         "PreservedCacheCp::process processing delete for CurrentAccessPolicy=%d, AcessPolicyStatus=%d",
                         policy, accessStatus);
                if (policy == kBlocked && accessStatus == 1) {
                    result = vd->setRemoveBlockedAccess(all ? 1 : 0);
                    if (result != 0) {
                        status(t, -1, "Remove Blocked access failed");
                        continue;
                    }
                }
                // The values read before the removal decide: a drive that ran blocked keeps its
                // cache in this command.
                clear = policy != kBlocked && accessStatus != 1;
            }
            if (clear) {
                result = adapter->clearPreservedCacheData(t);
                if (result != 0) {
                    status(t, -1, vdName + " preserved Cache Data Not Cleared.");
                    continue;
                }
                answer = vdName + " preserved Cache Data Cleared.";
                status(t, 0, "");
            }
            if (vd != nullptr && force) {
                uint8_t state = 0xFF;
                vd->getState(&state);
                debugLog(4, "PreservedCacheCp::process processing delete for clearPrsrvdCache=%d, VdState=%d", clear,
                         state);
                if (clear && state == 0) {
                    VdId* id = dynamic_cast<VdId*>(vd->getId());
                    const int32_t s = model->deleteVd(id, vd->isVdSSCD() ? 1 : 0, 0, 0);
                    if (s != 0)
                        status(t, s, "Deletion of offline " + vdAbbr + " failed.");
                    else
                        answer = "Preserved cache data cleared and offline " + vdAbbr + " deleted.";
                }
            }
        }
    }
    if (failed && isOemTerminology()) (*responseObject)["Legacy Message"] = json::String(getDriveLegend());
    handleOuput(failed ? 1 : 0, failed ? "" : answer);
    return result;
}
