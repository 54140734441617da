// Manufacturing properties of IT-family adapters, written through the page-record DCMD.
#include "itcommands/controller/ITStCtPrCp.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITBytes.h"
#include "commands/common/ITUtils.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/DispatchOutput.h"
#include "document/OemTerminology.h"
#include "firmware/QxLibCmd.h"
#include "firmware/QxLibStatus.h"
#include "log/DebugLog.h"
#include "output/CtMessage.h"

namespace {

const uint32_t kOpSasConfigPage = 0x07040000;
const uint8_t kPageManufacturing = 9;
const uint8_t kPageExtended = 15;
const uint8_t kExtSasIoUnit = 0x10;
enum : uint8_t { kActionHeader = 0, kActionReadCurrent = 1, kActionWriteNvram = 4, kActionReadNvram = 6 };
const uint32_t kMsgOperationFailed = 0x36113;
const uint32_t kPage0Words = 19;
const uint32_t kIdentifierRoom = 16;
const uint32_t kPhyEntriesAt = 16, kPhyEntrySize = 16;
const uint32_t kPortNumbersAt = 20, kPortEntrySize = 12;

// The IOC's data underrun: a page whose header gives fewer bytes than were asked of it.
const int kPageUnderrun = QX_IOC_STATUS_BASE | 0x45;

void operationFailed(uint8_t index) {
    char text[128];
    std::snprintf(text, sizeof(text), CtMessage(kMsgOperationFailed).getText().c_str(), index);
    printDispatchText(text);
}

std::string optionText(KeyValueQuery& options, uint16_t token) {
    KeyValue* kv = options.get(token, 0);
    return kv != nullptr ? kv->getValue() : std::string();
}

}  // namespace

int ITStCtPrCp::sendPage(uint8_t type, uint32_t ctrlId, uint8_t action, uint8_t number, uint32_t words,
                         std::vector<uint8_t>* record) {
    uint8_t* r = record->data();
    r[0] = action;
    r[1] = 1;
    r[21] = static_cast<uint8_t>(words);
    r[22] = number;
    r[23] = kPageManufacturing;
    std::memset(r + 24, 0, 4);
    int status = ITUtils::sendPageRecord(type, ctrlId, kOpSasConfigPage, QX_DIR_BOTH, r,
                                         static_cast<uint32_t>(record->size()), 1);
    if (cameBackShort(status)) {
        shortPage = number;
        // A write of the NVRAM copy is that copy's: what comes back short for it (the header the
        // library asks, on the IT road the read before the write) is the NVRAM copy.
        shortAction = action == kActionWriteNvram ? static_cast<uint8_t>(kActionReadNvram) : action;
    }
    return status;
}

int ITStCtPrCp::requestPage(uint8_t type, uint32_t ctrlId, uint8_t action, uint8_t number, uint32_t words,
                            std::vector<uint8_t>* record) {
    record->assign(ITUtils::kPageRecordHead + 4 * words, 0);
    return sendPage(type, ctrlId, action, number, words, record);
}

int ITStCtPrCp::readSized(uint8_t type, uint32_t ctrlId, uint8_t action, uint8_t number, uint32_t words,
                          std::vector<uint8_t>* record) {
    int status = requestPage(type, ctrlId, action, number, words, record);
    // A page longer by its own header than its header request gave: that header came back short,
    // and the page read as far as it said is only its start.
    if (status == 0 && (*record)[ITUtils::kPageRecordHead + 1] > words) {
        shortPage = number;
        shortAction = kActionHeader;
        return kPageUnderrun;
    }
    return status;
}

int ITStCtPrCp::writePage(uint8_t type, uint32_t ctrlId, uint8_t number, uint32_t words, std::vector<uint8_t>* record) {
    return sendPage(type, ctrlId, kActionWriteNvram, number, words, record);
}

int ITStCtPrCp::pageWords(uint8_t type, uint32_t ctrlId, uint8_t number, uint32_t* words) {
    std::vector<uint8_t> header;
    if (requestPage(type, ctrlId, kActionHeader, number, 1, &header) != 0) return -1;
    *words = header[ITUtils::kPageRecordHead + 1];
    return 0;
}

bool ITStCtPrCp::cameBackShort(int status) {
    // The library's data underrun, and the provider's for a page whose own header gives less than
    // its record asks for.
    return status == kPageUnderrun;
}

std::string ITStCtPrCp::shortPageText(int number, uint8_t action) {
    // The header is the setting's own header request, or one the page's own header says was short.
    const char* what = action == kActionReadCurrent ? "The current copy"
                       : action == kActionReadNvram ? "The NVRAM copy"
                                                    : "The header";
    return std::string(what) + " of manufacturing page " + std::to_string(number) +
           " came back short; nothing was written.";
}

int ITStCtPrCp::failProperty(uint32_t libCtrlId, int status, const std::string& name, const char* message) {
    json::Object row;
    buildPropertyRow(static_cast<uint8_t>(libCtrlId), status, name, message, row);
    detailedStatusRows->append(row);
    const bool named = shortPage < 0;
    const std::string why = named ? ITUtils::failedPageRead(getCurrentCtrlId()) : shortPageText(shortPage, shortAction);
    if (!why.empty()) handleOuput(status, why);
    // A setting that failed at a read, or whose page came back short on the way to its write,
    // wrote nothing: it exits 255; a write the adapter refused exits with its status.
    return !named || (!why.empty() && !ITUtils::pageWriteFailed()) ? -1 : status;
}

int ITStCtPrCp::ComparePageData(const uint8_t* first, const uint8_t* second, uint32_t count) {
    return std::memcmp(first, second, count) == 0 ? 1 : 0;
}

void ITStCtPrCp::buildPropertyRow(uint8_t ctrlNumber, int status, const std::string& name, const std::string& text,
                                  json::Object& row) {
    if (status != 0) {
        row["Ctrl"] = json::Integer(ctrlNumber);
        row["Status"] = json::String("Failed");
        row["Ctrl_Prop"] = json::String(name);
        row["Value"] = json::String("-");
        row["ErrMsg"] = json::String(text);
        row["ErrCd"] = json::Integer(-1);
        return;
    }
    row["Ctrl_Prop"] = json::String(name);
    row["Value"] = json::String(text);
}

int ITStCtPrCp::ConvertHex(const char* text, uint32_t* low, uint32_t* high) {
    debugLog(3, "Entering ITStCtPrCp::ConvertHex");
    size_t length = 0;
    while (text[length] != '\0' && text[length] != ' ') ++length;
    const size_t skip = length >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
    if (length > 16) return 0;
    uint32_t words[2] = {0, 0};
    // Beyond 8 characters the first 8 digits are the high word.
    const size_t split = length > 8 ? skip + 8 : skip;
    for (size_t i = skip; i < length; ++i) {
        uint8_t d = hexDigitValue(text[i], 16);
        if (d == 255) return 0;
        uint32_t& w = length > 8 && i < split ? words[0] : words[1];
        w = (w << 4) | d;
    }
    if (length > 8) *high = words[0];
    *low = words[1];
    debugLog(3, "Exiting ITStCtPrCp::ConvertHex");
    return 1;
}

std::string ITStCtPrCp::getSASaddress(CpController*, CmdObject* cmd) {
    KeyValueQuery options(cmd->getKeyValueList());
    return options.count(TOKEN_SASADDHI) != 0 ? optionText(options, TOKEN_SASADDHI) : optionText(options, TOKEN_SASADD);
}

int ITStCtPrCp::SetManufacturingPage0(CpController* cpController, CmdObject* cmd, uint32_t libCtrlId) {
    debugLog(3, "Entering ITStCtPrCp::SetManufacturingPage0");
    const ITTarget target = ITUtils::targetOf(cpController);
    std::vector<uint8_t> record;
    if (requestPage(target.type, libCtrlId, kActionReadNvram, 0, kPage0Words, &record) != 0 ||
        requestPage(target.type, libCtrlId, kActionReadNvram, 0, kPage0Words, &record) != 0) {
        operationFailed(target.index);
        return -1;
    }
    KeyValueQuery options(cmd->getKeyValueList());
    const bool assembly = options.count(TOKEN_ASSEMBLYNUMBER) != 0;
    const std::string text = optionText(options, assembly ? TOKEN_ASSEMBLYNUMBER : TOKEN_TRACERNUMBER);
    if (text.size() > kIdentifierRoom)
        return handleConsoleText(-1, assembly ? "Invalid Assembly Number. \n" : "Invalid Tracer Number. \n");
    uint8_t* field = record.data() + ITUtils::kPageRecordHead + (assembly ? 44 : 60);
    std::memset(field, 0, kIdentifierRoom);
    std::memcpy(field, text.data(), text.size());
    if (writePage(target.type, libCtrlId, 0, kPage0Words, &record) != 0) {
        operationFailed(target.index);
        return -1;
    }
    debugLog(3, "Exiting ITStCtPrCp::SetManufacturingPage0");
    return 0;
}

int ITStCtPrCp::SetSbr(CpController* cpController, CmdObject*, uint32_t libCtrlId, uint8_t* updated) {
    const ITTarget target = ITUtils::targetOf(cpController);
    *updated = 0;
    uint32_t words = 0;
    if (pageWords(target.type, libCtrlId, 2, &words) != 0) return -1;
    if (words == 0) return 0;
    std::vector<uint8_t> current, stored;
    if (readSized(target.type, libCtrlId, kActionReadCurrent, 2, words, &current) != 0) return -1;
    if (readSized(target.type, libCtrlId, kActionReadNvram, 2, words, &stored) != 0) return -1;
    const uint32_t head = ITUtils::kPageRecordHead;
    if (ComparePageData(current.data() + head, stored.data() + head, 4 * words) == 1) return 0;
    int status = writePage(target.type, libCtrlId, 2, words, &stored);
    if (status == 0) *updated = 1;
    return status;
}

int ITStCtPrCp::SetManufacturingPage5(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITStCtPrCp ::SetManufacturingPage5");
    const ITTarget target = ITUtils::targetOf(cpController);
    uint32_t words = 0;
    if (pageWords(target.type, target.ctrlId, 5, &words) != 0) return -1;
    std::vector<uint8_t> record;
    if (readSized(target.type, target.ctrlId, kActionReadNvram, 5, words, &record) != 0) return -1;
    uint8_t* page = record.data() + ITUtils::kPageRecordHead;
    const uint32_t pageBytes = 4 * words;
    // A page that counts phys but holds not even the first one's entry came back short by its
    // header (the entries beyond the page as read are not there to be written).
    const uint32_t firstEnd = pageBytes > 4 && page[4] != 0 ? kPhyEntriesAt + kPhyEntrySize : 5;
    if (pageBytes < firstEnd) {
        debugLog(1, "ITStCtPrCp: manufacturing page 5 holds %u bytes, its first phy needs %u", pageBytes, firstEnd);
        shortPage = 5;
        shortAction = kActionHeader;
        return -1;
    }

    std::vector<uint8_t> ioUnit1;
    if (portForm != 0) {
        int status =
            ITUtils::readPage(target.type, target.ctrlId, kPageExtended, kExtSasIoUnit, 1, kActionReadNvram, &ioUnit1);
        if (status != 0) {
            handleOuput(status, "Failed to get GetSasIoUnit1");
            return status;
        }
    }
    KeyValueQuery options(cmd->getKeyValueList());
    std::string address = hiLowForm != 0 ? optionText(options, TOKEN_SASADDHI).substr(0, 7) +
                                               optionText(options, TOKEN_SASADDLOW).substr(0, 9)
                                         : optionText(options, TOKEN_SASADD).substr(0, 16);
    uint32_t low = 0, high = 0;
    if (ConvertHex(address.c_str(), &low, &high) == 0) return handleOuput(-1, "Invalid SAS Address");

    const uint32_t phys = pageBytes > 4 ? page[4] : 0;
    uint32_t currentHigh = high;
    for (uint32_t j = 0; j < phys; ++j) {
        const uint32_t at = kPhyEntriesAt + kPhyEntrySize * j;
        // Entries beyond the page as read are not there to be written.
        if (at + kPhyEntrySize > pageBytes) break;
        uint8_t* entry = page + at;
        if (deviceNameForm != 0) {
            itbytes::wr32(entry, 8, low);
            itbytes::wr32(entry, 12, currentHigh);
        }
        if (portForm != 0) {
            const uint32_t portAt = kPortNumbersAt + kPortEntrySize * j;
            // Each phy's port number lies in its own entry of the page as read.
            if (portAt >= ioUnit1.size()) {
                handleOuput(-1, "Failed to get GetSasIoUnit1");
                return -1;
            }
            itbytes::wr32(entry, 0, low + ioUnit1[portAt]);
            itbytes::wr32(entry, 4, high);
            continue;
        }
        itbytes::wr32(entry, 0, low + j);
        itbytes::wr32(entry, 4, currentHigh);
        if (low + j == 0xFFFFFFFFu) currentHigh = (currentHigh & 0xF) == 0xF ? currentHigh & ~0xFu : currentHigh + 1;
    }
    int status = writePage(target.type, target.ctrlId, 5, words, &record);
    if (status != 0) return status;
    status = ITUtils::qxResetCtrl(target.type, target.ctrlId);
    if (status != 0) {
        handleOuput(status, "Reset Controller failed.");
        return -1;
    }
    debugLog(3, "Exiting ITStCtPrCp ::SetManufacturingPage5");
    return 0;
}

int ITStCtPrCp::setSasAddress(CpController* cpController, CmdObject* cmd, uint32_t) {
    KeyValueQuery options(cmd->getKeyValueList());
    portForm = options.count(TOKEN_METHODPORT) != 0 ? 1 : 0;
    deviceNameForm = options.count(TOKEN_DEVICENAME) != 0 ? 1 : 0;
    if (options.count(TOKEN_SASADDHI) != 0) hiLowForm = 1;
    std::string address = getSASaddress(cpController, cmd);
    if (hiLowForm != 0) {
        if (address.size() != 7) return handleConsoleText(-1, "Partial SAS Address should be 7 hex digits only\n");
        const std::string lowPart = optionText(options, TOKEN_SASADDLOW);
        if (!lowPart.empty()) address += lowPart.substr(0, 9);
    }
    if (address.size() != 16) return handleConsoleText(-1, "Invalid SAS Address \n");
    int status = SetManufacturingPage5(cpController, cmd);
    if (status != 0)
        return failProperty(ITUtils::targetOf(cpController).ctrlId, status, "SAS Address",
                            "Failed to programmed SAS Address ");
    json::Object row;
    buildPropertyRow(0, 0, "SAS Address", address, row);
    detailedStatusRows->append(row);
    return 0;
}

int ITStCtPrCp::setHostTraceBuffer(CmdObject* cmd, uint8_t type, uint32_t libCtrlId, json::Array* failures,
                                   std::string* description, bool* failed) {
    if (type == ctrltype::kIr3Library) return handleOuput(-1, "Un-supported Command");
    KeyValueQuery options(cmd->getKeyValueList());
    KeyValue* htb = options.get(TOKEN_HTB, 0);
    const bool off = htb != nullptr && htb->getIntValue() == TOKEN_OFF;
    int maximum = 0, minimum = 0, decrement = 0;
    if (!off) {
        KeyValue* kv = options.get(TOKEN_HTB_MAX, 0);
        maximum = kv != nullptr ? kv->getIntValue() : 0;
        kv = options.get(TOKEN_HTB_MIN, 0);
        minimum = kv != nullptr ? kv->getIntValue() : 0;
        kv = options.get(TOKEN_HTB_DEC_SIZE, 0);
        decrement = kv != nullptr ? kv->getIntValue() : 0;
        struct Check {
            bool bad;
            const char* property;
            const char* message;
        };
        const Check checks[] = {
            {maximum < 128 || maximum > 65535, "Host Trace Buffer maximum size",
             "valid range of Host trace buffer max size is 128<=val<=65535 KB"},
            {minimum < 0 || minimum > 65535, "Host Trace Buffer minimum size",
             "valid range of Host trace buffer min size is 0<=val<=65535 KB"},
            {minimum > maximum, "Host Trace Buffer minimum size",
             "Minimum trace buffer size is greater than maximum size"},
            {decrement < 0 || decrement > 255, "Host Trace Buffer decrement size",
             "valid range of Host trace buffer decrement size is 0<=val<=255 KB"},
        };
        for (const Check& c : checks) {
            if (!c.bad) continue;
            json::Object row;
            buildPropertyRow(static_cast<uint8_t>(libCtrlId), -1, c.property, c.message, row);
            failures->append(row);
            *failed = true;
            return -1;
        }
    }
    int status = ITUtils::SetHTBInfo(type, libCtrlId, static_cast<uint16_t>(maximum), static_cast<uint16_t>(minimum),
                                     static_cast<uint8_t>(decrement));
    if (status != 0) {
        if (cameBackShort(status) || (status == -1 && ITUtils::pageReadShort())) {
            // The library's underrun answers the NVRAM copy's read; a header request that gave the
            // page too short for the settings is the header's. Nothing was written: -1.
            *description = shortPageText(11, status == kPageUnderrun ? kActionReadNvram : kActionHeader);
            status = -1;
        } else if (status == -1) {
            *description = "man page 11 is not supported.";
        } else {
            const char* text = status > 0 && status <= 254
                                   ? cpaccess::firmwareStatusText(static_cast<unsigned>(status), isOemTerminology())
                                   : nullptr;
            *description = text != nullptr ? text : ITUtils::failedPageRead(getCurrentCtrlId());
            if (text == nullptr && !description->empty() && !ITUtils::pageWriteFailed()) status = -1;
        }
        json::Object row;
        buildPropertyRow(static_cast<uint8_t>(libCtrlId), status, "Host Trace Buffer parameters", "", row);
        detailedStatusRows->append(row);
        *failed = true;
        return status;
    }
    if (off) {
        *description =
            "Host Trace Buffer disabled successfully on this controller. Please reboot the system for the changes "
            "to take effect.";
        return 0;
    }
    const struct {
        const char* name;
        int value;
    } rows[] = {{"Host Trace Buffer Maximum Size", maximum},
                {"Host Trace Buffer Minimum Size", minimum},
                {"Host Trace Buffer Decrement Size", decrement}};
    for (const auto& r : rows) {
        char text[16];
        std::snprintf(text, sizeof(text), "%dKB", r.value);
        json::Object row;
        buildPropertyRow(0, 0, r.name, text, row);
        detailedStatusRows->append(row);
    }
    *description =
        "Host Trace Buffer parameters successfully programmed on this controller. Please reboot the system for the "
        "changes to take effect.";
    return 0;
}

int ITStCtPrCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITStCtPrCp::process");
    deviceNameForm = 0;
    hiLowForm = 0;
    shortPage = -1;
    shortAction = kActionHeader;
    std::string description;
    const ITTarget target = ITUtils::targetOf(cpController);
    KeyValueQuery options(cmd->getKeyValueList());
    json::Array failures;
    bool failed = false;
    int status = 0;
    json::Object row;
    if (options.count(TOKEN_ASSEMBLYNUMBER) != 0 || options.count(TOKEN_TRACERNUMBER) != 0) {
        const bool assembly = options.count(TOKEN_ASSEMBLYNUMBER) != 0;
        const char* name = assembly ? "Assembly Number" : "Tracer Number";
        status = SetManufacturingPage0(cpController, cmd, target.ctrlId);
        if (status != 0)
            return failProperty(
                target.ctrlId, status, name,
                assembly ? "Failed to programmed Assembly Number" : "Failed to programmed Tracer Number ");
        buildPropertyRow(0, 0, name, optionText(options, assembly ? TOKEN_ASSEMBLYNUMBER : TOKEN_TRACERNUMBER), row);
        detailedStatusRows->append(row);
    } else if (options.count(TOKEN_SBR) != 0) {
        uint8_t updated = 0;
        status = SetSbr(cpController, cmd, target.ctrlId, &updated);
        if (status != 0) return failProperty(target.ctrlId, status, "SBR", "Failed to update the SBR.");
        buildPropertyRow(
            0, 0, "SBR",
            updated != 0 ? "SBR has been updated.Please reset the adapter." : "SBR update is not required.", row);
        detailedStatusRows->append(row);
    } else if (options.count(TOKEN_SASADD) != 0 || options.count(TOKEN_SASADDHI) != 0) {
        status = setSasAddress(cpController, cmd, target.ctrlId);
        if (status != 0) return status;
    } else if (options.count(TOKEN_HTB) != 0) {
        status = setHostTraceBuffer(cmd, target.type, target.ctrlId, &failures, &description, &failed);
        if (status != 0 && !failed) return status;
    }
    if (failures.size() != 0) {
        *detailedStatusRows = failures;
    } else if (detailedStatusRows->size() != 0 && status == 0) {
        (*responseObject)["Controller Properties"] = *detailedStatusRows;
    }
    handleOuput(failed ? 1 : 0, description);
    debugLog(3, "Exiting ITStCtPrCp::process");
    return status;
}
