// Enclosure level, position kind and connector for the enclosure lists, from SAS enclosure page 0,
// SAS device page 0 of the enclosure device and its parent, and manufacturing page 7.
#include "libs/quarrix_ir3/Ir3EnclPosition.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "qxcore/QxConnectors.h"

namespace qxir3 {

namespace {

const uint32_t kEnclosureByHandle = 0x10000000;
const uint32_t kDeviceByHandle = 0x20000000;
const uint32_t kEnclPage0Size = 40;
const uint32_t kDevicePage0Size = 56;
const uint32_t kMfgPage7Head = 40;
const uint32_t kSettleMs = 5000;

// One current page into out (its whole length); the read's status. A page shorter than need bytes
// fails the read.
uint32_t readPage(uint32_t ctrlId, uint8_t type, uint8_t ext, uint8_t number, uint32_t address, uint32_t size,
                  uint32_t need, std::vector<uint8_t>* out) {
    uint8_t* buffer = static_cast<uint8_t*>(std::calloc(1, size));
    if (buffer == nullptr) return QX_ERR_MEMORY_ALLOC_FAILED;
    uint32_t length = 0;
    const uint32_t rval = ReadPage(ctrlId, type, ext, number, address, &buffer, size, &length, need);
    out->assign(buffer, buffer + (length > size ? length : size));
    std::free(buffer);
    return rval;
}

// SAS device page 0 of a device handle.
uint32_t devicePage(uint32_t ctrlId, uint16_t handle, std::vector<uint8_t>* page) {
    return readPage(ctrlId, kPageExtended, kExtSasDevice, 0, kDeviceByHandle | handle, kDevicePage0Size,
                    kDevicePage0Size, page);
}

}  // namespace

EnclPosition GetEnclPosition(uint32_t ctrlId, uint16_t enclDevId, bool settle, const char* who) {
    EnclPosition p = {0, 0, 0, false, false};
    QX_IR_PD_INFO_S pd;
    std::vector<uint8_t> dev, encl;
    uint32_t rval = QX_ERR_DEVICE_NOT_FOUND;
    if (GetPdByDeviceId(ctrlId, enclDevId, &pd) && (rval = devicePage(ctrlId, pd.devHandle, &dev)) == QX_SUCCESS)
        rval = readPage(ctrlId, kPageExtended, kExtEnclosure, 0, kEnclosureByHandle | rd16(dev.data(), 10),
                        kEnclPage0Size, kEnclPage0Size, &encl);
    if (rval != QX_SUCCESS) {
        QXDebugLog("%s: GetSasEnclosurePage0 returned rval: %d\n", who, rval);
        return p;
    }
    p.readOk = true;
    p.level = encl[29];
    const uint16_t flags = rd16(encl.data(), 20);
    if ((flags & 0x20) != 0) {
        p.value = encl[28];
        p.kind = 2;
    } else if ((flags & 0x80) != 0) {
        p.sesByFlags = true;
        p.value = encl[32];
        if ((flags & 0x40) != 0 && settle) {
            QXMsSleep(kSettleMs);
            rval = readPage(ctrlId, kPageExtended, kExtEnclosure, 0, kEnclosureByHandle | rd16(dev.data(), 10),
                            kEnclPage0Size, kEnclPage0Size, &encl);
            if (rval != QX_SUCCESS)
                QXDebugLog("%s: GetSasEnclosurePage0 failed returned rval: %d\n", who, rval);
            else if ((rd16(encl.data(), 20) & 0x40) != 0)
                p.value = encl[29];
            else
                p.value = encl[32];
        }
    } else {
        p.value = encl[29];
        p.kind = (flags & 0x0F) == 1 ? 5 : 0;
    }
    return p;
}

uint32_t GetEnclConnector(uint32_t ctrlId, uint16_t enclDevId, const char* who, uint8_t* connector, bool* written) {
    *written = false;
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(ctrlId, enclDevId, &pd)) return QX_SUCCESS;
    std::vector<uint8_t> dev, parent, page7;
    uint32_t rval = devicePage(ctrlId, pd.devHandle, &dev);
    if (rval == QX_SUCCESS) rval = devicePage(ctrlId, rd16(dev.data(), 20), &parent);
    if (rval == QX_SUCCESS)
        rval = readPage(ctrlId, kPageManufacturing, 0, 7, 0, kMfgPage7Head, qxcore::kConnectorPageHead, &page7);
    if (rval == QX_ERR_MEMORY_ALLOC_FAILED) {
        QXDebugLog("%s: Memory alloc pMnfPage7 failed", who);
        return rval;
    }
    if (rval != QX_SUCCESS) return QX_SUCCESS;
    uint8_t receptacle = 0;
    if (!qxcore::FindConnectorReceptacle(page7.data(), static_cast<uint32_t>(page7.size()), parent.data() + 48,
                                         &receptacle))
        return QX_SUCCESS;
    if (receptacle >= 1 && receptacle <= 8) {
        *connector = static_cast<uint8_t>(receptacle - 1);
        *written = true;
    } else {
        QXDebugLog("%s: RceptacalID Invalid! 0x%x\n", who, receptacle);
    }
    return QX_SUCCESS;
}

uint16_t GetEnclDeviceIdBySepBusId(uint32_t ctrlId, uint8_t sepBus, uint8_t sepTarget) {
    std::unique_ptr<QX_IR_PD_INFO_S[]> snapshot(new (std::nothrow) QX_IR_PD_INFO_S[kMaxPds]);
    const uint32_t n = snapshot ? CopyValidPds(ctrlId, snapshot.get(), kMaxPds) : 0;
    for (uint32_t i = 0; i < n; ++i)
        if (snapshot[i].sepBus == sepBus && snapshot[i].sepTarget == sepTarget) return snapshot[i].deviceId;
    QXDebugLog("GetEnclDeviceIdBySepBusId: No device exists with sepBus :%d & sepId :%d\n", sepBus, sepTarget);
    return 0xFFFF;
}

}  // namespace qxir3
