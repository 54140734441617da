// Driver events and the firmware log of the simulated adapter.
#include "platform/iocsim/Events.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/iocsim/Bytes.h"
#include "platform/simcore/StateFile.h"

namespace iocsim {

namespace {

const uint32_t kTopologyList = 0x1C;
const uint32_t kDiscovery = 0x16;
const uint32_t kPcieTopologyList = 0x32;
const uint8_t kExtLog = 0x14;
const uint32_t kLogHeader = 20;
const uint32_t kPhyEntries = 45;   // 4-byte phy entries in 180 bytes of event data
const uint32_t kPortEntries = 22;  // 8-byte port entries
const uint32_t kMaxLogEntries = 80;
const uint32_t kMaxLogData = 20;

std::string text(const json& o, const char* member) {
    return o.is_object() && o.contains(member) && o[member].is_string() ? o[member].get<std::string>() : "";
}

std::vector<uint8_t> bytesOf(const json& o, const char* member, size_t limit) {
    std::string hex = text(o, member);
    if (hex.size() % 2 != 0 || hex.size() / 2 > limit) return {};
    std::vector<uint8_t> b(hex.size() / 2, 0);
    if (!simcore::fromHex(hex, b.data(), b.size())) return {};
    return b;
}

json& listIn(json& adapter, const char* member) {
    if (!adapter.contains(member) || !adapter[member].is_array()) adapter[member] = json::array();
    return adapter[member];
}

bool isPcie(const json& d) { return text(d, "kind") == "nvme"; }

// A topology change list of one enclosure: reason per attached handle.
std::vector<uint8_t> sasList(uint16_t enclosure, const std::vector<uint16_t>& handles, uint8_t reason) {
    std::vector<uint8_t> d(kEventData, 0);
    put16(d.data(), 0, enclosure);
    d[8] = static_cast<uint8_t>(handles.size());
    for (size_t k = 0; k < handles.size(); ++k) {
        put16(d.data(), 12 + 4 * k, handles[k]);
        d[12 + 4 * k + 2] = 0xBB;
        d[12 + 4 * k + 3] = reason;
    }
    return d;
}

std::vector<uint8_t> pcieList(uint16_t enclosure, const std::vector<uint16_t>& handles, uint8_t status) {
    std::vector<uint8_t> d(kEventData, 0);
    put16(d.data(), 0, enclosure);
    d[8] = static_cast<uint8_t>(handles.size());
    for (size_t k = 0; k < handles.size(); ++k) {
        put16(d.data(), 12 + 8 * k, handles[k]);
        d[12 + 8 * k + 2] = status;
    }
    return d;
}

std::vector<uint8_t> discovery(uint8_t reason) {
    std::vector<uint8_t> d(kEventData, 0);
    d[1] = reason;
    return d;
}

}  // namespace

void appendDriverEvent(json& adapter, uint32_t type, const std::vector<uint8_t>& data) {
    json& events = listIn(adapter, "events");
    uint64_t seq = number(adapter, "nextEventSeq", 0);
    if (seq == 0)
        for (const json& e : events) seq = std::max<uint64_t>(seq, number(e, "seq", 0));
    seq = seq == 0 ? 1 : seq;
    std::vector<uint8_t> d(data.begin(), data.begin() + std::min<size_t>(data.size(), kEventData));
    events.push_back({{"type", type}, {"seq", seq}, {"data", simcore::toHex(d.data(), d.size())}});
    adapter["nextEventSeq"] = (seq + 1) & 0xFFFFFFFFull;
    uint64_t depth = number(adapter, "eventDepth", 200);
    if (depth == 0) depth = 200;
    while (events.size() > depth) events.erase(events.begin());
}

void reportDriverEvents(const json& adapter, uint8_t* payload, uint32_t room) {
    std::memset(payload, 0, static_cast<size_t>(room) * kEventRecord);
    if (!adapter.contains("events") || !adapter["events"].is_array()) return;
    uint32_t at = 0;
    for (const json& e : adapter["events"]) {
        if (at >= room) break;
        uint8_t* slot = payload + kEventRecord * at++;
        put32(slot, 0, static_cast<uint32_t>(number(e, "type", 0)));
        put32(slot, 4, static_cast<uint32_t>(number(e, "seq", 0)));
        std::vector<uint8_t> d = bytesOf(e, "data", kEventData);
        if (!d.empty()) std::memcpy(slot + 8, d.data(), d.size());
    }
}

void appendLogEntry(json& adapter, uint64_t timeStamp, uint32_t logCode, const std::vector<uint8_t>& data) {
    if (!adapter.contains("firmwareLog") || !adapter["firmwareLog"].is_object())
        adapter["firmwareLog"] = {{"changeable", true}, {"entries", json::array()}};
    json& log = adapter["firmwareLog"];
    json& entries = listIn(log, "entries");
    uint64_t seq = number(log, "nextSeq", 0) & 0xFFFF;
    std::vector<uint8_t> d(data.begin(), data.begin() + std::min<size_t>(data.size(), kMaxLogData));
    entries.push_back(
        {{"seq", seq}, {"time", timeStamp}, {"code", logCode}, {"data", simcore::toHex(d.data(), d.size())}});
    log["nextSeq"] = (seq + 1) & 0xFFFF;
    while (entries.size() > kMaxLogEntries) entries.erase(entries.begin());
}

bool firmwareLogPage(const json& adapter, std::vector<uint8_t>* page, uint8_t* attributes) {
    if (!adapter.contains("firmwareLog") || !adapter["firmwareLog"].is_object()) return false;
    const json& log = adapter["firmwareLog"];
    const json empty = json::array();
    const json& entries = log.contains("entries") && log["entries"].is_array() ? log["entries"] : empty;
    size_t n = std::min<size_t>(entries.size(), kMaxLogEntries);
    page->assign(kLogHeader + kLogEntry * std::max<size_t>(n, 1), 0);
    uint8_t* p = page->data();
    p[3] = 0x0F;
    put16(p, 4, static_cast<uint16_t>(page->size() / 4));
    p[6] = kExtLog;
    put16(p, 16, static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        uint8_t* e = p + kLogHeader + kLogEntry * i;
        uint64_t t = number(entries[i], "time", 0);
        put32(e, 0, static_cast<uint32_t>(t));
        put32(e, 4, static_cast<uint32_t>(t >> 32));
        put16(e, 12, static_cast<uint16_t>(number(entries[i], "seq", 0)));
        put32(e, 20, static_cast<uint32_t>(number(entries[i], "code", 0)));
        std::vector<uint8_t> d = bytesOf(entries[i], "data", kMaxLogData);
        if (!d.empty()) std::memcpy(e + 28, d.data(), d.size());
    }
    bool changeable = !log.contains("changeable") || !log["changeable"].is_boolean() || log["changeable"].get<bool>();
    *attributes = changeable ? 0x10 : 0x00;
    return true;
}

void clearFirmwareLog(json& adapter) {
    if (adapter.contains("firmwareLog") && adapter["firmwareLog"].is_object())
        adapter["firmwareLog"]["entries"] = json::array();
}

void resetEvents(json& adapter) {
    appendDriverEvent(adapter, kDiscovery, discovery(0x01));
    std::vector<std::pair<uint16_t, std::vector<uint16_t>>> sas, pcie;
    const json empty = json::array();
    const json& devices = adapter.contains("topology") && adapter["topology"].contains("devices")
                              ? adapter["topology"]["devices"]
                              : empty;
    for (const json& d : devices) {
        if (!d.is_object()) continue;
        uint16_t enclosure = static_cast<uint16_t>(number(d, "enclosure", 0));
        uint16_t handle = static_cast<uint16_t>(number(d, "handle", 0));
        auto& lists = isPcie(d) ? pcie : sas;
        uint32_t room = isPcie(d) ? kPortEntries : kPhyEntries;
        if (lists.empty() || lists.back().first != enclosure || lists.back().second.size() >= room)
            lists.push_back({enclosure, {}});
        lists.back().second.push_back(handle);
    }
    for (const auto& l : sas) appendDriverEvent(adapter, kTopologyList, sasList(l.first, l.second, 1));
    for (const auto& l : pcie) appendDriverEvent(adapter, kPcieTopologyList, pcieList(l.first, l.second, 1));
    appendDriverEvent(adapter, kDiscovery, discovery(0x02));
    const json& pci = memberOf(adapter, "pci");
    std::vector<uint8_t> ids(8, 0);
    put16(ids.data(), 0, static_cast<uint16_t>(number(pci, "deviceId", 0x00E6)));
    put16(ids.data(), 2, static_cast<uint16_t>(number(pci, "vendorId", 0x1E81)));
    put16(ids.data(), 4, static_cast<uint16_t>(number(pci, "subDeviceId", 0x4050)));
    put16(ids.data(), 6, static_cast<uint16_t>(number(pci, "subVendorId", 0x1E81)));
    if (adapter.contains("firmwareLog")) appendLogEntry(adapter, 0, 1, ids);
}

bool removeDevice(json& adapter, uint16_t handle) {
    if (!adapter.contains("topology") || !adapter["topology"].contains("devices")) return false;
    json& devices = adapter["topology"]["devices"];
    if (!devices.is_array()) return false;
    for (size_t i = 0; i < devices.size(); ++i) {
        if (static_cast<uint16_t>(number(devices[i], "handle", 0xFFFF)) != handle) continue;
        uint16_t enclosure = static_cast<uint16_t>(number(devices[i], "enclosure", 0));
        bool pcie = isPcie(devices[i]);
        devices.erase(devices.begin() + static_cast<long>(i));
        if (pcie)
            appendDriverEvent(adapter, kPcieTopologyList, pcieList(enclosure, {handle}, 2));
        else
            appendDriverEvent(adapter, kTopologyList, sasList(enclosure, {handle}, 2));
        return true;
    }
    return false;
}

}  // namespace iocsim
