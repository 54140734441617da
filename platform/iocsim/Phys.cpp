// The adapter's phys: a phy disabled in SAS IO unit page 1 shows as disabled in page 0; each phy's
// error counters (SAS phy page 1) in the adapter's "phyErrors", cleared by a clear of its error log
// and raised by the phy loopback diagnostic as the adapter's "loopback" says.
#include <string>
#include <vector>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/Ioc.h"
#include "platform/simcore/StateFile.h"

namespace iocsim {

namespace {
const uint8_t kPhyDisabled = 0x08;
const uint8_t kRateDisabled = 0x11;
// The rate a phy links at once enabled again: the adapter's "linkRate", else 12 Gbit/s.
const uint8_t kRateDefault = 0xBB;
const uint8_t kExtSasPhy = 0x13;
const uint32_t kPhyPage1Size = 28;
const uint32_t kCounters = 4;

// The four counters of a phy: invalid dwords, running disparity errors, loss of dword
// synchronisation, phy reset problems.
std::vector<uint32_t> countersOf(const json& adapter, uint32_t phy) {
    std::vector<uint32_t> counters(kCounters, 0);
    if (!adapter.contains("phyErrors") || !adapter["phyErrors"].is_object()) return counters;
    const std::string key = std::to_string(phy);
    const json& errors = adapter["phyErrors"];
    if (!errors.contains(key) || !errors[key].is_array()) return counters;
    for (uint32_t i = 0; i < kCounters && i < errors[key].size(); ++i) {
        uint64_t v = 0;
        if (simcore::readNumber(errors[key][i], &v)) counters[i] = static_cast<uint32_t>(v);
    }
    return counters;
}
}  // namespace

bool Ioc::phyErrorPage(uint32_t address, uint8_t extType, uint8_t number, std::vector<uint8_t>* page) const {
    if (extType != kExtSasPhy || number != 1 || (address >> 28) != 0) return false;
    const uint32_t phy = address & 0xFF;
    if (phy >= iocsim::number(adapter, "phys", 8)) return false;
    page->assign(kPhyPage1Size, 0);
    (*page)[1] = 1;
    (*page)[2] = 1;
    (*page)[3] = 0x0F;
    put16(page->data(), 4, static_cast<uint16_t>(kPhyPage1Size / 4));
    (*page)[6] = kExtSasPhy;
    std::vector<uint32_t> counters = countersOf(adapter, phy);
    for (uint32_t i = 0; i < kCounters; ++i) put32(page->data(), 12 + 4 * i, counters[i]);
    return true;
}

void Ioc::clearPhyErrors(uint8_t phy) {
    if (!adapter.contains("phyErrors") || !adapter["phyErrors"].is_object()) adapter["phyErrors"] = json::object();
    adapter["phyErrors"][std::to_string(phy)] = json::array({0, 0, 0, 0});
}

uint16_t Ioc::phyLoopback(bool* changed) {
    json& loopback = adapter["loopback"];
    if (!loopback.is_object()) loopback = json::object();
    *changed = true;
    // A diagnostic that is still busy asks to be sent again later.
    const uint64_t busy = iocsim::number(loopback, "busy", 0);
    if (busy > 0) {
        loopback["busy"] = busy - 1;
        return kIocRetryLater;
    }
    loopback["runs"] = iocsim::number(loopback, "runs", 0) + 1;
    if (loopback.contains("errors") && loopback["errors"].is_object())
        for (auto& e : loopback["errors"].items()) {
            uint64_t phy = 0;
            if (!simcore::readNumber(json(e.key()), &phy) || phy >= iocsim::number(adapter, "phys", 8) ||
                !e.value().is_array())
                continue;
            std::vector<uint32_t> counters = countersOf(adapter, static_cast<uint32_t>(phy));
            json raised = json::array();
            for (uint32_t i = 0; i < kCounters; ++i) {
                uint64_t add = 0;
                if (i < e.value().size()) simcore::readNumber(e.value()[i], &add);
                raised.push_back(counters[i] + add);
            }
            if (!adapter.contains("phyErrors") || !adapter["phyErrors"].is_object())
                adapter["phyErrors"] = json::object();
            adapter["phyErrors"][e.key()] = raised;
        }
    return static_cast<uint16_t>(iocsim::number(loopback, "iocStatus", kIocSuccess));
}

void Ioc::syncPhyStates(const std::vector<uint8_t>& page1) {
    json* page0 = findPage(0x0F, 0x10, 0, 0);
    if (page0 == nullptr || !page0->contains("current") || !(*page0)["current"].is_string()) return;
    const std::string& hex = (*page0)["current"].get_ref<const std::string&>();
    std::vector<uint8_t> p0(hex.size() / 2, 0);
    if (hex.size() % 2 != 0 || !simcore::fromHex(hex, p0.data(), p0.size())) return;
    const uint8_t rate = static_cast<uint8_t>(number(adapter, "linkRate", kRateDefault));
    for (size_t i = 0; 20 + 12 * i + 12 <= page1.size() && 16 + 20 * i + 20 <= p0.size(); ++i) {
        const bool disabled = (page1[20 + 12 * i + 2] & kPhyDisabled) != 0;
        uint8_t* entry = p0.data() + 16 + 20 * i;
        if (disabled) {
            entry[2] = kPhyDisabled;
            entry[3] = kRateDisabled;
        } else if (entry[2] == kPhyDisabled) {
            entry[2] = 0;
            entry[3] = rate;
        }
    }
    (*page0)["current"] = simcore::toHex(p0.data(), p0.size());
}

}  // namespace iocsim
