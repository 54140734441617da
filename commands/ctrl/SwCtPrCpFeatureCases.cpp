// Property cases that check a feature, read a command of their own or give several rows:
// write-back possibility, controller time, key id, performance modes, SBR page, DPM, direct mapping.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/ctrl/PropertyShow.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "model/Adapter.h"

namespace ctrlprops {

namespace {

// Controller-information support bits.
const uint32_t kPerfTuningByte = 1957;  // bit 0x20
const uint32_t kPerfModeByte = 1583;    // bits 0-1: the mode in force
const uint32_t kOneTunerModeByte = 2121;
const uint32_t kDpmByte = 2123;  // bit 0x10

const uint32_t kDirectMappingByte = 31;  // of the manufacturing defaults
const uint32_t kMfcDefaultsSize = 76;

// The SBR data page: 7 header bytes, then 256 data bytes.
const uint8_t kSbrPage = 4;
const uint32_t kSbrDataAt = 7;
const uint32_t kSbrDataSize = 256;
const uint32_t kSbrBytesPerLine = 16;

const char* const kNoPerfTuning = "FW doesn't support Perf Tuning";

// The text is cut at 63 characters by snprintf; the callers here pass only "%d", so a number fits
// with room to spare.
std::string formatted(const char* format, int value) {
    char text[64];
    snprintf(text, sizeof(text), format, value);
    return text;
}

}  // namespace

// Runs the check through the processor, which fills a row of its own. Status 0 means write back is
// possible now and that row is dropped; any other status puts it among the failures.
void showWriteBackSupport(PropertyShow& s) {
    s.label = "WBSUPPORT";
    json::Object row;
    if (s.keep(s.processor.CheckCachePolicyImmediateWB(s.controller, &row)) == 0) {
        s.valueRow(s.label, "Write Back is possible now");
        return;
    }
    // The check's row carries the reason; it stays among the failures whatever follows.
    s.description = "Write Back is not possible now";
    // The row is appended directly, in the form the check gave it, so the failure flag and its
    // status are set by hand beside it.
    s.failureRows.append(row);
    s.failed = true;
    s.failedWith = s.status;
}

void showTime(PropertyShow& s) {
    s.label = "Time";
    // Bytes 0 and 1 are one little-endian number and bytes 2 to 6 one number each; byte 7 is not
    // shown. E8 07 03 05 0A 00 00 prints as 2024/03/05 10:00:00.
    uint8_t record[8] = {};
    if (s.keep(raidcp::sendDcmd(s.controller, VX_DCMD_CTRL_TIME_GET, record)) != 0) {
        s.failureRow(s.label, s.status, "CTRL_TIME_GET failed");
        return;
    }
    char text[40];
    snprintf(text, sizeof(text), "%02d/%02d/%02d %02d:%02d:%02d", record[0] | (record[1] << 8), record[2], record[3],
             record[4], record[5], record[6]);
    s.valueRow(s.label, text);
}

void showKeyId(PropertyShow& s) {
    s.label = "KeyID";
    uint8_t enabled = 0;
    // A failed query and any answer other than 1 end in the same row. The query's status does not
    // go through keep(), so the row carries a fixed -1.
    if (s.adapter->isSecurityEnabled(&enabled) != 0 || enabled != 1) {
        s.failureRow(s.label, -1, "Security is disabled.");
        return;
    }
    std::string keyId;
    if (s.keep(s.adapter->getKeyID(&keyId, 0)) != 0) {
        s.failureRow(s.label, s.status, PropertyShow::firmwareTextOr(s.status, "getKeyID failed"));
        return;
    }
    s.valueRow(s.label, keyId);
}

void showPerfMode(PropertyShow& s) {
    s.label = "Perf Mode";
    if (!s.infoBit(kPerfTuningByte, 0x20)) {
        s.notSupportedRow(s.label, kNoPerfTuning);
        return;
    }
    // Two bits give 0 to 3, but only 0 and 1 have a text; 2 and 3 still give a value row, with an
    // empty value.
    const uint8_t mode = s.ctrlInfo[kPerfModeByte] & 0x03;
    s.valueRow(s.label, mode == 0   ? "0 - tuned to provide Best IOPS"
                        : mode == 1 ? "1 - tuned to provide Least Latency"
                                    : "");
}

void showPerfModeValues(PropertyShow& s) {
    s.label = "Perf Mode Values";
    if (!s.infoBit(kPerfTuningByte, 0x20)) {
        s.notSupportedRow(s.label, kNoPerfTuning);
        return;
    }
    // With the bit set only mode 0 is read and shown, otherwise modes 0 and 1.
    const uint8_t modes = s.infoBit(kOneTunerModeByte, 0x80) ? 1 : 2;
    // OEM 2 changes both the label and the factor of the second value, so the two uses below must
    // stay in step.
    const bool latency = s.oem == 2;
    for (uint8_t mode = 0; mode < modes; ++mode) {
        uint8_t flushLines = 255, second = 255;
        // A failure ends the loop but keeps what was added: if mode 1 cannot be read, the two rows
        // of mode 0 stay and the failure row follows them.
        if (s.keep(s.adapter->getPerfTunerValue(mode, &flushLines, &second)) != 0) {
            s.failureRow("Perf Mode Values", s.status,
                         PropertyShow::firmwareTextOr(s.status, "getPerfTunerValue failed"));
            return;
        }
        char label[80];
        snprintf(label, sizeof(label), "%s: %d, %s", "Perf Tuned Mode", mode, "Max Flush lines");
        s.valueRow(label, formatted("%d", flushLines));
        // The second value counts 25 ms of drive latency (OEM 2) or 10 ordered I/Os.
        snprintf(label, sizeof(label), "%s: %d, %s", "Perf Tuned Mode", mode,
                 latency ? "Max PD I/O Latency(ms)" : "Number Order IOs");
        // The byte is widened to int before the multiplication, so it cannot overflow: a raw 4
        // shows as 100 ms or as 40 I/Os, and 255 gives at most 6375.
        s.valueRow(label, formatted("%d", second * (latency ? 25 : 10)));
    }
}

// The page goes into the answer as 16 lines of 16 bytes, so JSON stays one document.
void showSbr(PropertyShow& s) {
    s.label = "SBR";
    // Header and data together take 263 bytes.
    uint8_t page[kSbrDataAt + kSbrDataSize];
    std::memset(page, 0, sizeof(page));
    DcmdMbox mbox;
    mbox.b[0] = kSbrPage;
    // The mailbox asks for the 256 data bytes alone, while the transfer length passed below is the
    // whole buffer, header included.
    mbox.w[2] = kSbrDataSize;
    if (s.keep(raidcp::sendDcmd(s.controller, VX_DCMD_CTRL_DATA_PAGE_READ, mbox, page, sizeof(page))) != 0) {
        s.failureRow(s.label, s.status, "Failed to get data on Controller");
        return;
    }
    json::Array lines;
    // The offset runs from 0 to 240 and skips the header through kSbrDataAt, so the last byte read
    // is 7 + 240 + 15 = 262, the end of the page. The data size must remain a multiple of the line
    // size, or the last line would read past the buffer.
    for (uint32_t at = 0; at < kSbrDataSize; at += kSbrBytesPerLine) {
        std::string line;
        for (uint32_t i = 0; i < kSbrBytesPerLine; ++i) {
            // Two hex digits, a space and the terminating null fill the four characters exactly.
            // Each line thus ends in a space and is 48 characters long.
            char byte[4];
            snprintf(byte, sizeof(byte), "%02x ", page[kSbrDataAt + at + i]);
            line += byte;
        }
        lines.append(json::String(line));
    }
    // The lines go straight into the response under their own key instead of into a value row.
    s.response["SBR"] = lines;
}

void showDpm(PropertyShow& s) {
    s.label = "DPM";
    if (!s.infoBit(kDpmByte, 0x10)) {
        s.notSupportedRow(s.label, "DPM Feature is not supported");
        return;
    }
    uint8_t state = 0;
    if (s.keep(s.adapter->getDPMCfg(&state, nullptr)) != 0) {
        s.failureRow(s.label, s.status, PropertyShow::firmwareTextOr(s.status, "getDPMCfg failed"));
        return;
    }
    // Any state other than 0 counts as on.
    s.valueRow(s.label, state != 0 ? "ON" : "OFF");
}

void showDirectMapping(PropertyShow& s) {
    s.label = "Directpdmapping";
    uint8_t defaults[kMfcDefaultsSize];
    std::memset(defaults, 0, sizeof(defaults));
    if (s.keep(raidcp::sendDcmd(s.controller, VX_DCMD_CTRL_MFC_DEFAULTS_GET, defaults)) != 0) {
        s.failureRow(s.label, s.status, "Failed to get data on Controller");
        return;
    }
    // The index lies within the 76 bytes read, and any value other than 0 counts as on.
    s.valueRow(s.label, defaults[kDirectMappingByte] != 0 ? "ON" : "OFF");
}

}  // namespace ctrlprops
