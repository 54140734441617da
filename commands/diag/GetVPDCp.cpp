// The VPD processor: one read of a region, decoded into a text report or written as read.
#include "commands/diag/GetVPDCp.h"

#include <cstdarg>
#include <cstdio>

#include "base/UserFile.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/RaidCpAccess.h"
#include "dispatch/VersionInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"

namespace {

const char* const kMaker = "QUARRIX";

// The low byte comes first: 0x10 0x01 reads as 0x0110, or 272.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The value bytes [at, at + length) as text, cut at the VPD's end and at a NUL.
std::string valueText(const uint8_t* vpd, uint32_t at, uint32_t length) {
    std::string text;
    // The length comes from the VPD data itself, so the end of the buffer is tested before the
    // byte is read. A length of 200 at offset 100 stops after 156 bytes.
    for (uint32_t i = at; i < at + length && i < GetVPDCp::kVpdSize && vpd[i] != 0; ++i)
        text += static_cast<char>(vpd[i]);
    return text;
}

}  // namespace

// Appends one formatted piece to the report. Both the piece and the whole report are cut at 2,999
// characters, so once the report is full further calls change nothing and need no check by the
// caller.
void GetVPDCp::put(const char* format, ...) {
    char text[kReportSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    report += text;
    if (report.size() > kReportSize - 1) report.resize(kReportSize - 1);
}

void GetVPDCp::putHead(uint8_t region) {
    const std::string stars(76, '*');
    put("%s\n\t%s Corporation %s Utility\n", stars.c_str(), kMaker, getProgramName(true));
    put("\tCopyright (c) %s Corporation. All rights reserved.\n%s\n", kMaker, stars.c_str());
    const std::string dashes(region == 0 ? 59 : 77, '-');
    put("\n%s\n%s\n%s\n", dashes.c_str(), region == 0 ? "\t\t\t  VPD Information" : "\t\t\t\t\t\t\t\tVPD Information",
        dashes.c_str());
}

// Each field is two key characters, a length byte and the value. A field with length 5 at offset
// 23 has its value at 26 and the next field at 31. The walk ends when fewer than three bytes are
// left for a field header.
void GetVPDCp::formatVpdFields(const uint8_t* vpd, uint32_t begin, uint32_t end) {
    for (uint32_t at = begin; at + 3 <= end;) {
        const char c1 = static_cast<char>(vpd[at]), c2 = static_cast<char>(vpd[at + 1]);
        const uint32_t length = vpd[at + 2];
        const uint32_t value = at + 3;
        // RV is binary, so its first value byte is printed in hex rather than as text. For the
        // other fields the loop condition ensures value <= end, so end - value cannot wrap below
        // zero.
        if (c1 == 'R' && c2 == 'V')
            put("\n %c%c             : 0x%02x ", c1, c2, value < end ? vpd[value] : 0);
        else
            put("\n %c%c             : %s", c1, c2, valueText(vpd, value, std::min(length, end - value)).c_str());
        at = value + length;
    }
}

// The two regions are read differently: region 1 is walked resource by resource with whatever
// fields it holds, while region 0 must match one fixed sequence. With kWriteRaw the report may be
// half filled, and the caller must use the bytes as read instead. The buffer must hold kVpdSize
// bytes.
GetVPDCp::Decoded GetVPDCp::decodeVpd(const uint8_t* vpd, uint8_t region) {
    report.clear();
    if (region == 1) {
        if (vpd[0] != 0x82) {
            handleOuput(0, "VPD information is not programmed on this controller");
            return kWriteNothing;
        }
        const uint32_t nameLength = le16(vpd + 1);
        putHead(1);
        put("\n Product Name   : %s ", valueText(vpd, 3, nameLength).c_str());
        Decoded result = kWriteReport;
        // The first resource follows the name's three header bytes and its text, so a name of 20
        // characters puts it at offset 23.
        for (uint32_t at = 3 + nameLength; at < kVpdSize;) {
            const uint8_t tag = vpd[at];
            // A tag up to 0x80 ends the walk. Only 0x78 keeps the report; another value there
            // means the layout was not understood, and the raw bytes are asked for.
            if (tag <= 0x80) {
                result = tag == 0x78 ? kWriteReport : kWriteRaw;
                break;
            }
            if (at + 3 > kVpdSize) break;
            const uint32_t length = le16(vpd + at + 1);
            // The end is clamped for reading, but the step to the next resource uses the full
            // stated length. A resource that claims to run past the VPD therefore ends the loop,
            // and the report made so far is kept.
            const uint32_t begin = at + 3, end = std::min<uint32_t>(begin + length, kVpdSize);
            formatVpdFields(vpd, begin, end);
            at = begin + length;
        }
        put("\n%s\n", std::string(79, '-').c_str());
        return result;
    }

    putHead(0);
    uint32_t at = 0;
    // From here on the first mismatch gives up on the text and returns kWriteRaw.
    if (vpd[at] != 0x82 || at + 3 > kVpdSize) return kWriteRaw;
    const uint32_t nameLength = le16(vpd + 1);
    put("%-16s ", "Product Name");
    put(": %s\n", valueText(vpd, 3, nameLength).c_str());
    at = 3 + nameLength;
    if (at + 3 > kVpdSize || vpd[at] != 0x90) return kWriteRaw;
    at += 3;
    for (int k = 0; k < 8; ++k) {
        if (at + 3 > kVpdSize) return kWriteRaw;
        const char c1 = static_cast<char>(vpd[at]), c2 = static_cast<char>(vpd[at + 1]);
        // The eight fields must be V0 to V7 in exactly this order, with a small v accepted too. A
        // missing or swapped one makes the file a raw copy.
        if ((c1 != 'V' && c1 != 'v') || c2 != '0' + k) return kWriteRaw;
        const uint32_t length = vpd[at + 2];
        const char keyword[3] = {c1, c2, 0};
        put("%-16s : %s\n", keyword, valueText(vpd, at + 3, length).c_str());
        at += 3 + length;
    }
    // Four bytes are needed here: the two key characters, the length and one value byte.
    if (at + 4 > kVpdSize) return kWriteRaw;
    const char keyword[3] = {static_cast<char>(vpd[at]), static_cast<char>(vpd[at + 1]), 0};
    put("%-16s : ", keyword);
    if ((keyword[0] != 'R' && keyword[0] != 'r') || (keyword[1] != 'V' && keyword[1] != 'v')) return kWriteRaw;
    put("%0#x", vpd[at + 3]);
    put("\n%s\n", std::string(59, '-').c_str());
    // Steps over the header and a single value byte without consulting the length byte; the
    // closing 0x79 has to come right after.
    at += 4;
    if (at >= kVpdSize || vpd[at] != 0x79) return kWriteRaw;
    return kWriteReport;
}

int GetVPDCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering GetVPDCp::process");
    *operationName = "Get VPD";
    KeyValueQuery options(cmd->getKeyValueList());
    KeyValue* regionOption = options.get(TOKEN_REGION, 0);
    const int region = regionOption != nullptr ? regionOption->getIntValue() : 0;
    if (region != 0 && region != 1) return handleOuput(-1, "Invalid VPD region");
    KeyValue* file = options.get(TOKEN_FILEPATH, 0);
    const std::string path = file != nullptr ? file->getValue() : std::string();
    // A target that cannot be written is refused before the controller is asked anything.
    if (const int why = userfile::checkTarget(path)) return refuseFile(path, why);
    if (raidcp::modelOf(controller) == nullptr) return handleOuput(-1, "Failed to get RAID Manager Instance");
    Adapter* adapter = nullptr;
    if (raidcp::adapterOf(controller, &adapter) != 0 || adapter == nullptr)
        return handleOuput(-1, "Failed to communicate with the adapter.");
    // Only region 1 depends on this support, so region 0 is read without asking for it.
    if (region == 1 && adapter->isExtMfgVPDFlashSupported() == 0)
        return handleOuput(-1, "Controller does not support flashing VPD in MPB");

    // The file is written only once the read has succeeded, so a failed read leaves it as it was.
    uint8_t vpd[kVpdSize] = {};
    DcmdMbox mbox(0, 0, 0);
    // The region travels in the first mailbox byte; the check above has already limited it to 0 or
    // 1.
    mbox.b[0] = static_cast<uint8_t>(region);
    int32_t status = raidcp::sendDcmd(controller, VX_DCMD_CTRL_VPD_READ, mbox, vpd, kVpdSize);
    if (status != 0) return handleOuput(status, "Get VPD Failed");
    const Decoded decoded = decodeVpd(vpd, static_cast<uint8_t>(region));
    const void* data = decoded == kWriteRaw ? static_cast<const void*>(vpd) : report.data();
    // Raw output is the full 256 bytes and a report has its own length, while kWriteNothing passes
    // a size of 0.
    const size_t size = decoded == kWriteRaw ? kVpdSize : decoded == kWriteReport ? report.size() : 0;
    if (const int why = userfile::replace(path, data, size)) return refuseFile(path, why);
    return handleOuput(0, "");
}

int GetVPDCp::refuseFile(const std::string& path, int why) {
    noteFileRefusal(path, why);
    return handleOuput(-1, userfile::refusalText(path, why));
}
