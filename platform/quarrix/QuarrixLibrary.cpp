// Stand-in RAID-family access library: answers the program's library packets from the simulated host.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/DcmdVocabulary.h"
#include "firmware/FwStatus.h"
#include "firmware/HostFact.h"
#include "firmware/QxLibCmd.h"
#include "platform/simcore/StateFile.h"
#include "platform/simfw/Background.h"
#include "platform/simfw/DriveIo.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/HotSpares.h"
#include "platform/simfw/Index.h"
#include "platform/simfw/LdBlocks.h"
#include "platform/simfw/Model.h"
#include "platform/simfw/SasFabric.h"
#include "platform/simhost/SimHost.h"

using simhost::Fault;
using simhost::json;
using simhost::SimHost;

namespace {

// Freed at exit only where the leak check looks at the process's end (the sanitized builds): freeing
// the whole state tree there would otherwise only cost time. The state is written at the exit
// packet, never at the process's end: the tables its check reads are gone by then.
#if defined(RAV_LEAK_CHECKED)
SimHost host;
#else
SimHost& host = *new SimHost;
#endif
bool initialised = false;
// The start of the run left its work (the operations' pass) to the first packet that needs the
// state: the state read holds no fault rule, clock or operation for the start to act on.
bool startPending = false;

// A state refused while the run read it (an event log that does not read): from here on the host
// holds no controller, as one refused when it was opened.
bool refusedNow() {
    if (!host.refusedInRun()) return false;
    simfw::dropIndexes();
    host.dropRefused();
    return true;
}

// What the controllers did since the last run.
void advanceHost() {
    simfw::advanceHost(host);
    refusedNow();
}

// The start's work, once the state is needed.
void finishStart() {
    if (!startPending) return;
    startPending = false;
    advanceHost();
}

struct Outcome {
    uint32_t status = 0;
    bool unmodelled = false;
    bool faulted = false;
    bool hasDcmd = false;
    QX_DCMD_INPUT_S dcmd{};
    bool hasDevice = false;
    uint32_t device = 0;
    bool hasSmp = false;  // SMP request: expander address, function, controller port (0xFF none)
    uint64_t smpAddress = 0;
    uint8_t smpFunction = 0;
    uint8_t smpPort = 0xFF;
    bool hasCdb = false;  // SCSI request: its CDB and data length
    uint8_t cdb[16] = {};
    uint8_t cdbLength = 0;
    uint32_t xfer = 0;
};

void* blockOf(const QxLibCmdParam* p) { return reinterpret_cast<void*>(static_cast<uintptr_t>(p->pData)); }

// Copies a reply into the caller's area: never more than its length, nor than a short-reply fault allows.
void writeReply(void* area, uint32_t areaLength, const void* reply, uint32_t replyLength, const Fault& fault) {
    uint32_t n = replyLength < areaLength ? replyLength : areaLength;
    if (fault.hasShortReply && fault.shortReply < n) n = fault.shortReply;
    if (area != nullptr && n != 0) std::memcpy(area, reply, n);
}

uint32_t controllerList(QxLibCmdParam* p, const Fault& fault) {
    if (p->pData == 0 || p->dataSize < sizeof(QxCtrlList)) return QX_STATUS_INVALID_PARAMETER;
    // A state refused (its line on standard error) holds no controller the library could list.
    if (host.isBroken()) return QX_STATUS_NOT_INITIALISED;
    QxCtrlList list;
    std::memset(&list, 0, sizeof(list));
    const json& controllers = host.state()["controllers"];
    uint32_t count = 0;
    for (const json& c : controllers) {
        if (count == QX_MAX_CTRL_IN_LIST) break;
        list.ctrlId[count++] = static_cast<uint32_t>(c["id"].get<uint64_t>());
    }
    list.count = static_cast<uint16_t>(fault.hasListCount ? fault.listCount : controllers.size());
    writeReply(blockOf(p), p->dataSize, &list, sizeof(list), fault);
    return 0;
}

uint32_t controllerCommand(QxLibCmdParam* p, const Fault& fault, Outcome& out) {
    json* c = host.findController(p->ctrlId);
    if (c == nullptr) return QX_STATUS_INVALID_CONTROLLER;
    if (p->pData == 0) return QX_STATUS_INVALID_PARAMETER;
    switch (p->cmd) {
        case QX_GET_CTRL_INFO: {
            VX_CTRL_INFO info = simfw::buildCtrlInfo(*c);
            writeReply(blockOf(p), p->dataSize, &info, sizeof(info), fault);
            return 0;
        }
        case QX_GET_PCI_INFO: {
            QxPciInfo info;
            std::memset(&info, 0, sizeof(info));
            const json& pci = simfw::memberOf(*c, "pci");
            info.bus = static_cast<uint32_t>(simfw::num(pci, "bus"));
            info.device = static_cast<uint8_t>(simfw::num(pci, "device"));
            info.function = static_cast<uint8_t>(simfw::num(pci, "function"));
            info.domain = static_cast<uint32_t>(simfw::num(pci, "domain"));
            info.pcieLinkStatus = simfw::pcieLinkStatus(*c);
            writeReply(blockOf(p), p->dataSize, &info, sizeof(info), fault);
            return 0;
        }
        case QX_GET_DRIVER_VER: {
            QxDriverInfo info;
            std::memset(&info, 0, sizeof(info));
            const json& driver = simfw::memberOf(*c, "driver");
            simfw::putText(info.name, sizeof(info.name), simfw::text(driver, "name"));
            simfw::putText(info.version, sizeof(info.version), simfw::text(driver, "version"));
            writeReply(blockOf(p), p->dataSize, &info, sizeof(info), fault);
            return 0;
        }
        default:
            out.unmodelled = true;
            return QX_STATUS_INVALID_COMMAND;
    }
}

DcmdDirection directionOf(uint8_t packetDirection) {
    switch (packetDirection) {
        case QX_DIR_TO_DEVICE:
            return DcmdDirection::Write;
        case QX_DIR_FROM_DEVICE:
            return DcmdDirection::Read;
        case QX_DIR_BOTH:
            return DcmdDirection::Both;
        default:
            return DcmdDirection::None;
    }
}

// DCMDs go to the simulated firmware's handler table.
uint32_t dcmd(const Fault& fault, Outcome& out, uint32_t ctrlId) {
    json* c = host.findController(ctrlId);
    if (c == nullptr) return QX_STATUS_INVALID_CONTROLLER;
    const QX_DCMD_INPUT_S& in = out.dcmd;
    simfw::Request request;
    request.opcode = in.opcode;
    std::memcpy(request.mbox, in.mbox, sizeof(request.mbox));
    request.data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(in.pData));
    request.length = in.dataLength;
    request.direction = directionOf(in.direction);
    if (request.length != 0 && request.data == nullptr) return QX_STATUS_INVALID_PARAMETER;
    return simfw::runDcmd(host, *c, request, fault, &out.unmodelled);
}

// Fixed-format sense data: illegal request, invalid command operation code.
void invalidOpcodeSense(uint8_t* sense) {
    sense[0] = 0x70;
    sense[2] = 0x05;
    sense[7] = 10;
    sense[12] = 0x20;
}

uint32_t passThrough(QxLibCmdParam* p, const Fault& fault, Outcome& out) {
    json* c = host.findController(p->ctrlId);
    if (c == nullptr) return QX_STATUS_INVALID_CONTROLLER;
    uint8_t* block = static_cast<uint8_t*>(blockOf(p));
    if (block == nullptr) return QX_STATUS_INVALID_PARAMETER;
    out.hasDevice = true;
    // The drives and expanders answer from their state (platform/simfw/DriveIo.cpp); an LD
    // and a command a device does not know are refused as the device itself would.
    switch (p->cmd) {
        case QX_SCSI_PASSTHRU: {
            if (p->dataSize < sizeof(QX_SCSI_PASSTHRU_S)) return QX_STATUS_INVALID_PARAMETER;
            QX_SCSI_PASSTHRU_S* h = reinterpret_cast<QX_SCSI_PASSTHRU_S*>(block);
            out.device = h->devId;
            if (h->dataLength > p->dataSize - sizeof(*h)) return QX_STATUS_INVALID_PARAMETER;
            uint32_t request = h->dataLength;
            json* target = h->isPd ? simfw::findDrive(*c, h->devId) : simfw::findLd(*c, h->devId);
            if (target == nullptr && h->isPd) target = simfw::findEnclosure(*c, h->devId);
            if (target == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
            // A logical drive answers READ(10) from its sector image.
            if (!h->isPd && h->cdb[0] == 0x28) {
                uint8_t key = 0;
                h->scsiStatus =
                    simfw::ldRead10(*target, simfw::ldSize(*c, *target), h->cdb, block + sizeof(*h), request, &key);
                std::memset(h->sense, 0, sizeof(h->sense));
                if (h->scsiStatus == 0) {
                    h->senseLength = 0;
                    return VX_STAT_OK;
                }
                h->sense[0] = 0x70;
                h->sense[2] = key;
                h->sense[7] = 10;
                h->senseLength = 18;
                h->dataLength = 0;
                return VX_STAT_SCSI_DONE_WITH_ERROR;
            }
            std::memset(h->sense, 0, sizeof(h->sense));
            h->senseLength = 0;
            h->scsiStatus = 0;
            simfw::DeviceIo io;
            io.command = h->cdb;
            io.commandLength = h->cdbLength < sizeof(h->cdb) ? h->cdbLength : sizeof(h->cdb);
            io.direction = h->direction;
            io.data = block + sizeof(*h);
            io.length = request;
            uint32_t status = VX_STAT_SCSI_DONE_WITH_ERROR;
            if (h->isPd) {
                status = simfw::driveScsi(host, *c, *target, io);
            } else {
                out.unmodelled = true;
                invalidOpcodeSense(io.sense);
                io.check = true;
            }
            if (io.check) {
                h->scsiStatus = 0x02;
                std::memcpy(h->sense, io.sense, sizeof(io.sense));
                h->senseLength = sizeof(io.sense);
            }
            h->dataLength = fault.hasOverLength ? request + fault.overLength : io.returned;
            return status;
        }
        case QX_STP_PASSTHRU: {
            if (p->dataSize < sizeof(QX_STP_PASSTHRU_S)) return QX_STATUS_INVALID_PARAMETER;
            QX_STP_PASSTHRU_S* h = reinterpret_cast<QX_STP_PASSTHRU_S*>(block);
            out.device = h->devId;
            uint64_t need = sizeof(*h) + static_cast<uint64_t>(h->responseLength) + h->dataLength;
            if (need > p->dataSize) return QX_STATUS_INVALID_PARAMETER;
            uint32_t request = h->dataLength;
            json* drive = simfw::findDrive(*c, h->devId);
            if (drive == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
            simfw::DeviceIo io;
            io.command = h->fis;
            io.commandLength = sizeof(h->fis);
            io.direction = h->direction;
            io.data = block + sizeof(*h) + h->responseLength;
            io.length = request;
            uint32_t status = simfw::driveAta(host, *c, *drive, io);
            // Device-to-host register FIS: status ready, or error with "aborted".
            uint8_t fis[20] = {0x34, 0, 0x50, 0};
            if (status != 0) {
                fis[2] = 0x51;
                fis[3] = 0x04;
            }
            uint32_t n = h->responseLength < sizeof(fis) ? h->responseLength : sizeof(fis);
            std::memcpy(block + sizeof(*h), fis, n);
            h->dataLength = fault.hasOverLength ? request + fault.overLength : io.returned;
            return status;
        }
        case QX_NVME_PASSTHRU: {
            if (p->dataSize < sizeof(QX_NVME_PASSTHRU_S)) return QX_STATUS_INVALID_PARAMETER;
            QX_NVME_PASSTHRU_S* h = reinterpret_cast<QX_NVME_PASSTHRU_S*>(block);
            out.device = h->devId;
            if (h->dataLength > p->dataSize - sizeof(*h)) return QX_STATUS_INVALID_PARAMETER;
            uint32_t request = h->dataLength;
            json* drive = simfw::findDrive(*c, h->devId);
            if (drive == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
            simfw::DeviceIo io;
            io.command = h->command;
            io.commandLength = sizeof(h->command);
            io.direction = h->direction;
            io.data = block + sizeof(*h);
            io.length = request;
            uint32_t status = simfw::driveNvme(host, *c, *drive, io);
            // Completion status: success, or generic command status "invalid command opcode".
            std::memset(h->completion, 0, sizeof(h->completion));
            if (status != 0) h->completion[14] = 0x01 << 1;
            h->dataLength = fault.hasOverLength ? request + fault.overLength : io.returned;
            return status;
        }
        case QX_SMP_PASSTHRU: {
            if (p->dataSize < sizeof(QX_SMP_PASSTHRU_S)) return QX_STATUS_INVALID_PARAMETER;
            QX_SMP_PASSTHRU_S* h = reinterpret_cast<QX_SMP_PASSTHRU_S*>(block);
            uint64_t need = sizeof(*h) + static_cast<uint64_t>(h->responseLength) + h->requestLength;
            if (need > p->dataSize) return QX_STATUS_INVALID_PARAMETER;
            out.hasDevice = false;
            out.hasSmp = true;
            out.smpAddress = h->sasAddress;
            out.smpPort = h->physicalPort;
            if (h->requestLength > 1) out.smpFunction = block[sizeof(*h) + h->responseLength + 1];
            uint32_t request = h->responseLength;
            const json* expander = simfw::findSasExpander(*c, h->sasAddress);
            if (expander == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
            simfw::DeviceIo io;
            io.command = block + sizeof(*h) + h->responseLength;
            io.commandLength = static_cast<uint8_t>(h->requestLength < 255 ? h->requestLength : 255);
            io.data = block + sizeof(*h);
            io.length = h->responseLength;
            uint32_t status = simfw::expanderSmp(*c, *expander, h->physicalPort, io);
            h->responseLength = fault.hasOverLength ? request + fault.overLength : io.returned;
            return status;
        }
        default:
            out.hasDevice = false;
            return QX_STATUS_INVALID_COMMAND;
    }
}

std::string traceLine(const QxLibCmdParam* p, const Outcome& out) {
    char buffer[256];
    int n = std::snprintf(buffer, sizeof(buffer), "%u.%u ctrl=%u", p->cmdType, p->cmd, p->ctrlId);
    std::string line(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    if (out.hasDcmd) {
        std::snprintf(buffer, sizeof(buffer), " opcode=0x%08X mbox=%08X:%08X:%08X len=%u dir=%u", out.dcmd.opcode,
                      out.dcmd.mbox[0], out.dcmd.mbox[1], out.dcmd.mbox[2], out.dcmd.dataLength, out.dcmd.direction);
        line += buffer;
    }
    if (out.hasDevice) {
        std::snprintf(buffer, sizeof(buffer), " dev=%u", out.device);
        line += buffer;
    }
    if (out.hasCdb) {
        line += " cdb=";
        for (uint8_t i = 0; i < out.cdbLength; ++i) {
            std::snprintf(buffer, sizeof(buffer), "%02X", out.cdb[i]);
            line += buffer;
        }
        std::snprintf(buffer, sizeof(buffer), " xfer=%u", out.xfer);
        line += buffer;
    }
    if (out.hasSmp) {
        std::snprintf(buffer, sizeof(buffer), " sas=0x%016llX fn=0x%02X port=%u",
                      static_cast<unsigned long long>(out.smpAddress), out.smpFunction, out.smpPort);
        line += buffer;
    }
    std::snprintf(buffer, sizeof(buffer), " status=0x%X", out.status);
    line += buffer;
    if (out.faulted) line += " fault";
    if (out.unmodelled) line += " unmodelled";
    return line;
}

// What the packet holds after the call, its addresses left out: the packet's fields, and the data
// area, or for a DCMD its block and its data buffer.
uint64_t replyDigest(const QxLibCmdParam* p, const Outcome& out) {
    uint64_t d = simcore::digest(simcore::kDigestSeed, p, offsetof(QxLibCmdParam, pData));
    if (out.hasDcmd) {
        const QX_DCMD_INPUT_S* block = static_cast<const QX_DCMD_INPUT_S*>(blockOf(p));
        d = simcore::digest(d, block, offsetof(QX_DCMD_INPUT_S, pData));
        const void* data = reinterpret_cast<const void*>(static_cast<uintptr_t>(block->pData));
        if (data != nullptr) d = simcore::digest(d, data, block->dataLength);
    } else if (p->pData != 0) {
        d = simcore::digest(d, blockOf(p), p->dataSize);
    }
    return d;
}

// A packet that changed the controller has its change written before it is answered; a change the
// state file cannot keep is undone (the controller as the file holds it, brought to the clock) and
// the packet answers a flash error.
uint32_t keepChange(uint32_t ctrlId, uint32_t status) {
    if (host.save()) return status;
    if (refusedNow()) return QX_STATUS_INVALID_CONTROLLER;
    simfw::dropIndexes();
    json* c = host.findController(ctrlId);
    if (c != nullptr && host.revertController(*c)) advanceHost();
    return VX_STAT_FLASH_ERROR;
}

uint32_t run(QxLibCmdParam* p, Outcome& out) {
    if (p->cmdType == QX_CMDTYPE_SYSTEM && p->cmd == QX_INIT_LIB) {
        if (initialised) return 0;
        if (!host.isOpen() && !host.open(simhost::defaultStatePath())) return QX_STATUS_NOT_INITIALISED;
        simfw::dropIndexes();
        // A start with nothing to act on leaves the state unparsed until a packet needs it.
        startPending = host.isPending() && !host.mayActAtStart(simfw::operationMembers());
        if (startPending) {
            initialised = true;
            return 0;
        }
        Fault fault = host.takeFault(p->cmdType, p->cmd, p->ctrlId, false, 0);
        if (fault.hasStatus) {
            out.faulted = true;
            host.close();  // keeps the consumed count
            return fault.status;
        }
        initialised = true;
        advanceHost();
        return 0;
    }
    if (!initialised) return QX_STATUS_NOT_INITIALISED;
    const bool exitPacket = p->cmdType == QX_CMDTYPE_SYSTEM && p->cmd == QX_EXIT_LIB;
    // An exit after a start that left its work has no rule to consult and nothing to write.
    if (exitPacket && startPending) {
        startPending = false;
        host.close();
        initialised = false;
        return 0;
    }
    finishStart();

    if (p->cmdType == QX_CMDTYPE_PASSTHRU && p->cmd == QX_DCMD) {
        if (p->pData == 0 || p->dataSize < sizeof(QX_DCMD_INPUT_S)) return QX_STATUS_INVALID_PARAMETER;
        std::memcpy(&out.dcmd, blockOf(p), sizeof(out.dcmd));
        out.hasDcmd = true;
    }
    if (p->cmdType == QX_CMDTYPE_PASSTHRU && p->cmd == QX_SCSI_PASSTHRU && p->pData != 0 &&
        p->dataSize >= sizeof(QX_SCSI_PASSTHRU_S)) {
        const QX_SCSI_PASSTHRU_S* h = static_cast<const QX_SCSI_PASSTHRU_S*>(blockOf(p));
        out.hasCdb = true;
        out.cdbLength = h->cdbLength < sizeof(out.cdb) ? h->cdbLength : sizeof(out.cdb);
        std::memcpy(out.cdb, h->cdb, out.cdbLength);
        out.xfer = h->dataLength;
    }
    // Only a DCMD whose handler reads only, the controller list and the controller commands (all
    // reads) keep the index of the state.
    const bool readsOnly =
        out.hasDcmd
            ? simfw::readsOnly(out.dcmd.opcode, reinterpret_cast<const uint8_t*>(out.dcmd.mbox))
            : p->cmdType == QX_CMDTYPE_CONTROLLER || (p->cmdType == QX_CMDTYPE_SYSTEM && p->cmd == QX_GET_CTRL_LIST);
    if (!readsOnly) simfw::dropIndexes();
    Fault fault = host.takeFault(p->cmdType, p->cmd, p->ctrlId, out.hasDcmd, out.dcmd.opcode,
                                 out.hasCdb && out.cdbLength != 0 ? out.cdb[0] : -1);
    if (fault.matched) out.faulted = true;
    if (!fault.driveState.empty()) {
        simfw::dropIndexes();
        json* c = host.findController(p->ctrlId);
        if (c != nullptr && simfw::loseDrive(*c, fault.drive, fault.driveState)) host.markChanged();
    }
    if (fault.hasStatus) {
        // A refused exit leaves the library open, with what the run changed written: no packet
        // follows the program's exit.
        if (exitPacket) host.saveChanges();
        return fault.status;
    }
    const uint64_t changes = host.changeCount();

    switch (p->cmdType) {
        case QX_CMDTYPE_SYSTEM:
            if (p->cmd == QX_GET_CTRL_LIST) return controllerList(p, fault);
            if (p->cmd == QX_EXIT_LIB) {
                simfw::dropIndexes();
                host.close();
                initialised = false;
                return 0;
            }
            break;
        case QX_CMDTYPE_CONTROLLER:
            return controllerCommand(p, fault, out);
        case QX_CMDTYPE_PASSTHRU:
            if (p->cmd == QX_DCMD) {
                uint32_t status = dcmd(fault, out, p->ctrlId);
                if (refusedNow()) return QX_STATUS_INVALID_CONTROLLER;
                if (host.changeCount() != changes) status = keepChange(p->ctrlId, status);
                // A progress read that moved a stepped clock on: the operations follow it.
                if (host.takeClockStep()) {
                    simfw::dropIndexes();
                    advanceHost();
                }
                return status;
            }
            {
                const uint32_t status = passThrough(p, fault, out);
                if (refusedNow()) return QX_STATUS_INVALID_CONTROLLER;
                return host.changeCount() != changes ? keepChange(p->ctrlId, status) : status;
            }
        default:
            break;
    }
    out.unmodelled = true;
    return QX_STATUS_INVALID_COMMAND;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ProcessLibCommand(QxLibCmdParam* packet) {
    if (packet == nullptr) return static_cast<int>(QX_STATUS_INVALID_PARAMETER);
    Outcome out;
    out.status = run(packet, out);
    if (simhost::tracing()) {
        std::string line = traceLine(packet, out);
        if (simcore::tracingReplies("QUARRIX_SIM_TRACE_REPLIES")) line += simcore::replyField(replyDigest(packet, out));
        simhost::trace(line);
    }
    return static_cast<int>(out.status);
}

// "hostFacts": {"<command text or path>": "<its output or contents>"}.
extern "C" __attribute__((visibility("default"))) int QuarrixHostFact(const char* key, char* out, uint32_t size) {
    if (!initialised || key == nullptr || out == nullptr || size == 0) return -1;
    finishStart();
    const json& state = host.state();
    if (!state.contains("hostFacts") || !state["hostFacts"].is_object()) return -1;
    const json& facts = state["hostFacts"];
    if (!facts.contains(key) || !facts[key].is_string()) return -1;
    const std::string value = facts[key].get<std::string>();
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}
