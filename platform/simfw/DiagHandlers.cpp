// Diagnostics: the snapdump store (header list, data in chunks, clear, on-demand trigger), drive
// performance statistics, the VPD regions and the debug-queue log.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const size_t kHeaderListHead = 8;
const size_t kHeaderSize = 32;
const size_t kDataHead = 12;

// Hexadecimal text of any even length as bytes; empty when it does not parse.
std::vector<uint8_t> bytesOf(const std::string& hex) {
    std::vector<uint8_t> out(hex.size() / 2);
    if (hex.size() % 2 != 0 || (!out.empty() && !simhost::fromHex(hex, out.data(), out.size()))) return {};
    return out;
}

// "snapdumps": [{"id", "time": [year, month, day, hour, minute, second], "type", "format", "size",
// "data" (hex; else byte i is (i * 7 + id) & 0xFF), "replyLength" (forced data length of a chunk)}].
uint8_t snapdumpByte(const json& dump, uint64_t i) { return static_cast<uint8_t>((i * 7 + num(dump, "id")) & 0xFF); }

void putHeader(const json& dump, uint8_t* h) {
    h[0] = static_cast<uint8_t>(num(dump, "id"));
    const json& time = memberOf(dump, "time");
    if (time.is_array() && time.size() == 6) {
        uint16_t year = time[0].get<uint16_t>();
        std::memcpy(h + 8, &year, 2);
        for (size_t i = 1; i < 6; ++i) h[9 + i] = time[i].get<uint8_t>();
    }
    h[16] = static_cast<uint8_t>(num(dump, "type"));
    h[17] = static_cast<uint8_t>(num(dump, "format"));
    const json& data = memberOf(dump, "data");
    uint32_t size = static_cast<uint32_t>(data.is_string() ? data.get<std::string>().size() / 2 : num(dump, "size"));
    std::memcpy(h + 28, &size, 4);
}

// Byte 0 = 1: the header list, as much as the room holds; 2: the data of snapdump byte 1 from the
// offset in word 1, at most the room after the 12-byte head.
uint32_t snapdumpGet(Context& c) {
    const json& dumps = memberOf(c.ctrl, "snapdumps");
    size_t count = dumps.is_array() ? std::min<size_t>(dumps.size(), 255) : 0;
    if (c.mboxByte(0) == 1) {
        if (c.request.length < kHeaderListHead) return VX_STAT_INVALID_ARGUMENTS;
        std::vector<uint8_t> list(kHeaderListHead + kHeaderSize * count, 0);
        list[0] = static_cast<uint8_t>(count);
        for (size_t i = 0; i < count; ++i) putHeader(dumps[i], &list[kHeaderListHead + kHeaderSize * i]);
        // "snapdumpGrowth": a read with room for more than one entry counts that many more, as when
        // snapdumps are taken between two reads.
        if (c.request.length > kHeaderListHead + kHeaderSize)
            list[0] = static_cast<uint8_t>(std::min<uint64_t>(255, count + num(c.ctrl, "snapdumpGrowth")));
        return c.reply(list.data(), list.size());
    }
    if (c.mboxByte(0) != 2 || c.request.length <= kDataHead) return VX_STAT_INVALID_ARGUMENTS;
    for (size_t i = 0; i < count; ++i) {
        const json& dump = dumps[i];
        if (num(dump, "id") != c.mboxByte(1)) continue;
        std::vector<uint8_t> data = bytesOf(text(dump, "data"));
        uint64_t size = dump.contains("data") ? data.size() : num(dump, "size");
        uint32_t offset = c.mboxWord(1);
        uint64_t rest = offset < size ? size - offset : 0;
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(rest, c.request.length - kDataHead));
        std::vector<uint8_t> reply(kDataHead + n, 0);
        for (uint32_t k = 0; k < n; ++k)
            reply[kDataHead + k] = dump.contains("data") ? data[offset + k] : snapdumpByte(dump, offset + k);
        uint32_t length = dump.contains("replyLength") ? static_cast<uint32_t>(num(dump, "replyLength")) : n;
        std::memcpy(&reply[8], &length, 4);
        return c.reply(reply.data(), reply.size());
    }
    return VX_STAT_DEVICE_NOT_FOUND;
}

uint32_t snapdumpClear(Context& c) {
    c.ctrl["snapdumps"] = json::array();
    c.changed();
    return VX_STAT_OK;
}

// A new on-demand snapdump of 4,096 bytes, numbered after the highest id.
uint32_t snapdumpTrigger(Context& c) {
    const json& dumps = memberOf(c.ctrl, "snapdumps");
    uint64_t next = 0;
    if (dumps.is_array()) {
        if (dumps.size() >= 255) return VX_STAT_WRONG_STATE;
        for (const json& d : dumps) next = std::max<uint64_t>(next, num(d, "id") + 1);
    }
    if (next > 255) return VX_STAT_WRONG_STATE;
    c.ctrl["snapdumps"].push_back(
        {{"id", next}, {"time", {2026, 1, 2, 3, 4, 5}}, {"type", 2}, {"format", 0}, {"size", 4096}});
    c.changed();
    return VX_STAT_OK;
}

// A drive's "dpm": {"summary", "lct", "hist"} (hex) answers data types 4, 2 and 3.
uint32_t dpmData(Context& c) {
    if (c.mboxByte(8) != 1) return VX_STAT_INVALID_ARGUMENTS;
    uint32_t ref = c.mboxWord(0);
    json* d = findDrive(c.ctrl, ref & 0xFFFF);
    if (d == nullptr || num(*d, "seqNum") != (ref >> 16)) return VX_STAT_DEVICE_NOT_FOUND;
    const char* member = nullptr;
    switch (c.mboxWord(1)) {
        case 2:
            member = "lct";
            break;
        case 3:
            member = "hist";
            break;
        case 4:
            member = "summary";
            break;
        default:
            return VX_STAT_INVALID_ARGUMENTS;
    }
    std::vector<uint8_t> data = bytesOf(text(memberOf(*d, "dpm"), member));
    data.resize(c.request.length, 0);
    return c.reply(data.data(), data.size());
}

// "vpd": {"region0", "region1"} (hex, 256 bytes; missing bytes read 0xFF).
uint32_t vpdRead(Context& c) {
    if (c.mboxByte(0) > 1 || c.request.length != 256) return VX_STAT_INVALID_ARGUMENTS;
    std::vector<uint8_t> data = bytesOf(text(memberOf(c.ctrl, "vpd"), c.mboxByte(0) == 0 ? "region0" : "region1"));
    data.resize(256, 0xFF);
    return c.reply(data.data(), data.size());
}

}  // namespace

// "debugQueue": {"header" (hex), "data" (hex)}: word 1 = 1 the header (192 bytes), 2 the data.
uint32_t debugQueueRead(Context& c) {
    if (c.mboxWord(0) != 0) return VX_STAT_INVALID_ARGUMENTS;
    const json& dq = memberOf(c.ctrl, "debugQueue");
    if (c.mboxWord(1) == 1) {
        if (c.request.length != 192) return VX_STAT_INVALID_ARGUMENTS;
        std::vector<uint8_t> header = bytesOf(text(dq, "header"));
        header.resize(192, 0);
        return c.reply(header.data(), header.size());
    }
    if (c.mboxWord(1) != 2) return VX_STAT_INVALID_ARGUMENTS;
    std::vector<uint8_t> data = bytesOf(text(dq, "data"));
    data.resize(c.request.length, 0);
    return c.reply(data.data(), data.size());
}

namespace {

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_SNAPDUMP_GET, snapdumpGet, kReadsOnly}, {VX_DCMD_CTRL_SNAPDUMP_CLEAR, snapdumpClear},
    {VX_DCMD_CTRL_SNAPDUMP_TRIGGER, snapdumpTrigger},     {VX_DCMD_DPM_GET_DATA, dpmData, kReadsOnly},
    {VX_DCMD_CTRL_VPD_READ, vpdRead, kReadsOnly},
};

}  // namespace

const HandlerFamily diagHandlers = {"diagnostics", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
