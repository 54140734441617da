// The simulated IOC: frames decoded with its own offset readers, pages kept as current, NVRAM and
// default copies with their attributes.
#include "platform/iocsim/Ioc.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/DevicePassthru.h"
#include "platform/iocsim/Events.h"
#include "platform/iocsim/Flash.h"
#include "platform/iocsim/SasLinks.h"
#include "platform/iocsim/Security.h"
#include "platform/iocsim/Ses.h"
#include "platform/iocsim/Topology.h"
#include "platform/simcore/StateFile.h"

namespace iocsim {

namespace {

const uint8_t kFnScsiIo = 0x00;
const uint8_t kFnIocFacts = 0x03;
const uint8_t kFnSep = 0x18;
const uint8_t kFnConfig = 0x04;
const uint8_t kFnIoUnitControl = 0x1B;
const uint8_t kFnFwUpload = 0x12;
const uint8_t kFnRaidAction = 0x15;
const uint8_t kFnFwDownload = 0x09;
const uint8_t kFnSmpPassthru = 0x1A;
const uint8_t kFnSataPassthru = 0x1C;
const uint8_t kFnNvmeEncapsulated = 0x33;
const uint8_t kFnRaidScsiPassThrough = 0x16;
const uint8_t kRaidPhysDisk = 0x0A;
const uint8_t kFnToolbox = 0x17;
const uint8_t kToolSecurityControl = 9;
const uint8_t kToolClean = 0;
const uint8_t kToolTwoWire = 3;
const uint8_t kExtSecurity = 0x1F;
const uint8_t kExtended = 0x0F;
const uint8_t kExtSasIoUnit = 0x10;
const uint8_t kExtLog = 0x14;
const uint32_t kFactsReply = 68;
const uint32_t kConfigReplyHead = 24;
// The largest page: a certificate slot's security page.
const uint32_t kMaxPageBytes = 4264;

bool bytesOf(const json& page, const char* copy, std::vector<uint8_t>* out) {
    if (!page.contains(copy) || !page[copy].is_string()) return false;
    const std::string& hex = page[copy].get_ref<const std::string&>();
    if (hex.size() % 2 != 0 || hex.size() / 2 > kMaxPageBytes) return false;
    out->assign(hex.size() / 2, 0);
    return simcore::fromHex(hex, out->data(), out->size());
}

// The reply's header: function, status and the frame's own fields a reply echoes.
void replyHead(const Exchange& x, uint16_t status, uint32_t length) {
    if (x.reply == nullptr || x.replySize < 16) return;
    std::memset(x.reply, 0, x.replySize < length ? x.replySize : length);
    x.reply[0] = x.frame[0];
    x.reply[3] = x.frame[3];
    put16(x.reply, 14, status);
}

}  // namespace

json* Ioc::findPage(uint8_t type, uint8_t extType, uint8_t number, uint32_t address) {
    if (!adapter.contains("pages") || !adapter["pages"].is_array()) return nullptr;
    for (json& page : adapter["pages"]) {
        if (iocsim::number(page, "type", 0xFF) != type || iocsim::number(page, "number", 0xFF) != number) continue;
        if (type == kExtended && iocsim::number(page, "extType", 0xFF) != extType) continue;
        if (iocsim::number(page, "address", 0) != address) continue;
        return &page;
    }
    return nullptr;
}

uint8_t Ioc::negotiatedRate(uint32_t phy) {
    json* page0 = findPage(0x0F, 0x10, 0, 0);
    std::vector<uint8_t> p0;
    if (page0 == nullptr || !bytesOf(*page0, "current", &p0) || 16 + 20 * static_cast<size_t>(phy) + 4 > p0.size())
        return 0;
    SasLink link{};
    const json* d = sasAttached(adapter, 0, phy, &link);
    return d != nullptr ? linkRateOf(*d, p0[16 + 20 * phy + 3]) : p0[16 + 20 * phy + 3];
}

bool Ioc::execute(const Exchange& x, bool* changed) {
    if (x.frame == nullptr || x.frameSize < 12 || x.reply == nullptr || x.replySize < 16) return false;
    uint16_t status;
    switch (x.frame[3]) {
        case kFnIocFacts:
            status = iocFacts(x);
            break;
        case kFnConfig:
            status = config(x, changed);
            break;
        case kFnIoUnitControl:
            status = ioUnitControl(x, changed);
            break;
        case kFnSep:
            status = topologySep(adapter, x.frame, x.frameSize, x.reply, x.replySize, changed);
            break;
        case kFnScsiIo:
        case kFnRaidScsiPassThrough:
            if (!sesScsiIo(adapter, x, changed, &status) && !deviceScsiIo(adapter, x, changed, &status))
                status = topologyScsiIo(adapter, x.frame, x.frameSize, x.reply, x.replySize, x.dataIn, x.dataInSize);
            break;
        case kFnSataPassthru:
            status = sataPassthru(adapter, x, changed);
            break;
        case kFnSmpPassthru:
            status = smpPassthru(adapter, x);
            break;
        case kFnNvmeEncapsulated:
            status = nvmeEncapsulated(adapter, x);
            break;
        case kFnFwUpload:
            status = fwUpload(x);
            break;
        case kFnRaidAction:
            if (!ir3RaidAction(adapter, x, changed, &status)) status = kIocInvalidFunction;
            break;
        case kFnFwDownload:
            status = flashDownload(adapter, x, changed);
            break;
        case kFnToolbox:
            if (x.frame[0] == kToolSecurityControl) {
                status = securityControl(*this, adapter, x, changed);
            } else if (x.frame[0] == kToolClean || x.frame[0] == kToolTwoWire) {
                status = toolbox(adapter, x, changed);
            } else {
                replyHead(x, kIocInvalidFunction, 20);
                return true;
            }
            break;
        default:
            replyHead(x, kIocInvalidFunction, 20);
            return true;
    }
    put16(x.reply, 14, status);
    return true;
}

bool Ioc::refuse(const Exchange& x, uint16_t status) {
    if (x.frame == nullptr || x.frameSize < 12 || x.reply == nullptr || x.replySize < 16) return false;
    replyHead(x, status, x.replySize < kConfigReplyHead ? x.replySize : kConfigReplyHead);
    return true;
}

uint16_t Ioc::iocFacts(const Exchange& x) {
    const json& f = memberOf(adapter, "facts");
    uint8_t reply[kFactsReply];
    std::memset(reply, 0, sizeof(reply));
    put16(reply, 0, static_cast<uint16_t>(number(f, "msgVersion", 0x0206)));
    reply[2] = kFactsReply / 4;
    reply[3] = kFnIocFacts;
    put16(reply, 10, static_cast<uint16_t>(number(f, "exceptions", 0)));
    reply[20] = static_cast<uint8_t>(number(f, "maxChainDepth", 128));
    put16(reply, 24, static_cast<uint16_t>(number(f, "requestCredit", 4000)));
    put16(reply, 26, static_cast<uint16_t>(number(f, "productId", 0x2221)));
    put32(reply, 28, static_cast<uint32_t>(number(f, "capabilities", 0)));
    put32(reply, 32, static_cast<uint32_t>(number(f, "fwVersion", 0x10000000)));
    put16(reply, 36, static_cast<uint16_t>(number(f, "requestFrameSize", 32)));
    put16(reply, 40, static_cast<uint16_t>(number(f, "maxInitiators", 32)));
    put16(reply, 42, static_cast<uint16_t>(number(f, "maxTargets", 1024)));
    put16(reply, 44, static_cast<uint16_t>(number(f, "maxSasExpanders", 32)));
    put16(reply, 46, static_cast<uint16_t>(number(f, "maxEnclosures", 32)));
    reply[54] = static_cast<uint8_t>(number(f, "replyFrameSize", 32));
    put16(reply, 56, static_cast<uint16_t>(number(f, "maxDevHandle", 1280)));
    std::memcpy(x.reply, reply, x.replySize < kFactsReply ? x.replySize : kFactsReply);
    return kIocSuccess;
}

uint16_t Ioc::config(const Exchange& x, bool* changed) {
    if (x.frameSize < 28) return kIocInvalidField;
    replyHead(x, kIocSuccess, x.replySize < kConfigReplyHead ? x.replySize : kConfigReplyHead);
    uint8_t action = x.frame[0];
    uint8_t extType = x.frame[6];
    uint8_t number = x.frame[22];
    uint8_t type = x.frame[23] & 0x0F;
    uint32_t address = get32(x.frame, 24);
    if (x.replySize < kConfigReplyHead) return kIocInvalidField;
    // Device and enclosure pages come from the topology model.
    json generated;
    std::vector<uint8_t> derived;
    json* page = nullptr;
    uint8_t logAttributes = 0;
    bool firmwareLog =
        type == kExtended && extType == kExtLog && number == 0 && firmwareLogPage(adapter, &derived, &logAttributes);
    if (firmwareLog) {
        generated = {{"current", simcore::toHex(derived.data(), derived.size())}, {"attributes", logAttributes}};
        page = &generated;
    } else if ((type == kExtended && topologyPage(adapter, extType, number, address, &derived)) ||
               ir3RaidPage(adapter, type, extType, number, address, &derived)) {
        generated = {{"current", simcore::toHex(derived.data(), derived.size())}};
        page = &generated;
    } else {
        page = findPage(type, extType, number, address);
        if (page == nullptr && type == kRaidPhysDisk && number == 0 && ir3PhysDiskPage(adapter, address, &derived)) {
            generated = {{"current", simcore::toHex(derived.data(), derived.size())}};
            page = &generated;
        }
    }
    // Phy and expander pages the state does not hold follow the topology's links and the phys' counters.
    if (page == nullptr && type == kExtended && sasLinkPage(adapter, extType, number, address, &derived)) {
        if (extType == kExtSasPhy && number == 0) derived[28] = negotiatedRate(address & 0xFF);
        generated = {{"current", simcore::toHex(derived.data(), derived.size())}};
        page = &generated;
    }
    if (page == nullptr && type == kExtended && phyErrorPage(address, extType, number, &derived)) {
        generated = {{"current", simcore::toHex(derived.data(), derived.size())}};
        page = &generated;
    }
    // A certificate slot that never held anything has its page header, but no copy to read.
    const bool emptySlot = page == nullptr && type == kExtended && extType == kExtSecurity;
    if (emptySlot) {
        derived = emptySecurityPage();
        generated = {{"current", simcore::toHex(derived.data(), derived.size())}};
        page = &generated;
    }
    if (page == nullptr) return kIocConfigInvalidPage;
    std::vector<uint8_t> current;
    if (!bytesOf(*page, "current", &current) || current.size() < 8 || current.size() % 4 != 0)
        return kIocConfigInvalidPage;
    uint8_t attributes = static_cast<uint8_t>(iocsim::number(*page, "attributes", kPageReadOnly) & 0xF0);
    uint32_t length = static_cast<uint32_t>(current.size());
    // The reply's header describes the page as stored.
    x.reply[20] = current[0];
    x.reply[22] = number;
    x.reply[23] = static_cast<uint8_t>(attributes | (type == kExtended ? kExtended : type));
    if (type == kExtended) {
        put16(x.reply, 4, static_cast<uint16_t>(length / 4));
        x.reply[6] = extType;
    } else {
        if (length / 4 > 0xFF) return kIocConfigInvalidPage;
        x.reply[21] = static_cast<uint8_t>(length / 4);
    }
    auto copyOut = [&](const std::vector<uint8_t>& bytes) {
        if (x.dataIn == nullptr) return kIocInvalidField;
        uint32_t n =
            static_cast<uint32_t>(bytes.size()) < x.dataInSize ? static_cast<uint32_t>(bytes.size()) : x.dataInSize;
        std::memcpy(x.dataIn, bytes.data(), n);
        return kIocSuccess;
    };
    auto takeIn = [&](std::vector<uint8_t>* into) {
        if (x.dataOut == nullptr || x.dataOutSize == 0 || x.dataOutSize > length) return false;
        into->assign(current.begin(), current.end());
        std::memcpy(into->data(), x.dataOut, x.dataOutSize);
        // The header bytes are the IOC's, whatever the writer sent.
        std::memcpy(into->data(), current.data(), 4);
        return true;
    };
    // A page can be given reads that fail, one per count.
    // "faultAction" narrows the faults to reads of that one action.
    const uint64_t faultAction = iocsim::number(*page, "faultAction", action);
    if ((action == 1 || action == 5 || action == 6) && faultAction == action &&
        iocsim::number(*page, "readFaults", 0) > 0) {
        (*page)["readFaults"] = iocsim::number(*page, "readFaults", 0) - 1;
        *changed = true;
        return kIocConfigInvalidData;
    }
    if (emptySlot && action != 0) return kIocInvalidState;
    std::vector<uint8_t> copy;
    switch (action) {
        case 0:
            return kIocSuccess;
        case 1:
            return copyOut(current);
        case 5:
        case 6:
            if (!bytesOf(*page, action == 5 ? "default" : "nvram", &copy)) copy = current;
            return copyOut(copy);
        case 2:
            if (attributes != kPageChangeable && attributes != kPagePersistent) return kIocConfigInvalidAction;
            if (!takeIn(&copy)) return kIocConfigInvalidData;
            *changed = true;
            if (firmwareLog) {
                clearFirmwareLog(adapter);
                return kIocSuccess;
            }
            (*page)["current"] = simcore::toHex(copy.data(), copy.size());
            if (type == kExtended && extType == kExtSasIoUnit && number == 1) syncPhyStates(copy);
            return kIocSuccess;
        case 3:
            if (!bytesOf(*page, "default", &copy)) return kIocConfigInvalidAction;
            (*page)["current"] = simcore::toHex(copy.data(), copy.size());
            *changed = true;
            return kIocSuccess;
        case 4:
            if (attributes != kPagePersistent) return kIocConfigInvalidAction;
            if (!takeIn(&copy)) return kIocConfigInvalidData;
            (*page)["current"] = simcore::toHex(copy.data(), copy.size());
            (*page)["nvram"] = (*page)["current"];
            *changed = true;
            return kIocSuccess;
        default:
            return kIocConfigInvalidAction;
    }
}

uint16_t Ioc::ioUnitControl(const Exchange& x, bool* changed) {
    if (x.frameSize < 44) return kIocInvalidField;
    replyHead(x, kIocSuccess, x.replySize < 20 ? x.replySize : 20);
    uint8_t operation = x.frame[0];
    uint8_t phy = x.frame[14];
    uint64_t phys = number(adapter, "phys", 8);
    switch (operation) {
        case kIoUnitLinkReset:
        case kIoUnitHardReset:
            return phy < phys ? kIocSuccess : kIocInvalidField;
        case kIoUnitClearErrorLog:
            if (phy >= phys) return kIocInvalidField;
            clearPhyErrors(phy);
            *changed = true;
            return kIocSuccess;
        case kIoUnitPhyLoopback:
            return phyLoopback(changed);
        default:
            return kIocInvalidField;
    }
}

void Ioc::hardReset() {
    activatePendingImages(adapter);
    if (adapter.contains("pages") && adapter["pages"].is_array())
        for (json& page : adapter["pages"])
            if (page.is_object() && page.contains("nvram")) page["current"] = page["nvram"];
    adapter["resets"] = number(adapter, "resets", 0) + 1;
    resetEvents(adapter);
}

}  // namespace iocsim
