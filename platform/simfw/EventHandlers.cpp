// The controller event log: its sequence numbers, counts and filtered reads of its records,
// and clearing it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "firmware/CtrlProps.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/EventRecord.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// Events carry sequence numbers from "firstEventSeqNum" on, one per entry of "events":
// {"code", "class" (the byte, 255 for -1), "locale", "timeStamp", "argType", "data" (hex of the
// argument area, at most 96 bytes), "description"}. "eventMarkers" {"clear", "shutdown", "boot"}
// default to the first sequence number.
const json& eventsOf(json& ctrl) { return simhost::eventLog(ctrl); }

uint32_t firstSeqOf(const json& ctrl) { return static_cast<uint32_t>(num(ctrl, "firstEventSeqNum", 1)); }

uint32_t marker(const json& ctrl, const char* name) {
    return static_cast<uint32_t>(num(memberOf(ctrl, "eventMarkers"), name, firstSeqOf(ctrl)));
}

uint32_t getInfo(Context& c) {
    VX_EVT_LOG_INFO info;
    std::memset(&info, 0, sizeof(info));
    uint32_t first = firstSeqOf(c.ctrl);
    uint32_t count = static_cast<uint32_t>(eventsOf(c.ctrl).size());
    info.oldestSeqNum = first;
    info.newestSeqNum = count != 0 ? first + count - 1 : first;
    info.clearSeqNum = marker(c.ctrl, "clear");
    info.shutdownSeqNum = marker(c.ctrl, "shutdown");
    info.bootSeqNum = marker(c.ctrl, "boot");
    return c.reply(&info, sizeof(info));
}

uint32_t clear(Context& c) {
    uint32_t next = firstSeqOf(c.ctrl) + static_cast<uint32_t>(eventsOf(c.ctrl).size());
    c.ctrl["firstEventSeqNum"] = next;
    c.ctrl["events"] = json::array();
    c.ctrl["eventMarkers"]["clear"] = next;
    c.changed();
    return VX_STAT_OK;
}

// A record passes when its locale shares a bit with the mask and its class is at least the filter's.
bool passes(const json& e, uint32_t filter) {
    uint16_t locale = static_cast<uint16_t>(num(e, "locale", kEvtLocaleAll));
    int8_t eventClass = static_cast<int8_t>(static_cast<uint8_t>(num(e, "class")));
    return (locale & evtFilterLocale(filter)) != 0 && eventClass >= evtFilterClass(filter);
}

void buildRecord(const json& e, uint32_t seqNum, VX_EVT_DETAIL* rec) {
    std::memset(rec, 0, sizeof(*rec));
    rec->seqNum = seqNum;
    rec->timeStamp = static_cast<uint32_t>(num(e, "timeStamp"));
    rec->code = static_cast<uint32_t>(num(e, "code"));
    rec->locale = static_cast<uint16_t>(num(e, "locale", kEvtLocaleAll));
    rec->eventClass = static_cast<int8_t>(static_cast<uint8_t>(num(e, "class")));
    rec->argType = static_cast<uint8_t>(num(e, "argType"));
    std::string hex = text(e, "data");
    size_t bytes = std::min<size_t>(hex.size() / 2, sizeof(rec->args));
    simhost::fromHex(hex.substr(0, 2 * bytes), rec->args, bytes);
    // The description may fill all 128 bytes without a NUL.
    std::string description = text(e, "description");
    std::memcpy(rec->description, description.data(), std::min(description.size(), sizeof(rec->description)));
}

uint32_t count(Context& c) {
    uint32_t start = c.mboxWord(0), filter = c.mboxWord(1);
    uint32_t first = firstSeqOf(c.ctrl), n = 0;
    const json& events = eventsOf(c.ctrl);
    for (size_t i = 0; i < events.size(); ++i)
        if (first + i >= start && passes(events[i], filter)) ++n;
    c.reply(&n, sizeof(n));
    return n == 0 ? kEvtStatusNone : VX_STAT_OK;
}

// As many matching records from the start on as the data area holds.
uint32_t get(Context& c) {
    if (c.request.length < kEvtListHeaderSize) return VX_STAT_INVALID_ARGUMENTS;
    uint32_t start = c.mboxWord(0), filter = c.mboxWord(1);
    size_t room = (c.request.length - kEvtListHeaderSize) / kEvtRecordSize;
    std::vector<uint8_t> list(evtListSize(room), 0);
    uint32_t first = firstSeqOf(c.ctrl), n = 0;
    const json& events = eventsOf(c.ctrl);
    for (size_t i = 0; i < events.size() && n < room; ++i) {
        if (first + i < start || !passes(events[i], filter)) continue;
        buildRecord(events[i], static_cast<uint32_t>(first + i),
                    reinterpret_cast<VX_EVT_DETAIL*>(list.data() + evtListSize(n)));
        ++n;
    }
    std::memcpy(list.data(), &n, sizeof(n));
    return c.reply(list.data(), evtListSize(n));
}

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_EVENT_GET_INFO, getInfo, kReadsOnly},
    {VX_DCMD_CTRL_EVENT_CLEAR, clear},
    {VX_DCMD_CTRL_EVENT_COUNT, count, kReadsOnly},
    {VX_DCMD_CTRL_EVENT_GET, get, kReadsOnly},
};

}  // namespace

const HandlerFamily eventHandlers = {"events", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
