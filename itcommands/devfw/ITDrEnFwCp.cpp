// Drive and expander microcode download on IT-family adapters.
#include "itcommands/devfw/ITDrEnFwCp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "access/Controller.h"
#include "access/QuarrixItDp.h"
#include "base/FileIO.h"
#include "base/UserFile.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITBytes.h"
#include "commands/common/ITUtils.h"
#include "dispatch/CpController.h"
#include "dispatch/DispatchOutput.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"

using namespace itbytes;

namespace {

const uint32_t kOpPdFwDownload = 0x01130200;
const uint32_t kScsiHead = 64;
const uint32_t kBlock = 512;
const uint8_t kIntfSas = 2;
const uint8_t kIntfSata = 3;
const uint8_t kIntfNvme = 5;
const uint16_t kNoEnclosure = 0xFFFF;
const uint8_t kModeE = 0x0E;
const uint8_t kModeF = 0x0F;
const int kFileNotPresent = -2;
const int kFileTooLarge = -3;

void be24(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 16);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v);
}

std::string formatText(const char* format, int a, int b = 0, int c = 0) {
    char text[64];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

// A zero-filled SCSI request with room for length data bytes.
std::vector<uint8_t> request(uint16_t deviceId, uint16_t timeout, const uint8_t* cdb, uint8_t cdbLength,
                             uint32_t length) {
    std::vector<uint8_t> r(kScsiHead + length, 0);
    wr16(r.data(), 0, deviceId);
    r[2] = 1;
    r[4] = QX_DIR_TO_DEVICE;
    wr16(r.data(), 8, timeout);
    r[11] = cdbLength;
    std::memcpy(&r[12], cdb, cdbLength);
    wr32(r.data(), 60, length);
    return r;
}

void writeBufferCdb(uint8_t* cdb, uint8_t mode, uint8_t bufferId, uint32_t offset, uint32_t length) {
    cdb[0] = 0x3B;
    cdb[1] = mode;
    cdb[2] = bufferId;
    be24(cdb + 3, offset);
    be24(cdb + 6, length);
}

// ATA PASS-THROUGH(12) carrying DOWNLOAD MICROCODE: subcommand, block count, block offset.
void ataDownloadCdb(uint8_t* cdb, uint8_t subcommand, uint16_t blocks, uint16_t blockOffset) {
    const uint8_t bytes[12] = {0xA1,
                               0x0A,
                               0x06,
                               subcommand,
                               static_cast<uint8_t>(blocks),
                               static_cast<uint8_t>(blocks >> 8),
                               static_cast<uint8_t>(blockOffset),
                               static_cast<uint8_t>(blockOffset >> 8),
                               0xA0,
                               0x92,
                               0,
                               0};
    std::memcpy(cdb, bytes, sizeof(bytes));
}

// The size of an open file, the position back at its start; -1 when it cannot be measured.
long sizeOf(FileIO* io, FileHandle* file) {
    if (io->seek(file, 0, SEEK_END) != 0) return -1;
    long size = io->tell(file);
    io->seek(file, 0, SEEK_SET);
    return size;
}

}  // namespace

std::string ITDrEnFwCp::scsiStatusName(uint8_t status) {
    static const struct {
        uint8_t code;
        const char* name;
    } names[] = {{0x00, "Success"},
                 {0x02, "Check condition"},
                 {0x04, "Condition met"},
                 {0x08, "Busy"},
                 {0x10, "Intermediate"},
                 {0x14, "Intermediate condition met"},
                 {0x18, "Reservation conflict"},
                 {0x22, "Command terminated"},
                 {0x28, "Task set full"},
                 {0x30, "ACA active"}};
    for (const auto& n : names)
        if (n.code == status) return n.name;
    char text[32];
    std::snprintf(text, sizeof(text), "0x%X (Not Defined)", status);
    return text;
}

int ITDrEnFwCp::IssueSCSIPassthroughCmd(uint8_t type, uint32_t ctrlId, uint16_t deviceId, std::vector<uint8_t>& req) {
    debugLog(3, "Entering ITDrEnFwCp::IssueSCSIPassthroughCmd");
    QuarrixItDp* provider = QuarrixItDp::getInstance(type);
    if (provider == nullptr) return -1;
    QxLibCmdParam packet = makeLibPacket(QX_CMDTYPE_PASSTHRU, 0, ctrlId, req.data(), static_cast<uint32_t>(req.size()));
    wr16(packet.cmdParam_1b, 0, deviceId);
    int status = provider->processLibCommand(&packet);
    if (status != 0) return status;
    debugLog(3, "Returned SCSI status for the command : %s", scsiStatusName(req[10]).c_str());
    return req[10];
}

int ITDrEnFwCp::PrepareForPDFirmwareDownload(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t workMode,
                                             uint8_t* context, const char* file) {
    debugLog(3, "Entering ITDrEnFwCp::PrepareForPDFirmwareDownload ");
    context[1] = 0;
    if (workMode != kModeF) {
        FileIO* io = FileIO::getInstance();
        int why = 0;
        FileHandle* f = userfile::openRead(file, kMaxImage * 2, &why);
        if (f == nullptr) return kFileNotPresent;
        long size = sizeOf(io, f);
        io->close(f);
        if (size < 0) return kFileNotPresent;
        if (size >= kMaxImage) return kFileTooLarge;
        wr32(context, 4, static_cast<uint32_t>(size));
        uint32_t segments = static_cast<uint32_t>(size) / kSegment + (size % kSegment != 0 ? 1 : 0);
        context[0] = static_cast<uint8_t>(workMode == 5 ? 1 : segments);
    }
    QX_DCMD_INPUT_S input = {};
    input.dataLength = kContextSize;
    input.opcode = kOpPdFwDownload;
    input.direction = QX_DIR_TO_DEVICE;
    input.mbox[0] = deviceId;
    input.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(context));
    int status = ITUtils::send(type, QX_CMDTYPE_PASSTHRU, QX_DCMD, ctrlId, &input, sizeof(input));
    debugLog(3, "Exiting ITDrEnFwCp::PrepareForPDFirmwareDownload  rval=%d", status);
    return status;
}

int ITDrEnFwCp::DoPDFirmwareDownloadMode5(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t interfaceType,
                                          FileHandle* file, uint32_t size) {
    debugLog(3, "Entering ITDrEnFwCp::DoPDFirmwareDownloadMode5");
    uint32_t padded = (size + kBlock - 1) / kBlock * kBlock;
    uint8_t cdb[16] = {0};
    std::vector<uint8_t> req = request(deviceId, 0, cdb, 16, padded);
    size_t got = size != 0 ? FileIO::getInstance()->read(req.data() + kScsiHead, 1, size, file) : 0;
    if (interfaceType == kIntfSata) {
        ataDownloadCdb(&req[12], 0x07, static_cast<uint16_t>(padded / kBlock), 0);
        req[11] = 12;
    } else {
        writeBufferCdb(&req[12], 0x05, bufferId, 0, static_cast<uint32_t>(got));
    }
    int status = IssueSCSIPassthroughCmd(type, ctrlId, deviceId, req);
    debugLog(3, "Exiting ITDrEnFwCp::DoPDFirmwareDownloadMode5 rval=%d scsistat=%d", status, req[10]);
    return status;
}

int ITDrEnFwCp::DoPDFirmwareDownloadMode7(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t interfaceType,
                                          const uint8_t* context, FileHandle* file, uint32_t offset, uint32_t length) {
    debugLog(3, "Entering ITDrEnFwCp::DoPDFirmwareDownloadMode7 dataOffset=%lX dataLength=%ld",
             static_cast<unsigned long>(offset), static_cast<long>(length));
    std::vector<uint8_t> data(length, 0);
    uint32_t got = length != 0 ? static_cast<uint32_t>(FileIO::getInstance()->read(data.data(), 1, length, file)) : 0;
    uint8_t cdb[12] = {0};
    uint8_t cdbLength = 10;
    uint32_t sent = got;
    if (interfaceType == kIntfSas || interfaceType == kIntfNvme) {
        writeBufferCdb(cdb, forceActivate ? kModeE : 0x07, bufferId, offset, got);
    } else {
        // A last segment of part of a block goes zero-padded to the whole block.
        sent = (got + kBlock - 1) / kBlock * kBlock;
        ataDownloadCdb(cdb, 0x03, static_cast<uint16_t>(sent / kBlock), static_cast<uint16_t>(offset / kBlock));
        cdbLength = 12;
    }
    debugLog(3, "DoPDFirmwareDownloadMode7 cdb %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X datalength=%lX",
             cdb[0], cdb[1], cdb[2], cdb[3], cdb[4], cdb[5], cdb[6], cdb[7], cdb[8], cdb[9],
             static_cast<unsigned long>(sent));
    std::vector<uint8_t> req = request(deviceId, context[1], cdb, cdbLength, sent);
    if (got != 0) std::memcpy(&req[kScsiHead], data.data(), got);
    int status = IssueSCSIPassthroughCmd(type, ctrlId, deviceId, req);
    debugLog(3, "Exiting ITDrEnFwCp::DoPDFirmwareDownloadMode7 rval=%d scsistat=%d", status, req[10]);
    return status;
}

int ITDrEnFwCp::DoPDFirmwareDownload(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t workMode,
                                     uint8_t interfaceType, const uint8_t* context, const char* file) {
    debugLog(3, "Entering ITDrEnFwCp::DoPDFirmwareDownload ");
    FileIO* io = FileIO::getInstance();
    int why = 0;
    FileHandle* f = userfile::openRead(file, kMaxImage - 1, &why);
    if (f == nullptr) {
        printDispatchText(("ERROR: Failed to open file " + std::string(file) + ".\n").c_str());
        return -1;
    }
    uint32_t size = rd32(context, 4);
    int status = 0;
    if (workMode == 7) {
        uint32_t length = kSegment < size ? kSegment : size;
        uint32_t offset = 0;
        do {
            status = DoPDFirmwareDownloadMode7(type, ctrlId, deviceId, interfaceType, context, f, offset, length);
            if (status != 0) break;
            offset += length;
            if (size - offset < length) length = size - offset;
        } while (offset < size);
    } else {
        status = DoPDFirmwareDownloadMode5(type, ctrlId, deviceId, interfaceType, f, size);
    }
    io->close(f);
    debugLog(3, "Exiting ITDrEnFwCp::DoPDFirmwareDownload rval=%d", status);
    return status;
}

int ITDrEnFwCp::ModeEPdFwdownLoad(uint8_t type, uint32_t ctrlId, uint16_t deviceId, const uint8_t* context,
                                  const char* file) {
    debugLog(3, "Entering ITDrEnFwCp::ModeEPdFwdownLoad");
    FileIO* io = FileIO::getInstance();
    int why = 0;
    FileHandle* f = userfile::openRead(file, kMaxImage - 1, &why);
    if (f == nullptr) {
        printDispatchText(("ERROR: Failed to open file " + std::string(file) + ".\n").c_str());
        return -1;
    }
    long measured = sizeOf(io, f);
    uint32_t size = measured > 0 ? static_cast<uint32_t>(measured) : 0;
    uint32_t length = kSegment < size ? kSegment : size;
    uint32_t offset = 0;
    do {
        std::vector<uint8_t> data(length, 0);
        uint32_t got = length != 0 ? static_cast<uint32_t>(io->read(data.data(), 1, length, f)) : 0;
        uint8_t cdb[10] = {0};
        writeBufferCdb(cdb, kModeE, bufferId, offset, got);
        std::vector<uint8_t> req = request(deviceId, context[1], cdb, sizeof(cdb), got);
        if (got != 0) std::memcpy(&req[kScsiHead], data.data(), got);
        int status = IssueSCSIPassthroughCmd(type, ctrlId, deviceId, req);
        if (status != 0) {
            debugLog(3, "Exiting ITDrEnFwCp::ModeEPdFwdownLoad rval=%d scsistat=%d", status, req[10]);
            io->close(f);
            return status;
        }
        offset += got;
        if (size - offset < length) length = size - offset;
        if (got == 0) break;
    } while (offset < size);
    io->close(f);
    debugLog(3, "Exiting ITDrEnFwCp::ModeEPdFwdownLoad rval=%d ", 0);
    return 0;
}

int ITDrEnFwCp::ModeFPdFwdownLoad(uint8_t type, uint32_t ctrlId, uint16_t deviceId) {
    debugLog(3, "Entering ITDrEnFwCp::ModeFPdFwdownLoad");
    uint8_t cdb[10] = {0};
    writeBufferCdb(cdb, kModeF, bufferId, 0, 0);
    std::vector<uint8_t> req = request(deviceId, 0, cdb, sizeof(cdb), 0);
    // 32 bytes of room follow the header; none of them is sent.
    req.resize(kScsiHead + 32, 0);
    int status = IssueSCSIPassthroughCmd(type, ctrlId, deviceId, req);
    debugLog(3, "Exiting ITDrEnFwCp::ModeFPdFwdownLoad rval=%d", status);
    return status;
}

int ITDrEnFwCp::downloadDrives(CpController* cpController, CmdObject* cmd, uint8_t type, uint32_t ctrlId) {
    debugLog(3, "ITDrEnFwCp::process processing Drive FW download");
    ArrayList<unsigned short> listed;
    const int found = qxExtractDriveList(cpController, cmd, &listed);
    if (found != 0 && listed.getCount() == 0) return handleOuput(notFoundStatus(found), notFoundText(found));
    std::vector<uint16_t> drives;
    for (uint16_t i = 0; i < listed.getCount(); ++i) drives.push_back(listed.get(i));
    int status = detailedStatusRows->empty() ? 0 : 255;
    printDispatchText("Starting microcode update.please wait...\n");
    KeyValueQuery options(cmd->getKeyValueList());
    const bool activateNow = options.count(TOKEN_ACTIVATENOW) > 0;
    std::vector<uint8_t> context(kContextSize, 0);
    for (uint16_t deviceId : drives) {
        uint8_t info[ITUtils::kPdInfoSize] = {0};
        if (ITUtils::getPdInfo(type, ctrlId, deviceId, info, 1) != 0) {
            addDriveStatusRow("", "Failed to get PD Info", -1);
            status = 255;
            continue;
        }
        uint16_t encl = rd16(info, 256);
        std::string name = encl == kNoEnclosure ? formatText("/c%d/s%d", ctrlIndex, info[259])
                                                : formatText("/c%d/e%d/s%d", ctrlIndex, encl, info[259]);
        uint8_t intf = info[189] >> 4;
        auto fail = [&](const char* text, int code) {
            addDriveStatusRow(name, text, code);
            status = 255;
        };
        if (intf != kIntfSas && intf != kIntfSata && intf != kIntfNvme) {
            fail("Device type should be either SAS or SATA or NVMe", -1);
            continue;
        }
        int r = PrepareForPDFirmwareDownload(type, ctrlId, deviceId, mode, context.data(), path.c_str());
        if (r != 0) {
            fail(r == kFileNotPresent ? "File not present"
                 : r == kFileTooLarge ? "Image of 16 MiB or more is not supported."
                                      : "Prepare for download failed.",
                 r);
            continue;
        }
        if (mode == kModeE || mode == kModeF) {
            if (intf == kIntfSata) {
                debugLog(3, "Mode%c PD FW Flash is not supported on SATA Drives. type=%d", mode == kModeE ? 'E' : 'F',
                         intf);
                fail(mode == kModeE ? "ModeE PD FW Flash is not supported on SATA Drives."
                                    : "ModeF PD FW Flash is not supported on SATA Drives.",
                     -1);
                continue;
            }
            if (mode == kModeE) {
                r = ModeEPdFwdownLoad(type, ctrlId, deviceId, context.data(), path.c_str());
                if (r != 0) {
                    fail("Mode E download failed.", r);
                    continue;
                }
                if (!activateNow) continue;
            }
            r = ModeFPdFwdownLoad(type, ctrlId, deviceId);
            if (r != 0) fail("Mode F activate failed.", r);
            continue;
        }
        if (mode == 7) r = DoPDFirmwareDownload(type, ctrlId, deviceId, 7, intf, context.data(), path.c_str());
        if ((mode == 7 && r != 0 && !modeGiven) || mode == 5) {
            mode = 5;
            r = PrepareForPDFirmwareDownload(type, ctrlId, deviceId, mode, context.data(), path.c_str());
            if (r != 0) {
                fail("Prepare for download failed.", r);
                continue;
            }
            r = DoPDFirmwareDownload(type, ctrlId, deviceId, 5, intf, context.data(), path.c_str());
        }
        if (r != 0) fail("PD firmware download failed.", r);
    }
    return status;
}

int ITDrEnFwCp::downloadEnclosures(CmdObject* cmd, uint8_t type, uint32_t ctrlId) {
    KeyValueQuery options(cmd->getKeyValueList());
    const uint32_t count = options.count(TOKEN_OBJ_ENCLOSURE);
    debugLog(3, "ITDrEnFwCp::process processing enclosure FW download kValHelper(TOKEN_OBJ_ENCLOSURE)=%d ", count);
    if (const KeyValue* id = options.get(TOKEN_BUFFERID, 0)) bufferId = id->getUCharValue();
    std::unique_ptr<EnclListEntry[]> enclosures;
    uint32_t entries = 0;
    int status = GetCLIEnclListFunc(type, ctrlId, &enclosures, &entries, 0);
    if (status != 0) return handleOuput(status, "Failed to get expander information");
    std::vector<uint8_t> context(kContextSize, 0);
    status = 0;
    for (uint32_t e = 0; e < count; ++e) {
        uint16_t enclId = options.get(TOKEN_OBJ_ENCLOSURE, e)->getUShortValue();
        std::string name = formatText("/c%d/e%d", ctrlIndex, enclId);
        bool present = false;
        for (uint32_t i = 0; i < entries && !present; ++i) present = enclosures[i].enclDeviceId == enclId;
        if (!present) {
            debugLog(4, "ITDrEnFwCp::process - EnclId:%d not found", enclId);
            addDriveStatusRow(name, "Invalid expander Device ID.", -1);
            status = 255;
            continue;
        }
        auto fail = [&](const char* text, int code) {
            addDriveStatusRow(name, text, code);
            status = 255;
        };
        int r = 0;
        if (mode != kModeF) {
            r = PrepareForPDFirmwareDownload(type, ctrlId, enclId, mode, context.data(), path.c_str());
            if (r != 0) {
                fail(r == kFileTooLarge ? "Image of 16 MiB or more is not supported." : "Prepare for download failed.",
                     r);
                continue;
            }
        }
        if (mode == 5 || mode == 7) {
            r = DoPDFirmwareDownload(type, ctrlId, enclId, mode, kIntfSas, context.data(), path.c_str());
            if (r != 0) {
                fail("Expander firmware download failed.", r);
                continue;
            }
        } else if (mode == kModeE) {
            r = ModeEPdFwdownLoad(type, ctrlId, enclId, context.data(), path.c_str());
            if (r != 0) {
                fail("Mode E download failed.", r);
                continue;
            }
        }
        if (mode == kModeF || forceActivate) {
            r = ModeFPdFwdownLoad(type, ctrlId, enclId);
            if (r != 0) {
                fail("Mode F activate failed.", r);
                continue;
            }
        }
        addDriveStatusRow(name, "Expander FW update is in progress. It takes several minutes to complete", 0);
    }
    if (status == 0) {
        showDetailedStatus = true;
        return handleOuput(0, "Expander FW update is in progress. It takes several minutes to complete");
    }
    return status;
}

int ITDrEnFwCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITDrEnFwCp::process");
    KeyValueQuery options(cmd->getKeyValueList());
    if (options.count(TOKEN_STATUS) > 0) return handleOuput(-1, "Un-supported command");
    const ITTarget t = ITUtils::targetOf(cpController);
    ctrlIndex = t.index;
    const KeyValue* source = options.get(TOKEN_SOURCE_PATH, 0);
    std::vector<uint8_t> ctrlInfo(ITUtils::kCtrlInfoSize, 0);
    int status = ITUtils::getQxCtrlInfo(t.type, t.ctrlId, ctrlInfo.data());
    if (status != 0) {
        debugLog(3, "ITDrEnFwCp::process - Getting controller info failed - retCode:%d", status);
        return handleOuput(status, "Failed to get controller information.");
    }
    if (source != nullptr && source->getValueRef().empty()) return handleOuput(-1, "source file name is missing");
    if (source == nullptr && options.count(TOKEN_MODE_F) == 0) return handleOuput(-1, "File option is missing");
    if (options.count(TOKEN_SATA_BRIDGE) > 0 || options.count(TOKEN_PARALLEL) > 0 || options.count(TOKEN_FORCE) > 0 ||
        options.count(TOKEN_DELAY) > 0)
        return handleOuput(-1, "Unsupported command for IT controller");
    if (const KeyValue* m = options.get(TOKEN_MODE, 0)) {
        modeGiven = true;
        mode = m->getUCharValue();
        if (mode == 0) {
            if (options.count(TOKEN_MODE_E) > 0)
                mode = kModeE;
            else if (options.count(TOKEN_MODE_F) > 0)
                mode = kModeF;
            else
                return handleOuput(-1, "Unsupported mode.");
        }
        if (mode != 5 && mode != 7 && mode != kModeE && mode != kModeF) return handleOuput(-1, "Unsupported mode.");
    }
    forceActivate = options.count(TOKEN_FORCEACTIVATE) > 0;
    if (forceActivate && mode == 5) return handleOuput(-1, "Unsupported mode with forceactivate.");
    const bool drives = options.count(TOKEN_OBJ_SLOT) > 0;
    if (source != nullptr) {
        // An image that cannot be read ends the command before any device is asked anything.
        // A name the path buffer cannot hold is refused, never cut to another file's name.
        const int why = source->getValueRef().size() >= kPathSize
                            ? ENAMETOOLONG
                            : userfile::checkSource(source->getValueRef(), kMaxImage - 1);
        if (why != 0) {
            noteFileRefusal(source->getValueRef(), why);
            if (why == userfile::kTooLarge) return handleOuput(-1, "Image of 16 MiB or more is not supported.");
            // An empty image is not sent: the answer is that of a download that failed.
            if (why != userfile::kEmpty) return handleOuput(-1, "File not present");
            return handleOuput(-1, !drives          ? "Expander firmware download failed."
                                   : mode == kModeE ? "Mode E download failed."
                                                    : "PD firmware download failed.");
        }
    }
    path = source != nullptr ? source->getValueRef().substr(0, kPathSize - 1) : std::string();
    if (drives) {
        status = downloadDrives(cpController, cmd, t.type, t.ctrlId);
    } else {
        status = downloadEnclosures(cmd, t.type, t.ctrlId);
    }
    debugLog(3, "Exiting ITDrEnFwCp::process");
    return handleOuput(status, "");
}
