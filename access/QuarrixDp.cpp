// Data provider over the RAID-family access library: MFI frames become library command packets.
#include "access/QuarrixDp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "access/BusyWatch.h"
#include "access/DpParams.h"
#include "access/DriverMfiDPParams.h"
#include "access/MfiDpErrors.h"
#include "access/MfiDpParams.h"
#include "access/NvmeMfiDpParams.h"
#include "access/QxCtrlId.h"
#include "access/ReplyFillTable.h"
#include "access/SMPMfiDpParams.h"
#include "access/StpMfiDpParams.h"
#include "access/SystemVmware.h"
#include "access/frameAddress.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/MfiFrameLayout.h"
#include "log/DebugLog.h"

namespace {
// Largest data block the provider builds; a length above it is refused before the call.
const uint64_t kMaxBlock = 0x10000000;

struct ScsiStatusText {
    uint8_t status;
    const char* text;
};
const ScsiStatusText kScsiStatusTexts[] = {
    {0x00, "Returned SCSI status for the command : Success\n"},
    {0x02, "Returned SCSI status for the command : Check condition\n"},
    {0x04, "Returned SCSI status for the command : Condition met\n"},
    {0x08, "Returned SCSI status for the command : Busy\n"},
    {0x10, "Returned SCSI status for the command : Intermediate\n"},
    {0x14, "Returned SCSI status for the command : Intermediate condition met\n"},
    {0x18, "Returned SCSI status for the command : Reservation conflict\n"},
    {0x22, "Returned SCSI status for the command : Command terminated\n"},
    {0x28, "Returned SCSI status for the command : Task set full\n"},
    {0x30, "Returned SCSI status for the command : ACA active\n"},
};

void logScsiStatus(uint8_t status) {
    for (const ScsiStatusText& row : kScsiStatusTexts) {
        if (row.status == status) {
            debugLog(1, "%s", row.text);
            return;
        }
    }
    debugLog(1, "Returned SCSI status for the command : 0x%X (Not Defined)\n", status);
}

uint32_t minOf(uint32_t a, uint32_t b) { return a < b ? a : b; }

// What the caller's buffer holds: its stated size, else the request's length.
uint32_t callerCapacity(const MfiDpParams* params, uint32_t length) {
    uint32_t size = params->getBufferSize();
    return size != 0 ? minOf(size, length) : length;
}

uint8_t* allocBlock(uint64_t size) { return size > kMaxBlock ? nullptr : static_cast<uint8_t*>(calloc(1, size)); }

// Copies a write's outgoing data into the packet block; false when the caller gave no data.
bool putOutgoing(uint8_t* destination, const void* source, uint32_t count) {
    if (source == nullptr) return false;
    std::memcpy(destination, source, count);
    return true;
}

uint32_t readU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void putDeviceId(QxLibCmdParam& packet, uint16_t devId) { std::memcpy(packet.cmdParam_1b, &devId, sizeof(devId)); }

// Preset values of the bytes a checked read must see written: a reply that leaves one as preset
// did not reach it. The second value settles a reply whose byte there is the first.
const uint8_t kFirstFill = 0xA5, kSecondFill = 0x5A;

int32_t sendDcmdOnce(ProcessLibCommandFn entry, uint32_t libCtrlId, uint32_t opcode, const uint32_t mbox[3],
                     uint32_t libWord, uint8_t direction, uint32_t length, uint8_t* block) {
    QX_DCMD_INPUT_S input;
    std::memset(&input, 0, sizeof(input));
    input.dataLength = length;
    input.opcode = opcode;
    input.libWord = libWord;
    input.direction = direction;
    for (int i = 0; i < 3; ++i) input.mbox[i] = mbox[i];
    input.pData = frameAddress(block);
    QxLibCmdParam packet;
    std::memset(&packet, 0, sizeof(packet));
    packet.cmdType = QX_CMDTYPE_PASSTHRU;
    packet.cmd = QX_DCMD;
    packet.ctrlId = libCtrlId;
    packet.dataSize = sizeof(input);
    packet.pData = frameAddress(&input);
    return entry(&packet);
}

// A read whose reply must fill what its fill row says (access/ReplyFillTable.h). A reply that
// falls short is read once more (a command that acts is not: its one reply is judged); short
// again, it is no record: the read answers busy and the caller's buffer is given back as it was.
// Bytes the reply did not write keep the caller's values. Only the reply's own bytes are preset:
// a request carried in the same buffer goes out as given.
class CheckedRead {
public:
    CheckedRead(const ReplyFillRow& row, uint8_t* block, uint32_t length)
        : row(row), block(block), length(length), original(block, block + length) {
        const uint32_t end = replyAreaEnd(row, length);
        // The last byte of a whole record; every byte of a counted reply (its count is known only
        // once it came).
        first = row.fill == ReplyFill::Whole ? end - 1 : row.replyAt;
        last = end;
    }

    void preset(uint8_t value) {
        fill = value;
        std::memcpy(block, original.data(), length);
        std::memset(block + first, value, last - first);
    }
    // The bytes the reply must fill, judged from the reply as it stands.
    uint32_t needed() const { return replyFillNeeded(row, block, length); }
    bool complete() const {
        const uint32_t n = needed();
        return n <= row.replyAt || block[n - 1] != fill;
    }
    // Preset bytes the reply did not write, from `from` on, get the caller's values back.
    void restoreUnwritten(uint32_t from) {
        for (uint32_t i = from > first ? from : first; i < last; ++i)
            if (block[i] == fill) block[i] = original[i];
    }
    void restoreAll() { std::memcpy(block, original.data(), length); }

private:
    const ReplyFillRow& row;
    uint8_t* block;
    uint32_t length;
    std::vector<uint8_t> original;
    uint32_t first = 0, last = 0;  // the preset bytes
    uint8_t fill = 0;
};

// The fill row of a read, or null when its reply is not judged. Data both ways is judged only
// where the caller left the reply's bytes empty: bytes it set there are request too.
const ReplyFillRow* fillRowOf(uint32_t opcode, const uint32_t mbox[3], uint8_t direction, uint32_t length,
                              const uint8_t* block) {
    if (block == nullptr || length == 0 || (direction != QX_DIR_FROM_DEVICE && direction != QX_DIR_BOTH))
        return nullptr;
    const ReplyFillRow* row = findReplyFill(opcode, static_cast<uint8_t>(mbox[0] & 0xFF));
    if (row == nullptr || row->fill == ReplyFill::Open) return nullptr;
    const uint32_t end = replyAreaEnd(*row, length);
    if (end <= row->replyAt) return nullptr;
    if (direction == QX_DIR_BOTH && !std::all_of(block + row->replyAt, block + end, [](uint8_t b) { return b == 0; }))
        return nullptr;
    return row;
}

// A digest of a block's bytes (FNV-1a), to tell one request from another.
uint32_t digestOf(const uint8_t* block, uint32_t length) {
    uint32_t hash = 2166136261u;
    for (uint32_t i = 0; block != nullptr && i < length; ++i) hash = (hash ^ block[i]) * 16777619u;
    return hash;
}

// The lists the configuration is built from: one that failed is not asked again until a change.
bool isConfigurationList(uint32_t opcode) {
    return opcode == VX_DCMD_CFG_READ || opcode == VX_DCMD_PD_GET_LIST || opcode == VX_DCMD_PD_LIST_QUERY ||
           opcode == VX_DCMD_LD_GET_LIST;
}

bool isBusy(int32_t status) {
    return status == static_cast<int32_t>(QX_STATUS_BUSY) || status == static_cast<int32_t>(VX_STAT_BUSY);
}

// Sends a read through `send` until its reply fills what `row` says, twice at most (once for a
// command that acts); a failed status that `askAgain` names is asked once more too. Short twice, the
// read answers busy and the caller's buffer is given back as it was; *actedShort tells a busy answer
// from an act the controller took whose one reply was short. logShort(bytes) logs a short reply.
template <typename Send, typename AskAgain, typename LogShort>
int32_t sendChecked(const Send& send, uint8_t* block, uint32_t length, const ReplyFillRow& row,
                    const AskAgain& askAgain, bool* actedShort, const LogShort& logShort) {
    CheckedRead read(row, block, length);
    bool complete = false;
    const uint8_t fills[] = {kFirstFill, kSecondFill};
    const size_t sends = row.act ? 1 : 2;
    for (size_t attempt = 0; attempt < sends && !complete; ++attempt) {
        read.preset(fills[attempt]);
        const int32_t status = send();
        if (status != 0) {
            read.restoreUnwritten(0);
            if (askAgain(status) && attempt + 1 < sends) continue;
            return status;
        }
        complete = read.complete();
    }
    if (!complete) {
        logShort(read.needed());
        read.restoreAll();
        *actedShort = row.act;
        return QX_STATUS_BUSY;
    }
    read.restoreUnwritten(read.needed());
    return 0;
}

// askAgainIfBusy: a busy answer is asked once more too; short or busy, the read goes out twice at most.
int32_t sendCheckedRead(ProcessLibCommandFn entry, uint32_t libCtrlId, uint32_t opcode, const uint32_t mbox[3],
                        uint32_t libWord, uint8_t direction, uint32_t length, uint8_t* block, const ReplyFillRow& row,
                        bool askAgainIfBusy, bool* actedShort) {
    return sendChecked(
        [&]() { return sendDcmdOnce(entry, libCtrlId, opcode, mbox, libWord, direction, length, block); }, block,
        length, row, [&](int32_t status) { return askAgainIfBusy && isBusy(status); }, actedShort,
        [&](uint32_t needed) {
            debugLog(1, "QuarrixDp: the reply to DCMD %lx did not fill the %lu bytes it holds",
                     static_cast<unsigned long>(opcode), static_cast<unsigned long>(needed));
        });
}

// The library's reads that number the controllers: its controller list (the count and the ids it
// counts) and a controller's information record (whole); null for any other packet.
const ReplyFillRow* libraryReadRow(uint8_t cmdType, uint8_t cmd) {
    const FillTerm none = {0, 0, 0, 0};
    // A 16-bit count at 0, two reserved bytes, then the count's 4-byte ids.
    static const ReplyFillRow list = {0, -1, ReplyFill::Counted, 4, {{0, 2, 4, 0}, none, none}, 0, 0, 0, false};
    static const ReplyFillRow record = {0, -1, ReplyFill::Whole, 0, {none, none, none}, 0, 0, 0, false};
    if (cmdType == QX_CMDTYPE_SYSTEM && cmd == QX_GET_CTRL_LIST) return &list;
    if (cmdType == QX_CMDTYPE_CONTROLLER && cmd == QX_GET_CTRL_INFO) return &record;
    return nullptr;
}

// Packet 6.3 (DCMD or driver command). A table length above what the caller's buffer holds
// goes through a buffer of its own. A read with a fill row is checked: a reply that does not fill
// it answers busy, *actedShort set when the command acted all the same.
int32_t sendDcmdPacket(ProcessLibCommandFn entry, uint32_t libCtrlId, uint32_t opcode, const uint32_t mbox[3],
                       uint32_t libWord, uint8_t direction, uint32_t length, uint8_t* data, uint32_t capacity,
                       bool askAgainIfBusy, bool* actedShort) {
    *actedShort = false;
    uint8_t* bounce = nullptr;
    if (data != nullptr && capacity < length) {
        bounce = allocBlock(length);
        if (bounce == nullptr) return QX_STATUS_NO_LIBRARY;
        if (direction & QX_DIR_TO_DEVICE) std::memcpy(bounce, data, capacity);
    }
    uint8_t* block = bounce != nullptr ? bounce : data;
    const ReplyFillRow* row = fillRowOf(opcode, mbox, direction, length, block);
    const bool read = row != nullptr && !row->act;
    if (!read && BusyWatch::barsChanges()) {
        debugLog(1, "QuarrixDp: DCMD %lx not sent: the controller stayed busy", static_cast<unsigned long>(opcode));
        free(bounce);
        return QX_STATUS_BUSY;
    }
    // Once the controllers are numbered, every read that answers busy is asked once more; a read
    // the controller stayed busy for is not asked again while the command runs, nor a list of the
    // configuration that failed, until a change goes out.
    const BusyWatch::Read asked = {
        {libCtrlId, opcode, mbox[0], mbox[1], mbox[2], direction == QX_DIR_BOTH ? digestOf(block, length) : 0}};
    if (read && BusyWatch::givenUpBusy(asked)) {
        debugLog(1, "QuarrixDp: DCMD %lx not sent: the controller stayed busy for it",
                 static_cast<unsigned long>(opcode));
        free(bounce);
        BusyWatch::note();
        return QX_STATUS_BUSY;
    }
    const int32_t failedBefore = read ? BusyWatch::failedWith(asked) : 0;
    if (failedBefore != 0) {
        debugLog(1, "QuarrixDp: DCMD %lx not sent: it failed with %ld before", static_cast<unsigned long>(opcode),
                 static_cast<long>(failedBefore));
        free(bounce);
        return failedBefore;
    }
    if (read && BusyWatch::running()) askAgainIfBusy = true;
    int32_t status = 0;
    if (row != nullptr) {
        status = sendCheckedRead(entry, libCtrlId, opcode, mbox, libWord, direction, length, block, *row,
                                 askAgainIfBusy, actedShort);
    } else {
        status = sendDcmdOnce(entry, libCtrlId, opcode, mbox, libWord, direction, length, block);
        if (askAgainIfBusy && isBusy(status))
            status = sendDcmdOnce(entry, libCtrlId, opcode, mbox, libWord, direction, length, block);
    }
    if (bounce != nullptr) {
        if (direction & QX_DIR_FROM_DEVICE) std::memcpy(data, bounce, capacity);
        free(bounce);
    }
    // A read the controller stayed busy for makes the command's answer busy; a change answered
    // busy is the command's to answer, and once a change was taken every busy answer after it is.
    if (read && isBusy(status)) {
        BusyWatch::note();
        BusyWatch::gaveUpBusy(asked);
    } else if (read && status != 0 && isConfigurationList(opcode)) {
        BusyWatch::failed(asked, status);
    }
    if ((row != nullptr ? row->act : direction != QX_DIR_FROM_DEVICE) && !isBusy(status)) BusyWatch::noteChange();
    return status;
}
}  // namespace

QuarrixDp::QuarrixDp(const char* libraryName, const char* entryName) : handle(nullptr), entry(nullptr) {
    System* system = SystemVmware::getInstance();
    if (system == nullptr) return;
    handle = system->loadLibrary(libraryName);
    if (handle == nullptr) return;
    entry = reinterpret_cast<ProcessLibCommandFn>(system->getSymbol(handle, entryName));
    if (entry == nullptr) return;
    initLibrary();
}

QuarrixDp::QuarrixDp(ProcessLibCommandFn entryPoint) : handle(nullptr), entry(entryPoint) {
    if (entry != nullptr) initLibrary();
}

QuarrixDp::~QuarrixDp() {}

void QuarrixDp::initLibrary() {
    // A start that fails or answers busy is asked once more, as every library read is.
    for (int ask = 0; ask < 2; ++ask) {
        uint8_t buffer[QX_INIT_DATA_SIZE];
        std::memset(buffer, 0, sizeof(buffer));
        QxLibCmdParam packet;
        std::memset(&packet, 0, sizeof(packet));
        packet.cmdType = QX_CMDTYPE_SYSTEM;
        packet.cmd = QX_INIT_LIB;
        packet.reserved[0] = 1;
        packet.dataSize = sizeof(buffer);
        packet.pData = frameAddress(buffer);
        startStatus = processLibCommand(&packet);
        if (startStatus == 0) break;
        debugLog(1, "QuarrixDp::initLibrary - the library's start answered status 0x%x",
                 static_cast<unsigned>(startStatus));
    }
    started = startStatus == 0;
}

int32_t QuarrixDp::processLibCommand(QxLibCmdParam* packet) {
    if (entry == nullptr) return QX_STATUS_NO_LIBRARY;
    debugLog(1, "QuarrixDp::processLibCommand - Entering CmdType:%d Cmd:%d", packet->cmdType, packet->cmd);
    int32_t status = entry(packet);
    // The controller commands only read: a busy one is asked once more while a command runs.
    if (isBusy(status) && packet->cmdType == QX_CMDTYPE_CONTROLLER && BusyWatch::running()) {
        status = entry(packet);
        if (isBusy(status)) BusyWatch::note();
    }
    debugLog(1, "QuarrixDp::processLibCommand - Exiting CmdType:%d Cmd:%d", packet->cmdType, packet->cmd);
    return status;
}

int32_t QuarrixDp::sendLibCommand(uint8_t cmdType, uint8_t cmd, uint32_t libCtrlId, void* data, uint32_t dataSize) {
    auto send = [&]() {
        QxLibCmdParam packet = makeLibPacket(cmdType, cmd, libCtrlId, data, dataSize);
        return processLibCommand(&packet);
    };
    const ReplyFillRow* row = libraryReadRow(cmdType, cmd);
    if (row == nullptr || data == nullptr || dataSize == 0) return send();
    // The reads that number the controllers are asked once more when they fail or come back short;
    // an id the library says is no controller of its is taken at once.
    const auto askAgain = [](int32_t status) { return status != static_cast<int32_t>(QX_STATUS_INVALID_CONTROLLER); };
    bool actedShort = false;
    return sendChecked(send, static_cast<uint8_t*>(data), dataSize, *row, askAgain, &actedShort, [&](uint32_t needed) {
        debugLog(1, "QuarrixDp: the reply to library command %u.%u did not fill the %lu bytes it holds", cmdType, cmd,
                 static_cast<unsigned long>(needed));
    });
}

void* QuarrixDp::librarySymbol(const char* name) {
    System* system = SystemVmware::getInstance();
    return handle != nullptr && system != nullptr ? system->getSymbol(handle, name) : nullptr;
}

int32_t QuarrixDp::exitLibrary() { return sendLibCommand(QX_CMDTYPE_SYSTEM, QX_EXIT_LIB, 0, nullptr, 0); }

int32_t QuarrixDp::unloadLibrary() {
    if (handle == nullptr) return 0;
    int32_t status = exitLibrary();
    // A library that never started has nothing to shut: its "not initialised" is no failed exit.
    if (!started && status == static_cast<int32_t>(QX_STATUS_NOT_INITIALISED)) status = 0;
    if (status != 0) return status;
    System* system = SystemVmware::getInstance();
    if (system == nullptr) return -1;
    status = system->unloadLibrary(handle);
    handle = nullptr;
    entry = nullptr;
    return status;
}

namespace {
// Status of a handler slot: records it as the last status.
int32_t finish(MfiDpErrors* errors, int32_t status) {
    errors->setLastStatus(status);
    return status;
}
}  // namespace

int32_t QuarrixDp::processDcmd(DpParams* params) {
    MfiDpParams* p = dynamic_cast<MfiDpParams*>(params);
    if (p == nullptr) return finish(errors, -1);
    int32_t status = Send_MfiFrame(p);
    if (status == static_cast<int32_t>(VX_STAT_BUSY_MAPPED)) status = VX_STAT_BUSY;
    return finish(errors, status);
}

int32_t QuarrixDp::sendFrameOf(DpParams* params) {
    MfiDpParams* p = dynamic_cast<MfiDpParams*>(params);
    return finish(errors, p == nullptr ? -1 : Send_MfiFrame(p));
}

int32_t QuarrixDp::processDcdb(DpParams* params) { return sendFrameOf(params); }

int32_t QuarrixDp::processDriverCommand(DpParams* params) {
    DriverMfiDPParams* p = dynamic_cast<DriverMfiDPParams*>(params);
    return finish(errors, p == nullptr ? -1 : sendDriverCommand(p));
}

int32_t QuarrixDp::processStp(DpParams* params) { return sendFrameOf(params); }

int32_t QuarrixDp::processSmp(DpParams* params) { return sendFrameOf(params); }

int32_t QuarrixDp::processNvme(DpParams* params) { return sendFrameOf(params); }

int32_t QuarrixDp::sendDriverCommand(DriverMfiDPParams* params) {
    if (entry == nullptr || params == nullptr) return QX_STATUS_NO_LIBRARY;
    QxCtrlId* id = dynamic_cast<QxCtrlId*>(params->getControllerId());
    if (id == nullptr) return QX_STATUS_NO_LIBRARY;
    uint32_t length = params->getDataLength();
    const uint32_t mbox[3] = {params->getMboxWord0(), params->getMboxWord1(), params->getMboxWord2()};
    bool actedShort = false;
    return sendDcmdPacket(entry, id->getLibCtrlId(), params->getOpcode(), mbox, params->getLibWord(),
                          params->getDirection(), length, static_cast<uint8_t*>(params->getDataBuffer()),
                          callerCapacity(params, length), false, &actedShort);
}

int32_t QuarrixDp::Send_MfiFrame(MfiDpParams* params) {
    if (entry == nullptr || params == nullptr) return QX_STATUS_NO_LIBRARY;
    uint32_t length = params->getDataLength();
    uint8_t* data = static_cast<uint8_t*>(params->getDataBuffer());
    uint32_t libWord = params->getLibWord();
    uint16_t libShort = params->getLibShort();
    uint16_t flags = params->getFrameFlags();
    QxCtrlId* id = dynamic_cast<QxCtrlId*>(params->getControllerId());
    if (id == nullptr) return QX_STATUS_NO_LIBRARY;

    const MfiFrame& frame = params->getFrame();
    uint8_t command = frame.getU8(MFI_OFF_CMD);
    uint8_t direction = static_cast<uint8_t>((flags & MFI_FLAGS_DIR_MASK) >> MFI_FLAGS_DIR_SHIFT);
    QxLibCmdParam packet;
    std::memset(&packet, 0, sizeof(packet));
    packet.ctrlId = id->getLibCtrlId();
    packet.cmdType = QX_CMDTYPE_PASSTHRU;

    if (command == MFI_CMD_DCMD) {
        uint32_t opcode = frame.getU32(MFI_DCMD_OFF_OPCODE);
        const uint32_t mbox[3] = {frame.getU32(MFI_DCMD_OFF_MBOX), frame.getU32(MFI_DCMD_OFF_MBOX + 4),
                                  frame.getU32(MFI_DCMD_OFF_MBOX + 8)};
        debugLog(1, "QuarrixDp::Send_MfiFrame DCMD=%lx mbox.w[0]=%lx mbox.w[1]=%lx mbox.w[2]=%lx",
                 static_cast<unsigned long>(opcode), static_cast<unsigned long>(mbox[0]),
                 static_cast<unsigned long>(mbox[1]), static_cast<unsigned long>(mbox[2]));
        bool actedShort = false;
        int32_t status = sendDcmdPacket(entry, id->getLibCtrlId(), opcode, mbox, libWord, direction, length, data,
                                        callerCapacity(params, length), params->askAgainIfBusy(), &actedShort);
        params->setActedShort(actedShort);
        debugLog(1, "QuarrixDp::Send_MfiFrame returnValueFromQuarrix=%d ", status & 0xFF);
        if (status == static_cast<int32_t>(QX_STATUS_BUSY)) status = VX_STAT_BUSY_MAPPED;
        return status;
    }

    uint8_t* block = nullptr;
    SMPMfiDpParams* smp = nullptr;
    StpMfiDpParams* stp = nullptr;
    uint32_t stpResponse = 0;

    switch (command) {
        case MFI_CMD_LD_SCSI_IO:
        case MFI_CMD_PD_SCSI_IO: {
            block = allocBlock(static_cast<uint64_t>(length) + sizeof(QX_SCSI_PASSTHRU_S));
            if (block == nullptr) return QX_STATUS_NO_LIBRARY;
            QX_SCSI_PASSTHRU_S* h = reinterpret_cast<QX_SCSI_PASSTHRU_S*>(block);
            h->devId = frame.getU8(MFI_SCSI_OFF_TARGET);
            h->isPd = command == MFI_CMD_PD_SCSI_IO ? 1 : 0;
            h->lun = frame.getU8(MFI_SCSI_OFF_LUN);
            h->direction = direction;
            h->libShort = libShort;
            h->cdbLength = frame.getU8(MFI_SCSI_OFF_CDB_LEN);
            uint32_t cdbLength = minOf(h->cdbLength, MFI_DCDB_MAX_CDB);
            std::memcpy(h->cdb, frame.getFrame() + MFI_SCSI_OFF_CDB, cdbLength);
            h->dataLength = length;
            if ((direction & QX_DIR_TO_DEVICE) && length != 0 &&
                !putOutgoing(block + sizeof(QX_SCSI_PASSTHRU_S), data, callerCapacity(params, length))) {
                free(block);
                return QX_STATUS_NO_LIBRARY;
            }
            putDeviceId(packet, h->devId);
            packet.cmd = QX_SCSI_PASSTHRU;
            packet.dataSize = length + sizeof(QX_SCSI_PASSTHRU_S);
            packet.pData = frameAddress(block);
            break;
        }
        case MFI_CMD_SMP: {
            smp = dynamic_cast<SMPMfiDpParams*>(params);
            if (smp == nullptr) return QX_STATUS_NO_LIBRARY;
            uint32_t response = smp->getResponseLength(), request = smp->getRequestLength();
            block = allocBlock(static_cast<uint64_t>(response) + request + sizeof(QX_SMP_PASSTHRU_S) + QX_SMP_SPARE);
            if (block == nullptr) return QX_STATUS_NO_LIBRARY;
            QX_SMP_PASSTHRU_S* h = reinterpret_cast<QX_SMP_PASSTHRU_S*>(block);
            h->sasAddress = frame.getU64(MFI_SMP_OFF_SAS_ADDR);
            h->direction = direction;
            h->physicalPort = smp->isPortValid() ? smp->getPhysicalPort() : 0xFF;
            h->responseLength = response;
            h->requestLength = request;
            if ((direction & QX_DIR_TO_DEVICE) && length != 0 &&
                !putOutgoing(block + sizeof(QX_SMP_PASSTHRU_S) + response, smp->getRequestBuffer(), request)) {
                free(block);
                return QX_STATUS_NO_LIBRARY;
            }
            packet.cmd = QX_SMP_PASSTHRU;
            packet.dataSize = response + request + sizeof(QX_SMP_PASSTHRU_S) + QX_SMP_SPARE;
            packet.pData = frameAddress(block);
            break;
        }
        case MFI_CMD_STP: {
            stp = dynamic_cast<StpMfiDpParams*>(params);
            if (stp == nullptr) return QX_STATUS_NO_LIBRARY;
            stpResponse = stp->getFisLength();
            block = allocBlock(static_cast<uint64_t>(stpResponse) + length + sizeof(QX_STP_PASSTHRU_S) + QX_STP_SPARE);
            if (block == nullptr) return QX_STATUS_NO_LIBRARY;
            QX_STP_PASSTHRU_S* h = reinterpret_cast<QX_STP_PASSTHRU_S*>(block);
            h->devId = frame.getU8(MFI_STP_OFF_DEVICE);
            h->direction = direction;
            h->stpFlags = frame.getU32(MFI_STP_OFF_FLAGS);
            std::memcpy(h->fis, frame.getFrame() + MFI_STP_OFF_FIS, MFI_STP_MAX_FIS);
            h->responseLength = stpResponse;
            h->dataLength = length;
            if ((flags & MFI_FLAGS_DIR_MASK) == MFI_FLAGS_WRITE && length != 0 &&
                !putOutgoing(block + sizeof(QX_STP_PASSTHRU_S) + stpResponse, data, callerCapacity(params, length))) {
                free(block);
                return QX_STATUS_NO_LIBRARY;
            }
            packet.cmd = QX_STP_PASSTHRU;
            packet.dataSize = stpResponse + length + sizeof(QX_STP_PASSTHRU_S) + QX_STP_SPARE;
            packet.pData = frameAddress(block);
            break;
        }
        case MFI_CMD_NVME: {
            NvmeMfiDpParams* nvme = dynamic_cast<NvmeMfiDpParams*>(params);
            if (nvme == nullptr) return QX_STATUS_NO_LIBRARY;
            block = allocBlock(static_cast<uint64_t>(length) + sizeof(QX_NVME_PASSTHRU_S));
            if (block == nullptr) return QX_STATUS_NO_LIBRARY;
            QX_NVME_PASSTHRU_S* h = reinterpret_cast<QX_NVME_PASSTHRU_S*>(block);
            h->devId = frame.getU16(MFI_NVME_OFF_DEVICE);
            h->direction = direction;
            h->libShort = libShort;
            h->cmdLength = MFI_NVME_CMD_SIZE;
            if (nvme->getCommandBuffer() != nullptr)
                std::memcpy(h->command, nvme->getCommandBuffer() + MFI_NVME_CMD_HEADER, MFI_NVME_CMD_SIZE);
            h->nvmeParam = static_cast<uint16_t>(frame.getU32(MFI_NVME_OFF_PARAM));
            h->dataLength = length;
            if ((direction & QX_DIR_TO_DEVICE) && length != 0 &&
                !putOutgoing(block + sizeof(QX_NVME_PASSTHRU_S), data, callerCapacity(params, length))) {
                free(block);
                return QX_STATUS_NO_LIBRARY;
            }
            putDeviceId(packet, h->devId);
            packet.cmd = QX_NVME_PASSTHRU;
            packet.dataSize = length + sizeof(QX_NVME_PASSTHRU_S);
            packet.pData = frameAddress(block);
            break;
        }
        default:
            // No parameter class builds another frame command.
            return QX_STATUS_NO_LIBRARY;
    }

    // A controller that stayed busy is sent no pass-through command but a read; while a command
    // runs, a read that answers busy is asked once more, as it went out.
    const bool read = direction == QX_DIR_FROM_DEVICE && command != MFI_CMD_SMP;
    if (!read && BusyWatch::barsChanges()) {
        debugLog(1, "QuarrixDp::Send_MfiFrame command %u not sent: the controller stayed busy", command);
        free(block);
        return QX_STATUS_BUSY;
    }
    const bool askAgain = read && BusyWatch::running();
    const std::vector<uint8_t> sent(askAgain ? block : nullptr, askAgain ? block + packet.dataSize : nullptr);
    int32_t status = entry(&packet);
    if (askAgain && isBusy(status)) {
        std::memcpy(block, sent.data(), sent.size());
        status = entry(&packet);
        if (isBusy(status)) BusyWatch::note();
    }
    // An SMP request only reads (its request goes out to the expander as data).
    if (direction != QX_DIR_FROM_DEVICE && command != MFI_CMD_SMP && !isBusy(status)) BusyWatch::noteChange();
    debugLog(1, "QuarrixDp::Send_MfiFrame returnValueFromQuarrix=%d ", status & 0xFF);

    // Every copy-back is bounded by the request and by what the caller's buffer holds.
    switch (command) {
        case MFI_CMD_LD_SCSI_IO:
        case MFI_CMD_PD_SCSI_IO: {
            QX_SCSI_PASSTHRU_S* h = reinterpret_cast<QX_SCSI_PASSTHRU_S*>(block);
            logScsiStatus(h->scsiStatus);
            uint32_t returned = readU32(block + offsetof(QX_SCSI_PASSTHRU_S, dataLength));
            if (returned > length)
                debugLog(1, "SCSI pass-through: library reported %u bytes for %u\n", returned, length);
            uint32_t copy = minOf(returned, callerCapacity(params, length));
            if (data != nullptr && copy != 0) std::memcpy(data, block + sizeof(QX_SCSI_PASSTHRU_S), copy);
            break;
        }
        case MFI_CMD_SMP:
            if (status == 0 && smp->getResponseBuffer() != nullptr) {
                uint32_t returned = readU32(block + offsetof(QX_SMP_PASSTHRU_S, responseLength));
                uint32_t copy = minOf(returned, smp->getResponseLength());
                std::memcpy(smp->getResponseBuffer(), block + sizeof(QX_SMP_PASSTHRU_S), copy);
            }
            break;
        case MFI_CMD_STP:
            if (status == 0 && data != nullptr) {
                uint32_t response = minOf(readU32(block + offsetof(QX_STP_PASSTHRU_S, responseLength)), stpResponse);
                uint32_t returned = readU32(block + offsetof(QX_STP_PASSTHRU_S, dataLength));
                uint32_t copy = minOf(returned, callerCapacity(params, length));
                std::memcpy(data, block + sizeof(QX_STP_PASSTHRU_S) + response, copy);
            }
            break;
        case MFI_CMD_NVME:
            if (status == 0 && data != nullptr) {
                uint32_t returned = readU32(block + offsetof(QX_NVME_PASSTHRU_S, dataLength));
                uint32_t copy = minOf(returned, callerCapacity(params, length));
                std::memcpy(data, block + sizeof(QX_NVME_PASSTHRU_S), copy);
            }
            break;
        default:
            break;
    }
    free(block);
    return status;
}
