// The firmware terminal log: its setting (on, off, off for this boot) and its text, read in chunks.
#include <algorithm>
#include <cstring>
#include <string>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// "ttyLog": {"setting": 0 off, 1 on, 2 off for this boot (other values kept as given), "text": "..."}.
const uint32_t kRebootRequired = 116;
const uint32_t kChunkText = 1016;

uint32_t getSetting(Context& c) {
    uint8_t setting = static_cast<uint8_t>(num(memberOf(c.ctrl, "ttyLog"), "setting", 1));
    return c.reply(&setting, sizeof(setting));
}

// A change of the setting takes effect at the next start.
uint32_t setSetting(Context& c, uint8_t to) {
    uint8_t from = static_cast<uint8_t>(num(memberOf(c.ctrl, "ttyLog"), "setting", 1));
    if (from == to) return VX_STAT_OK;
    c.ctrl["ttyLog"]["setting"] = to;
    c.changed();
    return kRebootRequired;
}

uint32_t setOff(Context& c) { return setSetting(c, 0); }
uint32_t setOn(Context& c) { return setSetting(c, 1); }
uint32_t setOffThisBoot(Context& c) { return setSetting(c, 2); }

uint32_t clear(Context& c) {
    c.ctrl["ttyLog"]["text"] = "";
    c.changed();
    return VX_STAT_OK;
}

// Word 0 is the byte offset; the reply holds the log's length, the chunk's text count and its text.
uint32_t read(Context& c) {
    if (c.mboxWord(1) != 0) return debugQueueRead(c);
    if (c.request.length < 8) return VX_STAT_INVALID_ARGUMENTS;
    std::string log = text(memberOf(c.ctrl, "ttyLog"), "text");
    uint32_t offset = c.mboxWord(0);
    size_t rest = offset < log.size() ? log.size() - offset : 0;
    uint32_t n = static_cast<uint32_t>(std::min<size_t>({rest, kChunkText, c.request.length - 8u}));
    std::string chunk(8 + n, '\0');
    uint32_t total = static_cast<uint32_t>(log.size());
    std::memcpy(&chunk[0], &total, 4);
    std::memcpy(&chunk[4], &n, 4);
    if (n != 0) std::memcpy(&chunk[8], log.data() + offset, n);
    return c.reply(chunk.data(), chunk.size());
}

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_TTY_LOG_STATE_GET, getSetting, kReadsOnly},
    {VX_DCMD_CTRL_TTY_LOG_OFF, setOff},
    {VX_DCMD_CTRL_TTY_LOG_ON, setOn},
    {VX_DCMD_CTRL_TTY_LOG_OFF_THIS_BOOT, setOffThisBoot},
    {VX_DCMD_CTRL_TTY_CLEAR, clear},
    {VX_DCMD_CTRL_TTY_READ, read, kReadsOnly},
};

}  // namespace

const HandlerFamily termLogHandlers = {"termlog", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
