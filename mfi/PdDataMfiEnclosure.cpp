// A drive's enclosure and connectors: position, connector index, name and location through the
// enclosure device, the "Port" text of the drive rows, and the WWN text.
#include <algorithm>
#include <cstring>
#include <vector>

#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/ExtEnclList.h"
#include "mfi/PdDataMfi.h"
#include "mfi/PdIdMfi.h"
#include "mfi/PdTexts.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

// Look-ups a drive forwards to its enclosure device go one level deep: an enclosure device
// never forwards again (a pair naming each other would not end otherwise).
int forwardDepth = 0;

// Raises the depth for the life of a scope, so that every way out of that scope lowers it again.
// The counter is shared by all drive objects, not kept per object: that is how the enclosure's
// object sees that a drive's object is already forwarding.
struct Forwarding {
    Forwarding() { ++forwardDepth; }
    ~Forwarding() { --forwardDepth; }
};

}  // namespace

std::string PdDataMfi::getPdWwn() {
    if (getVxPdInfo() != 0) return std::string();
    return pdWwnText(*info);
}

// The gate in front of the enclosure queries. Flag 1 skips the isPdInEnclosure test, other values
// need its answer to be 1. The adapter must then report enclosure enumeration as exactly 1.
// `adapter` is written only on success, so callers may use it only after a 0.
int32_t PdDataMfi::enclosureChecks(uint8_t flag, Adapter** adapter) {
    if (flag != 1 && isPdInEnclosure() != 1) return -1;
    RaidManager* rm = nullptr;
    Adapter* a = nullptr;
    if (getModel(&rm, &a) != 0) return -1;
    uint8_t enumSupported = 0;
    if (a->isEnclEnumSupported(&enumSupported) != 0 || enumSupported != 1) return -1;
    if (adapter != nullptr) *adapter = a;
    return 0;
}

// The connector index from the enclosure device's own path table, or the enclosure device's answer.
int32_t PdDataMfi::findConnectorIndex(uint8_t* index, uint8_t flag) {
    // An enclosure device is recognised by carrying its own id as its enclosure id. It answers
    // from its own record, at most two paths, because the connector table is read at entries 0 and
    // 1 only.
    if (info->enclDeviceId == info->deviceId) {
        uint8_t paths = info->pathCount < 2 ? info->pathCount : 2;
        for (uint8_t i = 0; i < paths; ++i) {
            // A set bit marks the path as passive, the sense the port table of the detail report
            // also gives it. With pathFlags 0x01, path 0 is passed over and path 1 supplies the
            // index.
            if ((info->pathFlags >> i) & 1) continue;
            if (info->connectorIndex[i] != 0xFF) {
                *index = info->connectorIndex[i];
                break;
            }
        }
        // Success even when no active path has a connector: `*index` then keeps the value it came
        // in with. Callers therefore preset it, mostly to 0xFF, and test for that value
        // afterwards.
        return 0;
    }
    if (forwardDepth != 0) return -1;
    RaidManager* rm = RaidManager::getInstance(getController());
    if (rm == nullptr) return -1;
    PhysicalDevice* enclosure = rm->getPd(info->enclDeviceId);
    if (enclosure == nullptr) return -1;
    // Must be alive before the call below, since the enclosure's object reads the depth to decide
    // whether it may forward in turn.
    Forwarding guard;
    return enclosure->getEnclosureConnectorIndex(index, flag) == 0 ? 0 : -1;
}

int32_t PdDataMfi::getEnclosureConnectorIndex(uint8_t* out, uint8_t flag) {
    if (enclosureChecks(flag, nullptr) != 0) return -1;
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    // The caller's own value is the starting index, so it comes back unchanged if the enclosure
    // has no usable path. With a null `out` the look-up still runs and its result only reaches the
    // log.
    uint8_t index = out != nullptr ? *out : 0xFF;
    if (findConnectorIndex(&index, flag) != 0) return -1;
    if (out != nullptr) *out = index;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getEnclosureConnectorIndex) encID=%d pos=%d", info->deviceId,
             info->enclDeviceId, index);
    return 0;
}

int32_t PdDataMfi::getEnclosurePosition(uint8_t* out, uint8_t flag) {
    if (enclosureChecks(flag, nullptr) != 0) return -1;
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getEnclosurePosition) encID=%d pos=%d", info->deviceId,
             info->enclDeviceId, info->enclPosition);
    // The position belongs to the enclosure device's record. A plain drive logs its own field but
    // hands out the enclosure's answer.
    if (info->enclDeviceId == info->deviceId) {
        if (out != nullptr) *out = info->enclPosition;
        return 0;
    }
    if (forwardDepth != 0) return -1;
    RaidManager* rm = RaidManager::getInstance(getController());
    PhysicalDevice* enclosure = rm != nullptr ? rm->getPd(info->enclDeviceId) : nullptr;
    if (enclosure == nullptr) return -1;
    Forwarding guard;
    return enclosure->getEnclosurePosition(out, flag) == 0 ? 0 : -1;
}

int32_t PdDataMfi::getEnclosureConnectorName(std::string* out, uint8_t flag) {
    Adapter* adapter = nullptr;
    if (enclosureChecks(flag, &adapter) != 0) return -1;
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    uint8_t index = 0xFF;
    if (findConnectorIndex(&index, flag) != 0) return -1;
    // No active path named a connector. With partner support the drive's own table is tried, entry
    // 0 before entry 1, passive or not; otherwise connector 0 is taken. With connectorIndex {0xFF,
    // 2} and partner support the name of connector 2 is used.
    if (index == 0xFF) {
        uint8_t partner = 0;
        if (adapter->isEnclPartnerDevIdSupported(&partner) != 0) return -1;
        if (partner != 0)
            index = info->connectorIndex[0] != 0xFF ? info->connectorIndex[0]
                                                    : (info->connectorIndex[1] != 0xFF ? info->connectorIndex[1] : 0);
        else
            index = 0;
    }
    std::string name;
    if (adapter->getConnectorName(index, &name) != 0) return -1;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getEnclosureConnectorName) connName=%s", info->deviceId, name.c_str());
    if (out != nullptr) *out = name;
    return 0;
}

int32_t PdDataMfi::getEnclosureConnectorLocation(uint8_t* out) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::getEnclosureConnectorLocation) ", logId());
    Adapter* adapter = nullptr;
    if (enclosureChecks(0, &adapter) != 0) return -1;
    if (getVxPdInfo() != 0) return -1;
    uint8_t index = 0xFF;
    // Unlike in getEnclosureConnectorName, a failed look-up does not end the query: the adapter is
    // asked with 0xFF and its status decides.
    if (findConnectorIndex(&index, 0) != 0) index = 0xFF;
    return adapter->getConnectorLocation(index, out) == 0 ? 0 : -1;
}

// Answers 0 only when the record cannot be loaded, when the enclosure id is 0xFFFF, or when the
// enclosure's connector index is proved out of range. Each step that fails on the way leaves the
// answer at 1, because the drive does name an enclosure.
int32_t PdDataMfi::isPdInEnclosure() {
    if (getVxPdInfo() != 0) return 0;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::isPdInEnclosure) value=%d", info->deviceId, info->enclDeviceId);
    if (info->enclDeviceId == 0xFFFF) return 0;
    if (info->enclDeviceId == info->deviceId) return 1;
    // Reached while another object is forwarding. Stopping here keeps two devices that name each
    // other from asking in circles.
    if (forwardDepth != 0) return 1;
    RaidManager* rm = nullptr;
    Adapter* adapter = nullptr;
    if (getModel(&rm, &adapter) != 0) return 1;
    uint8_t enumSupported = 0;
    if (adapter->isEnclEnumSupported(&enumSupported) != 0 || enumSupported != 1) return 1;
    PhysicalDevice* enclosure = rm->getPd(info->enclDeviceId);
    if (enclosure == nullptr) return 1;
    uint8_t index = 0xFF;
    {
        Forwarding guard;
        if (enclosure->getEnclosureConnectorIndex(&index, 0) != 0) return 1;
    }
    uint8_t connectors = 0;
    if (adapter->getConnectorCount(&connectors) != 0) return 1;
    // An index still at 0xFF can never be below an 8-bit count, so an enclosure without an active
    // connector gives 0. With two connectors, index 1 gives 1 and index 2 gives 0.
    return index < connectors ? 1 : 0;
}

// ---- connector names of the drive rows ----

int32_t PdDataMfi::getConnectorName(uint8_t port, std::string* text, uint8_t noWidth) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::getConnectorName) value=0x%02X intf=%d", logId(), port,
             info != nullptr ? info->deviceInterfaceType : 0);
    // The record is only tested here, not loaded: the caller must have had a successful
    // getVxPdInfo before. Names are appended to `text`, so it should come in empty.
    if (info == nullptr || text == nullptr) return -1;
    Adapter* adapter = nullptr;
    int32_t status = getModel(nullptr, &adapter);
    if (status != 0) return status;
    uint8_t count = 0;
    status = adapter->getConnectorCount(&count);
    if (status != 0) return status;
    const size_t kSlots = 24;
    std::vector<uint8_t> indexes;
    // Keeps each connector once and stops at 23. The width is counted apart from this, so four
    // lanes on one connector give one name and "x4".
    auto offer = [&](uint8_t index) {
        if (indexes.size() >= kSlots - 1) return;
        if (std::find(indexes.begin(), indexes.end(), index) == indexes.end()) indexes.push_back(index);
    };
    uint32_t width = 0;
    if (info->deviceInterfaceType == kPdIfNvme) {
        uint8_t lanes[392] = {};
        if (adapter->getAllLaneConnectionInfo(lanes) == 0) {
            // The reply is an 8-byte head, starting with a little-endian entry count, and 16-byte
            // entries. The cap of 24 matches the buffer: 8 + 24 * 16 = 392.
            uint32_t entries = lanes[0] | (lanes[1] << 8) | (lanes[2] << 16) | (static_cast<uint32_t>(lanes[3]) << 24);
            if (entries > 24) entries = 24;
            for (uint32_t i = 0; i < entries; ++i) {
                const uint8_t* e = lanes + 8 + 16 * i;
                // Bit 7 of byte 13 must be set, and bits 1 to 6 hold the port. 0x86 therefore
                // matches port 3: 0x86 >> 1 is 0x43, and masked with 0x3F it is 3.
                if ((e[13] & 0x80) == 0 || ((e[13] >> 1) & 0x3F) != port) continue;
                ++width;
                offer(e[11]);
            }
        }
    } else {
        uint32_t phys = 0;
        status = adapter->getPhyCount(&phys);
        if (status != 0) return status;
        for (uint32_t phy = 0; phy < phys && phy < 256; ++phy) {
            uint32_t portNumber = 0, valid = 0;
            uint8_t connector = 0xFF;
            uint8_t p = static_cast<uint8_t>(phy);
            // A phy that fails one of its queries is left out of both width and names, and the
            // others still count. The loop stops at 256 because the queries take an 8-bit phy
            // number.
            if (adapter->getSASPortNumber(p, &portNumber) != 0 || adapter->getSASPortNumberValid(p, &valid) != 0 ||
                adapter->getConnectorIndex(p, &connector) != 0)
                continue;
            if (valid == 0 || portNumber != port) continue;
            ++width;
            offer(connector);
        }
    }
    (void)count;
    // Sorted so that the text does not depend on the order in which phys or lanes were met.
    std::sort(indexes.begin(), indexes.end());
    for (uint8_t index : indexes) {
        std::string name;
        if (adapter->getConnectorName(index, &name) != 0) continue;
        debugLog(4, "Drive deviceID=%d (PdDataMfi::getConnectorName) index=%d name=%s", logId(), index, name.c_str());
        // Connectors "C0" and "C1" give "C0 & C1 ", the closing blank parting the names from the
        // width. A name the text already begins with is not added again.
        if (text->empty())
            *text = name + " ";
        else if (text->compare(0, name.size(), name) != 0)
            *text += "& " + name + " ";
    }
    char suffix[16];
    // With NVMe width support the high half of nvmeLaneWidth decides alone: 0x30 is code 3 and
    // gives "x4", code 0 gives no suffix, and neither noWidth nor the counted width matters.
    if (info->deviceInterfaceType == kPdIfNvme && adapter->isNvmeWidthsSupported() > 0) {
        uint8_t code = info->nvmeLaneWidth >> 4;
        if (code != 0) {
            std::snprintf(suffix, sizeof(suffix), "x%d", getNVMeMaxWidth(code));
            *text += suffix;
        }
    } else if (noWidth != 1 && width != 0) {
        std::snprintf(suffix, sizeof(suffix), "x%u", width);
        *text += suffix;
    }
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getConnectorName) ret with connname=%s", logId(), text->c_str());
    return 0;
}

int32_t PdDataMfi::getPDConnectorName(std::string* out) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::getPDConnectorName) ", logId());
    // Every outcome of this method is 0. On failure `out` keeps its content, so callers pass an
    // empty string and read an empty result as no name.
    if (out == nullptr || getVxPdInfo() != 0) return 0;
    Adapter* adapter = nullptr;
    if (getModel(nullptr, &adapter) != 0) return 0;
    uint8_t noWidth = 0;
    ExtEnclList* list = ExtEnclList::getInstance(getController());
    if (list->extractCompleteEnclosureList(getController()) == 0) {
        for (uint8_t i = 0; i < list->getCompleteCount(); ++i) {
            const uint8_t* entry = nullptr;
            list->getCompleteEnclEntry(i, &entry);
            uint16_t id = static_cast<uint16_t>(entry[0] | (entry[1] << 8));
            if (id != info->enclDeviceId) continue;
            // Only the first entry with the drive's enclosure id is looked at. The width is
            // dropped if its bytes 11 and 15 allow it and the drive has at least one connector
            // index of its own; without a matching entry it stays.
            noWidth = entry[11] != 3 && entry[15] != 5 && entry[15] != 6 &&
                              (info->connectorIndex[0] != 0xFF || info->connectorIndex[1] != 0xFF)
                          ? 1
                          : 0;
            break;
        }
    }
    uint8_t more16 = 0, more8 = 0;
    bool over16 = adapter->moreThan16Phys(&more16) == 0 && more16 != 0;
    bool over8 = adapter->moreThan8Phys(&more8) == 0 && more8 != 0;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getPDConnectorName) ctrlHasMoreThan16Phys=%d ctrlHasMoreThan8Phys=%d ",
             info->deviceId, over16, over8);
    std::string first, second;
    bool named0 = false, named1 = false;
    if (over16 || over8) {
        // Above 16 phys each path has its own port byte. Between the limits both share one byte,
        // low half for path 0: 0x21 gives ports 1 and 2. An adapter over neither limit yields no
        // names, and `out` is left as it was.
        uint8_t port0 = over16 ? info->connectedPortNumber[0] : (info->connectedPorts & 0x0F);
        uint8_t port1 = over16 ? info->connectedPortNumber[1] : (info->connectedPorts >> 4);
        // A zero SAS address means the path is not connected, so its port number is not used.
        if (info->sasAddr[0] != 0) {
            getConnectorName(port0, &first, noWidth);
            named0 = true;
        }
        if (info->sasAddr[1] != 0) {
            getConnectorName(port1, &second, noWidth);
            named1 = true;
        }
    }
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getPDConnectorName) path0=%d, path1=%d name1=%s, name2=%s",
             info->deviceId, named0, named1, first.c_str(), second.c_str());
    if (named0 && named1)
        *out = sortConName(first, second);
    else if (named0)
        *out = first;
    else if (named1)
        *out = second;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getPDConnectorName) connName=%s", info->deviceId, out->c_str());
    return 0;
}
