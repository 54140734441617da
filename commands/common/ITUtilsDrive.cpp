// Drive helpers of IT-family adapters: the drive list, the drive information record, INQUIRY and
// ATA IDENTIFY data, NVMe Identify, the drive table row, and small text helpers.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "commands/common/ITBytes.h"
#include "commands/common/ITUtils.h"
#include "document/SizeFormat.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"

namespace {

const uint8_t kCmdPdList = 4;
const uint8_t kCmdPdInfo = 0;
const uint8_t kCmdScsiPassThru = 0;
const uint8_t kCmdNvmeEncap = 4;
const uint32_t kPassThruHead = 64;
// The Identify data follows the 228 bytes of head: 228 + 4096 = 4324. This size, the data offset
// and the length set in getNVMEIdentify must change together.
const uint32_t kNvmeBlockSize = 4324;
const uint32_t kNvmeDataAt = 228;
const uint32_t kEntrySize = 24;
const uint32_t kMaxEntries = (ITUtils::kPdListSize - 8) / kEntrySize;

// Shared by all calls of GetPdList, each of which clears and refills it, so those calls must run
// one at a time.
uint8_t g_pdList[ITUtils::kPdListSize];

using namespace itbytes;

// Printable bytes as themselves, every other byte as a blank.
std::string printable(const uint8_t* p, size_t n) {
    // Starting from blanks keeps the result exactly n long, embedded zero bytes included; callers
    // that want it shorter trim it afterwards.
    std::string text(n, ' ');
    for (size_t i = 0; i < n; ++i)
        if (std::isprint(p[i])) text[i] = static_cast<char>(p[i]);
    return text;
}

}  // namespace

// Builds a zeroed request of a 64-byte head followed by room for the data, which callers read at
// kPassThruHead after the send. The command goes at 12 and the data length at 60, so a command may
// take 48 bytes at most; the callers here use up to 12. The returned block belongs to the caller.
std::unique_ptr<uint8_t[]> ITUtils::passThruBlock(uint16_t deviceId, uint8_t byte2, uint8_t lun, uint8_t direction,
                                                  uint16_t timeout, const uint8_t* cdb, uint8_t cdbLength,
                                                  uint32_t dataLength) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[kPassThruHead + dataLength]());
    wr16(block.get(), 0, deviceId);
    block[2] = byte2;
    block[3] = lun;
    block[4] = direction;
    wr16(block.get(), 8, timeout);
    block[11] = cdbLength;
    // A null cdb is accepted as long as its length is 0.
    if (cdbLength > 0) std::memcpy(block.get() + 12, cdb, cdbLength);
    wr32(block.get(), 60, dataLength);
    return block;
}

int ITUtils::GetPdList(uint8_t type, uint32_t ctrlId, uint8_t* list) {
    debugLog(3, "Entering ITUtils::GetPdList");
    if (list == nullptr) return -1;
    std::memset(g_pdList, 0, sizeof(g_pdList));
    int status = send(type, 1, kCmdPdList, ctrlId, g_pdList, kPdListSize);
    if (status != 0) return status;
    uint32_t count = rd32(g_pdList, 4);
    // The buffer holds 256 entries: a larger reported count is cut to them.
    if (count > kMaxEntries) count = kMaxEntries;
    // The cut count is written back because callers such as getEnclDriveCount loop on it without a
    // check of their own.
    wr32(g_pdList, 4, count);
    // Copies just the header and the used entries, but at least one entry: 3 drives take 80 bytes,
    // none still take 32. The rest of the caller's buffer keeps its old content.
    const uint32_t bytes = 8 + kEntrySize * (count > 0 ? count : 1);
    std::memcpy(list, g_pdList, bytes);
    debugLog(3, "Exiting ITUtils::GetPdList");
    return 0;
}

int ITUtils::getPdInfo(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t* out, uint8_t /*fresh*/) {
    debugLog(3, "Entering ITUtils::getPdInfo for devid=%d", deviceId);
    // The answer lands in a local record first, so out stays untouched when the request fails. The
    // device id travels as two bytes, low one first: 0x0123 is sent as 0x23, 0x01.
    uint8_t record[kPdInfoSize] = {0};
    int status = send(type, 2, kCmdPdInfo, ctrlId, record, kPdInfoSize, static_cast<uint8_t>(deviceId),
                      static_cast<uint8_t>(deviceId >> 8));
    if (status != 0) return status;
    std::memcpy(out, record, kPdInfoSize);
    debugLog(3, "Exiting ITUtils::getPdInfo");
    return 0;
}

// Sends the command that suits the interface: SCSI INQUIRY for codes 2 and 5, ATA IDENTIFY DEVICE
// wrapped in an ATA PASS-THROUGH command for 3. Out needs room for 128 bytes, so of the IDENTIFY
// data just the first quarter is returned, which still covers the strings getAtaIdentifyStrings
// takes.
int ITUtils::readInquiryData(uint8_t type, uint32_t ctrlId, uint8_t interfaceCode, uint16_t deviceId, uint8_t* out,
                             uint8_t lun) {
    debugLog(3, "Entering ITUtils::readInquiryData targetId=%d scsiDevType=%d", deviceId, interfaceCode);
    static const uint8_t inquiry[6] = {0x12, 0, 0, 0, 128, 0};
    static const uint8_t identify[12] = {0xA1, 0x08, 0x0B, 0, 0, 0, 0, 0, 0, 0xEC, 0, 0};
    const uint8_t* cdb = nullptr;
    uint8_t cdbLength = 0;
    if (interfaceCode == 2 || interfaceCode == 5) {
        cdb = inquiry;
        cdbLength = sizeof(inquiry);
    } else if (interfaceCode == 3) {
        cdb = identify;
        cdbLength = sizeof(identify);
    }
    const uint32_t dataLength = 128;
    std::unique_ptr<uint8_t[]> block =
        passThruBlock(deviceId, 1, lun, QX_DIR_FROM_DEVICE, 6, cdb, cdbLength, dataLength);
    int status = sendDeviceRead(type, kCmdScsiPassThru, ctrlId, block.get(), kPassThruHead + dataLength);
    if (status != 0) {
        debugLog(3, "Exiting ITUtils::readInquiryData");
        return status;
    }
    std::memcpy(out, block.get() + kPassThruHead, dataLength);
    debugLog(3, "Exiting ITUtils::readInquiryData");
    return 0;
}

// Splits the standard INQUIRY data kept at offset 4 of the drive record into vendor, product,
// revision and vendor-specific text, each in a 20-byte field. Trimmed texts are copied without a
// closing zero and nothing is cleared behind them, so the caller must zero text90 first.
int ITUtils::GetInquiryData(const uint8_t* pdInfo, uint8_t* text90) {
    debugLog(3, "Entering ITUtils::GetInquiryData");
    static const struct { uint32_t from, to, field; } ranges[] = {{8, 16, 0}, {16, 32, 20}, {32, 36, 40}, {36, 56, 60}};
    const uint8_t* inquiry = pdInfo + 4;
    for (const auto& r : ranges) {
        std::string text = printable(inquiry + r.from, r.to - r.from);
        trimTrailingSpaces(text);
        std::memcpy(text90 + r.field, text.data(), text.size() < 20 ? text.size() : 20);
    }
    debugLog(3, "Exiting ITUtils::GetInquiryData");
    return 0;
}

// Delivers serial number, model and firmware revision at 0, 20 and 60 of the 68 bytes, with their
// padding and without closing zeros.
int ITUtils::getAtaIdentifyStrings(uint8_t type, uint32_t ctrlId, uint8_t interfaceCode, uint16_t deviceId,
                                   uint8_t* out68) {
    debugLog(3, "Entering ITUtils::getAtaIdentifyStrings");
    uint8_t data[128] = {0};
    int status = readInquiryData(type, ctrlId, interfaceCode, deviceId, data, 0);
    if (status != 0) return status;
    static const struct { uint32_t from, length, to; } fields[] = {{20, 20, 0}, {54, 40, 20}, {46, 8, 60}};
    for (const auto& f : fields)
        for (uint32_t i = 0; i < f.length; i += 2) {
            // ATA strings hold two characters per 16-bit word in swapped order, so each pair is
            // turned round: the bytes "BA" come out as "AB".
            out68[f.to + i] = data[f.from + i + 1];
            out68[f.to + i + 1] = data[f.from + i];
        }
    debugLog(3, "Exiting ITUtils::getAtaIdentifyStrings");
    return 0;
}

// Fills an NVMe command at offset 10 of the request and copies the 4096-byte Identify Controller
// data out only on success.
int ITUtils::getNVMEIdentify(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t* out4096) {
    debugLog(3, "ITUtils::getNVMEIdentify Entering");
    std::unique_ptr<uint8_t[]> block(new uint8_t[kNvmeBlockSize]());
    uint8_t* b = block.get();
    wr16(b, 0, deviceId);
    b[2] = QX_DIR_FROM_DEVICE;
    wr16(b, 6, 180);
    wr16(b, 8, 64);
    b[10] = 0x06;    // Identify
    b[10 + 40] = 1;  // Identify Controller
    wr16(b, 138, 50);
    wr32(b, 224, 4096);
    debugLog(3, "ITUtils::getNVMEIdentify - Issuing QX call");
    int status = sendDeviceRead(type, kCmdNvmeEncap, ctrlId, b, kNvmeBlockSize);
    if (status != 0) {
        debugLog(3, "ITUtils::getNVMEIdentify - QX call failed rval:%d", status);
        return status;
    }
    std::memcpy(out4096, b + kNvmeDataAt, 4096);
    return 0;
}

// Fills the table row for one device, which is an enclosure when its own id equals its enclosure
// id. The isEnclosure flag is set to 1 but not cleared, so the caller must start it at 0. A failed
// drive or controller record ends the call with its status; a failed identify request merely falls
// back to the INQUIRY name.
int ITUtils::qxGetPdInfo(uint8_t type, uint32_t ctrlId, uint16_t deviceId, json::Object& row, uint8_t* isEnclosure,
                         uint64_t* enclLogicalId) {
    debugLog(3, "Entering ITUtils::qxGetPdInfo");
    uint8_t r[kPdInfoSize] = {0};
    int status = getPdInfo(type, ctrlId, deviceId, r, 1);
    if (status != 0) return status;
    const uint16_t enclDeviceId = rd16(r, 256);
    const bool encl = enclDeviceId == deviceId;
    if (encl) *isEnclosure = 1;
    // Such a record succeeds with no columns added and the logical id unset, though isEnclosure
    // may already be 1.
    if (r[165] == 1) {
        debugLog(3, "Exiting ITUtils::qxGetPdInfo");
        return 0;
    }
    *enclLogicalId = rd64(r, 216);

    std::string eid = enclDeviceId == 0xFFFF ? std::string(" ") : std::to_string(enclDeviceId);
    // The key itself differs: an enclosure gets "EID", a drive gets "EID:Slt" with a value such as
    // "252:3".
    if (encl)
        row["EID"] = json::String(eid);
    else
        row["EID:Slt"] = json::String(eid + ":" + std::to_string(r[259]));
    row["DID"] = json::Integer(deviceId);

    std::string state = "-";
    if (!encl) {
        const uint16_t fwState = rd16(r, 184);
        debugLog(3, "ITUtils::qxGetPdInfo  pdfwstate=%d", fwState);
        static const struct {
            uint16_t code;
            const char* text;
        } states[] = {{0, "UGood"}, {1, "UBad"}, {0x11, "Failed"}, {0x40, "JBOD"}};
        // A state code outside this table leaves the "-" in place.
        for (const auto& s : states)
            if (s.code == fwState) state = s.text;
    }
    row["State"] = json::String(state);
    row["DG"] = json::String("-");

    const uint16_t blockSize = rd16(r, 404);
    char text[kSizeTextMax] = {0};
    if (encl) {
        row["Size"] = json::String("-");
    } else {
        formatSizeKB(itDriveSizeKB(itBlockCount(r, 248), blockSize), text);
        row["Size"] = json::String(text);
    }

    const uint8_t intf = r[189] >> 4;
    const char* intfText = intf == 3 ? "SATA" : intf == 5 ? "NVMe" : intf == 2 ? "SAS" : "Unknown";
    row["Intf"] = json::String(encl ? "-" : intfText);
    // The value 1 wins even for an enclosure. A drive with a value other than 0 or 1 gets no "Med"
    // key at all.
    if (r[370] == 1)
        row["Med"] = json::String("SSD");
    else if (encl)
        row["Med"] = json::String("ENCL");
    else if (r[370] == 0)
        row["Med"] = json::String("HDD");

    std::unique_ptr<uint8_t[]> ctrlInfo(new uint8_t[kCtrlInfoSize]());
    status = getQxCtrlInfo(type, ctrlId, ctrlInfo.get());
    // Columns up to "Med" are already in the row here, so a caller that sees an error must not
    // treat the row as complete.
    if (status != 0) return status;
    std::string sed = "-";
    // "Y" or "N" appears only when both the controller bit and the drive bit are set; otherwise
    // the column stays "-".
    if ((ctrlInfo[1507] & 0x04) != 0 && (r[369] & 0x04) != 0) sed = (r[368] & 0x01) != 0 ? "Y" : "N";
    row["SED"] = json::String(sed);
    row["PI"] = json::String("-");
    row["SeSz"] = json::String(encl ? std::string("-") : itSectorSizeText(blockSize));

    // Offset 20 is the product field of the INQUIRY data: 4 for its start in the record plus 16
    // within it.
    const std::string base = printable(r + 20, 16);
    const bool bridge = r[400] != 0;
    bool identifyValid = false;
    std::unique_ptr<uint8_t[]> identify;
    if (intf == 5) {
        identify.reset(new uint8_t[4096]());
        debugLog(3, "ITUtils::qxGetPdInfo - Issuing getNVMEIdentify");
        int s = getNVMEIdentify(type, ctrlId, deviceId, identify.get());
        debugLog(3, "ITUtils::qxGetPdInfo - getNVMEIdentify retCode:%d", s);
        identifyValid = s == 0;
    }
    // A bridged drive takes this branch whatever its interface, so no ATA command is sent for it.
    // Its name, like that of a SAS drive, comes from the INQUIRY data.
    if (intf == 2 || intf == 5 || bridge) {
        if (identifyValid) {
            // The model number fills bytes 24 to 63 of the Identify Controller data, padded with
            // blanks that are kept here.
            row["Model"] = json::String(printable(identify.get() + 24, 40));
            debugLog(3, "ITUtils::qxGetPdInfo - Data transfer size:%d", identify[77]);
        } else {
            row["Model"] = json::String(base);
        }
    } else if (intf == 3) {
        uint8_t strings[68] = {0};
        if (getAtaIdentifyStrings(type, ctrlId, 3, deviceId, strings) == 0) {
            std::string model = printable(strings + 20, 40);
            trimTrailingSpaces(model);
            row["Model"] = json::String(model);
        } else {
            row["Model"] = json::String(base);
        }
    }
    row["Sp"] = json::String("-");
    debugLog(3, "Exiting ITUtils::qxGetPdInfo");
    return 0;
}

// The record holds the last block's number, so the count is one more: 999 gives 1000. Zero and all
// ones pass unchanged, which keeps 0 from becoming 1 and all ones from wrapping to 0.
uint64_t itBlockCount(const uint8_t* record, uint32_t offset) {
    const uint64_t last = rd64(record, offset);
    return last == 0 || last == UINT64_MAX ? last : last + 1;
}

uint64_t itDriveSizeKB(uint64_t blocks, uint16_t blockSize) {
    const uint64_t bytes = blockSize == 0 ? 512 : blockSize;
    // A count beyond 2^48 blocks cannot come from a 64-bit byte size: it is read in kilobyte units first.
    if (blocks > (UINT64_MAX / 65536)) return (blocks / 1024) * bytes;
    // Multiplying first keeps the result exact, and below the limit above the product fits 64
    // bits: 1953525168 blocks of 512 bytes give 976762584 KB.
    return blocks * bytes / 1024;
}

// A size of 0 is read as 512, as in itDriveSizeKB. Multiples of 1024 go through formatSizeKB, 4096
// as 4 KB, and other sizes are printed in bytes, as "520B".
std::string itSectorSizeText(uint16_t blockSize) {
    if (blockSize == 0 || blockSize == 512) return "512B";
    char text[kSizeTextMax] = {0};
    if (blockSize % 1024 == 0)
        formatSizeKB(blockSize / 1024, text);
    else
        std::snprintf(text, sizeof(text), "%uB", static_cast<unsigned>(blockSize));
    return text;
}

const char* itSpeedText(uint8_t code) {
    static const struct {
        uint8_t code;
        const char* text;
    } speeds[] = {{1, "1.5Gb/s"},   {2, "3.0Gb/s"},   {3, "6.0Gb/s"},   {4, "12.0Gb/s"},
                  {128, "2.5GT/s"}, {129, "5.0GT/s"}, {130, "8.0GT/s"}, {131, "16.0GT/s"}};
    for (const auto& s : speeds)
        if (s.code == code) return s.text;
    return "Unknown";
}

// Text that is empty or wholly blank becomes a single space, so the result has at least one
// character.
void trimTrailingSpaces(std::string& text) {
    size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    if (end == 0)
        text = " ";
    else
        text.erase(end);
}

// Reads a digit in base n, up to 16, and returns 255 for a character that is none: 'a' gives 10 in
// base 16, '8' gives 255 in base 8.
uint8_t hexDigitValue(char c, uint32_t n) {
    static const char digits[] = "0123456789ABCDEF";
    int code = static_cast<unsigned char>(c);
    // Lower case is folded by subtracting 32; the few signs after 'z' that shift too still match
    // no digit.
    if (code >= 97 && code <= 127) code -= 32;
    for (uint32_t i = 0; i < n && i < 16; ++i)
        if (digits[i] == code) return static_cast<uint8_t>(i);
    return 255;
}

// Parses up to 16 hex digits with an optional 0x prefix into two halves: "0x1F00000002" gives high
// 0x1F and low 2. Returns 1 on success. On null text, a bad digit or too many digits it returns 0
// with both halves zero; text without digits counts as the value 0.
int parseHexString(const char* text, uint32_t* low, uint32_t* high) {
    if (low == nullptr || high == nullptr) return 0;
    *low = 0;
    *high = 0;
    if (text == nullptr) return 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    const size_t n = std::strlen(text);
    if (n > 16) return 0;
    uint64_t value = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t d = hexDigitValue(text[i], 16);
        if (d == 255) return 0;
        value = (value << 4) | d;
    }
    *low = static_cast<uint32_t>(value);
    *high = static_cast<uint32_t>(value >> 32);
    return 1;
}

bool isAlnumChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An empty string passes; text must not be null.
bool isAlnumString(const char* text) {
    for (; *text != '\0'; ++text)
        if (!isAlnumChar(*text)) return false;
    return true;
}
