// The bad-block-management processor: log counters per VD, and the clearing of a VD's table.
#include "commands/vd/BbmtCp.h"

#include <cstring>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/LdRecords.h"
#include "log/DebugLog.h"
#include "mfi/VdIdMfi.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

const int32_t kBbmNotEnabled = 1, kDeviceNotFound = 12;

uint16_t seqNumOf(VirtualDisk* vd) {
    VdIdMfi* id = dynamic_cast<VdIdMfi*>(vd->getId());
    return id != nullptr ? id->getSeqNum() : 0;
}

}  // namespace

void BbmtCp::buildStatusRow(uint8_t ctrl, uint8_t targetId, int errorCode, const std::string& message,
                            json::Object& row) {
    fillCtrlStatusRow(ctrl, targetId, errorCode, message, row);
}

int BbmtCp::run(CpController* cp, CmdObject* cmd) {
    debugLog(3, "Entering BbmtCp::process");
    Resource* res = Resource::getInstance();
    RaidManager* model = raidcp::modelOf(cp);
    if (model == nullptr) return handleOuput(-1, "Memory allocation failed"), -1;
    uint8_t vdCount = 0;
    int32_t status = model->getVdCount(&vdCount);
    debugLog(4, "getVdCount return value is %d and Vd count is %d", status, vdCount);
    if (status != 0) return handleOuput(-1, fwTextOr(status, "Show BBMT failed")), -1;
    Adapter* adapter = nullptr;
    if (model->getAdapter(&adapter) != 0 || adapter == nullptr) return handleOuput(-1, res->getMessage(45)), -1;
    KeyValueQuery options(cmd->getKeyValueList());
    const bool all = options.count(TOKEN_OBJ_VD) > 0 && options.get(TOKEN_OBJ_VD, 0)->getUIntValue() == TOKEN_OBJ_ALL;
    const uint32_t n = all ? vdCount : options.count(TOKEN_OBJ_VD);
    ArrayList<VirtualDisk*>* list = nullptr;
    if (model->getVdList(&list) != 0 || list == nullptr) return handleOuput(-1, res->getMessage(46)), -1;
    debugLog(4, "Sorting Vd list");
    model->sortVdList(list);

    const uint8_t ctrl = getCurrentCtrlId();
    bool partial = false, invalidNumber = false;
    int32_t result = 0;
    std::string text;
    json::Object row, statusRow;
    auto fail = [&](uint8_t id, const std::string& message) {
        buildStatusRow(ctrl, id, -1, message, statusRow);
        detailedStatusRows->append(statusRow);
        partial = true;
        text.clear();
    };
    auto bbmRow = [&](uint8_t id, VirtualDisk* vd, const VX_LD_BBM_LOG& log) {
        std::string name;
        if (vd->getName(&name) != 0) name = "-";
        row["VD"] = json::Integer(id);
        row["Name"] = json::String(name);
        row["Corrected entries"] = json::Integer(static_cast<uint32_t>(log.corrected));
        row["Un-Corrected entries"] = json::Integer(static_cast<uint32_t>(log.uncorrected));
        responseArray->append(row);
    };

    if (cmd->getTokenId() == TOKEN_SHOW) {
        debugLog(4, "Processing SHOW suboption");
        if (all) {
            std::vector<uint8_t> reply(kBbmLogListSize, 0);
            status = raidcp::sendDcmd(cp, VX_DCMD_LD_BBM_LOG_DETAIL_GET, DcmdMbox(), reply.data(), kBbmLogListSize);
            debugLog(4, "BBMLogGet returns %d", status);
            if (status == kBbmNotEnabled) return handleOuput(-1, res->getMessage(47)), 1;
            if (status != 0) {
                fail(0, res->getMessage(48));
                handleOuput(1, "");
                return status;
            }
            uint32_t count = 0;
            std::memcpy(&count, reply.data(), sizeof(count));
            uint32_t epds = 0, walked = 0;
            for (uint16_t i = 0; i < list->getCount() && i < count; ++i, ++walked) {
                VirtualDisk* vd = list->get(i);
                if (vd == nullptr) continue;
                if (vd->isVolumeEPD()) {
                    ++epds;
                    continue;
                }
                const uint8_t id = targetIdOf(vd);
                if (id == 0xFF) {
                    fail(id, res->getMessage(30));
                    continue;
                }
                VX_LD_BBM_LOG log;
                std::memcpy(&log, reply.data() + kBbmLogListHeader + sizeof(VX_LD_BBM_LOG) * id, sizeof(log));
                bbmRow(id, vd, log);
            }
            debugLog(4, "totalEpd=%d, vdcount:%d", epds, list->getCount());
            if (epds == walked) text = res->getMessage(2);
        } else {
            for (uint32_t k = 0; k < n; ++k) {
                const uint8_t id = options.get(TOKEN_OBJ_VD, k)->getUCharValue();
                if (model->isTargetIdInUse(id, 0) != 1) {
                    fail(id, res->getMessage(30));
                    invalidNumber = true;
                    continue;
                }
                VirtualDisk* vd = findByTarget(list, id);
                if (vd == nullptr) continue;
                if (vd->isVolumeEPD()) {
                    fail(id, res->getMessage(30));
                    invalidNumber = true;
                    continue;
                }
                VX_LD_BBM_LOG log;
                std::memset(&log, 0, sizeof(log));
                status = raidcp::sendDcmd(cp, VX_DCMD_LD_BBM_LOG_GET, DcmdMbox(ldReference(id, seqNumOf(vd)), 0, 0),
                                          &log, sizeof(log));
                debugLog(4, "BBMLogGet returns %d", status);
                if (status == kBbmNotEnabled) return handleOuput(-1, res->getMessage(47)), 1;
                if (status == kDeviceNotFound)
                    return handleOuput(kDeviceNotFound, res->getMessage(30)), kDeviceNotFound;
                if (status != 0) return handleOuput(status, res->getMessage(48)), status;
                bbmRow(id, vd, log);
            }
        }
        if (isOemTerminology() && !invalidNumber) {
            (*responseObject)["VD Status"] = *responseArray;
            (*responseObject)["Legacy Message"] = json::String(getDriveLegend());
        }
    } else if (cmd->getTokenId() == TOKEN_DELETE) {
        debugLog(4, "Processing DELETE suboption");
        uint8_t supported = 0;
        adapter->isBBMSupported(&supported);
        std::string cleared;
        for (uint32_t l = 0; l < n; ++l) {
            uint8_t id = 0;
            if (all) {
                id = l < list->getCount() ? targetIdOf(list->get(static_cast<uint16_t>(l))) : 0xFF;
            } else {
                id = options.get(TOKEN_OBJ_VD, l)->getUCharValue();
                if (model->isTargetIdInUse(id, 0) != 1) {
                    json::Object ldRow;
                    crtDtldStatusForLdOp(id, "", -1, res->getMessage(30), ldRow, true, false);
                    detailedStatusRows->append(ldRow);
                    partial = true;
                    text.clear();
                    continue;
                }
            }
            VirtualDisk* vd = findByTarget(list, id);
            // An EPD keeps no bad-block table of a VD.
            if (vd == nullptr || vd->isVolumeEPD()) continue;
            if (!supported) return handleOuput(-1, res->getMessage(48)), -1;
            uint8_t hasBadBlocks = 0;
            result = vd->getBadBlockStatus(&hasBadBlocks);
            if (!hasBadBlocks) {
                fail(id, "There is no Bad Block to clear.");
                continue;
            }
            result = vd->clearVdBadBlock();
            if (result != 0) {
                fail(id, "Failed to Clear BBM log.");
                continue;
            }
            buildStatusRow(ctrl, id, 0, "", statusRow);
            detailedStatusRows->append(statusRow);
            cleared = "Successfully cleared BBM Log.";
        }
        if (!partial) text = cleared;
    }
    if (partial && isOemTerminology()) (*responseObject)["Legacy Message"] = json::String(getDriveLegend());
    debugLog(4, "partialErr= %d, opStat=%s", partial, text.c_str());
    handleOuput(partial ? 1 : 0, text);
    return result;
}
