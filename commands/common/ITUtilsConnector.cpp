// Connector names of a drive's paths on an IT adapter: the connectors its port's phys or lanes are
// wired to, with the port's width, both paths joined.
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "access/Controller.h"
#include "commands/common/ITBytes.h"
#include "commands/common/ITUtils.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"

namespace {

using namespace itbytes;

const uint32_t kOpConnectors = 0x07030000;
const uint32_t kOpPhyConnections = 0x07010000;
const uint32_t kOpLaneConnections = 0x0C010000;
const uint32_t kMaxTableRecords = 24;
const uint32_t kMaxConnectors = 8;
const size_t kPathTextMax = 49;
const size_t kResultTextMax = 39;

// Ownership of the zeroed buffer passes to the caller only on status 0; on failure the caller's
// pointer is left alone.
int fetch(uint8_t type, uint32_t ctrlId, uint32_t opcode, uint32_t size, std::unique_ptr<uint8_t[]>* table) {
    std::unique_ptr<uint8_t[]> t(new uint8_t[size]());
    int status = ITUtils::sendPageRecord(type, ctrlId, opcode, QX_DIR_FROM_DEVICE, t.get(), size, 0);
    if (status != 0) return status;
    *table = std::move(t);
    return 0;
}

uint32_t recordCount(const uint8_t* table) {
    uint32_t n = rd32(table, 0);
    // A larger reported count is cut to 24, so a walk over 16-byte records from offset 8 ends by
    // byte 392.
    return n < kMaxTableRecords ? n : kMaxTableRecords;
}

// Adds a connector index to the list unless it is there; bounded by the list's room.
void addIndex(uint8_t* list, uint32_t* used, uint32_t limit, uint8_t index) {
    // 255 marks a free slot in the list, so it cannot be stored as an index.
    if (index == 255) return;
    uint32_t at = 0;
    while (at < limit && at < kMaxTableRecords && list[at] != index && list[at] != 255) ++at;
    // The scan may also have stopped at an equal index or at the limit, where nothing is added:
    // with limit 2 and a list of 0 and 1, index 3 is dropped.
    if (at < kMaxTableRecords && at < limit && list[at] == 255) {
        list[at] = index;
        ++*used;
    }
}

}  // namespace

int ITUtils::getConnectors(uint8_t type, uint32_t ctrlId, std::unique_ptr<uint8_t[]>* table) {
    debugLog(4, "ITUtils::getConnectors Entering");
    return fetch(type, ctrlId, kOpConnectors, kConnectorsSize, table);
}

int ITUtils::getSASPhyConnections(uint8_t type, uint32_t ctrlId, std::unique_ptr<uint8_t[]>* table) {
    return fetch(type, ctrlId, kOpPhyConnections, kPhyConnectionsSize, table);
}

int ITUtils::getPCIELaneConnections(uint8_t type, uint32_t ctrlId, std::unique_ptr<uint8_t[]>* table) {
    return fetch(type, ctrlId, kOpLaneConnections, kLaneConnectionsSize, table);
}

int ITUtils::getConnectorCount(uint8_t type, uint32_t ctrlId, uint32_t* count) {
    std::unique_ptr<uint8_t[]> table;
    int status = getConnectors(type, ctrlId, &table);
    if (status != 0) return status;
    *count = table[0];
    return 0;
}

// Fetches the whole connector table on each call. An index at or past the reported count, or past
// the eight names supported, gives -1; name is changed only on success.
int ITUtils::getConnectorNameStr(uint8_t type, uint32_t ctrlId, uint8_t index, std::string* name) {
    std::unique_ptr<uint8_t[]> table;
    int status = getConnectors(type, ctrlId, &table);
    if (status != 0) return status;
    const uint8_t count = table[0];
    if (index >= count || index >= kMaxConnectors) return -1;
    // Records of 20 bytes follow an 8-byte header, with the name 4 bytes in: index 2 has its name
    // at 52. A name may fill all 16 bytes without a closing zero, hence the bounded scan.
    const uint8_t* text = table.get() + 8 + 20 * index + 4;
    size_t n = 0;
    while (n < 16 && text[n] != 0) ++n;
    name->assign(reinterpret_cast<const char*>(text), n);
    return 0;
}

uint32_t ITUtils::getNVMeMaxWidth(uint8_t code) {
    static const uint32_t lanes[] = {0, 1, 2, 4, 8};
    return code < sizeof(lanes) / sizeof(lanes[0]) ? lanes[code] : 0;
}

// Takes the first run of digits as the number, so "C12 x4" gives 12. A name without digits gives
// -1 and a return of 1.
int ITUtils::splitConnectorName(const std::string& name, int* number) {
    size_t at = 0;
    while (at < name.size() && !std::isdigit(static_cast<unsigned char>(name[at]))) ++at;
    if (at == name.size()) {
        *number = -1;
        return 1;
    }
    long value = 0;
    // The bound is tested before another digit is added, so the value is 999999999 at most and
    // fits an int.
    while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])) && value < 100000000)
        value = value * 10 + (name[at++] - '0');
    *number = static_cast<int>(value);
    return 0;
}

// Orders by number rather than by text: "C10" and "C2" become "C2 & C10", and equal numbers keep
// the given order. If either has no number, an empty text yields the other alone, and two
// non-empty ones are ordered by strcmp.
int ITUtils::sortConnectorName(const std::string& name1, const std::string& name2, std::string* out) {
    int n1 = -1, n2 = -1;
    splitConnectorName(name1, &n1);
    splitConnectorName(name2, &n2);
    if (n1 != -1 && n2 != -1) {
        *out = n2 < n1 ? name2 + " & " + name1 : name1 + " & " + name2;
    } else if (name1.empty() || name2.empty()) {
        *out = name1.empty() ? name2 : name1;
    } else {
        *out = std::strcmp(name2.c_str(), name1.c_str()) < 0 ? name2 + " & " + name1 : name1 + " & " + name2;
    }
    return 0;
}

// Gathers the distinct connector indexes whose lanes or phys belong to the port, sorts them,
// appends their names to path and then the width, as in "C0 & C1 x8". Path should be empty on
// entry, since text already there is kept and joined.
int ITUtils::getConnectorName(uint8_t type, uint32_t ctrlId, const uint8_t* ctrlInfo, const uint8_t* pdInfo,
                              uint8_t port, std::string* path, uint8_t omitWidth) {
    debugLog(3, "ITUtils::getConnectorName Entering");
    std::unique_ptr<uint8_t[]> connectors;
    int status = getConnectors(type, ctrlId, &connectors);
    if (status != 0) return status;
    const uint32_t n = connectors[0];
    uint8_t list[kMaxTableRecords];
    std::memset(list, 255, sizeof(list));
    uint32_t used = 0;
    uint32_t width = 0;
    const bool pcie = pdInfo[401] == 5;
    std::unique_ptr<uint8_t[]> table;
    if (pcie) {
        // A failed lane read is not returned as an error: no connector is listed, but a width from
        // the drive record can still be appended.
        if (getPCIELaneConnections(type, ctrlId, &table) == 0) {
            for (uint32_t i = 0; i < recordCount(table.get()); ++i) {
                const uint8_t* lane = table.get() + 8 + 16 * i;
                // Bit 7 marks a record to use and bits 1 to 6 hold the port: 0x87 belongs to port
                // 3.
                if ((lane[13] & 0x80) == 0 || ((lane[13] >> 1) & 0x3F) != port) continue;
                ++width;
                addIndex(list, &used, n < 8 ? n : 8, lane[11]);
            }
        }
    } else {
        status = getSASPhyConnections(type, ctrlId, &table);
        if (status != 0) return status;
        for (uint32_t i = 0; i < recordCount(table.get()); ++i) {
            const uint8_t* phy = table.get() + 8 + 16 * i;
            const uint32_t word = rd32(phy, 12);
            // The same test on a 32-bit word: bit 17 for use, bits 11 to 16 for the port, so
            // 0x00021800 belongs to port 3.
            if (((word >> 17) & 1) == 0 || ((word >> 11) & 0x3F) != port) continue;
            ++width;
            addIndex(list, &used, n, phy[11]);
        }
    }
    for (uint32_t r = 0; used > 1 && r + 1 < used; ++r)
        for (uint32_t j = 0; j + 1 < used - r; ++j)
            if (list[j] > list[j + 1]) std::swap(list[j], list[j + 1]);
    for (uint32_t i = 0; i < used; ++i) {
        std::string name;
        if (getConnectorNameStr(type, ctrlId, list[i], &name) != 0) continue;
        if (path->empty())
            *path = name + " ";
        else if (path->compare(0, name.size(), name) != 0)
            *path += "& " + name + " ";
    }
    // With this controller bit the width comes from the drive's own code, whatever omitWidth says:
    // 0x30 gives code 3 and "x4". Code 0 adds no width.
    if (pcie && (ctrlInfo[2123] & 0x04) != 0) {
        const uint8_t code = pdInfo[406] >> 4;
        if (code != 0) *path += "x" + std::to_string(getNVMeMaxWidth(code));
    } else if (omitWidth != 1 && width != 0) {
        *path += "x" + std::to_string(width);
    }
    if (path->size() > kPathTextMax) path->resize(kPathTextMax);
    return 0;
}

int ITUtils::getPDConnectorName(Controller* controller, const uint8_t* ctrlInfo, const uint8_t* pdInfo,
                                std::string* out) {
    debugLog(3, "ITUtils::getPDConnectorName Entering");
    const ITTarget t = targetOf(controller);
    std::unique_ptr<EnclListEntry[]> enclosures;
    uint32_t count = 0;
    // An empty list must leave here, because the fallback below reads entry count - 1. The last
    // argument 0 keeps partner enclosures, so a drive can be matched to one of them.
    if (GetCLIEnclListFunc(t.type, t.ctrlId, &enclosures, &count, 0) != 0 || count == 0) return -1;
    // A drive whose enclosure is not listed is judged by the last listed one.
    const EnclListEntry* e = &enclosures[count - 1];
    for (uint32_t i = 0; i < count; ++i)
        if (enclosures[i].enclDeviceId == rd16(pdInfo, 256)) {
            e = &enclosures[i];
            break;
        }
    const bool connectorKnown = pdInfo[194] != 255 || pdInfo[195] != 255;
    const uint8_t omitWidth = e->enclType != 3 && e->enclSubtype != 5 && e->enclSubtype != 6 && connectorKnown ? 1 : 0;
    std::string name1, name2;
    bool path0 = false, path1 = false;
    uint8_t port0 = 0, port1 = 0;
    // The first controller bit takes precedence and gives each port a whole byte. Otherwise both
    // share one byte: 0x21 means port 1 on the first path and 2 on the second. With neither bit
    // set, out receives no name.
    if ((ctrlInfo[2027] & 0x04) != 0) {
        port0 = pdInfo[196];
        port1 = pdInfo[197];
    } else if ((ctrlInfo[1506] & 0x04) != 0) {
        port0 = pdInfo[166] & 0x0F;
        port1 = pdInfo[166] >> 4;
    }
    if ((ctrlInfo[2027] & 0x04) != 0 || (ctrlInfo[1506] & 0x04) != 0) {
        if (rd64(pdInfo, 200) != 0) {
            // If this lookup fails early the name stays empty but the path still counts;
            // sortConnectorName then gives the other name alone.
            getConnectorName(t.type, t.ctrlId, ctrlInfo, pdInfo, port0, &name1, omitWidth);
            path0 = true;
        }
        if (rd64(pdInfo, 208) != 0) {
            getConnectorName(t.type, t.ctrlId, ctrlInfo, pdInfo, port1, &name2, omitWidth);
            path1 = true;
        }
    }
    if (path0 && path1)
        sortConnectorName(name1, name2, out);
    else if (path0 || path1)
        *out = path0 ? name1 : name2;
    if (out->size() > kResultTextMax) out->resize(kResultTextMax);
    debugLog(4, "ITUtils::getPDConnectorName Drive deviceID=%d connName=%s", rd16(pdInfo, 0), out->c_str());
    return 0;
}
