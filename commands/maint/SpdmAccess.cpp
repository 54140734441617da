// The SPDM slot access of the RAID family.
#include "commands/maint/SpdmAccess.h"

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

const uint32_t kItFamilyTag = 15;

}  // namespace

std::unique_ptr<SpdmAccess> makeSpdmAccess(CpController* controller, Adapter* adapter) {
    Controller* c = controller != nullptr ? controller->getController() : nullptr;
    // The IT family's access belongs with the IT library's helpers.
    if (c == nullptr || cpaccess::libraryTag(c) == kItFamilyTag || adapter == nullptr) return nullptr;
    return std::unique_ptr<SpdmAccess>(new RaidSpdmAccess(adapter));
}
