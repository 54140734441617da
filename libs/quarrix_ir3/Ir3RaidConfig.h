// The RAID configuration of an IR3 adapter as a configuration record of arrays, LDs and spares;
// volume and hot-spare deletion, hot-spare creation and clearing the configuration.
#pragma once

#include <cstdint>
#include <vector>

#include "firmware/QxLibCmd.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"

namespace qxir3 {

const uint32_t kConfigHeadSize = 32;
const uint32_t kArrayRecordSize = 288;
const uint32_t kLdRecordSize = 256;
const uint32_t kSpareRecordSize = 40;
const uint32_t kMaxArrayDrives = 32;

// Read access to a configuration record whose counts were checked against its length.
class ConfigView {
public:
    explicit ConfigView(const std::vector<uint8_t>& record);
    uint32_t arrays() const { return nArrays; }
    uint32_t lds() const { return nLds; }
    uint32_t spares() const { return nSpares; }
    const uint8_t* array(uint32_t i) const;
    const uint8_t* ld(uint32_t i) const;
    const uint8_t* spare(uint32_t i) const;

private:
    const uint8_t* base;
    uint32_t nArrays, nLds, nSpares;
};

// The configuration record into buffer (the header always, the body when size holds it).
uint32_t ReadConfigFunc(uint32_t ctrlId, uint8_t* buffer, uint32_t size);
// The whole record.
uint32_t ReadConfigData(uint32_t ctrlId, std::vector<uint8_t>* record);

// One array record and one LD record of the volume at drive index d, members looked up in pds.
uint32_t FillArrayAndLd(uint32_t ctrlId, uint8_t* array, uint8_t* ld, uint16_t d, const uint8_t* page0,
                        const std::vector<QX_IR_PD_INFO_S>& pds, uint32_t npds);
// The cached drive with this target id, or null.
const QX_IR_PD_INFO_S* FindCachedPd(const std::vector<QX_IR_PD_INFO_S>& pds, uint32_t n, uint16_t targetId);

const uint32_t kArrayInfoSize = 6976;
// The array with this reference, its size, the space its LDs use and one entry per LD on it.
uint32_t GetArrayInfoFunc(uint32_t ctrlId, uint16_t arrayRef, uint8_t* info);

uint32_t DeleteRAIDVolume(uint32_t ctrlId, uint8_t ldTargetId);
uint32_t DeleteHotSpare(uint32_t ctrlId, uint8_t physDiskNum);
uint32_t CreateHotSpare(uint32_t ctrlId, uint16_t deviceId);
uint32_t DeleteLDFunc(uint32_t ctrlId, uint8_t ldTargetId);
uint32_t ClearConfigFunc(uint32_t ctrlId);

// Handlers of the library commands.
uint32_t ReadConfig(QxLibCmdParam* packet);
uint32_t DeleteLD(QxLibCmdParam* packet);
uint32_t ClearConfig(QxLibCmdParam* packet);
uint32_t CreateHotSpareCmd(QxLibCmdParam* packet);
uint32_t GetArrayInfo(QxLibCmdParam* packet);

}  // namespace qxir3
