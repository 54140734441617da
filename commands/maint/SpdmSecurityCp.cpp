// /cx show|export|import|set|get security spdm.
#include "commands/maint/SpdmSecurityCp.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "base/UserFile.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/SecurityPages.h"
#include "commands/maint/MaintText.h"
#include "commands/maint/SpdmAccess.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

// Page 50 holds the algorithm masks of this many slot groups.
const uint32_t kPage50Groups = 8;
const size_t kChainAt = 168, kChainRoom = 4096;
const size_t kSlotMgmtSize = 8, kChainRecordSize = 4104, kCsrRecordSize = 1312;
const size_t kCsrLengthAt = 280, kCsrAt = 288, kCsrRoom = 1024;
const size_t kSubjectRoom = 256;

uint32_t u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

uint16_t u16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Replaces the file with the bytes: empty, or (the file also named on standard error) the answer's
// text. A file that is refused at its open answers as one that does not open; one whose bytes do
// not reach it names the file and the reason.
std::string writeFile(const std::string& name, const uint8_t* data, size_t size) {
    const int why = userfile::replace(name, data, size);
    if (why == 0) return std::string();
    noteFileRefusal(name, why);
    return userfile::checkTarget(name) != 0 ? "Failed to open the file" : userfile::refusalText(name, why);
}

}  // namespace

SpdmSecurityCp::SpdmSecurityCp() {
    std::memset(page50, 0, sizeof(page50));
    std::memset(securityPage0, 0, sizeof(securityPage0));
}

SpdmSecurityCp::~SpdmSecurityCp() {}

void SpdmSecurityCp::trim(std::string& text) {
    if (text.empty()) return;
    size_t end = text.find_first_of("\r\n", 1);
    if (end != std::string::npos) text.erase(end);
    size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    text.erase(0, first);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
}

int SpdmSecurityCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SpdmSecurityCp::process");
    Controller* c = controller != nullptr ? controller->getController() : nullptr;
    if (c != nullptr && cpaccess::libraryTag(c) == ctrltype::kIr3Library)
        return handleOuput(-1, "Un-supported Command");
    KeyValueQuery options(cmd->getKeyValueList());
    verb = cmd->getTokenId();
    Adapter* adapter = nullptr;
    // IT adapters have no RAID model: their slots are reached through their library.
    int32_t status =
        c != nullptr && cpaccess::libraryTag(c) == ctrltype::kItLibrary ? 0 : raidcp::adapterOf(controller, &adapter);
    access = makeSpdmAccess(controller, status == 0 ? adapter : nullptr);
    if (status != 0 || access == nullptr)
        return handleOuput(status > 0 ? status : -1, Resource::getInstance()->getMessage(61));
    if (options.get(TOKEN_SLOTGROUP, 0) != nullptr) slotGroup = options.get(TOKEN_SLOTGROUP, 0)->getUCharValue();
    if (options.get(TOKEN_SLOT, 0) != nullptr) slot = options.get(TOKEN_SLOT, 0)->getUCharValue();
    seal = options.get(TOKEN_SEAL, 0) != nullptr;
    invalidate = options.get(TOKEN_INVALIDATE, 0) != nullptr;
    force = options.get(TOKEN_FORCE, 0) != nullptr;
    debugLog(3, "SpdmSecurityCp::process slotgroup=%d slot=%d seal=%d invalidate=%d", slotGroup, slot, seal,
             invalidate);
    // The capability, page 50 and the slot come first; the files after them.
    status = getBasicSecurityInfo(controller, cmd);
    if (status != 0) return status;
    if (options.get(TOKEN_FILEPATH, 0) != nullptr) {
        debugLog(3, "SpdmSecurityCp::process - Filepath token provided.");
        fileName = options.get(TOKEN_FILEPATH, 0)->getValue();
        if (fileName.empty()) return handleOuput(-1, "file name is missing");
    }
    if (options.get(TOKEN_SUBJECT, 0) != nullptr) {
        debugLog(3, "SpdmSecurityCp::process - Subject token provided.");
        subjectFileName = options.get(TOKEN_SUBJECT, 0)->getValue();
        if (subjectFileName.empty()) return handleOuput(-1, "Subject file is missing");
        if (validateAndReadSubject() != 0) return -1;
    }
    if (invalidate && !force)
        return handleOuput(
            -1, "This is a destructive command and invalidates the slot. Please use 'force' option to confirm.");
    int result = 0;
    switch (verb) {
        case TOKEN_SHOW:
            result = handleShowSlotStaus(controller);
            break;
        case TOKEN_SET:
            result = handleInvalidateSlot(controller);
            break;
        case TOKEN_GET:
            result = handleGetCSR(controller);
            break;
        case TOKEN_IMPORT:
            result = handleImportCSR(controller);
            break;
        case TOKEN_EXPORT:
            result = handleExportCSR(controller);
            break;
        default:
            break;
    }
    debugLog(3, "Exiting SpdmSecurityCp::process - %s", operationText.c_str());
    return result;
}

int SpdmSecurityCp::getBasicSecurityInfo(CpController* /*controller*/, CmdObject* cmd) {
    debugLog(3, "Entering SpdmSecurityCp::getBasicSecurityInfo ");
    if (!access->isPlatformSecSupported()) return handleOuput(-1, "Platform security feature is not supported");
    int32_t status = access->getPage50(page50, sizeof(page50));
    if (status != 0) return handleOuput(status, access->statusText(status));
    KeyValueQuery options(cmd->getKeyValueList());
    KeyValue* group = options.get(TOKEN_SLOTGROUP, 0);
    KeyValue* slotOption = options.get(TOKEN_SLOT, 0);
    // The full number is checked; groups beyond page 50's records have no algorithm masks.
    const uint32_t groups = page50[8] < kPage50Groups ? page50[8] : kPage50Groups;
    if (group == nullptr || group->getUIntValue() >= groups) return handleOuput(-1, "Invalid Slotgroup");
    if (slotOption == nullptr || slotOption->getUIntValue() >= page50[9]) return handleOuput(-1, "Invalid Slot");
    if (verb == TOKEN_SHOW || verb == TOKEN_GET) {
        page0Status = access->getSecurityPage0(slotGroup, slot, securityPage0, sizeof(securityPage0));
        if (page0Status != 0 && page0Status != access->pageNotPresentStatus())
            return handleOuput(page0Status, access->statusText(page0Status));
    }
    debugLog(3, "Exiting SpdmSecurityCp::getBasicSecurityInfo - %d", 0);
    return 0;
}

int SpdmSecurityCp::handleShowSlotStaus(CpController* /*controller*/) {
    const uint8_t flags = securityPage0[12];
    debugLog(3, "Entering SpdmSecurityCp::handleShowSlotStaus flags=%04x ", flags);
    operationText = "Show Slot status";
    json::Object row;
    row["SlotGroup"] = json::Integer(slotGroup);
    row["Slot"] = json::Integer(slot);
    if (page0Status != 0) {
        row["IsEmpty"] = json::String("Yes");
        row["ContainsCertificate"] = json::String("No");
    } else {
        row["IsEmpty"] = json::String((flags & 0x0E) != 0 ? "No" : "Yes");
        const bool certificate = (flags & 0x04) != 0;
        row["ContainsCertificate"] = json::String(certificate ? "Yes" : "No");
        if (certificate) {
            row["Sealed"] = json::String((flags & 0x01) != 0 ? "Yes" : "No");
            std::string base, hash;
            secpages::getBaseAlgorithmNames(u32(&page50[16 + 20 * slotGroup]), base);
            secpages::getHashAlgorithmNames(u32(&page50[20 + 20 * slotGroup]), hash);
            row["Base Algorithm"] = json::String(base);
            row["Hash Algorithm"] = json::String(hash);
        }
    }
    json::Array rows;
    rows.append(row);
    (*responseObject)["Slot Status Details"] = rows;
    handleOuput(0, operationText);
    debugLog(3, "Exiting SpdmSecurityCp::handleShowSlotStaus - %d", 0);
    return 0;
}

int SpdmSecurityCp::handleExportCSR(CpController* /*controller*/) {
    debugLog(3, "Entering SpdmSecurityCp::handleExportCSR ");
    operationText = "Export Certificate Signing Request";
    // No request is made whose answer could not be written.
    if (const int why = userfile::checkTarget(fileName)) {
        noteFileRefusal(fileName, why);
        return handleOuput(-1, "Failed to open the file");
    }
    std::vector<uint8_t> record(kCsrRecordSize, 0);
    record[0] = slotGroup;
    record[1] = slot;
    std::memcpy(&record[8], &page50[16 + 20 * slotGroup], 4);
    std::memcpy(&record[12], &page50[20 + 20 * slotGroup], 4);
    const uint16_t subjectLength = static_cast<uint16_t>(subject.size() + 1);
    std::memcpy(&record[16], &subjectLength, sizeof(subjectLength));
    std::memcpy(&record[24], subject.data(), subject.size());
    debugLog(3, "SpdmSecurityCp::handleExportCSR subLen=%d", subjectLength);
    int32_t status = access->exportCSR(record.data());
    if (status != 0) operationText = access->statusText(status);
    const size_t csrLength = u16(&record[kCsrLengthAt]);
    // A CSR longer than its area is refused before anything is written.
    if (csrLength > kCsrRoom) return handleOuput(-1, "CSR length exceeds the CSR area of the record");
    const std::string failure = writeFile(fileName, &record[kCsrAt], csrLength);
    if (!failure.empty()) return handleOuput(-1, failure);
    if (status == VX_STAT_RESET_REQUIRED) status = 0;
    debugLog(3, "Exiting SpdmSecurityCp::handleExportCSR - %d csrDataLen=%ld", status, static_cast<long>(csrLength));
    return handleOuput(status, operationText);
}

int SpdmSecurityCp::handleImportCSR(CpController* /*controller*/) {
    debugLog(3, "Entering SpdmSecurityCp::handleImportCSR ");
    operationText = "Import Certificate Chain";
    std::vector<uint8_t> record(kChainRecordSize, 0);
    record[0] = slotGroup;
    record[1] = slot;
    record[2] = seal ? 0x01 : 0x00;
    std::vector<uint8_t> chain;
    const int why = userfile::readAll(fileName, kChainRoom, &chain);
    if (why != 0) return refuseFile(fileName, why, "File size is more than 4096 bytes", "Failed to open the file");
    std::memcpy(&record[8], chain.data(), chain.size());
    int32_t status = access->importCSR(record.data());
    if (status != 0) operationText = access->statusText(status);
    if (status == VX_STAT_RESET_REQUIRED) status = 0;
    debugLog(3, "Exiting SpdmSecurityCp::handleImportCSR - %d", status);
    return handleOuput(status, operationText);
}

int SpdmSecurityCp::handleInvalidateSlot(CpController* /*controller*/) {
    debugLog(3, "Entering SpdmSecurityCp::handleInvalidateSlot ");
    operationText = "Invalidate Slot Certificate Chain";
    uint8_t request[kSlotMgmtSize] = {slotGroup, slot, 1, 0};
    int32_t status = access->setInvalidateSlot(request);
    if (status != 0) operationText = access->statusText(status);
    if (status == VX_STAT_RESET_REQUIRED) status = 0;
    debugLog(3, "Exiting SpdmSecurityCp::handleInvalidateSlot - %d", status);
    return handleOuput(status, operationText);
}

int SpdmSecurityCp::handleGetCSR(CpController* /*controller*/) {
    debugLog(3, "Entering SpdmSecurityCp::handleGetCSR");
    operationText = "Get Certificate Chain";
    if (page0Status != 0 || securityPage0[12] == 0) return handleOuput(-1, "Security page is empty for this slot");
    const size_t length = u16(&securityPage0[10]);
    // A chain longer than the page's area is refused before the file is written.
    if (length > kChainRoom) return handleOuput(-1, "Certificate chain length exceeds the security page");
    const std::string failure = writeFile(fileName, &securityPage0[kChainAt], length);
    if (!failure.empty()) return handleOuput(-1, failure);
    debugLog(3, "Exiting SpdmSecurityCp::handleGetCSR %d", static_cast<int>(length));
    return handleOuput(0, operationText);
}

int SpdmSecurityCp::refuseFile(const std::string& name, int why, const char* tooLarge, const char* other) {
    noteFileRefusal(name, why);
    if (why == userfile::kTooLarge) return handleOuput(-1, tooLarge);
    return handleOuput(-1, why == userfile::kEmpty ? userfile::refusalText(name, why) : other);
}

int SpdmSecurityCp::validateAndReadSubject() {
    debugLog(4, "Entering SpdmSecurityCp::validateAndReadSubject-%s-", subjectFileName.c_str());
    std::vector<uint8_t> text;
    const int why = userfile::readAll(subjectFileName, kSubjectRoom, &text);
    if (why != 0) return refuseFile(subjectFileName, why, "File size is more than 256 bytes", "Subject file not found");
    // The first line, of at most 254 characters.
    std::string line(text.begin(), text.end());
    line = line.substr(0, std::min(line.find('\n') == std::string::npos ? line.size() : line.find('\n') + 1,
                                   static_cast<size_t>(254)));
    subject = line.c_str();
    trim(subject);
    debugLog(4, "Exiting SpdmSecurityCp::validateAndReadSubject %d subject=%s", static_cast<int>(subject.size()),
             subject.c_str());
    return 0;
}
