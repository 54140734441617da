// The controller event log: its sequence numbers, and clearing it.
#include <cstring>

#include "firmware/CtrlProps.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// Events carry sequence numbers from "firstSeqNum" on, one per entry of "events".
uint32_t getInfo(Context& c) {
    VX_EVT_LOG_INFO info;
    std::memset(&info, 0, sizeof(info));
    uint32_t first = static_cast<uint32_t>(num(c.ctrl, "firstEventSeqNum", 1));
    uint32_t count =
        c.ctrl.contains("events") && c.ctrl["events"].is_array() ? static_cast<uint32_t>(c.ctrl["events"].size()) : 0;
    info.oldestSeqNum = first;
    info.newestSeqNum = count != 0 ? first + count - 1 : first;
    info.clearSeqNum = first;
    info.bootSeqNum = first;
    return c.reply(&info, sizeof(info));
}

uint32_t clear(Context& c) {
    uint32_t count =
        c.ctrl.contains("events") && c.ctrl["events"].is_array() ? static_cast<uint32_t>(c.ctrl["events"].size()) : 0;
    c.ctrl["firstEventSeqNum"] = num(c.ctrl, "firstEventSeqNum", 1) + count;
    c.ctrl["events"] = json::array();
    c.changed();
    return VX_STAT_OK;
}

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_EVENT_GET_INFO, getInfo},
    {VX_DCMD_CTRL_EVENT_CLEAR, clear},
};

}  // namespace

const HandlerFamily eventHandlers = {"events", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
