// The enclosure lists, filled from the firmware's classic or extended enclosure list.
#include "mfi/ExtEnclList.h"

#include <cstring>
#include <memory>

#include "firmware/Enclosure.h"
#include "firmware/PdInfo.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"

namespace {

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

SourceEntries classicEntries(const uint8_t* list) {
    SourceEntries e;
    uint32_t count = u32(list);
    if (count > ExtEnclList::kClassicCapacity) count = ExtEnclList::kClassicCapacity;
    for (uint32_t i = 0; i < count; ++i) {
        e.at.push_back(list + 8 + i * ExtEnclList::kClassicEntrySize);
        e.size.push_back(ExtEnclList::kClassicEntrySize);
    }
    return e;
}

// Each entry leads to the next by its own length; one that leaves the data ends the walk.
SourceEntries extendedEntries(const uint8_t* list) {
    SourceEntries e;
    uint64_t end = 8 + static_cast<uint64_t>(u32(list));
    uint32_t count = u32(list + 4);
    uint64_t at = 8;
    for (uint32_t i = 0; i < count && i < 255; ++i) {
        if (at + 4 > end) break;
        uint32_t length = u32(list + at);
        if (length < 32 || at + length > end) break;
        e.at.push_back(list + at);
        e.size.push_back(length);
        at += length;
    }
    return e;
}

int32_t adapterOf(Controller* controller, RaidManager** rm, Adapter** adapter) {
    *rm = RaidManager::getInstance(controller);
    if (*rm == nullptr) return -1;
    if ((*rm)->getAdapter(adapter) != 0 || *adapter == nullptr) return -2;
    return 0;
}

// The partner pass: of two entries naming each other, the one with the smaller connector index
// (source byte `connectorAt`; then the smaller device id) stays, the other is marked 0xFFFF.
int32_t foldPartners(RaidManager* rm, const SourceEntries& e, size_t connectorAt, bool keepAll,
                     std::vector<uint16_t>* ids, bool isExtended) {
    std::vector<uint16_t>& id = *ids;
    for (size_t i = 0; i < e.at.size(); ++i) {
        if (id[i] == 0xFFFF) {
            debugLog(3, "Continuing.. ");
            continue;
        }
        if (isExtended)
            debugLog(3, "extractExtEnclosureList processing eDevID=%d connIdx=%d pos=%d", id[i], e.at[i][20],
                     e.at[i][19]);
        _VX_PD_INFO record;
        int32_t status = rm->getEnclPDInfo(id[i], &record);
        if (status != 0) return status;
        uint16_t partner = record.enclPartnerDeviceId;
        if (keepAll || partner == 0xFFFF) continue;
        for (size_t j = i + 1; j < e.at.size(); ++j) {
            if (id[j] != partner) continue;
            uint8_t ci = e.at[i][connectorAt], cj = e.at[j][connectorAt];
            bool keepI = ci != cj ? ci < cj : id[i] < id[j];
            id[keepI ? j : i] = 0xFFFF;
            break;
        }
    }
    return 0;
}

}  // namespace

ExtEnclList* ExtEnclList::getInstance(Controller* controller) {
    static std::unique_ptr<ExtEnclList> instance(new ExtEnclList(controller));
    return instance.get();
}

void ExtEnclList::mapClassic(const uint8_t* s, uint8_t* entry) {
    std::memset(entry, 0, kEntrySize);
    put16(entry, u16(s));
    put16(entry + 2, s[3]);
    for (int i = 0; i < 9; ++i) entry[5 + i] = s[4 + i];
    entry[14] = s[13];
    put16(entry + 18, s[15]);
}

void ExtEnclList::mapExtended(const uint8_t* s, uint32_t size, uint8_t* entry) {
    std::memset(entry, 0, kEntrySize);
    if (size < 30) return;
    put16(entry, u16(s + 6));
    put16(entry + 2, u16(s + 8));
    for (int i = 0; i < 11; ++i) entry[5 + i] = s[11 + i];
    put16(entry + 18, u16(s + 28));
}

int32_t ExtEnclList::extractCompleteEnclosureList(Controller* controller) {
    RaidManager* rm = nullptr;
    Adapter* adapter = nullptr;
    if (adapterOf(controller, &rm, &adapter) != 0) return -1;
    extended = adapter->isSupportEnclExt() > 0 ? 1 : 0;
    if (extended) return extendedCompleteList(controller);
    std::unique_ptr<uint8_t[]> source(new uint8_t[kClassicListSize]());
    rm->getEnclListInfo(source.get());
    SourceEntries e = classicEntries(source.get());
    completeCount = static_cast<uint8_t>(e.at.size());
    complete.assign(static_cast<size_t>(completeCount + 1) * kEntrySize, 0);
    for (size_t i = 0; i < e.at.size(); ++i) mapClassic(e.at[i], complete.data() + i * kEntrySize);
    return 0;
}

int32_t ExtEnclList::extendedCompleteList(Controller* controller) {
    RaidManager* rm = RaidManager::getInstance(controller);
    if (rm == nullptr) return -1;
    uint8_t* raw = nullptr;
    int32_t status = rm->getVxExtEnclList(&raw);
    std::unique_ptr<uint8_t[]> source(raw);
    debugLog(3, "ExtEnclList::ExtEnclosureCompleteList getVxExtEnclList retCode:%d", status);
    if (status != 0) return status;
    if (raw == nullptr) return -1;
    SourceEntries e = extendedEntries(raw);
    completeCount = static_cast<uint8_t>(e.at.size());
    complete.assign(static_cast<size_t>(completeCount) * kEntrySize + kEntrySize, 0);
    for (size_t i = 0; i < e.at.size(); ++i) mapExtended(e.at[i], e.size[i], complete.data() + i * kEntrySize);
    return 0;
}

int32_t ExtEnclList::extractEnclosureList(Controller* controller, uint8_t keepBoth) {
    debugLog(3, "Entering ExtEnclList::extractEnclosureList");
    RaidManager* rm = nullptr;
    Adapter* adapter = nullptr;
    int32_t found = adapterOf(controller, &rm, &adapter);
    if (found == -1) {
        debugLog(3, "Exiting ExtEnclList::extractEnclosureList as rmPtr is NULL");
        return -1;
    }
    if (found != 0) {
        debugLog(3, "Exiting ExtEnclList::extractEnclosureList as getAdapter is not successful");
        return -1;
    }
    uint8_t partnerSupported = 0;
    if (adapter->isEnclPartnerDevIdSupported(&partnerSupported) != 0) {
        debugLog(3, "Exiting ExtEnclList::extractEnclosureList as isEnclPartnerDevIdSupported is not successful");
        return -1;
    }
    extended = adapter->isSupportEnclExt() > 0 ? 1 : 0;
    if (extended) {
        int32_t status = extractExtEnclosureList(controller, keepBoth);
        if (status != 0)
            debugLog(3, "Exiting ExtEnclList::extractEnclosureList as extractExtEnclosureList is not successful");
        return status;
    }
    std::unique_ptr<uint8_t[]> source(new uint8_t[kClassicListSize]());
    int32_t status = rm->getEnclListInfo(source.get());
    if (status != 0) {
        debugLog(3, "Exiting ExtEnclList::extractEnclosureList retCode=%d", status);
        return status;
    }
    SourceEntries e = classicEntries(source.get());
    std::vector<uint16_t> ids(e.at.size());
    for (size_t i = 0; i < e.at.size(); ++i) ids[i] = u16(e.at[i]);
    status = foldPartners(rm, e, 13, keepBoth == 1 || partnerSupported == 0, &ids, false);
    if (status != 0) {
        debugLog(3, "Exiting ExtEnclList::extractEnclosureList as getEnclPDInfo is not successful");
        return status;
    }
    fillKept(e, ids, false);
    return 0;
}

int32_t ExtEnclList::extractExtEnclosureList(Controller* controller, uint8_t keepBoth) {
    debugLog(3, "Entering ExtEnclList::extractExtEnclosureList");
    RaidManager* rm = nullptr;
    Adapter* adapter = nullptr;
    int32_t found = adapterOf(controller, &rm, &adapter);
    if (found != 0) {
        debugLog(3, found == -1 ? "Exiting ExtEnclList::extractExtEnclosureList "
                                : "Exiting ExtEnclList::extractExtEnclosureList as getAdapter is not successful");
        return -1;
    }
    uint8_t partnerSupported = 0;
    if (adapter->isEnclPartnerDevIdSupported(&partnerSupported) != 0) {
        debugLog(3, "Exiting ExtEnclList::extractExtEnclosureList as isEnclPartnerDevIdSupported is not supported");
        return -1;
    }
    uint8_t* raw = nullptr;
    int32_t status = rm->getVxExtEnclList(&raw);
    std::unique_ptr<uint8_t[]> source(raw);
    if (status != 0) {
        debugLog(3, "Exiting ExtEnclList::extractExtEnclosureList retCode=%d", status);
        return status;
    }
    if (raw == nullptr) {
        debugLog(3, "Exiting ExtEnclList::extractExtEnclosureList primList is NULL and retCode=%d", -1);
        return -1;
    }
    SourceEntries e = extendedEntries(raw);
    std::vector<uint16_t> ids(e.at.size());
    for (size_t i = 0; i < e.at.size(); ++i) ids[i] = u16(e.at[i] + 6);
    status = foldPartners(rm, e, 20, keepBoth == 1 || partnerSupported == 0, &ids, true);
    if (status != 0) {
        debugLog(3, "Exiting ExtEnclList::extractExtEnclosureList retCode=%d", status);
        return status;
    }
    fillKept(e, ids, true);
    return 0;
}

void ExtEnclList::fillKept(const SourceEntries& e, const std::vector<uint16_t>& ids, bool isExtended) {
    uint8_t kept = 0;
    for (uint16_t id : ids)
        if (id != 0xFFFF) ++kept;
    count = kept;
    list.assign(static_cast<size_t>(count + 1) * kEntrySize, 0);
    size_t n = 0;
    for (size_t i = 0; i < e.at.size(); ++i) {
        if (ids[i] == 0xFFFF) continue;
        uint8_t* entry = list.data() + (n++) * kEntrySize;
        if (isExtended)
            mapExtended(e.at[i], e.size[i], entry);
        else
            mapClassic(e.at[i], entry);
    }
}

int32_t ExtEnclList::getEnclDeviceId(uint8_t index, uint16_t* out) const {
    *out = index < count ? u16(list.data() + static_cast<size_t>(index) * kEntrySize) : 0xFFFF;
    return 0;
}

int32_t ExtEnclList::getCompleteEnclDeviceId(uint8_t index, uint16_t* out) const {
    *out = index < completeCount ? u16(complete.data() + static_cast<size_t>(index) * kEntrySize) : 0xFFFF;
    return 0;
}

int32_t ExtEnclList::getEnclEntry(uint8_t index, const uint8_t** out) const {
    *out = index < count ? list.data() + static_cast<size_t>(index) * kEntrySize : nullptr;
    return 0;
}

int32_t ExtEnclList::getCompleteEnclEntry(uint8_t index, const uint8_t** out) const {
    *out = index < completeCount ? complete.data() + static_cast<size_t>(index) * kEntrySize : nullptr;
    return 0;
}
