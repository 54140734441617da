// The model's element for one RAID-family controller.
#include "model/Adapter.h"

#include <memory>

#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

RaidElement* Adapter::create(RaidElementData* data, Controller* controller) {
    AdapterData* typed = dynamic_cast<AdapterData*>(data);
    return typed ? new Adapter(typed, controller) : nullptr;
}

int32_t Adapter::getBootVd(VirtualDisk** out) {
    VdId* raw = nullptr;
    int32_t status = data->getBootVdId(&raw);
    std::unique_ptr<VdId> bootId(raw);
    if (status != 0) return status;
    if (!bootId) return 0;
    RaidManager* manager = RaidManager::getInstance(getController());
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (!manager || manager->getVdList(&vds) != 0 || !vds) return -1;
    for (uint16_t i = 0; i < vds->getCount(); ++i) {
        VirtualDisk* vd = vds->get(i);
        VdId* id = vd ? dynamic_cast<VdId*>(vd->getId()) : nullptr;
        if (!id) return -1;
        if (id->isEqual(bootId.get())) {
            *out = vd;
            break;
        }
    }
    return 0;
}

int32_t Adapter::getBootPd(PhysicalDevice** out) {
    uint16_t bootId = 0;
    int32_t status = data->getBootPdDevId(&bootId);
    if (status != 0) return status;
    if (bootId == 0xFFFF) return 0;
    RaidManager* manager = RaidManager::getInstance(getController());
    ArrayList<PhysicalDevice*>* pds = nullptr;
    if (!manager || manager->getPdList(&pds) != 0 || !pds) return -1;
    for (uint16_t i = 0; i < pds->getCount(); ++i) {
        PhysicalDevice* pd = pds->get(i);
        uint16_t deviceId = 0xFFFF;
        // A drive whose id cannot be read matches nothing.
        if (!pd || pd->getDeviceId(&deviceId) != 0) continue;
        if (deviceId == bootId) {
            *out = pd;
            break;
        }
    }
    return 0;
}

int32_t Adapter::getSSCSizeState(uint8_t* possible, uint8_t* atMax) {
    *possible = 0;
    *atMax = 0;
    uint16_t maximum = 0, current = 0;
    if (data->getMaxConfigurableSSCSize(&maximum) != 0 || data->getCurrentSSCSize(&current) != 0) return 0;
    if (maximum == 0 || current > maximum) return 0;
    *possible = 1;
    if (current >= maximum) *atMax = 1;
    return 0;
}
