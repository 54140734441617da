// Drive queries sent through the controller to the drive itself: SCSI (INQUIRY, VPD and log
// pages, MODE SENSE, READ), ATA through STP (IDENTIFY, SMART) and NVMe admin commands.
#include <cctype>
#include <cstring>
#include <memory>

#include "access/Controller.h"
#include "access/DcdbMfiDpParams.h"
#include "access/NvmeMfiDpParams.h"
#include "access/StpMfiDpParams.h"
#include "log/DebugLog.h"
#include "mfi/PdDataMfi.h"
#include "mfi/PdIdMfi.h"

namespace {

const uint8_t kFrameScsiIo = 4;
const uint8_t kFrameStp = 8;
const uint8_t kFrameNvme = 9;
const uint8_t kDirRead = 2;
const uint8_t kDirWrite = 1;

// Swaps the two bytes of each 16-bit ATA word while copying `n` bytes (n even).
void copyAtaText(char* out, const uint8_t* in, size_t n) {
    // An odd last byte would not be copied, and no terminator is written. The bytes 'T', 'S' come
    // out as "ST".
    for (size_t i = 0; i + 1 < n; i += 2) {
        out[i] = static_cast<char>(in[i + 1]);
        out[i + 1] = static_cast<char>(in[i]);
    }
}

// The listed page codes from byte 4, as many as byte 3 says, never past the buffer.
bool pageListed(const uint8_t* reply, size_t size, uint8_t code) {
    // The reply must have at least its four head bytes. With reply[3] = 3 the codes are bytes 4 to
    // 6; a larger count is cut to the buffer, so codes the drive could not fit in are reported as
    // not listed.
    size_t end = 4 + static_cast<size_t>(reply[3]);
    if (end > size) end = size;
    for (size_t i = 4; i < end; ++i)
        if (reply[i] == code) return true;
    return false;
}

}  // namespace

// The common way for SCSI commands to this drive. The status of execute is passed on as it is;
// sense data lands in a local buffer and is dropped, so callers learn that a command failed but
// not why.
int32_t PdDataMfi::sendScsi(const uint8_t* cdb, uint8_t cdbLength, void* data, uint32_t length, uint8_t direction) {
    Controller* controller = getController();
    // The frame's target id is 8 bits: a larger device id would address another device.
    if (controller == nullptr || pdId == nullptr || pdId->getDeviceId() > 0xFF) return -1;
    uint8_t sense[80] = {};
    DcdbMfiDpParams params(kFrameScsiIo, static_cast<uint8_t>(pdId->getDeviceId()), 0, cdbLength, cdb, length, data,
                           direction, sizeof(sense), sense);
    return controller->execute(params);
}

// The ATA counterpart of sendScsi, with the same id limit. `fis20` must point to 20 bytes, and the
// drive's response is dropped on return.
int32_t PdDataMfi::sendAta(const uint8_t* fis20, void* data, uint32_t length, uint8_t direction) {
    Controller* controller = getController();
    if (controller == nullptr || pdId == nullptr || pdId->getDeviceId() > 0xFF) return -1;
    uint8_t response[20] = {};
    // The transfer flags have to agree with the direction handed over beside them. A direction
    // that is neither read nor write gets 0.
    uint32_t flags = direction == kDirWrite ? 0x12 : (direction == kDirRead ? 0x11 : 0);
    StpMfiDpParams params(kFrameStp, static_cast<uint8_t>(pdId->getDeviceId()), 0, fis20, 20, response, length, data,
                          direction, flags);
    return controller->execute(params);
}

// The caller provides 256 bytes. They are cleared first, so fields a drive leaves out of a short
// reply read as zero. The command itself asks for 255, the largest count its single length byte
// can hold.
int32_t PdDataMfi::standardInquiry(uint8_t* buffer256) {
    std::memset(buffer256, 0, 256);
    const uint8_t cdb[6] = {0x12, 0, 0, 0, 0xFF, 0};
    return sendScsi(cdb, sizeof(cdb), buffer256, 256, kDirRead);
}

// ---- ATA ----

int32_t PdDataMfi::getSATAIdentifyData(uint8_t* out) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getSATAIdentifyData) ", info->deviceId);
    if (out == nullptr) return -1;
    // IDENTIFY DEVICE (0xEC, in byte 9) wrapped in a 12-byte ATA pass-through command, so it
    // travels the SCSI way. `out` must hold kIdentifySize bytes, which arrive with the text bytes
    // still swapped in pairs.
    uint8_t cdb[12] = {0xA1, 0x08, 0x0B};
    cdb[9] = 0xEC;
    return sendScsi(cdb, sizeof(cdb), out, kIdentifySize, kDirRead);
}

int32_t PdDataMfi::getSATAPDRevision(char* buffer, uint32_t size, uint8_t* length) {
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getSATAPDRevision) ", logId());
    if (buffer == nullptr || size < 68) return -1;
    uint8_t identify[kIdentifySize] = {};
    int32_t status = getSATAIdentifyData(identify);
    if (status != 0) return status;
    // Packs three IDENTIFY texts without terminators: serial number at 0 to 19, model at 20 to 59,
    // firmware revision at 60 to 67. The reports cut the fields at these offsets, so a change here
    // has to be made there too.
    copyAtaText(buffer, identify + 20, 20);
    copyAtaText(buffer + 20, identify + 54, 40);
    copyAtaText(buffer + 60, identify + 46, 8);
    if (length != nullptr) *length = 68;
    return 0;
}

int32_t PdDataMfi::PdSmartInfo(uint8_t* buffer, uint32_t length, uint8_t interfaceCode) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::PdSmartInfo) ", logId());
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    if (buffer == nullptr) return -1;
    if (interfaceCode == kPdIfSata) {
        // A host-to-device register FIS carrying SMART READ DATA: command 0xB0, feature 0xD0, and
        // the 0x4F, 0xC2 pair that SMART commands require in the LBA bytes.
        uint8_t fis[20] = {0x27, 0x80, 0xB0, 0xD0, 0, 0x4F, 0xC2, 0x10};
        // The sector count, in whole 512-byte sectors: a length of 512 gives 1.
        fis[12] = static_cast<uint8_t>(length / 512);
        status = sendAta(fis, buffer, length, kDirRead);
        debugLog(4, "Drive deviceID=%d (PdDataMfi::PdSmartInfo) firing SCSI for smart retCode=%d", info->deviceId,
                 status);
        // If the data cannot be read, the status of a separate SMART status query is returned, so
        // a 0 from here does not prove that `buffer` was filled.
        return status == 0 ? 0 : SmartGetCommandStatus();
    }
    if (interfaceCode == kPdIfSas || interfaceCode == kPdIfNvme) {
        uint8_t cdb[10] = {0x4D, 0, 0x6F, 0, 0, 0, 0, 0x02, 0x00, 0};
        status = sendScsi(cdb, sizeof(cdb), buffer, length, kDirRead);
        debugLog(4, "Drive deviceID=%d (PdDataMfi::PdSmartInfo) firing SCSI for smart retCode=%d", info->deviceId,
                 status);
        return status;
    }
    // Other interface codes send nothing and leave the buffer untouched.
    return 0;
}

// ---- SCSI pages ----

uint8_t PdDataMfi::isDrivePageSupported(uint8_t pageCode) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::isDrivePageSupported) pagecode=%d", logId(), pageCode);
    // INQUIRY for the list of vital product data pages. That command has only six bytes; the array
    // has ten because listsPage sends ten for both kinds of list.
    const uint8_t cdb[10] = {0x12, 0x01, 0x00, 0, 32, 0, 0, 0, 0, 0};
    return listsPage(cdb, pageCode, "isDrivePageSupported");
}

uint8_t PdDataMfi::isDriveLogPageSupported(uint8_t pageCode) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::isDriveLogPageSupported) pagecode=%d", logId(), pageCode);
    // LOG SENSE for page 0, the list of log pages. Its length field is in bytes 7 and 8, whereas
    // the INQUIRY above has its length in byte 4.
    const uint8_t cdb[10] = {0x4D, 0, 0x40, 0, 0, 0, 0, 0, 32, 0};
    return listsPage(cdb, pageCode, "isDriveLogPageSupported");
}

// Sends a 10-byte page-list request (32 bytes) and answers whether the list holds the code.
uint8_t PdDataMfi::listsPage(const uint8_t* cdb10, uint8_t pageCode, const char* what) {
    // Room for the 4-byte head and 28 page codes.
    uint8_t reply[32] = {};
    // A failed command also answers 0, so callers cannot tell an unsupported page from a drive
    // that did not reply.
    if (sendScsi(cdb10, 10, reply, sizeof(reply), kDirRead) != 0) return 0;
    uint8_t found = pageListed(reply, sizeof(reply), pageCode) ? 1 : 0;
    debugLog(3, "Drive deviceID=%d (PdDataMfi::%s)  pageSupported=%d ", logId(), what, found);
    return found;
}

int32_t PdDataMfi::getDiskCacheInfo(uint8_t* out) {
    uint8_t reply[36] = {};
    const uint8_t cdb[6] = {0x1A, 0x08, 0x08, 0, 36, 0};
    int32_t status = sendScsi(cdb, sizeof(cdb), reply, sizeof(reply), kDirRead);
    if (status != 0) return status;
    // The request switches block descriptors off, so the caching page starts right behind the
    // 4-byte mode header. Byte 6 is thus byte 2 of the page, where 0x04 is the write cache bit.
    uint8_t value = (reply[6] & 0x04) != 0 ? 1 : 0;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getDiskCacheInfo) value=%d ", logId(), value);
    if (out != nullptr) *out = value;
    return 0;
}

// Takes the device id as an argument and builds its own parameters instead of using sendScsi. The
// caller provides 158 bytes, of which the detail report reads texts from offset 126 to the end.
int32_t PdDataMfi::getSasSataBridgeVersion(uint8_t* buffer158, uint16_t deviceId) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::getSasSataBridgeVersion) ", logId());
    Controller* controller = getController();
    if (controller == nullptr || buffer158 == nullptr) return -1;
    uint8_t sense[32] = {};
    const uint8_t cdb[10] = {0x4D, 0, 0x75, 0, 0, 0, 0, 0, 158, 0};
    DcdbMfiDpParams params(kFrameScsiIo, static_cast<uint8_t>(deviceId), 0, sizeof(cdb), cdb, 158, buffer158, kDirRead,
                           sizeof(sense), sense);
    return controller->execute(params);
}

// `out` must hold 64 bytes. It is cleared first and at most 63 characters are stored, so it is
// always terminated. A failed command still returns 0 with an empty text: callers test the text,
// not the status.
int32_t PdDataMfi::getVPDPage80SNo(char* out) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::getVPDPage80SNo) ", logId());
    if (out == nullptr) return -1;
    std::memset(out, 0, 64);
    uint8_t reply[256] = {};
    uint8_t cdb[6] = {0x12, 0x01, 0x80, 0, 64, 0};
    // Byte 1 echoes the page code; a reply for another page is not taken as a serial number.
    if (sendScsi(cdb, sizeof(cdb), reply, sizeof(reply), kDirRead) != 0 || reply[1] != 0x80) return 0;
    size_t pageLength = (static_cast<size_t>(reply[2]) << 8) | reply[3];
    if (pageLength > 64) {
        cdb[4] = static_cast<uint8_t>(pageLength > 0xFF ? 0xFF : pageLength);
        // Clears the first reply, so that a short second one cannot be completed with old bytes.
        std::memset(reply, 0, sizeof(reply));
        if (sendScsi(cdb, sizeof(cdb), reply, sizeof(reply), kDirRead) != 0 || reply[1] != 0x80) return 0;
    }
    size_t end = 4 + pageLength;
    if (end > sizeof(reply)) end = sizeof(reply);
    size_t n = 0;
    // Bytes that are not printable are dropped, not turned into blanks, so the text closes up. The
    // end is held inside the reply whatever length the drive stated.
    for (size_t i = 4; i < end && n < 63; ++i)
        if (std::isprint(reply[i])) out[n++] = static_cast<char>(reply[i]);
    debugLog(3, "Drive deviceID=%d (PdDataMfi::getVPDPage80SNo) value=%s ", logId(), out);
    return 0;
}

int32_t PdDataMfi::getSASDriveInqInfo(char* buffer, uint32_t size) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::getSASDriveInqInfo) ", logId());
    if (buffer == nullptr || size < 32) return -1;
    uint8_t reply[256] = {};
    const uint8_t list[6] = {0x12, 0x01, 0x00, 0, 32, 0};
    int32_t status = sendScsi(list, sizeof(list), reply, sizeof(reply), kDirRead);
    // The vendor page 0xC0 is requested only if the drive lists it. A drive that answers without
    // listing it gives status 0 and the text "N/A", so a 0 does not mean that the page was read.
    bool listed = status == 0 && pageListed(reply, sizeof(reply), 0xC0);
    if (listed) {
        // Clearing 32 bytes terminates the text, as only 8 are copied in from behind the page
        // head.
        std::memset(buffer, 0, 32);
        std::memset(reply, 0, sizeof(reply));
        const uint8_t page[6] = {0x12, 0x01, 0xC0, 0, 32, 0};
        status = sendScsi(page, sizeof(page), reply, sizeof(reply), kDirRead);
        if (status == 0)
            std::memcpy(buffer, reply + 4, 8);
        else
            std::strcpy(buffer, "N/A");
    } else {
        std::strcpy(buffer, "N/A");
    }
    debugLog(3, "sno=%s ", buffer);
    return status;
}

int32_t PdDataMfi::getPdTemparatureData(uint8_t* buffer32) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    // Cleared so that a command that fails without data leaves byte 9, the temperature the report
    // reads, at 0, which is shown as "N/A". If the record cannot be loaded, this point is not
    // reached and the caller's own clearing counts.
    std::memset(buffer32, 0, 32);
    const uint8_t cdb[10] = {0x4D, 0, 0x4D, 0, 0, 0, 0, 0, 32, 0};
    return sendScsi(cdb, sizeof(cdb), buffer32, 32, kDirRead);
}

// The caller provides 32 bytes. They are not cleared here, so they mean something only after a 0.
int32_t PdDataMfi::getSASPdPOH(uint8_t* buffer32) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getSASPdPOH) ", info->deviceId);
    const uint8_t cdb[10] = {0x4D, 0x00, 0x10, 0, 0, 0, 0, 0, 0x20, 0};
    return sendScsi(cdb, sizeof(cdb), buffer32, 32, kDirRead);
}

// ---- sectors ----

int32_t PdDataMfi::readSector(uint8_t* buffer, uint32_t bufferSize, uint32_t lba, uint32_t count) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::readSector) ", logId());
    uint16_t blockSize = 512;
    if (getBlockSize(&blockSize) != 0) return 0;
    // Multiplied in 64 bits: 4096 bytes times 0x100000 sectors is 2^32, which would wrap to 0 in
    // 32 bits and pass the test.
    if (static_cast<uint64_t>(blockSize) * count > bufferSize) return -1;
    // One command per sector. If one fails, the sectors before it are already in the buffer and
    // its status is returned.
    for (uint32_t i = 0; i < count; ++i, ++lba) {
        // READ(10) with a block count of 1. The address goes out high byte first: 0x00012345
        // becomes 00 01 23 45.
        uint8_t cdb[10] = {0x28,
                           0,
                           static_cast<uint8_t>(lba >> 24),
                           static_cast<uint8_t>(lba >> 16),
                           static_cast<uint8_t>(lba >> 8),
                           static_cast<uint8_t>(lba),
                           0,
                           0,
                           1,
                           0};
        int32_t status = sendScsi(cdb, sizeof(cdb), buffer, blockSize, kDirRead);
        if (status != 0) return status;
        buffer += blockSize;
    }
    return 0;
}

// ---- NVMe ----

int32_t PdDataMfi::getNVMeIdentityData(uint8_t* buffer4096) {
    debugLog(4, "PdDataMfi::getNVMeIdentityData  Drive deviceID=%d ", logId());
    Controller* controller = getController();
    if (controller == nullptr || pdId == nullptr || buffer4096 == nullptr) return -1;
    // The NVMe command starts at byte 4 of the request, behind a 4-byte head, which is why the
    // offsets below are written as 4 plus the place in the command. The caller's buffer must hold
    // kNvmeIdentifySize bytes.
    uint8_t request[212] = {0x01, 0x40, 0x00, 0x30};
    request[4] = 0x06;       // Identify
    request[4 + 40] = 0x01;  // CNS: identify controller
    NvmeMfiDpParams params(kFrameNvme, static_cast<uint8_t>(pdId->getDeviceId()), sizeof(request), request,
                           kNvmeIdentifySize, buffer4096, kDirRead, 50);
    int32_t status = controller->execute(params);
    debugLog(4, "PdDataMfi::getNVMeIdentityData  ret with %d ", status);
    return status;
}

// Codes 1 to 4 stand for 1, 2, 4 and 8 lanes; others give 0. Callers sort out code 0 before they
// call, so that an unreported width is not printed as a number.
uint8_t PdDataMfi::getNVMeMaxWidth(uint8_t code) {
    switch (code) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return 4;
        case 4:
            return 8;
        default:
            return 0;
    }
}

// ---- drive link counters ----

int32_t PdDataMfi::getDrvErrCounters(uint8_t* out) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getDrvErrCounters) ", info->deviceId);
    if (out == nullptr) return -1;
    // The interface is the high half of the byte; the values are those of the kPdIf constants.
    uint8_t interface = info->interfaceType >> 4;
    if (interface == kPdIfNvme) return -1;
    // Read into a buffer of its own and copied only on success, so the caller's 512 bytes stay as
    // they were if the command fails.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[512]());
    if (interface == kPdIfSata) {
        // READ LOG EXT (0x2F) of one sector of log 0x11, the SATA phy event counters, in a 16-byte
        // ATA pass-through command.
        uint8_t cdb[16] = {0x85, 0x08, 0x0E};
        cdb[6] = 1;
        cdb[8] = 0x11;
        cdb[14] = 0x2F;
        if (sendScsi(cdb, sizeof(cdb), buffer.get(), 512, kDirRead) != 0) return -1;
        std::memcpy(out, buffer.get(), 512);
        return 0;
    }
    // SAS drives keep their link counters in log page 0x18; the 0x40 added to it asks for current
    // cumulative values.
    const uint8_t cdb[10] = {0x4D, 0, 0x58, 0, 0, 0, 0, 0x02, 0x00, 0};
    status = sendScsi(cdb, sizeof(cdb), buffer.get(), 512, kDirRead);
    if (status == 0) std::memcpy(out, buffer.get(), 512);
    return status;
}

int32_t PdDataMfi::resetDrvErrCounters() {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::resetDrvErrCounters) ", info->deviceId);
    uint8_t interface = info->interfaceType >> 4;
    if (interface == kPdIfNvme) return -1;
    uint8_t buffer[512] = {};
    if (interface == kPdIfSata) {
        uint8_t cdb[16] = {0x85, 0x08, 0x0E};
        // The only difference from the command in getDrvErrCounters: with this feature bit,
        // reading the log also resets its counters. The data read goes into the local buffer and
        // is dropped.
        cdb[4] = 1;
        cdb[6] = 1;
        cdb[8] = 0x11;
        cdb[14] = 0x2F;
        return sendScsi(cdb, sizeof(cdb), buffer, sizeof(buffer), kDirRead);
    }
    // LOG SELECT with the parameter reset bit (0x02) and page code 0, so the reset is not confined
    // to the page that getDrvErrCounters reads.
    const uint8_t cdb[10] = {0x4C, 0x02, 0x40, 0, 0, 0, 0, 0, 0, 0};
    return sendScsi(cdb, sizeof(cdb), buffer, sizeof(buffer), kDirWrite);
}

int32_t PdDataMfi::getEnclExpanderData(uint8_t* out, uint8_t targetId) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getEnclExpanderData) ", info->deviceId);
    Controller* controller = getController();
    if (controller == nullptr || out == nullptr) return -1;
    // RECEIVE DIAGNOSTIC RESULTS for page 0x0A, sent to the target the caller names, not to this
    // drive's own id. `out` must hold 255 bytes, and no sense buffer is passed.
    const uint8_t cdb[6] = {0x1C, 0x01, 0x0A, 0x00, 0xF2, 0x00};
    DcdbMfiDpParams params(kFrameScsiIo, targetId, 0, sizeof(cdb), cdb, 255, out, kDirRead, 0, nullptr);
    return controller->execute(params);
}
