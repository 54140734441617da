// The handler table keyed by opcode, and the checks in front of every handler.
#include "platform/simfw/Handlers.h"

#include <cstring>
#include <map>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/HandlerTable.h"

namespace simfw {

uint16_t Context::mboxU16(size_t at) const {
    return static_cast<uint16_t>(request.mbox[at] | (request.mbox[at + 1] << 8));
}

uint32_t Context::mboxWord(size_t word) const {
    uint32_t w;
    std::memcpy(&w, request.mbox + 4 * word, sizeof(w));
    return w;
}

uint32_t Context::reply(const void* record, size_t size) const {
    size_t n = size < request.length ? size : request.length;
    if (fault.hasShortReply && fault.shortReply < n) n = fault.shortReply;
    if (request.data != nullptr && n != 0) std::memcpy(request.data, record, n);
    return VX_STAT_OK;
}

bool Context::take(void* record, size_t size) const {
    if (request.data == nullptr || request.length < size) return false;
    std::memcpy(record, request.data, size);
    return true;
}

const HandlerFamily* const handlerFamilies[] = {
    &controllerHandlers, &configHandlers,        &ldHandlers,       &driveHandlers,      &enclosureHandlers,
    &eventHandlers,      &batteryHandlers,       &securityHandlers, &reportHandlers,     &statusHandlers,
    &driveOpHandlers,    &ldOperationHandlers,   &ctrlDataHandlers, &foreignHandlers,    &termLogHandlers,
    &ctrlSetHandlers,    &maintenanceHandlers,   &diagHandlers,     &driveStateHandlers, &flashHandlers,
    &ldSettingHandlers,  &driveDownloadHandlers,
};
const size_t handlerFamilyCount = sizeof(handlerFamilies) / sizeof(handlerFamilies[0]);

namespace {
const std::map<uint32_t, Handler>& table() {
    static const std::map<uint32_t, Handler> rows = [] {
        std::map<uint32_t, Handler> m;
        for (size_t f = 0; f < handlerFamilyCount; ++f)
            for (size_t i = 0; i < handlerFamilies[f]->count; ++i)
                m.emplace(handlerFamilies[f]->rows[i].opcode, handlerFamilies[f]->rows[i].handler);
        return m;
    }();
    return rows;
}
}  // namespace

std::vector<ModelledOpcode> modelledOpcodes() {
    std::vector<ModelledOpcode> rows;
    for (size_t f = 0; f < handlerFamilyCount; ++f)
        for (size_t i = 0; i < handlerFamilies[f]->count; ++i)
            rows.push_back({handlerFamilies[f]->rows[i].opcode, handlerFamilies[f]->name});
    return rows;
}

Handler findHandler(uint32_t opcode) {
    auto it = table().find(opcode);
    return it != table().end() ? it->second : nullptr;
}

uint32_t runDcmd(simhost::SimHost& host, json& ctrl, const Request& request, const simhost::Fault& fault,
                 bool* unmodelled) {
    const DcmdOpcodeRow* row = findDcmdOpcode(DcmdTable::Dcmd, request.opcode);
    Handler handler = row != nullptr ? findHandler(request.opcode) : nullptr;
    if (handler == nullptr) {
        *unmodelled = true;
        return VX_STAT_INVALID_OPCODE;
    }
    if (request.direction != row->direction) return VX_STAT_INVALID_ARGUMENTS;
    // An error-statistics reset (mailbox byte 0 = 1) carries no data.
    const bool statsReset = request.opcode == VX_DCMD_PD_ERROR_STATS && request.mbox[0] == 1 && request.length == 0;
    bool hasData = request.direction != DcmdDirection::None && !statsReset;
    if (hasData && (request.data == nullptr || request.length == 0)) return VX_STAT_INVALID_ARGUMENTS;
    Context context(host, ctrl, request, fault);
    return handler(context);
}

}  // namespace simfw
