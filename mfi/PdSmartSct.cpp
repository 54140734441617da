// SMART commands through STP, and the SCT command transport over the SMART logs 0xE0 (command
// and status) and 0xE1 (data), with the two vendor SCT actions built on it.
#include <cstring>
#include <vector>

#include "log/DebugLog.h"
#include "mfi/PdDataMfi.h"
#include "mfi/PdIdMfi.h"

namespace {

const uint8_t kDirRead = 2;
const uint8_t kDirWrite = 1;
const uint8_t kSctCommandLog = 0xE0;
const uint8_t kSctDataLog = 0xE1;

struct SmartRow {
    uint8_t type;
    uint8_t features;
    bool logAddress;  // LBA low names the SCT log
    uint8_t direction;
};

// The SMART sub-commands by type; any other type sends features 0 without data.
const SmartRow kSmartRows[] = {
    {PdDataMfi::kSmartReadData, 0xD0, false, kDirRead},
    {PdDataMfi::kSmartReadThresholds, 0xD1, false, kDirRead},
    {PdDataMfi::kSmartReadLog, 0xD5, true, kDirRead},
    {PdDataMfi::kSmartWriteLog, 0xD6, true, kDirWrite},
};

uint16_t getLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

int32_t PdDataMfi::HandleSmartCommand(uint8_t type, uint8_t flag, uint8_t* buffer, uint32_t length) {
    if (getVxPdInfo() != 0) return 1;
    debugLog(3, "Drive deviceID=%d (PdDataMfi::HandleSmartCommand) ", info->deviceId);
    uint8_t fis[20] = {0x27, 0x80, 0xB0, 0, 0, 0x4F, 0xC2};
    fis[12] = static_cast<uint8_t>(length / 512);
    uint8_t direction = 0;
    for (const SmartRow& row : kSmartRows) {
        if (row.type != type) continue;
        fis[3] = row.features;
        if (row.logAddress) fis[4] = flag != 0 ? kSctDataLog : kSctCommandLog;
        direction = row.direction;
    }
    return sendAta(fis, buffer, direction == 0 ? 0 : length, direction) == 0 ? 0 : 1;
}

int32_t PdDataMfi::SmartGetCommandStatus() {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::SmartGetCommandStatus) ", logId());
    std::vector<uint8_t> scratch(512, 0);
    return HandleSmartCommand(kSmartReadLog, 0, scratch.data(), static_cast<uint32_t>(scratch.size()));
}

int32_t PdDataMfi::SSDSmartReadData(uint8_t* buffer, uint32_t length) {
    if (HandleSmartCommand(kSmartReadLog, 1, buffer, length) != 0) return 1;
    return SmartGetCommandStatus();
}

int32_t PdDataMfi::SSDSmartSendCommand(uint8_t* buffer, uint32_t length) {
    if (HandleSmartCommand(kSmartWriteLog, 0, buffer, length) != 0) return 1;
    return SmartGetCommandStatus();
}

int32_t PdDataMfi::DiagIdentify(uint8_t* buffer512) {
    if (buffer512 == nullptr) return 1;
    std::vector<uint8_t> command(512, 0);
    command[0] = 0x02;
    command[1] = 0xC0;
    if (SSDSmartSendCommand(command.data(), 512) != 0) return 1;
    return SSDSmartReadData(buffer512, 512);
}

int32_t PdDataMfi::GetBlockInfo(uint16_t, uint8_t* address, uint32_t* code) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::GetBlockInfo) ", logId());
    if (address == nullptr || code == nullptr) return 1;
    uint16_t block = getLe16(address + 16);
    std::vector<uint8_t> command(512, 0);
    command[0] = 0x3B;
    command[1] = 0xC0;
    command[4] = static_cast<uint8_t>(block);
    command[5] = static_cast<uint8_t>((block >> 8) & 0x07);
    std::vector<uint8_t> reply(1024, 0);
    if (SSDSmartSendCommand(command.data(), 512) != 0 || SSDSmartReadData(reply.data(), 512) != 0) return 1;
    uint8_t state = reply[3], kind = reply[2];
    if (state == 0) {
        *code = 0xA000;
    } else if (state == 1 || state == 2 || state == 5) {
        *code = 0xA002;
    } else if (kind == 0) {
        *code = 0xA000;
    } else if (kind == 1) {
        *code = 0xA001;
    } else {
        command[2] = 1;
        int32_t status = SSDSmartSendCommand(command.data(), 512);
        if (status != 0) return status;
        status = SSDSmartReadData(reply.data(), static_cast<uint32_t>(reply.size()));
        if (status != 0) return status;
        uint32_t p = getLe16(address + 8), q = getLe16(address + 10), r = getLe16(address + 12);
        uint32_t s = getLe16(address + 14), t = getLe16(address + 20);
        // At most 0x1FE: the value lies inside the 1024-byte reply.
        uint32_t index = ((r << 8) | (q << 5) | (p << 4) | (t << 2) | (s << 1)) & 0x1FE;
        uint16_t value = getLe16(reply.data() + index);
        if (value != block) {
            address[16] = static_cast<uint8_t>(value);
            address[17] = static_cast<uint8_t>(value >> 8);
        }
        *code = 0xA001;
    }
    return 0;
}
