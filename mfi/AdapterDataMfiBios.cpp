// The controller data object: BIOS settings, the boot device and the version texts of the
// controller info.
#include <cstddef>
#include <cstring>

#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/VirtualDisk.h"

namespace {

// Offset of the single byte that the boot-mode getter and the four boot-mode setters share, so a
// later setter call replaces what an earlier one stored.
const size_t kBootMode = offsetof(VX_BIOS_DATA, biosBootMode);
// Stored as the boot target when none is set, and also the answer of getBootPdDevId when the boot
// target is not a physical device.
const uint16_t kNoBootDevice = 0xFFFF;

}  // namespace

int32_t AdapterDataMfi::getbiosStatus(uint8_t* out) {
    uint8_t disabled = 0;
    int32_t status = readBiosByte(offsetof(VX_BIOS_DATA, biosStatus), &disabled);
    // The stored byte has the opposite sense of the answer: a stored 0 is reported as 1, and a
    // non-zero byte as 0. On a failed read `*out` keeps its old value.
    if (status == 0) *out = disabled == 0 ? 1 : 0;
    return status;
}

int32_t AdapterDataMfi::getbiosBEStatus(uint8_t* out) {
    uint8_t mode = 0;
    int32_t status = readBiosByte(kBootMode, &mode);
    // Modes 1, 2 and 3 are all reported as 1, so this answer does not tell which of the setters
    // below chose the mode.
    if (status == 0) *out = mode != 0 ? 1 : 0;
    return status;
}

int32_t AdapterDataMfi::setbiosBEStatus(uint8_t value) { return writeBiosByte(kBootMode, value != 0 ? 1 : 0); }
// The argument is turned round here: 1 stores mode 0, and every other value, 0 included, stores
// mode 1.
int32_t AdapterDataMfi::setbiosSOEStatus(uint8_t value) { return writeBiosByte(kBootMode, value == 1 ? 0 : 1); }
// Only the exact value 2 is kept. Anything else stores mode 0, which also drops a mode 1 or 3 that
// was there before.
int32_t AdapterDataMfi::setbiosHCOEStatus(uint8_t value) { return writeBiosByte(kBootMode, value == 2 ? 2 : 0); }
int32_t AdapterDataMfi::setbiosHSMStatus(uint8_t value) { return writeBiosByte(kBootMode, value == 3 ? 3 : 0); }

int32_t AdapterDataMfi::getbiosABS(uint8_t* out) {
    uint8_t abs = 0;
    int32_t status = readBiosByte(offsetof(VX_BIOS_DATA, biosABS), &abs);
    if (status == 0) *out = abs != 0 ? 1 : 0;
    return status;
}

int32_t AdapterDataMfi::getbiosDeviceExposure(uint8_t* out) {
    // Unlike the neighbouring getters, this one hands out the raw byte without reducing it to 0 or
    // 1.
    return readBiosByte(offsetof(VX_BIOS_DATA, biosDeviceExposure), out);
}

int32_t AdapterDataMfi::setBootVd(VirtualDisk* vd) {
    debugLog(3, "Entering AdapterDataMfi::setBootVd with vdPtr");
    // The id is usable only if it really is a VdId. A null disk or an id of another type gives
    // null here, and the call then ends with -1 before the BIOS record is fetched.
    const VdId* id = vd != nullptr ? dynamic_cast<const VdId*>(vd->getId()) : nullptr;
    int32_t status = id != nullptr ? getBIOSData() : -1;
    if (status == 0) {
        // Target ids and physical device ids share this one field, so `bootTargetIsPd` must change
        // together with it. The dirty flag marks the record as changed; nothing in this method
        // sends it.
        biosData->bootTargetId = id->getTargetId();
        biosData->bootTargetIsPd = 0;
        biosDataDirty = 1;
    }
    debugLog(3, "Exiting AdapterDataMfi::setBootVd with vdPtr retCode = %d", status);
    return status;
}

int32_t AdapterDataMfi::setBootVd(PhysicalDevice* pd) {
    debugLog(3, "Entering AdapterDataMfi::setBootVd with pdPtr");
    uint16_t deviceId = 0;
    int32_t status = pd != nullptr ? pd->getDeviceId(&deviceId) : -1;
    // The BIOS record is fetched only once the device id is known, so a failure of either step
    // leaves the boot target as it was.
    if (status == 0) status = getBIOSData();
    if (status == 0) {
        biosData->bootTargetId = deviceId;
        biosData->bootTargetIsPd = 1;
        biosDataDirty = 1;
    }
    debugLog(3, "Exiting AdapterDataMfi::setBootVd with pdPtr retCode = %d", status);
    return status;
}

int32_t AdapterDataMfi::unsetBootVd() {
    int32_t status = getBIOSData();
    if (status != 0) return status;
    biosData->bootTargetId = kNoBootDevice;
    // Clearing the flag along with the target makes getBootPdDevId take its second branch, which
    // answers 0xFFFF.
    biosData->bootTargetIsPd = 0;
    biosDataDirty = 1;
    return 0;
}

int32_t AdapterDataMfi::getBootPdDevId(uint16_t* out) {
    int32_t status = getBIOSData();
    if (status != 0) return status;
    // A virtual disk as boot device is no error here: the status is 0 and the answer is 0xFFFF, so
    // callers must check the value as well as the status.
    if (biosData->bootTargetIsPd == 1) {
        *out = biosData->bootTargetId;
        debugLog(3, "AdapterDataMfi::getBootPdDevId - PDDevId = %d", *out);
    } else {
        *out = kNoBootDevice;
    }
    return 0;
}

// The version of the first component whose name starts with `name`.
int32_t AdapterDataMfi::componentVersion(const char* name, std::string* out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    int32_t count = static_cast<int32_t>(ctrlInfo->imageComponentCount);
    // The table holds eight entries whatever the firmware counts.
    if (count > static_cast<int32_t>(kMaxImageComponents)) count = kMaxImageComponents;
    size_t length = std::strlen(name);
    for (int32_t i = 0; i < count; ++i) {
        const VX_IMAGE_COMPONENT& e = ctrlInfo->imageComponent[i];
        // Only the length of `name` is compared, so "APP" also matches a longer component name
        // that begins with it. The table order decides between several matches.
        if (std::strncmp(e.name, name, length) != 0) continue;
        *out = std::string(e.version, strnlen(e.version, sizeof(e.version)));
        return 0;
    }
    // Without a matching component the result is -1 and `*out` is left untouched.
    return -1;
}

int32_t AdapterDataMfi::getFwVersion(std::string* out) { return componentVersion("APP", out); }
int32_t AdapterDataMfi::getBIOSVersion(std::string* out) { return componentVersion("BIOS", out); }
int32_t AdapterDataMfi::getBootBlkVersion(std::string* out) { return componentVersion("BTBL", out); }

// A text of the controller info, read no further than its field.
int32_t AdapterDataMfi::infoTextOf(size_t offset, size_t room, std::string* out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    const char* text = reinterpret_cast<const char*>(ctrlInfo.get()) + offset;
    *out = std::string(text, strnlen(text, room));
    return 0;
}

int32_t AdapterDataMfi::getPackageVersion(std::string* out) {
    // `sizeof` does not evaluate its operand, so naming the field through `ctrlInfo` is fine even
    // before infoTextOf has fetched the record.
    return infoTextOf(offsetof(VX_CTRL_INFO, packageVersion), sizeof(ctrlInfo->packageVersion), out);
}

int32_t AdapterDataMfi::getProductName(std::string* out) {
    return infoTextOf(offsetof(VX_CTRL_INFO, productName), sizeof(ctrlInfo->productName), out);
}

int32_t AdapterDataMfi::getMaxConfigurableSSCSize(uint16_t* out) {
    return readInfoField(&VX_CTRL_INFO::maxConfigurableTiervaneSize, out);
}
