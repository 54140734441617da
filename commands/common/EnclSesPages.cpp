// SES diagnostic pages of an enclosure services device: the page reader, the configuration
// page's type headers, element offsets in the status page, the two status records and the
// connector names of the element descriptor page. Every offset taken from a page is checked
// against the bytes read; what lies beyond them counts as absent.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "access/Controller.h"
#include "access/DcdbMfiDpParams.h"
#include "commands/common/EnclTable.h"
#include "dispatch/CpController.h"
#include "log/DebugLog.h"

namespace {

const uint8_t kFramePdScsi = 4;
const uint8_t kDirFromDevice = 2;
const uint16_t kConfigLength = 1008;
const uint16_t kPageLength = 2048;
const uint8_t kSasConnector = 0x19;
const size_t kNameMax = 63;
const size_t kPortTextMax = 99;

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t rd32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
void wr32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof(v)); }

std::string receiveFailed(const char* prefix, int page, uint16_t device, int status) {
    char text[160];
    snprintf(text, sizeof(text), "%sReceive Diagnostic for page code %d failed!!! Encl Dev Id %d, rval 0x%X\n", prefix,
             page, device, static_cast<unsigned>(status));
    return text;
}

// Copies the 4-byte status element at `offset` of page 02h into element `index` of the record.
void putElement(uint8_t* record, size_t elementsAt, size_t index, const uint8_t* page, uint16_t offset) {
    uint8_t* e = record + elementsAt + index * encl_status::kElementSize;
    std::memcpy(e, page + offset, 4);
    wr32(e + 4, page[offset] & 0x0F);
}

// The element offset when its 4 bytes lie within the page read, else 0.
uint16_t elementAt(const EnclConfigPage& config, uint8_t type, size_t index) {
    if (index > 0xFF) return 0;
    uint16_t offset = EnclTable::SESEnclGetElemOffset(config, type, static_cast<uint8_t>(index));
    return offset != 0 && offset + 4u <= kPageLength ? offset : 0;
}

}  // namespace

int EnclTable::GetEnclosurePages(uint16_t enclDeviceId, uint8_t pageCode, uint16_t length, uint8_t* dest,
                                 CpController* controller) {
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[length == 0 ? 1 : length]());
    if (!data) return handleOuput(-1, "Memory allocation Failed.");
    // The target id of the pass-through frame is 8-bit: a larger id would reach another device.
    if (enclDeviceId > 0xFF) {
        debugLog(3, "ShowEncInfoCp::GetEnclosurePages device id %d out of the target-id range", enclDeviceId);
        return -1;
    }
    Controller* c = controller != nullptr ? controller->getController() : nullptr;
    if (c == nullptr) return handleOuput(-1, "Memory allocation failed");
    uint8_t cdb[10] = {0x1C,
                       static_cast<uint8_t>(pageCode != 0 ? 0x01 : 0x00),
                       pageCode,
                       static_cast<uint8_t>(length >> 8),
                       static_cast<uint8_t>(length & 0xFF),
                       0x00};
    uint8_t sense[32] = {};
    DcdbMfiDpParams params(kFramePdScsi, static_cast<uint8_t>(enclDeviceId), 0, 6, cdb, length, data.get(),
                           kDirFromDevice, sizeof(sense), sense);
    int status = c->execute(params);
    if (status == 0) std::memcpy(dest, data.get(), length);
    return status;
}

int EnclTable::FireEnclConfig(uint16_t enclDeviceId, EnclConfigPage& config, CpController* controller) {
    std::memset(&config, 0, sizeof(config));
    int status = GetEnclosurePages(enclDeviceId, 0x01, kConfigLength, config.page, controller);
    if (status != 0) {
        handleConsoleText(-1, receiveFailed("", 1, enclDeviceId, status));
        return status;
    }
    config.vendorInfoLength = static_cast<int32_t>(config.page[11]) - 36;
    uint32_t pageBytes = 4u + be16(config.page + 2);
    config.bytesRead = std::min<uint32_t>(pageBytes, kConfigLength);
    return 0;
}

std::vector<SesTypeHeader> EnclTable::typeHeaders(const EnclConfigPage& config) {
    std::vector<SesTypeHeader> headers;
    if (config.page[0] != 0x01 || config.vendorInfoLength < 0) return headers;
    const size_t end = std::min<size_t>(config.bytesRead, kConfigLength);
    for (size_t i = 0; i < config.page[10]; ++i) {
        size_t at = 48 + static_cast<size_t>(config.vendorInfoLength) + 4 * i;
        if (at + 4 > end) break;
        headers.push_back({config.page[at], config.page[at + 1]});
    }
    return headers;
}

uint16_t EnclTable::SESEnclGetElemOffset(const EnclConfigPage& config, uint8_t elementType, uint8_t elementIndex) {
    uint32_t elements = 0, headers = 0;
    for (const SesTypeHeader& h : typeHeaders(config)) {
        if (h.type == elementType) {
            uint32_t offset = 4 * (elements + headers + elementIndex + 3);
            return offset > 0xFFFF ? 0 : static_cast<uint16_t>(offset);
        }
        elements += h.count;
        ++headers;
    }
    return 0;
}

int EnclTable::GetEnclStatusFunc(uint16_t enclDeviceId, uint32_t available, uint8_t* record, CpController* controller) {
    namespace s = encl_status;
    EnclConfigPage config;
    int status = FireEnclConfig(enclDeviceId, config, controller);
    if (status != 0) {
        handleConsoleText(-1, receiveFailed("GetEnclStatusFunc: ", 1, enclDeviceId, status));
        return status;
    }
    bool deviceSlots = false, arraySlots = false;
    for (const SesTypeHeader& h : typeHeaders(config)) {
        size_t at = 0;
        switch (h.type) {
            case 0x01:
                deviceSlots = true;
                at = s::kSlots;
                break;
            case 0x17:
                arraySlots = true;
                at = s::kSlots;
                break;
            case 0x02:
                at = s::kPowerSupplies;
                break;
            case 0x03:
                at = s::kFans;
                break;
            case 0x04:
                at = s::kTempSensors;
                break;
            case 0x06:
                at = s::kAlarms;
                break;
            case 0x07:
                at = s::kSims;
                break;
            default:
                continue;
        }
        wr32(record + at, h.count);
    }
    if (deviceSlots && arraySlots)
        debugLog(3,
                 "GetEnclStatusFunc: Both Array Device and Device Elements were found!! One will override the other "
                 "depending upon occurrence in config struct");
    uint32_t elements = 0;
    for (size_t at = s::kSlots; at <= s::kSims; at += 4) elements += rd32(record + at);
    uint32_t size = 28 + 8 * elements;
    wr32(record + s::kSize, size);
    if (size > available) return 0;
    std::unique_ptr<uint8_t[]> page(new (std::nothrow) uint8_t[kPageLength]());
    if (!page) return -1;
    status = GetEnclosurePages(enclDeviceId, 0x02, kPageLength, page.get(), controller);
    if (status != 0) {
        handleConsoleText(-1, receiveFailed("GetEnclStatusFunc: ", 2, enclDeviceId, status));
        return status;
    }
    return FillEnclStatus(config, record, page.get());
}

int EnclTable::GetEnclStatusExFunc(uint16_t enclDeviceId, uint32_t available, uint8_t* record, CpController* controller,
                                   EnclConfigPage* configOut) {
    namespace s = encl_status;
    std::unique_ptr<EnclConfigPage> config(new (std::nothrow) EnclConfigPage);
    if (!config) return -1;
    int status = FireEnclConfig(enclDeviceId, *config, controller);
    if (status != 0) {
        handleConsoleText(-1, receiveFailed("", 1, enclDeviceId, status));
        return status;
    }
    if (configOut != nullptr) *configOut = *config;
    for (const SesTypeHeader& h : typeHeaders(*config))
        if (h.type >= 0x01 && h.type <= 0x19) record[s::kExCounts + h.type - 1] = h.count;
    uint32_t elements = 0;
    for (size_t t = 0; t < 25; ++t) elements += record[s::kExCounts + t];
    uint32_t size = 132 + 8 * elements;
    wr32(record + s::kSize, size);
    if (size > available) return 0;
    std::unique_ptr<uint8_t[]> page(new (std::nothrow) uint8_t[kPageLength]());
    if (!page) return handleConsoleText(-1, "GetEnclExStatusFunc : Memory Allocation failed\n");
    status = GetEnclosurePages(enclDeviceId, 0x02, kPageLength, page.get(), controller);
    if (status != 0) {
        handleConsoleText(-1, receiveFailed("", 2, enclDeviceId, status));
        return status;
    }
    return FillEnclStatusEx(*config, record, page.get());
}

int EnclTable::FillEnclStatus(const EnclConfigPage& config, uint8_t* record, const uint8_t* page) {
    namespace s = encl_status;
    const uint32_t slots = rd32(record + s::kSlots), ps = rd32(record + s::kPowerSupplies),
                   fans = rd32(record + s::kFans), temps = rd32(record + s::kTempSensors),
                   alarms = rd32(record + s::kAlarms), sims = rd32(record + s::kSims);
    const struct {
        uint8_t type;
        uint32_t count;
        uint32_t first;
    } kinds[] = {{0x02, ps, slots},
                 {0x03, fans, slots + ps},
                 {0x04, temps, slots + ps + fans},
                 {0x06, alarms, slots + ps + fans + temps},
                 {0x07, sims, slots + ps + fans + temps + alarms},
                 {0x17, slots, 0},
                 {0x01, slots, 0}};
    for (const auto& k : kinds)
        for (uint32_t i = 0; i < k.count; ++i) {
            uint16_t offset = elementAt(config, k.type, i);
            if (offset == 0) break;
            putElement(record, s::kElements, k.first + i, page, offset);
        }
    return 0;
}

int EnclTable::FillEnclStatusEx(const EnclConfigPage& config, uint8_t* record, const uint8_t* page) {
    namespace s = encl_status;
    const uint8_t* counts = record + s::kExCounts;
    auto before = [&](uint8_t type) {
        uint32_t n = 0;
        for (uint8_t t = 1; t < type; ++t) n += counts[t - 1];
        return n;
    };
    const struct {
        uint8_t type;
        const char* report;
    } kinds[] = {{0x02, "FillEnclStatus: SESEnclGetElemOffset returned 0 for PowerSupply %d!!!\n"},
                 {0x03, "FillEnclStatus: SESEnclGetElemOffset returned 0 for Cooling fans %d!!!\n"},
                 {0x04, "FillEnclStatus: SESEnclGetElemOffset returned 0 for temp sensor %d!!!\n"},
                 {0x12, nullptr},
                 {0x0E, nullptr},
                 {0x05, "FillEnclStatus: SESEnclGetElemOffset returned 0 for Door Status %d!!!\n"},
                 {0x06, nullptr},
                 {0x07, nullptr},
                 {0x08, nullptr},
                 {0x19, nullptr}};
    for (const auto& k : kinds) {
        const uint32_t first = before(k.type);
        for (uint32_t i = 0; i < counts[k.type - 1]; ++i) {
            uint16_t offset = elementAt(config, k.type, i);
            if (offset == 0) {
                if (k.report != nullptr && SESEnclGetElemOffset(config, k.type, static_cast<uint8_t>(i)) == 0) {
                    char text[120];
                    snprintf(text, sizeof(text), k.report, static_cast<int>(i));
                    handleOuput(-1, text);
                }
                break;
            }
            putElement(record, s::kExElements, first + i, page, offset);
        }
    }
    return 0;
}

std::vector<std::string> EnclTable::connectorNames(const EnclConfigPage& config, const uint8_t* page, size_t bytes) {
    std::vector<std::string> names;
    const size_t end = std::min<size_t>(bytes, 4u + be16(page + 2));
    size_t at = 8;
    for (const SesTypeHeader& h : typeHeaders(config)) {
        // The overall descriptor, then one per possible element.
        for (size_t k = 0; k <= h.count; ++k) {
            if (at + 4 > end) return names;
            size_t length = be16(page + at + 2);
            if (h.type == kSasConnector && k > 0 && length != 0) {
                size_t take = std::min(length, end - (at + 4));
                const char* text = reinterpret_cast<const char*>(page + at + 4);
                names.push_back(std::string(text, strnlen(text, std::min(take, kNameMax))));
            }
            at += 4 + length;
        }
    }
    return names;
}

int EnclTable::getEnclosurePortName(uint8_t ctrl, uint16_t enclDeviceId, std::string& out, CpController* controller) {
    debugLog(3, "ctrlId: %d, enclDeviceId: %d", ctrl, enclDeviceId);
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[encl_status::kBufferSize]());
    std::unique_ptr<EnclConfigPage> config(new (std::nothrow) EnclConfigPage);
    if (!record || !config) {
        debugLog(3, "Memory allocation Failed.");
        return -1;
    }
    std::memset(config.get(), 0, sizeof(EnclConfigPage));
    if (GetEnclStatusExFunc(enclDeviceId, encl_status::kBufferSize, record.get(), controller, config.get()) != 0) {
        debugLog(3, "Failed to get Enclosure status Information");
        return -1;
    }
    debugLog(3, "ArrayDeviceCount = %d, sasConnectorCount: %d", record[28], record[30]);
    std::unique_ptr<uint8_t[]> page(new (std::nothrow) uint8_t[kPageLength]());
    if (!page) {
        debugLog(3, "Memory allocation Failed.");
        return -1;
    }
    int status = GetEnclosurePages(enclDeviceId, 0x07, kPageLength, page.get(), controller);
    if (status != 0) {
        debugLog(3, "Receive Diagnostic for page code %d failed!!! Encl Dev Id %d, retValue 0x%X\n", 7, enclDeviceId,
                 static_cast<unsigned>(status));
        return status;
    }
    std::vector<std::string> names = connectorNames(*config, page.get(), kPageLength);
    std::vector<std::string> collapsed;
    std::string current = names.empty() ? std::string() : names.front();
    for (const std::string& name : names)
        if (name != current) {
            collapsed.push_back(current);
            current = name;
        }
    collapsed.push_back(current);
    std::string joined;
    for (size_t i = 0; i < collapsed.size(); ++i) joined += (i == 0 ? "" : " & ") + collapsed[i];
    if (joined.size() > kPortTextMax) joined.resize(kPortTextMax);
    debugLog(3, "portnameStr %s", joined.c_str());
    out = joined;
    debugLog(3, "Exiting ShowEncInfoCp::getEnclosurePortName retValue 0x%X\n", 0);
    return 0;
}
