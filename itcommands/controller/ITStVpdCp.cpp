// The vital product data of an IT-family adapter.
#include "itcommands/controller/ITStVpdCp.h"

#include <strings.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "access/Controller.h"
#include "access/FailedRead.h"
#include "access/QxItCtrlId.h"
#include "base/UserFile.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITUtils.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/DispatchOutput.h"
#include "firmware/QxLibCmd.h"
#include "itcommands/controller/ITStCtPrCp.h"
#include "log/DebugLog.h"
#include "output/ConsoleCapture.h"
#include "output/OutputSink.h"
#include "output/TextEscape.h"

namespace {

const uint32_t kOpSasConfigPage = 0x07040000;
const char* const kTitle = "VPD";
const long kMaxFileSize = 1 << 16;
const char* const kDashes = "\n-----------------------------------------------------------";

// Manufacturing page 1 through the page-record DCMD with the given action.
const uint8_t kManufacturingPage = 9;
const uint8_t kVpdPage = 1;

int pageRequest(const ITTarget& t, uint8_t* record, uint8_t action) {
    record[0] = action;
    record[1] = 1;
    record[4] = record[5] = 0;
    record[6] = 0;
    record[22] = kVpdPage;
    record[23] = kManufacturingPage;
    std::memset(record + 24, 0, 4);
    return ITUtils::sendPageRecord(t.type, t.ctrlId, kOpSasConfigPage, QX_DIR_BOTH, record, ITStVpdCp::kRecordSize, 1);
}

// Whether the page read into the record holds, by its own header, the whole copy the show reads.
bool heldWhole(const uint8_t* record) { return 4u * record[ITUtils::kPageRecordHead + 1] >= ITStVpdCp::kPageCopySize; }

// Console text of the command; while the answer is JSON, in its text (a show) or on standard error.
// Room for a whole VPD field with every byte shown escaped.
__attribute__((format(printf, 1, 2))) void say(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    printDispatchText(text);
}

bool isSeparator(char c) { return c == '=' || c == ' ' || c == '\r' || c == '\n'; }

bool hexValue(const char* digits, uint32_t* value) {
    uint32_t v = 0;
    for (const char* c = digits; *c != '\0'; ++c) {
        int d;
        if (*c >= '0' && *c <= '9')
            d = *c - '0';
        else if (*c >= 'a' && *c <= 'f')
            d = *c - 'a' + 10;
        else if (*c >= 'A' && *c <= 'F')
            d = *c - 'A' + 10;
        else
            return false;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    *value = v;
    return true;
}

}  // namespace

uint8_t ITStVpdCp::calcVPDChecksum(const uint8_t* bytes, size_t length) {
    debugLog(3, "Entering ITStVpdCp::calcVPDChecksum");
    uint32_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum += bytes[i];
    debugLog(3, "Exiting ITStVpdCp::calcVPDChecksum");
    return static_cast<uint8_t>(-sum);
}

bool ITStVpdCp::append(const uint8_t* bytes, size_t length) {
    if (built.size() + length > kVpdAreaSize) {
        overflow = true;
        return false;
    }
    built.insert(built.end(), bytes, bytes + length);
    return true;
}

bool ITStVpdCp::tokenIs(const char* keyword) const { return strcasecmp(token.c_str(), keyword) == 0; }

bool ITStVpdCp::tokenNumber(uint32_t* value) const {
    if (token.size() <= 2) {
        *value = 0;
        return true;
    }
    return hexValue(token.c_str() + 2, value);
}

void ITStVpdCp::ClearOutNonStrings() {
    debugLog(3, "Entering ITStVpdCp::ClearOutNonStrings");
    while (position < text->size()) {
        char c = (*text)[position];
        if (isSeparator(c) || c == '\t') {
            ++position;
        } else if (c == ';') {
            while (position < text->size() && (*text)[position] != '\n') ++position;
        } else {
            break;
        }
    }
    debugLog(3, "Exiting ITStVpdCp::ClearOutNonStrings");
}

bool ITStVpdCp::GetVPDString() {
    debugLog(3, "Entering ITStVpdCp::GetVPDString");
    if (position >= text->size()) return false;
    ClearOutNonStrings();
    if (position >= text->size()) return false;
    std::string collected;
    bool quoted = false;
    while (position < text->size()) {
        char c = (*text)[position];
        if (c == '"') {
            ++position;
            size_t inQuote = 0;
            while (position < text->size() && (*text)[position] != '"') {
                if (inQuote < kTokenMax && collected.size() < kTokenMax) collected += (*text)[position];
                ++inQuote;
                ++position;
            }
            if (position < text->size()) ++position;
            quoted = true;
            continue;
        }
        ++position;
        if (isSeparator(c)) break;
        if (collected.size() < kTokenMax) collected += c;
    }
    token = collected;
    debugLog(3, "Exiting ITStVpdCp::GetVPDString");
    return !token.empty() || quoted;
}

void ITStVpdCp::CopyVPDString() {
    debugLog(3, "Entering ITStVpdCp::CopyVPDString");
    append(reinterpret_cast<const uint8_t*>(token.data()), token.size());
    debugLog(3, "Exiting ITStVpdCp::CopyVPDString");
}

bool ITStVpdCp::GetIDStringInfo() {
    debugLog(3, "Entering ITStVpdCp::GetIDStringInfo");
    int state = 0;
    while (state < 3) {
        if (!GetVPDString()) return false;
        uint32_t v = 0;
        if (state == 0 && tokenIs("LR_ID_STRING_TAG")) {
            if (!GetVPDString()) {
                say("Failed to find the value of LR_ID_STRING_TAG");
            } else if (!tokenNumber(&v)) {
                say("Failed to convert LR_ID_STRING_TAG value to a number %s\n", token.c_str() + 2);
            } else {
                uint8_t b = static_cast<uint8_t>(v);
                append(&b, 1);
                state = 1;
            }
        } else if (state == 1 && tokenIs("LR_ID_STRING_LENGTH")) {
            if (!GetVPDString()) {
                say("Failed to find the value of LR_ID_STRING_LENGTH");
            } else if (!tokenNumber(&v)) {
                say("Failed to convert LR_ID_STRING_LENGTH value to a number%s\n", token.c_str() + 2);
            } else {
                uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
                append(b, 2);
                state = 2;
            }
        } else if (state == 2 && tokenIs("LR_ID_STRING")) {
            if (!GetVPDString()) {
                say("Failed to find the value of LR_ID_STRING");
            } else {
                CopyVPDString();
                state = 3;
            }
        }
    }
    debugLog(3, "Exiting ITStVpdCp::GetIDStringInfo");
    return true;
}

bool ITStVpdCp::GetVPDTagInfo() {
    debugLog(3, "Entering ITStVpdCp::GetVPDTagInfo");
    int state = 0;
    while (true) {
        uint32_t v = 0;
        if (state == 0 && tokenIs("LR_VPD_TAG")) {
            if (!GetVPDString()) {
                say("Failed to read LR_VPD_TAG value");
            } else if (tokenNumber(&v)) {
                uint8_t b = static_cast<uint8_t>(v);
                append(&b, 1);
                state = 1;
            }
        } else if (state == 1 && tokenIs("LR_VPD_LENGTH")) {
            if (GetVPDString() && tokenNumber(&v)) {
                uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
                append(b, 2);
                state = 2;
            }
        } else {
            say("Failed to find LR_VPD_LENGTH");
        }
        if (state >= 2) break;
        if (!GetVPDString()) return false;
    }
    debugLog(3, "Exiting ITStVpdCp::GetVPDTagInfo");
    return true;
}

bool ITStVpdCp::LoadVPDKeywordInfo() {
    debugLog(3, "Entering ITStVpdCp::LoadVPDKeywordInfo");
    int state = 0;
    while (true) {
        if (state == 0 && tokenIs("VPD_KEYWORD")) {
            if (!GetVPDString()) {
                say("Failed to read the value of VPD_KEYWORD\n");
            } else {
                CopyVPDString();
                state = 1;
            }
        } else if (state == 1 && tokenIs("VPD_LENGTH")) {
            if (!GetVPDString()) {
                say("Failed to read the value of VPD_LENGTH\n");
            } else {
                uint32_t v = 0;
                keywordLength = tokenNumber(&v) ? v : 0;
                uint8_t b = static_cast<uint8_t>(keywordLength);
                append(&b, 1);
                state = 2;
            }
        } else if (state == 2 && tokenIs("VPD_DATA")) {
            if (keywordLength == 0) {
                say("Invalid VPD LENGTH \n");
                return false;
            }
            if (GetVPDString()) {
                if (tokenIs("RESERVED")) {
                    if (keywordLength > kVpdAreaSize) {
                        overflow = true;
                        return false;
                    }
                    std::vector<uint8_t> zeros(keywordLength, 0);
                    append(zeros.data(), zeros.size());
                } else if (tokenIs("CHECKSUM")) {
                    uint8_t sum = calcVPDChecksum(built.data(), built.size());
                    append(&sum, 1);
                } else if (token.size() != keywordLength) {
                    say("Mismatch in length for VPD Value %s Expected Length %X Actual Length %X\n", token.c_str(),
                        keywordLength, static_cast<unsigned>(token.size()));
                    return false;
                } else {
                    CopyVPDString();
                }
                state = 3;
            }
        }
        if (state >= 3) break;
        if (!GetVPDString()) return false;
    }
    debugLog(3, "Exiting ITStVpdCp::LoadVPDKeywordInfo");
    return true;
}

bool ITStVpdCp::parseVpd(const std::string& source, std::vector<uint8_t>& image) {
    debugLog(3, "Entering ITStVpdCp::parseVpd");
    built.clear();
    overflow = false;
    text = &source;
    position = 0;
    if (!GetIDStringInfo()) {
        say("Failed to find LR_ID_STRING");
        return false;
    }
    bool failed = false;
    while (GetVPDString()) {
        if (tokenIs("LR_VPD_TAG")) {
            if (!GetVPDTagInfo()) {
                say("Failed to parse LR_VPD_TAG %s\n", token.c_str());
                failed = true;
            }
        } else if (tokenIs("VPD_KEYWORD")) {
            if (!LoadVPDKeywordInfo()) {
                say("Failed to parse VPD_KEYWORD %s\n", token.c_str());
                failed = true;
            }
        } else if (tokenIs("SR_END_TAG")) {
            const uint8_t end = 0x78;
            append(&end, 1);
        } else {
            break;
        }
    }
    debugLog(3, "Exiting ITStVpdCp::parseVpd");
    // An image beyond the VPD area is refused.
    if (failed || overflow) return false;
    image = built;
    return true;
}

void ITStVpdCp::VpdParseResTag(uint32_t length, const uint8_t* fields) {
    debugLog(3, "Entering ITStVpdCp::VpdParseResTag");
    uint32_t at = 0;
    while (at + 3 <= length) {
        const char a = static_cast<char>(fields[at]);
        const char b = static_cast<char>(fields[at + 1]);
        const uint32_t n = fields[at + 2];
        if (at + 3 + n > length) break;
        const uint8_t* data = fields + at + 3;
        if (a == 'R' && b == 'V') {
            say("\n %c%c             : 0x%02x ", a, b, n > 0 ? data[0] : 0);
        } else {
            std::string value(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), n));
            say("\n %c%c             : %s", a, b, consoleText(value).c_str());
        }
        at += 3 + n;
    }
    debugLog(3, "Exiting ITStVpdCp::VpdParseResTag");
}

bool ITStVpdCp::PrintVPD(const uint8_t* page) {
    debugLog(3, "Entering ITStVpdCp::PrintVPD");
    const uint8_t* area = page + 4;
    if (area[0] != 0x82) {
        handleOuput(0, "VPD information is not programmed on this controller");
        return false;
    }
    uint32_t length = area[1] | (area[2] << 8);
    if (3 + length > kVpdAreaSize) length = kVpdAreaSize - 3;
    std::string name(reinterpret_cast<const char*>(area + 3), length);
    // Kept for the answer, the lines come before its status; printed, after it.
    const bool intoAnswer = consoleCaptureActive();
    if (!intoAnswer) handleOuput(0, "");
    say("%s", kDashes);
    say("%s", "\n                      VPD Information                      ");
    say("%s", kDashes);
    say("\n Product Name   : %s ", consoleText(name).c_str());
    uint32_t at = 3 + length;
    bool complete = false;
    while (at < kVpdAreaSize) {
        const uint8_t tag = area[at];
        if (tag <= 0x80) {
            complete = tag == 0x78;
            break;
        }
        if (at + 3 > kVpdAreaSize) break;
        uint32_t n = area[at + 1] | (area[at + 2] << 8);
        if (at + 3 + n > kVpdAreaSize) n = kVpdAreaSize - at - 3;
        VpdParseResTag(n, area + at + 3);
        at += 3 + n;
    }
    say("%s", kDashes);
    say("%s", "\n");
    if (!complete) say("\n%s: VPD information incomplete.\n", kTitle);
    if (intoAnswer) handleOuput(0, "");
    debugLog(3, "Exiting ITStVpdCp::PrintVPD");
    return complete;
}

int ITStVpdCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITStVpdCp::process");
    const ITTarget t = ITUtils::targetOf(cpController);
    KeyValueQuery options(cmd->getKeyValueList());
    // The description file is read before the adapter is asked anything.
    std::string source;
    if (options.count(TOKEN_SET) != 0) {
        const KeyValue* path = options.get(TOKEN_FILEPATH, 0);
        const std::string name = path != nullptr ? path->getValue() : std::string();
        std::vector<uint8_t> bytes;
        const int why = userfile::readAll(name, kMaxFileSize, &bytes);
        if (why == userfile::kEmpty || why == EIO) {
            noteFileRefusal(name, why);
            return handleOuput(-1, "Invalid VPD data.");
        }
        if (why != 0) {
            noteFileRefusal(name, why);
            const std::string text =
                "\n" + std::string(kTitle) + ": File does not exists or not a regular file. Name: " + name + ".\n";
            // Under J the line is the answer's description, so the run prints one document.
            if (getGlobalOutputFormat() == kOutputJson) return handleConsoleText(-1, text);
            say("%s", text.c_str());
            return -1;
        }
        source.assign(bytes.begin(), bytes.end());
    }
    std::unique_ptr<uint8_t[]> record(new uint8_t[kRecordSize]());
    uint8_t page[kPageCopySize] = {0};
    const bool show = options.count(TOKEN_SET) == 0;
    // Under J the lines of a show go into the answer, which stays one document.
    if (show) beginTextAnswer();
    int status = pageRequest(t, record.get(), 6);
    // A page whose own header gives less than the VPD area the show reads holds no VPD past its
    // end: it is asked once more, and short again it fails as a page that stayed short.
    if (show && status == 0 && !heldWhole(record.get())) {
        std::memset(record.get(), 0, kRecordSize);
        status = pageRequest(t, record.get(), 6);
        if (status == 0 && !heldWhole(record.get())) {
            status = kAdapterShortAnswer;
            FailedRead::note(kManufacturingPage, kVpdPage, status);
        }
    }
    if (status == 0) {
        std::memcpy(page, record.get() + ITUtils::kPageRecordHead, kPageCopySize);
    } else if (status == 0x800A) {
        say("GetConfigPageInfo: Invalid controller");
    } else {
        say("GetConfigPageInfo: ProcessLibCommandCall failed; rval = 0x%X\n", static_cast<unsigned>(status));
    }
    if (show) {
        // A page that could not be read is a failure, not an unprogrammed VPD: it names the read.
        if (status != 0) {
            std::string read = cpaccess::namedReadLine(status, t.index);
            if (read.empty()) read = ITUtils::failedPageRead(t.index);
            if (read.empty()) return handleOuput(-1, "Failed to read VPD page.");
            return handleOuput(ITUtils::unreadPageStatus(status), read);
        }
        PrintVPD(page);
        debugLog(3, "Exiting ITStVpdCp::process");
        return 0;
    }
    std::vector<uint8_t> image;
    const bool parsed = parseVpd(source, image);
    if (!parsed) return handleConsoleText(-1, "VPD File parse failed.\n");
    // The page is written back only as it was read: an unread page is left alone.
    // A page that came back short on the way wrote nothing: a failed read, -1.
    if (ITStCtPrCp::cameBackShort(status)) return handleOuput(-1, ITStCtPrCp::shortPageText(kVpdPage, 6));
    if (status != 0) return handleConsoleText(status, "Failed to read VPD page; nothing written.\n");
    // The write names the page's length as the read's header gave it: a page that holds less than
    // the image, or whose header comes back shorter at the write, is refused rather than cut.
    const uint32_t pageWords = page[1];
    if (4 + image.size() > 4 * pageWords) {
        debugLog(1, "ITStVpdCp: the page holds %u bytes, the VPD needs %u", static_cast<unsigned>(4 * pageWords),
                 static_cast<unsigned>(4 + image.size()));
        return handleConsoleText(-1, "VPD write failed.\n");
    }
    std::memcpy(page + 4, image.data(), image.size());
    std::memcpy(record.get() + ITUtils::kPageRecordHead, page, kPageCopySize);
    record[21] = static_cast<uint8_t>(pageWords);
    // The write's own read of the page (the library's header, the IT road's read before it) short
    // is the NVRAM copy's.
    status = pageRequest(t, record.get(), 4);
    if (ITStCtPrCp::cameBackShort(status)) return handleOuput(-1, ITStCtPrCp::shortPageText(kVpdPage, 6));
    if (status != 0) return handleConsoleText(-1, "VPD write failed.\n");
    handleConsoleText(0, "VPD Information Written successfully On the Controller.\n");
    debugLog(3, "Exiting ITStVpdCp::process");
    return 0;
}
