// The SPDM slot access of the RAID family.
#include "commands/maint/SpdmAccess.h"

#include <cstring>

#include "access/Controller.h"
#include "access/QxItCtrlId.h"
#include "commands/common/ITUtils.h"
#include "commands/maint/MaintText.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "firmware/FwStatus.h"
#include "model/Adapter.h"

namespace {

class RaidSpdmAccess : public SpdmAccess {
public:
    explicit RaidSpdmAccess(Adapter* adapter) : adapter(adapter) {}
    bool isPlatformSecSupported() override { return adapter->isPlatformSecSupported() == 1; }
    int32_t getPage50(uint8_t* buffer, uint32_t length) override { return adapter->getMfgExtPage(buffer, 50, length); }
    int32_t getSecurityPage0(uint8_t group, uint8_t slot, uint8_t* buffer, uint32_t length) override {
        return adapter->getSecurityPage0(group, slot, length, buffer);
    }
    int32_t setInvalidateSlot(const uint8_t* request) override { return adapter->setInvalidateSlot(request); }
    int32_t exportCSR(uint8_t* record) override { return adapter->exportCSR(record); }
    int32_t importCSR(const uint8_t* record) override { return adapter->importCSR(record); }
    std::string statusText(int32_t status) override { return maint::fwErrorText(status); }
    int32_t pageNotPresentStatus() const override { return VX_STAT_PAGE_NOT_PRESENT; }

private:
    Adapter* adapter;  // the model's
};

// The IT family: the emulated firmware commands of its library.
class ItSpdmAccess : public SpdmAccess {
public:
    ItSpdmAccess(uint8_t type, uint32_t ctrlId) : type(type), ctrlId(ctrlId) {}
    bool isPlatformSecSupported() override { return ITUtils::isPlatformSecSupported(type, ctrlId); }
    int32_t getPage50(uint8_t* buffer, uint32_t length) override {
        if (length < kPage50Size) return -1;
        return ITUtils::GetMfgExtPage50(type, ctrlId, buffer);
    }
    int32_t getSecurityPage0(uint8_t group, uint8_t slot, uint8_t* buffer, uint32_t length) override {
        if (length < kSecurityPage0Size) return -1;
        return ITUtils::getSecurityPage0(type, ctrlId, group, slot, buffer);
    }
    int32_t setInvalidateSlot(const uint8_t* request) override {
        return ITUtils::setInvalidateSlot(type, ctrlId, request);
    }
    int32_t exportCSR(uint8_t* record) override { return ITUtils::exportCSR(type, ctrlId, record); }
    int32_t importCSR(const uint8_t* record) override {
        uint8_t copy[kChainRecordSize];
        std::memcpy(copy, record, sizeof(copy));
        return ITUtils::importCSR(type, ctrlId, copy);
    }
    std::string statusText(int32_t status) override { return retrieveQXErrorString(status); }
    int32_t pageNotPresentStatus() const override { return kItPageNotPresent; }

private:
    static const uint32_t kPage50Size = 176;
    static const uint32_t kSecurityPage0Size = 4264;
    static const size_t kChainRecordSize = 4104;
    static const int32_t kItPageNotPresent = 0x4008;
    uint8_t type;
    uint32_t ctrlId;
};

}  // namespace

std::unique_ptr<SpdmAccess> makeSpdmAccess(CpController* controller, Adapter* adapter) {
    Controller* c = controller != nullptr ? controller->getController() : nullptr;
    if (c == nullptr) return nullptr;
    if (cpaccess::libraryTag(c) == ctrltype::kItLibrary) {
        QxItCtrlId* id = dynamic_cast<QxItCtrlId*>(c->getControllerId());
        if (id == nullptr) return nullptr;
        return std::unique_ptr<SpdmAccess>(new ItSpdmAccess(static_cast<uint8_t>(id->getType()), id->getLibCtrlId()));
    }
    if (adapter == nullptr) return nullptr;
    return std::unique_ptr<SpdmAccess>(new RaidSpdmAccess(adapter));
}
