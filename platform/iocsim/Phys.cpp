// The adapter's phys: a phy disabled in SAS IO unit page 1 shows as disabled in page 0.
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
}  // namespace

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
