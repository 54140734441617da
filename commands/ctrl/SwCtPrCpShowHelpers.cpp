// Helpers of the controller show: the write-back possibility check, one plain DCMD and the
// power-monitor reading.
#include <cstdint>
#include <cstring>

#include "commands/ctrl/CtrlPropRows.h"
#include "commands/ctrl/PropertyShow.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "firmware/Battery.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

const char* const kCheck = "SwCtPrCp::CheckCachePolicyImmediateWB - ";
const uint32_t kPowerMonitorSize = 44;
const uint32_t kPowerAt = 16;

}  // namespace

Adapter* SwCtPrCp::modelAdapter(CpController* controller) {
    RaidManager* rm = raidcp::modelOf(controller);
    Adapter* adapter = nullptr;
    if (rm == nullptr || rm->getAdapter(&adapter) != 0) return nullptr;
    return adapter;
}

int SwCtPrCp::sendCmd(uint32_t opcode, void* buffer, CpController* controller) {
    debugLog(3, "Entering SwCtPrCp::sendCmd requecting DCMD=0X%08lX", static_cast<unsigned long>(opcode));
    return raidcp::sendDcmd(controller, opcode, buffer);
}

int SwCtPrCp::CheckCachePolicyImmediateWB(CpController* controller, json::Object* rowOut) {
    debugLog(3, "Entering SwCtPrCp::CheckCachePolicyImmediateWB");
    const uint8_t index = raidcp::ctrlIndex(controller);
    json::Object row;
    auto finish = [&](int32_t result, const std::string& message) {
        addCtrlPropRow(index, result, "WBSUPPORT", message, row);
        detailedStatusRows->append(row);
        if (rowOut != nullptr) *rowOut = row;
        return result;
    };

    // Without the model the check fails in its row rather than answering the command early.
    RaidManager* rm = raidcp::modelOf(controller);
    if (rm == nullptr) return finish(-1, "Memory Allocation Failed.");
    Adapter* adapter = nullptr;
    if (rm->getAdapter(&adapter) != 0 || adapter == nullptr)
        return finish(-1, "Failed to communicate with the Controller.");

    uint8_t bbu[sizeof(VX_BBU_STATUS)];
    std::memset(bbu, 0, sizeof(bbu));
    const int32_t status = sendCmd(VX_DCMD_BBU_GET_STATUS, bbu, controller);
    if (status != 0) {
        finish(statusByteOf(status),
               ctrlprops::PropertyShow::firmwareTextOr(statusByteOf(status), "failed to get battery status"));
        return -1;
    }

    int32_t result = 0;
    std::string message;
    auto blocked = [&](const char* log, const char* text) {
        debugLog(4, "%s%s", kCheck, log);
        message = text;
        result = -1;
    };
    const uint8_t type = bbu[0], state = bbu[8], health = bbu[9];
    if (type == 0) {
        blocked("No battery present", "No battery present.");
    } else {
        if (health & 0x04) blocked("Battery needs replacement", "Battery needs replacement.");
        if (health & 0x08)
            blocked("Battery capacity is below the threshold value", "Battery capacity is below the threshold value.");
        const bool learning =
            (state & 0x40) || ((state & 0x20) && !(health & 0x10)) || (state & 0x10) || (state & 0x02);
        if (type != 2 && learning) blocked("Learn cycle is active currently.", "Learn cycle is active currently.");
    }

    ArrayList<VirtualDisk*>* vds = nullptr;
    if (result == 0 && rm->getVdList(&vds) == 0 && vds != nullptr) {
        for (uint16_t i = 0; i < vds->getCount(); ++i) {
            uint8_t progress[36] = {};
            VirtualDisk* vd = vds->get(i);
            if (vd == nullptr || vd->getVdProgress(progress) != 0 || !(progress[0] & 0x08)) continue;
            debugLog(4, "%sReconstruction is in progress", kCheck);
            message = std::string(Resource::getInstance()->getTerm(Resource::TERM_RECON)) + " is in progress.";
            result = -1;
        }
    }
    return finish(result, message);
}

int SwCtPrCp::processShowPowerMonitorCmd(CpController* controller, const void*, json::Object* out) {
    debugLog(3, "Entering SwCtPrCp::processShowPowerMonitorCmd");
    uint8_t reply[kPowerMonitorSize];
    std::memset(reply, 0, sizeof(reply));
    const int32_t status = raidcp::sendDcmd(controller, VX_DCMD_CTRL_POWER_MONITOR_GET, reply);
    debugLog(4, "Entering SwCtPrCp::processShowPowerMonitorCmd DCMD=0X%08lX retCode=%d",
             static_cast<unsigned long>(VX_DCMD_CTRL_POWER_MONITOR_GET), status);
    if (status == 0 && out != nullptr) {
        (*out)["Controller"] = json::Integer(raidcp::ctrlIndex(controller));
        (*out)["Power(milli watts)"] = json::Integer(reply[kPowerAt] | (reply[kPowerAt + 1] << 8));
    }
    return status;
}
