// Drive and enclosure microcode: the prepare command (one device, or a parallel update over a
// bitmap of drives), the offline mode for deferred microcode, the parallel status, and what a
// device does with the image it receives.
//
// Controller state: "pdFwSession" {"devices", "commands", "sent", "imageSize", "parallel",
// "force"} is the prepared download, replaced by each prepare and ended by the activation;
// "pdFwOffline" the offline mode; "pdFwStatus" {"<id>": status} the drives of the last parallel
// update (134 until the image is in, then 0). Device state: "microcode" {"mode", "bufferId",
// "received", "crc32", "revision"} is what a device has staged; an activation makes "revision"
// (the image's first four bytes, when printable) the device's "firmware" and counts
// "microcodeActivations".
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/PdFwDownload.h"
#include "platform/simfw/DriveDownload.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const uint32_t kBlock = 512;
const uint32_t kStatUnsupportedHardware = 61;
const uint32_t kStatOneDrivePerArray = 64;
const uint32_t kStatMicrocodeInProgress = 134;
const size_t kParallelCapabilityByte = 1518;
const uint8_t kParallelCapabilityBit = 0x02;

uint32_t crc32(uint32_t crc, const uint8_t* data, size_t length) {
    uint32_t c = ~crc;
    for (size_t i = 0; i < length; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

uint32_t be24(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2]; }

uint64_t roundToBlock(uint64_t size) { return (size + kBlock - 1) / kBlock * kBlock; }

// Fixed-format sense data of a refused command.
uint32_t checkCondition(DeviceIo& io, uint8_t key, uint8_t asc) {
    std::memset(io.sense, 0, sizeof(io.sense));
    io.sense[0] = 0x70;
    io.sense[2] = key;
    io.sense[7] = 10;
    io.sense[12] = asc;
    io.check = true;
    io.returned = 0;
    return VX_STAT_SCSI_DONE_WITH_ERROR;
}
uint32_t invalidField(DeviceIo& io) { return checkCondition(io, 0x05, 0x24); }
uint32_t sequenceError(DeviceIo& io) { return checkCondition(io, 0x05, 0x2C); }

json* session(json& ctrl) {
    return ctrl.contains("pdFwSession") && ctrl["pdFwSession"].is_object() ? &ctrl["pdFwSession"] : nullptr;
}

bool sessionNames(const json& s, uint64_t id) {
    for (const json& d : memberOf(s, "devices"))
        if (d.is_number_unsigned() && d.get<uint64_t>() == id) return true;
    return false;
}

bool flag(const json& object, const char* member) {
    return object.contains(member) && object[member].is_boolean() && object[member].get<bool>();
}

bool offline(const json& ctrl) { return flag(ctrl, "pdFwOffline"); }

// The firmware passes microcode to a device named by the prepared download, or to any device in
// offline mode; one command more than the prepare announced is refused.
uint32_t admit(json& ctrl, const json& device) {
    json* s = session(ctrl);
    const uint64_t id = num(device, "deviceId");
    if (s != nullptr && sessionNames(*s, id)) {
        if (num(*s, "sent") >= num(*s, "commands")) return VX_STAT_INVALID_ARGUMENTS;
        (*s)["sent"] = num(*s, "sent") + 1;
        return VX_STAT_OK;
    }
    return offline(ctrl) ? VX_STAT_OK : VX_STAT_WRONG_STATE;
}

// The bytes the prepare announced for the device, 0 when no download names it.
uint64_t announced(json& ctrl, const json& device) {
    json* s = session(ctrl);
    return s != nullptr && sessionNames(*s, num(device, "deviceId")) ? num(*s, "imageSize") : 0;
}

std::string revisionOf(const uint8_t* image, size_t length) {
    if (length < 4) return std::string();
    for (size_t i = 0; i < 4; ++i)
        if (image[i] < 0x20 || image[i] > 0x7E) return std::string();
    return std::string(reinterpret_cast<const char*>(image), 4);
}

// Appends a piece at offset to the device's staged microcode; a piece must continue what is
// staged (or start anew at 0) and stay within the announced image rounded up to whole blocks.
bool stage(json& ctrl, json& device, uint8_t mode, uint8_t bufferId, uint64_t offset, const uint8_t* data,
           uint32_t length) {
    const uint64_t limit = announced(ctrl, device);
    if (limit != 0 && offset + length > roundToBlock(limit)) return false;
    if (offset != 0) {
        const json& staged = memberOf(device, "microcode");
        if (!staged.is_object() || num(staged, "received") != offset || num(staged, "mode") != mode ||
            num(staged, "bufferId") != bufferId)
            return false;
    } else {
        device["microcode"] = {{"mode", mode}, {"bufferId", bufferId}, {"received", 0}, {"crc32", 0}, {"revision", ""}};
    }
    json& m = device["microcode"];
    if (offset == 0) m["revision"] = revisionOf(data, length);
    m["received"] = offset + length;
    m["crc32"] = crc32(static_cast<uint32_t>(num(m, "crc32")), data, length);
    return true;
}

void activateOne(json& device) {
    const json& m = memberOf(device, "microcode");
    const std::string revision = text(m, "revision");
    if (!revision.empty()) device["firmware"] = revision;
    device["microcodeActivations"] = num(device, "microcodeActivations") + 1;
    device["microcodeCrc32"] = num(m, "crc32");
    device.erase("microcode");
}

// Makes the staged microcode the device's firmware; a parallel update spreads it to every drive
// of its map and reports each as done.
void activate(json& ctrl, json& device) {
    json* s = session(ctrl);
    if (s != nullptr && flag(*s, "parallel") && sessionNames(*s, num(device, "deviceId"))) {
        const json staged = device["microcode"];
        if (!memberOf(ctrl, "pdFwStatus").is_object()) ctrl["pdFwStatus"] = json::object();
        for (const json& id : memberOf(*s, "devices")) {
            json* drive =
                id.is_number_unsigned() ? findDrive(ctrl, static_cast<uint32_t>(id.get<uint64_t>())) : nullptr;
            if (drive == nullptr) continue;
            (*drive)["microcode"] = staged;
            activateOne(*drive);
            ctrl["pdFwStatus"][std::to_string(id.get<uint64_t>())] = 0;
        }
    } else {
        activateOne(device);
    }
    if (s != nullptr && sessionNames(*s, num(device, "deviceId"))) ctrl.erase("pdFwSession");
}

// Once every byte the prepare announced is in, microcode saved with activation is activated.
void completeIfWhole(json& ctrl, json& device) {
    const uint64_t limit = announced(ctrl, device);
    if (limit != 0 && num(memberOf(device, "microcode"), "received") >= limit) activate(ctrl, device);
}

// ---- DCMDs ----

bool parallelCapable(const json& ctrl) {
    VX_CTRL_INFO info = buildCtrlInfo(ctrl);
    return (reinterpret_cast<const uint8_t*>(&info)[kParallelCapabilityByte] & kParallelCapabilityBit) != 0;
}

void startSession(Context& c, const json& devices, const VX_PD_FW_DOWNLOAD_PARAMS& record, bool parallel, bool force) {
    c.ctrl["pdFwSession"] = {{"devices", devices},
                             {"commands", record.downloadCmdCount},
                             {"sent", 0},
                             {"imageSize", record.imageSize},
                             {"parallel", parallel},
                             {"force", force}};
    c.ctrl["lastPrepare"] = c.ctrl["pdFwSession"];
    c.changed();
}

uint32_t prepareParallel(Context& c, const VX_PD_FW_DOWNLOAD_PARAMS& record) {
    if (!parallelCapable(c.ctrl)) return VX_STAT_INVALID_OPCODE;
    const bool force = c.mboxByte(3) == 1;
    json devices = json::array();
    std::vector<const json*> arrays;
    for (uint32_t id = 0; id < kPdFwDownloadMapIds; ++id) {
        if (!((record.pdFwDownloadMap[id / 8] >> (id % 8)) & 1)) continue;
        const json* drive = findDrive(c.ctrl, id);
        if (drive == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
        if (text(*drive, "interface") == "NVMe") return kStatUnsupportedHardware;
        const json* array = arrayOfDrive(c.ctrl, id);
        if (array != nullptr) {
            for (const json* seen : arrays)
                if (seen == array && !force) return kStatOneDrivePerArray;
            arrays.push_back(array);
        }
        devices.push_back(id);
    }
    if (devices.empty()) return VX_STAT_INVALID_ARGUMENTS;
    startSession(c, devices, record, true, force);
    json status = json::object();
    for (const json& id : devices) status[std::to_string(id.get<uint64_t>())] = kStatMicrocodeInProgress;
    c.ctrl["pdFwStatus"] = status;
    c.changed();
    return VX_STAT_OK;
}

uint32_t prepare(Context& c) {
    VX_PD_FW_DOWNLOAD_PARAMS record;
    if (!c.take(&record, sizeof(record))) return VX_STAT_INVALID_ARGUMENTS;
    if (record.downloadCmdCount == 0 || record.imageSize == 0) return VX_STAT_INVALID_ARGUMENTS;
    if (c.mboxByte(2) == 1) return prepareParallel(c, record);
    for (size_t i = 2; i < 12; ++i)
        if (c.mboxByte(i) != 0) return VX_STAT_INVALID_ARGUMENTS;
    for (uint8_t b : record.pdFwDownloadMap)
        if (b != 0) return VX_STAT_INVALID_ARGUMENTS;
    const uint16_t id = c.mboxU16(0);
    const json* drive = findDrive(c.ctrl, id);
    if (drive == nullptr && findEnclosure(c.ctrl, id) == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    if (drive != nullptr && text(*drive, "interface") == "NVMe") return kStatUnsupportedHardware;
    startSession(c, json::array({id}), record, false, false);
    return VX_STAT_OK;
}

// Mailbox byte 0: 1 on, 0 off.
uint32_t offlineMode(Context& c) {
    const uint8_t on = c.mboxByte(0);
    if (on > 1) return VX_STAT_INVALID_ARGUMENTS;
    c.ctrl["pdFwOffline"] = on == 1;
    c.changed();
    return VX_STAT_OK;
}

// The drives of the last parallel update with ids below 256, from the first id of mailbox bytes 0-1.
uint32_t parallelStatus(Context& c) {
    if (c.mboxU16(0) != 0) return VX_STAT_INVALID_ARGUMENTS;
    std::vector<uint8_t> reply(sizeof(VX_PD_FW_DOWNLOAD_STATUS), 0);
    VX_PD_FW_DOWNLOAD_STATUS* r = reinterpret_cast<VX_PD_FW_DOWNLOAD_STATUS*>(reply.data());
    const json& status = memberOf(c.ctrl, "pdFwStatus");
    if (status.is_object())
        for (auto it = status.begin(); it != status.end(); ++it) {
            char* end = nullptr;
            const unsigned long id = std::strtoul(it.key().c_str(), &end, 10);
            if (end == it.key().c_str() || *end != '\0' || id >= sizeof(r->downloadStatus)) continue;
            r->inProgressMap[id / 8] = static_cast<uint8_t>(r->inProgressMap[id / 8] | (1u << (id % 8)));
            r->downloadStatus[id] = static_cast<uint8_t>(num(status, it.key().c_str()));
        }
    return c.reply(reply.data(), reply.size());
}

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_PD_FW_DOWNLOAD_MODE, offlineMode},
    {VX_DCMD_CTRL_PD_FW_DOWNLOAD, prepare},
    {VX_DCMD_CTRL_PD_FW_DOWNLOAD_STATUS, parallelStatus, kReadsOnly},
};

}  // namespace

const HandlerFamily driveDownloadHandlers = {"driveDownload", rows, sizeof(rows) / sizeof(rows[0])};

// ---- the devices ----

uint32_t writeBuffer(simhost::SimHost& host, json& ctrl, json& device, DeviceIo& io) {
    if (text(device, "interface") == "SATA" || io.commandLength < 10) return invalidField(io);
    const uint8_t* cdb = io.command;
    const uint8_t mode = cdb[1] & 0x1F;
    const uint8_t bufferId = cdb[2];
    const uint32_t offset = be24(cdb + 3), length = be24(cdb + 6);
    if (mode != kWbModeDownloadSave && mode != kWbModeOffsetsSave && mode != kWbModeOffsetsDefer &&
        mode != kWbModeActivate)
        return invalidField(io);
    if (mode != kWbModeActivate && (length == 0 || length > io.length || io.data == nullptr || io.direction != 1))
        return invalidField(io);
    const uint32_t admitted = admit(ctrl, device);
    if (admitted != VX_STAT_OK) return admitted;
    io.returned = 0;
    host.markChanged();
    switch (mode) {
        case kWbModeDownloadSave:
            if (offset != 0 || !stage(ctrl, device, mode, bufferId, 0, io.data, length)) return invalidField(io);
            activate(ctrl, device);
            return VX_STAT_OK;
        case kWbModeOffsetsSave:
            if (!stage(ctrl, device, mode, bufferId, offset, io.data, length)) return invalidField(io);
            completeIfWhole(ctrl, device);
            return VX_STAT_OK;
        case kWbModeOffsetsDefer:
            if (!stage(ctrl, device, mode, bufferId, offset, io.data, length)) return invalidField(io);
            return VX_STAT_OK;
        default: {
            // Only deferred microcode, complete when a prepare announced its size, is activated.
            const json& m = memberOf(device, "microcode");
            const uint64_t limit = announced(ctrl, device);
            if (!m.is_object() || num(m, "mode") != kWbModeOffsetsDefer || num(m, "received") == 0 ||
                (limit != 0 && num(m, "received") < limit))
                return sequenceError(io);
            activate(ctrl, device);
            return VX_STAT_OK;
        }
    }
}

uint32_t ataDownloadMicrocode(simhost::SimHost& host, json& ctrl, json& drive, DeviceIo& io) {
    const uint8_t* cdb = io.command;
    if (io.commandLength < 12) return invalidField(io);
    const uint8_t subcommand = cdb[3];
    const uint32_t blocks = cdb[4] | (cdb[5] << 8);
    const uint32_t offset = (cdb[6] | (cdb[7] << 8)) * kBlock;
    const uint32_t length = blocks * kBlock;
    // The drive aborts what it cannot take.
    if ((subcommand != kAtaMicrocodeOffsets && subcommand != kAtaMicrocodeSave) || blocks == 0 || length > io.length ||
        io.data == nullptr || io.direction != 1)
        return checkCondition(io, 0x0B, 0x00);
    const uint32_t admitted = admit(ctrl, drive);
    if (admitted != VX_STAT_OK) return admitted;
    io.returned = 0;
    host.markChanged();
    if (subcommand == kAtaMicrocodeSave) {
        if (offset != 0 || !stage(ctrl, drive, subcommand, 0, 0, io.data, length))
            return checkCondition(io, 0x0B, 0x00);
        activate(ctrl, drive);
        return VX_STAT_OK;
    }
    if (!stage(ctrl, drive, subcommand, 0, offset, io.data, length)) return checkCondition(io, 0x0B, 0x00);
    completeIfWhole(ctrl, drive);
    return VX_STAT_OK;
}

}  // namespace simfw
